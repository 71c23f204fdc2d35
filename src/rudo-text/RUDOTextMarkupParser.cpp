/*
 * Splits marked-up text into spans of bytes that share one style, and queues each plain character
 * as a glyph of that style. The main loop tries a tag at the cursor first and reads one plain
 * character when there is none. A tag that changes the style first closes the open span under the
 * old style, then pushes or pops the style stack. Glyphs are only queued during the walk; the
 * fonts render them after the last span is handed to the map.
 */
#include "rudo-text/RUDOTextMarkupParser.h"

#include "jb-math/JBColor.h"
#include "jb-util/JBUtf8.h"
#include "rudo-text/RUDOFont.h"
#include "rudo-text/RUDOTextStyleMap.h"

namespace {

bool MarkupEndsName(uint32_t code) { return code == 0 || code == 9 || code == 13 || code == 10 || code == 32; }

int MarkupHexValue(uint32_t code) {
    if (code >= '0' && code <= '9') return static_cast<int>(code - '0');
    if (code >= 'a' && code <= 'f') return static_cast<int>(code - 'a' + 10);
    if (code >= 'A' && code <= 'F') return static_cast<int>(code - 'A' + 10);
    return -1;
}

}  // namespace

void RUDOTextMarkupParser::Begin(RUDOTextStyleMap& map, RUDOTextStyleTable& table, const char* text) {
    mMap = &map;
    mTable = &table;
    mText = text;
    mBaseStyle = table.GetDefaultStyle();
    // Without a default style that has a font nothing is parsed, so the map receives no spans from
    // this call.
    if (!mBaseStyle || !mBaseStyle->mFont) return;
    mCursor = mTokenStart = mSpanBase = mSpanTop = 0;
    PushStyle(mBaseStyle);
    Parse();
}

uint32_t RUDOTextMarkupParser::ColorFromDigits(const uint8_t* d, uint32_t count) {
    // Two digits make one byte, so 8 and 0 give 128. A single digit is doubled by the factor 17,
    // so f gives 255 and 8 gives 136, the same as writing 88.
    auto pair = [&](int i) { return static_cast<uint8_t>(d[i] * 16 + d[i + 1]); };
    auto single = [&](int i) { return static_cast<uint8_t>(d[i] * 17); };
    switch (count) {
        case 1: return JBColor::PackRGBA(single(0), single(0), single(0), uint8_t(255));
        case 2: return JBColor::PackRGBA(pair(0), pair(0), pair(0), uint8_t(255));
        case 3: return JBColor::PackRGBA(single(0), single(1), single(2), uint8_t(255));
        case 4: return JBColor::PackRGBA(single(0), single(1), single(2), single(3));
        case 6: return JBColor::PackRGBA(pair(0), pair(2), pair(4), uint8_t(255));
        case 7: return JBColor::PackRGBA(pair(0), pair(2), pair(4), static_cast<uint8_t>(d[6] * 16));
        case 8: return JBColor::PackRGBA(pair(0), pair(2), pair(4), pair(6));
        default: return 0xFFFFFFFFu;  // 0 and 5 digits
    }
}

void RUDOTextMarkupParser::PushStyle(RUDOTextStyleState* state) {
    // The set's insert tells whether the state is new, so the used list holds it once while the
    // stack may hold it several times. A null state may be pushed too: text under it gets no span
    // and queues no glyphs.
    if (mStylesSeen.insert(state).second) mStylesUsed.Push(state);
    mStyleStack.Push(state);
    mCurrentStyle = state;
}

void RUDOTextMarkupParser::Flush() {
    if (mCurrentStyle && mSpanBase < mSpanTop)
        mMap->AppendSpan(static_cast<uint32_t>(mSpanBase), static_cast<uint32_t>(mSpanTop), mCurrentStyle);
    // The top moves only with plain characters, so a tag already read stays outside the closed
    // span, and the next span starts at the cursor. In "ab<x>c" the spans are 0 to 2 and 5 to 6.
    mSpanBase = mSpanTop = mCursor;
}

void RUDOTextMarkupParser::Pop() {
    Flush();
    // The last entry is the base style, which stays however many closing tags follow.
    if (mStyleStack.Count() >= 2) {
        mStyleStack.Pop();
        mCurrentStyle = mStyleStack.Top();
    }
}

// One character at the cursor; at the terminator 0 without moving past it.
void RUDOTextMarkupParser::NoteBadColor(int32_t start) {
    if (!mMap->mBadColor.empty()) return;
    // The tag as far as it goes: to its ">" or the end of its word.
    int32_t end = start;
    while (mText[end] && mText[end] != '>' && !(end > start && MarkupEndsName(static_cast<uint8_t>(mText[end])))) ++end;
    // The loop stops on the ">" without taking it, so it is added here: "<c:f0g>" is noted whole,
    // while "<c:f0g and" is noted as "<c:f0g".
    if (mText[end] == '>') ++end;
    mMap->mBadColor.assign(mText + start, static_cast<size_t>(end - start));
}

uint32_t RUDOTextMarkupParser::ReadChar() {
    // Remembers where this character begins. After a loop that ends on ">" this is the index of
    // the ">", from which the length of a tag's name is derived.
    mTokenStart = mCursor;
    if (mText[mCursor] == 0) return 0;
    return JBUtf8::NextChar(mText, mCursor);
}

void RUDOTextMarkupParser::Parse() {
    for (;;) {
        // When this returns false the cursor stands on a character to be read as plain text, even
        // if it is a "<".
        if (ParseTag()) continue;
        mTokenStart = mCursor;
        if (mText[mCursor] == 0) {
            mCursor += 1;
            break;
        }
        const uint32_t code = JBUtf8::NextChar(mText, mCursor);
        if (code == 0) break;
        if (mCurrentStyle) mCurrentStyle->AffirmGlyph(code);
        mSpanTop = mCursor;
    }
    // No tag follows the last run of text to close its span, so it is closed here.
    if (mCurrentStyle && mSpanBase < mSpanTop)
        mMap->AppendSpan(static_cast<uint32_t>(mSpanBase), static_cast<uint32_t>(mSpanTop), mCurrentStyle);
    mSpanBase = mSpanTop = mCursor;
    // Each font renders its queue once, however many states use it.
    std::unordered_set<const RUDOFont*> rendered;
    for (uint64_t i = 0; i < mStylesUsed.Count(); ++i) {
        RUDOTextStyleState* state = mStylesUsed[i];
        // The insert is tested last, so null states and states without a font never enter the set.
        if (!state || !state->mFont || !rendered.insert(state->mFont).second) continue;
        if (!RUDOTextRenderPendingGlyphs(state->mFont)) mMap->mGlyphsDeferred = true;
    }
}

bool RUDOTextMarkupParser::ParseTag() {
    const int32_t start = mCursor;
    if (mText[start] != '<') return false;
    ReadChar();
    bool name = false;
    switch (ReadChar()) {
        case '<':
            // Leaves the cursor on the second "<", which the main loop then reads as plain text.
            // The flush ends the span before the first "<", so that byte belongs to no span.
            mCursor = start + 1;
            Flush();
            return false;
        case '/':
            for (uint32_t code = ReadChar(); code != '>'; code = ReadChar())
                if (MarkupEndsName(code)) {
                    // Blank space or the end of the text before the ">" means this was no tag.
                    // Nothing has been flushed yet, so going back to the "<" lets the open span
                    // simply run on.
                    mCursor = start;
                    return false;
                }
            Pop();
            return true;
        case '>':
            Pop();
            return true;
        case 0:
            mCursor = start;
            return false;
        case 'c': {
            if (ReadChar() != ':') {
                mCursor = start + 2;  // the name begins with the letter c
                name = true;
                break;
            }
            uint8_t digits[8];
            uint32_t count = 0;
            for (uint32_t code = ReadChar(); code != '>'; code = ReadChar()) {
                const int value = MarkupHexValue(code);
                // The terminator has no hex value either, so an unclosed tag ends here too. The
                // count is checked before storing, which keeps a ninth digit out of the array.
                if (value < 0 || count == 8) {
                    // Shown as written; said once the text is laid out.
                    NoteBadColor(start);
                    mCursor = start;
                    return false;
                }
                digits[count++] = static_cast<uint8_t>(value);
            }
            // Five digits are noted but still form a tag: a copy of the style in opaque white is
            // pushed, so a later closing tag has something to pop.
            if (count == 5) NoteBadColor(start);
            Flush();
            RUDOTextStyleState* copy = mCurrentStyle ? mTable->CopyState(*mCurrentStyle) : nullptr;
            if (copy) copy->mColor = ColorFromDigits(digits, count);
            PushStyle(copy);
            return true;
        }
        default:
            name = true;
            break;
    }
    if (name) {
        for (uint32_t code = ReadChar(); code != '>'; code = ReadChar())
            if (MarkupEndsName(code)) {
                mCursor = start;
                return false;
            }
        Flush();
        const int32_t nameEnd = mTokenStart;  // the ">"
        // For "<title>" at index 0 the ">" is at 6, and 6 - 0 - 1 gives the five letters of the
        // name.
        const std::string tagName(mText + start + 1, static_cast<size_t>(nameEnd - start - 1));
        // An unknown name selects the default style.
        if (mMap->mUnknownStyle.empty() && !mTable->GetCachedState(tagName.c_str()))
            mMap->mUnknownStyle = "<" + tagName + ">";
        PushStyle(mTable->FindStyle(tagName.c_str(), tagName.size()));
    }
    return true;
}
