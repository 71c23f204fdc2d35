// The plain emitter's draws and node update, and the timed and distance
// emitters' requests.
#include "rudo-particles/RUDOParticleEmitter.h"

#include <algorithm>

#include "rudo-particles/RUDOParticleRandom.h"
#include "rudo-particles/RUDOParticleSystem.h"

// Equal bounds return without using up a random number. Otherwise the fraction is cut off: with a
// range of 2 to 4, a draw of 3.7 gives 3, and 4 needs a draw of exactly 4.
uint32_t RUDOParticleEmitter::GetRandomEmission() const {
    float lo = static_cast<float>(mEmissionMin), hi = static_cast<float>(mEmissionMax);
    if (lo == hi) return mEmissionMin;
    float v = RUDOParticleRandomInRange(lo, hi);
    return v > 0.0f ? static_cast<uint32_t>(v) : 0u;
}

// Angles are in degrees, counter-clockwise from +x: angle 90 with length 2 gives about (0, 2, 0).
// The result lies in the z = 0 plane.
JBMetaVec3D<float> RUDOParticleEmitter::GetRandomVec(float angleMin, float angleMax, float lengthMin, float lengthMax) {
    float angle = RUDOParticleRandomInRange(angleMin, angleMax);
    float length = RUDOParticleRandomInRange(lengthMin, lengthMax);
    float radians = angle * 0.017453292f;
    return {JBFloat::Cos(radians) * length, JBFloat::Sin(radians) * length, 0.0f};
}

// Both results are in the emitter's own space; EmitThrough takes them to the system's. An unknown
// shape emits from the origin, as the point does.
void RUDOParticleEmitter::GetRandomParticle(JBMetaVec3D<float>& loc, JBMetaVec3D<float>& velocity) const {
    switch (mShape) {
    case SHAPE_CIRCLE: loc = GetRandomVec(0.0f, 360.0f, mRadiusMin, mRadiusMax); break;
    case SHAPE_RECT: {
        float x = RUDOParticleRandomInRange(mRect[0], mRect[1]);
        float y = RUDOParticleRandomInRange(mRect[2], mRect[3]);
        loc = {x, y, 0.0f};
        break;
    }
    default: loc = {0.0f, 0.0f, 0.0f}; break;
    }
    velocity = GetRandomVec(mAngleMin, mAngleMax, mMagnitudeMin, mMagnitudeMax);
}

void RUDOParticleEmitter::SetSystem(RUDOParticleSystem* system) {
    if (system != mSystem.Get()) mSystem.Set(this, system);
}

void RUDOParticleEmitter::SetRect(float x0, float y0, float x1, float y1) {
    mShape = SHAPE_RECT;
    // GetRandomParticle expects min before max on each axis, so the corners are sorted: (5, 0) and
    // (1, 2) are stored as 1, 5, 0, 2.
    mRect[0] = x0 < x1 ? x0 : x1;
    mRect[1] = x0 < x1 ? x1 : x0;
    mRect[2] = y0 < y1 ? y0 : y1;
    mRect[3] = y0 < y1 ? y1 : y0;
}

void RUDOParticleEmitter::EmitThrough(const JBMetaAffine3D<float>& m, const JBMetaVec3D<float>& shift, bool masked) {
    JBMetaVec3D<float> loc, velocity;
    GetRandomParticle(loc, velocity);
    m.Transform(loc);
    m.TransformVec(velocity);
    loc = {loc.x + shift.x, loc.y + shift.y, loc.z + shift.z};
    RUDOPartitionHull* mask = masked ? mMask.Get() : nullptr;
    // The mask is tested at the final, shifted location. A particle outside it is dropped and not
    // drawn again, so a masked surge can yield fewer than its count.
    if (mask && !mask->Inside(loc, 0.0f)) return;
    if (RUDOParticleSystem* system = mSystem.Get())
        system->PushParticle(loc.x, loc.y, loc.z, velocity.x, velocity.y, velocity.z, mStateIndex);
}

void RUDOParticleEmitter::Update() {
    RUDOTransform::Update();
    if (RUDOParticleSystem* system = mSystem.Get()) {
        // Past the pool's size each emission only replaces one of this
        // surge's own: a pool's worth is all that can show.
        const uint32_t count = std::min(mPending, system->GetParticleCapacity());
        for (uint32_t i = 0; i < count; ++i) EmitThrough(mLocalToWorldMtx, JBMetaVec3D<float>{0, 0, 0}, true);
    }
    // Cleared even when there is no system, so a surge asked for before one is attached does not
    // burst out later.
    mPending = 0;
}

float RUDOParticleTimedEmitter::GetRandomFrequency() const {
    return RUDOParticleRandomInRange(mFrequencyMin, mFrequencyMax);
}

void RUDOParticleTimedEmitter::OnUpdate(double step) {
    mTime += static_cast<float>(step);
    // The duration is checked before the surge, so the step that passes the end emits nothing.
    if (mDuration > 0.0f && mTime > mDuration) {
        Stop();
        return;
    }
    if (!mSystem.Get() || mNext > mTime) return;
    Surge(GetRandomEmission());
    // The next time counts from now, not from the time that was due: with an interval of 0.05, a
    // step of 0.2 gives one surge and not four.
    mNext = mTime + GetRandomFrequency();
}

float RUDOParticleDistanceEmitter::GetRandomDistance() const {
    return RUDOParticleRandomInRange(mDistanceMin, mDistanceMax);
}

void RUDOParticleDistanceEmitter::Update() {
    RUDOTransform::Update();
    const JBMetaAffine3D<float>& w = mLocalToWorldMtx;
    const JBMetaVec3D<float> here{w.m[9], w.m[10], w.m[11]};
    if (!mSystem.Get()) {
        // Travel without a system is forgotten, so attaching one later does not fill the whole way
        // with particles.
        mReset = true;
        return;
    }
    float dist = JBMetaVec3D<float>::Dist(here, mLast);
    // The first update after a reset only records the place and draws a spacing; nothing is
    // emitted until the emitter has moved on from there.
    if (mReset) {
        mSpacing = GetRandomDistance();
        mLast = here;
        mReset = false;
        return;
    }
    // Written as a negation so that a NaN spacing returns here along with zero and negative ones.
    if (!(mSpacing > 0.0f) || dist < mSpacing) return;
    JBMetaVec3D<float> d{here.x - mLast.x, here.y - mLast.y, here.z - mLast.z};
    d.Norm();
    JBMetaAffine3D<float> turn;
    turn.Ident();
    // Turns the local +y axis to the travel direction in the xy plane: for travel along +x, d is
    // (1, 0) and local (0, 1) becomes (1, 0).
    turn.m[0] = d.y;
    turn.m[1] = -d.x;
    turn.m[3] = d.x;
    turn.m[4] = d.y;
    JBMetaAffine3D<float> m;
    JBMetaAffine3D<float>::Multiply(m, turn, w);
    // Emissions past the pool's size only replace particles of this same
    // move: after a pool's worth of steps the rest of the way is skipped.
    // A step too small to shorten the distance ends the walk as well.
    const uint32_t steps = mSystem.Get()->GetParticleCapacity();
    uint32_t step = 0;
    // Batches are laid at the start of each spacing. From x = 0 to x = 10 with a fixed spacing of
    // 4, they fall at 0 and 4; mLast ends at 8 and the remaining 2 count towards the next update.
    do {
        const uint32_t n = GetRandomEmission();
        // The matrix places particles at the emitter's present location; the shift takes them back
        // to the point reached along the path.
        const JBMetaVec3D<float> shift{mLast.x - here.x, mLast.y - here.y, mLast.z - here.z};
        for (uint32_t i = 0; i < n; ++i) EmitThrough(m, shift, false);
        mLast = {mLast.x + mSpacing * d.x, mLast.y + mSpacing * d.y, mLast.z + mSpacing * d.z};
        const float before = dist;
        dist -= mSpacing;
        mSpacing = GetRandomDistance();
        if (!(dist < before) || ++step >= steps) {
            mLast = here;
            break;
        }
    } while (mSpacing > 0.0f && dist >= mSpacing);
}
