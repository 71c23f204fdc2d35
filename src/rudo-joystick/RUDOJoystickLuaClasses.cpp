/*
 * Hands the manager and rumble sensor classes to one Lua registration call.
 */
#include "rudo-joystick/RUDOJoystickLuaClasses.h"

#include "rudo-joystick/RUDOJoystickFFBSensorSDL.h"
#include "rudo-joystick/RUDOJoystickManagerSDL.h"

void RUDOJoystickRegisterLuaClasses() { RUDORegisterLuaClasses<RUDOJoystickManagerSDL, RUDOJoystickFFBSensorSDL>(); }
