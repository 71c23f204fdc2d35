// The bitmap reader: scanning a page for its marked cells, trimming each
// cell to its ink, and copying cells into the cache's pages.
#include "rudo-text/RUDOBitmapFontReader.h"

#include <cmath>
#include <cstdlib>

#include "jb-util/JBUtf8.h"

// Turns a marked page image into glyph boxes and serves them through a select-then-query sequence.
// LoadPage fills the page of one size and ScanPage records a box and baseline for each closed
// cell. SelectFace then picks a page and SelectGlyph a glyph on it, and the metrics and render
// calls work on that selection, failing without it. The selection is held as raw pointers into the
// pages and their glyph maps, so emptying a map must also drop the current glyph.
RUDOBitmapFontReader::~RUDOBitmapFontReader() = default;

void RUDOBitmapFontReader::LoadPage(const char* path, const char* characters, float size) {
    std::unique_ptr<RUDOBitmapFontPage>& slot = mPages[size];
    // A reload reuses the page object, so a current page pointer to it stays valid.
    if (!slot) slot.reset(new RUDOBitmapFontPage());
    RUDOBitmapFontPage& page = *slot;
    // The current glyph may point into the map that is about to be emptied.
    if (mCurrentPage == &page) mCurrentGlyph = nullptr;
    page.mGlyphs.clear();
    page.mImage.Load(path ? path : "", 0);
    // After a failed load the empty page stays in the map: SelectFace still finds the size, but
    // SelectGlyph fails for every code.
    if (!page.mImage.IsOK()) return;
    ScanPage(page, characters ? characters : "");
}

void RUDOBitmapFontReader::ScanPage(RUDOBitmapFontPage& page, const char* characters) {
    const RUDOImage& image = page.mImage;
    page.mMaxAscent = 0;
    page.mMaxHeight = 0;
    const int32_t width = static_cast<int32_t>(image.GetWidth()), height = static_cast<int32_t>(image.GetHeight());
    if (width == 0 || height == 0) return;
    auto rgb = [&image](int32_t x, int32_t y) {
        return image.GetColor(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) & 0xFFFFFF;
    };
    const uint32_t key = rgb(0, 0);
    int32_t cursor = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t marker = rgb(0, y);
        // Row 0 is always skipped here, because its column-0 pixel is the key itself.
        if (marker == key) continue;
        for (int32_t x = 1; x < width; ++x) {
            if (rgb(x, y) != marker) continue;
            int32_t xr = x + 1;
            while (xr < width && rgb(xr, y) != marker) ++xr;
            // No closing marker, or two markers side by side: no cell, and no character is used
            // up. Since x moves on by one pixel only, the marker closing one cell also opens the
            // next: markers at 1, 6 and 11 give columns 2-5 and 7-10.
            if (xr >= width || xr == x + 1) continue;
            int32_t yt = y;
            while (yt > 0 && rgb(x + 1, yt) != marker) --yt;
            if (yt <= 0) continue;
            int32_t yb = y;
            while (yb < height && rgb(x + 1, yb) != marker) ++yb;
            if (yb >= height) continue;
            // A character is taken only once the cell is closed on all four sides, so stray
            // markers do not shift the mapping.
            const uint32_t code = JBUtf8::NextChar(characters, cursor);
            if (code == 0) return;
            RUDOBitmapGlyph& glyph = page.mGlyphs[code];
            glyph = RUDOBitmapGlyph{};
            // The box starts inside out, so the first ink pixel replaces all four sides; with no
            // ink, inkXMin stays above inkXMax, which marks the cell as blank.
            int32_t inkXMin = xr, inkXMax = x, inkYMin = yb, inkYMax = yt;
            for (int32_t cy = yt + 1; cy < yb; ++cy)
                for (int32_t cx = x + 1; cx < xr; ++cx)
                    if (image.GetColor(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy)) >> 24) {
                        if (cx < inkXMin) inkXMin = cx;
                        if (cx + 1 > inkXMax) inkXMax = cx + 1;
                        if (cy < inkYMin) inkYMin = cy;
                        if (cy + 1 > inkYMax) inkYMax = cy + 1;
                    }
            if (inkXMin >= inkXMax) {
                glyph.mEmpty = true;
                glyph.xMin = x + 1, glyph.xMax = xr, glyph.yMin = yt + 1, glyph.yMax = yb;
            } else {
                glyph.xMin = inkXMin, glyph.xMax = inkXMax, glyph.yMin = inkYMin, glyph.yMax = inkYMax;
            }
            glyph.mBaseline = static_cast<uint32_t>(y - glyph.yMin);
            if (!glyph.mEmpty) {
                const uint32_t h = static_cast<uint32_t>(std::abs(glyph.yMax - glyph.yMin));
                if (h > page.mMaxHeight) page.mMaxHeight = h;
                if (glyph.mBaseline > page.mMaxAscent) page.mMaxAscent = glyph.mBaseline;
            }
        }
    }
}

uint32_t RUDOBitmapFontReader::SelectFace(float size) {
    // Size 0 returns before the selection is cleared, whereas an unknown size leaves nothing
    // selected.
    if (size == 0) return FAILED;
    mCurrentPage = nullptr;
    mCurrentGlyph = nullptr;
    auto it = mPages.find(size);
    if (it == mPages.end()) return FAILED;
    mCurrentPage = it->second.get();
    return OK;
}

uint32_t RUDOBitmapFontReader::SelectGlyph(uint32_t code) {
    if (!mCurrentPage) return FAILED;
    auto it = mCurrentPage->mGlyphs.find(code);
    if (it == mCurrentPage->mGlyphs.end()) {
        // Dropping the old glyph keeps later metrics and render calls from answering for the
        // previous character.
        mCurrentGlyph = nullptr;
        return FAILED;
    }
    mCurrentGlyph = &it->second;
    return OK;
}

uint32_t RUDOBitmapFontReader::GetFaceMetrics(RUDOGlyphSet& set) {
    if (!mCurrentPage) return FAILED;
    set.mAscent = static_cast<float>(mCurrentPage->mMaxAscent);
    set.mHeight = static_cast<float>(mCurrentPage->mMaxHeight);
    return OK;
}

uint32_t RUDOBitmapFontReader::GetGlyphMetrics(RUDOGlyph& glyph) {
    if (!mCurrentGlyph) return FAILED;
    const RUDOBitmapGlyph& g = *mCurrentGlyph;
    const float w = static_cast<float>(std::abs(g.xMax - g.xMin)), h = static_cast<float>(std::abs(g.yMax - g.yMin));
    // A blank cell has no width to draw but still advances the pen by its full cell width.
    glyph.mWidth = g.mEmpty ? 0 : w;
    glyph.mAdvanceX = w;
    glyph.mBearingX = 0;
    glyph.mHeight = h;
    glyph.mBearingY = static_cast<float>(g.mBaseline);
    return OK;
}

uint32_t RUDOBitmapFontReader::RenderGlyph(RUDOImage& image, float x, float y) {
    if (!mCurrentGlyph || !mCurrentPage) return FAILED;
    const RUDOBitmapGlyph& g = *mCurrentGlyph;
    const int32_t w = std::abs(g.xMax - g.xMin), h = std::abs(g.yMax - g.yMin);
    const int32_t x0 = PenPixel(x);
    // y is the baseline, so the box top lies mBaseline rows higher: y 30 with baseline 8 starts at
    // 22.
    const int32_t y0 = PenPixel(y - static_cast<float>(g.mBaseline));
    RUDOImage::Rect src, dest;
    src.xMin = g.xMin, src.xMax = g.xMax, src.yMin = g.yMin, src.yMax = g.yMax;
    dest.xMin = x0, dest.xMax = x0 + w, dest.yMin = y0, dest.yMax = y0 + h;
    image.CopyRect(mCurrentPage->mImage, src, dest, 0, mBlendMode);
    return OK;
}
