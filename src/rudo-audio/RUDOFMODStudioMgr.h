// The per-context studio manager: creates studio systems from a settings
// record, holds each one (a reference) until the context dies, and updates
// every one of them once per simulation step, in creation order.
//
//     RUDOFMODStudioSystem* system = RUDOFMODStudioMgr::Get()->CreateSystem(settings);   // null: printed why
//
// Script face: RUDOFMODStudioMgrLua.cpp ("createSystem", "update").
#pragma once

#include "jb-core/JBContext.h"
#include "jb-core/JBLeanList.h"
#include "rudo-audio/RUDOFMODStudio.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOFMODStudioSystem;

class RUDOFMODStudioMgr : public JBContextClass<RUDOFMODStudioMgr, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDOFMODStudioMgr)
    RUDOFMODStudioMgr() { JB_RTTI_INIT(RUDOLuaObject); }
    ~RUDOFMODStudioMgr() override;

    // A new, initialised system, listed and retained; null when its
    // creation or initialisation failed (the errors are printed).
    RUDOFMODStudioSystem* CreateSystem(RUDOFMODStudioSystemSettings settings);
    // One update of every system, head to tail.
    void Update();

    JBLeanList<RUDOFMODStudioSystem> mSystems;
};
