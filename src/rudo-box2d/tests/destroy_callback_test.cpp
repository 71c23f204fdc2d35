// Destroying and changing the world from inside contact handlers, query
// and ray-cast callbacks and the destruction pass itself: deferred or
// refused, never reaching freed memory (these run under the address
// sanitizer); wrappers whose Box2D object is gone report it.
#include <gtest/gtest.h>

#include <string>

#include "Box2DTestSupport.h"

namespace {

// A box resting on the ground (touching after a few steps), both with
// handlers that run `onBegin` once.
const char* kRestingScene = R"(
    world = RUDOBox2DWorld.new()
    world:setGravity(0, -10)
    ground = world:addBody(RUDOBox2DBody.STATIC)
    groundFixture = ground:addRect(-10, -1, 10, 0)
    box = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 0.6)
    boxFixture = box:addRect(-0.5, -0.5, 0.5, 0.5)
    boxFixture:setDensity(1)
    box:resetMassData()
)";

class Box2DDestroyTest : public Box2DLuaTest {
protected:
    std::string RunLogged(const char* code) {
        BeginCapture();
        Expect(code);
        return EndCapture();
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

}  // namespace

TEST_F(Box2DDestroyTest, DestructionFromAHandlerWaitsForTheEndOfTheStep) {
    Expect(kRestingScene);
    std::string log = RunLogged(R"(
        inside = {}
        boxFixture:setCollisionHandler(function(phase, self, other, arbiter)
            box:destroy()
            self:destroy()
            -- still attached until the step ends
            inside[#inside + 1] = box:getPosition() ~= nil and self:getBody() == box
        end, RUDOBox2DArbiter.BEGIN)
        stepWorld(world, 30)
        assert(#inside == 1 and inside[1] == true)
        assert(box:getPosition() == nil)
        assert(boxFixture:getBody() == nil and boxFixture:getFilter() == nil)
        boxFixture:setFriction(1)
        box:destroy()
        boxFixture:destroy()
        stepWorld(world, 5)
    )");
    EXPECT_EQ(Count(log, RUDO_BOX2D_MISSING_BODY), 2);
    EXPECT_EQ(Count(log, RUDO_BOX2D_MISSING_FIXTURE), 1);
    RUDOBox2DWorld* world = Global<RUDOBox2DWorld>("world");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetB2World()->GetBodyCount(), 1);
}

TEST_F(Box2DDestroyTest, StructuralChangesInsideAHandlerAreRefused) {
    Expect(kRestingScene);
    std::string log = RunLogged(R"(
        made = {}
        boxFixture:setCollisionHandler(function(phase, self, other, arbiter)
            made.body = world:addBody(RUDOBox2DBody.DYNAMIC, 5, 5)
            made.fixture = box:addCircle(0, 0, 1)
            world:forceUpdate(1)
            box:setTransform(3, 3, 0)
            box:setType(RUDOBox2DBody.STATIC)
            box:setMassData(2)
            box:setActive(false)
            box:setFixedRotation(true)
            box:resetMassData()
            arbiter:setContactEnabled(false)
        end, RUDOBox2DArbiter.BEGIN)
        stepWorld(world, 30)
        assert(made.body == nil)
        assert(made.fixture ~= nil and made.fixture:getBody() == nil)
        made.fixture:destroy()
        assert(box:isActive() and not box:isFixedRotation())
        -- outside a handler the arbiter names no contact
        local x = box:getPosition()
        assert(math.abs(x) < 0.01)
    )");
    EXPECT_EQ(Count(log, RUDO_BOX2D_LOCK_MESSAGE), 8) << log;
    RUDOBox2DWorld* world = Global<RUDOBox2DWorld>("world");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetB2World()->GetBodyCount(), 2);
    // The refused fixture never reached Box2D: the box keeps one fixture.
    RUDOBox2DBody* box = Global<RUDOBox2DBody>("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetBody()->GetFixtureList()->GetNext(), nullptr);
}

// Box2D walks its tree while the callbacks run: a body destroyed there
// must wait, or the walk reports fixtures whose body is already gone.
TEST_F(Box2DDestroyTest, DestructionFromAQueryCallbackWaitsForTheQueryToEnd) {
    std::string log = RunLogged(R"(
        local w = RUDOBox2DWorld.new()
        local bodies = {}
        for i = 1, 8 do
            bodies[i] = w:addBody(RUDOBox2DBody.STATIC, i * 3, 0)
            bodies[i]:addRect(-1, -1, 1, 1)
        end
        local seen, stale = 0, 0
        w:queryAABB(-100, -100, 100, 100, function(f)
            seen = seen + 1
            if f:getBody() == nil then stale = stale + 1 end
            for _, b in ipairs(bodies) do b:destroy() end
            return true
        end)
        assert(stale == 0 and seen == 8, "seen " .. seen .. " stale " .. stale)
        for _, b in ipairs(bodies) do assert(b:getPosition() == nil) end
        -- the same from a ray cast's callback
        local more = {}
        for i = 1, 8 do
            more[i] = w:addBody(RUDOBox2DBody.STATIC, i * 3, 0)
            more[i]:addRect(-1, -1, 1, 1)
        end
        seen, stale = 0, 0
        w:getRayCastAll(-10, 0, 100, 0, function(f)
            seen = seen + 1
            if f:getBody() == nil then stale = stale + 1 end
            for _, b in ipairs(more) do b:destroy() ; b:setTransform(50, 50, 0) end
            return true
        end)
        assert(stale == 0 and seen == 8, "seen " .. seen .. " stale " .. stale)
        for _, b in ipairs(more) do assert(b:getPosition() == nil) end
    )");
    EXPECT_EQ(Count(log, RUDO_BOX2D_LOCK_MESSAGE), 8 * 8) << log;
}

// Box2D reports end-contact events from inside the destruction of a body;
// a handler that disables the other body there would destroy contacts
// Box2D is walking.
TEST_F(Box2DDestroyTest, HandlersRunningInsideTheDestructionPassCannotChangeStructure) {
    Expect(kRestingScene);
    std::string log = RunLogged(R"(
        ends = 0
        groundFixture:setCollisionHandler(function(phase, self, other, arbiter)
            ends = ends + 1
            box:setActive(false)
            ground:setActive(false)
            other:getBody():setType(RUDOBox2DBody.STATIC)
            world:addBody(RUDOBox2DBody.DYNAMIC)
        end, RUDOBox2DArbiter.END)
        local second = world:addBody(RUDOBox2DBody.DYNAMIC, 0.2, 1.6)
        local sf = second:addRect(-0.5, -0.5, 0.5, 0.5)
        sf:setDensity(1)
        second:resetMassData()
        stepWorld(world, 60)
        box:destroy()
        stepWorld(world, 10)
        assert(ends >= 1)
    )");
    EXPECT_GE(Count(log, RUDO_BOX2D_LOCK_MESSAGE), 4) << log;
}

// A script may keep the arbiter (or a fixture made during a step) longer
// than the world it came from.
TEST_F(Box2DDestroyTest, ObjectsKeptBeyondTheirWorldReportInsteadOfReadingIt) {
    Expect(kRestingScene);
    std::string log = RunLogged(R"(
        boxFixture:setCollisionHandler(function(phase, self, other, arbiter)
            keptArbiter = arbiter
            lateFixture = lateFixture or box:addCircle(0, 0, 1)
        end, RUDOBox2DArbiter.BEGIN)
        stepWorld(world, 30)
        assert(keptArbiter and lateFixture)
        world, ground, groundFixture = nil, nil, nil
        collectgarbage() collectgarbage()
        -- the last event's record stays readable; the world's factor is gone
        assert(select('#', keptArbiter:getContactPoints()) % 2 == 0)
        assert(keptArbiter:getNormalImpulse() ~= nil)
        keptArbiter:setContactEnabled(true)
        lateFixture:destroy()
        assert(box:getPosition() == nil)
        box:destroy()
        boxFixture:destroy()
        assert(boxFixture:getBody() == nil)
        boxFixture:setRestitution(1)
    )");
    EXPECT_EQ(Count(log, RUDO_BOX2D_MISSING_BODY), 2) << log;
    EXPECT_EQ(Count(log, RUDO_BOX2D_MISSING_FIXTURE), 1) << log;
}

TEST_F(Box2DDestroyTest, AHandlerErrorIsLoggedAndTheOtherHandlerStillRuns) {
    Expect(kRestingScene);
    std::string log = RunLogged(R"(
        calls = {}
        groundFixture:setCollisionHandler(function(phase, self) calls[#calls + 1] = "ground" error("boom") end, 1)
        boxFixture:setCollisionHandler(function(phase, self) calls[#calls + 1] = "box" error("bang") end, 1)
        stepWorld(world, 30)
        assert(#calls == 2)
    )");
    EXPECT_NE(log.find("boom"), std::string::npos);
    EXPECT_NE(log.find("bang"), std::string::npos);
    EXPECT_NE(log.find("stack traceback"), std::string::npos);
}

// A sensor's contact has no points; turned solid from its begin handler it
// would reach Box2D's solver without any (an assertion there).
TEST_F(Box2DDestroyTest, ASensorCannotTurnSolidInsideTheStep) {
    Expect(kRestingScene);
    std::string log = RunLogged(R"(
        boxFixture:setSensor(true)
        boxFixture:setCollisionHandler(function(phase, self) self:setSensor(false) end, RUDOBox2DArbiter.BEGIN)
        stepWorld(world, 30)
        assert(boxFixture:isSensor())
        boxFixture:setSensor(false)
        assert(not boxFixture:isSensor())
    )");
    EXPECT_EQ(Count(log, RUDO_BOX2D_LOCK_MESSAGE), 1) << log;
}

// Box2D ends every contact of a body that is deactivated or changes type,
// reporting each end while it walks the body's contact list: a handler
// destroying bodies (or dropping the world) from there must wait until
// the call is over. The call comes from outside any step or handler.
TEST_F(Box2DDestroyTest, EndHandlersOfACallOutsideTheStepDestroyAfterIt) {
    struct Case {
        const char* call;     // made on ball 2, resting on the ground
        const char* destroy;  // what the ground's END handler destroys
        int bodiesLeft;       // Box2D bodies after the call (-1: the world is gone)
    };
    const Case cases[] = {
        {"setActive(false)", "body", 4},
        {"setActive(false)", "other", 4},
        {"setActive(false)", "world", -1},
        {"setType(RUDOBox2DBody.STATIC)", "body", 4},
        {"setType(RUDOBox2DBody.STATIC)", "other", 4},
        {"setType(RUDOBox2DBody.STATIC)", "world", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + ", the handler destroying the " + c.destroy);
        std::string code = std::string(R"(
            world = RUDOBox2DWorld.new()
            world:setGravity(0, -10)
            ground = world:addBody(RUDOBox2DBody.STATIC)
            groundFixture = ground:addRect(-10, -1, 10, 0)
            balls = {}
            for i = 1, 4 do
                balls[i] = world:addBody(RUDOBox2DBody.DYNAMIC, i - 2.5, 0.3 + 0.01 * i)
                local f = balls[i]:addCircle(0, 0, 0.45)
                f:setDensity(1)
                balls[i]:resetMassData()
            end
            stepWorld(world, 30)
            assert(select("#", balls[2]:getContactList(true)) == 1, "ball 2 rests on the ground")
            destroy = ")") + c.destroy + R"("
            ends = 0
            groundFixture:setCollisionHandler(function(phase, me, other)
                ends = ends + 1
                if destroy == "body" then
                    other:getBody():destroy()
                elseif destroy == "other" then
                    me:getBody():destroy()
                elseif world then
                    world, ground, groundFixture, balls = nil, nil, nil, {balls[2]}
                    collectgarbage() collectgarbage()
                end
            end, RUDOBox2DArbiter.END)
            local ball = balls[2]
            ball:)" + c.call + R"(
            assert(ends >= 1, "the contact ended")
            assert(ball:getPosition() == nil or destroy == "other", "the body is gone")
        )";
        Expect(code.c_str());
        RUDOBox2DWorld* world = Global<RUDOBox2DWorld>("world");
        if (c.bodiesLeft < 0) {
            EXPECT_EQ(world, nullptr);
        } else {
            ASSERT_NE(world, nullptr);
            EXPECT_EQ(world->GetB2World()->GetBodyCount(), c.bodiesLeft);
        }
        Expect("world, ground, groundFixture, balls = nil collectgarbage() collectgarbage()");
    }
}
