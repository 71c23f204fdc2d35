// What a timer needs of the curve it carries: the keys, in time order, as
// keyframes. This is the evaluation interface the animation curves
// implement (the float curve derives from it); the timer reaches its curve
// only through it.
#pragma once

#include <cstdint>

#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOTimerCurve : public virtual RUDOLuaObject {
public:
    static constexpr uint32_t NO_KEY = 0xFFFFFFFFu;

    RUDOTimerCurve() { JB_RTTI_INIT(RUDOLuaObject); }

    virtual uint32_t GetKeyCount() const = 0;
    // Key i's time; keys stay sorted by time.
    virtual float GetKeyTime(uint32_t i) const = 0;
    // The value stored for key i (0 out of range).
    virtual float GetKeyValue(uint32_t i) const = 0;
    // The last key whose time is at or below `time`; NO_KEY before the first
    // key or after the last.
    virtual uint32_t FindKeyFrame(float time) const = 0;
};
