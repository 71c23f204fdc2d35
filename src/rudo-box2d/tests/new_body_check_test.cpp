// The world's check of a new body: a type Box2D does not know or a position
// that is not finite in metres (Box2D would assert on either) is refused
// with BAD_VALUE, a busy world with LOCKED; the body is then not made.
#include <gtest/gtest.h>

#include <limits>

#include "Box2DTestSupport.h"

namespace {

class Box2DNewBodyTest : public Box2DLuaTest {};

// What the check answered from inside the step, by a function the
// collision handler calls.
RUDOBox2DWorld* gCheckedWorld = nullptr;
RUDOBox2DRefusal gInsideStep = RUDOBox2DRefusal::NONE;
int CheckInsideStep(lua_State*) {
    gInsideStep = gCheckedWorld->CheckNewBody(b2_dynamicBody, 0, 0);
    return 0;
}

}  // namespace

TEST_F(Box2DNewBodyTest, CheckNewBodyRefusesWhatBox2DAssertsOn) {
    Expect("world = RUDOBox2DWorld.new() world:setUnitsToMeters(1e30)");
    RUDOBox2DWorld* world = Global<RUDOBox2DWorld>("world");
    ASSERT_NE(world, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        uint32_t type;
        float x, y;
        RUDOBox2DRefusal why;
    } cases[] = {
        {b2_staticBody, 0, 0, RUDOBox2DRefusal::NONE},           {b2_kinematicBody, 1, -1, RUDOBox2DRefusal::NONE},
        {b2_dynamicBody, 1e8f, 0, RUDOBox2DRefusal::NONE},  // 1e38 metres: still a float
        {b2_dynamicBody + 1, 0, 0, RUDOBox2DRefusal::BAD_VALUE}, {0xFFFFFFFFu, 0, 0, RUDOBox2DRefusal::BAD_VALUE},
        {b2_dynamicBody, nan, 0, RUDOBox2DRefusal::BAD_VALUE},   {b2_dynamicBody, 0, -inf, RUDOBox2DRefusal::BAD_VALUE},
        {b2_dynamicBody, 0, 1e9f, RUDOBox2DRefusal::BAD_VALUE},  // finite units, infinite metres
    };
    for (const auto& c : cases)
        EXPECT_EQ(world->CheckNewBody(c.type, c.x, c.y), c.why) << c.type << " " << c.x << " " << c.y;
}

TEST_F(Box2DNewBodyTest, ABusyWorldRefusesWithLocked) {
    Expect(R"(
        world = RUDOBox2DWorld.new()
        a = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 0)
        b = world:addBody(RUDOBox2DBody.DYNAMIC, 0.5, 0)
        local fa = a:addRect(0, 0, 1, 1)
        b:addRect(0, 0, 1, 1)
        fa:setCollisionHandler(function() checkInsideStep() checked = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 0) end)
    )");
    RUDOBox2DWorld* world = Global<RUDOBox2DWorld>("world");
    ASSERT_NE(world, nullptr);
    gCheckedWorld = world;
    gInsideStep = RUDOBox2DRefusal::NONE;
    lua_pushcfunction(L, &CheckInsideStep);
    lua_setglobal(L, "checkInsideStep");
    EXPECT_EQ(world->CheckNewBody(b2_dynamicBody, 0, 0), RUDOBox2DRefusal::NONE);
    BeginCapture();
    world->OnUpdate(1.0 / 60.0);
    EXPECT_NE(EndCapture().find("Attempt to perform illegal operation during collision update"), std::string::npos);
    EXPECT_EQ(gInsideStep, RUDOBox2DRefusal::LOCKED);
    EXPECT_TRUE(Bool("return checked == nil"));
    EXPECT_EQ(world->CheckNewBody(b2_dynamicBody, 0, 0), RUDOBox2DRefusal::NONE);
}

// A fixture's density in script units: divided by the square of the world's
// factor; a negative one or one not finite in metres is refused, the density
// kept.
TEST_F(Box2DNewBodyTest, FixtureDensityInScriptUnits) {
    Expect("world = RUDOBox2DWorld.new() world:setUnitsToMeters(0.5)");
    RUDOBox2DWorld* world = Global<RUDOBox2DWorld>("world");
    ASSERT_NE(world, nullptr);
    RUDOBox2DBody* body = world->AddBody(b2_dynamicBody, 0, 0);
    ASSERT_NE(body, nullptr);
    RUDOBox2DRefusal why;
    RUDOBox2DFixture* fixture = body->AddRect(0, 0, 1, 1, 0, why);
    ASSERT_NE(fixture, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float density;
        RUDOBox2DRefusal why;
        float stored;  // in Box2D's units
    } cases[] = {
        {1, RUDOBox2DRefusal::NONE, 4},          {0, RUDOBox2DRefusal::NONE, 0},
        {-1, RUDOBox2DRefusal::BAD_VALUE, 0},    {nan, RUDOBox2DRefusal::BAD_VALUE, 0},
        {3e38f, RUDOBox2DRefusal::BAD_VALUE, 0},  // finite, but not once divided
        {2.5f, RUDOBox2DRefusal::NONE, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixture->SetDensity(c.density), c.why) << c.density;
        EXPECT_FLOAT_EQ(fixture->GetFixture()->GetDensity(), c.stored) << c.density;
    }
}
