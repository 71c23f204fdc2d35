// Line shaping: how much of the text fits on one line and where it breaks.
//
// The layout engine is the shaper's client: it keeps the cursor and its
// saved states, hands out styled characters and places glyphs; the shaper
// owns the word-breaking rules and picks the overrun rule when a glyph
// does not fit. ShapeLine answers the rule that ended the line (0-3, the
// label's OVERRUN_* values) or LINE_ENDED.
#pragma once

#include <cstdint>

class RUDOGlyph;
class RUDOTextLayoutSettings;
class RUDOTextStyleState;

struct RUDOTextStyledChar {
    uint32_t mStringIndex = 0;
    uint32_t mCode = 0;
    RUDOTextStyleState* mStyle = nullptr;
    RUDOGlyph* mGlyph = nullptr;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
};

class RUDOTextShaperClient {
public:
    virtual void SaveCursor() = 0;
    virtual void SaveWordBreak() = 0;
    virtual ~RUDOTextShaperClient() = default;
    virtual RUDOTextStyledChar NextStyledChar() = 0;
    // 0 placed; 1 the glyph overruns the width limit (nothing placed).
    virtual uint32_t PushSprite(const RUDOTextStyledChar& c, float x, float y) = 0;
};

class RUDOTextShaper {
public:
    static constexpr uint32_t LINE_ENDED = 4;
    virtual ~RUDOTextShaper() = default;
    virtual uint32_t ShapeLine(RUDOTextShaperClient& client, const RUDOTextLayoutSettings& settings) = 0;
};

class RUDOTextSimpleShaper : public RUDOTextShaper {
public:
    enum : uint32_t { WORD = 1, IDEOGRAPHIC = 2, CLOSING = 3, OPENING = 4, OTHER = 5 };
    static uint32_t GetBreakClass(uint32_t code);
    uint32_t ShapeLine(RUDOTextShaperClient& client, const RUDOTextLayoutSettings& settings) override;
};
