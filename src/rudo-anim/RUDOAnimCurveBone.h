// A curve of bone poses: a location, a rotation and a scale per key,
// evaluated into the 3x4 transform T(location) * R(rotation) * S(scale).
// APPEND repeats the keys without carrying the pose on.
#pragma once

#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBQuaternion.h"
#include "rudo-anim/RUDOAnimCurveBase.h"

class RUDOAnimCurveBone : public virtual RUDOAnimCurveBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOAnimCurveBone)
    RUDOAnimCurveBone() {
        JB_RTTI_INIT(RUDOAnimCurveBase);
        mValue.Ident();
    }

    using RUDOAnimCurveBase::GetDelta;
    using RUDOAnimCurveBase::GetValue;

    // CHECK and GET answer readable and writable, SET replaces the pose,
    // ADD changes nothing (poses do not add).
    void ApplyValueAttrOp(RUDOAttribute& attr, uint32_t op) override;
    void GetDelta(RUDOAttribute& attr, const RUDOAnimKeySpan& span0, const RUDOAnimKeySpan& span1) override;
    void GetValue(RUDOAttribute& attr, const RUDOAnimKeySpan& span) override { attr.SetAffine3D(GetSpanValue(span)); }
    void GetZero(RUDOAttribute& attr) override;
    void ReserveSamples(uint32_t count) override;
    void Update() override { mValue = GetSpanValue(GetSpan(mTime)); }

    // The three parts of a span; the rest pose (origin, identity, unit
    // scale) for a span without a key.
    void GetBoneValues(const RUDOAnimKeySpan& span, JBMetaVec3D<float>& location, JBQuaternion& rotation,
                       JBMetaVec3D<float>& scale) const;
    JBMetaAffine3D<float> GetSpanValue(const RUDOAnimKeySpan& span) const;
    JBMetaAffine3D<float> GetValueAtTime(float time) const { return GetSpanValue(GetSpan(time)); }
    void SetSample(uint32_t id, const JBMetaVec3D<float>& location, const JBQuaternion& rotation,
                   const JBMetaVec3D<float>& scale);
    // Key `id` (SetKey) with its pose (SetSample).
    void SetKeyAndSample(uint32_t id, float time, uint32_t mode, float weight, const JBMetaVec3D<float>& location,
                         const JBQuaternion& rotation, const JBMetaVec3D<float>& scale) {
        SetKey(id, time, mode, weight);
        SetSample(id, location, rotation, scale);
    }

    JBLeanArray<JBMetaVec3D<float>> mLocations;
    JBLeanArray<JBQuaternion> mRotations;  // as set, not normalised
    JBLeanArray<JBMetaVec3D<float>> mScales;
    JBMetaAffine3D<float> mValue;
};
