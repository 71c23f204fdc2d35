// Springs given as a frequency and a damping ratio behave as such springs
// do, checked against the closed forms of a mass on a spring (not against
// Box2D's own stiffness): an undamped spring's period is 1 / frequency, a
// suspension under gravity sags by g / (2 pi f)^2, a mouse joint pulls its
// body onto the target. Box2D's own defaults would give no spring at all.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Box2DTestSupport.h"

namespace {

// crossings(n, value): steps the world n times and lists the times (s) at
// which value() changed sign.
const char* kCrossings = R"(
    function crossings(n, value)
        local times, last = {}, value()
        for i = 1, n do
            stepWorld(world, 1)
            local v = value()
            if (v < 0) ~= (last < 0) then times[#times + 1] = i / 60 end
            last = v
        end
        return times
    end
)";

class Box2DJointSpringTest : public Box2DLuaTest {
protected:
    void SetUp() override {
        Box2DLuaTest::SetUp();
        Expect(kCrossings);
    }
};

constexpr double kPi = 3.14159265358979;

}  // namespace

// A disc on a distance spring to a static anchor, without gravity, pulled
// out by 0.2 m and let go: the length crosses its rest value every half
// period. Made before the disc has its mass, too: the spring follows it.
TEST_F(Box2DJointSpringTest, ADistanceSpringSwingsWithItsFrequency) {
    for (bool massFirst : {true, false}) {
        SCOPED_TRACE(massFirst ? "mass before the joint" : "mass after the joint");
        std::string code = R"(
            world = RUDOBox2DWorld.new()
            world:setUnitsToMeters(0.5)
            ground = world:addBody(RUDOBox2DBody.STATIC)
            disc = world:addBody(RUDOBox2DBody.DYNAMIC, 4, 0)
            local function mass() disc:addCircle(0, 0, 0.5):setDensity(5) disc:resetMassData() end
            )" + std::string(massFirst ? "mass()" : "") +
                           R"(
            j = world:addDistanceJoint(ground, disc, 0, 0, 4, 0, 1.25, 0)
            )" + std::string(massFirst ? "" : "mass()") +
                           R"(
            disc:setTransform(4.4, 0, 0)
            times = crossings(240, function() return disc:getPosition() - 4 end)
        )";
        Expect(code.c_str());
        double first = Number("return times[1]");
        double fifth = Number("return times[5]");
        // Four half periods between the first and fifth crossing.
        EXPECT_NEAR((fifth - first) / 2.0, 1.0 / 1.25, 0.03);
        EXPECT_NEAR(Number("return j:getLength()"), 4.0, 1e-4);
    }
}

// The wheel's default suspension (2 Hz, ratio 0.7) carries the wheel.
TEST_F(Box2DJointSpringTest, AWheelSagsOnItsDefaultSuspension) {
    Expect(R"(
        world = RUDOBox2DWorld.new()
        world:setGravity(0, -10)
        ground = world:addBody(RUDOBox2DBody.STATIC)
        wheel = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 2)
        wheel:addCircle(0, 0, 0.3):setDensity(2)
        wheel:resetMassData()
        j = world:addWheelJoint(ground, wheel, 0, 2, 0, 1)
        stepWorld(world, 300)
    )");
    double omega = 2 * kPi * 2.0;
    EXPECT_NEAR(Number("return j:getJointTranslation()"), -10.0 / (omega * omega), 0.003);
    EXPECT_NEAR(Number("return j:getJointSpeed()"), 0.0, 1e-3);
}

// The mouse joint's default spring (5 Hz, ratio 0.7) pulls the body to the
// target; its largest force bounds the pull.
TEST_F(Box2DJointSpringTest, AMouseJointPullsItsBodyToTheTarget) {
    Expect(R"(
        world = RUDOBox2DWorld.new()
        ground = world:addBody(RUDOBox2DBody.STATIC)
        body = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 0)
        body:addCircle(0, 0, 0.5):setDensity(1)
        body:resetMassData()
        j = world:addMouseJoint(ground, body, 0, 0, 1000)
        j:setTarget(3, -1)
        stepWorld(world, 120)
        x, y = body:getPosition()
    )");
    EXPECT_NEAR(Number("return x"), 3.0, 0.01);
    EXPECT_NEAR(Number("return y"), -1.0, 0.01);
}

// A weld with an angular spring: a beam held at one end swings about the
// weld with the spring's frequency (its inertia about the weld point).
TEST_F(Box2DJointSpringTest, AWeldSpringTurnsWithItsFrequency) {
    Expect(R"(
        world = RUDOBox2DWorld.new()
        ground = world:addBody(RUDOBox2DBody.STATIC)
        beam = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 0)
        beam:addCircle(0, 0, 0.5):setDensity(1)
        beam:resetMassData()
        pin = world:addRevoluteJoint(ground, beam, 0, 0)
        j = world:addWeldJoint(ground, beam, 0, 0, 2, 0)
        beam:setAngularVelocity(30)
        stepWorld(world, 1)
        times = crossings(180, function() return beam:getAngle() end)
    )");
    double first = Number("return times[1]");
    double third = Number("return times[3]");
    EXPECT_NEAR(third - first, 1.0 / 2.0, 0.03);
}
