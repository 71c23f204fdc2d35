// Stand-in seam for the joystick manager until it lands: the host's two
// calls into it at start-up (the manager, then its subsystems and the
// device-id pool) and the per-pump update (hot-plug scan and polling).
#pragma once

// Creates the manager in the context and publishes its Lua class.
void KESPHostCreateJoystickManager();
// Starts the joystick and haptic subsystems and fills the id pool (1-8).
void KESPHostStartJoysticks();
void KESPHostUpdateJoysticks();
