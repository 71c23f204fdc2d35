// A label's layout settings: the frame and its margins and limits,
// alignment, overrun and sizing rules, glyph scale, line spacing, snapping
// and the per-line curves.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBMetaRect.h"

class RUDOAnimCurve;
class RUDOGlyph;
class RUDOLuaObject;

class RUDOTextLayoutSettings {
public:
    enum : uint32_t {
        OVERRUN_MOVE_WORD = 0,
        OVERRUN_SPLIT_WORD = 1,
        OVERRUN_TRUNCATE_WORD = 2,
        OVERRUN_ABORT_LAYOUT = 3,
    };
    enum : uint32_t { GLYPH_SIZE = 0, LOGICAL_SIZE = 1 };
    enum : uint32_t {
        BASELINE_JUSTIFY = 0,
        BOTTOM_JUSTIFY = 1,
        LEFT_JUSTIFY = 2,
        CENTER_JUSTIFY = 3,
        RIGHT_JUSTIFY = 4,
        TOP_JUSTIFY = 5,
    };

    explicit RUDOTextLayoutSettings(RUDOLuaObject* owner) : mOwner(owner) {}
    RUDOTextLayoutSettings(const RUDOTextLayoutSettings&) = delete;
    RUDOTextLayoutSettings& operator=(const RUDOTextLayoutSettings&) = delete;
    ~RUDOTextLayoutSettings() { ReserveCurves(0); }

    // The frame minus the margins.
    JBMetaRect<float> GetInnerFrame() const;
    // A glyph's rect at the pen under the line-box or line-spacing sizing rule.
    JBMetaRect<float> GetLineBoxRect(const RUDOGlyph& glyph, float x, float y, float sx, float sy) const {
        return GetSizedRect(mLineBoxRule, glyph, x, y, sx, sy);
    }
    JBMetaRect<float> GetLineSpacingRect(const RUDOGlyph& glyph, float x, float y, float sx, float sy) const {
        return GetSizedRect(mLineSpacingRule, glyph, x, y, sx, sy);
    }
    static JBMetaRect<float> GetSizedRect(uint32_t rule, const RUDOGlyph& glyph, float x, float y, float sx,
                                          float sy);

    // Releases every curve and makes n empty slots.
    void ReserveCurves(uint32_t n);
    // One curve per glyph of a long text at most.
    static constexpr uint32_t kMaxCurves = 1u << 16;
    // Ignored outside the slots or when the slot holds the curve already.
    void SetCurve(uint32_t index, RUDOAnimCurve* curve);
    uint32_t GetCurveCount() const { return static_cast<uint32_t>(mCurves.Size()); }
    RUDOAnimCurve* GetCurve(uint32_t index) const { return mCurves[index]; }

    RUDOLuaObject* mOwner;
    JBMetaRect<float> mFrame{0, 0, 0, 0};
    float mMargins[4] = {0, 0, 0, 0};  // the xMin, xMax, yMin and yMax sides
    uint8_t mLimitWidth = 0;
    uint8_t mLimitHeight = 0;
    uint32_t mHAlign = LEFT_JUSTIFY;
    uint32_t mVAlign = TOP_JUSTIFY;
    uint8_t mYFlip = 0;
    uint32_t mFirstOverrunRule = OVERRUN_SPLIT_WORD;
    uint32_t mOverrunRule = OVERRUN_MOVE_WORD;
    uint32_t mFirstSizingRule = LOGICAL_SIZE;
    uint32_t mLineBoxRule = LOGICAL_SIZE;
    uint32_t mLineSpacingRule = LOGICAL_SIZE;
    float mGlyphScale = 1.0f;
    float mLineSpacing = 0;
    float mSnapX = 0;
    float mSnapY = 0;

private:
    JBLeanArray<RUDOAnimCurve*> mCurves;
};
