// The stretch patch: the cells a nine-patch writes under a scaled prop with
// stretching on and off, uneven spans, UV rects by item, bounds, and the
// index checks of its script face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeckTestSupport.h"
#include "rudo-deck/RUDOStretchPatch2D.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace decktest;

namespace {

class StretchPatchTest : public DeckTest {
protected:
    void SetUp() override {
        DeckTest::SetUp();
        RUDORegisterLuaClass<RUDOStretchPatch2D>();
        patch = new RUDOStretchPatch2D();
        RUDOLuaState ls(L);
        ls.Push(static_cast<RUDOLuaObject*>(patch));
        lua_setglobal(L, "patch");
    }
    // The prop's model-to-world scale (world-to-clip stays the identity, so
    // the written positions are world positions).
    void Scale(float sx, float sy) {
        JBMatrix4x4 m;
        m.Ident();
        m.m[0] = sx;
        m.m[5] = sy;
        state->SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, m);
    }
    // The distinct x (or y) edges of the cells written, in order.
    static std::vector<float> Edges(const Written& w, bool x) {
        std::vector<float> out;
        for (const Vertex& v : w.vertices) {
            const float e = x ? v.x : v.y;
            bool seen = false;
            for (float o : out) seen = seen || std::fabs(o - e) < 1e-4f;
            if (!seen) out.push_back(e);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    RUDOStretchPatch2D* patch = nullptr;
};

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << i;
}

}  // namespace

TEST_F(StretchPatchTest, NinePatchCellsUnderScaledProps) {
    ASSERT_EQ(Run("patch:ninePatch() patch:setRect(-50, -50, 50, 50)"), 0);
    struct Case {
        const char* name;
        float factor, scale;
        std::vector<float> edges;
    };
    const std::vector<Case> cases = {
        // Borders keep 25 units, the middle takes the rest of 200.
        {"stretched to 2", 1.0f, 2.0f, {-100, -75, 75, 100}},
        // Smaller than the model: every span shrinks alike (borders 12.5).
        {"shrunk to 0.5", 1.0f, 0.5f, {-25, -12.5f, 12.5f, 25}},
        // Stretching off: the whole patch scales, borders too.
        {"factor 0 at 2", 0.0f, 2.0f, {-100, -50, 50, 100}},
        {"unscaled", 1.0f, 1.0f, {-50, -25, 25, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        patch->mStretchFactor = c.factor;
        Scale(c.scale, c.scale);
        patch->Draw(0);
        Written w = Flush();
        ASSERT_EQ(w.vertices.size(), 9u * 4u);
        ExpectNear(Edges(w, true), c.edges);
        ExpectNear(Edges(w, false), c.edges);
    }
}

TEST_F(StretchPatchTest, UnevenSpansShareTheGrowthByTheirPercents) {
    // Columns 0.1 fixed, 0.2 stretching, 0.3 stretching, 0.4 fixed over a
    // rect 100 wide drawn 300 wide: fixed spans stay 10 and 40, the
    // stretching ones share 250 as 2 : 3 (100 and 150). One row of 1.0
    // stretching, 10 high, drawn at 3: 30.
    ASSERT_EQ(Run("patch:reserveColumns(4) patch:setColumn(1, 0.1, false) patch:setColumn(2, 0.2, true)"
                  "patch:setColumn(3, 0.3, true) patch:setColumn(4, 0.4, false)"
                  "patch:reserveRows(1) patch:setRow(1, 1.0, true) patch:setRect(0, 0, 100, 10)"),
              0);
    Scale(3.0f, 3.0f);
    patch->Draw(0);
    Written w = Flush();
    ASSERT_EQ(w.vertices.size(), 4u * 4u);
    ExpectNear(Edges(w, true), {0, 10, 110, 260, 300});
    ExpectNear(Edges(w, false), {0, 30});
    // The UVs follow the percents, not the sizes: the default rect from v = 1 down.
    EXPECT_NEAR(w.vertices[4 + 3].u, 0.1f, 1e-6f);  // corner 3 of cell 1: (x0, y0)
    EXPECT_NEAR(w.vertices[4 + 3].v, 1.0f, 1e-6f);
    EXPECT_NEAR(w.vertices[4 + 1].u, 0.3f, 1e-6f);  // corner 1: (x1, y1)
    EXPECT_NEAR(w.vertices[4 + 1].v, 0.0f, 1e-6f);
}

TEST_F(StretchPatchTest, DegenerateRectsAndPatchesWithoutStretchingSpansStayFinite) {
    ASSERT_EQ(Run("patch:reserveColumns(2) patch:setColumn(1, 0.5, false) patch:setColumn(2, 0.5, false)"
                  "patch:reserveRows(1) patch:setRow(1, 1, false) patch:setRect(0, 0, 0, 10)"),
              0);
    Scale(2.0f, 2.0f);
    patch->Draw(0);
    Written w = Flush();
    ASSERT_EQ(w.vertices.size(), 8u);
    for (const Vertex& v : w.vertices) {
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        EXPECT_EQ(v.x, 0.0f);
    }
    // No stretching row: the one row grows like a plain scale.
    ExpectNear(Edges(w, false), {0, 20});
}

TEST_F(StretchPatchTest, ItemsTakeTheirUVRectAndMaterialAndBoundsAreTheRect) {
    DeckCountingBatch* batch = new DeckCountingBatch();
    patch->SetParentMaterialBatch(batch);
    ASSERT_EQ(Run("patch:reserveRows(1) patch:setRow(1, 1, false) patch:reserveColumns(1) patch:setColumn(1, 1, false)"
                  "patch:setRect(0, 0, 1, 1) patch:reserveUVRects(2) patch:setUVRect(2, 0.5, 0.5, 1, 1)"),
              0);
    const float wantU[3] = {0.0f, 0.5f, 0.0f};  // corner 0's u: item 2 wraps to the first rect
    for (uint32_t item = 0; item < 3; ++item) {
        patch->Draw(item);
        Written w = Flush();
        ASSERT_EQ(w.vertices.size(), 4u) << item;
        EXPECT_FLOAT_EQ(w.vertices[0].u, wantU[item]) << item;
    }
    EXPECT_EQ(batch->asked, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(String("return table.concat({patch:getBounds(7)}, ' ')"), "0 0 0 1 1 0");
    EXPECT_EQ(patch->GetBounds().mStatus, JBBounds::BOUNDS_OK);
    JBMetaVec2D<float> p;
    p.Init(0.5f, 0.5f);
    EXPECT_FALSE(patch->InsideItem(0, p));
    ASSERT_EQ(Run("patch:setRect(0, 0, 0, 0)"), 0);
    EXPECT_EQ(patch->GetBounds(3u).mStatus, JBBounds::BOUNDS_EMPTY);
}

TEST_F(StretchPatchTest, SettersOutsideTheirArraysLogAndChangeNothing) {
    BeginCapture();
    ASSERT_EQ(Run("patch:setRow(1, 0.5, true)"), 0);
    ASSERT_EQ(Run("patch:reserveColumns(2) patch:setColumn(3, 0.5, true) patch:setColumn(0, 0.5, true)"), 0);
    ASSERT_EQ(Run("patch:reserveUVRects(1) patch:setUVRect(2, 1, 1, 1, 1)"), 0);
    const std::string log = EndCapture();
    EXPECT_NE(log.find("Nothing reserved"), std::string::npos) << log;
    EXPECT_NE(log.find("Index 3 is out of acceptable range [1, 2]"), std::string::npos) << log;
    EXPECT_NE(log.find("Index 2 is out of acceptable range [1, 1]"), std::string::npos) << log;
    EXPECT_EQ(patch->mRows.Size(), 0u);
    EXPECT_EQ(patch->mColumns[0].mPercent, 0.0f);
    EXPECT_EQ(patch->mColumns[1].mPercent, 0.0f);
    EXPECT_EQ(patch->mUVRects[0].xMin, 0.0f);
    EXPECT_EQ(patch->mUVRects[0].yMin, 1.0f);
}
