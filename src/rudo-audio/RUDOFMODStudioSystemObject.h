// The base of the wrappers of objects a studio system owns (banks, buses,
// VCAs, event descriptions): the owning system and the layer's handle.
// A wrapper made by "new" has neither.
// Script face: RUDOFMODStudioSystemObjectLua.cpp ("isValid").
#pragma once

#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOFMODStudioSystem;

class RUDOFMODStudioSystemObject : public RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOFMODStudioSystemObject)
    RUDOFMODStudioSystemObject() { JB_RTTI_INIT(RUDOLuaObject); }
    // Leaves its system's list of wrappers; nothing of the layer is released.
    ~RUDOFMODStudioSystemObject() override;

    // Not retained: the system keeps its wrappers alive, and clears this
    // when it dies first.
    RUDOFMODStudioSystem* mSystem = nullptr;
    void* mHandle = nullptr;
};
