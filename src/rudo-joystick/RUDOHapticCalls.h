// The haptic calls the force-feedback sensor makes, as a table: SDL's by
// default. Tests install a table of their own to play a haptic device that
// this machine does not have.
#pragma once

#include <SDL2/SDL_haptic.h>
#include <SDL2/SDL_joystick.h>

struct RUDOHapticCalls {
    SDL_Haptic* (*OpenFromJoystick)(SDL_Joystick* joystick);
    unsigned int (*Query)(SDL_Haptic* haptic);
    int (*NumAxes)(SDL_Haptic* haptic);
    int (*NewEffect)(SDL_Haptic* haptic, SDL_HapticEffect* effect);
    int (*UpdateEffect)(SDL_Haptic* haptic, int effect, SDL_HapticEffect* data);
    int (*RunEffect)(SDL_Haptic* haptic, int effect, Uint32 iterations);
    void (*DestroyEffect)(SDL_Haptic* haptic, int effect);
    int (*StopAll)(SDL_Haptic* haptic);
    void (*Close)(SDL_Haptic* haptic);

    // The table in use; Install(nullptr) goes back to SDL's.
    static const RUDOHapticCalls& Current();
    static void Install(const RUDOHapticCalls* calls);
    static const RUDOHapticCalls& SDL();
};
