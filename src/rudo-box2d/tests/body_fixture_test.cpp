// Body and fixture methods: shape inputs, scaling of each accessor, flags,
// filters and handler masks, and the reports of detached wrappers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Box2DTestSupport.h"

namespace {

// A refused call shows up as a nil result or a line in the log, not as a Lua error, so some of
// these tests need the captured log beside the script's own asserts.
class Box2DBodyTest : public Box2DLuaTest {
protected:
    std::string RunLogged(const char* code) {
        BeginCapture();
        // Expect records a failure without leaving the function, so the capture begun above is
        // closed even when the script fails.
        Expect(code);
        return EndCapture();
    }
};

}  // namespace

// new() gives a body or fixture wrapper with no Box2D object behind it. Calls on it must return
// nil and log, because a Lua error would make Expect fail. An arbiter cannot be made by a script
// at all: its new returns nil and logs that it is unsupported.
TEST_F(Box2DBodyTest, DetachedWrappersReportTheMissingInstance) {
    std::string log = RunLogged(R"(
        local b = RUDOBox2DBody.new()
        assert(b:getPosition() == nil)
        b:destroy()
        assert(b:addCircle() == nil)
        local f = RUDOBox2DFixture.new()
        f:destroy()
        assert(f:getBody() == nil and f:getFilter() == nil)
        assert(f:isSensor() == nil)
        f:setCollisionHandler(function() end)
        assert(RUDOBox2DArbiter.new() == nil)
    )");
    // The log holds the output of the whole script, so these searches show that each message was
    // written at least once, not which call wrote it.
    EXPECT_NE(log.find(RUDO_BOX2D_MISSING_BODY), std::string::npos);
    EXPECT_NE(log.find(RUDO_BOX2D_MISSING_FIXTURE), std::string::npos);
    EXPECT_NE(log.find("Method 'new' is unsupported"), std::string::npos);
}

// Each bad input must give nil and leave the body usable for the next call. Ten polygon vertices
// are accepted here, though the limit is eight, and five edge points give two edges with the last
// point unused. The rect is given with its high corner first, which is allowed.
TEST_F(Box2DBodyTest, ShapeInputsAndTheirVertexCounts) {
    std::string log = RunLogged(R"(
        local w = RUDOBox2DWorld.new()
        local b = w:addBody(RUDOBox2DBody.STATIC)
        assert(b:addChain({ 0, 0, 1 }) == nil)                 -- 3 numbers
        assert(b:addChain({ 0, 0, 1, 0 }) ~= nil)              -- a two-vertex chain
        assert(b:addChain({ 0, 0, 1, 0, 2 }) == nil)           -- 5 numbers
        assert(b:addChain({ 0, 0, 1, 0 }, true) == nil)        -- a loop needs three
        assert(b:addChain({ 0, 0, 1, 0, 1, 1 }, true) ~= nil)
        assert(b:addChain({ 0, 0, 0, 0, 1, 1 }) == nil)        -- coincident vertices
        assert(b:addPolygon({ 0, 0, 1, 0 }) == nil)            -- 2 vertices
        assert(b:addPolygon({ 0, 0, 1, 0, 2, 0 }) == nil)      -- collinear: no hull
        assert(b:addPolygon({ 0, 0, 1e-4, 0, 0, 1e-4 }) == nil) -- welded to one point
        local ten = {}
        for i = 0, 9 do local a = i / 10 * 2 * math.pi ten[#ten + 1] = math.cos(a) ten[#ten + 1] = math.sin(a) end
        local p = b:addPolygon(ten)
        assert(p ~= nil)
        local edges = b:addEdges({ 0, 0, 1, 0, 2, 0, 3, 0, 4, 0 })
        assert(#edges == 2 and edges[1] and edges[2] and edges[3] == nil)
        assert(b:addCircle(0, 0, -1) == nil)
        assert(b:addCircle(0, 0, 0/0) == nil)
        assert(b:addRect(2, 2, 0, 0) ~= nil)
        assert(b:getContactList() == nil)
        w:setUnitsToMeters(0)
    )");
    // For chains the count in the message is the length of the number list, not the number of
    // points: 3 and 5 are odd, and 4 comes from the loop, whose two points are too few.
    EXPECT_NE(log.find("Vertex count 3 is invalid"), std::string::npos);
    EXPECT_NE(log.find("Vertex count 5 is invalid"), std::string::npos);
    EXPECT_NE(log.find("Vertex count 4 is invalid"), std::string::npos);
    // For polygons the message counts points: the list of four numbers is reported as 2.
    EXPECT_NE(log.find("Vertex count 2 is invalid"), std::string::npos);
    EXPECT_NE(log.find("Invalid value for setUnitsToMeters"), std::string::npos);
}

// With 2 metres to the unit, the shapes are read back from Box2D itself, so that a conversion
// missed on the way in cannot be hidden by the same one missed on the way out.
TEST_F(Box2DBodyTest, RectsPolygonsAndTheirBox2DShapes) {
    Expect(R"(
        world = RUDOBox2DWorld.new()
        world:setUnitsToMeters(2)
        body = world:addBody(RUDOBox2DBody.DYNAMIC)
        body:addRect(2, 2, 0, 0)
        local ten = {}
        for i = 0, 9 do ten[#ten + 1] = i ten[#ten + 1] = i * i end
        poly = body:addPolygon({ 0, 0, 4, 0, 4, 4, 0, 4, 9, 9, 10, 10, 11, 11, 12, 12, 50, 50, 60, 60 })
    )");
    RUDOBox2DBody* body = Global<RUDOBox2DBody>("body");
    ASSERT_NE(body, nullptr);
    // Newest fixture first: the polygon (hull of the first 8 vertices), then the rect.
    b2Fixture* polyFixture = body->GetBody()->GetFixtureList();
    b2Fixture* rectFixture = polyFixture->GetNext();
    // Had the polygon been refused, the rect would head the list with nothing after it, and the
    // test would stop here.
    ASSERT_NE(rectFixture, nullptr);
    b2AABB box;
    // Under the identity transform the box is in the body's own frame, in metres. Box2D widens a
    // polygon's box by its skin radius, hence b2_polygonRadius in the bounds: 2 units become 4 m
    // plus the skin.
    rectFixture->GetShape()->ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
    EXPECT_NEAR(box.lowerBound.x, 0 - b2_polygonRadius, 1e-6);
    EXPECT_NEAR(box.upperBound.x, 4 + b2_polygonRadius, 1e-6);
    polyFixture->GetShape()->ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
    // The eighth vertex gives 12 * 2 = 24 m. If the ninth and tenth points had been used, the
    // bound would be near 60 * 2 = 120.
    EXPECT_NEAR(box.upperBound.x, 24 + b2_polygonRadius, 1e-5);  // (12, 12) is the eighth vertex
}

// A rect's angle is in degrees, as getAngle and setTransform read and
// write angles: the ray down the y axis meets the top of a 4 x 1 rect
// turned by the angle about its centre at the origin, at the height the
// rotated corners give.
TEST_F(Box2DBodyTest, RectAnglesAreDegrees) {
    const double pi = 3.14159265358979323846;
    for (double degrees : {0.0, 30.0, 90.0, -45.0}) {
        SCOPED_TRACE(degrees);
        // The angle is put in front of the script as a global. A ray that misses sets hitY to
        // -100, which is far from every expected height, so a miss fails the comparison.
        const std::string code = "angle = " + std::to_string(degrees) + R"(
            local world = RUDOBox2DWorld.new()
            local body = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
            body:addRect(-2, -0.5, 2, 0.5, angle)
            world:forceUpdate(0)
            local hit, fixture, x, y = world:getRayCast(0, 10, 0, -10)
            hitY = hit and y or -100
        )";
        Expect(code.c_str());
        // The top edge over x = 0 of the rect (half sizes 2 and 0.5) turned by a.
        const double a = degrees * pi / 180, c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
        // The ray leaves the rect through the long edge at 0.5 / c or the short edge at 2 / s,
        // whichever is lower; the first two cases avoid dividing by nearly zero. For 30 degrees
        // that is min(0.577, 4) = 0.577, while 30 taken as radians would give about 2.02, well
        // outside the tolerance.
        const double top = s < 1e-9 ? 0.5 : c < 1e-9 ? 2.0 : std::min(0.5 / c, 2.0 / s);
        EXPECT_NEAR(Number("return hitY"), top, 0.02);
    }
}

// The factor is 2 metres to the unit, and each quantity scales by its own power of it: velocity by
// 2, inertia and angular impulse by 4, density by 1/4.
TEST_F(Box2DBodyTest, AccessorsScaleAsTheirQuantitiesDo) {
    Expect(R"(
        world = RUDOBox2DWorld.new()
        world:setUnitsToMeters(2)
        body = world:addBody(RUDOBox2DBody.DYNAMIC, 1, 2)
        local f = body:addCircle(0, 0, 1)
        f:setDensity(8)
        body:resetMassData()
    )");
    RUDOBox2DBody* body = Global<RUDOBox2DBody>("body");
    ASSERT_NE(body, nullptr);
    b2Body* b = body->GetBody();
    // Density is mass per area, so 8 per square unit is 8 / (2 * 2) = 2 per square metre.
    EXPECT_FLOAT_EQ(b->GetFixtureList()->GetDensity(), 2.0f);
    // The spin is set to 0 before the impulse so that the result is the impulse alone: 1 / 10
    // radian per second, or about 5.73 degrees. Left out arguments differ by method: setActive()
    // switches the body off, while setAwake() and setBullet() switch their flags on. The infinite
    // setTransform must leave the body at x = 1.
    Expect(R"(
        body:setLinearVelocity(3, 4)
        local vx, vy = body:getLinearVelocity()
        assert(vx == 3 and vy == 4)
        body:setAngularVelocity(90)
        assert(math.abs(body:getAngularVelocity() - 90) < 1e-4)
        body:setAngularVelocity(0)
        body:applyTorque(1)
        -- inertia and angular impulse carry length squared: set, get and apply agree
        local m = body:getMass()
        body:setMassData(m, 10, 0, 0)
        assert(math.abs(body:getInertia() - 10) < 1e-4, body:getInertia())
        body:setMassData(m)
        assert(math.abs(body:getInertia() - 10) < 1e-4, body:getInertia())
        body:setMassData()
        assert(body:getMass() == m)
        body:applyAngularImpulse(1)
        assert(math.abs(body:getAngularVelocity() - 57.29578 / 10) < 1e-3, body:getAngularVelocity())
        local x, y = body:getWorldCenter()
        assert(x == 1 and y == 2)
        body:setGravityScale(0.5)
        assert(body:getGravityScale() == 0.5)
        body:setActive()
        assert(body:isActive() == false)
        body:setActive(true)
        body:setAwake(false)
        assert(body:isAwake() == false)
        body:setAwake()
        assert(body:isAwake())
        body:setBullet()
        assert(body:isBullet())
        body:applyForce(1, 0/0)
        body:setTransform(1/0, 0)
        local px = body:getPosition()
        assert(px == 1)
    )");
    EXPECT_FLOAT_EQ(b->GetInertia(), 40.0f);  // 10 · u²
    // This comes last because Box2D recomputes the mass data when rotation is fixed and sets the
    // inertia to zero, which would spoil the check above.
    Expect("body:setFixedRotation() assert(body:isFixedRotation())");
}

// Setting one attribute must keep the others: x goes to 5 while y stays 4, and the later turn
// leaves x alone.
TEST_F(Box2DBodyTest, NodeAttributesReadAndMoveTheBody) {
    Expect(R"(
        world = RUDOBox2DWorld.new()
        world:setUnitsToMeters(2)
        body = world:addBody(RUDOBox2DBody.DYNAMIC, 3, 4)
        assert(body:getAttr(RUDOTransform.ATTR_X_LOC) == 3)
        body:setAttr(RUDOTransform.ATTR_X_LOC, 5)
        local x, y = body:getPosition()
        assert(x == 5 and y == 4)
    )");
    RUDOBox2DBody* body = Global<RUDOBox2DBody>("body");
    ASSERT_NE(body, nullptr);
    // 5 units at 2 metres to the unit.
    EXPECT_FLOAT_EQ(body->GetBody()->GetPosition().x, 10.0f);
    RUDOAttribute attr;
    attr.Clear();
    attr.SetFloat(5.0f);
    // ADD works on the current angle, which is 0, so the body ends at 5 degrees. The attribute is
    // in degrees and Box2D holds radians.
    EXPECT_TRUE(body->ApplyAttrOp(RUDOTransform::Attr(RUDOTransform::ATTR_Z_ROT), attr, RUDOAttribute::ADD));
    EXPECT_NEAR(body->GetBody()->GetAngle(), 5 * b2_pi / 180, 1e-6);
    EXPECT_FLOAT_EQ(body->GetBody()->GetPosition().x, 10.0f);
}

TEST_F(Box2DBodyTest, SmallMovesAreNotRepublished) {
    Expect(R"(
        world = RUDOBox2DWorld.new()
        body = world:addBody(RUDOBox2DBody.KINEMATIC)
        body:setTransform(0.0002, 0, 0)
    )");
    RUDOBox2DBody* body = Global<RUDOBox2DBody>("body");
    ASSERT_NE(body, nullptr);
    // The update takes the node out of the scheduled state, so what mState shows afterwards is due
    // to the refreshes below.
    body->ProcessUpdate();
    // Moving the b2Body directly goes past the wrapper, much as a simulation step does; the
    // wrapper notices only in RefreshTransform.
    body->GetBody()->SetTransform(b2Vec2(0.0009f, 0), 0);
    body->RefreshTransform();
    EXPECT_NE(body->mState, RUDONode::STATE_SCHEDULED);
    // This is just 0.0002 beyond the position that was not published, so the limit lies between
    // 0.0009 and 0.0011 for this start. Changing either number can make the test miss it.
    body->GetBody()->SetTransform(b2Vec2(0.0011f, 0), 0);
    body->RefreshTransform();
    EXPECT_EQ(body->mState, RUDONode::STATE_SCHEDULED);
}

// Sets while the node is scheduled are compared, at the next refresh, with
// the last of them, as the update showed it: a move back to an earlier set
// is published, a move to where the last set left the body is not.
TEST_F(Box2DBodyTest, SetsWhileScheduledAreComparedWithTheLast) {
    // Only the first count entries of sets are applied; the rest are filler. after is the move
    // made once the update has run, and published says whether it must schedule the node again.
    struct Case {
        float sets[3];
        int count;
        float after;
        bool published;
    };
    const Case cases[] = {
        {{1, 2, 0}, 2, 1, true},   // back where the first set put it
        {{1, 2, 0}, 2, 2, false},  // where the last one left it
        {{1, 2, 1}, 3, 1, false},
        {{1, 2, 1}, 3, 2, true},
    };
    Expect(R"(
        world = RUDOBox2DWorld.new()
        body = world:addBody(RUDOBox2DBody.KINEMATIC)
    )");
    RUDOBox2DBody* body = Global<RUDOBox2DBody>("body");
    ASSERT_NE(body, nullptr);
    for (const Case& c : cases) {
        body->ProcessUpdate();
        // Each case starts from a published (7, 7), far from the positions used below, so the
        // first set of the case is sure to schedule the node whatever the previous case left.
        ASSERT_EQ(body->SetTransform(7, 7, 0), RUDOBox2DRefusal::NONE);
        body->ProcessUpdate();
        for (int i = 0; i < c.count; ++i) ASSERT_EQ(body->SetTransform(c.sets[i], 0, 0), RUDOBox2DRefusal::NONE);
        EXPECT_EQ(body->mState, RUDONode::STATE_SCHEDULED);
        body->ProcessUpdate();
        // The update must show the last set, not the one that scheduled the node. m[9] is where
        // the x position appears in this matrix.
        EXPECT_FLOAT_EQ(body->GetLocalToWorldMtx().m[9], c.sets[c.count - 1]);
        ASSERT_EQ(body->SetTransform(c.after, 0, 0), RUDOBox2DRefusal::NONE);
        // In the first case the sets are 1 and 2 and the body then goes to 1. Compared with the
        // first set this would look like no move and be lost; compared with 2 it is published.
        EXPECT_EQ(body->mState == RUDONode::STATE_SCHEDULED, c.published) << "sets " << c.count << ", then " << c.after;
        body->ProcessUpdate();
        // Published or not, the matrix must now agree with the body; where nothing was published
        // it already held this value.
        EXPECT_FLOAT_EQ(body->GetLocalToWorldMtx().m[9], c.after);
    }
}

// Category and mask are 16 bits wide, so 0x10001 is read back as 1. setFilter() with nothing
// given, which needs the type check off, restores category 1 and mask 65535 but keeps the group at
// -2.
TEST_F(Box2DBodyTest, FixtureFiltersAndHandlerMasks) {
    // In the first run the ground still has category 1, so the mask of 2 keeps the drop's handler
    // silent. The second run gives the ground category 2 and lifts the drop to y = 3; it falls 2.5
    // in about 0.71 s, or 43 of the 60 steps. It is woken by hand because Box2D does not wake a
    // sleeping body that is moved, and it may have fallen asleep after landing.
    Expect(R"(
        local w = RUDOBox2DWorld.new()
        local b = w:addBody(RUDOBox2DBody.DYNAMIC)
        local f = b:addCircle(0, 0, 1)
        local c, m, g = f:getFilter()
        assert(c == 1 and m == 65535 and g == 0)
        f:setFilter(0x10001, 3, -2)
        c, m, g = f:getFilter()
        assert(c == 1 and m == 3 and g == -2)
        RUDOLogMgr.setTypeCheckLuaParams(false)
        f:setFilter()
        RUDOLogMgr.setTypeCheckLuaParams(true)
        c, m, g = f:getFilter()
        assert(c == 1 and m == 65535 and g == -2)
        assert(f:getBody() == b)
        f:setSensor()
        assert(f:isSensor())
        f:setDensity(-1)
        -- handler masks: phase 0 keeps the function but never calls it;
        -- category mask 2 only for others of category 2
        world = RUDOBox2DWorld.new()
        world:setGravity(0, -10)
        local ground = world:addBody(0):addRect(-10, -1, 10, 0)
        local drop = world:addBody(2, 0, 1)
        local df = drop:addCircle(0, 0, 0.5)
        df:setDensity(1) drop:resetMassData()
        calls = { ground = 0, drop = 0 }
        ground:setCollisionHandler(function() calls.ground = calls.ground + 1 end, 0)
        df:setCollisionHandler(function() calls.drop = calls.drop + 1 end, RUDOBox2DArbiter.BEGIN, 2)
        stepWorld(world, 60)
        assert(calls.ground == 0 and calls.drop == 0)
        ground:setFilter(2)
        df:setCollisionHandler(function(phase) calls.drop = calls.drop + 1 assert(phase == 1 or phase == 2) end, 3)
        drop:setTransform(0, 3, 0)
        drop:setAwake(true)
        stepWorld(world, 60)
        assert(calls.drop >= 1, calls.drop)
    )");
}

// The handler marks each arbiter it has not seen and counts it. A second userdata for the same
// contact partner would arrive without the mark and raise count to 2.
TEST_F(Box2DBodyTest, EveryEventHandsTheSameArbiterAlsoAcrossCollections) {
    Expect(R"(
        w = RUDOBox2DWorld.new()
        w:setGravity(0, -10)
        local g = w:addBody(0):addRect(-10, -1, 10, 0)
        b = w:addBody(2, 0, 2)
        local f = b:addCircle(0, 0, 0.5)
        f:setDensity(1) b:resetMassData()
        -- a field on the arbiter lives as long as its userdata: one
        -- userdata for every event, also after collections in between
        count = 0
        f:setCollisionHandler(function(phase, self, other, arbiter)
            if not arbiter.mark then count = count + 1 end
            arbiter.mark = true
        end)
        stepWorld(w, 40)
    )");
    // Only globals such as w and b are still held by the script here; the arbiter and the fixtures
    // were locals or arguments. The lifted circle then falls 1.5 in about 33 of the 40 steps, so
    // events do arrive after the collection.
    runtime->ForceGarbageCollection(4);
    Expect(R"(
        b:setTransform(0, 2, 0) b:setAwake(true)
        stepWorld(w, 40)
        assert(count == 1, count)
    )");
}
