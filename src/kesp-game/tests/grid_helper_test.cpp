// The grid helper: flood fills of random grids and of a comb too wide for a
// fixed span queue against scipy's connected regions, the bounds pass
// against numpy (grid_fill_oracle.py), and the script functions with the
// small fixtures whose answers are plain to see.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "kesp-game/KESPGridHelper.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestSupport.h"
#include "kesp-game/tests/GameTestSupport.h"

namespace {

// The exit code is checked with EXPECT, so a failed script does not stop the caller. It goes on
// with whatever output there was, and the callers' case counts then fail too.
std::string GridOracle(const std::vector<std::string>& args) {
    std::string out;
    EXPECT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/src/kesp-game/tests/grid_fill_oracle.py", args, &out), 0)
        << out;
    return out;
}

// Values are read as 64-bit numbers and cut to their low 32 bits. Reading stops at the first word
// that is no number, and an empty line gives an empty vector.
std::vector<uint32_t> ReadValues(const std::string& line) {
    std::istringstream in(line);
    std::vector<uint32_t> values;
    uint64_t v;
    while (in >> v) values.push_back(static_cast<uint32_t>(v));
    return values;
}

// Values run row by row: in a grid 5 wide, index 7 goes to column 7 % 5 = 2, row 7 / 5 = 1. The
// vector must hold at least w * h values, as the loop does not check its length.
JBStrongPtr<RUDOGrid> MakeGrid(int32_t w, int32_t h, const std::vector<uint32_t>& values) {
    JBStrongPtr<RUDOGrid> grid(new RUDOGrid);
    grid->Init(w, h, 1, 1);
    grid->OnResize();
    for (int32_t i = 0; i < w * h; ++i) grid->SetTile(i % w, i / w, values[i]);
    return grid;
}

// Returns a copy, so a snapshot taken before a call can be compared with the grid after it.
std::vector<uint32_t> Tiles(const RUDOGrid& grid) {
    return std::vector<uint32_t>(grid.GetTiles(), grid.GetTiles() + grid.GetTileCount());
}

// Runs every block "W H X Y VALUE / before / after" of the oracle's output;
// answers how many were checked.
int CheckFills(const std::string& blocks) {
    std::istringstream lines(blocks);
    std::string head, before, after;
    int checked = 0;
    // A block counts only when all three of its lines were read. Output that breaks off inside a
    // block therefore lowers the count the caller compares.
    while (std::getline(lines, head) && std::getline(lines, before) && std::getline(lines, after)) {
        std::istringstream in(head);
        int32_t w, h, x, y;
        uint64_t value;
        in >> w >> h >> x >> y >> value;
        JBStrongPtr<RUDOGrid> grid = MakeGrid(w, h, ReadValues(before));
        KESPGridHelper::FloodFill(*grid, x, y, static_cast<uint32_t>(value));
        // The whole grid is compared, so a tile changed outside the region fails as surely as one
        // left out inside it.
        EXPECT_EQ(Tiles(*grid), ReadValues(after)) << "case " << checked << ": " << head;
        ++checked;
    }
    return checked;
}

TEST(GridHelperEngine, FloodFillMatchesConnectedRegions) {
    JBTEST_REQUIRE_PYTHON("numpy scipy");
    // The count is part of the test: a script that printed nothing would leave the loop without a
    // single comparison, and only 0 against 400 shows it.
    EXPECT_EQ(CheckFills(GridOracle({"fill", "400", "55"})), 400);
}

// Ten thousand runs of the comb's middle row wait at once: a fill with the
// fixed ring of 8000 spans loses some and leaves the rest of the region
// unfilled.
TEST(GridHelperEngine, FloodFillOfAWideCombFillsAll) {
    JBTEST_REQUIRE_PYTHON("numpy scipy");
    EXPECT_EQ(CheckFills(GridOracle({"comb", "20001"})), 1);
}

TEST(GridHelperEngine, BoundsMatchNumpy) {
    JBTEST_REQUIRE_PYTHON("numpy");
    std::istringstream lines(GridOracle({"bounds", "200", "7"}));
    std::string head, values, expect;
    int checked = 0;
    while (std::getline(lines, head) && std::getline(lines, values) && std::getline(lines, expect)) {
        std::istringstream in(head);
        int32_t w, h;
        in >> w >> h;
        JBStrongPtr<RUDOGrid> grid = MakeGrid(w, h, ReadValues(values));
        // Taken before the bounds pass, to show below that computing bounds leaves the tiles as
        // they were.
        const std::vector<uint32_t> before = Tiles(*grid);
        const KESPGridHelper::CellBounds b = KESPGridHelper::ComputeBounds(*grid);
        // The bounds are compared as text, so the spacing and the word "empty" must be just what
        // the oracle prints. The corners of an empty result are not looked at.
        const std::string got = b.Empty() ? "empty"
                                          : std::to_string(b.x0) + " " + std::to_string(b.y0) + " " +
                                                std::to_string(b.x1) + " " + std::to_string(b.y1);
        EXPECT_EQ(got, expect) << head;
        EXPECT_EQ(Tiles(*grid), before);
        ++checked;
    }
    EXPECT_EQ(checked, 200);
}

// The fixture's grid belongs to the script global g, and the C++ pointer to it holds no reference.
// A test that set g to something else could leave the pointer dangling. The size 5 is repeated in
// Rows and Wall and must change together with setSize.
class GridHelperFaceTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORegisterLuaClasses<KESPGridHelper, RUDOGridSpace, RUDOGrid, RUDOLogMgr, RUDONode>();
        ASSERT_EQ(Run("g = RUDOGrid.new() g:setSize(5, 5)"), 0);
        grid = Global<RUDOGrid>("g");
        ASSERT_NE(grid, nullptr);
    }
    // The grid's values, one string per row.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < 5; ++y) {
            std::string row;
            for (int32_t x = 0; x < 5; ++x) row += std::to_string(grid->GetTile(x, y)) + (x < 4 ? " " : "");
            rows.push_back(row);
        }
        return rows;
    }
    // Column 2 becomes 1 from top to bottom, which cuts columns 0 and 1 off from columns 3 and 4.
    void Wall() {
        for (int32_t y = 0; y < 5; ++y) grid->SetTile(2, y, 1);
    }
    RUDOGrid* grid = nullptr;
};

TEST_F(GridHelperFaceTest, FillsThroughTheWallsGap) {
    Wall();
    // Script positions count from 1, so (1, 1) is tile (0, 0) here. The fill takes the ten tiles
    // left of the wall and stops there.
    ASSERT_EQ(Run("KESPGridHelper.floodFill(g, 1, 1, 7)"), 0);
    EXPECT_EQ(Rows(), std::vector<std::string>(5, "7 7 1 0 0"));
    // The gap gets the value of the left region, so the next fill takes it along: 10 + 1 = 11
    // tiles go back to 0. The last fill then passes through the gap and covers 11 + 10 = 21 tiles,
    // leaving the four other wall tiles at 1.
    grid->SetTile(2, 2, 7);
    ASSERT_EQ(Run("KESPGridHelper.floodFill(g, 1, 1, 0)"), 0);  // back to 0, now with a gap
    ASSERT_EQ(Run("KESPGridHelper.floodFill(g, 1, 1, 7)"), 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"7 7 1 7 7", "7 7 1 7 7", "7 7 7 7 7", "7 7 1 7 7", "7 7 1 7 7"}));
}

TEST_F(GridHelperFaceTest, ChessboardAndRefusedFills) {
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x) grid->SetTile(x, y, (x + y) & 1);
    const std::vector<std::string> board = Rows();
    struct Case {
        const char* code;
        // The calls run in order on one grid, and each call marked false is compared with the
        // first board. The one call that changes something must therefore stay last.
        bool changes;
    } const cases[] = {
        {"KESPGridHelper.floodFill(g, 0, 1, 9)", false}, {"KESPGridHelper.floodFill(g, 6, 1, 9)", false},
        {"KESPGridHelper.floodFill(g, 1, 0, 9)", false}, {"KESPGridHelper.floodFill(g, 1, 6, 9)", false},
        {"KESPGridHelper.floodFill(g, 1, 1, 0)", false}, {"KESPGridHelper.floodFill(1, 1, 1, 9)", false},
        {"KESPGridHelper.floodFill()", false},           {"KESPGridHelper.computeBounds(g)", false},
        {"KESPGridHelper.floodFill(g, 3, 3, 9)", true},
    };
    for (const Case& c : cases) {
        // Positions off the grid, a fill with the value already there, a wrong type and missing
        // arguments must all come back without a script error.
        ASSERT_EQ(Run(c.code), 0) << c.code;
        if (!c.changes) EXPECT_EQ(Rows(), board) << c.code;
    }
    // Only the seed changed: diagonal neighbours do not join.
    std::vector<std::string> one = board;
    // Script position (3, 3) is tile (2, 2), which was (2 + 2) & 1 = 0. Its four direct neighbours
    // are 1, so the region is that single tile.
    one[2] = "0 1 9 1 0";
    EXPECT_EQ(Rows(), one);
    // A hidden seed is never filled.
    grid->SetTile(0, 0, RUDOGrid::TILE_HIDE);
    // The seed (1, 1) is the tile (0, 0) hidden just above.
    ASSERT_EQ(Run("KESPGridHelper.floodFill(g, 1, 1, 4)"), 0);
    EXPECT_EQ(grid->GetTile(0, 0), RUDOGrid::TILE_HIDE);
}

TEST_F(GridHelperFaceTest, ReplaceComparesAllBitsAndReportsBadCasts) {
    grid->SetTile(0, 0, 5);
    // The flip bit makes this a different value from plain 5, so replacing 5 must pass it by.
    grid->SetTile(1, 0, 5 | RUDOGrid::TILE_X_FLIP);
    grid->SetTile(4, 4, 5);
    ASSERT_EQ(Run("KESPGridHelper.replace(g, 5, 6)"), 0);
    EXPECT_EQ(grid->GetTile(0, 0), 6u);
    EXPECT_EQ(grid->GetTile(1, 0), 5u | RUDOGrid::TILE_X_FLIP);
    EXPECT_EQ(grid->GetTile(4, 4), 6u);
    // The script function hands back no values at all, unlike the C++ ComputeBounds, which returns
    // the box.
    EXPECT_EQ(Number("return select('#', KESPGridHelper.computeBounds(g))"), 0);
    BeginCapture();
    // A node in place of the grid is reported in the log and not raised as an error, so the chunk
    // still ends with 0.
    ASSERT_EQ(Run("KESPGridHelper.replace(RUDONode.new(), 6, 1)"), 0);
    EXPECT_NE(EndCapture().find("Bad cast at position 1"), std::string::npos);
    EXPECT_EQ(grid->GetTile(0, 0), 6u);
}

}  // namespace
