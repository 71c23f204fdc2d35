/*
 * Reads two floats, x first, stores both, then passes them to the script callback.
 */
#include "rudo-input/RUDOJoystickSensor.h"

#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOInputRecord.h"

void RUDOJoystickSensor::ParseEvent(JBStream& stream) {
    mX = rudo_input::Read<float>(stream);
    mY = rudo_input::Read<float>(stream);
    RUDOInputCall(mCallback, mX, mY);
}
