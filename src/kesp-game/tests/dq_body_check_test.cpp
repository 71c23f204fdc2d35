// The game world's new body with its reason when refused: what the engine
// world's check refuses makes no body; anything else a game body.
#include <gtest/gtest.h>

#include <limits>

#include "kesp-game/DQBox2DBody.h"
#include "kesp-game/DQBox2DWorld.h"
#include "rudo-box2d/tests/Box2DTestSupport.h"

namespace {

class DQBodyCheckTest : public Box2DLuaTest {
protected:
    void SetUp() override {
        Box2DLuaTest::SetUp();
        // The script and the Global lookup both need these classes in the Lua state before a test
        // runs.
        RUDORegisterLuaClasses<DQBox2DWorld, DQBox2DBody, DQBox2DFixture>();
    }
};

}  // namespace

TEST_F(DQBodyCheckTest, AddDQBodySaysWhyNot) {
    ASSERT_EQ(Run("w = DQBox2DWorld.new()"), 0);
    DQBox2DWorld* world = Global<DQBox2DWorld>("w");
    ASSERT_NE(world, nullptr);
    const struct {
        uint32_t type;
        float x;
        RUDOBox2DRefusal why;
    } cases[] = {
        {b2_dynamicBody, 1, RUDOBox2DRefusal::NONE},
        {b2_staticBody, -3, RUDOBox2DRefusal::NONE},
        {b2_dynamicBody + 1, 0, RUDOBox2DRefusal::BAD_VALUE},
        {b2_dynamicBody, std::numeric_limits<float>::quiet_NaN(), RUDOBox2DRefusal::BAD_VALUE},
    };
    for (const auto& c : cases) {
        // Starts at a reason no case expects, so a call that leaves it unwritten fails the
        // comparison below.
        RUDOBox2DRefusal why = RUDOBox2DRefusal::QUIET;
        DQBox2DBody* body = world->AddDQBody(c.type, c.x, 0, why);
        EXPECT_EQ(why, c.why) << c.type << " " << c.x;
        // A body must come back exactly when nothing was refused: neither a null without a reason
        // nor a body with one.
        EXPECT_EQ(body != nullptr, c.why == RUDOBox2DRefusal::NONE) << c.type << " " << c.x;
        if (body) {
            EXPECT_EQ(body->mWorld, world);
            ASSERT_NE(body->mBody, nullptr);
            // The location goes in as world units while Box2D holds meters, so the expected x is
            // scaled by the world's factor.
            EXPECT_FLOAT_EQ(body->mBody->GetPosition().x, c.x * world->GetUnitsToMeters());
        }
    }
}
