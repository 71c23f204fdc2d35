// A label's frame from two corners (limiting width and height) or none (no
// limits, the frame kept), without Lua.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TextTestSupport.h"

namespace {

class LabelBoundsTest : public texttest::TextTest {};

}  // namespace

TEST_F(LabelBoundsTest, SetBoundsFromTwoCornersOrNone) {
    ASSERT_EQ(Run("label = RUDOTextLabel.new()"), 0);
    lua_getglobal(L, "label");
    RUDOTextLabel* label = RUDOLuaState(L).GetLuaObject<RUDOTextLabel>(-1, false);
    lua_pop(L, 1);
    ASSERT_NE(label, nullptr);
    const struct {
        JBMetaVec2D<float> a, b;
        float xMin, yMin, xMax, yMax;
    } cases[] = {
        {{0, 0}, {10, 20}, 0, 0, 10, 20},
        {{10, 20}, {-5, 3}, -5, 3, 10, 20},  // each axis put in order
        {{1, 1}, {1, 1}, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        label->SetBounds(&c.a, &c.b);
        const JBMetaRect<float>& f = label->mSettings.mFrame;
        EXPECT_EQ(f.xMin, c.xMin);
        EXPECT_EQ(f.yMin, c.yMin);
        EXPECT_EQ(f.xMax, c.xMax);
        EXPECT_EQ(f.yMax, c.yMax);
        EXPECT_EQ(label->mSettings.mLimitWidth, 1);
        EXPECT_EQ(label->mSettings.mLimitHeight, 1);
    }
    // No corners: no limits, the last frame kept for a later setRect.
    label->SetBounds(nullptr, nullptr);
    EXPECT_EQ(label->mSettings.mLimitWidth, 0);
    EXPECT_EQ(label->mSettings.mLimitHeight, 0);
    EXPECT_EQ(label->mSettings.mFrame.xMax, 1.0f);
    // A NaN first corner stays in the frame, as the script face has always
    // passed it on (std::min keeps its first argument when a comparison fails).
    const JBMetaVec2D<float> nanCorner{std::numeric_limits<float>::quiet_NaN(), 0}, other{4, 4};
    label->SetBounds(&nanCorner, &other);
    EXPECT_TRUE(std::isnan(label->mSettings.mFrame.xMin));
    EXPECT_TRUE(std::isnan(label->mSettings.mFrame.xMax));
}
