// The layout engine: the line loop, styled characters, glyph placing,
// lines and their alignment.
#include "rudo-text/RUDOTextLayoutEngine.h"

#include <cmath>

#include "jb-util/JBUtf8.h"
#include "rudo-anim/RUDOAnimCurve.h"
#include "rudo-text/RUDOFont.h"
#include "rudo-text/RUDOTextLayoutBuffer.h"
#include "rudo-text/RUDOTextLayoutSettings.h"
#include "rudo-text/RUDOTextStyleMap.h"

namespace {

// Rounds to the nearest multiple of snap, halves upwards: 7.3 with snap 2 gives floor(4.15) * 2 =
// 8, and 5 gives 6. A snap of zero or less leaves the value as it is.
float LayoutSnap(float v, float snap) { return snap > 0 ? std::floor(v / snap + 0.5f) * snap : v; }

}  // namespace

RUDOTextLayoutResult RUDOTextLayoutEngine::Run(const RUDOTextLayoutSettings& settings, RUDOTextLayoutBuffer& buffer,
                                               RUDOTextStyleTable& table, const RUDOTextStyleMap& map,
                                               const char* text, uint32_t start) {
    RUDOTextLayoutResult result;
    if (map.Count() == 0) return result;
    RUDOTextLayoutEngine engine(settings, buffer, table, map, text);
    engine.Init(start);
    // New sprites start without highlights, so the buffer's kept ranges are put on them once the
    // layout is done.
    buffer.ApplyHighlights();
    // A run that stopped where it started (only tags left, or a frame that
    // cannot hold the next line) has nothing a next page could show: with
    // more set, paging to the end would turn empty pages forever.
    result.mMore = engine.HasMore() && static_cast<uint32_t>(engine.mCursor) > start;
    result.mNextStart = static_cast<uint32_t>(engine.mCursor);
    result.mOverrun = engine.mOverrun != 0;
    return result;
}

void RUDOTextLayoutEngine::Init(uint32_t start) {
    mCursor = static_cast<int32_t>(start);
    // The buffer may already hold sprites and lines. The new ones are added after them, and
    // mFirstLine marks where this run's lines begin.
    mSpriteCount = mBuffer.GetSpriteCount();
    mInnerFrame = mSettings.GetInnerFrame();
    mFirstLine = mBuffer.GetLineCount();
    // A start past the text's end would read beyond it.
    if (!mText) return;
    // With the text "abc" and a start of 10, the cursor stops at 3, on the terminator.
    for (uint32_t i = 0; i < start; ++i)
        if (mText[i] == 0) {
            mCursor = static_cast<int32_t>(i);
            break;
        }
    LayoutLines();
}

void RUDOTextLayoutEngine::RestoreCursor(uint32_t slot) {
    *static_cast<RUDOLayoutEngineState*>(this) = mSaved[slot];
    // mSpriteCount was restored by the assignment above, so this drops the sprites pushed since
    // that state was saved.
    mBuffer.CutSprites(mSpriteCount);
    // The cursor has moved back, perhaps into another style, so NextStyledChar must resolve the
    // style again.
    mStyleDirty = 1;
}

void RUDOTextLayoutEngine::LayoutLines() {
    for (;;) {
        // Slot 2 is the state at the start of the line. PushSprite and PushLine also compare with
        // its sprite count to tell whether the line has sprites yet, so it has to be saved before
        // shaping.
        mSaved[2] = *static_cast<RUDOLayoutEngineState*>(this);
        const uint32_t lineStart = static_cast<uint32_t>(mCursor);
        RUDOTextSimpleShaper shaper;
        const uint32_t result = shaper.ShapeLine(*this, mSettings);
        bool stop = false;
        switch (result) {
            // The rewind comes before PushLine, so the line is stored without the characters that
            // are to be laid out again on the next one.
            case RUDOTextLayoutSettings::OVERRUN_MOVE_WORD: RestoreCursor(1); break;
            case RUDOTextLayoutSettings::OVERRUN_SPLIT_WORD:
            case RUDOTextLayoutSettings::OVERRUN_TRUNCATE_WORD: RestoreCursor(0); break;
            case RUDOTextLayoutSettings::OVERRUN_ABORT_LAYOUT:
                RestoreCursor(1);
                stop = true;
                break;
            default: break;
        }
        // Set anew for each line, so after the loop it speaks of the last line tried.
        mOverrun = result != RUDOTextShaper::LINE_ENDED;
        // No progress means the text is used up or nothing more can be placed. Without this test
        // the loop would never end.
        if (static_cast<uint32_t>(mCursor) <= lineStart) break;
        if (PushLine(lineStart, static_cast<uint32_t>(mCursor)) != 0) {
            // The line does not fit the height. Going back to its start makes the next page begin
            // with it.
            RestoreCursor(2);
            // Not even the page's first line fits the frame's height: the
            // run makes no progress, so "more" stays false (a next page
            // would be the same empty page), and the overrun tells the
            // script that its text was not laid out.
            if (mBuffer.GetLineCount() == mFirstLine) mOverrun = 1;
            break;
        }
        // An aborted layout still keeps the line it was cut in, which is why this test follows
        // PushLine.
        if (stop) break;
    }
    // Alignment needs the bounds of the whole block, so it waits for the last line.
    Align();
}

// Returns the character at the cursor with its glyph, style and scale. A code of 0 means there is
// none to give: the spans are used up, or no style, font or glyph set could be found.
RUDOTextStyledChar RUDOTextLayoutEngine::NextStyledChar() {
    mChar.mCode = 0;
    if (!mSpan) {
        mSpan = mMap.Count() ? &mMap[0] : nullptr;
        mSpanIndex = 0;
        mStyleDirty = 1;
    }
    if (mSpan && static_cast<uint32_t>(mCursor) >= mSpan->mTop) {
        mSpan = nullptr;
        // Looks for the next span that ends after the cursor, passing over empty ones.
        for (++mSpanIndex; mSpanIndex < mMap.Count(); ++mSpanIndex)
            if (mMap[mSpanIndex].mTop > static_cast<uint32_t>(mCursor)) {
                mSpan = &mMap[mSpanIndex];
                mStyleDirty = 1;
                break;
            }
    }
    if (!mSpan) return mChar;
    if (mStyleDirty) {
        RUDOTextStyle* fallback = mTable.GetDefaultStyle();
        // Text between spans belongs to no style and is jumped over.
        if (static_cast<uint32_t>(mCursor) < mSpan->mBase) mCursor = static_cast<int32_t>(mSpan->mBase);
        RUDOTextStyleState* state = mSpan->mStyle ? mSpan->mStyle : fallback;
        if (!state) return mChar;
        RUDOFont* font = state->mFont ? state->mFont : (fallback ? fallback->mFont : nullptr);
        if (!font) return mChar;
        mGlyphSet = font->GetGlyphSet(state->mSize);
        if (!mGlyphSet && fallback && fallback->mFont) mGlyphSet = fallback->mFont->GetGlyphSet(state->mSize);
        if (!mGlyphSet) return mChar;
        // The font may answer with a set of another size, and the scale makes up the difference:
        // size 24 from a set of 32 gives 0.75.
        const float ratio = state->mSize > 0 && mGlyphSet->mSize != 0 ? state->mSize / mGlyphSet->mSize : 1.0f;
        mChar.mStyle = state;
        mChar.mScaleX = state->mScale.x * mSettings.mGlyphScale * ratio;
        mChar.mScaleY = state->mScale.y * mSettings.mGlyphScale * ratio;
        // Cleared only after everything was found; the early returns above leave it set, so the
        // next call tries again.
        mStyleDirty = 0;
    }
    // Taken before decoding moves the cursor, so it is the offset of the character's first byte.
    mChar.mStringIndex = static_cast<uint32_t>(mCursor);
    mChar.mCode = JBUtf8::NextChar(mText, mCursor);
    // Line ends carry no glyph and must not be passed to PushSprite, which dereferences it.
    mChar.mGlyph = IsLineEndChar(mChar.mCode) ? nullptr : &mGlyphSet->GetGlyph(mChar.mCode);
    return mChar;
}

// Returns 1 and appends nothing when the character would pass the frame's width.
uint32_t RUDOTextLayoutEngine::PushSprite(const RUDOTextStyledChar& c, float x, float y) {
    const JBMetaRect<float> r1 = mSettings.GetLineBoxRect(*c.mGlyph, x, y, c.mScaleX, c.mScaleY);
    const JBMetaRect<float> r2 = mSettings.GetLineSpacingRect(*c.mGlyph, x, y, c.mScaleX, c.mScaleY);
    // Lines are shaped from x = 0, so the right edge is compared with the width and not with the
    // frame's own right edge: in a frame from 100 to 300 the limit is 200.
    if (mSettings.mLimitWidth && r1.xMax > std::fabs(mInnerFrame.xMax - mInnerFrame.xMin)) return 1;
    // The line's first sprite replaces the boxes left over from the line before.
    if (mBuffer.GetSpriteCount() == mSaved[2].mSpriteCount) {
        mLineBoxRect = r1;
        mLineSpacingRect = r2;
    } else {
        mLineBoxRect.Grow(r1);
        mLineSpacingRect.Grow(r2);
    }
    mBuffer.AppendSprite(c, x, y);
    // Kept in step with the buffer so that a saved state knows how many sprites to cut back to.
    mSpriteCount = mBuffer.GetSpriteCount();
    return 0;
}

uint32_t RUDOTextLayoutEngine::PushLine(uint32_t stringStart, uint32_t stringEnd) {
    if (mBuffer.GetSpriteCount() == mSaved[2].mSpriteCount) {
        // An empty line is as tall as the current glyph set's line (none
        // resolved yet: a line of no height, which is not stored).
        const float ascent = mGlyphSet ? mGlyphSet->mAscent : 0, height = mGlyphSet ? mGlyphSet->mHeight : 0;
        mLineBoxRect = JBMetaRect<float>{0, 0, -ascent, height - ascent};
        mLineSpacingRect = mLineBoxRect;
    }
    float d = 0;
    const bool hasLines = mBuffer.GetLineCount() > 0;
    if (hasLines) {
        // Lines are shaped around a baseline at 0, and d moves this one below the last. With the
        // pen at 30, a spacing box from -20 to 6 and line spacing 4, d is 54 and the pen moves on
        // to 60. The buffer's first line keeps its baseline at 0.
        d = mPenY - mLineSpacingRect.yMin + mSettings.mLineSpacing;
        mLineBoxRect.yMin += d;
        mLineBoxRect.yMax += d;
        mLineSpacingRect.yMin += d;
        mLineSpacingRect.yMax += d;
    }
    JBMetaRect<float> u = mLineBoxRect;
    if (hasLines) u.Grow(mBounds);
    // Tested before the pen, the bounds or the buffer change, so a refused line leaves those
    // untouched.
    if (mSettings.mLimitHeight &&
        std::fabs(u.yMax - u.yMin) > std::fabs(mInnerFrame.yMax - mInnerFrame.yMin))
        return 1;
    mPenY = mLineSpacingRect.yMax;
    const uint32_t first = mSaved[2].mSpriteCount;
    mBuffer.AppendLine(first, mBuffer.GetSpriteCount() - first, stringStart, stringEnd, 0, d, mLineBoxRect);
    mBounds = u;
    return 0;
}

// Moves this run's lines to their justified places, stored relative to the block's snapped centre,
// and then sets the offset that brings them back from there.
void RUDOTextLayoutEngine::Align() {
    const uint32_t lineCount = mBuffer.GetLineCount();
    if (lineCount == 0) return;
    const RUDOTextLayoutSettings& s = mSettings;
    const JBMetaRect<float>& b = mBounds;
    const JBMetaRect<float>& f = mInnerFrame;
    // A limited side is aligned in the frame, an unlimited one in the extent of the text itself.
    const float w = s.mLimitWidth ? std::fabs(f.xMax - f.xMin) : std::fabs(b.xMax - b.xMin);
    const float h = s.mLimitHeight ? std::fabs(f.yMax - f.yMin) : std::fabs(b.yMax - b.yMin);
    const float hb = std::fabs(b.yMax - b.yMin);
    const float x0 = s.mLimitWidth ? f.xMin : 0, y0 = s.mLimitHeight ? f.yMin : 0;
    const float xc = x0 + w * 0.5f, xs = LayoutSnap(xc, s.mSnapX);
    const float yc = y0 + h * 0.5f, ys = LayoutSnap(yc, s.mSnapY);
    float v = y0;
    if (s.mVAlign == RUDOTextLayoutSettings::BOTTOM_JUSTIFY) v = y0 + h - hb;
    else if (s.mVAlign == RUDOTextLayoutSettings::CENTER_JUSTIFY) v = yc - hb * 0.5f;
    // Moves the top of the block to v.
    const float shift = v - b.yMin;
    const uint32_t curves = s.GetCurveCount();
    // Earlier lines must not pass through here again: their sprites already include the line's y
    // and would get it twice.
    for (uint32_t i = mFirstLine; i < lineCount; ++i) {
        RUDOTextLine& line = mBuffer.EditLine(i);
        const float lw = std::fabs(line.mLayoutBounds.xMax - line.mLayoutBounds.xMin);
        float a = x0;
        if (s.mHAlign == RUDOTextLayoutSettings::CENTER_JUSTIFY) a = xc - lw * 0.5f;
        else if (s.mHAlign == RUDOTextLayoutSettings::RIGHT_JUSTIFY) a = x0 + w - lw;
        // The snap is applied to the line's origin, not to its left edge. In a frame from 0 to
        // 200, a left-aligned line gets tx = 0 and dx = -100, and the offset of 100 set below puts
        // it back at 0.
        const float tx = LayoutSnap(a - line.mLayoutBounds.xMin + line.mX, s.mSnapX);
        const float dx = tx - xs - line.mX;
        const float ty = LayoutSnap(shift + line.mY, s.mSnapY);
        const float dy = ty - ys - line.mY;
        line.Offset(dx, dy);
        // Lines take the curves in turn: with two curves, the third line uses the first again.
        const RUDOAnimCurve* curve = curves ? s.GetCurve((i - mFirstLine) % curves) : nullptr;
        for (uint32_t k = 0; k < line.mSpriteCount; ++k) {
            const uint32_t index = line.mFirstSprite + k;
            if (index >= mBuffer.GetSpriteCount()) break;
            RUDOTextSprite& sprite = mBuffer.GetSprite(index);
            sprite.mX += dx;
            const float bend = curve && w > 0 ? curve->GetValueAtTime((sprite.mX - x0) / w) : 0.0f;
            // The sprite's y was relative to the baseline. line.mY is already final because Offset
            // ran first.
            sprite.mY = sprite.mY + line.mY + bend;
            const JBMetaRect<float> g = RUDOTextPadRect(
                sprite.mGlyph->GetRect(sprite.mX, sprite.mY, sprite.mScaleX, sprite.mScaleY), sprite.mPadding);
            if (k == 0) line.mGlyphBounds = g;
            else line.mGlyphBounds.Grow(g);
        }
        if (i == 0) {
            mBuffer.mGlyphBounds = line.mGlyphBounds;
            mBuffer.mLayoutBounds = line.mLayoutBounds;
        } else {
            mBuffer.mGlyphBounds.Grow(line.mGlyphBounds);
            mBuffer.mLayoutBounds.Grow(line.mLayoutBounds);
        }
    }
    float xOffset = xs;
    // Without a width limit the text sits against the origin. For a width of 80, left alignment
    // adds 40 so it starts there, centring adds nothing, and right alignment adds -40 so it ends
    // there.
    if (!s.mLimitWidth) {
        if (s.mHAlign == RUDOTextLayoutSettings::CENTER_JUSTIFY) xOffset = 0;
        else if (s.mHAlign == RUDOTextLayoutSettings::RIGHT_JUSTIFY) xOffset = -xs;
    }
    float yOffset = ys;
    if (!s.mLimitHeight) {
        const RUDOTextLine& line0 = *mBuffer.GetLine(0);
        switch (s.mVAlign) {
            case RUDOTextLayoutSettings::BASELINE_JUSTIFY:
                // Brings the first baseline to the origin. With a block 40 high and a baseline 15
                // below its top, 15 - 20 = -5, and the unflipped sign makes the offset 5, which
                // cancels the line's mY of -5.
                yOffset = (line0.mY - line0.mLayoutBounds.yMin - ys) * (s.mYFlip ? 1.0f : -1.0f);
                break;
            case RUDOTextLayoutSettings::CENTER_JUSTIFY: yOffset = 0; break;
            case RUDOTextLayoutSettings::TOP_JUSTIFY: yOffset = -ys; break;
            default: break;
        }
    }
    mBuffer.mXOffset = xOffset;
    mBuffer.mYOffset = yOffset;
}
