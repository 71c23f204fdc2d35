/*
 * Carries the pose of a transform node to one FMOD listener. Update turns the node's world matrix
 * and the two local axes into mAttributes, and PushAttributes sends them. SetWeight and the axis
 * setters of the script face resend the attributes as last computed, so only Update brings in a
 * new pose.
 */
#include "rudo-audio/RUDOFMODStudioListener.h"

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-audio/RUDOFMODStudioEventInstance.h"
#include "rudo-audio/RUDOFMODStudioSystem.h"

void RUDOFMODStudioListener::PushAttributes() {
    if (mIndex < 0 || !mActive || !mSystem || !mSystem->mStudioSystem) return;
    if (RUDOFMODStudioCheck(
            FMOD_Studio_System_SetListenerAttributes(mSystem->mStudioSystem, mIndex, &mAttributes, nullptr)))
        return;
    const FMOD_3D_ATTRIBUTES& a = mAttributes;
    jb_printf("Error in set sound listener: %d\n", mIndex);
    jb_printf("pos: %.1f,%.1f,%.1f\n", a.position.x, a.position.y, a.position.z);
    jb_printf("up: %.1f,%.1f,%.1f\n", a.up.x, a.up.y, a.up.z);
    jb_printf("fo: %.1f,%.1f,%.1f\n", a.forward.x, a.forward.y, a.forward.z);
}

void RUDOFMODStudioListener::SetWeight(float weight) {
    mWeight = weight;
    if (mIndex < 0) return;
    PushAttributes();
    // The push above tests mActive, the weight does not: an inactive listener still sends its
    // weight, so the pointers are tested again here.
    if (!mSystem || !mSystem->mStudioSystem) return;
    if (!RUDOFMODStudioCheck(FMOD_Studio_System_SetListenerWeight(mSystem->mStudioSystem, mIndex, weight)))
        jb_printf("Error in set sound listener weight: %d, %.2f\n", mIndex, weight);
}

void RUDOFMODStudioListener::Update() {
    RUDOTransformBase::Update();
    if (!mSystem) return;
    // The unit factor is read afresh here, so a changed mUnitsToMeters takes effect with the next
    // update.
    RUDOFMODStudioEventInstance::ComputeAttributes(GetLocalToWorldMtx(), mSystem->mUnitsToMeters, mVectorUp,
                                                   mVectorForward, mAttributes);
    PushAttributes();
}
