// Proximities: what finds the controllers near a steered body and hands
// them one by one to the asking behaviour (its ReportNeighbor). The base
// finds nothing; the AABB proximity asks a physics world for the fixtures
// inside a square around the body and maps each fixture's body to the
// Box2D controller bound to it; the radius proximity adds a circle test on
// the controllers' locations.
#pragma once

#include <box2d/box2d.h>

#include "rudo-box2d/RUDOBox2DWorld.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-steer/RUDOSteerBehaviour.h"

class RUDOSteerBox2DAABBProximity;

class RUDOSteerProximity : public RUDONode {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerProximity)
    RUDOSteerProximity() { JB_RTTI_INIT(RUDONode); }

    // Reports each neighbour to `behaviour`; the number reported (the one
    // whose report stopped the search included).
    virtual uint32_t FindNeighbors(RUDOSteerBehaviour* behaviour) { return 0; }
};

// The physics world's query callback of one AABB proximity.
class RUDOSteerBox2DAABBQuery : public b2QueryCallback {
public:
    bool ReportFixture(b2Fixture* fixture) override;

    RUDOSteerBox2DAABBProximity* mOwner = nullptr;
    uint32_t mCount = 0;
    uint32_t mCollisionMask = 0xFFFF;
    bool mIgnoreSensors = true;
};

class RUDOSteerBox2DAABBProximity : public RUDOSteerProximity {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBox2DAABBProximity)
    RUDOSteerBox2DAABBProximity() {
        JB_RTTI_INIT(RUDOSteerProximity);
        mQuery.mOwner = this;
    }

    uint32_t FindNeighbors(RUDOSteerBehaviour* behaviour) override;
    virtual bool AcceptNeighbor(RUDOSteerController* neighbor) { return true; }

    RUDOSteerBox2DAABBQuery mQuery;
    RUDOLuaSharedPtr<RUDOBox2DWorld> mWorld;  // none: the asking body's world
    RUDOSteerController* mCurrentController = nullptr;  // during FindNeighbors only
    RUDOSteerBehaviour* mCurrentBehaviour = nullptr;
    RUDOSteerVec mCurrentLoc{0.0f, 0.0f, 0.0f};  // the current controller's, read once per search
    uint32_t mCollisionMask = 0xFFFF;
    b2AABB mQueryBox{};  // metres
    float mRadius = 10.0f;
};

class RUDOSteerBox2DRadiusProximity : public RUDOSteerBox2DAABBProximity {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBox2DRadiusProximity)
    RUDOSteerBox2DRadiusProximity() { JB_RTTI_INIT(RUDOSteerBox2DAABBProximity); }

    bool AcceptNeighbor(RUDOSteerController* neighbor) override;
};
