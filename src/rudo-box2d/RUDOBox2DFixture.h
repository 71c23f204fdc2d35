// RUDOBox2DFixture: the script's handle on one Box2D fixture, with its
// collision handler: a Lua function, the contact phases it wants and the
// categories of the other fixture it wants (see RUDOBox2DArbiter.h for the
// call).
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

#include "rudo-box2d/RUDOBox2DPrim.h"
#include "rudo-lua/RUDOLuaRef.h"

class RUDOBox2DArbiter;

class RUDOBox2DFixture : public RUDOBox2DPrim {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOBox2DFixture)

    RUDOBox2DFixture();
    // A wrapper that goes before its Box2D fixture unhooks itself from it.
    ~RUDOBox2DFixture() override;

    // Takes the Box2D fixture (or none); its user data points back here.
    void SetFixture(b2Fixture* fixture);
    void Destroy() override;
    // Forgets the Box2D fixture that Box2D destroyed with its body.
    void Clear() {
        mWorld = nullptr;
        mFixture = nullptr;
    }
    b2Fixture* GetFixture() const { return mFixture; }
    // The density in script units (per square unit): BAD_VALUE for one that
    // is negative or not finite in Box2D's, which asserts on both.
    RUDOBox2DRefusal SetDensity(float density);
    // Makes the fixture a sensor or solid: LOCKED inside the step (a contact
    // that began as a sensor's has no points; made solid inside the step it
    // would reach the solver without any), QUIET without the Box2D fixture.
    RUDOBox2DRefusal SetSensor(bool sensor);
    // The collision filter, each part cut to Box2D's width (16 bits); the
    // group index as it stands, 0 without the Box2D fixture.
    void SetFilter(uint32_t category, uint32_t mask, int32_t group);
    int GetGroupIndex() const { return mFixture ? mFixture->GetFilterData().groupIndex : 0; }
    static RUDOBox2DFixture* FromB2(b2Fixture* fixture) {
        return fixture ? reinterpret_cast<RUDOBox2DFixture*>(fixture->GetUserData().pointer) : nullptr;
    }

    // Calls the handler as handler(phase, self, other, arbiter) when the
    // phase and the other fixture's category pass the masks.
    void HandleCollision(uint32_t phase, RUDOBox2DFixture* other, RUDOBox2DArbiter* arbiter) {
        if (!(mCollisionPhaseMask & phase)) return;
        uint32_t category = other && other->mFixture ? other->mFixture->GetFilterData().categoryBits : 0;
        if (!(mCollisionCategoryMask & category)) return;
        if (mCollisionHandler.IsEmpty()) return;
        CallHandler(phase, other, arbiter);
    }
    // The Lua call itself (in the script face's file).
    void CallHandler(uint32_t phase, RUDOBox2DFixture* other, RUDOBox2DArbiter* arbiter);

    b2Fixture* mFixture = nullptr;
    RUDOLuaOwnedRef mCollisionHandler;
    uint32_t mCollisionPhaseMask = 0;
    uint32_t mCollisionCategoryMask = 0;
};
