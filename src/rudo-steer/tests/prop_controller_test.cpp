// The prop controller integrates its behaviours' steering into a velocity
// and moves its transform by it, in world space also below a parent.
#include <gtest/gtest.h>

#include "SteerTestSupport.h"
#include "rudo-sim/RUDOTransform.h"
#include "rudo-steer/RUDOSteerPropController.h"

namespace {

// Scripts create controllers and transforms as Lua globals; the C++ side fetches them by name with
// Global to step them and read their fields. SetUp registers both classes on top of what
// SteerLuaTest prepares, so that scripts can call new on them.
class SteerPropTest : public SteerLuaTest {
protected:
    void SetUp() override {
        SteerLuaTest::SetUp();
        RUDORegisterLuaClasses<RUDOTransform, RUDOSteerPropController>();
    }
};

}  // namespace

// Without a prop the velocity setters change nothing: 5, 5, 5 and 9 read back as zero. setRadius
// without an argument falls back to 1, with the argument check off for that call. A controller
// passed as the prop is no transform, so the location stays at the origin.
TEST_F(SteerPropTest, ANewPropControllerStandsStill) {
    Expect(R"(
        c = RUDOSteerPropController.new()
        local x, y, z = c:getLinearVelocity()
        assert(x == 0 and y == 0 and z == 0 and c:getAngularVelocity() == 0 and c:getRot() == 0)
        assert(c:getRadius() == 1)
        c:setRadius(4) assert(c:getRadius() == 4)
        RUDOLogMgr.setTypeCheckLuaParams(false)
        c:setRadius() assert(c:getRadius() == 1)
        RUDOLogMgr.setTypeCheckLuaParams(true)
        c:setLinearVelocity(5, 5, 5) c:setAngularVelocity(9)
        x, y, z = c:getLinearVelocity()
        assert(x == 0 and y == 0 and z == 0 and c:getAngularVelocity() == 0)
        c:setProp(c)
        x, y, z = c:getLoc()
        assert(x == 0 and y == 0 and z == 0)
    )");
}

TEST_F(SteerPropTest, SteeringAcceleratesAndMovesTheProp) {
    Expect(R"(
        c = RUDOSteerPropController.new()
        first = RUDOTransform.new()
        first:setLoc(1, 1, 0)
        c:setProp(first)
    )");
    auto* c = Global<RUDOSteerPropController>("c");
    auto* first = Global<RUDOTransform>("first");
    ASSERT_TRUE(c && first);
    auto* push = new FixedSteerBehaviour(true, 2.0f, 45.0f);
    c->AffirmRoot()->PushBehaviour(push);
    // Each step first adds 2 · 0.5 = 1 to the velocity and then moves the prop, so the three steps
    // run at 1, 2 and 3.
    for (int i = 0; i < 3; ++i) c->OnUpdate(0.5);
    EXPECT_FLOAT_EQ(c->GetLinearVelocity().x, 3.0f);
    // Moved by 0.5·(1 + 2 + 3) = 3 along x; never turned.
    EXPECT_FLOAT_EQ(first->GetLoc().x, 4.0f);
    EXPECT_FLOAT_EQ(first->GetLoc().y, 1.0f);
    EXPECT_EQ(first->mRot.z, 0.0f);
    Expect(R"(
        second = RUDOTransform.new()
        c:setProp(second)
    )");
    auto* second = Global<RUDOTransform>("second");
    // The velocity belongs to the controller and outlives the change of prop: 3 + 1 = 4, so the
    // second transform moves 4 · 0.5 = 2 from the origin.
    c->OnUpdate(0.5);
    EXPECT_FLOAT_EQ(first->GetLoc().x, 4.0f);
    EXPECT_FLOAT_EQ(c->GetLinearVelocity().x, 4.0f);
    EXPECT_FLOAT_EQ(second->GetLoc().x, 2.0f);
    c->AffirmRoot()->ClearBehaviours(true);
}

// Below a scaled and rotated parent the prop still moves along the world
// velocity.
TEST_F(SteerPropTest, APropBelowAParentMovesInWorldSpace) {
    // A step added to the local location without conversion would come out turned by 90 degrees
    // and doubled, as 2 along world y instead of 1 along x.
    Expect(R"(
        c = RUDOSteerPropController.new()
        parent = RUDOTransform.new()
        parent:setLoc(10, 0, 0)
        parent:setRot(0, 0, 90)
        parent:setScl(2, 2, 1)
        prop = RUDOTransform.new()
        prop:setParent(parent)
        parent:forceUpdate()
        prop:forceUpdate()
        c:setProp(prop)
    )");
    auto* c = Global<RUDOSteerPropController>("c");
    auto* prop = Global<RUDOTransform>("prop");
    ASSERT_TRUE(c && prop);
    JBMetaVec3D<float> before = c->GetLoc();
    auto* push = new FixedSteerBehaviour(true, 4.0f);
    c->AffirmRoot()->PushBehaviour(push);
    c->OnUpdate(0.5);  // velocity (2, 0, 0), moves 1 along world x
    // Refreshes the prop's world transform before the location is read again.
    Expect("prop:forceUpdate()");
    JBMetaVec3D<float> after = c->GetLoc();
    EXPECT_NEAR(after.x - before.x, 1.0f, 1e-5);
    EXPECT_NEAR(after.y - before.y, 0.0f, 1e-5);
    c->AffirmRoot()->ClearBehaviours(true);
}
