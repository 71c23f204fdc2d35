// The ease names as class constants; BACK_IN and BACK_OUT are second names
// of the back curves.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOEaseType.h"

RUDO_LUA_FACE(RUDOEaseType) {
    face.Constants({
        {"EASE_IN", RUDOEaseType::EASE_IN},
        {"EASE_OUT", RUDOEaseType::EASE_OUT},
        {"FLAT", RUDOEaseType::FLAT},
        {"LINEAR", RUDOEaseType::LINEAR},
        {"SHARP_EASE_IN", RUDOEaseType::SHARP_EASE_IN},
        {"SHARP_EASE_OUT", RUDOEaseType::SHARP_EASE_OUT},
        {"SHARP_SMOOTH", RUDOEaseType::SHARP_SMOOTH},
        {"SMOOTH", RUDOEaseType::SMOOTH},
        {"SOFT_EASE_IN", RUDOEaseType::SOFT_EASE_IN},
        {"SOFT_EASE_OUT", RUDOEaseType::SOFT_EASE_OUT},
        {"SOFT_SMOOTH", RUDOEaseType::SOFT_SMOOTH},
        {"SOFT_SMOOTH_EASE_OUT", RUDOEaseType::SOFT_SMOOTH_EASE_OUT},
        {"SINE_EASE_IN", RUDOEaseType::SINE_EASE_IN},
        {"SINE_EASE_OUT", RUDOEaseType::SINE_EASE_OUT},
        {"SINE_SMOOTH", RUDOEaseType::SINE_SMOOTH},
        {"CIRC_EASE_IN", RUDOEaseType::CIRC_EASE_IN},
        {"CIRC_EASE_OUT", RUDOEaseType::CIRC_EASE_OUT},
        {"CIRC_SMOOTH", RUDOEaseType::CIRC_SMOOTH},
        {"BOUNCE_IN", RUDOEaseType::BOUNCE_IN},
        {"BOUNCE_OUT", RUDOEaseType::BOUNCE_OUT},
        {"BOUNCE_SMOOTH", RUDOEaseType::BOUNCE_SMOOTH},
        {"ELASTIC_IN", RUDOEaseType::ELASTIC_IN},
        {"ELASTIC_OUT", RUDOEaseType::ELASTIC_OUT},
        {"ELASTIC_SMOOTH", RUDOEaseType::ELASTIC_SMOOTH},
        {"BACK_EASE_IN", RUDOEaseType::BACK_EASE_IN},
        {"BACK_EASE_OUT", RUDOEaseType::BACK_EASE_OUT},
        {"BACK_EASE_SMOOTH", RUDOEaseType::BACK_EASE_SMOOTH},
        {"BACK_IN", RUDOEaseType::BACK_EASE_IN},
        {"BACK_OUT", RUDOEaseType::BACK_EASE_OUT},
    });
}
