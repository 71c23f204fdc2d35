/*
 * Queues touch records in the manager and consumes them again on a drain. EnqueueTouchEvent writes
 * five 4-byte fields after the header, and ParseEvent must read the same five, 20 bytes, or the
 * next record would start at the wrong place.
 */
#include "rudo-input/standin/RUDOTouchSensor.h"

#include "rudo-input/RUDOInputMgr.h"
#include "rudo-input/RUDOInputRecord.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using rudo_input::Read;
using rudo_input::Write;

bool RUDOTouchSensor::EnqueueTouchEvent(uint8_t deviceID, uint8_t sensorID, uint32_t touchID, bool down, float x,
                                        float y) {
    RUDOInputMgr* input = RUDOInputMgr::Get();
    // A refused header returns before any payload is written.
    if (!input || !input->WriteEventHeader(deviceID, sensorID, GetTypeID())) return false;
    Write<uint32_t>(*input, down ? 0 : 2);
    Write<uint32_t>(*input, touchID);
    Write<float>(*input, x);
    Write<float>(*input, y);
    Write<float>(*input, static_cast<float>(input->Now()));
    return true;
}

void RUDOTouchSensor::ParseEvent(JBStream& stream) {
    Read<uint32_t>(stream);
    Read<uint32_t>(stream);
    Read<float>(stream);
    Read<float>(stream);
    Read<float>(stream);
}

RUDO_LUA_FACE(RUDOTouchSensor) {}
