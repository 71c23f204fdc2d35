/*
 * Computes layout rectangles and keeps a label's curves. The rectangles are worked out from plain
 * fields on each call, with y growing downwards. A curve in a slot is held by its reference count
 * and also through the owner if there is one; emptying or refilling the slot drops both holds.
 */
#include "rudo-text/RUDOTextLayoutSettings.h"

#include "rudo-anim/RUDOAnimCurve.h"
#include "rudo-text/RUDOGlyph.h"

JBMetaRect<float> RUDOTextLayoutSettings::GetInnerFrame() const {
    JBMetaRect<float> r = mFrame;
    r.xMin += mMargins[0];
    r.xMax -= mMargins[1];
    r.yMin += mMargins[2];
    r.yMax -= mMargins[3];
    return r;
}

// Sizing rules other than the glyph's own box take the font's line.
JBMetaRect<float> RUDOTextLayoutSettings::GetSizedRect(uint32_t rule, const RUDOGlyph& glyph, float x, float y,
                                                       float sx, float sy) {
    JBMetaRect<float> r;
    r.xMin = x + sx * glyph.mBearingX;
    r.xMax = r.xMin + sx * glyph.mWidth;
    if (rule == GLYPH_SIZE) {
        r.yMin = y - sy * glyph.mBearingY;
        r.yMax = r.yMin + sy * glyph.mHeight;
    } else {
        const RUDOGlyphSet* set = glyph.mOwnerSet;
        const float ascent = set ? set->mAscent : 0, height = set ? set->mHeight : 0;
        r.yMin = y - sy * ascent;
        // The line reaches from the ascent above the pen to the rest of the height below it: at y
        // 0 and scale 1, ascent 12 and height 16 give -12 to 4. Without an owning set the rect has
        // no height.
        r.yMax = y + sy * (height - ascent);
    }
    return r;
}

void RUDOTextLayoutSettings::ReserveCurves(uint32_t n) {
    for (uint64_t i = 0; i < mCurves.Size(); ++i)
        if (RUDOAnimCurve* curve = mCurves[i]) {
            if (mOwner) mOwner->LuaRelease(curve);
            curve->Release();
        }
    mCurves.Resize(0);
    if (n) mCurves.ResizeAndFill(n, nullptr);
}

void RUDOTextLayoutSettings::SetCurve(uint32_t index, RUDOAnimCurve* curve) {
    if (index >= mCurves.Size() || mCurves[index] == curve) return;
    // The new curve is held before the old one is let go. The owner's hold is taken second and
    // dropped first, so the count covers it throughout.
    if (curve) {
        curve->Retain();
        if (mOwner) mOwner->LuaRetain(curve);
    }
    if (RUDOAnimCurve* old = mCurves[index]) {
        if (mOwner) mOwner->LuaRelease(old);
        old->Release();
    }
    mCurves[index] = curve;
}
