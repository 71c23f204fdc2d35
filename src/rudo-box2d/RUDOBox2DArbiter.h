// RUDOBox2DArbiter: the world's contact listener. For every event it copies
// the contact's world manifold, then calls the handler of fixture A and
// then that of fixture B, each as handler(phase, own fixture, other
// fixture, arbiter); inside the handler the script reads the normal, the
// points, the separations and the impulses here, and may disable the
// contact. One arbiter per world serves every event.
//
// Phase bits: BEGIN 1, END 2, POST_SOLVE 4, PRE_SOLVE 8 (pre-solve comes
// first in a step).
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOBox2DWorld;

class RUDOBox2DArbiter : public virtual RUDOLuaObject, public b2ContactListener {
public:
    RUDO_LUA_ENGINE_CLASS(RUDOBox2DArbiter)
    enum : uint32_t { BEGIN = 1, END = 2, POST_SOLVE = 4, PRE_SOLVE = 8, ALL = 15 };

    explicit RUDOBox2DArbiter(RUDOBox2DWorld* world = nullptr);
    // Whichever of world and arbiter goes first tells the other (scripts
    // may keep the arbiter; the runtime's close drops holds in any order).
    ~RUDOBox2DArbiter() override;

    void BeginContact(b2Contact* contact) override { Report(contact, BEGIN, nullptr); }
    void EndContact(b2Contact* contact) override { Report(contact, END, nullptr); }
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override { Report(contact, PRE_SOLVE, nullptr); }
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {
        Report(contact, POST_SOLVE, impulse);
    }

    // The interface table's "new" is refused like the class table's.
    void FillInterfaceTable(RUDOLuaState& state) override;

    float GetUnitsToMeters() const;
    // The contact of the event being reported; null between events, so a
    // call outside a handler never reaches a contact Box2D may have freed.
    b2Contact* GetContact() const { return mContact; }

    b2Contact* mContact = nullptr;
    float mContactNormal[2] = {0, 0};
    float mContactPoints[2][2] = {{0, 0}, {0, 0}};
    uint32_t mContactPointCount = 0;
    float mContactSeparations[2] = {0, 0};
    float mNormalImpulse = 0;
    float mTangentImpulse = 0;
    bool mFromFixtureA = false;
    RUDOBox2DWorld* mWorld = nullptr;  // not held

private:
    void Report(b2Contact* contact, uint32_t phase, const b2ContactImpulse* impulse);
};
