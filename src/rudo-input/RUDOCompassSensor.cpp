/*
 * Takes a record's float payload as the heading, then hands it to the callback.
 */
#include "rudo-input/RUDOCompassSensor.h"

#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOInputRecord.h"

void RUDOCompassSensor::ParseEvent(JBStream& stream) {
    mHeading = rudo_input::Read<float>(stream);
    RUDOInputCall(mCallback, mHeading);
}
