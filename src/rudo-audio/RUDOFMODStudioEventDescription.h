// An event description as scripts see it: what an event is (length,
// distances, 3D, parameters, user properties, path, GUID), its sample data,
// and the instances made from it.
// Script face: RUDOFMODStudioEventDescriptionLua.cpp.
#pragma once

#include <vector>

#include "rudo-audio/RUDOFMODStudio.h"
#include "rudo-audio/RUDOFMODStudioSystemObject.h"

class RUDOFMODStudioEventInstance;

class RUDOFMODStudioEventDescription : public RUDOFMODStudioSystemObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOFMODStudioEventDescription)
    RUDOFMODStudioEventDescription() { JB_RTTI_INIT(RUDOFMODStudioSystemObject); }
    // Makes no layer call; the instance wrappers made for it forget it.
    ~RUDOFMODStudioEventDescription() override;

    FMOD_STUDIO_EVENTDESCRIPTION* Handle() const { return static_cast<FMOD_STUDIO_EVENTDESCRIPTION*>(mHandle); }
    // The layer's instances of the event; false without a handle or on a
    // failure (printed).
    bool GetInstanceList(std::vector<FMOD_STUDIO_EVENTINSTANCE*>& out) const;

    // The instance wrappers whose description this is (not owned).
    std::vector<RUDOFMODStudioEventInstance*> mInstanceWrappers;
};
