// Groups combining their children: blend (weighted average of the children
// that answer) and priority (the first answer longer than epsilon), tree
// changes through push, remove and clear, and the controller's step over
// its tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SteerTestSupport.h"

namespace {

class SteerTreeTest : public SteerLuaTest {
protected:
    // A group of fixed children; the children stay alive with the group.
    FixedSteerBehaviour* Child(RUDOSteerBehaviourGroup& group, bool ok, float x, float weight = 1.0f,
                               float angular = 0.0f) {
        auto* child = new FixedSteerBehaviour(ok, x, angular);
        // The weight goes into the field before the push, and a push that names no weight keeps
        // it. The blend cases below depend on that.
        child->mWeight = weight;
        EXPECT_TRUE(group.PushBehaviour(child));
        return child;
    }
};

}  // namespace

TEST_F(SteerTreeTest, GroupsCombineTheirChildren) {
    struct Spec {
        bool ok;
        float x;
        float weight;
        bool enabled;
    };
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<Spec> children;
        bool ok;
        float x;
    };
    // Blend divides the weighted sum by the weight total: (4*1 + 8*3) / (1 + 3) = 7. Where the
    // weights cancel, the total is 0, so 2*1 + 3*-1 = -1 stays undivided and the group fails. The
    // priority cases use the default epsilon, which has to be at least 0.07 and below 0.2 for them
    // to hold.
    const Case cases[] = {
        {"blend by weight", 0, {{true, 4, 1, true}, {true, 8, 3, true}}, true, 7},
        {"blend skips failing and disabled children",
         0,
         {{true, 4, 1, true}, {false, 100, 1, true}, {true, 50, 1, false}},
         true,
         4},
        {"blend of weight 0 fails", 0, {{true, 4, 0, true}}, false, 0},
        {"blend with no answer fails with zero", 0, {{false, 4, 1, true}, {false, 5, 1, true}}, false, 0},
        {"blend whose weights cancel keeps the weighted sum", 0, {{true, 2, 1, true}, {true, 3, -1, true}}, false, -1},
        {"empty blend", 0, {}, false, 0},
        {"priority passes a short answer", 1, {{true, 0.05f, 1, true}, {true, 0.2f, 1, true}}, true, 0.2f},
        {"priority skips a failing child", 1, {{false, 9, 1, true}, {true, 0.5f, 1, true}}, true, 0.5f},
        {"priority with no long answer keeps the last",
         1,
         {{true, 0.05f, 1, true}, {true, 0.07f, 1, true}},
         false,
         0.07f},
        {"priority ignores weights", 1, {{true, 3, 0, true}}, true, 3},
        {"unknown type fails", 2, {{true, 3, 1, true}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* group = new RUDOSteerBehaviourGroup;
        group->Retain();
        group->mGroupType = c.type;
        std::vector<FixedSteerBehaviour*> made;
        for (const Spec& child : c.children) {
            made.push_back(Child(*group, child.ok, child.x, child.weight));
            made.back()->mEnabled = child.enabled;
        }
        RUDOSteerOutput out;
        EXPECT_EQ(group->CalculateSteering(out, 1.0, 0.5), c.ok);
        // Checked for failing cases too, since a failed group still leaves a defined value: zero,
        // the undivided sum or the last short answer.
        EXPECT_FLOAT_EQ(out.mLinear.x, c.x);
        // An unknown type has to fail without asking its children, so their call counts stay at 0.
        if (c.type == 2)
            for (FixedSteerBehaviour* child : made) EXPECT_EQ(child->mCalls, 0);
        group->ClearBehaviours(true);
        group->Release();
    }
}

// Both children have the linear part 0.06, which alone is under the epsilon of 0.1. A length taken
// from the linear part only would pass over both of them.
TEST_F(SteerTreeTest, APriorityGroupComparesTheWholeRecordWithEpsilon) {
    auto* group = new RUDOSteerBehaviourGroup;
    group->Retain();
    group->mGroupType = RUDOSteerBehaviourGroup::GROUP_TYPE_PRIORITY;
    group->mEpsilon = 0.1f;
    // (0.06, angular 0.08): length 0.1, not above epsilon; the next one is.
    Child(*group, true, 0.06f, 1, 0.079f);
    // The first child's length is sqrt(0.0036 + 0.006241) = 0.0992, this one's sqrt(0.0036 +
    // 0.006561) = 0.1008.
    Child(*group, true, 0.06f, 1, 0.081f);
    RUDOSteerOutput out;
    EXPECT_TRUE(group->CalculateSteering(out, 0, 1));
    EXPECT_FLOAT_EQ(out.mAngular, 0.081f);
    group->ClearBehaviours(true);
    group->Release();
}

TEST_F(SteerTreeTest, PushRemoveAndClearKeepOneParent) {
    // A push returns the behaviour even when it is refused, so getParent is what tells whether it
    // took effect. Removing b from g2 while b has no parent changes nothing. With false the clear
    // stops at the direct children; by default it goes down into nested groups. Type checking is
    // off around setEnabled(), whose missing argument then means true.
    Expect(R"(
        g1 = RUDOSteerBehaviourGroup.new()
        g2 = RUDOSteerBehaviourGroup.new()
        b = RUDOSteerBehaviour.new()
        assert(g1:pushBehaviour(b, 2) == b and b:getParent() == g1)
        -- already in a group: not moved, the weight still stored
        assert(g2:pushBehaviour(b, 5) == b and b:getParent() == g1)
        g1:removeBehaviour(b)
        assert(b:getParent() == nil)
        g2:removeBehaviour(b)
        assert(g2:pushBehaviour(b) == b and b:getParent() == g2)
        assert(g1:pushBehaviour(nil) == nil)
        assert(g1:pushBehaviour(g1) == g1 and g1:getParent() == nil)
        -- nested clear
        inner = RUDOSteerBehaviourGroup.new()
        leaf = RUDOSteerBehaviour.new()
        inner:pushBehaviour(leaf)
        g1:pushBehaviour(inner)
        g1:clearBehaviours(false)
        assert(inner:getParent() == nil and leaf:getParent() == inner)
        g1:pushBehaviour(inner)
        g1:clearBehaviours()
        assert(inner:getParent() == nil and leaf:getParent() == nil)
        assert(RUDOSteerBehaviourGroup.GROUP_TYPE_PRIORITY == 1 and RUDOSteerBehaviourGroup.GROUP_TYPE_BLEND == 0)
        assert(b:isEnabled()) b:setEnabled(false) assert(not b:isEnabled())
        RUDOLogMgr.setTypeCheckLuaParams(false)
        b:setEnabled() assert(b:isEnabled())
        RUDOLogMgr.setTypeCheckLuaParams(true)
    )");
    RUDOSteerBehaviour* b = Global<RUDOSteerBehaviour>("b");
    ASSERT_NE(b, nullptr);
    // The weight given to the refused push stayed; the push without one kept it.
    EXPECT_EQ(b->mWeight, 5.0f);
}

// A group pushed into its own subtree would make evaluation recurse
// without end: refused.
TEST_F(SteerTreeTest, AGroupCannotHoldItself) {
    // The push of top into mid would close a ring through two groups, so comparing a group with
    // itself is not enough: its ancestors count as well.
    Expect(R"(
        top = RUDOSteerBehaviourGroup.new()
        mid = RUDOSteerBehaviourGroup.new()
        top:pushBehaviour(mid)
        mid:pushBehaviour(top)
        assert(top:getParent() == nil)
        top:pushBehaviour(top)
        assert(top:getParent() == nil)
    )");
    auto* top = Global<RUDOSteerBehaviourGroup>("top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->mChildren.size(), 1u);
    RUDOSteerOutput out;
    // That this call returns at all shows there is no loop; it fails because the tree has no leaf
    // to answer.
    EXPECT_FALSE(top->CalculateSteering(out, 0, 1));
}

TEST_F(SteerTreeTest, TheControllerEvaluatesItsRootEachStep) {
    // This controller takes velocities but keeps none, so both read 0 after being set. The radius
    // starts at 1 while setRadius without an argument gives 10: the starting value and the script
    // default are separate numbers.
    Expect(R"(
        c = RUDOSteerController.new()
        assert(select('#', c:getRot()) == 1 and select('#', c:getLoc()) == 3)
        assert(select('#', c:getAngularAcceleration()) == 1 and select('#', c:getLinearAcceleration()) == 3)
        -- defaults apply with type checking off
        RUDOLogMgr.setTypeCheckLuaParams(false)
        assert(c:getRadius() == 1) c:setRadius() assert(c:getRadius() == 10)
        RUDOLogMgr.setTypeCheckLuaParams(true)
        c:setLinearVelocity(1, 2, 3) c:setAngularVelocity(5)
        assert(c:getLinearSpeed() == 0 and c:getAngularVelocity() == 0)
    )");
    auto* c = Global<RUDOSteerController>("c");
    ASSERT_NE(c, nullptr);
    // No root: time passes, nothing is evaluated or made.
    c->OnUpdate(0.5);
    EXPECT_EQ(c->mTotalTime, 0.5);
    EXPECT_FALSE(c->HasRoot());
    EXPECT_EQ(c->mLimiter, nullptr);

    RUDOSteerBehaviourRoot* root = c->AffirmRoot();
    root->mGroupType = RUDOSteerBehaviourGroup::GROUP_TYPE_PRIORITY;
    root->mEnabled = false;  // the controller evaluates its root all the same
    // 0.05 is too short for the default epsilon, so the priority root fails but leaves this value
    // behind for the getter check below.
    auto* low = new FixedSteerBehaviour(true, 0.05f);
    auto* off = new FixedSteerBehaviour(true, 9.0f);
    off->mEnabled = false;
    root->PushBehaviour(low);
    root->PushBehaviour(off);
    // A step of 0 does not evaluate the tree; the step of 0.25 after it does so once.
    c->OnUpdate(0.0);
    EXPECT_EQ(low->mCalls, 0);
    c->OnUpdate(0.25);
    EXPECT_EQ(low->mCalls, 1);
    EXPECT_EQ(off->mCalls, 0);
    // Time is added before the tree is asked: 0.5 + 0 + 0.25 = 0.75, exact in binary, so plain
    // equality works.
    EXPECT_EQ(low->mTotal, 0.75);
    // The failed root's leftover is what the getters report.
    EXPECT_FLOAT_EQ(c->GetLinearAcceleration().x, 0.05f);
    ASSERT_NE(c->mLimiter, nullptr);
    EXPECT_EQ(c->mLimiter->mMaxLinearSpeed, 100.0f);
    EXPECT_EQ(c->mLimiter->mMaxAngularAcceleration, 10.0f);
    // The owner is looked up through the root: leaf sits two levels down and still answers c,
    // while a root without a controller gives nil. Removing inner cuts off leaf as well. An object
    // of the wrong type passed to setLimiter leaves the earlier limiter in place.
    Expect(R"(
        local inner = RUDOSteerBehaviourGroup.new()
        local leaf = RUDOSteerBehaviour.new()
        inner:pushBehaviour(leaf)
        c:pushBehaviour(inner)
        assert(leaf:getOwner() == c and c:getRoot():getOwner() == c)
        assert(RUDOSteerBehaviourRoot ~= nil and RUDOSteerBehaviourRoot.GROUP_TYPE_PRIORITY == 1)
        local loose = RUDOSteerBehaviourRoot.new()
        local inLoose = RUDOSteerBehaviour.new()
        loose:pushBehaviour(inLoose)
        assert(inLoose:getOwner() == nil)
        c:removeBehaviour(inner)
        assert(inner:getParent() == nil and leaf:getOwner() == nil)
        local limiter = RUDOSteerLimiter.new()
        c:setLimiter(limiter)
        c:setLimiter(c)
        assert(c:getLimiter() == limiter)
        c:clearBehaviours()
    )");
}

TEST_F(SteerTreeTest, ALimiterClampsAsItsMaximaSay) {
    RUDOSteerLimiter limiter;
    limiter.mMaxLinearAcceleration = 10;
    // The length is 50, so the clamp scales by 10 / 50 = 0.2 to (6, 8). The second clamp meets a
    // length at the maximum and changes nothing.
    JBMetaVec3D<float> v{30, 40, 0};
    limiter.ClampLinearAcceleration(v);
    EXPECT_FLOAT_EQ(v.x, 6);
    EXPECT_FLOAT_EQ(v.y, 8);
    limiter.ClampLinearAcceleration(v);
    EXPECT_FLOAT_EQ(v.x, 6);
    // A zero vector has no direction to scale along; dividing by its length would give NaN and
    // fail the comparison.
    JBMetaVec3D<float> zero{0, 0, 0};
    limiter.ScaleToMaxLinearAcceleration(zero);
    EXPECT_EQ(zero.Length(), 0.0f);
    // Unlike the clamp, this scaling also lengthens: 0.5 grows to 10.
    JBMetaVec3D<float> small{0, 0.5f, 0};
    limiter.ScaleToMaxLinearAcceleration(small);
    EXPECT_FLOAT_EQ(small.y, 10);

    struct Angular {
        float in, out;
    };
    for (Angular a : {Angular{25, 10}, Angular{-25, -10}, Angular{-5, -5}, Angular{10, 10}}) {
        float value = a.in;
        limiter.ClampAngularAcceleration(value);
        EXPECT_EQ(value, a.out) << a.in;
    }
    limiter.mMaxLinearSpeed = 100;
    struct Speed {
        float in, out;
    };
    // In half a second an acceleration of 10 takes off at most 5, so 120 falls to 115 and not
    // straight to 100. 102 could fall to 97 but stops at the maximum, and 90 is left alone.
    for (Speed s : {Speed{120, 115}, Speed{102, 100}, Speed{90, 90}}) {
        // (0.6, 0.8) has length 1, so the vector's length is s.in, and y / z stays 0.75 as long as
        // only the length changes.
        JBMetaVec3D<float> vel{0, s.in * 0.6f, s.in * 0.8f};
        limiter.LimitLinearSpeed(vel, 0.5f);
        EXPECT_NEAR(vel.Length(), s.out, 1e-3) << s.in;
        EXPECT_NEAR(vel.y / vel.z, 0.75f, 1e-5);
    }
    limiter.mMaxAngularSpeed = 100;
    limiter.mMaxAngularAcceleration = 10;
    for (Speed s : {Speed{120, 115}, Speed{-120, -115}, Speed{-102, -100}, Speed{-50, -50}}) {
        float w = s.in;
        limiter.LimitAngularSpeed(w, 0.5f);
        EXPECT_FLOAT_EQ(w, s.out) << s.in;
    }
    // The global keeps the limiter reachable after the chunk's local is gone. The setter without
    // an argument stores 1, while the angular maximum, not touched here, still has its starting
    // value of 100.
    Expect(R"(
        local l = RUDOSteerLimiter.new()
        RUDOLogMgr.setTypeCheckLuaParams(false)
        l:setMaxLinearSpeed()
        RUDOLogMgr.setTypeCheckLuaParams(true)
        limiterFromLua = l
    )");
    auto* l = Global<RUDOSteerLimiter>("limiterFromLua");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->mMaxLinearSpeed, 1.0f);
    EXPECT_EQ(l->mMaxAngularSpeed, 100.0f);
}
