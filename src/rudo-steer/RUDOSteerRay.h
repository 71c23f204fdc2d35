// Feeler rays for obstacle avoidance. A ray configuration lays out rays
// from the controller's location, velocity and radius: one ray ahead along
// the velocity, or two parallel to it on either side of the body. A ray
// cast tests one ray and reports the nearest hit: the base never hits, the
// Box2D ray cast asks a physics world (for Box2D-steered bodies only).
//
// A ray whose length in the physics plane is zero (a velocity along z
// only) is never cast: the physics engine refuses such segments.
#pragma once

#include <vector>

#include "rudo-box2d/RUDOBox2DWorld.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-steer/RUDOSteerBehaviour.h"

struct RUDOSteerRay {
    RUDOSteerVec mStart{0.0f, 0.0f, 0.0f};
    RUDOSteerVec mEnd{0.0f, 0.0f, 0.0f};
    float mLength = 0.0f;
};

struct RUDOSteerRayCollision {
    RUDOSteerVec mPoint{0.0f, 0.0f, 0.0f};
    RUDOSteerVec mNormal{0.0f, 0.0f, 0.0f};
};

class RUDOSteerRayConfiguration : public RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerRayConfiguration)
    RUDOSteerRayConfiguration() { JB_RTTI_INIT(RUDOLuaObject); }

    // True when every ray was laid out; on false the rays stay as they were.
    virtual bool UpdateRays(RUDOSteerController* controller) { return false; }

    std::vector<RUDOSteerRay> mRays;
};

class RUDOSteerSingleRayConfiguration : public RUDOSteerRayConfiguration {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerSingleRayConfiguration)
    RUDOSteerSingleRayConfiguration() {
        JB_RTTI_INIT(RUDOSteerRayConfiguration);
        mRays.resize(1);
    }
    bool UpdateRays(RUDOSteerController* controller) override;

    float mLength = 10.0f;
};

class RUDOSteerParallelSideRayConfiguration : public RUDOSteerRayConfiguration {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerParallelSideRayConfiguration)
    RUDOSteerParallelSideRayConfiguration() {
        JB_RTTI_INIT(RUDOSteerRayConfiguration);
        mRays.resize(2);
    }
    bool UpdateRays(RUDOSteerController* controller) override;

    float mLength = 10.0f;
    float mSideOffset = 0.0f;  // added to the controller's radius
};

class RUDOSteerRayCast : public RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerRayCast)
    RUDOSteerRayCast() { JB_RTTI_INIT(RUDOLuaObject); }

    // True on a hit; `collision` is written only then.
    virtual bool FindCollision(RUDOSteerRayCollision& collision, RUDOSteerController* controller,
                               const RUDOSteerRay& ray) {
        return false;
    }
};

// The physics world's callback of one cast: keeps the nearest accepted hit.
class RUDOSteerBox2DRayCastCallback : public b2RayCastCallback {
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;

    b2Fixture* mFixture = nullptr;
    b2Vec2 mPoint{0.0f, 0.0f};
    b2Vec2 mNormal{0.0f, 0.0f};
    uint32_t mCollisionMask = 0xFFFF;
    bool mIgnoreSensors = true;
};

class RUDOSteerBox2DRayCast : public RUDOSteerRayCast {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBox2DRayCast)
    RUDOSteerBox2DRayCast() { JB_RTTI_INIT(RUDOSteerRayCast); }

    bool FindCollision(RUDOSteerRayCollision& collision, RUDOSteerController* controller,
                       const RUDOSteerRay& ray) override;

    uint32_t mCollisionMask = 0xFFFF;
    RUDOLuaSharedPtr<RUDOBox2DWorld> mWorld;  // none: the body's world
    bool mIgnoreSensors = true;
};

RUDOBox2DWorld* RUDOSteerQueryWorld(RUDOBox2DWorld* own, RUDOSteerController* controller);
