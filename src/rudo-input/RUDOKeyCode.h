// Named key codes for scripts: a per-context singleton whose class table
// holds the constants and nothing else. A key that types a character has
// the code of its unshifted character; every other key 256 plus its
// virtual-key number. These are not the key ids the desktop pump enqueues
// (scancodes). Script face (the constants): RUDOKeyCodeLua.cpp.
#pragma once

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOKeyCode : public JBContextClass<RUDOKeyCode, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDOKeyCode)
    RUDOKeyCode() { JB_RTTI_INIT(RUDOLuaObject); }
};
