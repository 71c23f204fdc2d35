/*
 * Computes one force's effect on a particle and adds it to the caller's arrays, so several forces
 * can be summed in turn. Update has to run after the vector or the transform changes, because a
 * linear force is evaluated from the world vector stored there. The other shapes work from the
 * matrix's translation at each Eval.
 */
#include "rudo-particles/RUDOParticleForce.h"

#include <cmath>

void RUDOParticleForce::Update() {
    RUDOTransform::Update();
    const float* m = mLocalToWorldMtx.m;
    // The translation is left out, so moving the force does not alter its pull.
    mWorldVec = {m[0] * mVec.x + m[3] * mVec.y + m[6] * mVec.z, m[1] * mVec.x + m[4] * mVec.y + m[7] * mVec.z,
                 m[2] * mVec.x + m[5] * mVec.y + m[8] * mVec.z};
}

void RUDOParticleForce::Eval(const JBMetaVec3D<float>& loc, float mass, float* acceleration, float* offset) const {
    const float* m = mLocalToWorldMtx.m;
    float d[3] = {m[9] - loc.x, m[10] - loc.y, m[11] - loc.z};
    float f[3] = {0, 0, 0};
    // Normalises d in place and returns its former length. A particle exactly at the force's
    // location gets a zero direction instead of a division by zero.
    auto direction = [&d]() {
        float len = JBFloat::Sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (len != 0.0f) {
            for (float& c : d) c /= len;
        } else {
            d[0] = d[1] = d[2] = 0.0f;
        }
        return len;
    };
    switch (mShape) {
    case SHAPE_ATTRACTOR: {
        // With radius 10 and magnitude 5, a distance of 5 gives r = 0.5 and a pull of 1.25, fading
        // to 0 at the edge. A zero radius fails the test below and pulls nothing.
        float r = direction() / mRadius;
        if (r <= 1.0f) {
            float k = (1.0f - r) * (1.0f - r) * mMagnitude;
            for (int i = 0; i < 3; ++i) f[i] = d[i] * k;
        }
        break;
    }
    case SHAPE_BASIN: {
        float r = direction() / mRadius;
        // With radius 10 and magnitude 5, a distance of 20 gives r = 2 and a pull of 20.
        float k = r * r * mMagnitude;
        for (int i = 0; i < 3; ++i) f[i] = d[i] * k;
        break;
    }
    case SHAPE_LINEAR:
        f[0] = mWorldVec.x;
        f[1] = mWorldVec.y;
        f[2] = mWorldVec.z;
        break;
    case SHAPE_RADIAL:
        direction();
        for (int i = 0; i < 3; ++i) f[i] = d[i] * mMagnitude;
        break;
    default: break;
    }
    switch (mType) {
    case FORCE: {
        float inv = 1.0f / mass;
        for (int i = 0; i < 3; ++i) acceleration[i] += f[i] * inv;
        break;
    }
    case GRAVITY:
        for (int i = 0; i < 3; ++i) acceleration[i] += f[i];
        break;
    case OFFSET:
        for (int i = 0; i < 3; ++i) offset[i] += f[i];
        break;
    default: break;
    }
}
