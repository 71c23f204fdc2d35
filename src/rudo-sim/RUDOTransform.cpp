#include "rudo-sim/RUDOTransform.h"

#include <cmath>
#include <cstring>

#include "jb-math/JBQuaternion.h"

RUDOTransform::RUDOTransform() { JB_RTTI_INIT(RUDOTransformBase); }

void RUDOTransform::Reset() {
    for (float& s : mShear) s = 0.0f;
    mPiv = {0, 0, 0};
    mLoc = {0, 0, 0};
    mScale = {1, 1, 1};
    mRot = {0, 0, 0};
}

void RUDOTransform::NewTrig(AngleTrig& t, uint32_t bits, float radians) {
    t.bits = bits;
    t.cos = JBFloat::Cos(radians);
    t.sin = JBFloat::Sin(radians);
}

void RUDOTransform::PrefetchUpdateFields() const {
    RUDONode::PrefetchUpdateFields();
    // The parts the local matrix is built from, and the matrix (with the
    // pointer to the inverse, after it).
    __builtin_prefetch(this);
    __builtin_prefetch(&mRot);
    __builtin_prefetch(reinterpret_cast<const char*>(&mTrig[2] + 1) - 1);
    __builtin_prefetch(&mLocalToWorldMtx);
    __builtin_prefetch(reinterpret_cast<const char*>(&mLocalToWorldMtx + 1) + sizeof(void*) - 1);
}

void RUDOTransform::BuildLocalToWorldMtx(JBMetaAffine3D<float>& out) {
    const float toRadians = 0.017453292f;
    float cx, sx, cy, sy, cz, sz;
    Trig(0, WrapDegrees(mRot.x) * toRadians, cx, sx);
    Trig(1, WrapDegrees(mRot.y) * toRadians, cy, sy);
    Trig(2, WrapDegrees(mRot.z) * toRadians, cz, sz);
    out.ScaleRotateTranslateCS(mScale.x, mScale.y, mScale.z, cx, sx, cy, sy, cz, sz, mLoc.x, mLoc.y, mLoc.z);

    // The shear always takes part, so the cost of an update does not
    // depend on the values.
    JBMetaAffine3D<float> shear;
    shear.Ident();
    shear.At(1, 0) = mShear[0];
    shear.At(2, 0) = mShear[1];
    shear.At(0, 1) = mShear[2];
    shear.At(2, 1) = mShear[3];
    shear.At(0, 2) = mShear[4];
    shear.At(1, 2) = mShear[5];
    JBMetaAffine3D<float>::Multiply(out, shear, out);

    // A NaN component counts as a pivot.
    if (!(mPiv.x == 0.0f && mPiv.y == 0.0f && mPiv.z == 0.0f)) {
        JBMetaAffine3D<float> pivot;
        pivot.Translate(-mPiv.x, -mPiv.y, -mPiv.z);
        JBMetaAffine3D<float>::Multiply(out, pivot, out);
    }
}

bool RUDOTransform::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    uint32_t index = RUDOAttribute::GetIndex(attrID);
    if (!RUDOAttribute::IsOwnedBy(attrID, GetTypeID()) || index > ATTR_TRANSLATE)
        return RUDOTransformBase::ApplyAttrOp(attrID, attr, op);

    const uint32_t rw = RUDOAttribute::ATTR_READ_WRITE;
    float* fields[12] = {&mPiv.x, &mPiv.y, &mPiv.z, &mLoc.x,   &mLoc.y,   &mLoc.z,
                         &mRot.x, &mRot.y, &mRot.z, &mScale.x, &mScale.y, &mScale.z};
    if (index < ATTR_ROTATE_QUAT) {
        *fields[index] = RUDOAttribute::ApplyFloat(attr, *fields[index], op, rw);
        return true;
    }
    if (index == ATTR_TRANSLATE) {
        mLoc = RUDOAttribute::ApplyVec3D(attr, mLoc, op, rw);
        return true;
    }

    // The quaternion of the three angles, in the quaternion's own Euler
    // order (first about y, then z, then x): consistent with itself, not
    // with the order the matrix uses.
    attr.mFlags = rw;
    JBQuaternion q;
    switch (op) {
        case RUDOAttribute::ADD:
            q.FromEuler(mRot.x, mRot.y, mRot.z);
            q = RUDOAttribute::ApplyQuaternion(attr, q, RUDOAttribute::ADD, RUDOAttribute::ATTR_WRITE);
            q.ToEuler(mRot.x, mRot.y, mRot.z);
            break;
        case RUDOAttribute::SET: {
            JBQuaternion zero;
            zero.Set(0, 0, 0, 0);
            q = attr.GetQuaternion(zero);
            q.ToEuler(mRot.x, mRot.y, mRot.z);
            attr.mFlags = RUDOAttribute::ATTR_WRITE;
            break;
        }
        case RUDOAttribute::GET:
            // The quaternion of the current angles; the angles stay as they are.
            q.FromEuler(mRot.x, mRot.y, mRot.z);
            attr.SetQuaternion(q);
            break;
        default: break;
    }
    return true;
}

void RUDOTransform::GetBillboardMtx(JBMetaAffine3D<float>& out, const JBMetaAffine3D<float>& billboard) const {
    const JBMetaAffine3D<float>& local = GetLocalToWorldMtx();
    JBMetaVec3D<float> world = mPiv;
    local.Transform(world);

    JBMetaAffine3D<float> axes = local;
    axes.m[9] = axes.m[10] = axes.m[11] = 0.0f;
    JBMetaAffine3D<float>::Multiply(out, axes, billboard);

    JBMetaVec3D<float> pivot = mPiv;
    out.TransformVec(pivot);
    out.m[9] = world.x - pivot.x - billboard.m[9];
    out.m[10] = world.y - pivot.y - billboard.m[10];
    out.m[11] = world.z - pivot.z - billboard.m[11];
}
