// The masked sprite deck with its instances (groups, masks copied from a
// source one level deep, material look-ups of skipped sprites) and the
// geometry deck (its primitives' vertices, colours multiplied into the pen
// colour, bounds and the item setters' index rules).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DeckPrimsSupport.h"
#include "rudo-deck/RUDOGeometry2DDeck.h"
#include "rudo-deck/RUDOMaskedSpriteDeck2D.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-render/RUDODraw.h"

using namespace decktest;

namespace {

class MaskedGeometryTest : public DeckPrimsTest {
protected:
    void SetUp() override {
        DeckPrimsTest::SetUp();
        RUDODraw::Affirm();
        RUDOVertexFormatMgr::Affirm();
        // The built-in shaders, so that the drawer can bind the line shader.
        testing::internal::CaptureStdout();
        mgr->OnContextDetected();
        testing::internal::GetCapturedStdout();
        state->ResetState();
        state->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
        Prims<Vertex>();
        RUDORegisterLuaClasses<RUDOMaskedSpriteDeck2D, RUDOMaskedSpriteDeck2DInstance, RUDOGeometry2DDeck>();
        batchObject = new DeckCountingBatch();
        batchObject->Retain();
        // Six sprites over quads 0-5 (quad q at x = 10 q), in groups 0, 3, 67, 131, 195, 5.
        ASSERT_EQ(Run("deck = RUDOMaskedSpriteDeck2D.new() deck:reserveSprites(6)"
                      "for q = 0, 5 do deck:setRect(q + 1, 10 * q, 0, 10 * q + 1, 1) end "
                      "local groups = {0, 3, 67, 131, 195, 5} "
                      "for s = 1, 6 do deck:setSprite(s, 1, s, 1, groups[s]) end "
                      "deck:reserveSpriteLists(1) deck:setSpriteList(1, 1, 6)"
                      "a = RUDOMaskedSpriteDeck2DInstance.new() a:setDeck(deck)"
                      "b = RUDOMaskedSpriteDeck2DInstance.new() b:setDeck(deck)"
                      "c = RUDOMaskedSpriteDeck2DInstance.new() c:setDeck(deck)"),
                  0);
        deck = Global<RUDOMaskedSpriteDeck2D>("deck");
        ASSERT_NE(deck, nullptr);
        deck->SetParentMaterialBatch(batchObject);
    }
    void TearDown() override {
        batchObject->Release();
        DeckPrimsTest::TearDown();
    }
    std::vector<int> DrawnBy(const char* name) {
        Global<RUDODeck>(name)->Draw(0);
        Written w;
        for (const Prim<Vertex>& p : Prims<Vertex>())
            w.vertices.insert(w.vertices.end(), p.vertices.begin(), p.vertices.end());
        return QuadsDrawn(w);
    }
    RUDOMaskedSpriteDeck2D* deck = nullptr;
    DeckCountingBatch* batchObject = nullptr;
};

}  // namespace

TEST_F(MaskedGeometryTest, MasksSkipTheirGroupsModulo64) {
    EXPECT_EQ(DrawnBy("deck"), (std::vector<int>{0, 1, 2, 3, 4, 5}));  // drawn directly: every sprite
    EXPECT_EQ(DrawnBy("a"), (std::vector<int>{0, 1, 2, 3, 4, 5}));     // a new instance masks nothing
    ASSERT_EQ(Run("a:setMask(3, true)"), 0);
    EXPECT_EQ(DrawnBy("a"), (std::vector<int>{0, 5}));  // groups 3, 67, 131, 195 gone
    ASSERT_EQ(Run("a:setMask(67, false) a:setMask(64 + 5, true)"), 0);
    EXPECT_EQ(DrawnBy("a"), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Global<RUDOMaskedSpriteDeck2DInstance>("a")->mMask, uint64_t{1} << 5);
}

TEST_F(MaskedGeometryTest, GroupsAreBytesAndReserveClearsThem) {
    ASSERT_EQ(Run("deck:setSprite(2, 1, 2, 1, 260)"), 0);
    EXPECT_EQ(deck->mMaskGroups[1], 4u);
    // A sprite past the reserved ones grows the sprites but keeps no group.
    ASSERT_EQ(Run("deck:setSprite(8, 1, 1, 1, 9)"), 0);
    EXPECT_EQ(deck->mSprites.Size(), 8u);
    EXPECT_EQ(deck->mMaskGroups.Size(), 6u);
    // Index 0 would name sprite 2^32 - 1 and grow the sprites past any memory: refused and logged.
    BeginCapture();
    ASSERT_EQ(Run("deck:setSprite(0, 1, 1, 1, 3)"), 0);
    const std::string log = EndCapture();
    EXPECT_NE(log.find("out of range"), std::string::npos) << log;
    EXPECT_EQ(deck->mSprites.Size(), 8u);
    ASSERT_EQ(Run("deck:reserveSprites(4)"), 0);
    ASSERT_EQ(deck->mMaskGroups.Size(), 4u);
    for (uint64_t i = 0; i < 4; ++i) EXPECT_EQ(deck->mMaskGroups[i], 0u) << i;
    ASSERT_EQ(Run("deck:setZOffsetUnit(0.5)"), 0);
    EXPECT_FLOAT_EQ(deck->mZOffsetUnit, 0.5f);
}

TEST_F(MaskedGeometryTest, SourcesLendTheirOwnMaskOneLevelDeep) {
    ASSERT_EQ(
        Run("a:setMask(5, true) b:setMask(3, true) c:setMask(0, true) a:setSourceInstance(b) b:setSourceInstance(c)"),
        0);
    EXPECT_EQ(DrawnBy("a"), (std::vector<int>{0, 5}));  // b's own mask, not c's
    ASSERT_EQ(Run("a:setCopyMask(false)"), 0);
    EXPECT_EQ(DrawnBy("a"), (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_EQ(Run("a:setCopyMask(true) a:setSourceInstance(nil)"), 0);
    EXPECT_EQ(DrawnBy("a"), (std::vector<int>{0, 1, 2, 3, 4}));
    // A source's change shows in the copy at the next draw.
    ASSERT_EQ(Run("a:setSourceInstance(b) b:setMask(3, false)"), 0);
    EXPECT_EQ(DrawnBy("a"), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(MaskedGeometryTest, SkippedSpritesLookNoMaterialUp) {
    // Sprites with materials 0, 1, 0, the middle one masked: one look-up.
    ASSERT_EQ(Run("deck:setSprite(1, 1, 1, 1, 0) deck:setSprite(2, 1, 2, 2, 1) deck:setSprite(3, 1, 3, 1, 0)"
                  "deck:setSpriteList(1, 1, 3) a:setMask(1, true)"),
              0);
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    const uint32_t depth = materials->GetDepth();
    EXPECT_EQ(DrawnBy("a"), (std::vector<int>{0, 2}));
    EXPECT_EQ(batchObject->asked, std::vector<uint32_t>{0});
    // Everything masked: the run's frame still comes and goes, nothing drawn.
    ASSERT_EQ(Run("a:setMask(0, true)"), 0);
    batchObject->asked.clear();
    Global<RUDODeck>("a")->Draw(0);
    EXPECT_TRUE(Prims<Vertex>().empty());
    EXPECT_TRUE(batchObject->asked.empty());
    EXPECT_EQ(materials->GetDepth(), depth);
}

TEST_F(MaskedGeometryTest, OnlyMaskedSpriteDecksGoIntoAnInstance) {
    BeginCapture();
    ASSERT_EQ(Run("plain = RUDOSpriteDeck2D.new() a:setDeck(plain)"), 0);
    const std::string log = EndCapture();
    EXPECT_NE(log.find("Bad cast at position 2"), std::string::npos) << log;
    EXPECT_EQ(Global<RUDOMaskedSpriteDeck2DInstance>("a")->GetDeck(), nullptr);
    EXPECT_TRUE(DrawnBy("a").empty());
    ASSERT_EQ(Run("a:setDeck(deck) a:setDeck()"), 0);
    EXPECT_EQ(Global<RUDOMaskedSpriteDeck2DInstance>("a")->GetDeck(), nullptr);
    // Bounds pass through to the wrapped deck.
    ASSERT_EQ(Run("b:setDeck(deck)"), 0);
    EXPECT_EQ(String("return table.concat({b:getBounds(1)}, ' ')"), "0 0 0 51 1 0");
}

// --- geometry deck -------------------------------------------------------------

TEST_F(MaskedGeometryTest, GeometryItemsDrawTheirShapesInThePenTimesTheirColour) {
    ASSERT_EQ(Run("g = RUDOGeometry2DDeck.new() g:reserve(3) g:setCircleItem(1, 0, 0, 10)"
                  "g:setFilledRectItem(2, 0, 0, 4, 2, 1, 0, 0, 1) g:setFilledCircleItem(3, 5, 5, 2, 0.5, 1, 1, 1)"),
              0);
    RUDOGeometry2DDeck* g = Global<RUDOGeometry2DDeck>("g");
    state->SetPenColor(1.0f, 0.5f, 1.0f, 1.0f);
    // Item 0 (and 3, 6 ...): a white 32-segment outline of radius 10, in the pen colour.
    g->Draw(3);
    std::vector<Prim<ColorVertex>> prims = Prims<ColorVertex>();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].type, uint32_t(JGL_PRIM_LINES));
    ASSERT_EQ(prims[0].vertices.size(), 64u);
    for (const ColorVertex& v : prims[0].vertices) {
        EXPECT_NEAR(std::hypot(v.x, v.y), 10.0, 1e-4);
        EXPECT_EQ(v.rgba, 0xFFFF7FFFu);
    }
    EXPECT_FLOAT_EQ(state->GetPending().mPenWidth, 1.0f);
    // Item 1: a red rectangle (0, 0)-(4, 2): two triangles.
    g->Draw(1);
    prims = Prims<ColorVertex>();
    ASSERT_EQ(prims.size(), 1u);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const ColorVertex& v : prims[0].vertices) {
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        EXPECT_EQ(v.rgba, 0xFF0000FFu);
    }
    EXPECT_EQ((std::vector<float>{x0, y0, x1, y1}), (std::vector<float>{0, 0, 4, 2}));
    // Item 2 coloured (0.5, 1, 1, 1) under the pen (1, 0.5, 1, 1): (0.5, 0.5, 1, 1); the pen comes back.
    g->Draw(2);
    prims = Prims<ColorVertex>();
    ASSERT_FALSE(prims.empty());
    EXPECT_EQ(prims[0].vertices[0].rgba, 0xFFFF7F7Fu);
    EXPECT_EQ(prims[0].vertices.size(), 3u * 32u);  // 32 triangles
    EXPECT_EQ(state->GetFinalColor32(), 0xFFFF7FFFu);
}

TEST_F(MaskedGeometryTest, GeometryFillPenWidthAndEmptyEntries) {
    ASSERT_EQ(Run("g = RUDOGeometry2DDeck.new() g:reserve(3) g:setCircleItem(1, 0, 0, 10)"
                  "g:setItemFilled(1, true) g:setItemPenWidth(1, 3)"),
              0);
    RUDOGeometry2DDeck* g = Global<RUDOGeometry2DDeck>("g");
    g->Draw(0);
    std::vector<Prim<ColorVertex>> prims = Prims<ColorVertex>();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].type, uint32_t(JGL_PRIM_TRIANGLES));
    ASSERT_EQ(Run("g:setItemFilled(1, false)"), 0);
    g->Draw(0);
    prims = Prims<ColorVertex>();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].type, uint32_t(JGL_PRIM_LINES));
    EXPECT_FLOAT_EQ(state->GetPending().mPenWidth, 3.0f);  // and it stays after the item
    // Item 5 of 3 is item 2, never set: nothing; nor for a deck without items.
    g->Draw(5);
    EXPECT_TRUE(Prims<ColorVertex>().empty());
    ASSERT_EQ(Run("e = RUDOGeometry2DDeck.new()"), 0);
    Global<RUDOGeometry2DDeck>("e")->Draw(0);
    EXPECT_TRUE(Prims<ColorVertex>().empty());
}

TEST_F(MaskedGeometryTest, GeometryBoundsAndIndicesOutsideTheItems) {
    ASSERT_EQ(Run("g = RUDOGeometry2DDeck.new() g:reserve(3) g:setCircleItem(1, 0, 0, 10) g:setRect(-1, -2, 3, 4)"
                  "g:setRectItem(4, 0, 0, 1, 1) g:setCircleItem(0, 0, 0, 1) g:setItemColor(4, 0, 0, 0, 0)"),
              0);
    RUDOGeometry2DDeck* g = Global<RUDOGeometry2DDeck>("g");
    EXPECT_EQ(String("return table.concat({g:getBounds(1)}, ' ')"), "-10 -10 0 10 10 0");
    EXPECT_EQ(String("return table.concat({g:getBounds(2)}, ' ')"), "0 0 0 0 0 0");   // empty entry
    EXPECT_EQ(String("return table.concat({g:getBounds()}, ' ')"), "-1 -2 0 3 4 0");  // the rect, not the items
    EXPECT_EQ(g->GetItem(1), nullptr);
    EXPECT_EQ(g->GetItem(2), nullptr);
    ASSERT_EQ(Run("g:setItemColor(1, 0, 1, 0, 1)"), 0);
    EXPECT_FLOAT_EQ(g->GetItem(0)->mColor.mR, 0.0f);
    const RUDOGeometry2DDeckPrim* circle = g->GetItem(0);
    JBMetaVec2D<float> in, out;
    in.Init(6, 8);
    out.Init(6, 8.1f);
    EXPECT_TRUE(circle->Contains(in));
    EXPECT_FALSE(circle->Contains(out));
    // "reserve" frees what it drops (the address sanitizer sees the leak otherwise).
    ASSERT_EQ(Run("g:reserve(1)"), 0);
    EXPECT_EQ(g->GetItem(0), nullptr);
}
