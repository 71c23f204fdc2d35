// RUDOEaseType: the names under which scripts choose an ease curve. Each
// value is a mode of the core library's ease curves; the modes without a
// name here can still be passed as numbers.
#pragma once

#include <cstdint>

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOEaseType : public JBContextClass<RUDOEaseType, RUDOLuaObject> {
public:
    enum : uint32_t {
        EASE_IN = 0,
        EASE_OUT = 1,
        FLAT = 6,
        LINEAR = 7,
        SHARP_EASE_IN = 8,
        SHARP_EASE_OUT = 9,
        SHARP_SMOOTH = 10,
        SMOOTH = 12,
        SOFT_EASE_IN = 14,
        SOFT_EASE_OUT = 15,
        SOFT_SMOOTH = 16,
        SOFT_SMOOTH_EASE_OUT = 17,
        SINE_EASE_IN = 18,
        SINE_EASE_OUT = 19,
        SINE_SMOOTH = 20,
        CIRC_EASE_IN = 21,
        CIRC_EASE_OUT = 22,
        CIRC_SMOOTH = 23,
        BOUNCE_IN = 24,
        BOUNCE_OUT = 25,
        BOUNCE_SMOOTH = 26,
        ELASTIC_IN = 27,
        ELASTIC_OUT = 28,
        ELASTIC_SMOOTH = 29,
        BACK_EASE_IN = 30,
        BACK_EASE_OUT = 31,
        BACK_EASE_SMOOTH = 32,
    };

    RUDO_LUA_SINGLETON_CLASS(RUDOEaseType)
    RUDOEaseType() { JB_RTTI_INIT(RUDOLuaObject); }
};
