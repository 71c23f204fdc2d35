// The layouts of the grid space's script setters, without Lua: each
// shape's cell, tile and offset measures from tile sizes and gutters, the
// hexagons' from their radius, and a refused size that changes nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "jb-core/JBStrongPtr.h"
#include "rudo-grid/RUDOFancyGrid.h"
#include "rudo-grid/RUDOGridSpace.h"

namespace {

class LayoutCountingGrid : public RUDOGridSpace {
public:
    void OnResize() override { ++resized; }
    int resized = 0;
};

struct Measures {
    float cellWidth, cellHeight, xOff, yOff, tileWidth, tileHeight;
};

Measures Of(const RUDOGridSpace& g) {
    return {g.mCellWidth, g.mCellHeight, g.mXOff, g.mYOff, g.mTileWidth, g.mTileHeight};
}

void ExpectMeasures(const Measures& got, const Measures& want, const char* what) {
    EXPECT_FLOAT_EQ(got.cellWidth, want.cellWidth) << what;
    EXPECT_FLOAT_EQ(got.cellHeight, want.cellHeight) << what;
    EXPECT_FLOAT_EQ(got.xOff, want.xOff) << what;
    EXPECT_FLOAT_EQ(got.yOff, want.yOff) << what;
    EXPECT_FLOAT_EQ(got.tileWidth, want.tileWidth) << what;
    EXPECT_FLOAT_EQ(got.tileHeight, want.tileHeight) << what;
}

}  // namespace

// Tiles 8 x 4 with gutters 2 and 1.
TEST(GridLayout, ShapesFromTilesAndGutters) {
    const struct {
        const char* what;
        uint32_t shape;
        Measures want;
    } cases[] = {
        {"rect", RUDOGridSpace::RECT_SHAPE, {8, 4, 1, 0.5f, 6, 3}},
        {"axial hex", RUDOGridSpace::AXIAL_HEX_SHAPE, {8, 4, 1, 0.5f, 6, 3}},
        {"diamond", RUDOGridSpace::DIAMOND_SHAPE, {8, 2, 1, 0.5f - 1, 6, 3}},
        {"oblique", RUDOGridSpace::OBLIQUE_SHAPE, {8, 4, 1, 0.5f, 14, 3}},
    };
    for (const auto& c : cases) {
        JBStrongPtr<LayoutCountingGrid> g(new LayoutCountingGrid());
        ASSERT_TRUE(g->InitShape(c.shape, 5, 3, 8, 4, 2, 1)) << c.what;
        EXPECT_EQ(g->mShape, c.shape) << c.what;
        EXPECT_EQ(g->mWidth, 5) << c.what;
        EXPECT_EQ(g->mHeight, 3) << c.what;
        ExpectMeasures(Of(*g), c.want, c.what);
        EXPECT_EQ(g->resized, 1) << c.what;
    }
}

// Radius 2, gutters 2 and 1: cells 3r wide and r·sqrt(3)/2 high, tiles
// 2r and r·sqrt(3) less the gutters, offset to the first centre.
TEST(GridLayout, HexagonsFromTheirRadius) {
    JBStrongPtr<LayoutCountingGrid> g(new LayoutCountingGrid());
    ASSERT_TRUE(g->InitHex(4, 6, 2, 2, 1));
    EXPECT_EQ(g->mShape, RUDOGridSpace::HEX_SHAPE);
    const float s3 = std::sqrt(3.0f);
    ExpectMeasures(Of(*g), {6, s3, 1 + 1, 0.5f - s3 / 2, 4 - 2, 2 * s3 - 1}, "hex");
    EXPECT_EQ(g->resized, 1);

    ASSERT_TRUE(g->SetSize(2, 3, 10, 20, 1, 2, 9, 18));
    EXPECT_EQ(g->mShape, RUDOGridSpace::HEX_SHAPE);  // the shape stays
    ExpectMeasures(Of(*g), {10, 20, 1, 2, 9, 18}, "set size");
    EXPECT_EQ(g->resized, 2);
}

// A size past the most cells is refused by every setter, before anything
// changes.
TEST(GridLayout, ARefusedSizeChangesNothing) {
    const uint32_t side = uint32_t(1) << 15;  // side * side = 2^30 > MAX_CELLS
    JBStrongPtr<LayoutCountingGrid> g(new LayoutCountingGrid());
    ASSERT_TRUE(g->InitShape(RUDOGridSpace::RECT_SHAPE, 2, 2, 3, 3, 0, 0));
    const Measures before = Of(*g);
    EXPECT_FALSE(g->InitShape(RUDOGridSpace::DIAMOND_SHAPE, side, side, 1, 1, 0, 0));
    EXPECT_FALSE(g->InitHex(side, side, 1, 0, 0));
    EXPECT_FALSE(g->SetSize(side, side, 1, 1, 0, 0, 1, 1));
    EXPECT_FALSE(g->SetSize(0x80000000u, 0, 1, 1, 0, 0, 1, 1));  // no 32-bit signed width
    EXPECT_EQ(g->mShape, RUDOGridSpace::RECT_SHAPE);
    EXPECT_EQ(g->mWidth, 2);
    ExpectMeasures(Of(*g), before, "refused");
    EXPECT_EQ(g->resized, 1);
    EXPECT_TRUE(g->SetSize(0, 0, 1, 1, 0, 0, 1, 1));  // an empty grid may exist
}

// A fancy grid's row of colour values: from the first column, cut at the
// row's end, nothing for a row outside the grid.
TEST(GridLayout, FancyGridColourRow) {
    JBStrongPtr<RUDOFancyGrid> g(new RUDOFancyGrid());
    ASSERT_TRUE(g->InitShape(RUDOGridSpace::RECT_SHAPE, 3, 2, 1, 1, 0, 0));
    ASSERT_TRUE(g->HasColorBuffer());
    g->FillColor(0);
    g->SetColorRow(1, {5, 6, 7, 8});  // the fourth is past the row
    g->SetColorRow(0, {9});
    g->SetColorRow(2, {1, 1, 1});   // no such row
    g->SetColorRow(-1, {1, 1, 1});  // nor this
    const uint32_t want[2][3] = {{9, 0, 0}, {5, 6, 7}};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(g->GetColorValue(uint32_t(g->GetCellAddr(x, y))), want[y][x]) << x << ", " << y;
}
