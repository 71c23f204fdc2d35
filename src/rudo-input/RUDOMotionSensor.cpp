/*
 * Stores a motion record's three floats before calling the script, so getLevel inside the callback
 * already returns them.
 */
#include "rudo-input/RUDOMotionSensor.h"

#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOInputRecord.h"

void RUDOMotionSensor::ParseEvent(JBStream& stream) {
    mX = rudo_input::Read<float>(stream);
    mY = rudo_input::Read<float>(stream);
    mZ = rudo_input::Read<float>(stream);
    RUDOInputCall(mCallback, mX, mY, mZ);
}
