/*
 * Carries a pointer position from host to script: the enqueue side writes two floats after an
 * accepted header, and ParseEvent later reads them in that order, stores them and calls the
 * callback.
 */
#include "rudo-input/RUDOPointerSensor.h"

#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-input/RUDOInputRecord.h"

bool RUDOPointerSensor::EnqueuePointerEvent(uint8_t deviceID, uint8_t sensorID, float x, float y) {
    RUDOInputMgr* input = RUDOInputMgr::Get();
    if (!input || !input->WriteEventHeader(deviceID, sensorID, GetTypeID())) return false;
    rudo_input::Write<float>(*input, x);
    rudo_input::Write<float>(*input, y);
    return true;
}

void RUDOPointerSensor::ParseEvent(JBStream& stream) {
    mX = rudo_input::Read<float>(stream);
    mY = rudo_input::Read<float>(stream);
    RUDOInputCall(mCallback, mX, mY);
}
