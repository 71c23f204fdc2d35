/*
 * Drives a pad's rumble through the haptic call table in use. OpenHaptic has to succeed first;
 * SetVibration then clamps the two strengths, fills the shared mEffect for one effect kind after
 * another and hands it to PlayEffect until one plays. mEffectID carries the uploaded effect from
 * call to call, so a change of strength can update it instead of adding another.
 */
#include "rudo-joystick/RUDOJoystickFFBSensorSDL.h"

#include <cstring>

#include "rudo-joystick/RUDOHapticCalls.h"

namespace {

// Below 0 and NaN give 0, 1 and above give 1.
float Clamp01(float m) {
    // Written as a negated test because every comparison with NaN is false, which brings NaN here
    // too.
    if (!(m > 0)) return 0;
    return m >= 1 ? 1.0f : m;
}

// Expects 0..1 and truncates: 0.5 gives 16383, and 1 gives 32767, which still fits the signed sine
// magnitude.
Uint16 Magnitude(float m) { return static_cast<Uint16>(m * 32767.0f); }

}  // namespace

RUDOJoystickFFBSensorSDL::~RUDOJoystickFFBSensorSDL() {
    if (!mHaptic) return;
    const RUDOHapticCalls& haptic = RUDOHapticCalls::Current();
    haptic.StopAll(mHaptic);
    haptic.Close(mHaptic);
}

bool RUDOJoystickFFBSensorSDL::OpenHaptic(SDL_Joystick* joystick) {
    if (mHaptic || !joystick) return mHaptic != nullptr;
    mHaptic = RUDOHapticCalls::Current().OpenFromJoystick(joystick);
    return mHaptic != nullptr;
}

bool RUDOJoystickFFBSensorSDL::SetVibration(float large, float small) {
    if (!mHaptic) return false;
    const RUDOHapticCalls& haptic = RUDOHapticCalls::Current();
    large = Clamp01(large);
    small = Clamp01(small);

    if (large == 0 && small == 0) {
        haptic.StopAll(mHaptic);
        if (mEffectID >= 0) haptic.DestroyEffect(mHaptic, mEffectID);
        mEffectID = -1;
        mLarge = mSmall = 0;
        return true;
    }

    const unsigned int supported = haptic.Query(mHaptic);
    const int axes = haptic.NumAxes(mHaptic);
    bool played = false;
    if (supported & SDL_HAPTIC_LEFTRIGHT) {
        std::memset(&mEffect, 0, sizeof(mEffect));
        mEffect.type = SDL_HAPTIC_LEFTRIGHT;
        mEffect.leftright.length = SDL_HAPTIC_INFINITY;
        mEffect.leftright.large_magnitude = Magnitude(large);
        mEffect.leftright.small_magnitude = Magnitude(small);
        played = PlayEffect();
    }
    if (!played && (supported & SDL_HAPTIC_CUSTOM) && axes == 2) {
        std::memset(&mEffect, 0, sizeof(mEffect));
        // Two channels of two samples fill the four slots; the array is a member because mEffect
        // holds only a pointer to it.
        mCustomSamples[0] = mCustomSamples[2] = Magnitude(large);
        mCustomSamples[1] = mCustomSamples[3] = Magnitude(small);
        mEffect.type = SDL_HAPTIC_CUSTOM;
        mEffect.custom.length = SDL_HAPTIC_INFINITY;
        mEffect.custom.channels = 2;
        mEffect.custom.period = 10;
        mEffect.custom.samples = 2;
        mEffect.custom.data = mCustomSamples;
        played = PlayEffect();
    }
    if (!played && (supported & SDL_HAPTIC_SINE)) {
        std::memset(&mEffect, 0, sizeof(mEffect));
        mEffect.type = SDL_HAPTIC_SINE;
        mEffect.periodic.length = SDL_HAPTIC_INFINITY;
        mEffect.periodic.period = 10;
        // One magnitude has to serve for both motors, so the stronger wins: 0.25 and 0.75 give
        // 24575.
        mEffect.periodic.magnitude = static_cast<Sint16>(Magnitude(large > small ? large : small));
        played = PlayEffect();
    }
    if (played) {
        mLarge = large;
        mSmall = small;
    } else {
        mLarge = mSmall = 0;
    }
    return played;
}

bool RUDOJoystickFFBSensorSDL::PlayEffect() {
    const RUDOHapticCalls& haptic = RUDOHapticCalls::Current();
    if (mEffectID >= 0 && haptic.UpdateEffect(mHaptic, mEffectID, &mEffect) >= 0 &&
        haptic.RunEffect(mHaptic, mEffectID, 1) >= 0)
        return true;
    // Reached with a live id only when its update or run was refused; the old effect goes before
    // its replacement is made.
    if (mEffectID >= 0) haptic.DestroyEffect(mHaptic, mEffectID);
    mEffectID = haptic.NewEffect(mHaptic, &mEffect);
    if (mEffectID < 0) {
        mEffectID = -1;
        return false;
    }
    return haptic.RunEffect(mHaptic, mEffectID, 1) >= 0;
}
