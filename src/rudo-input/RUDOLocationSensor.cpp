/*
 * Reads one location record, doubles before floats as the payload lays them out, and stores it
 * before the callback gets the values interleaved.
 */
#include "rudo-input/RUDOLocationSensor.h"

#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOInputRecord.h"

using rudo_input::Read;

void RUDOLocationSensor::ParseEvent(JBStream& stream) {
    mC1 = Read<double>(stream);
    mC2 = Read<double>(stream);
    mC3 = Read<double>(stream);
    mE1 = Read<float>(stream);
    mE2 = Read<float>(stream);
    mE3 = Read<float>(stream);
    RUDOInputCall(mCallback, mC1, mC2, mE1, mC3, mE2, mE3);
}
