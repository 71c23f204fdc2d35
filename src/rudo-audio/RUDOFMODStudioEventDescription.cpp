#include "rudo-audio/RUDOFMODStudioEventDescription.h"

#include "rudo-audio/RUDOFMODStudioEventInstance.h"

RUDOFMODStudioEventDescription::~RUDOFMODStudioEventDescription() {
    for (RUDOFMODStudioEventInstance* instance : mInstanceWrappers) instance->mDescription = nullptr;
    mInstanceWrappers.clear();
}
