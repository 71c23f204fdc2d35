// The joint classes' getters and setters: what Box2D receives and what
// scripts read back, in units, degrees and the simulation's step; each
// case checks the Box2D joint itself from C++.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Box2DTestSupport.h"

namespace {

// A static ground, two discs; u is set by the case.
const char* kBodies = R"(
    world = RUDOBox2DWorld.new()
    world:setUnitsToMeters(u)
    ground = world:addBody(RUDOBox2DBody.STATIC)
    a = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 0)
    a:addCircle(0, 0, 0.25 / u):setDensity(u * u)
    a:resetMassData()
    b = world:addBody(RUDOBox2DBody.DYNAMIC, 2 / u, 0)
    b:addCircle(0, 0, 0.25 / u):setDensity(u * u)
    b:resetMassData()
)";

// Each case builds the bodies with Scene, makes its joints in Lua as globals, then fetches them
// with Joint to compare Box2D's value in metres and radians with the script's in units and
// degrees.
class Box2DJointFaceTest : public Box2DLuaTest {
protected:
    // Sets the global u first, because the body script reads it. Lengths there are divided by u,
    // so the scene has the same size in metres at every factor: at u = 0.01 the discs have a
    // radius of 25 units and b stands at 200, which is 0.25 m and 2 m.
    void Scene(float u) {
        Expect(("u = " + std::to_string(u)).c_str());
        Expect(kBodies);
    }
    // The cast is unchecked, so B2 must be the class Box2D really made: a rope joint, for one, is
    // read as b2DistanceJoint. The result is null if the global holds no joint.
    template <class B2>
    B2* Joint(const char* name) {
        RUDOBox2DJoint* joint = Global<RUDOBox2DJoint>(name);
        return joint ? static_cast<B2*>(joint->mJoint) : nullptr;
    }
    std::string RunLogged(const char* code) {
        BeginCapture();
        Expect(code);
        return EndCapture();
    }
};

}  // namespace

// No step runs here. The joint angle follows from the bodies' present angles, so turning b to 90
// degrees while a stays at 0 reads back as 90 at once.
TEST_F(Box2DJointFaceTest, RevoluteAngleMotorAndLimits) {
    Scene(1);
    Expect(R"(
        j = world:addRevoluteJoint(a, b, 1, 0)
        b:setTransform(2, 0, 90)
        assert(math.abs(j:getJointAngle() - 90) < 1e-3, j:getJointAngle())
        j:setMotorSpeed(180)
        assert(math.abs(j:getMotorSpeed() - 180) < 1e-3)
    )");
    auto* j = Joint<b2RevoluteJoint>("j");
    ASSERT_NE(j, nullptr);
    // 180 degrees per second is pi radians per second.
    EXPECT_NEAR(j->GetMotorSpeed(), 3.1415927f, 1e-6);

    struct MotorCase {
        const char* call;
        bool enabled;
    };
    // Without its third argument setMotor decides by the speed: 0 turns the motor off, 30 turns it
    // on. An explicit true keeps it on even at speed 0, and setMotorEnabled without an argument
    // means true.
    const MotorCase motors[] = {
        {"j:setMotor(0, 10)", false},  {"j:setMotor(0, 10, true)", true},   {"j:setMotor(30)", true},
        {"j:setMotorEnabled()", true}, {"j:setMotorEnabled(false)", false},
    };
    for (const MotorCase& c : motors) {
        // Flips the state the previous case left. After setMotor(0, 10, true) has left the motor
        // on, setMotor(30) starts from off and has to turn it on itself.
        Expect("j:setMotorEnabled(not j:isMotorEnabled())");
        Expect(c.call);
        EXPECT_EQ(j->IsMotorEnabled(), c.enabled) << c.call;
        EXPECT_EQ(Bool("return j:isMotorEnabled()"), c.enabled) << c.call;
    }
    Expect("j:setLimitEnabled(false) j:setLimitEnabled()");
    EXPECT_TRUE(j->IsLimitEnabled());
    Expect("j:setLimitEnabled(false)");
    EXPECT_FALSE(j->IsLimitEnabled());
    // The limit was switched off just above, so finding it on afterwards shows that setLimit
    // enables it as well as setting the range.
    Expect("j:setLimit(-45, 30)");
    EXPECT_TRUE(j->IsLimitEnabled());
    EXPECT_NEAR(j->GetLowerLimit(), -45 * RUDO_BOX2D_D2R, 1e-6);
    EXPECT_NEAR(Number("return j:getUpperLimit()"), 30, 1e-4);
}

// One unit is a centimetre.
TEST_F(Box2DJointFaceTest, CentimetreUnitsScaleLengthsForcesAndTorques) {
    // Lengths and forces are multiplied by the factor once, torques twice, since a torque is a
    // force times a length.
    Scene(0.01f);
    Expect(R"(
        p = world:addPrismaticJoint(ground, a, 0, 0, 1, 0)
        p:setLimit(0, 100)
        r = world:addRevoluteJoint(ground, b, 200, 0)
        r:setMaxMotorTorque(10000)
        d = world:addDistanceJoint(a, b, 0, 0, 200, 0)
        d:setLength(250)
        f = world:addFrictionJoint(ground, b, 200, 0, 1, 1)
        f:setMaxTorque(10000)
        f:setMaxForce(300)
        w = world:addWheelJoint(ground, b, 200, 0, 0, 1)
        w:setMaxMotorTorque(20000)
        m = world:addMouseJoint(ground, a, 5, 5, 10)
        m:setTarget(30)
        mo = world:addMotorJoint(ground, b)
        mo:setLinearOffset(50, -20)
        mo:setMaxTorque(30000)
    )");
    auto* p = Joint<b2PrismaticJoint>("p");
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->GetLowerLimit(), 0.0f, 1e-6);
    EXPECT_NEAR(p->GetUpperLimit(), 1.0f, 1e-6);
    // 10000 * 0.01 * 0.01 = 1. Scaled only once, it would be 100.
    EXPECT_NEAR(Joint<b2RevoluteJoint>("r")->GetMaxMotorTorque(), 1.0f, 1e-6);
    EXPECT_NEAR(Joint<b2DistanceJoint>("d")->GetLength(), 2.5f, 1e-6);
    EXPECT_NEAR(Number("return d:getLength()"), 250, 1e-3);
    EXPECT_NEAR(Joint<b2FrictionJoint>("f")->GetMaxTorque(), 1.0f, 1e-6);
    EXPECT_NEAR(Number("return f:getMaxTorque()"), 10000, 1e-2);
    // 300 * 0.01 = 3: a force holds a single length.
    EXPECT_NEAR(Joint<b2FrictionJoint>("f")->GetMaxForce(), 3.0f, 1e-6);
    // The tolerance grows with the value, as a float near 20000 resolves only about 0.002.
    EXPECT_NEAR(Number("return w:getMaxMotorTorque()"), 20000, 1e-1);
    EXPECT_NEAR(Joint<b2WheelJoint>("w")->GetMaxMotorTorque(), 2.0f, 1e-6);
    // Only x given: the target is (x, 0).
    b2Vec2 target = Joint<b2MouseJoint>("m")->GetTarget();
    EXPECT_NEAR(target.x, 0.3f, 1e-6);
    EXPECT_EQ(target.y, 0.0f);
    EXPECT_NEAR(Number("return select(1, m:getTarget())"), 30, 1e-3);
    b2Vec2 offset = Joint<b2MotorJoint>("mo")->GetLinearOffset();
    EXPECT_NEAR(offset.x, 0.5f, 1e-6);
    EXPECT_NEAR(offset.y, -0.2f, 1e-6);
    EXPECT_NEAR(Number("return select(2, mo:getLinearOffset())"), -20, 1e-3);
    EXPECT_NEAR(Number("return mo:getMaxTorque()"), 30000, 1e-1);

    // The body half a metre along the prismatic axis.
    Expect("a:setTransform(50, 0, 0)");
    // Read without a step in between, so the translation comes from the bodies' present positions:
    // 0.5 m / 0.01 = 50 units.
    EXPECT_NEAR(Number("return p:getJointTranslation()"), 50, 1e-3);
}

TEST_F(Box2DJointFaceTest, SpringValuesAreKeptUnscaledAtEveryFactor) {
    // Frequencies and damping ratios contain no length, so the same numbers must come back at each
    // factor, although Box2D itself holds stiffness and damping.
    for (float u : {0.01f, 0.5f, 2.0f}) {
        SCOPED_TRACE(u);
        Scene(u);
        // The mouse and wheel joints are made without spring arguments, so their checks pin the
        // defaults: 5 and 0.7 for the mouse, 2 and 0.7 for the wheel.
        Expect(R"(
            d = world:addDistanceJoint(a, b, 0, 0, 2 / u, 0, 4, 0.25)
            w = world:addWeldJoint(a, b, 1 / u, 0)
            w:setFrequency(3)
            w:setDampingRatio(0.6)
            m = world:addMouseJoint(ground, a, 0, 0, 10)
            h = world:addWheelJoint(ground, b, 2 / u, 0, 0, 1)
            assert(d:getFrequency() == 4 and d:getDampingRatio() == 0.25)
            assert(math.abs(w:getFrequency() - 3) < 1e-6 and math.abs(w:getDampingRatio() - 0.6) < 1e-6)
            assert(m:getFrequency() == 5 and math.abs(m:getDampingRatio() - 0.7) < 1e-6)
            assert(h:getSpringFrequencyHz() == 2 and math.abs(h:getSpringDampingRatio() - 0.7) < 1e-6)
            h:setSpringFrequencyHz(0)
            d:setFrequency(0)
        )");
        // A spring turned off: none in Box2D, and the distance rigid.
        EXPECT_EQ(Joint<b2WheelJoint>("h")->GetStiffness(), 0.0f);
        auto* d = Joint<b2DistanceJoint>("d");
        // With frequency 0 the minimum and maximum lengths coincide, which holds the distance
        // fixed instead of leaving it free. That length is still 2 / u units, or 2 m.
        EXPECT_EQ(d->GetMinLength(), d->GetMaxLength());
        EXPECT_NEAR(d->GetLength(), 2.0f, 1e-5);
        EXPECT_GT(Joint<b2WeldJoint>("w")->GetStiffness(), 0.0f);
        EXPECT_GT(Joint<b2MouseJoint>("m")->GetStiffness(), 0.0f);
    }
}

// Box2D stores impulses and needs the inverse step to turn them into forces. The step is changed
// to 1/30 only after the world has run, so the impulses stay as they are and the script's getters
// must use 30, the inverse of the step now set.
TEST_F(Box2DJointFaceTest, MotorAndReactionValuesUseTheSimulationStep) {
    Scene(0.5f);
    Expect(R"(
        world:setGravity(0, -20)
        r = world:addRevoluteJoint(ground, a, 1, 0)
        r:setMotor(90, 100)
        p = world:addPrismaticJoint(ground, b, 4, 0, 0, 1)
        p:setMotor(1, 50)
        stepWorld(world, 10)
        RUDOSim.setStep(1 / 30)
    )");
    auto* r = Joint<b2RevoluteJoint>("r");
    auto* p = Joint<b2PrismaticJoint>("p");
    ASSERT_TRUE(r && p);
    float u = 0.5f;
    // Rules out a comparison of zero with zero in the next check.
    EXPECT_NE(r->GetMotorTorque(30.0f), 0.0f);
    // From Box2D to the script the scaling is a division: at u = 0.5 a torque grows by 4 and a
    // force by 2.
    EXPECT_FLOAT_EQ(static_cast<float>(Number("return r:getMotorTorque()")), r->GetMotorTorque(30.0f) / (u * u));
    EXPECT_FLOAT_EQ(static_cast<float>(Number("return p:getMotorForce()")), p->GetMotorForce(30.0f) / u);
    EXPECT_FLOAT_EQ(static_cast<float>(Number("return r:getReactionTorque()")), r->GetReactionTorque(30.0f) / (u * u));
    EXPECT_FLOAT_EQ(static_cast<float>(Number("return select(2, r:getReactionForce())")),
                    r->GetReactionForce(30.0f).y / u);
    EXPECT_NE(r->GetReactionForce(30.0f).y, 0.0f);
}

// The rope's two anchors start at the same point, so its length is 0 against a maximum of 1:
// slack, state 0. Moving b from 2 to 4 makes it 2, past the maximum: state 2. Raising the maximum
// to 3 makes it slack again. No step runs, so the state must follow the present positions and
// maximum.
TEST_F(Box2DJointFaceTest, MotorOffsetsAndRopeLimitState) {
    Scene(1);
    Expect(R"(
        mo = world:addMotorJoint(ground, a)
        mo:setAngularOffset(90)
        assert(math.abs(mo:getAngularOffset() - 90) < 1e-3)
        mo:setCorrectionFactor(0.5)
        assert(mo:getCorrectionFactor() == 0.5)
        rope = world:addRopeJoint(ground, b, 1, 2, 0, 2, 0)
        assert(rope:getMaxLength() == 1)
        slack = rope:getLimitState()
        b:setTransform(4, 0, 0)
        taut = rope:getLimitState()
        assert(type(slack) == "number" and slack == 0, tostring(slack))
        assert(type(taut) == "number" and taut == 2, tostring(taut))
        rope:setMaxLength(3)
        assert(rope:getMaxLength() == 3 and rope:getLimitState() == 0)
    )");
    EXPECT_NEAR(Joint<b2MotorJoint>("mo")->GetAngularOffset(), 1.5707964f, 1e-6);
    auto* rope = Joint<b2DistanceJoint>("rope");
    // A rope is a distance joint without a spring and with a minimum near zero, so only the
    // maximum holds the bodies.
    EXPECT_EQ(rope->GetStiffness(), 0.0f);
    EXPECT_FLOAT_EQ(rope->GetMaxLength(), 3.0f);
    EXPECT_LT(rope->GetMinLength(), 0.01f);
}

// A gear's own bodies are the second bodies of the two joints it couples, hence a and b and not
// the ground. The coupled joints stay readable after the gear is destroyed, while its ratio
// becomes nil. A gear made with new() returns no value at all for them, which select('#') tells
// apart from nil.
TEST_F(Box2DJointFaceTest, GearJointsKeepTheirCoupledJoints) {
    Scene(1);
    std::string log = RunLogged(R"(
        pa = world:addRevoluteJoint(ground, a, 0, 0)
        pb = world:addPrismaticJoint(ground, b, 2, 0, 0, 1)
        g = world:addGearJoint(pa, pb, 3)
        assert(g:getRatio() == 3 and g:getJointA() == pa and g:getJointB() == pb)
        g:setRatio(-2)
        assert(g:getRatio() == -2)
        assert(g:getBodyA() == a and g:getBodyB() == b)
        g:destroy()
        assert(g:getRatio() == nil and g:getJointA() == pa)
        local fresh = RUDOBox2DGearJoint.new()
        assert(select('#', fresh:getJointA()) == 0 and select('#', fresh:getJointB()) == 0)
    )");
    EXPECT_EQ(log.find("getJointA"), std::string::npos);
    // Only the destroyed gear's getRatio reported.
    size_t first = log.find(RUDO_BOX2D_MISSING_JOINT);
    ASSERT_NE(first, std::string::npos) << log;
    // Searching again from just past the first match proves that the message occurs exactly once.
    EXPECT_EQ(log.find(RUDO_BOX2D_MISSING_JOINT, first + 1), std::string::npos) << log;
}

TEST_F(Box2DJointFaceTest, FactoriesFillBox2DsDefinitions) {
    Scene(0.5f);
    Expect(R"(
        pulley = world:addPulleyJoint(a, b, 0, 8, 4, 8, 0, 0, 4, 0, 2, 6, 7, true)
        local1 = world:addRevoluteJointLocal(a, b, 1, 2, -3, 4)
        mouse = world:addMouseJoint(ground, a, 2, 4, 10, 3, 0.1)
        rope = world:addRopeJoint(ground, a, 4, 2, 0, 0, 0)
        gx, gy = pulley:getGroundAnchorB()
        assert(gx == 4 and gy == 8 and pulley:getRatio() == 2)
        assert(pulley:getLength1() == 6 and pulley:getLength2() == 7)
        assert(mouse:getFrequency() == 3 and math.abs(mouse:getDampingRatio() - 0.1) < 1e-6)
    )");
    auto* pulley = Joint<b2PulleyJoint>("pulley");
    // The given lengths win over the geometry: 6 units become 3 m, while the anchors are 8 units,
    // or 4 m, apart.
    EXPECT_FLOAT_EQ(pulley->GetLengthA(), 3.0f);
    EXPECT_FLOAT_EQ(pulley->GetLengthB(), 3.5f);
    EXPECT_TRUE(pulley->GetCollideConnected());
    auto* local = Joint<b2RevoluteJoint>("local1");
    // Local anchors are only scaled, with no regard to where the bodies stand: (1, 2) becomes
    // (0.5, 1) and (-3, 4) becomes (-1.5, 2).
    EXPECT_FLOAT_EQ(local->GetLocalAnchorA().x, 0.5f);
    EXPECT_FLOAT_EQ(local->GetLocalAnchorB().y, 2.0f);
    EXPECT_EQ(local->GetReferenceAngle(), 0.0f);
    EXPECT_FALSE(local->GetCollideConnected());
    auto* mouse = Joint<b2MouseJoint>("mouse");
    EXPECT_FLOAT_EQ(mouse->GetMaxForce(), 5.0f);
    EXPECT_FLOAT_EQ(mouse->GetTarget().y, 2.0f);
    auto* rope = Joint<b2DistanceJoint>("rope");
    EXPECT_FLOAT_EQ(rope->GetMaxLength(), 2.0f);
    // The ground sits at the origin unturned, so its local anchor equals the world anchor: 2
    // units, or 1 m.
    EXPECT_FLOAT_EQ(rope->GetLocalAnchorA().x, 1.0f);
}
