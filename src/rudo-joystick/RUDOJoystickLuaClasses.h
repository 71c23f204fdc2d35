// The joystick classes' registration list: registering the manager creates
// it in the context and publishes "RUDOJoystickManagerSDL". The instance
// class publishes itself with its first instance.
#pragma once

void RUDOJoystickRegisterLuaClasses();
