/*
 * Turns host key, character and composition input into records in the input manager, and parses
 * such records back into key state and script callbacks. The static enqueue functions write a
 * header and then a payload whose first field is the event kind; ParseEvent reads that kind and
 * hands the rest to the matching parser, so both sides must keep the same field order and widths.
 * Key parsing also collects per-update marks, which ClearState removes through the list of changed
 * keys.
 */
#include "rudo-input/RUDOKeyboardSensor.h"

#include <string>

#include "jb-util/JBUtf8.h"
#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-input/RUDOInputRecord.h"

using rudo_input::Read;
using rudo_input::Write;

// ---------------------------------------------------------------------------
// Enqueue operations

bool RUDOKeyboardSensor::EnqueueKeyEvent(uint8_t deviceID, uint8_t sensorID, uint32_t keyID, bool down) {
    if (keyID >= MAX_KEYS) return false;
    RUDOInputMgr* input = RUDOInputMgr::Get();
    // The header goes first: when it is refused, no payload bytes may follow.
    if (!input || !input->WriteEventHeader(deviceID, sensorID, GetTypeID())) return false;
    Write<uint32_t>(*input, KEY_EVENT);
    Write<uint32_t>(*input, keyID);
    Write<uint8_t>(*input, down ? 1 : 0);
    return true;
}

bool RUDOKeyboardSensor::EnqueueCharEvent(uint8_t deviceID, uint8_t sensorID, const char* utf8Text) {
    RUDOInputMgr* input = RUDOInputMgr::Get();
    if (!input || !utf8Text) return false;
    bool taken = false;
    int32_t position = 0;
    while (utf8Text[position]) {
        const uint32_t cp = JBUtf8::NextChar(utf8Text, position);
        // Control characters such as tab (9) and newline (10) produce no record.
        if (cp < 32) continue;
        if (!input->WriteEventHeader(deviceID, sensorID, GetTypeID())) continue;
        Write<uint32_t>(*input, CHAR_EVENT);
        Write<uint32_t>(*input, cp);
        taken = true;
    }
    return taken;
}

bool RUDOKeyboardSensor::EnqueueEditEvent(uint8_t deviceID, uint8_t sensorID, const char* text, uint32_t start,
                                          uint32_t length, uint32_t n) {
    RUDOInputMgr* input = RUDOInputMgr::Get();
    // Null text still sends a record, with zero text bytes.
    if (!text) n = 0;
    if (!input || !input->WriteEventHeader(deviceID, sensorID, GetTypeID())) return false;
    Write<uint32_t>(*input, EDIT_EVENT);
    Write<uint32_t>(*input, start);
    Write<uint32_t>(*input, length);
    Write<uint32_t>(*input, n);
    if (n) input->WriteBytes(text, n);
    return true;
}

// ---------------------------------------------------------------------------
// Parsing

void RUDOKeyboardSensor::ParseEvent(JBStream& stream) {
    unsigned char kind[4];
    // Checked by hand because a defaulted 0 would pass for KEY_EVENT.
    if (stream.ReadBytes(kind, 4).size != 4) {
        rudo_input::ShortReadFlag() = true;
        return;
    }
    switch (kind[0] | kind[1] << 8 | kind[2] << 16 | uint32_t(kind[3]) << 24) {
        case KEY_EVENT: ParseKey(stream); break;
        case CHAR_EVENT: ParseChar(stream); break;
        case EDIT_EVENT: ParseEdit(stream); break;
        default: break;
    }
}

void RUDOKeyboardSensor::ParseKey(JBStream& stream) {
    const uint32_t keyID = Read<uint32_t>(stream);
    const bool down = Read<uint8_t>(stream) != 0;
    // Only a recording can hold a key id outside the table.
    if (keyID >= MAX_KEYS) return;
    uint32_t& state = mKeyStates[keyID];
    if (down == ((state & IS_DOWN) != 0)) return;  // a repeat
    // Sampled before the marks change, so a key is listed once per update: press then release
    // takes the state from 0 to 3 to 6, and only the press adds it.
    const bool marked = (state & (WENT_DOWN | WENT_UP)) != 0;
    if (down) {
        state |= IS_DOWN | WENT_DOWN;
    } else {
        state = (state & ~IS_DOWN) | WENT_UP;
    }
    RUDOInputCall(mKeyCallback, keyID, down);
    if (!marked && mChangedCount < MAX_KEYS) mChangedKeys[mChangedCount++] = keyID;
}

void RUDOKeyboardSensor::ParseChar(JBStream& stream) {
    // The default lies outside Unicode, so a short read cannot pass for a real character. Reading
    // precedes the callback test to move the cursor past the payload.
    const uint32_t cp = Read<uint32_t>(stream, 0xFFFFFFFFu);
    if (mCharCallback.IsEmpty()) return;
    char bytes[4];
    const uint32_t count = JBUtf8::Encode(cp, bytes);
    if (count) RUDOInputCall(mCharCallback, std::string(bytes, count));
}

void RUDOKeyboardSensor::ParseEdit(JBStream& stream) {
    const uint32_t start = Read<uint32_t>(stream);
    const uint32_t length = Read<uint32_t>(stream);
    uint64_t n = Read<uint32_t>(stream);
    // A recording may claim more text than it holds.
    const uint64_t left = rudo_input::Remaining(stream);
    if (n > left) {
        n = left;
        rudo_input::ShortReadFlag() = true;
    }
    if (mEditCallback.IsEmpty()) {
        // Skips the text so that the next record starts at the right byte.
        stream.SetCursor(stream.GetCursor() + n);
        return;
    }
    std::string text(static_cast<size_t>(n), '\0');
    const uint64_t got = n ? stream.ReadBytes(&text[0], n).size : 0;
    text.resize(static_cast<size_t>(got < n ? got : n));
    const size_t zero = text.find('\0');
    // The text ends at its first zero byte; start and length are passed on as recorded.
    if (zero != std::string::npos) text.resize(zero);
    RUDOInputCall(mEditCallback, text, start, length);
}

// ---------------------------------------------------------------------------
// Per-update marks

void RUDOKeyboardSensor::ClearState() {
    // IS_DOWN survives, so a held key goes from 3 to 1.
    for (uint32_t i = 0; i < mChangedCount; ++i) mKeyStates[mChangedKeys[i]] &= ~(WENT_DOWN | WENT_UP);
    mChangedCount = 0;
}

void RUDOKeyboardSensor::Reset() {
    for (uint32_t i = 0; i < mChangedCount; ++i) mKeyStates[mChangedKeys[i]] = 0;
    mChangedCount = 0;
}
