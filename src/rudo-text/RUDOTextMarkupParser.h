// The style markup of label text, read once per layout into style spans.
//
//     <name>text   push the style registered under name (unknown: the default,
//                  and the map notes the tag)
//     </...> <>    pop (the base style stays)
//     <c:f00>      push a copy of the current style in a colour (0-8 hex digits;
//                  another character, more digits or five: the map notes the tag)
//     <<           a literal "<"
//
// Anything else that starts with "<" is plain text. Tag bytes belong to no
// span. Every plain character is queued as a glyph of its style; the fonts
// used render what was queued at the end of the pass.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "jb-core/JBLeanStack.h"

class RUDOTextStyleMap;
class RUDOTextStyleState;
class RUDOTextStyleTable;

class RUDOTextMarkupParser {
public:
    void Begin(RUDOTextStyleMap& map, RUDOTextStyleTable& table, const char* text);
    // The packed colour (red in the lowest byte) of 0-8 hex digit values.
    static uint32_t ColorFromDigits(const uint8_t* digits, uint32_t count);

private:
    void Parse();
    bool ParseTag();
    void PushStyle(RUDOTextStyleState* state);
    void Pop();
    void Flush();
    uint32_t ReadChar();
    // Keeps the colour tag at `start` as the build's first bad colour.
    void NoteBadColor(int32_t start);

    int32_t mCursor = 0;
    int32_t mTokenStart = 0;
    int32_t mSpanBase = 0;
    int32_t mSpanTop = 0;
    const char* mText = nullptr;
    RUDOTextStyleTable* mTable = nullptr;
    RUDOTextStyleMap* mMap = nullptr;
    JBLeanStack<RUDOTextStyleState*, 8> mStyleStack;
    JBLeanStack<RUDOTextStyleState*, 8> mStylesUsed;
    // The same states, for the membership test: a text of a colour tag
    // before every glyph uses as many states as it has glyphs.
    std::unordered_set<const RUDOTextStyleState*> mStylesSeen;
    RUDOTextStyleState* mBaseStyle = nullptr;
    RUDOTextStyleState* mCurrentStyle = nullptr;
};
