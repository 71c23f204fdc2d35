// Glyph caches: shelf placement and page growth on the dynamic cache, new
// pages, glyphs too large for any page, the composite image, the static
// cache's cut of an image into pages, and the caches' script faces.
#include <gtest/gtest.h>

#include "FontTestSupport.h"

using namespace fonttest;

namespace {

class GlyphCacheTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        MakeFont("cache.ttf");
        set = &font->AffirmGlyphSet(10);
    }
    // Places a new glyph of the size; the status of the placement.
    uint32_t Place(uint32_t code, float w, float h) {
        RUDOGlyph& g = set->EditGlyph(code);
        g.mWidth = w;
        g.mHeight = h;
        return cache->PlaceGlyph(*font, g);
    }
    const RUDOGlyph& G(uint32_t code) { return set->mGlyphMap.at(code); }
    uint32_t PageHeight(uint32_t page) { return uint32_t(cache->GetPage(page)->mRows.total); }
    uint32_t ImageHeight(uint32_t page) { return cache->GetPage(page)->mTexture->RUDOImage::GetHeight(); }

    RUDOGlyphSet* set = nullptr;
};

}  // namespace

TEST_F(GlyphCacheTest, ShelvesAndPageGrowth) {
    ASSERT_EQ(Place(1, 10, 12), 0u);  // cell 12 x 14: the page grows 0 -> 8 -> 16
    EXPECT_EQ(G(1).mPageID, 0u);
    EXPECT_EQ(G(1).mSrcX, 1u);
    EXPECT_EQ(G(1).mSrcY, 1u);
    EXPECT_EQ(PageHeight(0), 16u);
    EXPECT_EQ(cache->GetPage(0)->mTexture->RUDOImage::GetWidth(), 1024u);
    EXPECT_EQ(ImageHeight(0), 16u);
    // Mark the first glyph's pixels: they must survive the page's growth.
    RUDOImage* page = cache->GetGlyphImage(G(1));
    ASSERT_NE(page, nullptr);
    page->SetColor(1, 1, 0xFF000000u);
    EXPECT_EQ(page->GetColorFormat(), 2u);  // alpha only

    ASSERT_EQ(Place(2, 10, 11), 0u);  // cell 13 high: 13 >= 11 (80% of 14), same shelf
    EXPECT_EQ(G(2).mSrcX, 13u);
    EXPECT_EQ(G(2).mSrcY, 1u);
    ASSERT_EQ(Place(3, 4, 5), 0u);  // cell 7 high: 7 < 11, a new shelf at y 14
    EXPECT_EQ(G(3).mSrcX, 1u);
    EXPECT_EQ(G(3).mSrcY, 15u);
    EXPECT_EQ(PageHeight(0), 32u);
    EXPECT_EQ(ImageHeight(0), 32u);
    EXPECT_EQ(page->GetColor(1, 1) >> 24, 0xFFu);
    // A glyph as low as the second shelf goes there.
    ASSERT_EQ(Place(4, 4, 5), 0u);
    EXPECT_EQ(G(4).mSrcX, 7u);
    EXPECT_EQ(G(4).mSrcY, 15u);
    EXPECT_EQ(cache->GetPageCount(), 1u);
    // Debug name and filters come from the font.
    const std::string name = cache->GetPage(0)->mTexture->mDebugName;
    EXPECT_EQ(name.rfind("page 0 - cache.ttf (0x", 0), 0u) << name;
    EXPECT_EQ(cache->GetPage(0)->mTexture->mMagFilter, JGL_SAMPLE_LINEAR);
}

TEST_F(GlyphCacheTest, AFullShelfOpensANewOne) {
    for (uint32_t i = 0; i < 10; ++i) {
        ASSERT_EQ(Place(100 + i, 100, 20), 0u);  // cells 102 wide: ten fill 1020 columns
        EXPECT_EQ(G(100 + i).mSrcY, 1u);
        EXPECT_EQ(G(100 + i).mSrcX, 1 + 102 * i);
    }
    ASSERT_EQ(Place(200, 100, 20), 0u);
    EXPECT_EQ(G(200).mSrcX, 1u);
    EXPECT_EQ(G(200).mSrcY, 23u);
}

TEST_F(GlyphCacheTest, AFullPageOpensANewPage) {
    ASSERT_EQ(Place(1, 10, 600), 0u);
    EXPECT_EQ(PageHeight(0), 1024u);
    ASSERT_EQ(Place(2, 10, 450), 0u);  // too low for the shelf, and 422 rows left: the next page
    EXPECT_EQ(G(2).mPageID, 1u);
    EXPECT_EQ(G(2).mSrcY, 1u);
    EXPECT_EQ(cache->GetGlyphTexture(G(2)), cache->GetPage(1)->mTexture.Get());
    ASSERT_EQ(Place(3, 10, 400), 0u);  // fits below the first
    EXPECT_EQ(G(3).mPageID, 0u);
    EXPECT_EQ(G(3).mSrcY, 603u);

    // The composite stacks the pages; the static cache cuts it back.
    cache->GetPage(0)->mTexture->SetColor(5, 700, 0x80000000u);
    cache->GetPage(1)->mTexture->SetColor(7, 3, 0x40000000u);
    JBStrongPtr<RUDOImage> all(cache->GetImage());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->GetWidth(), 1024u);
    EXPECT_EQ(all->GetHeight(), 1024u + PageHeight(1));
    EXPECT_EQ(all->GetColor(5, 700) >> 24, 0x80u);
    EXPECT_EQ(all->GetColor(7, 1024 + 3) >> 24, 0x40u);
    JBStrongPtr<RUDOStaticGlyphCache> fixed(new RUDOStaticGlyphCache());
    ASSERT_EQ(fixed->SetImage(*font, *all), 0u);
    ASSERT_EQ(fixed->GetTextureCount(), 2u);
    EXPECT_EQ(fixed->GetGlyphTexture(G(2)), fixed->GetTexture(1));
    ASSERT_NE(fixed->GetTexture(1)->GetImage(), nullptr);
    EXPECT_EQ(fixed->GetTexture(1)->GetImage()->GetColor(7, 3) >> 24, 0x40u);
}

// A glyph no page can hold stays unplaced, and no empty page is made for it.
TEST_F(GlyphCacheTest, GlyphLargerThanAPageIsRefused) {
    const struct {
        float w, h;
    } cases[] = {{1023, 10}, {10, 1023}, {5000, 5000}};
    for (const auto& c : cases) {
        EXPECT_EQ(Place(7, c.w, c.h), 2u) << c.w << " x " << c.h;
        EXPECT_EQ(G(7).mPageID, RUDOGlyph::NONE);
        EXPECT_EQ(cache->GetPageCount(), 0u);
        EXPECT_EQ(cache->GetGlyphImage(G(7)), nullptr);
    }
    EXPECT_EQ(Place(8, 1022, 1022), 0u);  // exactly a page once padded
    EXPECT_EQ(cache->GetPageCount(), 1u);
    // Through the font: the glyph is reported without an image and drawn nowhere.
    reader->metrics['W'] = {2000, 10};
    font->AffirmGlyph(10, 'W');
    font->ProcessPendingGlyphs();
    EXPECT_EQ(G('W').mPageID, RUDOGlyph::NONE);
    EXPECT_TRUE(reader->rendered.empty());
    EXPECT_EQ(cache->GetPageCount(), 1u);
}

TEST_F(GlyphCacheTest, StaticCutOfAnImage) {
    const struct {
        uint32_t w, h;
        std::vector<uint32_t> heights;
    } cases[] = {{1025, 3000, {1025, 1025, 950}}, {1024, 2048, {1024, 1024, 0}}, {64, 10, {10}}};
    for (const auto& c : cases) {
        RUDOImage image;
        ASSERT_TRUE(image.Init(c.w, c.h, 8, RUDOImage::PIXEL_FMT_TRUECOLOR));
        image.SetColor(3, c.h - 1, 0xFF00FF00u);
        JBStrongPtr<RUDOStaticGlyphCache> fixed(new RUDOStaticGlyphCache());
        ASSERT_EQ(fixed->SetImage(*font, image), 0u);
        ASSERT_EQ(fixed->GetTextureCount(), c.heights.size()) << c.w << " x " << c.h;
        for (size_t i = 0; i < c.heights.size(); ++i) {
            RUDOTexture* t = fixed->GetTexture(uint32_t(i));
            ASSERT_NE(t, nullptr);
            RUDOImage* part = t->GetImage();
            EXPECT_EQ(part ? part->GetHeight() : 0u, c.heights[i]) << i;
            if (part) {
                EXPECT_EQ(part->GetWidth(), c.w);
            }
            EXPECT_EQ(t->mDebugName, "cache.ttf");
        }
        // The last non-empty page holds the image's last row.
        size_t last = c.heights.size() - 1;
        if (c.heights[last] == 0) --last;
        EXPECT_EQ(fixed->GetTexture(uint32_t(last))->GetImage()->GetColor(3, c.heights[last] - 1), 0xFF00FF00u);
    }
    RUDOImage empty;
    JBStrongPtr<RUDOStaticGlyphCache> fixed(new RUDOStaticGlyphCache());
    EXPECT_EQ(fixed->SetImage(*font, empty), 1u);
    EXPECT_EQ(fixed->GetTextureCount(), 0u);
    EXPECT_EQ(fixed->PlaceGlyph(*font, set->EditGlyph(1)), 2u);
    EXPECT_EQ(cache->SetImage(*font, empty), 2u);
}

TEST_F(GlyphCacheTest, ScriptFaces) {
    SetGlobal("cache", cache.Get());
    ASSERT_EQ(Run("cache:setPadding(4)"), 0);
    EXPECT_EQ(cache->mPadding.xMin, -2);
    EXPECT_EQ(cache->mPadding.yMax, 2);
    ASSERT_EQ(Run("cache:setPadding(0, 0, 3, 3)"), 0);
    EXPECT_EQ(cache->mPadding.xMin, 0);
    EXPECT_EQ(cache->mPadding.yMin, 0);
    EXPECT_EQ(cache->mPadding.xMax, 3);
    ASSERT_EQ(Run("cache:setPadding(6, 2)"), 0);
    EXPECT_EQ(cache->mPadding.xMin, -3);
    EXPECT_EQ(cache->mPadding.yMin, -1);
    ASSERT_EQ(Run("cache:setColorFormat(8)"), 0);
    EXPECT_EQ(cache->mColorFormat, 8u);
    // With padding 0..3 a 10 x 12 glyph sits at the cell's corner.
    ASSERT_EQ(Run("cache:setPadding(0, 0, 3, 3)"), 0);
    ASSERT_EQ(Place(1, 10, 12), 0u);
    EXPECT_EQ(G(1).mSrcX, 0u);
    EXPECT_EQ(cache->GetPage(0)->mTexture->GetColorFormat(), 8u);
    // Padding beyond a page is held to it; a glyph then fits nowhere.
    ASSERT_EQ(Run("cache:setPadding(1e30, 0/0, 1e30, -1e30)"), 0);
    EXPECT_EQ(cache->mPadding.xMin, 1024);
    EXPECT_EQ(cache->mPadding.yMin, 0);
    EXPECT_EQ(Place(2, 3, 3), 2u);
    ASSERT_EQ(Run("cache:setPadding(1e30, 1e30, 1e30, 1e30)"), 0);
    EXPECT_EQ(Place(3, 3, 3), 0u);
    ASSERT_EQ(Run("s = RUDOStaticGlyphCache.new() font = RUDOFont.new() font:setCache(s)"), 0);
    EXPECT_TRUE(Bool("return font:getCache() == s"));
    EXPECT_EQ(Number("return select('#', font:getImage())"), 0);
}
