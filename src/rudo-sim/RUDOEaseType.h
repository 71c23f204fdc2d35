// RUDOEaseType: the names under which scripts choose an ease curve. Each is
// a mode of the core library's ease curves (JBInterpolate), filled into the
// class table by its script face; the modes without a name there can still
// be passed as numbers.
#pragma once

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOEaseType : public JBContextClass<RUDOEaseType, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDOEaseType)
    RUDOEaseType() { JB_RTTI_INIT(RUDOLuaObject); }
};
