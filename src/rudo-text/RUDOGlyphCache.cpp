// The static glyph cache: fixed page textures, given one by one or cut out
// of one image.
#include "rudo-text/RUDOGlyphCache.h"

#include <algorithm>

#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-text/RUDOFont.h"

RUDOTextureBase* RUDOStaticGlyphCache::GetGlyphTexture(const RUDOGlyph& glyph) {
    return glyph.mPageID < mTextures.size() ? mTextures[glyph.mPageID].Get() : nullptr;
}

// Clearing before resizing is what empties the entries: resize alone would keep the textures
// already held in the first n.
void RUDOStaticGlyphCache::ReserveTextures(uint32_t n) {
    mTextures.clear();
    mTextures.resize(n);
}

bool RUDOStaticGlyphCache::SetTexture(uint32_t index, RUDOTexture* texture) {
    if (index >= mTextures.size()) return false;
    mTextures[index].Set(this, texture);
    return true;
}

// The old pages go before the size test, so a rejected image leaves no pages. An image 256 wide
// and 600 high gives n = 2 and three pages of 256, 256 and 88 rows; at 512 high the third page has
// no rows.
uint32_t RUDOStaticGlyphCache::SetImage(RUDOFont& font, RUDOImage& image) {
    mTextures.clear();
    const uint32_t width = image.GetWidth(), height = image.GetHeight();
    if (width == 0 || height == 0) return 1;
    const uint32_t n = height / width;
    ReserveTextures(n + 1);
    uint32_t s = 0;
    for (uint32_t i = 0; i <= n; ++i) {
        const uint32_t h = std::min(width, height - s);
        JBStrongPtr<RUDOTexture> texture(new RUDOTexture());
        texture->InitFromImageRect(image, 0, static_cast<int32_t>(s), static_cast<int32_t>(width),
                                   static_cast<int32_t>(h), font.mFilename.c_str());
        texture->mDebugName = font.mFilename;  // also on a page of no rows
        texture->SetFilter(font.mMinFilter, font.mMagFilter);
        // The table's shared pointer has to take the texture here, because the local strong
        // pointer ends with this pass of the loop.
        SetTexture(i, texture.Get());
        s += h;
    }
    return 0;
}
