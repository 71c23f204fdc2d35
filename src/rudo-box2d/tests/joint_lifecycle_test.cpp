// Joints' lives: destroyed by scripts (at once, or at the end of the step
// from a collision handler), lost with a body or with their world, gear
// joints whose coupled joints go, joints made with "new", and what the
// world's factories refuse. Every path must leave no joint that reaches
// freed memory (these run under the sanitizers).
#include <gtest/gtest.h>

#include <string>

#include "Box2DTestSupport.h"

namespace {

// Two discs pinned to a static ground; a box resting on the ground.
const char* kPinned = R"(
    world = RUDOBox2DWorld.new()
    world:setGravity(0, -10)
    ground = world:addBody(RUDOBox2DBody.STATIC)
    groundFixture = ground:addRect(-10, -1, 10, 0)
    a = world:addBody(RUDOBox2DBody.DYNAMIC, 1, 3)
    a:addCircle(0, 0, 0.25):setDensity(1)
    a:resetMassData()
    b = world:addBody(RUDOBox2DBody.DYNAMIC, 3, 3)
    b:addCircle(0, 0, 0.25):setDensity(1)
    b:resetMassData()
    pinA = world:addRevoluteJoint(ground, a, 1, 3)
    pinB = world:addRevoluteJoint(ground, b, 3.5, 3)
)";

class Box2DJointLifeTest : public Box2DLuaTest {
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
    int JointCount() {
        RUDOBox2DWorld* world = Global<RUDOBox2DWorld>("world");
        return world ? world->GetB2World()->GetJointCount() : -1;
    }
};

}  // namespace

TEST_F(Box2DJointLifeTest, DestroyTwiceDestroysOnceAndThenReportsMissing) {
    Expect(kPinned);
    ASSERT_EQ(JointCount(), 2);
    std::string log = RunLogged(R"(
        pinA:destroy()
        pinA:destroy()
        assert(pinA:getAnchorA() == nil and pinA:getBodyA() == nil and pinA:getJointAngle() == nil)
        stepWorld(world, 10)
    )");
    EXPECT_EQ(JointCount(), 1);
    EXPECT_EQ(Count(log, RUDO_BOX2D_MISSING_JOINT), 3) << log;
}

TEST_F(Box2DJointLifeTest, DestroyFromAHandlerWaitsForTheEndOfTheStep) {
    Expect(kPinned);
    std::string log = RunLogged(R"(
        box = world:addBody(RUDOBox2DBody.DYNAMIC, -3, 0.6)
        boxFixture = box:addRect(-0.5, -0.5, 0.5, 0.5)
        boxFixture:setDensity(1)
        box:resetMassData()
        inside = {}
        boxFixture:setCollisionHandler(function()
            pinA:destroy()
            inside[#inside + 1] = pinA:getBodyB() == a
            inside.made = world:addWeldJoint(a, b, 2, 3)
        end, RUDOBox2DArbiter.BEGIN)
        stepWorld(world, 30)
        assert(#inside == 1 and inside[1] == true and inside.made == nil)
        assert(pinA:getBodyB() == nil)
    )");
    EXPECT_EQ(JointCount(), 1);
    EXPECT_EQ(Count(log, RUDO_BOX2D_MISSING_JOINT), 1) << log;
    EXPECT_EQ(Count(log, RUDO_BOX2D_LOCK_MESSAGE), 1) << log;
}

TEST_F(Box2DJointLifeTest, AJointLostWithItsBodyReportsMissingAndLetsTheBodyGo) {
    Expect(kPinned);
    RUDOBox2DBody* a = Global<RUDOBox2DBody>("a");
    ASSERT_NE(a, nullptr);
    int32_t held = a->GetRefCount();
    std::string log = RunLogged(R"(
        a:destroy()
        assert(pinA:getAnchorA() == nil and pinA:getBodyA() == nil)
        pinA:destroy()
        stepWorld(world, 5)
    )");
    EXPECT_EQ(JointCount(), 1);
    EXPECT_EQ(Count(log, RUDO_BOX2D_MISSING_JOINT), 2) << log;
    // Neither the world nor the lost joint holds the body any more.
    EXPECT_EQ(a->GetRefCount(), held - 2);
}

TEST_F(Box2DJointLifeTest, AnAttachedJointLivesOnWithoutScriptReferences) {
    Expect(kPinned);
    Expect(R"(
        pinA, pinB = nil, nil
        collectgarbage() collectgarbage()
        stepWorld(world, 10)
    )");
    RUDOBox2DWorld* world = Global<RUDOBox2DWorld>("world");
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->GetB2World()->GetJointCount(), 2);
    for (b2Joint* j = world->GetB2World()->GetJointList(); j; j = j->GetNext()) {
        RUDOBox2DJoint* joint = RUDOBox2DJoint::FromB2(j);
        ASSERT_NE(joint, nullptr);
        EXPECT_EQ(joint->mWorld, world);
    }
    // Found again through the body, it still works.
    Expect(R"(
        local kept = world:addDistanceJoint(a, b, 1, 3, 3, 3)
        assert(kept:getBodyA() == a and kept:getLength() > 1.9)
    )");
}

TEST_F(Box2DJointLifeTest, JointsOfADroppedWorldAreDetached) {
    Expect(kPinned);
    std::string log = RunLogged(R"(
        gear = world:addGearJoint(pinA, pinB, 1)
        world, ground, a, b, groundFixture = nil, nil, nil, nil, nil
        collectgarbage() collectgarbage()
        assert(pinA:getAnchorA() == nil and gear:getRatio() == nil)
        assert(gear:getJointA() == pinA)
        pinA:destroy()
        gear:destroy()
    )");
    EXPECT_EQ(Count(log, RUDO_BOX2D_MISSING_JOINT), 2) << log;
}

// A Box2D gear keeps pointers to the joints it couples and to their
// bodies: it must go before any of them.
TEST_F(Box2DJointLifeTest, AGearGoesBeforeTheJointsAndBodiesItCouples) {
    struct Case {
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {"coupled joint destroyed", "pinA:destroy()"},
        {"ground body destroyed", "ground:destroy()"},
        {"coupled body destroyed", "b:destroy()"},
        {"destroyed from a handler", R"(
            groundFixture:setCollisionHandler(function() pinB:destroy() end, RUDOBox2DArbiter.BEGIN)
            box = world:addBody(RUDOBox2DBody.DYNAMIC, -3, 0.6)
            box:addRect(-0.5, -0.5, 0.5, 0.5):setDensity(1)
            box:resetMassData()
            stepWorld(world, 30))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Expect(kPinned);
        Expect("gear = world:addGearJoint(pinA, pinB, 2) stepWorld(world, 5)");
        std::string log = RunLogged((std::string(c.code) + R"(
            stepWorld(world, 20)
            assert(gear:getRatio() == nil)
            assert(gear:getJointA() == pinA and gear:getJointB() == pinB)
        )")
                                        .c_str());
        EXPECT_EQ(Count(log, RUDO_BOX2D_MISSING_JOINT), 1) << log;
        RUDOBox2DWorld* world = Global<RUDOBox2DWorld>("world");
        ASSERT_NE(world, nullptr);
        for (b2Joint* j = world->GetB2World()->GetJointList(); j; j = j->GetNext())
            EXPECT_NE(j->GetType(), e_gearJoint);
    }
}

TEST_F(Box2DJointLifeTest, JointsMadeWithNewAreDetached) {
    const char* classes[] = {"RUDOBox2DDistanceJoint", "RUDOBox2DFrictionJoint",  "RUDOBox2DGearJoint",
                             "RUDOBox2DMouseJoint",    "RUDOBox2DPrismaticJoint", "RUDOBox2DPulleyJoint",
                             "RUDOBox2DRopeJoint",     "RUDOBox2DRevoluteJoint",  "RUDOBox2DWeldJoint",
                             "RUDOBox2DWheelJoint"};
    for (const char* name : classes) {
        SCOPED_TRACE(name);
        std::string code = std::string("local j = ") + name + R"(.new()
            assert(j:getClassName() == ")" +
                           name + R"(")
            assert(select('#', j:getReactionForce()) == 0)
            assert(select('#', j:destroy()) == 0)
        )";
        std::string log = RunLogged(code.c_str());
        EXPECT_EQ(Count(log, RUDO_BOX2D_MISSING_JOINT), 1) << log;
    }
}

TEST_F(Box2DJointLifeTest, TheMotorJointClassAppearsWithTheFirstMotorJoint) {
    Expect(kPinned);
    std::string log = RunLogged(R"(
        assert(RUDOBox2DMotorJoint == nil)
        local motor = world:addMotorJoint(ground, a)
        assert(RUDOBox2DMotorJoint ~= nil and motor:getClassName() == "RUDOBox2DMotorJoint")
        local detached = RUDOBox2DMotorJoint.new()
        assert(detached:getMaxForce() == nil)
        assert(motor:getMaxForce() == 1 and math.abs(motor:getCorrectionFactor() - 0.3) < 1e-6)
    )");
    EXPECT_EQ(Count(log, RUDO_BOX2D_MISSING_JOINT), 1) << log;
}

TEST_F(Box2DJointLifeTest, AJointMethodWithAnotherClassAsSelfIsABadCast) {
    Expect(kPinned);
    std::string log = RunLogged(R"(
        assert(select('#', pinA.getAnchorA(a)) == 0)
        assert(select('#', pinA.getJointAngle(world:addWeldJoint(a, b, 2, 3))) == 0)
    )");
    EXPECT_NE(log.find("Bad cast at position 1: unexpected 'RUDOBox2DBody'"), std::string::npos) << log;
    EXPECT_NE(log.find("Bad cast at position 1: unexpected 'RUDOBox2DWeldJoint'"), std::string::npos) << log;
}

// What Box2D would assert on (ending the process) is refused with a report.
TEST_F(Box2DJointLifeTest, ValuesBox2DCannotTakeAreRefused) {
    const char* cases[] = {
        "return world:addRevoluteJoint(a, a, 0, 0)",
        "local w = RUDOBox2DWorld.new() local c = w:addBody(2) return world:addRevoluteJoint(a, c, 0, 0)",
        "return world:addPulleyJoint(a, b, 1, 4, 3, 4, 1, 3, 3, 3, 0, 2, 2)",
        "return world:addPulleyJoint(a, b, 1, 4, 3, 4, 1, 3, 3, 3, -1, 2, 2)",
        "return world:addGearJoint(pinA, world:addWeldJoint(a, b, 2, 3), 1)",
        "return world:addDistanceJoint(a, b, 0/0, 0, 1, 1)",
        "return world:addMouseJoint(ground, a, 1, 1, -5)",
        "return world:addRopeJoint(ground, a, 1/0)",
        "pinA:setLimit(30, -30)",
        "world:addPrismaticJoint(ground, a, 1, 3, 1, 0):setLimit(1, -1)",
        "pinA:setMotorSpeed(1/0)",
        "world:addFrictionJoint(ground, a, 1, 3, 1, 1):setMaxForce(-1)",
        "world:addFrictionJoint(ground, a, 1, 3, 1, 1):setMaxTorque(0/0)",
        "world:addMotorJoint(ground, a):setCorrectionFactor(2)",
        "world:addMotorJoint(ground, a):setMaxTorque(-1)",
        "world:addDistanceJoint(a, b, 1, 3, 3, 3):setLength(0/0)",
        "world:addGearJoint(pinA, pinB, 1):setRatio(1/0)",
    };
    for (const char* code : cases) {
        SCOPED_TRACE(code);
        Expect(kPinned);
        int before = JointCount();
        std::string log = RunLogged(
            (std::string("assert(select('#', (function() ") + code + " end)()) == 0) stepWorld(world, 5)").c_str());
        EXPECT_EQ(Count(log, "BOX2D ERROR: Invalid value for "), 1) << log;
        EXPECT_LE(JointCount() - before, 1);
    }
    // A body without a Box2D body, and a joint without a Box2D joint.
    Expect(kPinned);
    std::string log = RunLogged(R"(
        assert(world:addWeldJoint(RUDOBox2DBody.new(), a, 0, 0) == nil)
        assert(world:addGearJoint(RUDOBox2DRevoluteJoint.new(), pinB, 1) == nil)
    )");
    EXPECT_EQ(Count(log, RUDO_BOX2D_MISSING_BODY), 1) << log;
    EXPECT_EQ(Count(log, RUDO_BOX2D_MISSING_JOINT), 1) << log;
}
