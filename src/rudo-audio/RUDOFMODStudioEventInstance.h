// An event instance as scripts see it: a transform node whose world
// position and orientation reach the layer as the event's 3D attributes
// on every update of the node, and the handle scripts start, stop, pause
// and tune the event with. One layer instance has at most one wrapper,
// found through the instance's user data (AffirmWrapper).
// Script face: RUDOFMODStudioEventInstanceLua.cpp.
#pragma once

#include "jb-math/JBMetaVec3D.h"
#include "rudo-audio/RUDOFMODStudio.h"
#include "rudo-sim/RUDOTransform.h"

class RUDOFMODStudioEventDescription;

class RUDOFMODStudioEventInstance : public virtual RUDOTransform {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOFMODStudioEventInstance)
    enum : uint32_t { EVENT_CREATE = 2, EVENT_START = 3, EVENT_STOP = 4 };

    RUDOFMODStudioEventInstance() { JB_RTTI_INIT(RUDOTransform); }
    // Releases the layer's instance and clears its user data (results
    // ignored); no stop is asked for.
    ~RUDOFMODStudioEventInstance() override;

    // The wrapper of a layer instance, made on first use (not yet bound to
    // Lua); null when the user data cannot be read (printed).
    static RUDOFMODStudioEventInstance* AffirmWrapper(RUDOFMODStudioEventDescription* description,
                                                      FMOD_STUDIO_EVENTINSTANCE* instance);

    // The transform's update, then the 3D attributes to the layer.
    void Update() override;
    // Position, up and forward of a local-to-world matrix as the layer takes
    // them: the translation times `scale`, the images of the local axes
    // normalised (a zero image is passed on as it is).
    static void ComputeAttributes(const JBMetaAffine3D<float>& m, float scale, const JBMetaVec3D<float>& localUp,
                                  const JBMetaVec3D<float>& localForward, FMOD_3D_ATTRIBUTES& out);

    // Not retained; cleared when the description dies first.
    RUDOFMODStudioEventDescription* mDescription = nullptr;
    FMOD_STUDIO_EVENTINSTANCE* mEventInstance = nullptr;
    FMOD_3D_ATTRIBUTES mAttributes{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    JBMetaVec3D<float> mLocalUp{0, 1, 0};
    JBMetaVec3D<float> mLocalForward{0, 0, 1};
};
