// The behaviours as scripts see them: "setup" and the setters with their
// defaults (which differ from the initial values), targets held and let
// go, the script behaviour's function, steering paths queried from Lua,
// and a tree changed by a script in the middle of its evaluation.
#include <gtest/gtest.h>

#include "SteerBox2DTestSupport.h"

namespace {

// Each test builds its behaviours, paths or ray configurations in a script and then checks them
// from the script, from C++ fields fetched with Global, or both. Objects that the C++ side needs
// must therefore be Lua globals, while locals serve for objects that only the tree or a target
// reference should keep. Step drives a whole controller; where the output itself matters, a test
// calls CalculateSteering on the behaviour directly.
class SteerFaceTest : public SteerBox2DTest {
protected:
    void Step(const char* controller, double step = 1.0 / 60) {
        auto* c = Global<RUDOSteerController>(controller);
        // A failed ASSERT_NE returns from Step only: the failure is recorded, but the calling test
        // goes on with its next line.
        ASSERT_NE(c, nullptr);
        c->OnUpdate(step);
    }
};

}  // namespace

// A script behaviour that clears the tree it is in, or takes itself out,
// while its group walks the children: the walk goes on over the children
// as they were, skipping those that left.
TEST_F(SteerFaceTest, AScriptMayChangeTheTreeWhileItIsEvaluated) {
    // The locals are set to nil and collected before the step, so from then on only the tree holds
    // the two behaviours. The first one empties the tree from inside its own function, while the
    // group still has the second one ahead of it. That one has left by the time its turn comes, so
    // later stays 0.
    Expect(R"(
        c = RUDOSteerController.new()
        later = 0
        local clearer = RUDOSteerBehaviourScript.new()
        clearer:setup(function(self, ctl) ctl:clearBehaviours() end)
        local after = RUDOSteerBehaviourScript.new()
        after:setup(function() later = later + 1 end)
        c:pushBehaviour(clearer)
        c:pushBehaviour(after)
        clearer, after = nil, nil
        collect()
    )");
    Step("c");
    Expect("collect() assert(later == 0, later)");

    // Here only the running behaviour leaves, and its neighbour must lose no turn by that. The
    // first step counts once = 1 and second = 1; the second step finds only the neighbour and ends
    // with once = 1 and second = 2. An index that slipped when the first child left would skip the
    // neighbour in the first step and give second = 1.
    Expect(R"(
        d = RUDOSteerController.new()
        once, second = 0, 0
        local oneShot = RUDOSteerBehaviourScript.new()
        oneShot:setup(function(self, ctl) once = once + 1 ctl:removeBehaviour(self) end)
        local next = RUDOSteerBehaviourScript.new()
        next:setup(function(self) second = second + 1 end)
        d:pushBehaviour(oneShot)
        d:pushBehaviour(next)
        oneShot, next = nil, nil
        collect()
    )");
    Step("d");
    Step("d");
    Expect("collect() assert(once == 1 and second == 2, once .. ' ' .. second)");
}

// The function returns no steering itself: it stores accelerations through the setters, and
// CalculateSteering copies them to the output. Its return value only decides between success and
// failure. The limits it can ask for come from the controller whose tree holds the behaviour, so
// they are nil before pushBehaviour and 100 or 10 after it.
TEST_F(SteerFaceTest, TheScriptBehaviourOutputsWhatItsFunctionStored) {
    Expect(R"(
        c = RUDOSteerPropController.new()
        s = RUDOSteerBehaviourScript.new()
        assert(s:getMaxLinearSpeed() == nil)  -- outside a tree: nothing
        c:pushBehaviour(s)
        seen = {}
        result = nil
        s:setup(function(self, ctl, total, step)
            seen = {self = self, ctl = ctl, total = total, step = step,
                    speed = self:getMaxLinearSpeed(), acc = self:getMaxAngularAcceleration(),
                    lacc = self:getMaxLinearAcceleration(), aspeed = self:getMaxAngularSpeed()}
            self:setLinearAcceleration(1, 2, 3)
            self:setAngularAcceleration(400)
            return result
        end)
    )");
    auto* s = Global<RUDOSteerBehaviourScript>("s");
    ASSERT_NE(s, nullptr);
    // The result is Lua source text, pasted behind "result = ", so a string value carries its own
    // quotes.
    struct Case {
        const char* result;
        bool ok;
    };
    // Only an explicit false means failure. nil succeeds, unlike in a Lua condition, so a function
    // without a return statement counts as a success; 0 and strings succeed too. On failure the
    // output stays zero although the function has stored 400 and 3 just before.
    for (Case k : {Case{"nil", true}, Case{"false", false}, Case{"0", true}, Case{"'no'", true}, Case{"true", true}}) {
        SCOPED_TRACE(k.result);
        Expect((std::string("result = ") + k.result).c_str());
        RUDOSteerOutput out;
        EXPECT_EQ(s->CalculateSteering(out, 2.0, 0.5), k.ok);
        // Unlimited: the limiter's 10 does not apply.
        EXPECT_EQ(out.mAngular, k.ok ? 400.0f : 0.0f);
        EXPECT_EQ(out.mLinear.z, k.ok ? 3.0f : 0.0f);
    }
    Expect(R"(
        assert(seen.self == s and seen.ctl == c and seen.total == 2 and seen.step == 0.5)
        assert(seen.speed == 100 and seen.acc == 10 and seen.lacc == 10 and seen.aspeed == 100)
    )");
    // An error is logged and counts as success with the stored values.
    Expect("s:setup(function() error('boom') end)");
    // The new function fails before it stores anything, so the y of 2 is left from the calls in
    // the loop: setup replaces the function but keeps the stored accelerations.
    RUDOSteerOutput out;
    EXPECT_TRUE(s->CalculateSteering(out, 0, 1));
    EXPECT_EQ(out.mLinear.y, 2.0f);
    // Without a function: the stored values.
    Expect(R"(
        RUDOLogMgr.setTypeCheckLuaParams(false)
        s:setup()
        RUDOLogMgr.setTypeCheckLuaParams(true)
        s:setLinearAcceleration(5)
    )");
    // Cleared so that the values checked below can only come from the next call.
    // setLinearAcceleration(5) fills the missing y and z with 0, while the angular 400 survives
    // because nothing has set it since.
    out.Zero();
    EXPECT_TRUE(s->CalculateSteering(out, 0, 1));
    EXPECT_EQ(out.mLinear.x, 5.0f);
    EXPECT_EQ(out.mLinear.y, 0.0f);
    EXPECT_EQ(out.mAngular, 400.0f);
}

// Each setter switches its own mode on when it gets numbers and off when it does not, leaving the
// other modes alone, so several can be on together as separate bits of mModes.
TEST_F(SteerFaceTest, ConstantSettersSwitchTheirModes) {
    Expect(R"(
        k = RUDOSteerBehaviourConstant.new()
        k:setLinearAcceleration(20, 0, 0)
        k:setLinearVelocity(1, 0, 0)
        k:setAngularSpeed(30)
    )");
    auto* k = Global<RUDOSteerBehaviourConstant>("k");
    ASSERT_NE(k, nullptr);
    using K = RUDOSteerBehaviourConstant;
    EXPECT_EQ(k->mModes, K::MODE_LINEAR_ACCELERATION | K::MODE_LINEAR_VELOCITY | K::MODE_ANGULAR_SPEED);
    // A string does not count as a number here, not even '5', so the first call switches linear
    // acceleration off. The second call has no argument and asks for a mode that was never on,
    // which changes nothing. Velocity and angular speed remain.
    Expect("k:setLinearAcceleration('5') k:setLinearSpeed()");
    EXPECT_EQ(k->mModes, K::MODE_LINEAR_VELOCITY | K::MODE_ANGULAR_SPEED);
    EXPECT_EQ(k->mLinearAcceleration.x, 20.0f);  // kept while off
    EXPECT_EQ(k->mLinearVelocity.x, 1.0f);
}

// All setups run in one script first and the fields are compared afterwards, so where an object is
// set up several times the checks see what the calls left behind together.
TEST_F(SteerFaceTest, SetupsStoreTheirTargetsAndDefaults) {
    // Defaults apply with the argument checks off.
    Expect(R"(
        RUDOLogMgr.setTypeCheckLuaParams(false)
        t1 = RUDOTransform.new()
        t2 = RUDOTransform.new()
        ctl = RUDOSteerController.new()
        arrive = RUDOSteerBehaviourArrive.new()
        arrive:setup(t1)
        pursue = RUDOSteerBehaviourPursue.new()
        pursue:setup(t1, 2)
        pursue:setup(ctl)
        pursue:setup(t2, 3)
        evade = RUDOSteerBehaviourEvade.new()
        evade:setup(t1, 4)
        match = RUDOSteerBehaviourMatchVelocity.new()
        match:setup(t1, 9)
        reach = RUDOSteerBehaviourReachOrientation.new()
        reach:setup(45)
        face = RUDOSteerBehaviourFace.new()
        face:setup(t1)
        face:setup(ctl, 2, 3, 4)
        wander = RUDOSteerBehaviourWander.new()
        wander:setup()
        wander:setupFace()
        wander:setWanderOrientation()
        wander:setTargetOrientation(12)
        sep = RUDOSteerBehaviourSeparation.new()
        sep:setup(nil, 4)
        path = RUDOSteerLinePath.new()
        follow = RUDOSteerBehaviourPathFollow.new()
        follow:setup(path)
        rays = RUDOSteerSingleRayConfiguration.new()
        cast = RUDOSteerRayCast.new()
        avoid = RUDOSteerBehaviourRaycastObstacleAvoidance.new()
        avoid:setup(cast, path, 7)
        avoid2 = RUDOSteerBehaviourRaycastObstacleAvoidance.new()
        avoid2:setup(cast, rays)
        par = RUDOSteerParallelSideRayConfiguration.new()
        par:setLength() par:setSideOffset()
        rays:setLength()
        RUDOLogMgr.setTypeCheckLuaParams(true)
    )");
    auto* t1 = Global<RUDOTransform>("t1");
    auto* t2 = Global<RUDOTransform>("t2");
    auto* ctl = Global<RUDOSteerController>("ctl");
    auto* arrive = Global<RUDOSteerBehaviourArrive>("arrive");
    ASSERT_TRUE(t1 && t2 && ctl && arrive);
    EXPECT_EQ(arrive->mTarget.Get(), t1);
    // Only the target was passed, so these three are the defaults of setup.
    EXPECT_EQ(arrive->mTimeToTarget, 1.0f);
    EXPECT_EQ(arrive->mArrivalTolerance, 10.0f);
    EXPECT_EQ(arrive->mDecelerationRadius, 100.0f);
    auto* pursue = Global<RUDOSteerBehaviourPursue>("pursue");
    // The two kinds of target live in separate fields, and setting one does not clear the other:
    // the controller from the second call is still there after the third call has stored t2. The
    // prediction time is the one from the last call, 3.
    EXPECT_EQ(pursue->mTargetController.Get(), ctl);
    EXPECT_EQ(pursue->mTargetTransform.Get(), t2);
    EXPECT_EQ(pursue->mMaxPredictionTime, 3.0f);
    auto* evade = Global<RUDOSteerBehaviourEvade>("evade");
    // An unfit target does not stop evade from taking its number: the target stays null, but the 4
    // is stored. MatchVelocity below differs, as the 9 passed along with its unfit target is
    // dropped too.
    EXPECT_EQ(evade->mTarget.Get(), nullptr);  // a transform is no controller
    EXPECT_EQ(evade->mMaxPredictionTime, 4.0f);
    auto* match = Global<RUDOSteerBehaviourMatchVelocity>("match");
    EXPECT_EQ(match->mTimeToTarget, 1.0f);  // refused whole
    auto* reach = Global<RUDOSteerBehaviourReachOrientation>("reach");
    EXPECT_EQ(reach->mTargetOrientation, 45.0f);
    EXPECT_EQ(reach->mTimeToTarget, 1.0f);
    EXPECT_EQ(reach->mAlignmentTolerance, 10.0f);
    EXPECT_EQ(reach->mDecelerationRadius, 30.0f);
    auto* face = Global<RUDOSteerBehaviourFace>("face");
    EXPECT_EQ(face->mTarget.Get(), t1);  // a controller is no transform: kept
    // The second setup still replaces the numbers with 2, 3 and 4, although its target was not
    // taken.
    EXPECT_EQ(face->mTimeToTarget, 2.0f);
    EXPECT_EQ(face->mDecelerationRadius, 4.0f);
    auto* wander = Global<RUDOSteerBehaviourWander>("wander");
    // Calling setupFace without arguments switches facing on, and setWanderOrientation without one
    // stores 1, not 0.
    EXPECT_TRUE(wander->mFaceEnabled);
    EXPECT_EQ(wander->mWanderOrientation, 1.0f);
    EXPECT_EQ(wander->mTargetOrientation, 12.0f);
    EXPECT_EQ(wander->mWanderRate, 1.0f);
    auto* sep = Global<RUDOSteerBehaviourSeparation>("sep");
    // A nil proximity does not keep the decay coefficient from being stored.
    EXPECT_EQ(sep->mDecayCoefficient, 4.0f);
    EXPECT_EQ(Global<RUDOSteerBehaviourPathFollow>("follow")->mPathOffset, 0.0f);
    auto* avoid = Global<RUDOSteerBehaviourRaycastObstacleAvoidance>("avoid");
    // The ray cast itself was valid, yet it is not stored either: one unfit argument leaves the
    // whole setup without effect on it.
    EXPECT_EQ(avoid->mRayCast.Get(), nullptr);  // a path is no ray configuration
    auto* avoid2 = Global<RUDOSteerBehaviourRaycastObstacleAvoidance>("avoid2");
    EXPECT_NE(avoid2->mRayConfiguration.Get(), nullptr);
    EXPECT_EQ(avoid2->mDistanceFromBoundary, 1.0f);
    auto* par = Global<RUDOSteerParallelSideRayConfiguration>("par");
    // The default length depends on the class: 1 for the parallel side rays, but 0 for the single
    // ray checked last.
    EXPECT_EQ(par->mLength, 1.0f);
    EXPECT_EQ(par->mSideOffset, 1.0f);
    EXPECT_EQ(Global<RUDOSteerSingleRayConfiguration>("rays")->mLength, 0.0f);

    // A replaced target is let go: collectable once nothing else holds it.
    Expect(R"(
        seek = RUDOSteerBehaviourSeek.new()
        local gone = RUDOTransform.new()
        weak = setmetatable({gone}, {__mode = "v"})
        seek:setup(gone)
        gone = nil
        collect()
        assert(weak[1] ~= nil)
        seek:setup(t2)
        collect()
        assert(weak[1] == nil)
    )");
}

// A path is measured by arc length from its first point. findPointOnPath turns such a length into
// a point, and findNearestPoint returns the point together with its arc length, not with the
// distance to the path: for (5, -2) that is 5, not 2.
TEST_F(SteerFaceTest, LinePathsAnswerTheirQueries) {
    // Point indices run from 1, so 0 and 4 are ignored and the length stays 10 + 10 = 20. Length
    // 15 lies 5 up the second segment, at (10, 5). An open path clamps to its ends; a loop wraps
    // round, so -1 is one unit back on the closing diagonal, about (0.707, 0.707). The length must
    // follow each later change: with the third point at (10, 20) it is 10 + 20 + √500. A loop with
    // no length at all has nothing to wrap by and must still answer with its point.
    Expect(R"(
        p = RUDOSteerLinePath.new()
        p:reservePoints(3)
        p:setPoint(1, 0, 0, 0) p:setPoint(2, 10, 0, 0) p:setPoint(3, 10, 10, 0)
        p:setPoint(0, 5, 5, 5) p:setPoint(4, 5, 5, 5)
        assert(p:getLength() == 20 and not p:isLoop())
        local function near(a, b) return math.abs(a - b) < 1e-4 end
        local x, y, z = p:findPointOnPath(15) assert(x == 10 and y == 5 and z == 0)
        x, y = p:findPointOnPath(-3) assert(x == 0 and y == 0)
        x, y = p:findPointOnPath(25) assert(x == 10 and y == 10)
        local d
        x, y, z, d = p:findNearestPoint(5, -2, 0) assert(x == 5 and y == 0 and d == 5)
        x, y, z, d = p:findNearestPoint(12, 12, 0) assert(x == 10 and y == 10 and d == 20)
        x, y, z, d = p:findNearestPoint(10, 0, 0) assert(x == 10 and y == 0 and d == 10)
        p:setLoop(true)
        assert(p:isLoop() and near(p:getLength(), 20 + math.sqrt(200)))
        x, y = p:findPointOnPath(p:getLength()) assert(near(x, 0) and near(y, 0))
        x, y = p:findPointOnPath(-1) assert(near(x, 1 / math.sqrt(2)) and near(y, 1 / math.sqrt(2)))
        p:setPoint(3, 10, 20, 0)
        assert(near(p:getLength(), 30 + math.sqrt(500)))
        p:reservePoints(2)
        assert(p:getLength() == 20)  -- a loop of two points runs there and back
        p:setLoop(false)
        assert(p:getLength() == 10)
        -- degenerate paths answer without dividing by zero
        p:reservePoints(1)
        x, y, z, d = p:findNearestPoint(3, 3, 3) assert(x == 0 and y == 0 and d == 0)
        x = p:findPointOnPath(4) assert(x == 0)
        p:reservePoints(0)
        x, y, z, d = p:findNearestPoint(3, 3, 3) assert(x == 0 and d == 0)
        p:reservePoints(2) p:setPoint(1, 1, 1, 0) p:setPoint(2, 1, 1, 0)
        x, y = p:findPointOnPath(0) assert(x == 1 and y == 1)
        p:setLoop(true)
        x, y = p:findPointOnPath(-5) assert(x == 1 and y == 1)
        base = RUDOSteerPath.new()
        assert(base:getLength() == 0 and not base:isLoop())
        x, y, z, d = base:findNearestPoint(1, 2, 3) assert(x == 0 and d == 0)
    )");
}
