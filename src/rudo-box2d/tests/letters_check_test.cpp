// The physics faces' letters name every argument their bodies read: each
// row, called on live objects (a world, bodies with fixtures, a joint of
// every kind) with exactly its letters' arguments, reads none past them.
// (The contact arbiter exists only inside a collision handler; its rows
// read nothing.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Box2DTestSupport.h"
#include "rudo-lua/tests/RudoLettersCheck.h"

namespace {

// A fresh world per row: a row may destroy what the next one calls.
const char* kLettersScene = R"(
    world = RUDOBox2DWorld.new()
    ground = world:addBody(RUDOBox2DBody.STATIC)
    groundBox = ground:addRect(-10, -1, 10, 0)
    a = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 2)
    circle = a:addCircle(0, 0, 0.5)
    circle:setDensity(1)
    a:resetMassData()
    b = world:addBody(RUDOBox2DBody.DYNAMIC, 2, 2)
    b:addRect(-0.5, -0.5, 0.5, 0.5):setDensity(1)
    b:resetMassData()
    c = world:addBody(RUDOBox2DBody.DYNAMIC, 4, 2)
    c:addCircle(0, 0, 0.5):setDensity(1)
    c:resetMassData()
    distance = world:addDistanceJoint(a, b, 0, 2, 2, 2)
    friction = world:addFrictionJoint(a, b, 1, 2, 1, 1)
    motor = world:addMotorJoint(a, b)
    mouse = world:addMouseJoint(ground, a, 0, 2, 100)
    prismatic = world:addPrismaticJoint(b, c, 3, 2, 1, 0)
    pulley = world:addPulleyJoint(a, b, 0, 5, 2, 5, 0, 2, 2, 2, 1, 3, 3)
    revolute = world:addRevoluteJoint(a, b, 1, 2)
    revolute2 = world:addRevoluteJoint(ground, c, 4, 2)
    gear = world:addGearJoint(revolute, revolute2, 1)
    rope = world:addRopeJoint(a, c, 5, 0, 2, 4, 2)
    weld = world:addWeldJoint(b, c, 3, 2)
    wheel = world:addWheelJoint(a, c, 2, 2, 0, 1)
)";

class Box2DLettersTest : public Box2DLuaTest {
protected:
    template <class T>
    void CheckFace(const char* self) {
        SCOPED_TRACE(self);
        RudoLettersCheck check(L);
        check.scene = kLettersScene;
        check.self = self;
        check.objects = {"a", "b"};
        check.objectsFor["addGearJoint"] = {"revolute", "revolute2"};
        check.objectsFor["addMouseJoint"] = {"ground", "a"};
        std::vector<std::string> failures;
        std::vector<std::string> past = check.Check(*static_cast<const RUDOLuaFace*>(T::RTTIExtra()), &failures);
        EXPECT_TRUE(past.empty()) << ::testing::PrintToString(past);
        // Every row ran: a row the check cannot reach would pass unseen.
        EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    }
};

}  // namespace

TEST_F(Box2DLettersTest, EveryRowReadsOnlyWhatItsLettersName) {
    CheckFace<RUDOBox2DWorld>("world");
    CheckFace<RUDOBox2DBody>("a");
    CheckFace<RUDOBox2DFixture>("circle");
    CheckFace<RUDOBox2DJoint>("distance");
    CheckFace<RUDOBox2DDistanceJoint>("distance");
    CheckFace<RUDOBox2DFrictionJoint>("friction");
    CheckFace<RUDOBox2DGearJoint>("gear");
    CheckFace<RUDOBox2DMotorJoint>("motor");
    CheckFace<RUDOBox2DMouseJoint>("mouse");
    CheckFace<RUDOBox2DPrismaticJoint>("prismatic");
    CheckFace<RUDOBox2DPulleyJoint>("pulley");
    CheckFace<RUDOBox2DRevoluteJoint>("revolute");
    CheckFace<RUDOBox2DRopeJoint>("rope");
    CheckFace<RUDOBox2DWeldJoint>("weld");
    CheckFace<RUDOBox2DWheelJoint>("wheel");
}
