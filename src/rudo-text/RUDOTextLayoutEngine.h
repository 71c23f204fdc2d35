// The layout engine: one run lays a label's styled text out from a start
// index into its live layout buffer. It walks the style spans, resolves
// each character's style, size, scale and glyph, lets the line shaper
// decide where lines break, stacks the lines, stops when the frame is
// full, then aligns, snaps and bends the lines and computes the bounds.
//
// Text space: x to the right, y downwards, 0 the first line's baseline.
// After alignment positions are relative to the layout box's centre; the
// buffer's offset carries them back to the label's space.
#pragma once

#include <cstdint>

#include "jb-math/JBMetaRect.h"
#include "rudo-text/RUDOTextShaper.h"

class RUDOGlyphSet;
class RUDOTextLayoutBuffer;
class RUDOTextLayoutSettings;
class RUDOTextStyleMap;
class RUDOTextStyleTable;
struct RUDOTextStyleSpan;

struct RUDOLayoutEngineState {
    const RUDOTextStyleSpan* mSpan = nullptr;
    uint32_t mSpanIndex = 0;
    int32_t mCursor = 0;
    uint32_t mSpriteCount = 0;
    JBMetaRect<float> mLineBoxRect{0, 0, 0, 0};
    JBMetaRect<float> mLineSpacingRect{0, 0, 0, 0};
};

struct RUDOTextLayoutResult {
    bool mMore = false;
    uint32_t mNextStart = 0;
    bool mOverrun = false;
};

class RUDOTextLayoutEngine : public RUDOTextShaperClient, public RUDOLayoutEngineState {
public:
    static RUDOTextLayoutResult Run(const RUDOTextLayoutSettings& settings, RUDOTextLayoutBuffer& buffer,
                                    RUDOTextStyleTable& table, const RUDOTextStyleMap& map, const char* text,
                                    uint32_t start);

    void SaveCursor() override { mSaved[0] = *static_cast<RUDOLayoutEngineState*>(this); }
    void SaveWordBreak() override { mSaved[1] = mSaved[0]; }
    RUDOTextStyledChar NextStyledChar() override;
    uint32_t PushSprite(const RUDOTextStyledChar& c, float x, float y) override;

private:
    RUDOTextLayoutEngine(const RUDOTextLayoutSettings& settings, RUDOTextLayoutBuffer& buffer,
                         RUDOTextStyleTable& table, const RUDOTextStyleMap& map, const char* text)
        : mText(text), mSettings(settings), mBuffer(buffer), mTable(table), mMap(map) {}
    void Init(uint32_t start);
    void LayoutLines();
    uint32_t PushLine(uint32_t stringStart, uint32_t stringEnd);
    void Align();
    void RestoreCursor(uint32_t slot);
    bool HasMore() const { return mText && mText[mCursor] != 0; }

    const char* mText;
    JBMetaRect<float> mInnerFrame{0, 0, 0, 0};
    JBMetaRect<float> mBounds{0, 0, 0, 0};
    float mPenY = 0;
    uint32_t mFirstLine = 0;
    RUDOTextStyledChar mChar;
    RUDOGlyphSet* mGlyphSet = nullptr;
    RUDOLayoutEngineState mSaved[3];
    uint8_t mStyleDirty = 1;
    uint8_t mOverrun = 0;
    const RUDOTextLayoutSettings& mSettings;
    RUDOTextLayoutBuffer& mBuffer;
    RUDOTextStyleTable& mTable;
    const RUDOTextStyleMap& mMap;
};
