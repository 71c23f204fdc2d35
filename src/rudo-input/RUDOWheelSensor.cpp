/*
 * Queues wheel values and applies them on the drain: records of 1 and 2 in one update leave mDelta
 * at 2 but raise mValue by 3, and the callback gets each value separately.
 */
#include "rudo-input/RUDOWheelSensor.h"

#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-input/RUDOInputRecord.h"

bool RUDOWheelSensor::EnqueueWheelEvent(uint8_t deviceID, uint8_t sensorID, float value) {
    RUDOInputMgr* input = RUDOInputMgr::Get();
    if (!input || !input->WriteEventHeader(deviceID, sensorID, GetTypeID())) return false;
    rudo_input::Write<float>(*input, value);
    return true;
}

void RUDOWheelSensor::ParseEvent(JBStream& stream) {
    const float value = rudo_input::Read<float>(stream);
    mDelta = value;
    mValue += value;
    RUDOInputCall(mCallback, value);
}
