// Drawing one glyph: the quad and texture coordinates it writes for a
// scaled, skewed and padded glyph, read back from the recorded upload and
// compared with the corners worked out by hand; the page texture bound on
// unit 0. A font's queued glyphs rasterised at the render-state hand-over.
#include <gtest/gtest.h>

#include "../../rudo-deck/tests/DeckTestSupport.h"
#include "FakeFontReader.h"
#include "jb-core/JBStrongPtr.h"
#include "rudo-deck/RUDOTexturedQuad.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-text/RUDODynamicGlyphCache.h"
#include "rudo-text/RUDOFont.h"

namespace {

class GlyphDrawTest : public decktest::DeckTest {
protected:
    void SetUp() override {
        DeckTest::SetUp();
        RUDORegisterLuaClasses<RUDOTexture, RUDOFont, RUDODynamicGlyphCache>();
    }
};

TEST_F(GlyphDrawTest, ScaledSkewedPaddedQuadWithItsPageTexture) {
    JBStrongPtr<RUDOTexture> page(new RUDOTexture());
    page->mWidth = 64;
    page->mHeight = 128;
    RUDOGlyph g;
    g.mBearingX = 2;
    g.mBearingY = 10;
    g.mWidth = 8;
    g.mHeight = 12;
    g.SetSourceLoc(16, 32);
    JBMetaRect<float> pad;
    pad.Init(-1, -1, 1, 1);
    // What the drawing text sets around its glyphs.
    RUDOTexturedQuad::BindVertexFormat();
    state->SetShaderById(RUDOShaderMgr::FONT_SHADER);
    g.Draw(page.Get(), 100, 50, 2, 1, 0.5f, pad);
    EXPECT_EQ(state->GetPending().mTextures[0].Get(), page.Get());
    decktest::Written w = Flush();
    ASSERT_EQ(w.vertices.size(), 4u);
    // Pen at (100, 50), box from (104, 40); padded x 102..122, y 39..53;
    // the top edge shifted by (53 - 39) * 0.5 = 7. Texture rectangle
    // (15, 31)..(25, 45) over 64 x 128, bottom corners first.
    const float want[4][4] = {{102, 53, 15.0f / 64, 45.0f / 128},
                              {122, 53, 25.0f / 64, 45.0f / 128},
                              {129, 39, 25.0f / 64, 31.0f / 128},
                              {109, 39, 15.0f / 64, 31.0f / 128}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(w.vertices[i].x, want[i][0]);
        EXPECT_FLOAT_EQ(w.vertices[i].y, want[i][1]);
        EXPECT_FLOAT_EQ(w.vertices[i].u, want[i][2]);
        EXPECT_FLOAT_EQ(w.vertices[i].v, want[i][3]);
    }
    EXPECT_EQ(w.indices.size(), 6u);
}

TEST_F(GlyphDrawTest, QueuedGlyphsAreRasterisedAtTheHandOver) {
    JBStrongPtr<RUDOFont> font(new RUDOFont());
    JBStrongPtr<FakeFontReader> reader(new FakeFontReader());
    JBStrongPtr<RUDODynamicGlyphCache> cache(new RUDODynamicGlyphCache());
    font->mFilename = "fake.ttf";
    font->SetReader(reader.Get());
    font->SetCache(cache.Get());
    reader->metrics['A'] = {5, 7};
    font->AffirmGlyph(16, 'A');
    const int32_t before = font->GetRefCount();
    render->PushPendingFont(font.Get());
    EXPECT_EQ(font->GetRefCount(), before + 1);
    EXPECT_TRUE(font->HasPendingGlyphs());
    render->SyncRenderState();
    EXPECT_FALSE(font->HasPendingGlyphs());
    RUDOGlyph* a = font->GetGlyphSet(16)->FindGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mWidth, 5);
    EXPECT_NE(a->mPageID, RUDOGlyph::NONE);
    EXPECT_EQ(font->GetRefCount(), before);
    EXPECT_EQ(render->GetPendingFontCount(), 0u);
}

}  // namespace
