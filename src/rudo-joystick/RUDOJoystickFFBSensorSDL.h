// The "FFB" sensor every joystick device gets: no input, only the rumble
// control of the pad through SDL's haptic interface, with two magnitudes
// (large and small motor). A pad without a haptic device answers every
// effect call with false. Script face: RUDOJoystickFFBSensorSDLLua.cpp.
#pragma once

#include <cstdint>

#include <SDL2/SDL_haptic.h>
#include <SDL2/SDL_joystick.h>

#include "rudo-input/RUDOSensor.h"

class RUDOJoystickFFBSensorSDL : public RUDOSensor {
public:
    // Motor names scripts may use; no function takes them.
    enum : uint32_t { LEFT_LARGE = 0, LEFT_SMALL = 1, RIGHT_LARGE = 2, RIGHT_SMALL = 3 };

    RUDO_LUA_ENGINE_CLASS(RUDOJoystickFFBSensorSDL)
    RUDOJoystickFFBSensorSDL() { JB_RTTI_INIT(RUDOSensor); }
    ~RUDOJoystickFFBSensorSDL() override;

    // No record is ever queued for it.
    void ParseEvent(JBStream&) override {}

    // Opens the haptic device of the joystick and keeps it: true when there is one.
    bool OpenHaptic(SDL_Joystick* joystick);
    bool IsSupported() const { return mHaptic != nullptr; }
    // Plays both magnitudes (clamped to 0..1) with the first effect kind the
    // device plays: left/right, custom on two axes, or sine. Two zeros stop
    // every effect. False without a device or when no effect plays.
    bool SetVibration(float large, float small);
    // Sends the description: updates the effect there is and runs it once,
    // or creates a new one and runs it.
    bool PlayEffect();

    float GetLarge() const { return mLarge; }
    float GetSmall() const { return mSmall; }
    int32_t GetEffectID() const { return mEffectID; }

private:
    SDL_Haptic* mHaptic = nullptr;
    float mLarge = 0;
    float mSmall = 0;
    int32_t mEffectID = -1;
    SDL_HapticEffect mEffect = {};
    Uint16 mCustomSamples[4] = {};
};
