// The transform that scripts place and animate: a pivot, a location, three
// rotation angles in degrees, a scale and a shear. A model point p lands on
//
//     mLoc + Rz·Ry·Rx · S · H · (p − mPiv)
//
// so the pivot sits on the location and rotation, scale and shear act
// about it (the shear before the scale). Each component is an attribute,
// the rotation also as a quaternion and the location as a 3-vector.
//
//     t->SetLoc(5, 5, 0);
//     t->SetRot(0, 0, 90);
//     t->ScheduleUpdate();               // setters here never schedule
//     t->ProcessUpdate();
//
// Many scene classes derive from it (props, cameras, emitters…).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "jb-math/JBFloat.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-sim/RUDOTransformBase.h"

class RUDOTransform : public virtual RUDOTransformBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOTransform)

    enum : uint32_t {
        ATTR_X_PIV = 0,
        ATTR_Y_PIV = 1,
        ATTR_Z_PIV = 2,
        ATTR_X_LOC = 3,
        ATTR_Y_LOC = 4,
        ATTR_Z_LOC = 5,
        ATTR_X_ROT = 6,
        ATTR_Y_ROT = 7,
        ATTR_Z_ROT = 8,
        ATTR_X_SCL = 9,
        ATTR_Y_SCL = 10,
        ATTR_Z_SCL = 11,
        ATTR_ROTATE_QUAT = 12,
        ATTR_TRANSLATE = 13,
    };

    RUDOTransform();

    static uint32_t Attr(uint32_t index) { return RUDOAttribute::Pack(GetTypeID(), index); }

    void BuildLocalToWorldMtx(JBMetaAffine3D<float>& out) override;
    void PrefetchUpdateFields() const override;
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;
    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override;
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override;
    // The seven 2D fields (pivot, location and scale in x and y, rotation
    // about z) from or into the table on top of the stack; nothing is scheduled.
    void ReadSerialized(RUDOLuaState& state);
    void WriteSerialized(RUDOLuaState& state) const;

    JBMetaVec3D<float> GetLoc() const { return mLoc; }
    JBMetaVec3D<float> GetPiv() const { return mPiv; }
    JBMetaVec3D<float> GetRot() const { return mRot; }
    JBMetaVec3D<float> GetScl() const { return mScale; }
    // Store the three values; the caller schedules.
    void SetLoc(float x, float y, float z) { mLoc = {x, y, z}; }
    void SetPiv(float x, float y, float z) { mPiv = {x, y, z}; }
    void SetRot(float x, float y, float z) { mRot = {x, y, z}; }
    void SetScl(float x, float y, float z) { mScale = {x, y, z}; }
    // Every field back to its default; nothing is scheduled.
    void Reset();

    // The billboard matrix: L's axes, then B's, with the pivot at its world
    // position less B's translation.
    void GetBillboardMtx(JBMetaAffine3D<float>& out, const JBMetaAffine3D<float>& billboard) const;

    // The angle folded into 0..360 (−360 gives 360; a NaN passes).
    static float WrapDegrees(float angle) {
        if (angle >= 360.0f) return std::fmod(angle, 360.0f);
        if (angle < 0.0f) return std::fmod(angle, 360.0f) + 360.0f;
        return angle;
    }

    // --- fields ---------------------------------------------------------------------------
    float mShear[6] = {0, 0, 0, 0, 0, 0};
    JBMetaVec3D<float> mPiv{0, 0, 0};
    JBMetaVec3D<float> mLoc{0, 0, 0};
    JBMetaVec3D<float> mScale{1, 1, 1};
    JBMetaVec3D<float> mRot{0, 0, 0};

private:
    // The cosine and sine of each rotation angle as last built: most nodes
    // are updated for a new location or scale while their angles stay, and
    // the two sines an angle costs are most of a local matrix's price. An
    // entry counts only for the very same angle bits, so the matrix is the
    // one a fresh build gives.
    struct AngleTrig {
        uint32_t bits = 0;  // +0.0f, whose engine cosine and sine are exactly 1 and 0
        float cos = 1.0f;
        float sin = 0.0f;
    };
    AngleTrig mTrig[3];
    // Inline: on the common path it is one compare per angle.
    void Trig(int axis, float radians, float& c, float& s) {
        AngleTrig& t = mTrig[axis];
        uint32_t bits;
        std::memcpy(&bits, &radians, sizeof bits);
        if (bits != t.bits) NewTrig(t, bits, radians);
        c = t.cos;
        s = t.sin;
    }
    static void NewTrig(AngleTrig& t, uint32_t bits, float radians);
};
