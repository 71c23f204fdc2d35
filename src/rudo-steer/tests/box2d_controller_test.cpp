// The physics controller: units and angles between the controller and the
// physics body, the efficiencies, static bodies, and the map from physics
// body to controller that proximities read.
#include <gtest/gtest.h>

#include <cmath>

#include "SteerBox2DTestSupport.h"

TEST_F(SteerBox2DTest, TheControllerWritesItsVelocitiesIntoTheBody) {
    // With 0.1 metres to a unit, the location still reads back in script units. The z of 7 is
    // stored although the body is flat. The calls with missing arguments show the defaults: mask
    // 0xFFFF and angular efficiency 1. Both efficiencies go back to 1 at the end, because the
    // checks on the body need the velocities written in full.
    Expect(R"(
        world = RUDOBox2DWorld.new()
        world:setUnitsToMeters(0.1)
        body = world:addBody(RUDOBox2DBody.DYNAMIC, 20, 30)
        c = RUDOSteerBox2DController.new()
        c:setBody(body)
        local x, y, z = c:getLoc()
        assert(math.abs(x - 20) < 1e-4 and math.abs(y - 30) < 1e-4 and z == 0, x .. ' ' .. y)
        c:setLinearVelocity(50, 0, 7)
        c:setAngularVelocity(90)
        local lx, ly, lz = c:getLinearVelocity()
        assert(lx == 50 and lz == 7 and c:getAngularVelocity() == 90)
        assert(select('#', c:getEfficiency()) == 2)
        RUDOLogMgr.setTypeCheckLuaParams(false)
        c:setCollisionMask()
        c:setEfficiency(0.5)
        RUDOLogMgr.setTypeCheckLuaParams(true)
        local e, f = c:getEfficiency()
        assert(e == 0.5 and f == 1)
        c:setEfficiency(1, 1)
        c:setBody(c)  -- not a body: ignored
    )");
    auto* c = Global<RUDOSteerBox2DController>("c");
    auto* body = Global<RUDOBox2DBody>("body");
    ASSERT_TRUE(c && body);
    EXPECT_EQ(c->mCollisionMask, 0xFFFFu);
    EXPECT_EQ(c->mBody.Get(), body);
    b2Body* b = body->GetBody();
    c->OnUpdate(1.0 / 60);  // no tree: the stored velocities go out
    // 50 units * 0.1 = 5 metres per second; below, 90 degrees become pi / 2 radians.
    EXPECT_NEAR(b->GetLinearVelocity().x, 5.0f, 1e-5);
    EXPECT_EQ(b->GetLinearVelocity().y, 0.0f);
    EXPECT_NEAR(b->GetAngularVelocity(), 1.5707963f, 1e-6);
    // The way back: the body's angle in radians is read as degrees.
    b->SetTransform(b->GetPosition(), 1.5707963f);
    EXPECT_NEAR(c->GetRot(), 90.0f, 1e-4);

    struct Blend {
        float e, vx, bodyX, bodyY, wantX, wantY;
    };
    Expect("world:setUnitsToMeters(1)");
    // The body gets e * controller + (1 - e) * its own velocity. For e = 0.5 that is x = 0.5 * 10
    // + 0.5 * 0 = 5 and y = 0.5 * 0 + 0.5 * 4 = 2. An efficiency of 0 leaves the body as it was,
    // and 1 replaces its velocity.
    for (Blend k : {Blend{0.5f, 10, 0, 4, 5, 2}, Blend{0, 10, 3, -4, 3, -4}, Blend{1, 10, 3, 4, 10, 0}}) {
        c->mLinearEfficiency = k.e;
        c->mAngularEfficiency = k.e;
        c->SetLinearVelocity({k.vx, 0, 0});
        c->SetAngularVelocity(0);
        // Set again in each pass, since the update before it overwrote the body's velocity.
        b->SetLinearVelocity(b2Vec2(k.bodyX, k.bodyY));
        b->SetAngularVelocity(2.0f);
        c->OnUpdate(1.0 / 60);
        EXPECT_FLOAT_EQ(b->GetLinearVelocity().x, k.wantX) << k.e;
        EXPECT_FLOAT_EQ(b->GetLinearVelocity().y, k.wantY) << k.e;
        EXPECT_FLOAT_EQ(b->GetAngularVelocity(), 2.0f * (1 - k.e)) << k.e;
    }
    // A static body is never written.
    b->SetType(b2_staticBody);
    c->mLinearEfficiency = 1;
    c->SetLinearVelocity({10, 0, 0});
    c->OnUpdate(1.0 / 60);
    EXPECT_EQ(b->GetLinearVelocity().x, 0.0f);
}

TEST_F(SteerBox2DTest, ANewControllerHoldsItsBodyStill) {
    Expect(R"(
        world = RUDOBox2DWorld.new()
        body = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 0)
        body:setLinearVelocity(3, 4)
        body:setAngularVelocity(30)
        c = RUDOSteerBox2DController.new()
        c:setBody(body)
        tree = RUDOActionTree.new()
    )");
    auto* c = Global<RUDOSteerBox2DController>("c");
    auto* body = Global<RUDOBox2DBody>("body");
    ASSERT_TRUE(c && body);
    for (int i = 0; i < 3; ++i) {
        // The body is pushed anew before each step, at 1, 2 and 3 along x. A controller that took
        // over the body's velocity, or wrote its own just once, would leave some of it.
        body->GetBody()->SetLinearVelocity(b2Vec2(1.0f + i, 2.0f));
        c->OnUpdate(1.0 / 60);
        EXPECT_EQ(body->GetBody()->GetLinearVelocity().LengthSquared(), 0.0f);
        EXPECT_EQ(body->GetBody()->GetAngularVelocity(), 0.0f);
    }
}

// The steered velocity integrates the limited steering: clamped
// acceleration, then at most the largest speed (slowing at most at the
// largest acceleration).
TEST_F(SteerBox2DTest, SteeringIsLimitedBeforeItReachesTheBody) {
    Expect(R"(
        world = RUDOBox2DWorld.new()
        body = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 0)
        c = RUDOSteerBox2DController.new()
        c:setBody(body)
        local l = c:getLimiter()
        l:setMaxLinearSpeed(5) l:setMaxLinearAcceleration(2) l:setMaxAngularAcceleration(20) l:setMaxAngularSpeed(30)
        k = RUDOSteerBehaviourConstant.new()
        k:setLinearAcceleration(100, 0, 0)
        k:setAngularAcceleration(-500)
        c:pushBehaviour(k)
    )");
    auto* c = Global<RUDOSteerBox2DController>("c");
    ASSERT_NE(c, nullptr);
    // 100 is clamped to 2 and -500 to -20, so half a second gives 2 * 0.5 = 1 and -20 * 0.5 = -10.
    c->OnUpdate(0.5);
    EXPECT_FLOAT_EQ(c->GetLinearVelocity().x, 1.0f);
    EXPECT_FLOAT_EQ(c->GetAngularVelocity(), -10.0f);
    // The linear speed reaches 5 after five steps in total and the angular speed -30 after three;
    // the steps left over show that both hold there.
    for (int i = 0; i < 20; ++i) c->OnUpdate(0.5);
    EXPECT_FLOAT_EQ(c->GetLinearVelocity().x, 5.0f);
    EXPECT_FLOAT_EQ(c->GetAngularVelocity(), -30.0f);
    // 9 is above the maximum of 5. With no steering left, the limiter may take off 2 * 0.5 = 1 in
    // this step, which gives 8.
    c->SetLinearVelocity({9, 0, 0});
    Expect("k:setLinearAcceleration()");
    c->OnUpdate(0.5);
    EXPECT_FLOAT_EQ(c->GetLinearVelocity().x, 8.0f);
}

// Re-binding a controller removes its own entry only: a controller that
// took the body over meanwhile stays findable. A destroyed body's entry is
// never answered.
TEST_F(SteerBox2DTest, TheMapNamesTheControllerBoundToEachBody) {
    Expect(R"(
        world = RUDOBox2DWorld.new()
        x = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 0)
        y = world:addBody(RUDOBox2DBody.DYNAMIC, 5, 0)
        a = RUDOSteerBox2DController.new()
        b = RUDOSteerBox2DController.new()
        a:setBody(x)
        b:setBody(x)
        a:setBody(y)
    )");
    auto* mgr = RUDOSteerBox2DControllerMgr::Get();
    ASSERT_NE(mgr, nullptr);
    auto* x = Global<RUDOBox2DBody>("x");
    auto* y = Global<RUDOBox2DBody>("y");
    auto* a = Global<RUDOSteerBox2DController>("a");
    auto* b = Global<RUDOSteerBox2DController>("b");
    ASSERT_TRUE(x && y && a && b);
    // When a moved on to y, x already belonged to b. Erasing the entry by body alone would have
    // lost b here.
    EXPECT_EQ(mgr->FindController(x->GetBody()), b);
    EXPECT_EQ(mgr->FindController(y->GetBody()), a);
    // Kept as a key for the lookup after the body is destroyed; it must not be dereferenced from
    // then on.
    b2Body* gone = y->GetBody();
    Expect("y:destroy()");
    EXPECT_EQ(mgr->FindController(gone), nullptr);
    EXPECT_EQ(a->GetB2Body(), nullptr);
    EXPECT_EQ(a->GetLoc().x, 0.0f);
    a->OnUpdate(1.0 / 60);  // only the base step
    // A destroyed controller leaves the map.
    Expect("b = nil collect()");
    // The entry for x named b, which the script has now let go, so the pointer b taken above must
    // not be used any more.
    EXPECT_EQ(mgr->FindController(x->GetBody()), nullptr);
}
