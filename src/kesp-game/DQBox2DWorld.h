// DQBox2DWorld: the game's physics world. Its Box2D world filters contacts
// through the game's contact filter, and scripts add game bodies
// (DQBox2DBody) to it with "addDQBody" beside the engine's plain bodies.
//
// DQBox2DContactFilter: two game bodies collide only when their floor ranges
// overlap and Box2D's own filter (groups, category and mask bits) lets them;
// any pair with a body that is not a game body is left to Box2D's filter.
// One instance, holding no state, serves every game world.
//
// DQBox2DFixture: a fixture class of the game with no behaviour of its own
// (the bodies' add methods make engine fixtures).
#pragma once

#include <box2d/box2d.h>

#include "rudo-box2d/RUDOBox2DFixture.h"
#include "rudo-box2d/RUDOBox2DWorld.h"

class DQBox2DBody;

class DQBox2DContactFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
    static DQBox2DContactFilter& Shared();
};

class DQBox2DWorld : public RUDOBox2DWorld {
public:
    RUDO_LUA_FACTORY_CLASS(DQBox2DWorld)
    DQBox2DWorld();
    ~DQBox2DWorld() override;

    // A game body of Box2D type `type` at (x, y) in script units; null while
    // the world is busy.
    DQBox2DBody* AddDQBody(uint32_t type, float x, float y);
    // The same, or null and why not (CheckNewBody).
    DQBox2DBody* AddDQBody(uint32_t type, float x, float y, RUDOBox2DRefusal& why);
};

class DQBox2DFixture : public RUDOBox2DFixture {
public:
    RUDO_LUA_FACTORY_CLASS(DQBox2DFixture)
    DQBox2DFixture() { JB_RTTI_INIT(RUDOBox2DFixture); }
};
