// RUDODynamicGlyphCache: packs glyphs as they are rasterised into pages
// 1024 pixels wide, each an editable image texture. A page is a stack of
// shelves (rows) whose height is fixed by the first glyph placed in them;
// a glyph takes the lowest shelf it fits when it fills at least 80% of its
// height, else opens a new one. Pages grow in height by doubling from 8 up
// to 1024, so a small font keeps a small texture.
#pragma once

#include <cstdint>
#include <memory>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-gfx/textures/RUDOImageTexture.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-text/RUDOGlyphCache.h"

// Spans cover [0, total) in order without gaps; they are never merged or
// freed while their list lives.
struct RUDOGlyphSpanList;
struct RUDOGlyphSpan {
    uint64_t base = 0;
    uint64_t size = 0;
    bool occupied = false;
    RUDOGlyphSpan* prev = nullptr;
    RUDOGlyphSpan* next = nullptr;
    std::unique_ptr<RUDOGlyphSpanList> columns;  // rows only
};

struct RUDOGlyphSpanList {
    RUDOGlyphSpan* first = nullptr;
    RUDOGlyphSpan* last = nullptr;
    // Every span before it is occupied: first-fit searches start here
    // (spans are never freed, so a full row is never walked again).
    RUDOGlyphSpan* firstFree = nullptr;
    uint64_t total = 0;

    RUDOGlyphSpanList() = default;
    RUDOGlyphSpanList(const RUDOGlyphSpanList&) = delete;
    RUDOGlyphSpanList& operator=(const RUDOGlyphSpanList&) = delete;
    ~RUDOGlyphSpanList();

    // First fit: the first free span of at least `size`, split into an
    // occupied part of exactly `size` and a free rest after it; null when none.
    RUDOGlyphSpan* Alloc(uint64_t size);
    // Grows the list to `total`, the new room a free span at the end.
    void Expand(uint64_t newTotal);
    // The first free span of at least `size`, or null.
    RUDOGlyphSpan* FindFree(uint64_t size) const;
};

struct RUDODynamicGlyphCachePage {
    uint32_t mIndex = 0;
    RUDOGlyphSpanList mRows;
    RUDOLuaSharedPtr<RUDOImageTexture> mTexture;  // held by the cache
    float mThreshold = 0.8f;
};

class RUDODynamicGlyphCache : public RUDOGlyphCache {
public:
    static constexpr uint32_t PAGE_SIZE = 1024;

    RUDO_LUA_FACTORY_CLASS(RUDODynamicGlyphCache)
    RUDODynamicGlyphCache();
    ~RUDODynamicGlyphCache() override;

    RUDOImage* GetGlyphImage(const RUDOGlyph& glyph) override;
    RUDOTextureBase* GetGlyphTexture(const RUDOGlyph& glyph) override;
    RUDOImage* GetImage() override;
    bool IsDynamic() override { return true; }
    // 0 once the glyph has a page; 2 (page id left unplaced, no page made)
    // for a glyph that does not fit on an empty page.
    uint32_t PlaceGlyph(RUDOFont& font, RUDOGlyph& glyph) override;

    // Each side is held within a page's size (no glyph could be placed
    // with more room than that anyway).
    void SetPadding(float xMin, float yMin, float xMax, float yMax);
    // A padding of `width` by `height` centred on the glyph.
    void SetPaddingSize(float width, float height) { SetPadding(-width / 2, -height / 2, width / 2, height / 2); }

    uint32_t GetPageCount() const { return static_cast<uint32_t>(mPages.size); }
    RUDODynamicGlyphCachePage* GetPage(uint32_t i) const { return i < mPages.size ? mPages.data[i] : nullptr; }

    uint32_t mColorFormat = 2;  // JBColor A_8
    JBMetaRect<float> mPadding;

private:
    bool PlaceOnPage(RUDOFont& font, RUDODynamicGlyphCachePage& page, RUDOGlyph& glyph);
    void AffirmTexture(RUDOFont& font, RUDODynamicGlyphCachePage& page);

    JBLeanArray<RUDODynamicGlyphCachePage*> mPages;
};
