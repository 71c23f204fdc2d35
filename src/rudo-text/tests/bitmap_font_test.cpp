// The bitmap font reader on page images made by Pillow
// (make_font_fixtures.py): cells, ink boxes and baselines, empty cells,
// pages reloaded, selection rules, and glyphs copied into a font's cache.
#include <gtest/gtest.h>

#include "FontTestSupport.h"

using namespace fonttest;

namespace {

// Loads small page images into a bitmap reader and checks the cells it finds, its selection calls
// and the pixels that reach a font's cache page. A Python script makes the images once for the
// whole run and the tests share the folder; an empty path means they could not be made, and SetUp
// then skips. Each test gets a new reader, and a page has to be loaded before a face, then a
// glyph, can be selected and measured.
const std::string& FontFixtureDir() {
    static std::string dir;
    static bool tried = false;
    if (!tried && jbtest::PythonHas("PIL")) {
        // Set before the script runs, so a failing script is reported once and later calls return
        // the empty path.
        tried = true;
        static jbtest::TempDir holder;
        std::string out;
        if (jbtest::RunPython(jbtest::SourceRoot() + "/src/rudo-text/tests/make_font_fixtures.py", {holder.path()},
                              &out) == 0)
            dir = holder.path();
        else ADD_FAILURE() << "make_font_fixtures.py failed: " << out;
    }
    return dir;
}

class BitmapFontTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        // A skip here leaves bitmap unset; the test body does not run, but TearDown does.
        if (FontFixtureDir().empty()) GTEST_SKIP() << "no Pillow for the fixtures";
        bitmap = new RUDOBitmapFontReader();
    }
    void TearDown() override {
        // The reader has to go before the base class closes the Lua runtime.
        bitmap.Release();
        FontTest::TearDown();
    }
    std::string Fixture(const char* name) { return FontFixtureDir() + "/" + name; }

    JBStrongPtr<RUDOBitmapFontReader> bitmap;
};

}  // namespace

TEST_F(BitmapFontTest, MarkerCellsInkAndBaseline) {
    bitmap->LoadPage(Fixture("marker.png").c_str(), "ab", 16);
    const RUDOBitmapFontPage* page = bitmap->GetPage(16);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->mGlyphs.size(), 2u);
    const RUDOBitmapGlyph& a = page->mGlyphs.at('a');
    EXPECT_FALSE(a.mEmpty);
    // The max edges are exclusive: x from 2 to 4 is a width of 2, y from 2 to 5 a height of 3.
    EXPECT_EQ(a.xMin, 2);
    EXPECT_EQ(a.xMax, 4);
    EXPECT_EQ(a.yMin, 2);
    EXPECT_EQ(a.yMax, 5);
    EXPECT_EQ(a.mBaseline, 2u);
    const RUDOBitmapGlyph& b = page->mGlyphs.at('b');
    EXPECT_TRUE(b.mEmpty);
    EXPECT_EQ(b.xMin, 6);
    EXPECT_EQ(b.xMax, 9);
    EXPECT_EQ(b.yMin, 2);
    EXPECT_EQ(b.yMax, 6);
    EXPECT_EQ(page->mMaxAscent, 2u);
    // The empty cell does not count: b spans 4 rows, yet the maximum stays at a's 3.
    EXPECT_EQ(page->mMaxHeight, 3u);

    ASSERT_EQ(bitmap->SelectFace(16), 0u);
    RUDOGlyphSet set;
    ASSERT_EQ(bitmap->GetFaceMetrics(set), 0u);
    EXPECT_EQ(set.mAscent, 2);
    EXPECT_EQ(set.mHeight, 3);
    RUDOGlyph g;
    ASSERT_EQ(bitmap->SelectGlyph('a'), 0u);
    ASSERT_EQ(bitmap->GetGlyphMetrics(g), 0u);
    EXPECT_EQ(g.mWidth, 2);
    EXPECT_EQ(g.mAdvanceX, 2);
    EXPECT_EQ(g.mHeight, 3);
    EXPECT_EQ(g.mBearingY, 2);
    ASSERT_EQ(bitmap->SelectGlyph('b'), 0u);
    ASSERT_EQ(bitmap->GetGlyphMetrics(g), 0u);
    EXPECT_EQ(g.mWidth, 0);  // a space: an empty cell of the wanted width
    EXPECT_EQ(g.mAdvanceX, 3);
    EXPECT_FALSE(bitmap->HasKerning());
}

TEST_F(BitmapFontTest, CellsThatDoNotClose) {
    const struct {
        const char* file;
        const char* chars;
        size_t glyphs;
    } cases[] = {{"topzero.png", "ab", 0}, {"open.png", "ab", 0}, {"marker.png", "a", 1}, {"marker.png", "", 0},
                 {"missing.png", "ab", 0}};
    for (const auto& c : cases) {
        BeginCapture();
        bitmap->LoadPage(Fixture(c.file).c_str(), c.chars, 8);
        EndCapture();
        // The page exists even when no cell closes or the image is missing; it just holds no
        // glyphs.
        ASSERT_NE(bitmap->GetPage(8), nullptr);
        EXPECT_EQ(bitmap->GetPage(8)->mGlyphs.size(), c.glyphs) << c.file << " " << c.chars;
    }
}

TEST_F(BitmapFontTest, ReloadingRenumbersAndSelectionRules) {
    SetGlobal("reader", bitmap.Get());
    // The script gives a size and a dpi: 8 * 144 / 72 = 16, the page looked up below.
    const std::string run = "reader:loadPage('" + Fixture("marker.png") + "', 'xy', 8, 144)";
    ASSERT_EQ(Run(run.c_str()), 0);
    ASSERT_NE(bitmap->GetPage(16), nullptr);
    EXPECT_EQ(bitmap->GetPage(16)->mGlyphs.count('x'), 1u);
    ASSERT_EQ(bitmap->SelectFace(16), 0u);
    ASSERT_EQ(bitmap->SelectGlyph('x'), 0u);
    bitmap->LoadPage(Fixture("marker.png").c_str(), "pq", 16);
    EXPECT_EQ(bitmap->GetPage(16)->mGlyphs.count('x'), 0u);
    EXPECT_EQ(bitmap->GetPage(16)->mGlyphs.count('p'), 1u);
    RUDOGlyph g;
    EXPECT_EQ(bitmap->GetGlyphMetrics(g), 2u);  // the selection went with the old glyphs
    EXPECT_EQ(bitmap->SelectGlyph('x'), 2u);
    // The failed selection also drops the current page, so p is refused next although page 16
    // holds it.
    EXPECT_EQ(bitmap->SelectFace(12), 2u);
    EXPECT_EQ(bitmap->SelectGlyph('p'), 2u);  // no current page
    bitmap->LoadPage(Fixture("marker.png").c_str(), "ab", 0);
    EXPECT_EQ(bitmap->SelectFace(0), 2u);
    // The script call answers true where SelectFace gives an error code, and false on success.
    EXPECT_TRUE(Bool("return reader:selectFace(0)"));
    EXPECT_FALSE(Bool("return reader:selectFace(16)"));
}

TEST_F(BitmapFontTest, FontPassCopiesCellsIntoThePage) {
    MakeFont("bitmap");
    font->SetReader(bitmap.Get());
    bitmap->LoadPage(Fixture("marker.png").c_str(), "ab", 16);
    // At 72 dpi the size stays 16, matching the page loaded above.
    font->PreloadGlyphs("ab", 16, 72, true);
    RUDOGlyphSet* set = font->GetGlyphSet(16);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->mAscent, 2);
    const RUDOGlyph& a = set->mGlyphMap.at('a');
    EXPECT_EQ(a.mWidth, 2);
    RUDOImage* page = cache->GetGlyphImage(a);
    ASSERT_NE(page, nullptr);
    // The ink (white, opaque) lands at the glyph's source box, nothing around it.
    for (int y = -1; y <= 3; ++y)
        for (int x = -1; x <= 2; ++x) {
            // The loops go one pixel beyond the 2 x 3 box on each side, so a copy that is too
            // large or shifted shows up in the alpha.
            const bool ink = x >= 0 && x < 2 && y >= 0 && y < 3;
            EXPECT_EQ(page->GetColor(a.mSrcX + x, a.mSrcY + y) >> 24, ink ? 0xFFu : 0u) << x << "," << y;
        }
}
