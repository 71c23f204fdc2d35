/*
 * Passes the host's start-up and per-pump calls to the joystick manager, which must exist before
 * the start call or its id pool stays unfilled.
 */
#include "kesp-host/KESPHostJoysticks.h"

#include "rudo-joystick/RUDOJoystickLuaClasses.h"
#include "rudo-joystick/RUDOJoystickManagerSDL.h"

void KESPHostCreateJoystickManager() {
    RUDOJoystickRegisterLuaClasses();
    RUDOJoystickManagerSDL::Affirm();
}

void KESPHostStartJoysticks() {
    RUDOJoystickManagerSDL::InitSubsystems();
    // Device 0 is the keyboard and mouse.
    if (RUDOJoystickManagerSDL* joysticks = RUDOJoystickManagerSDL::Get()) joysticks->InitDeviceIdPool(1, 8);
}

void KESPHostUpdateJoysticks() {
    // With no manager, the pump simply carries on without polling pads.
    if (RUDOJoystickManagerSDL* joysticks = RUDOJoystickManagerSDL::Get()) joysticks->Update();
}
