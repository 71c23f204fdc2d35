// Nothing to start or poll until the joystick manager exists.
#include "kesp-host/standin/KESPHostJoysticks.h"

void KESPHostCreateJoystickManager() {}
void KESPHostStartJoysticks() {}
void KESPHostUpdateJoysticks() {}
