/*
 * Ties a transform node to a layer instance and feeds it the node's placement. AffirmWrapper finds
 * or makes the wrapper and enters it in the description's list, Update sends the world matrix on
 * through ComputeAttributes, and the destructor undoes both links.
 */
#include "rudo-audio/RUDOFMODStudioEventInstance.h"

#include <algorithm>
#include <cmath>

#include "rudo-audio/RUDOFMODStudioEventDescription.h"
#include "rudo-audio/RUDOFMODStudioSystem.h"

RUDOFMODStudioEventInstance::~RUDOFMODStudioEventInstance() {
    if (mDescription) {
        auto& list = mDescription->mInstanceWrappers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (mEventInstance) {
        // A released instance lives on until it stops playing, so its user data is cleared as
        // well; AffirmWrapper would otherwise return this destroyed wrapper.
        FMOD_Studio_EventInstance_Release(mEventInstance);
        FMOD_Studio_EventInstance_SetUserData(mEventInstance, nullptr);
    }
}

RUDOFMODStudioEventInstance* RUDOFMODStudioEventInstance::AffirmWrapper(RUDOFMODStudioEventDescription* description,
                                                                        FMOD_STUDIO_EVENTINSTANCE* instance) {
    void* userData = nullptr;
    if (!RUDOFMODStudioCheck(FMOD_Studio_EventInstance_GetUserData(instance, &userData))) return nullptr;
    // An existing wrapper keeps the description it was made with; the argument is ignored.
    if (userData) return static_cast<RUDOFMODStudioEventInstance*>(userData);
    RUDOFMODStudioEventInstance* wrapper = new RUDOFMODStudioEventInstance;
    wrapper->mEventInstance = instance;
    wrapper->mDescription = description;
    if (description) description->mInstanceWrappers.push_back(wrapper);
    FMOD_Studio_EventInstance_SetUserData(instance, wrapper);
    return wrapper;
}

void RUDOFMODStudioEventInstance::ComputeAttributes(const JBMetaAffine3D<float>& m, float scale,
                                                    const JBMetaVec3D<float>& up, const JBMetaVec3D<float>& fwd,
                                                    FMOD_3D_ATTRIBUTES& out) {
    // With scale 0.01, a translation of 250 becomes 2.5.
    out.position = {m.m[9] * scale, m.m[10] * scale, m.m[11] * scale};
    auto axis = [&](const JBMetaVec3D<float>& v) {
        // Directions leave out the translation: (0, 1, 0) yields m[3], m[4], m[5].
        FMOD_VECTOR r{m.m[0] * v.x + m.m[3] * v.y + m.m[6] * v.z, m.m[1] * v.x + m.m[4] * v.y + m.m[7] * v.z,
                      m.m[2] * v.x + m.m[5] * v.y + m.m[8] * v.z};
        const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
        // Removes the matrix's scaling: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). The test
        // avoids dividing by zero.
        if (length != 0) r = {r.x / length, r.y / length, r.z / length};
        return r;
    };
    out.up = axis(up);
    out.forward = axis(fwd);
    out.velocity = {0, 0, 0};
}

void RUDOFMODStudioEventInstance::Update() {
    RUDOTransformBase::Update();
    // Without a description (or once its system is gone) there is no factor to read.
    if (!mDescription || !mDescription->mSystem) return;
    ComputeAttributes(GetLocalToWorldMtx(), mDescription->mSystem->mUnitsToMeters, mLocalUp, mLocalForward,
                      mAttributes);
    if (mEventInstance) FMOD_Studio_EventInstance_Set3DAttributes(mEventInstance, &mAttributes);
}
