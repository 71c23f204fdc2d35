// The settings table's values as the field takes them: all at once, or,
// for a density outside 0 to the limit (or none a number can say), none.
#include <gtest/gtest.h>

#include <limits>

#include "kesp-miasma/tests/MiasmaTestSupport.h"

TEST_F(MiasmaTest, SetParamsTakesAllOrNone) {
    Expect("field = DQMiasmaFieldRenderer.new()");
    DQMiasmaFieldRenderer* field = Global<DQMiasmaFieldRenderer>("field");
    ASSERT_TRUE(field);
    // Before anything is set, the getter must mirror the field's own members.
    const DQMiasmaFieldRenderer::Params start = field->GetParams();
    EXPECT_EQ(start.cellWidth, field->mCellWidth);
    EXPECT_EQ(start.density, field->mDensity);
    EXPECT_EQ(start.minCellStrength, field->mMinCellStrength);

    // NaN makes every ordered comparison false, so a check that only asks whether the density is
    // below 0 or above the limit would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both ends of the range, 0 and the limit itself, are taken; the refused values lie just
    // outside them or are not finite.
    const struct {
        float density;
        bool taken;
    } cases[] = {
        {0.0f, true},
        {3.5f, true},
        {DQMiasmaFieldRenderer::kMaxDensity, true},
        {-0.001f, false},
        {DQMiasmaFieldRenderer::kMaxDensity * 1.01f, false},
        {nan, false},
        {std::numeric_limits<float>::infinity(), false},
    };
    for (const auto& c : cases) {
        // This is read anew for each case because taken cases change the field: the case of -0.001
        // must leave the limit set by the case before it.
        const DQMiasmaFieldRenderer::Params before = field->GetParams();
        // The other six settings get different numbers, 7 to 12, so two of them swapped on the way
        // in or out would show.
        DQMiasmaFieldRenderer::Params p{7, 8, c.density, 9, 10, 11, 12};
        EXPECT_EQ(field->SetParams(p), c.taken) << c.density;
        const DQMiasmaFieldRenderer::Params after = field->GetParams();
        const DQMiasmaFieldRenderer::Params& expect = c.taken ? p : before;
        EXPECT_EQ(after.cellWidth, expect.cellWidth) << c.density;
        EXPECT_EQ(after.cellHeight, expect.cellHeight) << c.density;
        if (c.taken) EXPECT_EQ(after.density, c.density);
        else EXPECT_EQ(after.density, before.density) << c.density;
        EXPECT_EQ(after.reactionRangeMin, expect.reactionRangeMin) << c.density;
        EXPECT_EQ(after.reactionRangeMax, expect.reactionRangeMax) << c.density;
        EXPECT_EQ(after.cleanFadeSpeed, expect.cleanFadeSpeed) << c.density;
        EXPECT_EQ(after.minCellStrength, expect.minCellStrength) << c.density;
        // The fields the draw reads are those the settings name.
        EXPECT_EQ(field->mReactionRangeMax, after.reactionRangeMax);
        EXPECT_EQ(field->mCleanFadeSpeed, after.cleanFadeSpeed);
    }
}
