/*
 * Splits a record format string into typed fields, one per call to Next, and gives each field's
 * byte size through Width. The caller's cursor is the only state kept between calls.
 */
#include "rudo-data/RUDOStream.h"

bool RUDOStreamFormat::Next(const char*& cursor, Kind& kind) {
    if (!cursor) return false;
    // Starts signed on each call, so a mark covers one token only: "u8,8" gives U8, then S8.
    bool isUnsigned = false;
    for (;;) {
        const char c = *cursor;
        if (c == '\0') return false;
        ++cursor;
        switch (c) {
            case 's': isUnsigned = false; continue;
            case 'u': isUnsigned = true; continue;
            case 'd': kind = DOUBLE; break;
            case 'f': kind = FLOAT; break;
            case '8': kind = isUnsigned ? U8 : S8; break;
            case '1':
            case '3':
                kind = c == '1' ? (isUnsigned ? U16 : S16) : (isUnsigned ? U32 : S32);
                // The width's second digit is taken unseen, but never the end.
                if (*cursor) ++cursor;
                break;
            default: continue;
        }
        while (*cursor == ',') ++cursor;
        return true;
    }
}

uint32_t RUDOStreamFormat::Width(Kind kind) {
    switch (kind) {
        case S8:
        case U8: return 1;
        case S16:
        case U16: return 2;
        case S32:
        case U32:
        case FLOAT: return 4;
        case DOUBLE: return 8;
    }
    // Reached only by a value outside the enumerators.
    return 0;
}
