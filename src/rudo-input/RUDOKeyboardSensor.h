// Up/down state of 512 keys, typed characters and text-composition (edit)
// updates. Key ids are whatever the host enqueues: SDL scancodes from the
// desktop's event pump, button and hat numbers from joysticks.
//
// Per key a flag set: IS_DOWN, and the marks WENT_DOWN / WENT_UP of the
// current update. Keys whose marks were set are listed once each, so the
// marks are cleared without touching all 512 states.
// Script face: RUDOKeyboardSensorLua.cpp.
#pragma once

#include <cstdint>

#include "rudo-input/RUDOSensor.h"
#include "rudo-lua/RUDOLuaRef.h"

class RUDOKeyboardSensor : public RUDOSensor {
public:
    enum : uint32_t { IS_DOWN = 1, WENT_DOWN = 2, WENT_UP = 4 };
    enum : uint32_t { KEY_EVENT = 0, CHAR_EVENT = 1, EDIT_EVENT = 2 };
    static constexpr uint32_t MAX_KEYS = 512;

    RUDO_LUA_ENGINE_CLASS(RUDOKeyboardSensor)
    RUDOKeyboardSensor() { JB_RTTI_INIT(RUDOSensor); }

    // Enqueue operations (the host's); each record passes the manager's
    // checks on its own. True when the record was taken.
    static bool EnqueueKeyEvent(uint8_t deviceID, uint8_t sensorID, uint32_t keyID, bool down);
    // One record per code point of 32 or more; true when any was taken.
    static bool EnqueueCharEvent(uint8_t deviceID, uint8_t sensorID, const char* utf8Text);
    static bool EnqueueEditEvent(uint8_t deviceID, uint8_t sensorID, const char* text, uint32_t start, uint32_t length,
                                 uint32_t n);

    void Reset() override;
    void ParseEvent(JBStream& stream) override;
    void ClearState() override;

    // Flag queries; a key id of 512 or more is never down and has no marks.
    uint32_t GetFlags(uint32_t keyID) const { return keyID < MAX_KEYS ? mKeyStates[keyID] : 0; }
    uint32_t GetChangedCount() const { return mChangedCount; }
    uint32_t GetChangedKey(uint32_t i) const { return i < mChangedCount ? mChangedKeys[i] : 0; }

    RUDOLuaStrongRef mKeyCallback;
    RUDOLuaStrongRef mCharCallback;
    RUDOLuaStrongRef mEditCallback;

private:
    void ParseKey(JBStream& stream);
    void ParseChar(JBStream& stream);
    void ParseEdit(JBStream& stream);

    uint32_t mKeyStates[MAX_KEYS] = {};
    uint32_t mChangedCount = 0;
    uint32_t mChangedKeys[MAX_KEYS] = {};
};
