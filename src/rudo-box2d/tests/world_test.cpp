// The world's settings and units, bodies and fixtures made from scripts,
// the step with its transform publication, and the binding's checks.
#include <gtest/gtest.h>

#include <cmath>

#include "Box2DTestSupport.h"

// The default draw flags 19 are 16 + 2 + 1, so the pairs bit 8 is off. The script ends by storing
// the world in a global, which is how the C++ half finds it to check fields directly.
TEST_F(Box2DLuaTest, NewWorldHasTheDocumentedDefaults) {
    Expect(R"(
        local w = RUDOBox2DWorld.new()
        local gx, gy = w:getGravity()
        assert(gx == 0 and gy == 0)
        assert(w:getAutoClearForces() == true)
        assert(RUDOBox2DWorld.DEBUG_DRAW_DEFAULT == 19 and RUDOBox2DWorld.DEBUG_DRAW_PAIRS == 8)
        assert(RUDOBox2DBody.DYNAMIC == 2 and RUDOBox2DBody.KINEMATIC == 1 and RUDOBox2DBody.STATIC == 0)
        assert(RUDOBox2DArbiter.ALL == 15 and RUDOBox2DArbiter.PRE_SOLVE == 8 and RUDOBox2DArbiter.POST_SOLVE == 4)
        assert(RUDOBox2DWorld.EVENT_START == 4)
        assert(RUDOBox2DWorld.getTypeID() ~= RUDOBox2DBody.getTypeID())
        assert(RUDOBox2DWorld.getTypeID() == RUDOBox2DWorld.getTypeID())
        world = w
    )");
    RUDOBox2DWorld* w = Global<RUDOBox2DWorld>("world");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->mVelocityIterations, 10u);
    EXPECT_EQ(w->mPositionIterations, 10u);
    EXPECT_EQ(w->mDebugDrawFlags, 19u);
    EXPECT_EQ(w->GetUnitsToMeters(), 1.0f);
}

// Gravity is stored in metres and is not rescaled when the factor changes: -10 at factor 2 is kept
// as -20, which reads back as -5 at factor 4.
TEST_F(Box2DLuaTest, SettingsReadBackAndScaleByTheUnitFactor) {
    Expect(R"(
        world = RUDOBox2DWorld.new()
        local w = world
        w:setIterations()
        w:setIterations(7)
        w:setUnitsToMeters(2)
        w:setGravity(0, -10)
        local gx, gy = w:getGravity()
        assert(gx == 0 and gy == -10)
        w:setUnitsToMeters(4)
        gx, gy = w:getGravity()
        assert(gy == -5, gy)
        w:setAngularSleepTolerance(2)
        assert(math.abs(w:getAngularSleepTolerance() - 2) < 1e-5)
        w:setLinearSleepTolerance(0.3)
        assert(math.abs(w:getLinearSleepTolerance() - 0.3) < 1e-6)
        w:setTimeToSleep(0.25)
        assert(w:getTimeToSleep() == 0.25)
        w:setAutoClearForces(false)
        assert(w:getAutoClearForces() == false)
        w:setDebugDrawFlags(4)
    )");
    RUDOBox2DWorld* w = Global<RUDOBox2DWorld>("world");
    ASSERT_NE(w, nullptr);
    // The call without arguments leaves both counts at 10; the call with 7 alone changes the
    // velocity count and lets the position count be 10.
    EXPECT_EQ(w->mVelocityIterations, 7u);
    EXPECT_EQ(w->mPositionIterations, 10u);
    EXPECT_EQ(w->GetB2World()->GetGravity().y, -20.0f);
    EXPECT_EQ(w->mDebugDrawFlags, 4u);
    // A missing argument counts as false and clears the flags. Enabling again brings back the
    // default 19, not the 4 set before.
    Expect("world:setDebugDrawEnabled()");
    EXPECT_EQ(w->mDebugDrawFlags, 0u);
    Expect("world:setDebugDrawEnabled(true)");
    EXPECT_EQ(w->mDebugDrawFlags, 19u);
}

// Follows one body through three views: Box2D's own position in metres, the node's matrices in
// script units, and a child transform parented to it. At factor 2 the start (3, 10) is (6, 20) in
// metres.
TEST_F(Box2DLuaTest, BodiesFallAndTheirNodesFollowInScriptUnits) {
    Expect(R"(
        world = RUDOBox2DWorld.new()
        world:setUnitsToMeters(2)
        world:setGravity(0, -10)
        body = world:addBody(RUDOBox2DBody.DYNAMIC, 3, 10)
        local f = body:addCircle(0, 0, 0.5)
        f:setDensity(4)
        body:resetMassData()
        local x, y = body:getPosition()
        assert(x == 3 and y == 10)
        prop = RUDOTransform.new()
        prop:setParent(body)
    )");
    RUDOBox2DBody* body = Global<RUDOBox2DBody>("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetBody()->GetPosition().x, 6.0f);
    EXPECT_EQ(body->GetBody()->GetPosition().y, 20.0f);
    // Density is per square unit: 4 / (2·2) per square metre.
    EXPECT_FLOAT_EQ(body->GetBody()->GetFixtureList()->GetDensity(), 1.0f);
    // The inverse read (and so kept) before the fall follows the body.
    EXPECT_FLOAT_EQ(body->GetWorldToLocalMtx().m[10], -body->GetLocalToWorldMtx().m[10]);
    Expect("stepWorld(world, 30)");
    b2Vec2 p = body->GetBody()->GetPosition();
    EXPECT_LT(p.y, 20.0f);
    // The node's matrices are compared only after this update, which brings them in line with the
    // position Box2D reached in the steps.
    body->ProcessUpdate();
    EXPECT_FLOAT_EQ(body->GetLocalToWorldMtx().m[9], p.x / 2);
    EXPECT_FLOAT_EQ(body->GetLocalToWorldMtx().m[10], p.y / 2);
    // The inverse's translation is the plain negative only because the body does not turn: a lone
    // circle falls with no contact or torque. With a rotation, the offset would be rotated as
    // well.
    EXPECT_FLOAT_EQ(body->GetWorldToLocalMtx().m[9], -p.x / 2);
    EXPECT_FLOAT_EQ(body->GetWorldToLocalMtx().m[10], -p.y / 2);
    // The child has no offset of its own, so once its update is forced its world location must
    // equal the body's position. The small tolerance allows for rounding.
    Expect(R"(
        local x, y = body:getPosition()
        local vx, vy = body:getLinearVelocity()
        assert(vy < 0)
        prop:forceUpdate()
        local px, py = prop:getWorldLoc()
        assert(math.abs(px - x) < 1e-5 and math.abs(py - y) < 1e-5, px .. " " .. x .. " " .. py .. " " .. y)
    )");
}

// Lengths are scaled and angles converted: 10 units at factor 2 become 20 metres, and 90 degrees
// become pi / 2. No step is run, so the move must show after ProcessUpdate alone.
TEST_F(Box2DLuaTest, SetTransformMovesTheBodyInUnitsAndDegrees) {
    Expect(R"(
        world = RUDOBox2DWorld.new()
        world:setUnitsToMeters(2)
        body = world:addBody(RUDOBox2DBody.DYNAMIC)
        body:setTransform(10, 0, 90)
        local x, y = body:getPosition()
        assert(x == 10 and y == 0)
        assert(math.abs(body:getAngle() - 90) < 1e-4)
    )");
    RUDOBox2DBody* body = Global<RUDOBox2DBody>("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetBody()->GetPosition().x, 20.0f);
    EXPECT_NEAR(body->GetBody()->GetAngle(), b2_pi / 2, 1e-6);
    body->ProcessUpdate();
    EXPECT_FLOAT_EQ(body->GetLocalToWorldMtx().m[9], 10.0f);
    // Element 1 is the y part of the turned x axis, the sine of the angle, so a quarter turn makes
    // it 1.
    EXPECT_NEAR(body->GetLocalToWorldMtx().m[1], 1.0f, 1e-6);
}
