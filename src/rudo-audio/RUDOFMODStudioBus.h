// A mixer bus and a VCA as scripts see them: volumes, mute, pause and
// stopping every event routed through a bus.
// Script faces: RUDOFMODStudioBusLua.cpp, RUDOFMODStudioVCALua.cpp.
#pragma once

#include "rudo-audio/RUDOFMODStudio.h"
#include "rudo-audio/RUDOFMODStudioSystemObject.h"

class RUDOFMODStudioBus : public RUDOFMODStudioSystemObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOFMODStudioBus)
    RUDOFMODStudioBus() { JB_RTTI_INIT(RUDOFMODStudioSystemObject); }
    FMOD_STUDIO_BUS* Handle() const { return static_cast<FMOD_STUDIO_BUS*>(mHandle); }
};

class RUDOFMODStudioVCA : public RUDOFMODStudioSystemObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOFMODStudioVCA)
    RUDOFMODStudioVCA() { JB_RTTI_INIT(RUDOFMODStudioSystemObject); }
    FMOD_STUDIO_VCA* Handle() const { return static_cast<FMOD_STUDIO_VCA*>(mHandle); }
};
