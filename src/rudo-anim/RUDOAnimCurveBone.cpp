// Bone curve: the parts of a pose between keys, its transform and the delta.
#include "rudo-anim/RUDOAnimCurveBone.h"

#include "jb-math/JBInterpolate.h"

namespace {

JBQuaternion IdentityRotation() {
    JBQuaternion q;
    q.Ident();
    return q;
}

JBMetaVec3D<float> Lerp(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// S first, then R, then a translation by t.
JBMetaAffine3D<float> Compose(const JBMetaAffine3D<float>& s, const JBMetaAffine3D<float>& r,
                              const JBMetaVec3D<float>& t) {
    // The translation is multiplied in last, so the location is neither scaled nor turned: with
    // scale 2, no rotation and location x 10, a point at x 1 lands at 12.
    JBMetaAffine3D<float> rs, translate, out;
    JBMetaAffine3D<float>::Multiply(rs, s, r);
    translate.Translate(t.x, t.y, t.z);
    JBMetaAffine3D<float>::Multiply(out, rs, translate);
    return out;
}

}  // namespace

void RUDOAnimCurveBone::ApplyValueAttrOp(RUDOAttribute& attr, uint32_t op) {
    switch (op) {
        case RUDOAttribute::CHECK: attr.mFlags = RUDOAttribute::ATTR_READ_WRITE; break;
        case RUDOAttribute::GET:
            attr.SetAffine3D(mValue);
            attr.mFlags = RUDOAttribute::ATTR_READ_WRITE;
            break;
        // A pose set this way lasts until the next Update, which computes mValue again from the
        // curve's time.
        case RUDOAttribute::SET: mValue = attr.GetAffine3D(mValue); break;
        default: break;
    }
}

void RUDOAnimCurveBone::GetZero(RUDOAttribute& attr) {
    JBQuaternion zero;
    zero.Set(0, 0, 0, 0);
    attr.SetQuaternion(zero);
}

// New entries get the rest pose, so a key whose sample was never set reads as unmoved, unturned
// and at scale 1 instead of shrinking the bone to nothing.
void RUDOAnimCurveBone::ReserveSamples(uint32_t count) {
    mLocations.ResizeAndFill(count, JBMetaVec3D<float>{0, 0, 0});
    mRotations.ResizeAndFill(count, IdentityRotation());
    mScales.ResizeAndFill(count, JBMetaVec3D<float>{1, 1, 1});
}

void RUDOAnimCurveBone::SetSample(uint32_t id, const JBMetaVec3D<float>& location, const JBQuaternion& rotation,
                                  const JBMetaVec3D<float>& scale) {
    // Each array is checked by itself because the three are sized separately and may differ in
    // length.
    if (id < mLocations.Size()) mLocations[id] = location;
    if (id < mRotations.Size()) mRotations[id] = rotation;
    if (id < mScales.Size()) mScales[id] = scale;
}

void RUDOAnimCurveBone::GetBoneValues(const RUDOAnimKeySpan& span, JBMetaVec3D<float>& location, JBQuaternion& rotation,
                                      JBMetaVec3D<float>& scale) const {
    // The smallest of the four sizes bounds every read below, so an index that passes is valid in
    // all the arrays.
    uint64_t count = mKeys.Size();
    if (mLocations.Size() < count) count = mLocations.Size();
    if (mRotations.Size() < count) count = mRotations.Size();
    if (mScales.Size() < count) count = mScales.Size();
    const uint32_t k = span.mKeyID;
    // NO_KEY is the largest 32-bit number, so a span without a key ends up here, as does any span
    // of an empty curve.
    if (k >= count) {
        location = {0, 0, 0};
        rotation = IdentityRotation();
        scale = {1, 1, 1};
        return;
    }
    // The key's own pose is the answer when the span sits exactly on a key, is FLAT or has no next
    // key; otherwise the blend below replaces it.
    location = mLocations[k];
    rotation = mRotations[k];
    scale = mScales[k];
    if (span.mTime > 0.0f && k + 1 < count) {
        const RUDOAnimKey& key = mKeys[k];
        // The eased fraction is worked out once and shared, so location, scale and rotation move
        // in step. At 0.5, x from 0 to 10 gives 5 and a scale from 1 to 3 gives 2.
        const float t = JBInterpolate::Curve(key.mMode, span.mTime, key.mWeight);
        location = Lerp(mLocations[k], mLocations[k + 1], t);
        scale = Lerp(mScales[k], mScales[k + 1], t);
        JBQuaternion::Slerp(rotation, mRotations[k], mRotations[k + 1], t);
    }
}

JBMetaAffine3D<float> RUDOAnimCurveBone::GetSpanValue(const RUDOAnimKeySpan& span) const {
    JBMetaVec3D<float> location, scale;
    JBQuaternion rotation;
    GetBoneValues(span, location, rotation, scale);
    JBMetaAffine3D<float> s, r;
    s.Scale(scale.x, scale.y, scale.z);
    rotation.ToAffine3D(r);
    return Compose(s, r, location);
}

// Subtracts the two poses part by part and composes the differences, instead of subtracting the
// finished transforms. A move from x 2 to x 5 at constant scale gives a location part of 3 and a
// scale part of 0.
void RUDOAnimCurveBone::GetDelta(RUDOAttribute& attr, const RUDOAnimKeySpan& span0, const RUDOAnimKeySpan& span1) {
    JBMetaVec3D<float> l0, l1, s0, s1;
    JBQuaternion q0, q1;
    GetBoneValues(span0, l0, q0, s0);
    GetBoneValues(span1, l1, q1, s1);
    // The difference of the two rotations, as it stands (not normalised).
    q1.Sub(q0);
    JBMetaAffine3D<float> s, r;
    s.Scale(s1.x - s0.x, s1.y - s0.y, s1.z - s0.z);
    q1.ToAffine3D(r);
    // Compose applies the translation after the scale, so a scale difference of 0 does not wipe
    // out the change of location.
    attr.SetAffine3D(Compose(s, r, JBMetaVec3D<float>{l1.x - l0.x, l1.y - l0.y, l1.z - l0.z}));
}
