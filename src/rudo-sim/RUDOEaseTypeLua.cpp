// The ease names as class constants; BACK_IN and BACK_OUT are second names
// of the back curves.
#include "jb-math/JBInterpolate.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOEaseType.h"

RUDO_LUA_FACE(RUDOEaseType) {
    face.Constants({
        {"EASE_IN", JBInterpolate::EASE_IN},
        {"EASE_OUT", JBInterpolate::EASE_OUT},
        {"FLAT", JBInterpolate::FLAT},
        {"LINEAR", JBInterpolate::LINEAR},
        {"SHARP_EASE_IN", JBInterpolate::SHARP_EASE_IN},
        {"SHARP_EASE_OUT", JBInterpolate::SHARP_EASE_OUT},
        {"SHARP_SMOOTH", JBInterpolate::SHARP_SMOOTH},
        {"SMOOTH", JBInterpolate::SMOOTH},
        {"SOFT_EASE_IN", JBInterpolate::SOFT_EASE_IN},
        {"SOFT_EASE_OUT", JBInterpolate::SOFT_EASE_OUT},
        {"SOFT_SMOOTH", JBInterpolate::SOFT_SMOOTH},
        {"SOFT_SMOOTH_EASE_OUT", JBInterpolate::SOFT_SMOOTH_EASE_OUT},
        {"SINE_EASE_IN", JBInterpolate::SINE_EASE_IN},
        {"SINE_EASE_OUT", JBInterpolate::SINE_EASE_OUT},
        {"SINE_SMOOTH", JBInterpolate::SINE_SMOOTH},
        {"CIRC_EASE_IN", JBInterpolate::CIRC_EASE_IN},
        {"CIRC_EASE_OUT", JBInterpolate::CIRC_EASE_OUT},
        {"CIRC_SMOOTH", JBInterpolate::CIRC_SMOOTH},
        {"BOUNCE_IN", JBInterpolate::BOUNCE_IN},
        {"BOUNCE_OUT", JBInterpolate::BOUNCE_OUT},
        {"BOUNCE_SMOOTH", JBInterpolate::BOUNCE_SMOOTH},
        {"ELASTIC_IN", JBInterpolate::ELASTIC_IN},
        {"ELASTIC_OUT", JBInterpolate::ELASTIC_OUT},
        {"ELASTIC_SMOOTH", JBInterpolate::ELASTIC_SMOOTH},
        {"BACK_EASE_IN", JBInterpolate::BACK_EASE_IN},
        {"BACK_EASE_OUT", JBInterpolate::BACK_EASE_OUT},
        {"BACK_EASE_SMOOTH", JBInterpolate::BACK_EASE_SMOOTH},
        {"BACK_IN", JBInterpolate::BACK_EASE_IN},
        {"BACK_OUT", JBInterpolate::BACK_EASE_OUT},
    });
}
