/*
 * Keeps the table of haptic functions behind one process-wide pointer, which starts at SDL's own
 * table and is never null, so callers use Current() without a check.
 */
#include "rudo-joystick/RUDOHapticCalls.h"

namespace {

const RUDOHapticCalls kSDL = {
    &SDL_HapticOpenFromJoystick, &SDL_HapticQuery,        &SDL_HapticNumAxes,
    &SDL_HapticNewEffect,        &SDL_HapticUpdateEffect, &SDL_HapticRunEffect,
    &SDL_HapticDestroyEffect,    &SDL_HapticStopAll,      &SDL_HapticClose,
};

const RUDOHapticCalls* gCurrent = &kSDL;

}  // namespace

const RUDOHapticCalls& RUDOHapticCalls::Current() { return *gCurrent; }
void RUDOHapticCalls::Install(const RUDOHapticCalls* calls) { gCurrent = calls ? calls : &kSDL; }
const RUDOHapticCalls& RUDOHapticCalls::SDL() { return kSDL; }
