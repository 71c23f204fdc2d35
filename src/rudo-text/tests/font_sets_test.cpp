// Fonts against a fake reader: set lookups, queueing and the pending pass,
// the failed open, incremental and full kerning, the render listener,
// serialization, and the script face's argument rules.
#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"

using namespace fonttest;

// Runs RUDOFont against the fake reader, whose script face is defined here with an empty body.
// Most tests follow one path: AffirmGlyph or PreloadGlyphs puts codes on the pending list of a
// size's glyph set, and a pass over the pending glyphs opens the reader, measures, places and
// draws each glyph, adds kerning and moves it to the placed list. The tests then compare those
// lists, the glyph fields and the reader's own records. Metrics, pairs and flags have to be set
// before the pass that should see them.
RUDO_LUA_FACE(FakeFontReader) {}

namespace {

class FontSetsTest : public FontTest {};

}  // namespace

TEST_F(FontSetsTest, NearestSetLookups) {
    RUDOFont& f = *MakeFont();
    RUDOGlyphSet* twelve = &f.AffirmGlyphSet(12);
    // The pointer to the first set is still used after this call, so adding a set must not move
    // the ones already there.
    RUDOGlyphSet* twentyFour = &f.AffirmGlyphSet(24);
    EXPECT_EQ(f.mDefaultSize, 12);  // the first size affirmed
    const struct {
        float size;
        // The smallest distance wins and a tie goes to the smaller size: 18 is 6 away from both
        // and gives 12, while 19 is 7 from 12 but 5 from 24. Size 0 stands for the default, here
        // 12, and negative sizes are simply nearest to the smallest set.
        RUDOGlyphSet* want;
    } cases[] = {{12, twelve}, {24, twentyFour}, {18, twelve}, {19, twentyFour}, {-5, twelve},
                 {0, twelve},  {1, twelve},      {300, twentyFour}, {-30, twelve}};
    for (const auto& c : cases) EXPECT_EQ(f.GetGlyphSet(c.size), c.want) << "size " << c.size;
}

TEST_F(FontSetsTest, SizeZeroNeedsADefault) {
    RUDOFont& f = *MakeFont();
    EXPECT_EQ(f.GetGlyphSet(0), nullptr);
    EXPECT_EQ(f.GetGlyphSet(7), nullptr);  // no sets at all
    f.mDefaultSize = 16;
    // This lookup can create: 0 is replaced by the default of 16, and as no set exists, an empty
    // one is stored under the key 16.
    RUDOGlyphSet* made = f.GetGlyphSet(0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mSize, 0);  // created empty, its size not set
    EXPECT_EQ(f.mGlyphSets.count(16.0f), 1u);
}

TEST_F(FontSetsTest, AffirmingQueuesOnceAndOnlyWithADynamicCache) {
    RUDOFont& f = *MakeFont();
    f.AffirmGlyph(20, 'A');
    f.AffirmGlyph(20, 'A');
    // The first call made 20 the default size, so B joins the same set as A.
    f.AffirmGlyph(0, 'B');  // the default size, 20
    RUDOGlyphSet* set = f.GetGlyphSet(20);
    ASSERT_NE(set, nullptr);
    // New glyphs go to the head of the list, so the latest comes first; the repeated A was not
    // queued again.
    EXPECT_EQ(Codes(set->mPendingGlyphs), (std::vector<uint32_t>{'B', 'A'}));
    EXPECT_EQ(set->mGlyphMap.size(), 2u);

    // A static cache (or none) queues nothing.
    JBStrongPtr<RUDOStaticGlyphCache> fixed(new RUDOStaticGlyphCache());
    f.SetCache(fixed.Get());
    f.AffirmGlyph(20, 'C');
    f.SetCache(nullptr);
    f.AffirmGlyph(20, 'D');
    // C and D are not even entered in the glyph map, so they are not left behind as glyphs that no
    // pass would draw.
    EXPECT_EQ(set->mGlyphMap.size(), 2u);
}

TEST_F(FontSetsTest, PreloadRendersAtOnceAndPlacesInTheCache) {
    MakeFont();
    reader->metrics['A'] = {10, 12};
    reader->metrics['B'] = {8, 12};
    SetGlobal("font", font.Get());
    // The size is scaled by dpi / 72: 12 * 144 / 72 = 24, which is the key of the set.
    ASSERT_EQ(Run("font:preloadGlyphs('AB', 12, 144)"), 0);
    RUDOGlyphSet* set = font->GetGlyphSet(24);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->mSize, 24);
    EXPECT_EQ(font->mDefaultSize, 24);
    EXPECT_EQ(set->mPendingGlyphs, nullptr);
    EXPECT_EQ(Codes(set->mPlacedGlyphs), (std::vector<uint32_t>{'A', 'B'}));  // pushed in list order B, A
    EXPECT_EQ(reader->rendered, (std::vector<uint32_t>{'B', 'A'}));
    // The fake's line height is 1.25 times the size: 24 * 1.25 = 30.
    EXPECT_EQ(set->mHeight, 30);
    EXPECT_EQ(set->mAscent, 24);
    for (uint32_t code : {uint32_t('A'), uint32_t('B')}) {
        const RUDOGlyph& g = set->mGlyphMap.at(code);
        EXPECT_EQ(g.mPageID, 0u);
        // Row 0 of the page stays free above the glyphs, so the first source row is 1.
        EXPECT_EQ(g.mSrcY, 1u);
        EXPECT_EQ(g.mHeight, 12);
    }
    // One open and one close for the whole pass.
    EXPECT_EQ(std::count(reader->calls.begin(), reader->calls.end(), "close"), 1);
    EXPECT_EQ(reader->calls.front(), "open fake.ttf");
    // The fake drew a solid box at the glyph's cell of the page.
    const RUDOGlyph& a = set->mGlyphMap.at('A');
    RUDOImage* page = cache->GetGlyphImage(a);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetColor(a.mSrcX, a.mSrcY) >> 24, 0xFFu);
    // A is 10 wide, so column mSrcX + 10 is the first one past its box and has to be transparent.
    EXPECT_EQ(page->GetColor(a.mSrcX + 10, a.mSrcY) >> 24, 0u);
    // The script gets the pages as one image of its own.
    EXPECT_EQ(String("local image = font:getImage() return table.concat({image:getSize()}, ' ')"), "1024 16");
}

TEST_F(FontSetsTest, WithoutAReaderGlyphsStayPending) {
    MakeFont();
    font->SetReader(nullptr);
    // The set for 24 is still made and filled, but with nothing to measure or draw the glyphs the
    // pass leaves the queue as it was.
    font->PreloadGlyphs("AB", 12, 144, true);
    RUDOGlyphSet* set = font->GetGlyphSet(24);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Codes(set->mPendingGlyphs), (std::vector<uint32_t>{'B', 'A'}));
    EXPECT_TRUE(font->HasPendingGlyphs());
}

// A pass whose open fails keeps its glyphs queued, so they are drawn once
// the file can be read.
TEST_F(FontSetsTest, FailedOpenKeepsGlyphsQueued) {
    MakeFont();
    reader->metrics['A'] = {10, 12};
    reader->failOpen = true;
    font->AffirmGlyph(12, 'A');
    // A second size shows that the failed open spares the queues of all sets, not just the first
    // one.
    font->AffirmGlyph(24, 'B');
    BeginCapture();
    font->ProcessPendingGlyphs();
    const std::string log = EndCapture();
    EXPECT_NE(log.find("ERROR: unable to open font file fake.ttf for reading glyphs."), std::string::npos) << log;
    EXPECT_EQ(Codes(font->GetGlyphSet(12)->mPendingGlyphs), (std::vector<uint32_t>{'A'}));
    EXPECT_EQ(Codes(font->GetGlyphSet(24)->mPendingGlyphs), (std::vector<uint32_t>{'B'}));
    reader->failOpen = false;
    // B has no metrics in the fake, yet it leaves the queue on this pass as well, which is why
    // nothing is pending at the end.
    font->ProcessPendingGlyphs();
    EXPECT_EQ(Codes(font->GetGlyphSet(12)->mPlacedGlyphs), (std::vector<uint32_t>{'A'}));
    EXPECT_EQ(font->GetGlyphSet(12)->mGlyphMap.at('A').mPageID, 0u);
    EXPECT_FALSE(font->HasPendingGlyphs());
}

TEST_F(FontSetsTest, UnmeasurableGlyphIsPlacedWithZeroSize) {
    MakeFont();
    // The fake has no metrics for this code, so selecting it fails during the pass.
    font->AffirmGlyph(12, 0x4E00);
    font->ProcessPendingGlyphs();
    const RUDOGlyph& g = font->GetGlyphSet(12)->mGlyphMap.at(0x4E00);
    EXPECT_EQ(Codes(font->GetGlyphSet(12)->mPlacedGlyphs), (std::vector<uint32_t>{0x4E00}));
    EXPECT_EQ(g.mWidth, 0);
    // It still gets a page and a position; as a placed glyph it is not tried again on every later
    // pass.
    EXPECT_EQ(g.mPageID, 0u);
    EXPECT_EQ(g.mSrcX, 1u);
}

TEST_F(FontSetsTest, KerningIsBuiltForNewGlyphsOnly) {
    MakeFont();
    reader->kerning = true;
    for (uint32_t c : {'A', 'V', 'T'}) reader->metrics[c] = {10, 10};
    reader->pairs[{'A', 'V'}] = -2;
    reader->pairs[{'V', 'A'}] = -1;
    reader->pairs[{'A', 'A'}] = 1;
    reader->pairs[{'T', 'A'}] = -3;
    reader->pairs[{'A', 'T'}] = -4;
    font->AffirmGlyph(12, 'A');
    // A is alone in the set, so only the pair of A with itself can be found; its pairs with V and
    // T have to wait until those glyphs arrive.
    font->ProcessPendingGlyphs();
    RUDOGlyphSet& set = *font->GetGlyphSet(12);
    // This reference is used after more glyphs are added, so the glyph map must keep its entries
    // in place.
    RUDOGlyph& a = set.mGlyphMap.at('A');
    ASSERT_EQ(a.mKernTable.size, 1u);
    EXPECT_EQ(a.GetKerning('A').mX, 1);

    font->AffirmGlyph(12, 'V');
    font->AffirmGlyph(12, 'T');
    // Reset so that the count below covers the second pass alone.
    reader->kernLookups = 0;
    font->ProcessPendingGlyphs();
    // A keeps its pair and gains those of the new glyphs; each new glyph has
    // its pairs with every glyph of the set.
    EXPECT_EQ(a.mKernTable.size, 3u);
    EXPECT_EQ(a.GetKerning('V').mX, -2);
    EXPECT_EQ(a.GetKerning('T').mX, -4);
    EXPECT_EQ(set.mGlyphMap.at('V').GetKerning('A').mX, -1);
    EXPECT_EQ(set.mGlyphMap.at('T').GetKerning('A').mX, -3);
    // The fake has no pair for T and V; a missing pair comes back as an entry whose name is NONE.
    EXPECT_EQ(set.mGlyphMap.at('T').GetKerning('V').mName, RUDOGlyph::NONE);
    // A against the two new ones, then each new one against A, V and T.
    EXPECT_EQ(reader->kernLookups, 2 + 2 * 3);

    // A changed pair reaches the tables only through a rebuild.
    reader->pairs[{'A', 'V'}] = -6;
    reader->pairs.erase({'A', 'A'});
    // The rebuild replaces the tables instead of adding to them: the erased pair of A with itself
    // disappears, and A goes from 3 entries to 2.
    font->RebuildKerning(12);
    EXPECT_EQ(a.GetKerning('V').mX, -6);
    EXPECT_EQ(a.GetKerning('A').mName, RUDOGlyph::NONE);
    EXPECT_EQ(a.mKernTable.size, 2u);
    // Without the kerning flag nothing is looked up.
    font->mFlags = 0;
    font->AffirmGlyph(12, 'W');
    reader->kernLookups = 0;
    font->ProcessPendingGlyphs();
    EXPECT_EQ(reader->kernLookups, 0);
}

// A glyph may kern with more partners than any fixed scratch list holds.
TEST_F(FontSetsTest, KerningWithManyPartners) {
    MakeFont();
    reader->kerning = true;
    const uint32_t n = 700;
    for (uint32_t c = 1; c <= n; ++c) {
        reader->metrics[c] = {1, 1};
        // Glyph 1 is the left side of every pair, its own included, so its table has to reach all
        // 700 entries.
        reader->pairs[{1, c}] = -1;
        font->AffirmGlyph(12, c);
    }
    font->ProcessPendingGlyphs();
    const RUDOGlyph& first = font->GetGlyphSet(12)->mGlyphMap.at(1);
    ASSERT_EQ(first.mKernTable.size, n);
    for (uint32_t c = 1; c <= n; ++c) EXPECT_EQ(first.GetKerning(c).mX, -1) << c;
}

TEST_F(FontSetsTest, RenderListenerDrawsInsteadOfTheReader) {
    MakeFont();
    reader->metrics['A'] = {10, 12};
    SetGlobal("font", font.Get());
    // The function keeps all its arguments in a global table, so their number and order can be
    // checked afterwards.
    ASSERT_EQ(Run("got = nil\n"
                  "font:setListener(RUDOFont.EVENT_RENDER_GLYPH, function(...) got = {...} end)\n"
                  "font:preloadGlyphs('A', 20)"),
              0);
    // The listener replaces only the drawing; the glyph's size still comes from the reader's
    // metrics.
    EXPECT_TRUE(reader->rendered.empty());
    EXPECT_EQ(Number("return #got"), 10);
    EXPECT_TRUE(Bool("return got[1] == font and got[2] == font:getReader() and got[4] == 65"));
    // Pen at (srcX - bearing x, srcY + bearing y); the box from (srcX, srcY).
    EXPECT_EQ(String("return table.concat({got[5], got[6], got[7], got[8], got[9], got[10]}, ' ')"),
              "1 13 1 1 11 13");
}

TEST_F(FontSetsTest, SerializedFontComesBackWithPendingGlyphsPending) {
    MakeFont();
    reader->kerning = true;
    reader->metrics['A'] = {10, 12};
    reader->metrics['V'] = {9, 12};
    reader->pairs[{'A', 'V'}] = -2;
    font->AffirmGlyph(24, 'A');
    font->AffirmGlyph(24, 'V');
    font->ProcessPendingGlyphs();
    // With the reader gone, b and c below stay unplaced, so the saved font holds both placed and
    // pending glyphs.
    font->SetReader(nullptr);
    font->AffirmGlyph(24, 'b');
    font->AffirmGlyph(12, 'c');
    // The flags start as 1 in a new font, so only a value that was really saved and read can give
    // 0 below.
    font->mFlags = 0;

    JBStrongPtr<RUDOSerializer> serializer(new RUDOSerializer());
    RUDOLuaState state(L);
    lua_newtable(L);
    font->SerializeOut(state, *serializer);
    lua_setglobal(L, "saved");
    EXPECT_EQ(String("return saved.mFilename"), "fake.ttf");
    // Lua lists start at 1, so this is the first entry of A's table; 65 is A and 86 is V.
    EXPECT_EQ(Number("return saved.mGlyphSets[24].mGlyphMap[65].mKernTable[1].mName"), 'V');
    // An unplaced glyph has the page id 0xFFFFFFFF, which Lua holds as the number 4294967295.
    EXPECT_EQ(Number("return saved.mGlyphSets[24].mGlyphMap[98].mPageID"), 4294967295.0);
    // V has no pairs, and an empty table is left out instead of being written as an empty list.
    EXPECT_TRUE(Bool("return saved.mGlyphSets[24].mGlyphMap[86].mKernTable == nil"));

    JBStrongPtr<RUDOFont> back(new RUDOFont());
    lua_getglobal(L, "saved");
    // SerializeIn reads the table on top of the Lua stack, so it is pushed just before and popped
    // after.
    back->SerializeIn(state, *JBStrongPtr<RUDODeserializer>(new RUDODeserializer()));
    lua_pop(L, 1);
    EXPECT_EQ(back->mFilename, "fake.ttf");
    EXPECT_EQ(back->mFlags, 0u);
    EXPECT_EQ(back->mDefaultSize, 24);
    ASSERT_EQ(back->mGlyphSets.size(), 2u);
    for (const auto& entry : font->mGlyphSets) {
        const RUDOGlyphSet& want = entry.second;
        const RUDOGlyphSet& got = back->mGlyphSets.at(entry.first);
        EXPECT_EQ(got.mSize, want.mSize);
        EXPECT_EQ(got.mHeight, want.mHeight);
        EXPECT_EQ(got.mAscent, want.mAscent);
        ASSERT_EQ(got.mGlyphMap.size(), want.mGlyphMap.size());
        for (const auto& g : want.mGlyphMap) {
            const RUDOGlyph& w = g.second;
            const RUDOGlyph& b = got.mGlyphMap.at(g.first);
            EXPECT_EQ(b.mCode, w.mCode);
            EXPECT_EQ(b.mPageID, w.mPageID);
            EXPECT_EQ(b.mSrcX, w.mSrcX);
            EXPECT_EQ(b.mSrcY, w.mSrcY);
            EXPECT_EQ(b.mWidth, w.mWidth);
            EXPECT_EQ(b.mHeight, w.mHeight);
            EXPECT_EQ(b.mAdvanceX, w.mAdvanceX);
            EXPECT_EQ(b.mBearingY, w.mBearingY);
            // The owner has to be the restored set; a pointer carried over from the saved font
            // would lead into the wrong one.
            EXPECT_EQ(b.mOwnerSet, &got);
            ASSERT_EQ(b.mKernTable.size, w.mKernTable.size);
            for (uint64_t i = 0; i < w.mKernTable.size; ++i) {
                EXPECT_EQ(b.mKernTable.data[i].mName, w.mKernTable.data[i].mName);
                EXPECT_EQ(b.mKernTable.data[i].mX, w.mKernTable.data[i].mX);
            }
        }
    }
    // Placed glyphs come back placed, unplaced ones pending (descending codes).
    EXPECT_EQ(Codes(back->mGlyphSets.at(24).mPlacedGlyphs), (std::vector<uint32_t>{'V', 'A'}));
    EXPECT_EQ(Codes(back->mGlyphSets.at(24).mPendingGlyphs), (std::vector<uint32_t>{'b'}));
    EXPECT_EQ(Codes(back->mGlyphSets.at(12).mPendingGlyphs), (std::vector<uint32_t>{'c'}));
}

TEST_F(FontSetsTest, SerializedFieldsOfTheWrongTypeKeepTheirValues) {
    JBStrongPtr<RUDOFont> f(new RUDOFont());
    f->mFilename = "keep.ttf";
    f->mDefaultSize = 9;
    // Each level mixes good and bad fields, to show that one wrong type costs only its own field
    // and the rest of the table is still read.
    ASSERT_EQ(Run("saved = {mFilename = 3, mFlags = 'x', mGlyphSets = {[10] = {mAscent = 'no', mHeight = 11,"
                  " mGlyphMap = {[66] = {mPageID = 2, mWidth = 'w', mKernTable = {{mName = 67}, 5}}}}}}"),
              0);
    JBStrongPtr<RUDOSerializer> serializer(new RUDOSerializer());
    RUDOLuaState state(L);
    lua_getglobal(L, "saved");
    f->SerializeIn(state, *JBStrongPtr<RUDODeserializer>(new RUDODeserializer()));
    lua_pop(L, 1);
    EXPECT_EQ(f->mFilename, "keep.ttf");  // a number is no name
    // 1 is the flags' initial value, kept because a string is no number.
    EXPECT_EQ(f->mFlags, 1u);
    EXPECT_EQ(f->mDefaultSize, 9);
    // The glyph is filed under its table key 66, whatever its own mCode field says.
    const RUDOGlyph& g = f->mGlyphSets.at(10).mGlyphMap.at(66);
    EXPECT_EQ(f->mGlyphSets.at(10).mHeight, 11);
    EXPECT_EQ(f->mGlyphSets.at(10).mAscent, 0);
    EXPECT_EQ(g.mPageID, 2u);
    EXPECT_EQ(g.mCode, RUDOGlyph::NONE);  // absent: the initial value stays
    // The second list item is the number 5, not a table; it still takes a place in the kerning
    // table.
    ASSERT_EQ(g.mKernTable.size, 2u);
    EXPECT_EQ(g.mKernTable.data[0].mName, 67u);
    EXPECT_EQ(g.mKernTable.data[0].mX, 0);
}

TEST_F(FontSetsTest, GlyphBoxesAndQuad) {
    RUDOFont& f = *MakeFont();
    RUDOGlyphSet& set = f.AffirmGlyphSet(20);
    set.mAscent = 15;
    set.mHeight = 20;
    RUDOGlyph& g = set.EditGlyph('A');
    g.mBearingX = 1;
    g.mBearingY = 12;
    g.mWidth = 10;
    g.mHeight = 14;
    g.SetSourceLoc(100, 50);
    // The x scale of 2 applies to bearing and width: 5 + 1 * 2 = 7 and 7 + 10 * 2 = 27. In y the
    // top is 40 - 12 = 28 and the bottom 28 + 14 = 42.
    JBMetaRect<float> r = g.GetRect(5, 40, 2, 1);
    EXPECT_EQ(r.xMin, 7);
    EXPECT_EQ(r.xMax, 27);
    EXPECT_EQ(r.yMin, 28);
    EXPECT_EQ(r.yMax, 42);
    // The logical box uses the set's line metrics instead of the ink: the top is 40 - 15 = 25, the
    // bottom 25 + 20 = 45.
    r = g.GetLogicalRect(5, 40, 2, 1);
    EXPECT_EQ(r.yMin, 25);
    EXPECT_EQ(r.yMax, 45);
    JBMetaRect<float> pad;
    // The padding is added to the edges, so negative minima and positive maxima grow the box by
    // one on each side.
    pad.Init(-1, -1, 1, 1);
    RUDOGlyph::Quad q = g.GetDrawQuad(1024, 64, 5, 40, 1, 1, 0.5f, pad);
    // y' = 28: y0 = 27, y1 = 43; x' = 6: x0 = 5, x1 = 17; skew offset 8.
    EXPECT_EQ(q.x[0], 5);
    EXPECT_EQ(q.y[0], 43);
    EXPECT_EQ(q.x[1], 17);
    EXPECT_EQ(q.x[2], 25);
    EXPECT_EQ(q.y[2], 27);
    EXPECT_EQ(q.x[3], 13);
    // The padding widens the source box too: (100 - 1) / 1024 and (50 + 14 + 1) / 64. The second
    // is above 1 and is not clamped.
    EXPECT_FLOAT_EQ(q.uv.xMin, 99.0f / 1024);
    EXPECT_FLOAT_EQ(q.uv.yMax, 65.0f / 64);
}

TEST_F(FontSetsTest, ScriptFaceRules) {
    SetGlobal("font", MakeFont());
    ASSERT_EQ(Run("plain = RUDOFont.new()"), 0);
    // Without a cache the call returns no values at all, which select can tell from a single nil.
    EXPECT_EQ(Number("return select('#', plain:getImage())"), 0);
    EXPECT_TRUE(Bool("return plain:getCache() == nil and plain:getReader() == nil"));
    EXPECT_EQ(Number("plain:setDefaultSize(12, 144) return plain:getDefaultSize()"), 24);
    EXPECT_EQ(Number("plain:setFlags() return plain:getFlags()"), 1);
    // Adding the constants also proves that each name exists, since Lua raises an error on
    // arithmetic with nil.
    EXPECT_EQ(Number("return RUDOFont.FONT_AUTOLOAD_KERNING + RUDOFont.DEFAULT_FLAGS + RUDOFont.EVENT_RENDER_GLYPH"), 2);
    // A cache slot given something that is no cache stores nothing.
    BeginCapture();
    // The script goes on without an error, but the cache set by MakeFont is dropped. Position 2 is
    // the argument, as the font itself is position 1.
    ASSERT_EQ(Run("font:setCache(RUDOImage.new())"), 0);
    EXPECT_NE(EndCapture().find("Bad cast at position 2"), std::string::npos);
    EXPECT_EQ(font->GetCache(), nullptr);
    ASSERT_EQ(Run("font:setReader(5)"), 0);
    EXPECT_EQ(font->GetReader(), nullptr);
    // setImage without a cache makes a static one.
    ASSERT_EQ(Run("img = RUDOImage.new() img:init(64, 128) plain:setImage(img)"), 0);
    EXPECT_TRUE(Bool("return plain:getCache() ~= nil"));
    // The filters default to linear, the magnifying one to the minifying one.
    ASSERT_EQ(Run("plain:setFilter(RUDOTexture.GL_NEAREST)"), 0);
    ASSERT_EQ(Run("font:setFilter()"), 0);
    EXPECT_EQ(font->mMinFilter, JGL_SAMPLE_LINEAR);
    EXPECT_EQ(font->mMagFilter, JGL_SAMPLE_LINEAR);
    // A number selects a built-in shader.
    EXPECT_TRUE(Bool("return font:setShader(RUDOShaderMgr.FONT_SNAPPING_SHADER) == RUDOShaderMgr.getShader(4)"));
    EXPECT_NE(font->GetShader(), nullptr);
    BeginCapture();
    font->Init("/no/such/font.ttf");
    EXPECT_NE(EndCapture().find("WARNING: font file /no/such/font.ttf does not exist"), std::string::npos);
    // A missing file only gives a warning; the name is stored all the same.
    EXPECT_EQ(font->mFilename, "/no/such/font.ttf");
}
