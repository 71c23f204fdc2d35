// A listener of a studio system: a transform node whose world position and
// orientation reach the layer as the attributes of one listener index,
// whenever the node updates while the listener is active (its index below
// the system's listener count). A listener made by "new" (index -1) never
// calls the layer.
// Script face: RUDOFMODStudioListenerLua.cpp.
#pragma once

#include "jb-math/JBMetaVec3D.h"
#include "rudo-audio/RUDOFMODStudio.h"
#include "rudo-sim/RUDOTransform.h"

class RUDOFMODStudioSystem;

class RUDOFMODStudioListener : public virtual RUDOTransform {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOFMODStudioListener)
    RUDOFMODStudioListener() { JB_RTTI_INIT(RUDOTransform); }

    // Sends mAttributes (only while active, with a system); a failure is
    // printed with the listener's own four lines.
    void PushAttributes();
    void SetWeight(float weight);
    void Update() override;

    RUDOFMODStudioSystem* mSystem = nullptr;  // cleared when the system dies
    int32_t mIndex = -1;
    float mWeight = 1;
    FMOD_3D_ATTRIBUTES mAttributes{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    JBMetaVec3D<float> mVelocity{0, 0, 0};
    JBMetaVec3D<float> mVectorUp{0, 1, 0};
    JBMetaVec3D<float> mVectorForward{0, 0, 1};
    bool mActive = false;
};
