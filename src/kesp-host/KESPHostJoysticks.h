// The host's calls into the joystick manager: at start-up the manager (its
// Lua class registered, which creates it in the context), then SDL's
// joystick and haptic subsystems and the device-id pool; at the end of every
// event pump the hot-plug scan and the polling of every pad.
#pragma once

// Creates the manager in the context and publishes its Lua class.
void KESPHostCreateJoystickManager();
// Starts the joystick and haptic subsystems and fills the id pool (1-8).
void KESPHostStartJoysticks();
void KESPHostUpdateJoysticks();
