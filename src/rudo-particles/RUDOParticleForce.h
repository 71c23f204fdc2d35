// RUDOParticleForce: a transform node that acts on particles. Its shape
// (attractor, basin, linear, radial) comes from the init methods, its kind
// (FORCE scaled by 1 / mass, GRAVITY, OFFSET) from SetType. The force's
// location is the translation of its local-to-world matrix; a linear
// force's vector is turned into world space at each node update.
//
//     force->InitAttractor(10, 5);
//     force->ScheduleUpdate();
//     force->Eval(p, mass, acceleration, offset);   // adds to one of the two
#pragma once

#include <cstdint>

#include "jb-math/JBMetaVec3D.h"
#include "rudo-sim/RUDOTransform.h"

class RUDOParticleForce : public RUDOTransform {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOParticleForce)
    enum : uint32_t { SHAPE_ATTRACTOR = 0, SHAPE_BASIN = 1, SHAPE_LINEAR = 2, SHAPE_RADIAL = 3 };
    enum : uint32_t { FORCE = 0, GRAVITY = 1, OFFSET = 2 };

    RUDOParticleForce() { JB_RTTI_INIT(RUDOTransform); }

    void Update() override;

    void InitAttractor(float radius, float magnitude) {
        mShape = SHAPE_ATTRACTOR;
        mRadius = radius;
        mMagnitude = magnitude;
    }
    void InitBasin(float radius, float magnitude) {
        mShape = SHAPE_BASIN;
        mRadius = radius;
        mMagnitude = magnitude;
    }
    void InitLinear(float x, float y, float z) {
        mShape = SHAPE_LINEAR;
        mVec = {x, y, z};
    }
    void InitRadial(float magnitude) {
        mShape = SHAPE_RADIAL;
        mMagnitude = magnitude;
    }

    // Adds this force's pull on a particle at `loc` to the acceleration or
    // the offset (3 floats each), or to neither.
    void Eval(const JBMetaVec3D<float>& loc, float mass, float* acceleration, float* offset) const;

    uint32_t mShape = SHAPE_LINEAR;
    uint32_t mType = GRAVITY;
    JBMetaVec3D<float> mVec{0, 0, 0};
    JBMetaVec3D<float> mWorldVec{0, 0, 0};
    float mRadius = 0.0f;
    float mMagnitude = 0.0f;
};
