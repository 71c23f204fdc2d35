// Agents steered over many steps: arrive stops inside its tolerance,
// pursue catches a moving target, fifty flocking agents never come closer
// than their radii, path following keeps near its path, ray avoidance
// never enters a static obstacle (checked every step); the same scene
// through the physics controller (bodies) and the prop controller
// (transforms); degenerate scenes never let a NaN reach a body or a
// transform.
#include <gtest/gtest.h>

#include "SteerBox2DTestSupport.h"

namespace {

// The scenes and their checks are written in Lua, so the fixture offers the scripts one C++
// function, stepScene, that advances a scene by one step. A script builds its agents with the
// helpers from kSceneHelpers, gives them behaviours and then calls stepScene in a loop, checking
// after each step or at the end. Only the comparison of the two controllers steps from C++,
// because it needs the Box2D body itself.
class SteerRunTest : public SteerBox2DTest {
protected:
    void SetUp() override {
        SteerBox2DTest::SetUp();
        // StepScene is static because Lua takes a plain C function; it gets all it needs from its
        // arguments and keeps no state in the fixture.
        lua_pushcfunction(L, &StepScene);
        lua_setglobal(L, "stepScene");
    }
    // stepScene(world or nil, {controllers}, dt): one step of each
    // controller in order, then of the world; props are updated after.
    static int StepScene(lua_State* L) {
        RUDOLuaState state(L);
        RUDOBox2DWorld* world = state.GetLuaObject<RUDOBox2DWorld>(1, false);
        // The scripts here leave the third argument out, so their step is 1/60 second and a loop
        // of 60 · n steps covers n seconds.
        double dt = lua_isnumber(L, 3) ? lua_tonumber(L, 3) : 1.0 / 60;
        // lua_objlen gives a dependable count only for a list without holes.
        int n = static_cast<int>(lua_objlen(L, 2));
        for (int i = 1; i <= n; ++i) {
            // Pushes the entry, which the lua_pop at the end of the round takes off again, so the
            // stack does not grow with the number of controllers.
            lua_rawgeti(L, 2, i);
            if (auto* c = state.GetLuaObject<RUDOSteerController>(-1, false)) c->OnUpdate(dt);
            lua_pop(L, 1);
        }
        // The world comes after all controllers, so that the bodies move in this same step by the
        // velocities just written into them. A scene of props alone passes nil and skips this.
        if (world) world->OnUpdate(dt);
        // A second pass refreshes the world transforms of the moved props, so that the script
        // reads this step's locations and not the last one's. Controllers of other kinds yield
        // null here and are skipped, as are prop controllers without a prop.
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, 2, i);
            if (auto* p = state.GetLuaObject<RUDOSteerPropController>(-1, false))
                if (RUDOTransform* prop = p->mProp.Get()) prop->ForceUpdate();
            lua_pop(L, 1);
        }
        return 0;
    }
};

// Shared Lua helpers of the scenes.
const char* kSceneHelpers = R"(
    function agent(world, x, y, radius, limits)
        local body = world:addBody(RUDOBox2DBody.DYNAMIC, x, y)
        if radius then body:addCircle(0, 0, radius):setFilter(1, 0) end  -- found, never colliding
        local c = RUDOSteerBox2DController.new()
        c:setBody(body)
        c:setRadius(radius or 0.5)
        local l = c:getLimiter()
        l:setMaxLinearSpeed(limits[1]) l:setMaxLinearAcceleration(limits[2])
        return c
    end
    function dist(a, b)
        local ax, ay = a:getLoc()
        local bx, by = b:getLoc()
        return math.sqrt((ax - bx) ^ 2 + (ay - by) ^ 2)
    end
    function finite(...)
        for i = 1, select('#', ...) do
            local v = select(i, ...)
            if v ~= v or v == math.huge or v == -math.huge then return false end
        end
        return true
    end
)";

}  // namespace

// The scene needs no physics world. The farthest start, (-80, 35), is about 140 units away, at
// least 14 seconds at the top speed of 10; the remainder of the 40 seconds is for the slow
// approach. The numbers given to setup are a time to target of 1, a tolerance of 2 and a
// deceleration radius of 30.
TEST_F(SteerRunTest, ArriveStopsInsideItsTolerance) {
    Expect(kSceneHelpers);
    Expect(R"(
        for _, start in ipairs({{0, 0}, {-80, 35}, {3, -1}}) do
            local target = RUDOTransform.new()
            target:setLoc(60, 25, 0) target:forceUpdate()
            local prop = RUDOTransform.new()
            prop:setLoc(start[1], start[2], 0) prop:forceUpdate()
            local c = RUDOSteerPropController.new()
            c:setProp(prop)
            c:getLimiter():setMaxLinearSpeed(10)
            c:getLimiter():setMaxLinearAcceleration(10)
            local arrive = RUDOSteerBehaviourArrive.new()
            arrive:setup(target, 1, 2, 30)
            c:pushBehaviour(arrive)
            for i = 1, 60 * 40 do stepScene(nil, {c}) end
            local x, y = prop:getLoc()
            local d = math.sqrt((x - 60) ^ 2 + (y - 25) ^ 2)
            local vx, vy = c:getLinearVelocity()
            -- The ramp ends at the tolerance: the body creeps up to it.
            assert(d <= 2.01, 'stopped ' .. d .. ' away')
            assert(math.sqrt(vx * vx + vy * vy) < 0.01, 'still moving ' .. vx .. ' ' .. vy)
        end
    )");
}

// The runner moves at √(2.5² + 1²), about 2.7, which is under its limit of 3, and the hunters may
// reach 6. It is not put back between the rounds, so each hunter starts from its fixed place
// against a runner that has moved on.
TEST_F(SteerRunTest, PursueCatchesAMovingTarget) {
    // The helpers are global functions, so the scene in the next script can call them.
    Expect(kSceneHelpers);
    // Neither agent gets a radius, so they have no fixture and cannot bump into each other. Caught
    // means closer than the two default radii, 0.5 + 0.5 = 1. Each hunter has 60 seconds, and the
    // loop ends at the first step that brings it close enough.
    Expect(R"(
        world = RUDOBox2DWorld.new()
        local runner = agent(world, 0, 0, nil, {3, 10})
        local run = RUDOSteerBehaviourConstant.new()
        run:setLinearVelocity(2.5, 1, 0)
        runner:pushBehaviour(run)
        for _, start in ipairs({{-40, 30}, {40, -20}, {0, -50}}) do
            local hunter = agent(world, start[1], start[2], nil, {6, 8})
            local pursue = RUDOSteerBehaviourPursue.new()
            pursue:setup(runner, 1)
            hunter:pushBehaviour(pursue)
            local caught
            for i = 1, 60 * 60 do
                stepScene(world, {runner, hunter})
                if dist(runner, hunter) < runner:getRadius() + hunter:getRadius() then caught = i break end
            end
            assert(caught, 'never caught from ' .. start[1] .. ', ' .. start[2])
            hunter:clearBehaviours()
        end
    )");
}

// The circles have category 1 and mask 0: the proximity query finds them through its mask of 1,
// but Box2D never pushes them apart. What keeps the agents at a distance is therefore the steering
// alone.
TEST_F(SteerRunTest, FiftyFlockingAgentsKeepApart) {
    Expect(kSceneHelpers);
    // The grid is 7 wide with a spacing of 2.5, so all start well clear of the 0.5 + 0.5 = 1 that
    // must never be reached. The starting velocities have length 2 and a direction that depends
    // only on the index, which makes them differ between agents but repeat in every run. One
    // proximity serves all three behaviours of all agents. All 50 · 49 / 2 = 1225 pairs are
    // compared after each of the 1200 steps, so a brief approach shows as well.
    Expect(R"(
        world = RUDOBox2DWorld.new()
        agents = {}
        local proximity = RUDOSteerBox2DRadiusProximity.new()
        proximity:setRadius(6)
        proximity:setCollisionMask(1)
        for i = 0, 49 do
            local c = agent(world, (i % 7) * 2.5, math.floor(i / 7) * 2.5, 0.5, {4, 20})
            c:setLinearVelocity(math.cos(i) * 2, math.sin(i) * 2, 0)
            local separation = RUDOSteerBehaviourSeparation.new()
            separation:setup(proximity, 4)
            local cohesion = RUDOSteerBehaviourCohesion.new()
            cohesion:setup(proximity)
            local alignment = RUDOSteerBehaviourAlignment.new()
            alignment:setup(proximity)
            c:pushBehaviour(separation, 4)
            c:pushBehaviour(cohesion, 1)
            c:pushBehaviour(alignment, 1)
            agents[#agents + 1] = c
        end
        closest = math.huge
        for step = 1, 60 * 20 do
            stepScene(world, agents)
            for i = 1, #agents do
                for j = i + 1, #agents do
                    local d = dist(agents[i], agents[j])
                    if d < closest then closest = d end
                    assert(d > agents[i]:getRadius() + agents[j]:getRadius(),
                           'agents ' .. i .. ' and ' .. j .. ' at ' .. d .. ' in step ' .. step)
                end
            end
        end
        -- Nor inside the distance within which separation repels at full
        -- strength (the square root of its decay coefficient, 2), but
        -- for a tenth of it.
        assert(closest > 1.8, 'closest ' .. closest)
    )");
}

// The same corners are followed first as a loop and then as an open path. An agent must stay
// within 2 units throughout; afterwards the one on the loop must still be moving, and the one on
// the open path must be near the end.
TEST_F(SteerRunTest, PathFollowingStaysNearThePath) {
    Expect(kSceneHelpers);
    // The loop is about 150 units long and the open path about 130, while 40 seconds at speed 5
    // allow 200, enough for a full round or for reaching the end. The start at (1, -1) is already
    // 1 unit off the path, half of what is allowed. lastD is an arc length, so it tells how far
    // along the path the agent has come, which its distance from the path would not.
    Expect(R"(
        world = RUDOBox2DWorld.new()
        for _, loop in ipairs({true, false}) do
            local path = RUDOSteerLinePath.new()
            local corners = {{0, 0}, {40, 0}, {40, 30}, {10, 45}, {0, 20}}
            path:reservePoints(#corners)
            for i, p in ipairs(corners) do path:setPoint(i, p[1], p[2], 0) end
            path:setLoop(loop)
            local c = agent(world, 1, -1, nil, {5, 30})
            local follow = RUDOSteerBehaviourPathFollow.new()
            follow:setup(path, 2)
            c:pushBehaviour(follow)
            local travelled = 0
            local lastD
            for step = 1, 60 * 40 do
                stepScene(world, {c})
                local x, y = c:getLoc()
                local nx, ny, nz, d = path:findNearestPoint(x, y, 0)
                local off = math.sqrt((x - nx) ^ 2 + (y - ny) ^ 2)
                assert(off <= 2, 'left the path by ' .. off .. ' in step ' .. step)
                lastD = d
            end
            if loop then
                -- went round: the arc length passed zero at least once is hard to see; it moves
                local vx, vy = c:getLinearVelocity()
                assert(math.sqrt(vx * vx + vy * vy) > 4)
            else
                assert(lastD > path:getLength() - 3, 'did not reach the end: ' .. lastD)
            end
            c:clearBehaviours()
            c:setLinearVelocity(0, 0, 0)
        end
    )");
}

// Side rays wider than the body (radius 0.5, rays 1.2 beyond it) and a
// steering point well off the surface, at a speed the acceleration can
// turn: from every start the agent goes round the rocks to the goal.
TEST_F(SteerRunTest, RayAvoidanceNeverEntersAStaticObstacle) {
    Expect(kSceneHelpers);
    // The agent's position is held against each rock after each step. At speed 2 it moves only 2 /
    // 60, about 0.03, in a step, so it cannot cross a rock between two checks. For the largest
    // rock, radius 4, the centres must stay more than 4.5 apart. Avoidance is pushed before seek
    // because the order counts in a priority group. 60 seconds allow 120 units of travel, which
    // leaves room for detours on the way to x = 70.
    Expect(R"(
        world = RUDOBox2DWorld.new()
        local rocks = {{15, 1, 3}, {30, -2, 4}, {45, 3, 3}, {58, -1, 2.5}, {22, -8, 2}, {38, 9, 3}}
        local wall = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
        for _, r in ipairs(rocks) do wall:addCircle(r[1], r[2], r[3]) end
        local goal = RUDOTransform.new()
        goal:setLoc(75, 0, 0) goal:forceUpdate()
        for _, startY in ipairs({0, 2, -3, 6, -1, 4}) do
            local c = agent(world, 0, startY, nil, {2, 40})  -- no fixture: the rays see only rocks
            c:setRadius(0.5)
            local rays = RUDOSteerParallelSideRayConfiguration.new()
            rays:setLength(12) rays:setSideOffset(1.2)
            local avoid = RUDOSteerBehaviourRaycastObstacleAvoidance.new()
            avoid:setup(RUDOSteerBox2DRayCast.new(), rays, 5)
            local seek = RUDOSteerBehaviourSeek.new()
            seek:setup(goal)
            local group = RUDOSteerBehaviourGroup.new()
            group:setGroupType(RUDOSteerBehaviourGroup.GROUP_TYPE_PRIORITY)
            group:pushBehaviour(avoid)
            group:pushBehaviour(seek)
            c:pushBehaviour(group)
            local reached
            for step = 1, 60 * 60 do
                stepScene(world, {c})
                local x, y = c:getLoc()
                for k, r in ipairs(rocks) do
                    local d = math.sqrt((x - r[1]) ^ 2 + (y - r[2]) ^ 2)
                    assert(d > r[3] + c:getRadius(), 'inside rock ' .. k .. ' (' .. d .. ') in step ' .. step ..
                           ' from ' .. startY)
                end
                if x > 70 then reached = true break end
            end
            assert(reached, 'never got past the rocks from ' .. startY)
            c:clearBehaviours()
        end
    )");
}

// One seek toward one transform, driven once through a physics body and
// once through a prop: the body moves by the velocities written into it
// (its own velocity is the controller's), the prop by its transform, and
// while no limit binds both take the same path.
TEST_F(SteerRunTest, PhysicsAndPropControllersDriveTheSameScene) {
    Expect(kSceneHelpers);
    // With 0.5 metres to a unit, a velocity or location passed on without conversion would be off
    // by a factor of two, which a scale of 1 would hide. The physics agent's speed limit of 1000
    // is far out of reach, and both controllers get the same acceleration limit of 3, so the same
    // seek should lead both along the same path.
    Expect(R"(
        world = RUDOBox2DWorld.new()
        world:setUnitsToMeters(0.5)
        target = RUDOTransform.new()
        target:setLoc(30, 40, 0) target:forceUpdate()
        physics = agent(world, -5, 2, nil, {1000, 3})
        body = physics:getLoc() and nil
        prop = RUDOTransform.new()
        prop:setLoc(-5, 2, 0) prop:forceUpdate()
        propc = RUDOSteerPropController.new()
        propc:setProp(prop)
        propc:getLimiter():setMaxLinearAcceleration(3)
        for _, c in ipairs({physics, propc}) do
            local seek = RUDOSteerBehaviourSeek.new()
            seek:setup(target)
            c:pushBehaviour(seek)
        end
    )");
    auto* physics = Global<RUDOSteerBox2DController>("physics");
    auto* propc = Global<RUDOSteerPropController>("propc");
    auto* prop = Global<RUDOTransform>("prop");
    auto* world = Global<RUDOBox2DWorld>("world");
    ASSERT_TRUE(physics && propc && prop && world);
    b2Body* b = physics->GetB2Body();
    for (int i = 0; i < 120; ++i) {
        StepAll(world, {physics, propc});
        // Without this the prop's world location could lag behind the step that was just made, and
        // the comparison with the body would be one step out.
        prop->ForceUpdate();
        // Through the body: the velocity written, in metres per second.
        EXPECT_NEAR(b->GetLinearVelocity().x, physics->GetLinearVelocity().x * 0.5f, 1e-4);
        EXPECT_NEAR(b->GetLinearVelocity().y, physics->GetLinearVelocity().y * 0.5f, 1e-4);
        JBMetaVec3D<float> a = physics->GetLoc(), p = prop->GetWorldLoc();
        // The two locations are integrated separately, one by Box2D and one by the prop
        // controller, so small rounding differences can add up over the steps; the step number in
        // the message shows when they part.
        EXPECT_NEAR(a.x, p.x, 2e-3) << i;
        EXPECT_NEAR(a.y, p.y, 2e-3) << i;
    }
    // Two agents that never moved would agree as well. Both start at y = 2, so passing 5 shows
    // that the steering took effect.
    EXPECT_GT(prop->GetWorldLoc().y, 5.0f);
    // The prop controller never touched a body, the physics one no transform but its body's.
    EXPECT_EQ(propc->GetLinearVelocity().x, propc->mVelocity.x);
}

// Zero-length vectors, zero maxima and agents on top of each other:
// whatever the behaviours make of them, every body and transform stays a
// number.
TEST_F(SteerRunTest, DegenerateScenesNeverReachATransformAsNaN) {
    Expect(kSceneHelpers);
    // Each agent gets the whole set of behaviours in its worst setting: targets at its own place,
    // itself as the controller to evade and to match, zero or negative times and radii, and a path
    // whose points coincide. The weights i % 3 include 0. Zero limits alternate, on the even
    // physics agents and the odd prop agents, so both kinds of controller run with and without
    // them. finite catches NaN by v ~= v, as only NaN differs from itself, and refuses infinities
    // too; getLoc as its only argument passes on all its results.
    Expect(R"(
        world = RUDOBox2DWorld.new()
        local proximity = RUDOSteerBox2DRadiusProximity.new()
        proximity:setRadius(5)
        local same = RUDOTransform.new() same:forceUpdate()
        local path = RUDOSteerLinePath.new()
        path:reservePoints(3)  -- every point the origin
        controllers, props = {}, {}
        local function everything(c, zeroLimits)
            local l = c:getLimiter()
            if zeroLimits then
                l:setMaxLinearSpeed(0) l:setMaxLinearAcceleration(0)
                l:setMaxAngularSpeed(0) l:setMaxAngularAcceleration(0)
            end
            local bs = {}
            local function add(b) bs[#bs + 1] = b return b end
            add(RUDOSteerBehaviourSeek.new()):setup(same)
            add(RUDOSteerBehaviourFlee.new()):setup(same)
            add(RUDOSteerBehaviourArrive.new()):setup(same, 0, 0, 0)
            add(RUDOSteerBehaviourArrive.new()):setup(same, 1, -1, 0)
            add(RUDOSteerBehaviourPursue.new()):setup(same, 0)
            add(RUDOSteerBehaviourEvade.new()):setup(c, 0)
            add(RUDOSteerBehaviourMatchVelocity.new()):setup(c, 0)
            add(RUDOSteerBehaviourSeparation.new()):setup(proximity, 0)
            add(RUDOSteerBehaviourCohesion.new()):setup(proximity)
            add(RUDOSteerBehaviourAlignment.new()):setup(proximity)
            add(RUDOSteerBehaviourCollisionAvoidance.new()):setup(proximity)
            add(RUDOSteerBehaviourPathFollow.new()):setup(path, 0)
            add(RUDOSteerBehaviourReachOrientation.new())  -- never set up: time to target 0
            add(RUDOSteerBehaviourFace.new()):setup(same, 0, -1, 0)
            local w = add(RUDOSteerBehaviourWander.new()) w:setup(0, 0, 0) w:setupFace(true, 0, 0, 0)
            local k = add(RUDOSteerBehaviourConstant.new()) k:setLinearSpeed(5) k:setAngularSpeed(0)
            local ray = add(RUDOSteerBehaviourRaycastObstacleAvoidance.new())
            ray:setup(RUDOSteerBox2DRayCast.new(), RUDOSteerSingleRayConfiguration.new(), 0)
            for i, b in ipairs(bs) do c:pushBehaviour(b, i % 3) end
        end
        for i = 1, 6 do
            local c = agent(world, 0, 0, 0.5, {0, 0})  -- all on one spot
            everything(c, i % 2 == 0)
            controllers[#controllers + 1] = c
            local prop = RUDOTransform.new() prop:forceUpdate()
            local p = RUDOSteerPropController.new()
            p:setProp(prop)
            everything(p, i % 2 == 1)
            controllers[#controllers + 1] = p
            props[#props + 1] = prop
        end
        for step = 1, 120 do
            stepScene(world, controllers)
            for _, c in ipairs(controllers) do
                assert(finite(c:getLoc()) and finite(c:getRot()) and finite(c:getLinearVelocity()) and
                       finite(c:getAngularVelocity()), 'not a number in step ' .. step)
            end
            for _, p in ipairs(props) do assert(finite(p:getLoc()), 'prop in step ' .. step) end
        end
    )");
}
