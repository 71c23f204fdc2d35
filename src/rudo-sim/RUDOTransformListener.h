// A node that watches one transform and tells a script when it has moved:
// on each update it maps the model point (10, 10, 10) of the target through
// the target's world matrix and raises EVENT_TRANSFORM_CHANGED when that
// point is further than the threshold (a squared distance) from where it
// was at the last event. The point lies off the origin, so turns and scales
// count as well as moves; small moves add up until they pass the threshold.
//
//     listener->SetTarget(prop, true);   // forced: the next update raises the event
//
// The listener follows the target through a plain node link, so it is
// updated after the target whenever the target is.
#pragma once

#include <cstdint>

#include "jb-math/JBMetaVec3D.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDOTransformBase.h"

class RUDOTransformListener : public virtual RUDONode {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOTransformListener)

    enum : uint32_t { EVENT_TRANSFORM_CHANGED = 2 };
    static constexpr float DEFAULT_EPSILON = 0.1f;

    RUDOTransformListener();
    ~RUDOTransformListener() override;

    // Watches `target` (null stops watching). With `force` the next update
    // raises the event; otherwise only a later move does.
    void SetTarget(RUDOTransformBase* target, bool force);
    RUDOTransformBase* GetTarget() const { return mTarget.Get(); }
    void Update() override;

    // The probe point through the target's world matrix.
    static JBMetaVec3D<float> Probe(const RUDOTransformBase& target);

    float mEpsilon = DEFAULT_EPSILON;
    RUDOLuaSharedPtr<RUDOTransformBase> mTarget;
    JBMetaVec3D<float> mLastProbe{0, 0, 0};
};
