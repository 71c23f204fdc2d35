/*
 * Queues a button change as a one-byte payload behind the manager's record header, and on draining
 * turns that byte into state bits and a callback.
 */
#include "rudo-input/RUDOButtonSensor.h"

#include "rudo-input/RUDOInputCall.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-input/RUDOInputRecord.h"

bool RUDOButtonSensor::EnqueueButtonEvent(uint8_t deviceID, uint8_t sensorID, bool down) {
    RUDOInputMgr* input = RUDOInputMgr::Get();
    if (!input || !input->WriteEventHeader(deviceID, sensorID, GetTypeID())) return false;
    rudo_input::Write<uint8_t>(*input, down ? 1 : 0);
    return true;
}

void RUDOButtonSensor::ParseEvent(JBStream& stream) {
    const bool down = rudo_input::Read<uint8_t>(stream) != 0;
    if (down) {
        mState |= IS_DOWN | WENT_DOWN;
    } else {
        // WENT_DOWN stays: a press and release within one update go 3, then 6, keeping both marks.
        mState = (mState & ~IS_DOWN) | WENT_UP;
    }
    RUDOInputCall(mCallback, down);
}
