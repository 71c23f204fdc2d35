/*
 * Turns the state of one open joystick into input records. Setup reads the control counts, claims
 * the input device and lays out the sensors, with the stored states starting at rest. Poll
 * compares SDL's state with those copies and queues only the differences; it reads what SDL last
 * cached, so SDL_JoystickUpdate has to run before it. Detach clears the two pointers that Poll
 * tests first, so later polls return at once.
 */
#include "rudo-joystick/RUDOJoystickInstanceSDL.h"

#include <cstdio>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-input/RUDOKeyboardSensor.h"
#include "rudo-input/RUDOWheelSensor.h"
#include "rudo-joystick/RUDOJoystickFFBSensorSDL.h"

namespace {

// SDL answers -1 for a joystick it cannot read.
uint32_t Count(int n) { return n > 0 ? static_cast<uint32_t>(n) : 0; }

}  // namespace

void RUDOJoystickInstanceSDL::Setup(SDL_Joystick* joystick, uint32_t deviceID) {
    mJoystick = joystick;
    mDeviceID = deviceID;
    mButtonCount = Count(SDL_JoystickNumButtons(joystick));
    mHatCount = Count(SDL_JoystickNumHats(joystick));
    mAxisCount = Count(SDL_JoystickNumAxes(joystick));
    const char* name = SDL_JoystickName(joystick);
    mName = name ? name : "";
    char guid[33] = {};
    // Room for the 32 hex digits of the GUID and the terminator.
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), guid, sizeof(guid));
    mGUID = guid;

    RUDOInputMgr* input = RUDOInputMgr::Get();
    const uint8_t id = static_cast<uint8_t>(deviceID);
    // Device ids are passed on as uint8_t; a larger one would wrap onto another device, so it is
    // turned away and the instance gets no sensors.
    if (input && deviceID <= 0xFF) {
        input->SetDevice(id, mName.c_str());
        mInputDevice = input->GetDevice(id);
    }
    if (!mInputDevice) {
        jb_printf("noinputdevice!!!! %d\n", static_cast<int>(deviceID));
        return;
    }

    // The 2 stands for the buttons sensor and the FFB sensor: 1 hat and 6 axes make 9 slots, ids 0
    // to 8.
    input->ReserveSensors(id, static_cast<uint8_t>(mHatCount + mAxisCount + 2));
    char sensorName[16];
    mButtonsSensor = 0;
    mButtonStates.assign(mButtonCount, false);
    input->SetSensor<RUDOKeyboardSensor>(id, 0, "buttons");

    mFirstHatSensor = 1;
    mHatValues.assign(mHatCount, 0);
    for (uint32_t i = 0; i < mHatCount; ++i) {
        std::snprintf(sensorName, sizeof(sensorName), "h%u", i);
        input->SetSensor<RUDOKeyboardSensor>(id, static_cast<uint8_t>(mFirstHatSensor + i), sensorName);
    }

    mFirstAxisSensor = mHatCount + 1;
    mAxisValues.assign(mAxisCount, 0.0f);
    for (uint32_t i = 0; i < mAxisCount; ++i) {
        std::snprintf(sensorName, sizeof(sensorName), "a%u", i);
        input->SetSensor<RUDOWheelSensor>(id, static_cast<uint8_t>(mFirstAxisSensor + i), sensorName);
    }

    mFFBSensor = static_cast<int32_t>(mHatCount + mAxisCount + 1);
    const uint8_t ffbID = static_cast<uint8_t>(mFFBSensor);
    input->SetSensor<RUDOJoystickFFBSensorSDL>(id, ffbID, "FFB");
    auto* ffb = dynamic_cast<RUDOJoystickFFBSensorSDL*>(input->GetSensor(id, ffbID));
    mHasFFB = ffb && ffb->OpenHaptic(joystick);
}

void RUDOJoystickInstanceSDL::Poll() {
    if (!mJoystick || !mInputDevice) return;
    const uint8_t id = static_cast<uint8_t>(mDeviceID);

    for (uint32_t i = 0; i < mButtonCount; ++i) {
        const bool pressed = SDL_JoystickGetButton(mJoystick, static_cast<int>(i)) != 0;
        // The stored states start as false, so a button already held during Setup is queued as a
        // press by the first poll.
        if (pressed == mButtonStates[i]) continue;
        mButtonStates[i] = pressed;
        RUDOKeyboardSensor::EnqueueKeyEvent(id, static_cast<uint8_t>(mButtonsSensor), i, pressed);
    }

    for (uint32_t i = 0; i < mHatCount; ++i) {
        const uint32_t bits = SDL_JoystickGetHat(mJoystick, static_cast<int>(i));
        // The XOR leaves the directions that flipped: going from up (1) to up and right (3) gives
        // 2, so only key 1 is sent, as pressed.
        const uint32_t changed = bits ^ mHatValues[i];
        if (!changed) continue;
        mHatValues[i] = bits;
        // Up, right, down, left: the keys 0-3 of the hat's sensor.
        for (uint32_t key = 0; key < 4; ++key) {
            const uint32_t bit = 1u << key;
            if (changed & bit)
                RUDOKeyboardSensor::EnqueueKeyEvent(id, static_cast<uint8_t>(mFirstHatSensor + i), key,
                                                    (bits & bit) != 0);
        }
    }

    for (uint32_t i = 0; i < mAxisCount; ++i) {
        // Scaling by a power of two is exact here, so equal raw positions compare equal below:
        // -32768 gives -1, 16384 gives 0.5.
        const float value = SDL_JoystickGetAxis(mJoystick, static_cast<int>(i)) * (1.0f / 32768.0f);
        if (value == mAxisValues[i]) continue;  // a stored NaN never compares equal
        mAxisValues[i] = value;
        RUDOWheelSensor::EnqueueWheelEvent(id, static_cast<uint8_t>(mFirstAxisSensor + i), value);
    }
}

void RUDOJoystickInstanceSDL::Detach() {
    mJoystick = nullptr;
    mInputDevice = nullptr;
    mDeviceID = 0;
}
