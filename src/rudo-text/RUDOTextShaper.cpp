/*
 * Finds where one line of text ends by walking its characters and moving a pen along. The client
 * saves its cursor before each character, and at a word start that save is kept as the word break.
 * Classes of neighbouring characters decide where words part. The answer is LINE_ENDED or the
 * overrun rule that stopped the line; moving the cursor back is left to the client.
 */
#include "rudo-text/RUDOTextShaper.h"

#include <algorithm>
#include <iterator>

#include "rudo-text/RUDOGlyph.h"
#include "rudo-text/RUDOTextLayoutSettings.h"

namespace {

// Sorted lists of single code points, per break class.
const uint32_t kShaperWordChars[] = {
    0x00A0, 0x00A1, 0x00AB, 0x00BB, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C4, 0x00C6, 0x00C7, 0x00C8, 0x00C9,
    0x00CA, 0x00CB, 0x00CD, 0x00CE, 0x00CF, 0x00D1, 0x00D3, 0x00D4, 0x00D6, 0x00D9, 0x00DA, 0x00DB, 0x00DC,
    0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E4, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00ED, 0x00EE,
    0x00EF, 0x00F1, 0x00F3, 0x00F4, 0x00F6, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FF, 0x0154, 0x0155, 0x0180,
    0x1E9E};
const uint32_t kShaperOpening[] = {0x0028, 0x005B, 0x00AB, 0x201C, 0x3008, 0x300A, 0x300C, 0x300E,
                                   0x3010, 0x3014, 0x3016, 0x3018, 0x301D, 0xFF08, 0xFF5B, 0xFF5F};
const uint32_t kShaperSmallKana[] = {0x3005, 0x303B, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083,
                                     0x3085, 0x3087, 0x308E, 0x3095, 0x3096, 0x30A1, 0x30A3, 0x30A5, 0x30A7,
                                     0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FC,
                                     0x30FD, 0x30FE};
const uint32_t kShaperClosing[] = {0x0021, 0x0029, 0x002C, 0x002E, 0x003A, 0x003F, 0x005D, 0x00BB, 0x201D,
                                   0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019,
                                   0x301F, 0xFF01, 0xFF09, 0xFF0C, 0xFF1F, 0xFF5D, 0xFF60};
// Both ends of a range are included. A line may break between two of these characters without a
// space.
const uint32_t kShaperIdeographs[][2] = {{0x1100, 0x11FF},   {0x2E80, 0x2FFF},   {0x3040, 0x4DB5},
                                         {0x4E00, 0x9FBB},   {0xAC00, 0xD7AF},   {0xF900, 0xFAD9},
                                         {0x20000, 0x2A6D6}, {0x2F800, 0x2FA1D}};

template <size_t N>
bool ShaperListed(const uint32_t (&list)[N], uint32_t code) {
    // The search relies on ascending order, so a new code point must go in at its sorted place or
    // it may not be found.
    return std::binary_search(std::begin(list), std::end(list), code);
}

}  // namespace

uint32_t RUDOTextSimpleShaper::GetBreakClass(uint32_t code) {
    if (code == 0x22 || code == 0x27 || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
        (code >= 'a' && code <= 'z') || ShaperListed(kShaperWordChars, code))
        return WORD;
    if (ShaperListed(kShaperOpening, code)) return OPENING;
    // Has to come before the ranges below: 0x3041 also lies in 0x3040 to 0x4DB5 and would
    // otherwise count as an ideograph, which may start a word right after another one.
    if (ShaperListed(kShaperSmallKana, code) || (code >= 0x31F0 && code <= 0x31FF)) return CLOSING;
    if (ShaperListed(kShaperClosing, code)) return CLOSING;
    for (const auto& range : kShaperIdeographs)
        if (code >= range[0] && code <= range[1]) return IDEOGRAPHIC;
    if (code == 0x2C || code == 0x2D) return CLOSING;
    return OTHER;
}

uint32_t RUDOTextSimpleShaper::ShapeLine(RUDOTextShaperClient& client, const RUDOTextLayoutSettings& settings) {
    uint32_t result = LINE_ENDED;
    float penX = 0;
    const RUDOGlyph* previous = nullptr;
    uint32_t run = 0, breaks = 0, previousClass = 0;
    for (;;) {
        // Saved before the character is read, so that going back to this state reads the same
        // character again.
        client.SaveCursor();
        const RUDOTextStyledChar c = client.NextStyledChar();
        if (IsLineEndChar(c.mCode)) return result;
        const RUDOGlyph* glyph = c.mGlyph;
        // A character with nothing to draw takes no width but parts words as a space does.
        if (!glyph || glyph->mPageID == RUDOGlyph::NONE) {
            run = 0;
            ++breaks;
            continue;
        }
        const float s = c.mScaleX;
        if (previous) penX += previous->GetKerning(c.mCode).mX * s;
        const uint32_t k = GetBreakClass(c.mCode);
        // Spaces move the pen but are never pushed, so they cannot overrun the width themselves.
        if (IsSpaceChar(c.mCode)) {
            penX += glyph->mAdvanceX * s;
            run = 0;
            ++breaks;
            previous = glyph;
            continue;
        }
        bool startsWord = run == 0;
        if (!startsWord) {
            ++run;
            const uint32_t p = previousClass;
            bool sameWord;
            bool breakAfter = false;
            // Two word characters stay together and two ideographs part. Closing punctuation stays
            // with what precedes it; after an ideograph it also ends the word, but after a word
            // character it does not, so "ab,cd" is one word.
            if (k == p) sameWord = p == WORD || p == CLOSING;
            else if (p == WORD) sameWord = k == CLOSING;
            else if (p == IDEOGRAPHIC || p == OTHER) sameWord = breakAfter = k == CLOSING;
            else sameWord = true;  // after closing or opening punctuation
            if (!sameWord || breakAfter) {
                // A run of 0 makes the next character start a word. If the word has already
                // changed at this character, the block below counts it as the first of the new
                // one.
                run = 0;
                ++breaks;
            }
            startsWord = !sameWord;
        }
        if (startsWord) {
            client.SaveWordBreak();
            // In truncation the rest of the word has been skipped by now, and the break just saved
            // is the start of the next word.
            if (result == RUDOTextLayoutSettings::OVERRUN_TRUNCATE_WORD) return RUDOTextLayoutSettings::OVERRUN_TRUNCATE_WORD;
            ++run;
        }
        if (result == LINE_ENDED && client.PushSprite(c, penX, 0) != 0) {
            // With no break passed the line is still in its first word, which has its own rule. By
            // the settings' defaults that word is split, while a later one moves to the next line.
            result = breaks == 0 ? settings.mFirstOverrunRule : settings.mOverrunRule;
            // Truncation keeps reading without placing anything, until the next word starts or the
            // line ends. The other overrun rules stop at this glyph.
            if (result != RUDOTextLayoutSettings::OVERRUN_TRUNCATE_WORD && result != LINE_ENDED) return result;
        }
        penX += glyph->mAdvanceX * s;
        previousClass = k;
        previous = glyph;
    }
}
