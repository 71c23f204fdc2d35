// The script-visible state of one input source. A sensor changes only inside
// the input manager's update: ClearState at the start of every normal
// update, ParseEvent once per record drained for it, Reset after a pause.
//
// Every sensor class writes its records through static enqueue operations
// that the host calls; the manager accepts a record only when the sensor in
// the slot has the type id the enqueue operation names (the class's Lua type
// id, stored by whoever creates the sensor). Script face: RUDOSensorLua.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "jb-stream/JBStream.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOSensor : public virtual RUDOLuaObject {
public:
    JB_RTTI_TYPENAME(RUDOSensor)
    // Its rows ("getTimestamp") open every sensor class's interface; it is
    // no class of its own.
    RUDO_LUA_FACE_BASE(RUDOSensor)
    RUDOSensor() { JB_RTTI_INIT(RUDOLuaObject); }

    // Forgets transient input state after a pause.
    virtual void Reset() {}
    // Reads exactly this class's payload of one record at the stream's
    // cursor, updates the state and calls the callbacks.
    virtual void ParseEvent(JBStream& stream) = 0;
    // Forgets the per-update marks (went down, went up, deltas).
    virtual void ClearState() {}
    // A playback starts: records from now on come from a recording, whose
    // own clock readings may need re-basing onto this sensor's.
    virtual void StartPlayback() {}

    uint32_t mSensorType = 0;
    std::string mName;
    double mTimestamp = 0;  // seconds since the manager's base time, of the last record parsed
};
