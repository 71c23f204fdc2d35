// The deck contract and the sprite deck: the item rule (remainders of the
// 0-based index, lists wrapping over the sprites, the default quad), the
// vertices and indices one quad writes, material look-ups per run of
// sprites, bounds and point tests, the one-quad deck made of a texture, and
// the script face with its argument forms and bad indices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeckTestSupport.h"
#include "rudo-deck/RUDOTexturedQuad.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOTransform.h"

using namespace decktest;

namespace {

// A deck that keeps the base behaviour except for one item box, and
// remembers the indices asked for.
class ProbeDeck : public RUDODeck {
public:
    // The class needs its script factory and face so that it can be pushed to Lua and called there
    // like other decks.
    RUDO_LUA_FACTORY_CLASS(ProbeDeck)
    ProbeDeck() { JB_RTTI_INIT(RUDODeck); }
    void Draw(uint32_t index) override { drawn.push_back(index); }
    // Overriding this form hides the base class's other GetBounds by name, so the
    // using-declaration below is needed to keep the call without an index. A test fills "box"
    // first and gets it back for whichever index it asks.
    JBBounds GetBounds(uint32_t index) override {
        asked.push_back(index);
        return box;
    }
    using RUDODeck::GetBounds;
    std::vector<uint32_t> drawn, asked;
    JBBounds box;
};

}  // namespace

// The face adds no methods of its own. The draw and getBounds that scripts call on a probe are
// those of the base deck, which is what these tests are after.
RUDO_LUA_FACE(ProbeDeck) {}

namespace {

// A new sprite deck with a counting batch attached, and no quads, sprites or lists. The fixture
// holds a reference to both objects and gives them back in TearDown, so a test can hand either one
// to a script and still use its pointer afterwards.
class SpriteDeckTest : public DeckTest {
protected:
    void SetUp() override {
        DeckTest::SetUp();
        deck = new RUDOSpriteDeck2D();
        deck->Retain();
        batchObject = new DeckCountingBatch();
        batchObject->Retain();
        deck->SetParentMaterialBatch(batchObject);
    }
    void TearDown() override {
        deck->Release();
        batchObject->Release();
        DeckTest::TearDown();
    }
    RUDOSpriteDeck2D* deck = nullptr;
    DeckCountingBatch* batchObject = nullptr;
    // The list grows over all draws of a test and nothing here empties it, so an expected value
    // has to name each look-up made since SetUp.
    std::vector<uint32_t>& Asked() { return batchObject->asked; }
};

}  // namespace

// The UV rectangle (0, 1, 1, 0) has its V upside down, so the upper corners get V 0 and the lower
// ones V 1, and the texture stands upright with y pointing up. The indices make two triangles that
// share the diagonal from corner 0 to corner 2, both turning the same way.
TEST_F(SpriteDeckTest, OneQuadWritesItsCornersUVsColourAndTwoTriangles) {
    state->SetPenColor(1.0f, 0.0f, 0.0f, 1.0f);
    deck->Draw(0);  // a new deck: the default quad
    Written w = Flush();
    ASSERT_EQ(w.vertices.size(), 4u);
    // Corner order (x0, y1), (x1, y1), (x1, y0), (x0, y0) of the rectangle
    // (-0.5, -0.5, 0.5, 0.5), UVs from (0, 1, 1, 0) in the same order.
    const float want[4][4] = {{-0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 1, 0}, {0.5f, -0.5f, 1, 1}, {-0.5f, -0.5f, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(w.vertices[i].x, want[i][0]);
        EXPECT_FLOAT_EQ(w.vertices[i].y, want[i][1]);
        EXPECT_FLOAT_EQ(w.vertices[i].z, 0.0f);
        EXPECT_FLOAT_EQ(w.vertices[i].w, 1.0f);
        EXPECT_FLOAT_EQ(w.vertices[i].u, want[i][2]);
        EXPECT_FLOAT_EQ(w.vertices[i].v, want[i][3]);
        EXPECT_EQ(w.vertices[i].rgba, 0xFF0000FFu);  // red lowest, alpha highest
    }
    EXPECT_EQ(w.indices, (std::vector<uint16_t>{0, 3, 2, 0, 2, 1}));
    EXPECT_EQ(Asked(), std::vector<uint32_t>{0});  // material 0
}

TEST_F(SpriteDeckTest, ItemsMapOntoListsSpritesAndQuadsByRemainder) {
    struct Case {
        const char* name;
        int quads, sprites;
        std::vector<RUDOSpriteList> lists;
        uint32_t item;
        std::vector<int> drawn;
    };
    // The index goes to the lists if there are any, otherwise to the sprites, otherwise to the
    // quads, as a remainder of their number. Item 5 of three quads is 2, and item 3 of two lists
    // is list 1, which runs over sprites 3 and 4. Inside a list the sprite number wraps too: base
    // 4 with size 3 over five sprites gives 4, 0, 1. 4294967295 is what 0 less 1 becomes in 32
    // unsigned bits, and as it divides by 3 it lands on item 0.
    const std::vector<Case> cases = {
        {"no quads: the default quad", 0, 0, {}, 7, {0}},  // x -0.5 reads as quad 0
        {"three quads, item 5", 3, 0, {}, 5, {2}},
        {"prop index 0 over three quads", 3, 0, {}, 4294967295u, {0}},
        {"five sprites, item 7", 5, 5, {}, 7, {2}},
        {"prop index 0 over three sprites", 3, 3, {}, 4294967295u, {0}},
        {"lists wrap: item 3 of two", 5, 5, {{0, 1}, {3, 2}}, 3, {3, 4}},
        {"list base 4 size 3 over 5 sprites", 5, 5, {{4, 3}}, 0, {4, 0, 1}},
        {"list of size 0 draws nothing", 5, 5, {{1, 0}}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RUDOSpriteDeck2D* d = new RUDOSpriteDeck2D();
        d->Retain();
        for (int q = 0; q < c.quads; ++q) d->SetQuad(static_cast<uint32_t>(q), FixtureQuad(q));
        // The arguments are the sprite, its UV quad, its quad and its material, so sprite s draws
        // quad s. The calls that fill the deck are skipped where a count is 0, which leaves the
        // fallbacks of an empty deck in place.
        for (int s = 0; s < c.sprites; ++s) d->SetSprite(static_cast<uint32_t>(s), 0, static_cast<uint32_t>(s), 0);
        for (size_t l = 0; l < c.lists.size(); ++l)
            d->SetSpriteList(static_cast<uint32_t>(l), c.lists[l].mBase, c.lists[l].mSize);
        d->Draw(c.item);
        // Fixture quads stand 10 units apart, so the x of a written quad tells which one it was.
        EXPECT_EQ(QuadsDrawn(Flush()), c.drawn);
        d->Release();
    }
}

TEST_F(SpriteDeckTest, AQuadWithoutItsUVQuadDrawsTheWholeTextureWithItsOwnMaterial) {
    for (int q = 0; q < 3; ++q) deck->SetQuad(static_cast<uint32_t>(q), FixtureQuad(q));
    JBQuad uv;
    uv.Init(0.25f, 0.25f, 0.5f, 0.5f);
    deck->SetUVQuad(0, uv);
    // Item 5 of three quads is quad 2, which has no UV quad: only number 0 was set. It falls back
    // to the whole texture and does not borrow UV quad 0. The material asked for is the quad's
    // number 2, not the item's 5.
    deck->Draw(5);
    Written w = Flush();
    ASSERT_EQ(w.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(w.vertices[0].x, 20.0f);
    EXPECT_FLOAT_EQ(w.vertices[0].u, 0.0f);
    EXPECT_FLOAT_EQ(w.vertices[0].v, 0.0f);
    EXPECT_FLOAT_EQ(w.vertices[2].u, 1.0f);
    EXPECT_FLOAT_EQ(w.vertices[2].v, 1.0f);
    EXPECT_EQ(Asked(), std::vector<uint32_t>{2});
    // Item 3 is quad 0, with UV quad 0.
    deck->Draw(3);
    w = Flush();
    ASSERT_EQ(w.vertices.size(), 4u);
    // The first corner written is (x0, y1), so it takes the lower U 0.25 and the upper V 0.5.
    EXPECT_FLOAT_EQ(w.vertices[0].u, 0.25f);
    EXPECT_FLOAT_EQ(w.vertices[0].v, 0.5f);
}

TEST_F(SpriteDeckTest, AMaterialIsLookedUpOnlyWhenTheRunChangesIt) {
    for (int q = 0; q < 3; ++q) deck->SetQuad(static_cast<uint32_t>(q), FixtureQuad(q));
    deck->SetSprite(0, 0, 0, 0);
    deck->SetSprite(1, 0, 1, 0);
    // Sprites 0 and 1 share material 0 and this one changes to material 1, so three sprites cost
    // two look-ups. The order of a list therefore decides how many there are.
    deck->SetSprite(2, 0, 2, 1);
    deck->SetSpriteList(0, 0, 3);
    const uint32_t depth = RUDOMaterialMgr::Get()->GetDepth();
    deck->Draw(0);
    EXPECT_EQ(Asked(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(QuadsDrawn(Flush()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(RUDOMaterialMgr::Get()->GetDepth(), depth);  // every frame popped
}

TEST_F(SpriteDeckTest, SpritesNamingMissingQuadsAreSkippedAndMissingUVQuadsDrawTheWholeTexture) {
    deck->SetQuad(0, FixtureQuad(0));
    deck->SetQuad(1, FixtureQuad(1));
    deck->SetSprite(0, 0, 1, 0);
    deck->SetSprite(1, 7, 0, 0);           // no UV quad 7
    // A script's quad 0 arrives as this number after taking away 1. Quad numbers inside a sprite
    // do not wrap as item indices do, so the sprite is skipped while the others in its list are
    // still drawn.
    deck->SetSprite(2, 0, 4294967295u, 0);  // "setSprite" with quad 0
    deck->SetSpriteList(0, 0, 3);
    deck->Draw(0);
    Written w = Flush();
    EXPECT_EQ(QuadsDrawn(w), (std::vector<int>{1, 0}));
    ASSERT_EQ(w.vertices.size(), 8u);
    // Vertices 4 to 7 belong to the second sprite drawn. Its UV quad does not exist, so its U runs
    // from 0 to 1.
    EXPECT_FLOAT_EQ(w.vertices[4].u, 0.0f);
    EXPECT_FLOAT_EQ(w.vertices[6].u, 1.0f);
    // Bounds take the sprites that have quads.
    JBBounds b = deck->GetBounds(0u);
    EXPECT_EQ(b.mStatus, JBBounds::BOUNDS_OK);
    EXPECT_FLOAT_EQ(b.mBox.mMin.x, 0.0f);
    // Quad 0 spans x from 0 to 1 and quad 1 from 10 to 11. The skipped sprite adds nothing to the
    // box.
    EXPECT_FLOAT_EQ(b.mBox.mMax.x, 11.0f);
}

TEST_F(SpriteDeckTest, BoundsOfTheDeckAndOfItems) {
    // A new deck: no whole-deck bounds, the half-unit square per item.
    JBBounds whole = deck->GetBounds();
    // The two forms differ on an empty deck: there is no stored quad to measure for the whole
    // deck, while an item would draw the default quad and so reports that quad's box.
    EXPECT_EQ(whole.mStatus, JBBounds::BOUNDS_EMPTY);
    JBBounds item = deck->GetBounds(3u);
    EXPECT_EQ(item.mStatus, JBBounds::BOUNDS_OK);
    EXPECT_FLOAT_EQ(item.mBox.mMin.x, -0.5f);
    EXPECT_FLOAT_EQ(item.mBox.mMax.y, 0.5f);
    EXPECT_FLOAT_EQ(item.mBox.mMax.z, 0.0f);

    // One quad of a single point: the deck's box is still status 2, the item's 0.
    JBQuad point;
    point.Init(3.0f, 4.0f, 3.0f, 4.0f);
    // A box without any extent counts as empty for an item, yet the whole deck still reports a
    // valid box as soon as it holds a quad.
    deck->SetQuad(0, point);
    EXPECT_EQ(deck->GetBounds().mStatus, JBBounds::BOUNDS_OK);
    EXPECT_EQ(deck->GetBounds(0u).mStatus, JBBounds::BOUNDS_EMPTY);

    // Quads spread out: the deck's box covers all; a list's box grows by each sprite.
    deck->SetQuad(0, FixtureQuad(0));
    deck->SetQuad(1, FixtureQuad(1));
    JBQuad tall;
    tall.Init(-2.0f, -5.0f, -1.0f, 7.0f);
    deck->SetQuad(2, tall);
    whole = deck->GetBounds();
    EXPECT_FLOAT_EQ(whole.mBox.mMin.x, -2.0f);
    EXPECT_FLOAT_EQ(whole.mBox.mMax.x, 11.0f);
    EXPECT_FLOAT_EQ(whole.mBox.mMin.y, -5.0f);
    EXPECT_FLOAT_EQ(whole.mBox.mMax.y, 7.0f);
    // The deck's box was asked for just above and the mark is still set, so reading the bounds
    // does not clear it.
    EXPECT_TRUE(deck->IsBoundsDirty());
    deck->SetSprite(0, 0, 1, 0);
    deck->SetSprite(1, 0, 2, 0);
    deck->SetSpriteList(0, 0, 2);
    deck->SetSpriteList(1, 0, 0);
    // Once there are lists the index picks a list. List 0 joins quad 1, x from 10 to 11, with the
    // tall quad, x from -2 to -1, and quad 0 is not part of it.
    item = deck->GetBounds(0u);
    EXPECT_FLOAT_EQ(item.mBox.mMin.x, -2.0f);
    EXPECT_FLOAT_EQ(item.mBox.mMax.x, 11.0f);
    EXPECT_FLOAT_EQ(item.mBox.mMin.y, -5.0f);
    // An empty run: the zero box.
    item = deck->GetBounds(1u);
    EXPECT_EQ(item.mStatus, JBBounds::BOUNDS_EMPTY);
    EXPECT_FLOAT_EQ(item.mBox.mMax.x, 0.0f);
}

// The sprite deck does not use its item box here: a point far outside the half-unit quad still
// counts as inside, and only a z off the plane is turned down. A caller that needs the exact
// rectangle cannot rely on these tests.
TEST_F(SpriteDeckTest, PointTestsAnswerTrueInThePlaneOnly) {
    JBMetaVec2D<float> far;
    far.Init(1000.0f, -1000.0f);
    EXPECT_TRUE(deck->InsideItem(0, far));
    JBMetaVec3D<float> onPlane, off;
    onPlane.Init(1000.0f, 0.0f, 0.0f);
    off.Init(0.0f, 0.0f, 0.5f);
    EXPECT_TRUE(deck->Inside(0, onPlane, 2, 0.0f));
    EXPECT_FALSE(deck->Inside(0, off, 2, 0.0f));
}

TEST_F(SpriteDeckTest, TheBasePointTestsUseTheItemBox) {
    ProbeDeck* probe = new ProbeDeck();
    probe->Retain();
    probe->box.mBox.mMin.Init(0.0f, 0.0f, 0.0f);
    probe->box.mBox.mMax.Init(2.0f, 1.0f, 0.0f);
    probe->box.mStatus = JBBounds::BOUNDS_OK;
    struct Case {
        float x, y, z;
        bool in2D, in3D;
    };
    // The edges belong to the box, so (2, 1) and (0, 0) are inside. The point with z 0.1 separates
    // the two tests: the flat one does not see z, while the other finds it outside a box that has
    // no depth.
    const Case cases[] = {
        {1.5f, 0.5f, 0.0f, true, true},   {2.5f, 0.5f, 0.0f, false, false}, {0.5f, 1.5f, 0.0f, false, false},
        {2.0f, 1.0f, 0.0f, true, true},   {0.0f, 0.0f, 0.0f, true, true},   {1.0f, 0.5f, 0.1f, true, false},
        {-0.01f, 0.5f, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
        JBMetaVec2D<float> p2;
        p2.Init(c.x, c.y);
        JBMetaVec3D<float> p3;
        p3.Init(c.x, c.y, c.z);
        EXPECT_EQ(probe->InsideItem(4, p2), c.in2D);
        EXPECT_EQ(probe->Inside(4, p3, 1, 0.0f), c.in3D);
    }
    // Bounds of status 1 or 0 hold nothing.
    JBMetaVec2D<float> p;
    p.Init(1.0f, 0.5f);
    // The box itself is unchanged and holds the point, so the answer is decided by the status
    // alone. Even a deck that reports global bounds contains no point by this test.
    probe->box.mStatus = JBBounds::BOUNDS_GLOBAL;
    EXPECT_FALSE(probe->InsideItem(0, p));
    probe->box.mStatus = JBBounds::BOUNDS_EMPTY;
    EXPECT_FALSE(probe->InsideItem(0, p));
    probe->Release();
}

TEST_F(SpriteDeckTest, TheDeckScriptFaceDrawsTheNumberAndBoundsTheIndexLessOne) {
    RUDORegisterLuaClass<ProbeDeck>();
    ProbeDeck* probe = new ProbeDeck();
    probe->box.mBox.mMin.Init(1.0f, 2.0f, 3.0f);
    probe->box.mBox.mMax.Init(4.0f, 5.0f, 6.0f);
    probe->box.mStatus = JBBounds::BOUNDS_OK;
    RUDOLuaState ls(L);
    ls.Push(static_cast<RUDOLuaObject*>(probe));
    // The test takes no reference of its own, so the script global has to stay set for as long as
    // the probe is read through its pointer.
    lua_setglobal(L, "probe");
    ASSERT_EQ(Run("probe:draw() probe:draw(0) probe:draw(5)"), 0);
    // Draw passes its number on as it is, with 1 when none is given, while getBounds takes 1 away
    // first. The same script number therefore names different items in the two calls, and
    // getBounds(0) wraps round to 4294967295.
    EXPECT_EQ(probe->drawn, (std::vector<uint32_t>{1, 0, 5}));
    EXPECT_EQ(String("return table.concat({probe:getBounds(1)}, ' ')"), "1 2 3 4 5 6");
    EXPECT_EQ(String("return table.concat({probe:getBounds(0)}, ' ')"), "1 2 3 4 5 6");
    EXPECT_EQ(probe->asked, (std::vector<uint32_t>{0, 4294967295u}));
    // The whole deck keeps the base behaviour: six zeros, also for a non-number.
    EXPECT_EQ(String("return table.concat({probe:getBounds()}, ' ')"), "0 0 0 0 0 0");
    EXPECT_EQ(String("return table.concat({probe:getBounds('x')}, ' ')"), "0 0 0 0 0 0");
    // Not a deck: nothing.
    EXPECT_EQ(Number("return select('#', probe.getBounds(RUDOMaterialBatch.new(), 1))"), 0);
}

TEST_F(SpriteDeckTest, AffirmDeckKeepsDecksAndMakesOneQuadDecksOfTextures) {
    RUDOLuaState ls(L);
    // A deck stays itself.
    ls.Push(static_cast<RUDOLuaObject*>(deck));
    EXPECT_EQ(RUDODeck::AffirmDeck(ls, -1), deck);
    lua_pop(L, 1);
    // Neither a deck nor a texture source.
    lua_pushnumber(L, 3);
    EXPECT_EQ(RUDODeck::AffirmDeck(ls, -1), nullptr);
    lua_pop(L, 1);
    // An image of 63 x 64 pixels: a texture, and a deck of one 62-unit quad.
    RUDOImage* image = new RUDOImage();
    // The odd width shows the rounding: half of 63 is cut to 31, so the quad runs from -31 to 31
    // and is 62 wide, one less than the image. The even height of 64 gives the full -32 to 32.
    ASSERT_TRUE(image->Init(63, 64, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR));
    ls.Push(static_cast<RUDOLuaObject*>(image));
    RUDODeck* made = RUDODeck::AffirmDeck(ls, -1);
    lua_pop(L, 1);
    ASSERT_NE(made, nullptr);
    // The reference is taken before anything else is read from the new deck and given back at the
    // end. The image has already been popped, and the deck reaches it through its batch, material
    // 0 and that material's texture.
    made->Retain();
    RUDOSpriteDeck2D* sprites = AsType<RUDOSpriteDeck2D>(made);
    ASSERT_NE(sprites, nullptr);
    ASSERT_EQ(sprites->mQuads.Size(), 1u);
    const JBMetaRect<float> r = sprites->mQuads[0].GetBounds();
    EXPECT_EQ(r.xMin, -31.0f);
    EXPECT_EQ(r.yMin, -32.0f);
    EXPECT_EQ(r.xMax, 31.0f);
    EXPECT_EQ(r.yMax, 32.0f);
    ASSERT_NE(sprites->GetMaterialBatch(), nullptr);
    RUDOMaterial* m = sprites->GetMaterialBatch()->GetMaterial(0);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->mTexture.Get(), nullptr);
    RUDOTexture* texture = AsType<RUDOTexture>(m->mTexture.Get());
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->GetImage(), nullptr);
    EXPECT_EQ(texture->GetImage()->GetWidth(), 63u);
    made->Release();
}

TEST_F(SpriteDeckTest, TransformsMoveEveryQuadOrUVQuadByTheXYPart) {
    RUDORegisterLuaClass<RUDOTransform>();
    RUDOLuaState ls(L);
    ls.Push(static_cast<RUDOLuaObject*>(deck));
    lua_setglobal(L, "deck");
    ASSERT_EQ(Run("deck:setRect(-1, -1, 1, 1) deck:setRect(2, 0, 0, 1, 1) deck:setUVRect(0, 0, 1, 1)"
                  "t = RUDOTransform.new() t:setScl(2, 3) t:setLoc(10, 20)"),
              0);
    // The setRect calls have already marked the bounds, so the mark is cleared first. Otherwise
    // the check below would pass even if the transform did not set it.
    deck->ClearBoundsDirty();
    ASSERT_EQ(Run("deck:transform(t)"), 0);
    EXPECT_TRUE(deck->IsBoundsDirty());
    // Each x becomes 2x + 10 and each y becomes 3y + 20, so the corner (-1, 1) moves to (8, 23).
    // The UV quad keeps its values until transformUV is called, and that call applies the same
    // sums to it.
    EXPECT_EQ(String("return table.concat({deck:getQuad(1)}, ' ')"), "8 23 12 23 12 17 8 17");
    EXPECT_EQ(String("return table.concat({deck:getRect(2)}, ' ')"), "10 20 12 23");
    EXPECT_EQ(String("return table.concat({deck:getUVQuad(1)}, ' ')"), "0 1 1 1 1 0 0 0");
    ASSERT_EQ(Run("deck:transformUV(t)"), 0);
    EXPECT_EQ(String("return table.concat({deck:getUVRect(1)}, ' ')"), "10 20 12 23");
    // Not a transform: reported, nothing moved.
    BeginCapture();
    // Position 2 is the argument, as the deck itself is position 1 in a call with a colon. The
    // script carries on after the message, so Run still returns 0.
    ASSERT_EQ(Run("deck:transform(RUDOMaterialBatch.new())"), 0);
    const std::string log = EndCapture();
    EXPECT_NE(log.find("Bad cast at position 2"), std::string::npos) << log;
    EXPECT_EQ(String("return table.concat({deck:getQuad(1)}, ' ')"), "8 23 12 23 12 17 8 17");
}
