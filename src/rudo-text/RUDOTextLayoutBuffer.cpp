// Laid-out text: building, the render copy, queries, the highlight list and
// drawing.
//
// Sections: building; queries; highlights; drawing.
#include "rudo-text/RUDOTextLayoutBuffer.h"

#include <algorithm>
#include <cstring>

#include "jb-math/JBColorVec.h"
#include "rudo-deck/RUDOTexturedQuad.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-text/RUDOFont.h"
#include "rudo-text/RUDOTextShaper.h"
#include "rudo-text/RUDOTextStyle.h"

// ---------------------------------------------------------------------------
// Building

void RUDOTextLine::Offset(float dx, float dy) {
    // Only the line's origin and layout box move. The glyph box stays behind because Align
    // rebuilds it from the sprites after calling this, and the sprites are moved there one by one.
    mX += dx;
    mY += dy;
    mLayoutBounds.xMin += dx;
    mLayoutBounds.xMax += dx;
    mLayoutBounds.yMin += dy;
    mLayoutBounds.yMax += dy;
}

// The highlight list is left alone on purpose: its ranges refer to the string, not to sprites, so
// the next run can put them on the new sprites.
void RUDOTextLayoutBuffer::Reset() {
    mSprites.Reset();
    mLines.Reset();
    mYOffset = 0;
}

// x and y are the pen position on the line. Align later turns them into final positions.
void RUDOTextLayoutBuffer::AppendSprite(const RUDOTextStyledChar& c, float x, float y) {
    RUDOTextSprite& s = mSprites.Push();
    const RUDOTextStyleState* style = c.mStyle;
    RUDOFont* font = style ? style->mFont : nullptr;
    s.mGlyph = c.mGlyph;
    s.mStyle = style;
    // A character without a style or glyph still makes a sprite, but with no texture. The style's
    // own shader wins over its font's; if both are missing the pointer stays null and Draw takes
    // its fallback.
    s.mTexture = font && c.mGlyph ? font->GetGlyphTexture(*c.mGlyph) : nullptr;
    s.mShader = style && style->mShader ? style->mShader : (font ? font->GetShader() : nullptr);
    s.mStringIndex = c.mStringIndex;
    s.mX = x;
    s.mY = y;
    s.mScaleX = c.mScaleX;
    s.mScaleY = c.mScaleY;
    s.mColor = style ? style->mColor : 0xFFFFFFFFu;
    // A new sprite starts unhighlighted, so ApplyHighlights has to run after the sprites are
    // appended.
    s.mFlags = 0;
    s.mPadding = style ? style->mPadding : JBMetaRect<float>{0, 0, 0, 0};
}

void RUDOTextLayoutBuffer::AppendLine(uint32_t firstSprite, uint32_t spriteCount, uint32_t stringStart,
                                      uint32_t stringEnd, float x, float y, const JBMetaRect<float>& layoutRect) {
    // A line of no height is dropped without notice, so the line count may not rise. PushLine
    // passes such a box when no glyph set has been resolved.
    if (layoutRect.yMin == layoutRect.yMax) return;
    RUDOTextLine& line = mLines.Push();
    line.mFirstSprite = firstSprite;
    line.mSpriteCount = spriteCount;
    line.mStringStart = stringStart;
    line.mStringEnd = stringEnd;
    line.mX = x;
    line.mY = y;
    // Placeholder until Align measures the placed sprites.
    line.mGlyphBounds = JBMetaRect<float>{0, 0, 0, 0};
    line.mLayoutBounds = layoutRect;
}

void RUDOTextLayoutBuffer::CutSprites(uint32_t count) {
    // The count can only go down: raising it would expose sprites that were never written.
    if (count >= mSprites.Count()) return;
    mSprites.top = count;
}

// Fills this buffer as a render copy. The structs are copied bytewise first, then each sprite is
// detached from the glyph and style it shares with the live buffer. The highlight list is not
// copied, but highlight colours already on the sprites are.
void RUDOTextLayoutBuffer::CopyFrom(const RUDOTextLayoutBuffer& other) {
    mXOffset = other.mXOffset;
    mYOffset = other.mYOffset;
    mGlyphBounds = other.mGlyphBounds;
    mLayoutBounds = other.mLayoutBounds;
    mSprites.Reset();
    mLines.Reset();
    const uint64_t sprites = other.mSprites.Count(), lines = other.mLines.Count();
    // Capacity grows in whole blocks: 65 sprites ask for (65 + 63) / 64 * 64 = 128. If either
    // resize fails the copy returns with no sprites and no lines, while the offsets and bounds are
    // already the new ones.
    if (sprites > mSprites.Capacity() && mSprites.Resize((sprites + 63) / 64 * 64) != 0) return;
    if (lines > mLines.Capacity() && mLines.Resize((lines + 7) / 8 * 8) != 0) return;
    if (sprites) std::memcpy(&mSprites[0], &other.mSprites[0], sprites * sizeof(RUDOTextSprite));
    if (lines) std::memcpy(&mLines[0], &other.mLines[0], lines * sizeof(RUDOTextLine));
    // The elements were written straight into the storage, so the counts have to be set by hand.
    mSprites.top = sprites;
    mLines.top = lines;
    // The glyph array only grows, and is indexed by sprite, so a letter used twice has two
    // entries. Replacing it is fine here because the sprites just copied still point at the
    // source's glyphs.
    if (sprites > mGlyphCopyCapacity) {
        mGlyphCopies.reset(new RUDOGlyph[sprites]);
        mGlyphCopyCapacity = sprites;
    }
    // Lets go of what the previous copy held; the loop below takes new counts.
    mHeldTextures.clear();
    mHeldShaders.clear();
    for (uint64_t i = 0; i < sprites; ++i) {
        RUDOTextSprite& s = mSprites[i];
        if (s.mGlyph) {
            // What the glyph's quad is made of (its box in the page).
            RUDOGlyph& own = mGlyphCopies[i];
            // The owner set is not carried over. GetRangeBounds takes its row heights from there,
            // so ask the live buffer for range bounds.
            own.mAdvanceX = s.mGlyph->mAdvanceX;
            own.mBearingX = s.mGlyph->mBearingX;
            own.mBearingY = s.mGlyph->mBearingY;
            own.mWidth = s.mGlyph->mWidth;
            own.mHeight = s.mGlyph->mHeight;
            own.mCode = s.mGlyph->mCode;
            own.mPageID = s.mGlyph->mPageID;
            own.SetSourceLoc(s.mGlyph->mSrcX, s.mGlyph->mSrcY);
            s.mGlyph = &own;
        }
        // Comparing with the last entry alone is enough to keep the list short for runs of one
        // texture. Pages A, A, B, A give three entries, and the second hold on A does no harm.
        if (s.mTexture && (mHeldTextures.empty() || mHeldTextures.back().Get() != s.mTexture))
            mHeldTextures.emplace_back(s.mTexture);
        if (s.mShader && (mHeldShaders.empty() || mHeldShaders.back().Get() != s.mShader))
            mHeldShaders.emplace_back(s.mShader);
        if (!s.mStyle) continue;
        // The test must come before the flag is set. An unhighlighted sprite takes the style's
        // present colour, which may have changed since the sprite was appended; a highlighted one
        // keeps its highlight colour.
        if (!(s.mFlags & RUDOTextSprite::HIGHLIGHTED)) s.mColor = s.mStyle->mColor;
        s.mFlags |= RUDOTextSprite::HIGHLIGHTED;
        s.mPadding = s.mStyle->mPadding;
        // From here on Draw and DrawDebug see a null style and use the sprite's own colour and
        // padding.
        s.mStyle = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Queries

bool RUDOTextLayoutBuffer::GetRevealedBounds(uint32_t n, JBMetaRect<float>& out) const {
    // n counts sprites from the start of the text and may exceed the total. On false, out is not
    // written.
    const uint64_t count = std::min<uint64_t>(n, mSprites.Count());
    if (count == 0) return false;
    for (uint64_t i = 0; i < count; ++i) {
        const RUDOTextSprite& s = mSprites[i];
        const JBMetaRect<float> r = s.mGlyph->GetLogicalRect(s.mX, s.mY, s.mScaleX, s.mScaleY);
        // The first box replaces out, so whatever the caller had in it cannot widen the result.
        if (i == 0) out = r;
        else out.Grow(r);
    }
    return true;
}

// The rows are the characters' own lines: from the ascent above the pen to
// the descent below it (y grows downwards).
bool RUDOTextLayoutBuffer::GetRangeBounds(uint32_t index, uint32_t size, JBMetaRect<float>& out) const {
    const uint64_t count = mSprites.Count();
    // Summed in 64 bits, so an index near the top of the 32-bit range cannot wrap round to a small
    // end.
    const uint64_t end = static_cast<uint64_t>(index) + size;
    // Testing just the first and last sprite relies on string indexes rising through the array.
    if (size == 0 || count == 0 || mSprites[0].mStringIndex >= end || mSprites[count - 1].mStringIndex < index)
        return false;
    // With sprites at 0, 1 and 5, the range 2 to 4 skips to the sprite at 5. That one is taken
    // because nothing has been found yet, and the loop then ends.
    uint64_t i = 0;
    while (i < count && mSprites[i].mStringIndex < index) ++i;
    bool any = false;
    // The first sprite at or after the index counts even when it lies past
    // the range (a range between two sprites takes the next one).
    for (; i < count && (!any || mSprites[i].mStringIndex < end); ++i) {
        const RUDOTextSprite& s = mSprites[i];
        const JBMetaRect<float> box = s.mGlyph->GetRect(s.mX, s.mY, s.mScaleX, s.mScaleY);
        const RUDOGlyphSet* set = s.mGlyph->mOwnerSet;
        const float ascent = set ? set->mAscent : 0, height = set ? set->mHeight : 0;
        JBMetaRect<float> r;
        r.xMin = box.xMin;
        r.xMax = box.xMax;
        // With the pen at 100, scale 1, ascent 20 and height 26, the row runs from 80 to 106. A
        // glyph without an owner set gives a row of no height at the pen.
        r.yMin = s.mY - s.mScaleY * ascent;
        r.yMax = s.mY + s.mScaleY * (height - ascent);
        if (!any) out = r;
        else out.Grow(r);
        any = true;
    }
    return any;
}

bool RUDOTextLayoutBuffer::HitLine(float y, uint32_t& line) const {
    for (uint64_t i = 0; i < mLines.Count(); ++i) {
        const JBMetaRect<float>& r = mLines[i].mLayoutBounds;
        // Both edges count, so a y on the edge shared by two lines goes to the earlier one. A y in
        // a gap between lines hits nothing and leaves line unwritten.
        if (r.yMin <= y && y <= r.yMax) {
            line = static_cast<uint32_t>(i);
            return true;
        }
    }
    return false;
}

bool RUDOTextLayoutBuffer::HitLine(float x, float y, uint32_t& line) const {
    for (uint64_t i = 0; i < mLines.Count(); ++i) {
        // The point is compared with the stored boxes as they are; mXOffset and mYOffset are not
        // applied here.
        if (mLines[i].mLayoutBounds.Contains(x, y)) {
            line = static_cast<uint32_t>(i);
            return true;
        }
    }
    return false;
}

// Finds the line first, then walks its sprites. A point outside the line's layout box fails even
// when before is set.
bool RUDOTextLayoutBuffer::HitChar(float x, float y, bool before, uint32_t& stringIndex) const {
    uint32_t lineIndex = 0;
    if (!HitLine(x, y, lineIndex)) return false;
    const RUDOTextLine& line = mLines[lineIndex];
    bool hit = false;
    for (uint32_t k = 0; k < line.mSpriteCount; ++k) {
        const uint64_t i = static_cast<uint64_t>(line.mFirstSprite) + k;
        if (i >= mSprites.Count()) break;
        const RUDOTextSprite& s = mSprites[i];
        const JBMetaRect<float> r = s.mGlyph->GetLogicalRect(s.mX, s.mY, s.mScaleX, s.mScaleY);
        // With before set, the walk goes on and remembers the last sprite that starts left of x.
        // For sprites starting at 0, 10 and 20, x = 14 gives the one at 10. Without it, the first
        // box that contains the point ends the search.
        if (before && x > r.xMin) {
            stringIndex = s.mStringIndex;
            hit = true;
        } else if (r.Contains(x, y)) {
            stringIndex = s.mStringIndex;
            return true;
        }
    }
    return hit;
}

// ---------------------------------------------------------------------------
// Highlights

void RUDOTextLayoutBuffer::CutHighlights(uint32_t a, uint32_t b) {
    // Takes the range a to b (exclusive) out of the spans, which are kept sorted and free of
    // overlaps. Spans may be left empty here, so NormaliseHighlights has to follow.
    for (auto it = mHighlights.begin(); it != mHighlights.end(); ++it) {
        if (it->mTop <= a || it->mBase >= b) continue;  // no overlap
        if (it->mBase >= a) {
            // The span loses its front. If it lies wholly inside the cut, base becomes equal to
            // top, which marks it for removal.
            it->mBase = b < it->mTop ? b : it->mTop;
        } else if (it->mTop > b) {
            // The cut falls inside the span: 2 to 10 cut by 4 to 6 becomes 2 to 4 and 6 to 10. The
            // tail must be built before mTop is lowered. No other span can overlap the cut, so the
            // work is done.
            RUDOTextHighlightSpan tail{b, it->mTop, it->mColor};
            it->mTop = a;
            mHighlights.insert(std::next(it), tail);
            return;
        } else {
            it->mTop = a;
        }
    }
}

void RUDOTextLayoutBuffer::NormaliseHighlights() {
    for (auto it = mHighlights.begin(); it != mHighlights.end();) {
        if (it->mBase == it->mTop) {
            it = mHighlights.erase(it);
            continue;
        }
        // Joins list neighbours that touch and share a colour: 0 to 4 and 4 to 8 become 0 to 8.
        // The iterator stays on the grown span so it can take in several.
        for (auto next = std::next(it); next != mHighlights.end() && next->mColor == it->mColor &&
                                        next->mBase <= it->mTop;) {
            it->mTop = std::max(it->mTop, next->mTop);
            next = mHighlights.erase(next);
        }
        ++it;
    }
}

void RUDOTextLayoutBuffer::SetHighlight(uint32_t index, uint32_t size, uint32_t color) {
    if (size == 0) return;
    // A sum that wraps is clamped to the largest index, so a huge size means "to the end".
    const uint32_t top = index + size < index ? 0xFFFFFFFFu : index + size;
    // Cutting first lets the new colour replace older ones in the range and keeps the spans from
    // overlapping.
    CutHighlights(index, top);
    // Finds the place after the last span that starts before index, which keeps the list in the
    // order ApplyHighlights needs.
    auto at = mHighlights.begin();
    for (auto it = mHighlights.begin(); it != mHighlights.end(); ++it)
        if (it->mBase < index) at = std::next(it);
    mHighlights.insert(at, RUDOTextHighlightSpan{index, top, color});
    NormaliseHighlights();
    ApplyHighlights();
}

void RUDOTextLayoutBuffer::ClearHighlight(uint32_t index, uint32_t size) {
    if (size == 0) return;
    CutHighlights(index, index + size < index ? 0xFFFFFFFFu : index + size);
    NormaliseHighlights();
    ApplyHighlights();
}

// Walks sprites and spans side by side, both in string order, so one pass is enough.
void RUDOTextLayoutBuffer::ApplyHighlights() {
    auto node = mHighlights.begin();
    for (uint64_t i = 0; i < mSprites.Count() && node != mHighlights.end();) {
        RUDOTextSprite& s = mSprites[i];
        // Only the span moves on, since the same sprite may lie in the next one. With spans 2 to 4
        // and 6 to 8, a sprite at 6 passes the first and is coloured by the second.
        if (s.mStringIndex >= node->mTop) {
            ++node;
            continue;
        }
        if (s.mStringIndex >= node->mBase) {
            s.mFlags |= RUDOTextSprite::HIGHLIGHTED;
            s.mColor = node->mColor;
        }
        ++i;
    }
}

// ---------------------------------------------------------------------------
// Drawing

void RUDOTextLayoutBuffer::Draw(uint32_t n, float skew) const {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (n == 0 || !gfx) return;
    RUDOGfxState& state = gfx->GetGfxState();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    // A shader set on the material manager overrides the shader of each sprite.
    RUDOShader* forced = materials ? materials->mShader.Get() : nullptr;
    RUDOShaderMgr* shaders = RUDOShaderMgr::Get();
    RUDOShader* fallback = shaders ? shaders->GetShader(RUDOShaderMgr::FONT_SNAPPING_SHADER) : nullptr;
    RUDOTexturedQuad::BindVertexFormat();
    // Kept as a copy because the loop overwrites the state's pen. Multiplying by the current pen
    // instead would tint each new colour by the one before it.
    const JBColorVec pen = state.mState.mPenColor;
    uint32_t color = 0xFFFFFFFFu;  // a white first sprite keeps P
    RUDOShader* current = nullptr;
    const uint64_t count = std::min<uint64_t>(n, mSprites.Count());
    for (uint64_t i = 0; i < count; ++i) {
        const RUDOTextSprite& s = mSprites[i];
        // A sprite that is neither highlighted nor detached reads its style's colour at draw time,
        // so a changed style shows without a new layout.
        const bool own = (s.mFlags & RUDOTextSprite::HIGHLIGHTED) || !s.mStyle;
        const uint32_t c = own ? s.mColor : s.mStyle->mColor;
        if (c != color) {
            JBColorVec v = JBColorVec::FromRGBA(c);
            v.mR *= pen.mR;
            v.mG *= pen.mG;
            v.mB *= pen.mB;
            v.mA *= pen.mA;
            state.SetPenColorVec(v);
            color = c;
        }
        if (!forced) {
            RUDOShader* shader = s.mShader ? s.mShader : fallback;
            if (shader != current) {
                // A shader that cannot be set skips the sprite. current keeps its old value, so
                // the next sprite tries again.
                if (!state.SetShader(shader)) continue;
                current = shader;
            }
        }
        const JBMetaRect<float>& padding = s.mStyle ? s.mStyle->mPadding : s.mPadding;
        s.mGlyph->Draw(s.mTexture, s.mX, s.mY, s.mScaleX, s.mScaleY, skew, padding);
    }
}

void RUDOTextLayoutBuffer::DrawDebug(uint32_t styleSet) const {
    RUDODebugLinesMgr* lines = RUDODebugLinesMgr::Get();
    // The style set has to be selected before the Bind calls below, which pick single styles by
    // number. A style that does not bind skips just its own group.
    if (!lines || !lines->IsVisible() || !lines->SelectStyleSet(styleSet)) return;
    RUDODraw* draw = RUDODraw::Get();
    if (!draw || !draw->Bind()) return;
    enum : uint32_t { BASELINES = 1, GLYPHS = 3, LINES_GLYPH_BOUNDS = 6, LINES_LAYOUT_BOUNDS = 7 };
    if (lines->Bind(GLYPHS))
        for (uint64_t i = 0; i < mSprites.Count(); ++i) {
            const RUDOTextSprite& s = mSprites[i];
            const JBMetaRect<float>& pad = s.mStyle ? s.mStyle->mPadding : s.mPadding;
            draw->DrawRectOutline(RUDOTextPadRect(s.mGlyph->GetRect(s.mX, s.mY, s.mScaleX, s.mScaleY), pad));
        }
    if (lines->Bind(LINES_GLYPH_BOUNDS))
        for (uint64_t i = 0; i < mLines.Count(); ++i) draw->DrawRectOutline(mLines[i].mGlyphBounds);
    if (lines->Bind(LINES_LAYOUT_BOUNDS))
        for (uint64_t i = 0; i < mLines.Count(); ++i) draw->DrawRectOutline(mLines[i].mLayoutBounds);
    if (lines->Bind(BASELINES))
        for (uint64_t i = 0; i < mLines.Count(); ++i) {
            const RUDOTextLine& l = mLines[i];
            // After Align, a line's mY is its baseline.
            draw->DrawLine(l.mLayoutBounds.xMin, l.mY, l.mLayoutBounds.xMax, l.mY);
        }
}
