// Particle emitters: transforms (placing, turning and scaling the emission
// shape) and actions. A request adds to a pending count and schedules the
// node update, which emits the whole count into the system, each particle
// in the emitter's state, at a random point of the shape (point, circle or
// rect) with a random velocity from the angle and magnitude ranges.
//
// RUDOParticleTimedEmitter requests a batch at random intervals while it
// runs, for an optional duration; RUDOParticleDistanceEmitter lays a batch
// each time it has travelled a random spacing, turned to face the travel.
//
//     emitter->SetSystem(system);
//     emitter->mAngleMin = emitter->mAngleMax = 90;
//     emitter->Surge(10);                // emitted at the next node update
#pragma once

#include <cstdint>

#include "jb-math/JBMetaVec3D.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-scene/RUDOPartitionHull.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDOTransform.h"

class RUDOParticleSystem;

class RUDOParticleEmitter : public RUDOTransform, public RUDOAction {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOParticleEmitter)
    enum : uint32_t { SHAPE_POINT = 0, SHAPE_CIRCLE = 1, SHAPE_RECT = 2 };

    RUDOParticleEmitter() { JB_RTTI_INIT(RUDOTransform, RUDOAction); }

    void Update() override;
    bool IsDone() override { return false; }

    uint32_t GetRandomEmission() const;
    void GetRandomParticle(JBMetaVec3D<float>& loc, JBMetaVec3D<float>& velocity) const;
    static JBMetaVec3D<float> GetRandomVec(float angleMin, float angleMax, float lengthMin, float lengthMax);
    void Surge(uint32_t count) {
        mPending = count > UINT32_MAX - mPending ? UINT32_MAX : mPending + count;
        ScheduleUpdate();
    }
    void SetSystem(RUDOParticleSystem* system);
    RUDOParticleSystem* GetSystem() const { return mSystem.Get(); }
    void SetRect(float x0, float y0, float x1, float y1);
    void SetRadius(float min, float max) {
        mShape = SHAPE_CIRCLE;
        mRadiusMin = min;
        mRadiusMax = max;
    }

    uint32_t mShape = SHAPE_POINT;
    float mRect[4] = {};  // x min, x max, y min, y max
    float mRadiusMin = 0.0f, mRadiusMax = 0.0f;
    uint32_t mEmissionMin = 1, mEmissionMax = 1;
    float mAngleMin = 0.0f, mAngleMax = 360.0f;
    float mMagnitudeMin = 0.0f, mMagnitudeMax = 1.0f;
    uint32_t mPending = 0;
    int32_t mStateIndex = 0;
    RUDOLuaSharedPtr<RUDOParticleSystem> mSystem;
    RUDOLuaSharedPtr<RUDOPartitionHull> mMask;

protected:
    // Pushes one particle drawn from the shape through the matrix `m`,
    // placed relative to `origin` (the location's world offset).
    void EmitThrough(const JBMetaAffine3D<float>& m, const JBMetaVec3D<float>& shift, bool masked);
};

class RUDOParticleTimedEmitter : public RUDOParticleEmitter {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOParticleTimedEmitter)
    RUDOParticleTimedEmitter() { JB_RTTI_INIT(RUDOParticleEmitter); }

    void OnUpdate(double step) override;
    float GetRandomFrequency() const;

    float mTime = 0.0f;
    float mNext = 0.0f;
    float mDuration = -1.0f;
    float mFrequencyMin = 1.0f, mFrequencyMax = 1.0f;
};

class RUDOParticleDistanceEmitter : public RUDOParticleEmitter {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOParticleDistanceEmitter)
    RUDOParticleDistanceEmitter() { JB_RTTI_INIT(RUDOParticleEmitter); }

    void OnUpdate(double step) override { ScheduleUpdate(); }
    void Update() override;
    float GetRandomDistance() const;

    bool mReset = true;
    JBMetaVec3D<float> mLast{0, 0, 0};
    float mDistanceMin = 0.0f, mDistanceMax = 0.0f;
    float mSpacing = 0.0f;
};
