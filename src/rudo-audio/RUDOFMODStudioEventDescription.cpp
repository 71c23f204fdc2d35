/*
 * Fetches the layer's instance handles with a count call then a list call, and cuts instance
 * wrappers loose at destruction.
 */
#include "rudo-audio/RUDOFMODStudioEventDescription.h"

#include <algorithm>

#include "rudo-audio/RUDOFMODStudioEventInstance.h"

bool RUDOFMODStudioEventDescription::GetInstanceList(std::vector<FMOD_STUDIO_EVENTINSTANCE*>& out) const {
    if (!mHandle) return false;
    int n = 0;
    if (!RUDOFMODStudioCheck(FMOD_Studio_EventDescription_GetInstanceCount(Handle(), &n))) return false;
    out.assign(static_cast<size_t>(n > 0 ? n : 0), nullptr);
    int count = 0;
    if (!RUDOFMODStudioCheck(FMOD_Studio_EventDescription_GetInstanceList(Handle(), out.data(), n, &count)))
        return false;
    // Fewer handles may arrive than were counted: n = 5 with count = 3 keeps 3, dropping the null
    // tail.
    out.resize(static_cast<size_t>(std::max(0, std::min(count, n))));
    return true;
}

RUDOFMODStudioEventDescription::~RUDOFMODStudioEventDescription() {
    // Otherwise a wrapper outliving this object would erase itself from a destroyed list.
    for (RUDOFMODStudioEventInstance* instance : mInstanceWrappers) instance->mDescription = nullptr;
    mInstanceWrappers.clear();
}
