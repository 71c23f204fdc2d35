// The world's joint factories from C++: what each refuses (and why), and
// that what it makes is attached in metres.
#include <gtest/gtest.h>

#include <limits>

#include "Box2DTestSupport.h"

namespace {

const float kFactoryNaN = std::numeric_limits<float>::quiet_NaN();

class Box2DJointFactoriesTest : public Box2DLuaTest {
protected:
    void SetUp() override {
        Box2DLuaTest::SetUp();
        Expect(R"(
            world = RUDOBox2DWorld.new()
            world:setUnitsToMeters(0.5)
            other = RUDOBox2DWorld.new()
            a = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 0)
            a:addCircle(0, 0, 1):setDensity(1)
            a:resetMassData()
            b = world:addBody(RUDOBox2DBody.DYNAMIC, 4, 0)
            b:addCircle(0, 0, 1):setDensity(1)
            b:resetMassData()
            stranger = other:addBody(RUDOBox2DBody.DYNAMIC, 0, 0)
            loose = RUDOBox2DBody.new()
        )");
        world = Global<RUDOBox2DWorld>("world");
        a = Global<RUDOBox2DBody>("a");
        b = Global<RUDOBox2DBody>("b");
        stranger = Global<RUDOBox2DBody>("stranger");
        loose = Global<RUDOBox2DBody>("loose");
        ASSERT_TRUE(world && a && b && stranger && loose);
    }

public:
    RUDOBox2DWorld* world = nullptr;
    RUDOBox2DBody *a = nullptr, *b = nullptr, *stranger = nullptr, *loose = nullptr;
};

}  // namespace

TEST_F(Box2DJointFactoriesTest, RefusalsSayWhy) {
    using R = RUDOBox2DRefusal;
    struct Case {
        const char* what;
        R expected;
        RUDOBox2DJoint* (*add)(Box2DJointFactoriesTest&, R&);
    } cases[] = {
        {"no second body", R::QUIET,
         [](Box2DJointFactoriesTest& t, R& why) -> RUDOBox2DJoint* {
             return t.world->AddRevoluteJoint(t.a, nullptr, b2Vec2(0, 0), false, why);
         }},
        {"a body without its Box2D body", R::MISSING_BODY,
         [](Box2DJointFactoriesTest& t, R& why) -> RUDOBox2DJoint* {
             return t.world->AddMotorJoint(t.a, t.loose, false, why);
         }},
        {"a body of another world", R::BAD_VALUE,
         [](Box2DJointFactoriesTest& t, R& why) -> RUDOBox2DJoint* {
             return t.world->AddWeldJoint(t.a, t.stranger, b2Vec2(0, 0), 0, 0, false, why);
         }},
        {"one body twice", R::BAD_VALUE,
         [](Box2DJointFactoriesTest& t, R& why) -> RUDOBox2DJoint* {
             return t.world->AddDistanceJoint(t.a, t.a, b2Vec2(0, 0), b2Vec2(1, 0), 0, 0, false, why);
         }},
        {"an anchor of NaN", R::BAD_VALUE,
         [](Box2DJointFactoriesTest& t, R& why) -> RUDOBox2DJoint* {
             return t.world->AddWheelJoint(t.a, t.b, b2Vec2(kFactoryNaN, 0), b2Vec2(0, 1), false, why);
         }},
        {"a pulley ratio of 0", R::BAD_VALUE,
         [](Box2DJointFactoriesTest& t, R& why) -> RUDOBox2DJoint* {
             return t.world->AddPulleyJoint(t.a, t.b, b2Vec2(0, 4), b2Vec2(4, 4), b2Vec2(0, 0), b2Vec2(4, 0), 0, 4, 4,
                                            false, why);
         }},
        {"a negative mouse force", R::BAD_VALUE,
         [](Box2DJointFactoriesTest& t, R& why) -> RUDOBox2DJoint* {
             return t.world->AddMouseJoint(t.a, t.b, b2Vec2(0, 0), -1, 5, 0.7f, false, why);
         }},
        {"an infinite friction torque", R::BAD_VALUE,
         [](Box2DJointFactoriesTest& t, R& why) -> RUDOBox2DJoint* {
             return t.world->AddFrictionJoint(t.a, t.b, b2Vec2(0, 0), 1, INFINITY, false, why);
         }},
        {"a rope of NaN length", R::BAD_VALUE,
         [](Box2DJointFactoriesTest& t, R& why) -> RUDOBox2DJoint* {
             return t.world->AddRopeJoint(t.a, t.b, kFactoryNaN, b2Vec2(0, 0), b2Vec2(4, 0), false, why);
         }},
        {"a gear of a weld joint", R::BAD_VALUE,
         [](Box2DJointFactoriesTest& t, R& why) -> RUDOBox2DJoint* {
             R made;
             RUDOBox2DJoint* weld = t.world->AddWeldJoint(t.a, t.b, b2Vec2(2, 0), 0, 0, false, made);
             RUDOBox2DJoint* hinge = t.world->AddRevoluteJoint(t.a, t.b, b2Vec2(2, 0), false, made);
             return t.world->AddGearJoint(weld, hinge, 1, false, why);
         }},
        {"a gear without joints", R::QUIET,
         [](Box2DJointFactoriesTest& t, R& why) -> RUDOBox2DJoint* {
             return t.world->AddGearJoint(nullptr, nullptr, 1, false, why);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        R why = R::NONE;
        EXPECT_EQ(c.add(*this, why), nullptr);
        EXPECT_EQ(why, c.expected);
    }
}

TEST_F(Box2DJointFactoriesTest, JointsAreAttachedInMetres) {
    RUDOBox2DRefusal why = RUDOBox2DRefusal::QUIET;
    RUDOBox2DRopeJoint* rope = world->AddRopeJoint(a, b, 6, b2Vec2(0, 0), b2Vec2(4, 0), true, why);
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(why, RUDOBox2DRefusal::NONE);
    auto* distance = static_cast<b2DistanceJoint*>(rope->mJoint);
    EXPECT_FLOAT_EQ(distance->GetMaxLength(), 3.0f);
    EXPECT_LE(distance->GetMinLength(), b2_linearSlop);  // slack down to Box2D's least length
    EXPECT_TRUE(distance->GetCollideConnected());
    EXPECT_EQ(rope->mWorld, world);

    RUDOBox2DRevoluteJoint* hinge = world->AddRevoluteJointLocal(a, b, b2Vec2(2, 0), b2Vec2(-2, 0), why);
    ASSERT_NE(hinge, nullptr);
    auto* revolute = static_cast<b2RevoluteJoint*>(hinge->mJoint);
    EXPECT_FLOAT_EQ(revolute->GetLocalAnchorA().x, 1.0f);
    EXPECT_FLOAT_EQ(revolute->GetLocalAnchorB().x, -1.0f);
    EXPECT_FALSE(revolute->GetCollideConnected());

    RUDOBox2DFrictionJoint* friction = world->AddFrictionJoint(a, b, b2Vec2(2, 0), 4, 8, false, why);
    ASSERT_NE(friction, nullptr);
    auto* f = static_cast<b2FrictionJoint*>(friction->mJoint);
    EXPECT_FLOAT_EQ(f->GetMaxForce(), 2.0f);   // force × u
    EXPECT_FLOAT_EQ(f->GetMaxTorque(), 2.0f);  // torque × u²
}
