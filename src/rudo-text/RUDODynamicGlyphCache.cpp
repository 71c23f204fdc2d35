// The dynamic glyph cache: span lists, shelf placement on pages, page
// textures and the composite image of all pages.
#include "rudo-text/RUDODynamicGlyphCache.h"

#include <cmath>
#include <cstdio>

#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/textures/RUDOImageTexture.h"
#include "rudo-text/RUDOFont.h"

// ---------------------------------------------------------------------------
// Span lists

RUDOGlyphSpanList::~RUDOGlyphSpanList() {
    // The list owns its spans, and deleting a row also deletes its column list through the
    // unique_ptr. The next pointer has to be read before its span is gone.
    for (RUDOGlyphSpan* span = first; span;) {
        RUDOGlyphSpan* next = span->next;
        delete span;
        span = next;
    }
}

RUDOGlyphSpan* RUDOGlyphSpanList::FindFree(uint64_t size) const {
    for (RUDOGlyphSpan* span = firstFree; span; span = span->next)
        if (!span->occupied && span->size >= size) return span;
    return nullptr;
}

RUDOGlyphSpan* RUDOGlyphSpanList::Alloc(uint64_t size) {
    RUDOGlyphSpan* span = FindFree(size);
    if (!span) return nullptr;
    // A larger span is split: taking 10 from a free [0, 1024) leaves [0, 10) occupied and [10,
    // 1024) free. An exact fit is taken whole, so no empty rest is linked in.
    if (span->size > size) {
        RUDOGlyphSpan* rest = new RUDOGlyphSpan();
        rest->base = span->base + size;
        rest->size = span->size - size;
        rest->prev = span;
        rest->next = span->next;
        if (span->next) span->next->prev = rest;
        else last = rest;
        span->next = rest;
        span->size = size;
    }
    span->occupied = true;
    // The rest is already linked at this point, so the walk stops on it, or ends at null when the
    // list is full.
    if (span == firstFree) {
        while (firstFree && firstFree->occupied) firstFree = firstFree->next;
    }
    return span;
}

// The new room joins a free span at the end, so that a glyph taller than
// the old free rest fits once the page has grown enough.
void RUDOGlyphSpanList::Expand(uint64_t newTotal) {
    // Lists only grow; a smaller or equal total changes nothing.
    if (newTotal <= total) return;
    const uint64_t extra = newTotal - total;
    if (last && !last->occupied) {
        last->size += extra;
    } else {
        RUDOGlyphSpan* span = new RUDOGlyphSpan();
        // Starting at the old total keeps the spans gapless, so total may be updated only
        // afterwards.
        span->base = total;
        span->size = extra;
        span->prev = last;
        if (last) last->next = span;
        else first = span;
        last = span;
        if (!firstFree) firstFree = span;
    }
    total = newTotal;
}

// ---------------------------------------------------------------------------
// The cache

RUDODynamicGlyphCache::RUDODynamicGlyphCache() {
    JB_RTTI_INIT(RUDOGlyphCache);
    mPadding.Init(-1, -1, 1, 1);
}

void RUDODynamicGlyphCache::SetPadding(float xMin, float yMin, float xMax, float yMax) {
    // NaN fails v == v and becomes 0. It has to be caught first, since fmax would ignore it and
    // return the lower bound.
    auto held = [](float v) { return v == v ? std::fmin(std::fmax(v, -float(PAGE_SIZE)), float(PAGE_SIZE)) : 0.0f; };
    mPadding.Init(held(xMin), held(yMin), held(xMax), held(yMax));
}

RUDODynamicGlyphCache::~RUDODynamicGlyphCache() {
    for (uint64_t i = 0; i < mPages.size; ++i) {
        delete mPages.data[i];
    }
    mPages.Resize(0);
}

RUDOImage* RUDODynamicGlyphCache::GetGlyphImage(const RUDOGlyph& glyph) {
    RUDODynamicGlyphCachePage* page = GetPage(glyph.mPageID);
    return page && page->mTexture ? static_cast<RUDOImage*>(page->mTexture.Get()) : nullptr;
}

RUDOTextureBase* RUDODynamicGlyphCache::GetGlyphTexture(const RUDOGlyph& glyph) {
    RUDODynamicGlyphCachePage* page = GetPage(glyph.mPageID);
    return page ? page->mTexture.Get() : nullptr;
}

RUDOImage* RUDODynamicGlyphCache::GetImage() {
    if (mPages.size == 0) return nullptr;
    uint32_t height = 0, width = 0;
    RUDOImage* firstImage = nullptr;
    // The first pass measures: heights are summed because each page grows on its own, while all
    // pages share one width. Pages without a texture are skipped in both passes, so the offsets
    // agree with the total. Pages of 1024 and 64 rows give 1088, the second starting at row 1024.
    for (uint64_t i = 0; i < mPages.size; ++i) {
        RUDOImageTexture* texture = mPages.data[i]->mTexture.Get();
        if (!texture) continue;
        if (!firstImage) firstImage = texture;
        height += texture->RUDOImage::GetHeight();
        width = texture->RUDOImage::GetWidth();
    }
    if (!firstImage) return nullptr;
    // The cache keeps no pointer to this image; each call builds a new one.
    RUDOImage* image = new RUDOImage();
    image->Init(width, height, firstImage->GetColorFormat(), firstImage->GetPixelFormat());
    uint32_t y = 0;
    for (uint64_t i = 0; i < mPages.size; ++i) {
        RUDOImageTexture* texture = mPages.data[i]->mTexture.Get();
        if (!texture) continue;
        const uint32_t h = texture->RUDOImage::GetHeight();
        image->CopyBits(*texture, 0, 0, 0, static_cast<int32_t>(y), static_cast<int32_t>(texture->RUDOImage::GetWidth()),
                        static_cast<int32_t>(h));
        y += h;
    }
    return image;
}

uint32_t RUDODynamicGlyphCache::PlaceGlyph(RUDOFont& font, RUDOGlyph& glyph) {
    for (uint64_t i = 0; i < mPages.size; ++i) {
        RUDODynamicGlyphCachePage& page = *mPages.data[i];
        if (PlaceOnPage(font, page, glyph)) {
            page.mTexture->Invalidate();
            glyph.mPageID = page.mIndex;
            return 0;
        }
    }
    // A glyph that an empty page cannot hold stays unplaced, and no empty
    // page is left behind for it.
    std::unique_ptr<RUDODynamicGlyphCachePage> page(new RUDODynamicGlyphCachePage());
    // The index is the slot the page will take, and it is set before placement because
    // AffirmTexture puts it in the texture's name.
    page->mIndex = static_cast<uint32_t>(mPages.size);
    if (!PlaceOnPage(font, *page, glyph)) {
        glyph.mPageID = RUDOGlyph::NONE;
        return 2;
    }
    if (mPages.Resize(mPages.size + 1) != 0) {
        glyph.mPageID = RUDOGlyph::NONE;
        return 2;
    }
    // Ownership leaves the unique_ptr only once the array has a slot, so both failure returns
    // above still delete the page.
    mPages.data[mPages.size - 1] = page.get();
    RUDODynamicGlyphCachePage* placed = page.release();
    glyph.mPageID = placed->mIndex;
    placed->mTexture->Invalidate();
    return 0;
}

bool RUDODynamicGlyphCache::PlaceOnPage(RUDOFont& font, RUDODynamicGlyphCachePage& page, RUDOGlyph& glyph) {
    // The padding adds its whole span: the default -1 to 1 adds 2, so a 10 by 12 glyph asks for 12
    // by 14. Negative glyph sizes count as 0.
    const float wf = std::fabs(mPadding.xMax - mPadding.xMin) + std::fmax(glyph.mWidth, 0.0f);
    const float hf = std::fabs(mPadding.yMax - mPadding.yMin) + std::fmax(glyph.mHeight, 0.0f);
    // Written as a negation so that NaN is refused too, before the conversion to integers.
    if (!(wf < PAGE_SIZE + 1.0f && hf < PAGE_SIZE + 1.0f)) return false;
    const uint64_t w = static_cast<uint64_t>(wf), h = static_cast<uint64_t>(hf);
    if (w > PAGE_SIZE || h > PAGE_SIZE) return false;

    RUDOGlyphSpan* best = nullptr;
    for (RUDOGlyphSpan* row = page.mRows.first; row; row = row->next) {
        // Keeps the lowest shelf that is tall enough and has room for the width; among equal
        // heights the earlier one wins. The free tail has no columns and is passed over.
        if (!row->occupied || row->size < h || (best && row->size >= best->size)) continue;
        if (row->columns && row->columns->FindFree(w)) best = row;
    }
    RUDOGlyphSpan* row = nullptr;
    // The limit is rounded down: a shelf of 12 rows gives 9.6, so a height of 9 still goes in and
    // 8 opens a new shelf.
    if (best && h >= static_cast<uint64_t>(static_cast<float>(best->size) * page.mThreshold)) row = best;
    if (!row) {
        // Doubles the page until the free tail holds the shelf. On a new page a height of 14 grows
        // it to 8, then 16, and takes [0, 14), leaving 2 rows free. At 1024 the page gives up.
        for (;;) {
            row = page.mRows.Alloc(h);
            if (row) break;
            if (page.mRows.total >= PAGE_SIZE) return false;
            page.mRows.Expand(page.mRows.total == 0 ? 8 : page.mRows.total * 2);
        }
        row->columns.reset(new RUDOGlyphSpanList());
        // The texture width is fixed, so a shelf gets its full width at once, and any width that
        // passed the check above fits a new shelf.
        row->columns->Expand(PAGE_SIZE);
    }
    RUDOGlyphSpan* column = row->columns->Alloc(w);
    if (!column) return false;
    // The location is that of the glyph itself, inside its padding: with xMin -1, a column at 12
    // puts the glyph at 13.
    glyph.SetSourceLoc(static_cast<uint32_t>(static_cast<int64_t>(column->base) - static_cast<int64_t>(mPadding.xMin)),
                       static_cast<uint32_t>(static_cast<int64_t>(row->base) - static_cast<int64_t>(mPadding.yMin)));
    AffirmTexture(font, page);
    return true;
}

void RUDODynamicGlyphCache::AffirmTexture(RUDOFont& font, RUDODynamicGlyphCachePage& page) {
    // The texture follows the row total, which may have doubled several times since the last
    // placement.
    const uint32_t height = static_cast<uint32_t>(page.mRows.total);
    if (!page.mTexture) {
        JBStrongPtr<RUDOImageTexture> texture(new RUDOImageTexture());
        texture->Init(PAGE_SIZE, height, mColorFormat, RUDOImage::PIXEL_FMT_TRUECOLOR);
        char name[64];
        std::snprintf(name, sizeof name, "page %u - ", page.mIndex);
        char address[32];
        std::snprintf(address, sizeof address, " (%p)", static_cast<void*>(&font));
        texture->mDebugName = std::string(name) + font.mFilename + address;
        texture->SetFilter(font.mMinFilter, font.mMagFilter);
        page.mTexture.Set(this, texture.Get());
    } else if (page.mTexture->RUDOImage::GetHeight() < height) {
        RUDOImage::Rect rect;
        // The canvas keeps its origin at (0, 0), because the locations already given to glyphs
        // count from there.
        rect.Init(0, 0, static_cast<int32_t>(PAGE_SIZE), static_cast<int32_t>(height));
        page.mTexture->ResizeCanvas(*page.mTexture.Get(), rect);
        page.mTexture->Invalidate();
    }
}
