// The ease names as class constants; BACK_IN and BACK_OUT are second names
// of the back curves.
#include "jb-math/JBInterpolate.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOEaseType.h"

/// local transform = RUDOTransform.new()
/// transform:seekLoc(100, 0, 0, 2, RUDOEaseType.EASE_OUT)   -- 2 seconds, slowing at the end
/// transform:moveRot(0, 0, 360, 1, RUDOEaseType.LINEAR)     -- a full turn at an even speed
RUDO_LUA_FACE(RUDOEaseType) {
    face.Constants({
        /// Starts slowly and speeds up.
        {"EASE_IN", JBInterpolate::EASE_IN},
        /// Starts fast and slows down at the end.
        {"EASE_OUT", JBInterpolate::EASE_OUT},
        /// Holds the start value, then jumps to the end at the last moment.
        {"FLAT", JBInterpolate::FLAT},
        /// Constant speed.
        {"LINEAR", JBInterpolate::LINEAR},
        /// Eases in more strongly.
        {"SHARP_EASE_IN", JBInterpolate::SHARP_EASE_IN},
        /// Eases out more strongly.
        {"SHARP_EASE_OUT", JBInterpolate::SHARP_EASE_OUT},
        /// Eases in and out strongly.
        {"SHARP_SMOOTH", JBInterpolate::SHARP_SMOOTH},
        /// Eases in and out (the default of the move and seek methods).
        {"SMOOTH", JBInterpolate::SMOOTH},
        /// Eases in gently.
        {"SOFT_EASE_IN", JBInterpolate::SOFT_EASE_IN},
        /// Eases out gently.
        {"SOFT_EASE_OUT", JBInterpolate::SOFT_EASE_OUT},
        /// Eases in and out gently.
        {"SOFT_SMOOTH", JBInterpolate::SOFT_SMOOTH},
        /// Eases in gently and out more.
        {"SOFT_SMOOTH_EASE_OUT", JBInterpolate::SOFT_SMOOTH_EASE_OUT},
        /// Eases in along a sine.
        {"SINE_EASE_IN", JBInterpolate::SINE_EASE_IN},
        /// Eases out along a sine.
        {"SINE_EASE_OUT", JBInterpolate::SINE_EASE_OUT},
        /// Eases in and out along a sine.
        {"SINE_SMOOTH", JBInterpolate::SINE_SMOOTH},
        /// Eases in along a circle.
        {"CIRC_EASE_IN", JBInterpolate::CIRC_EASE_IN},
        /// Eases out along a circle.
        {"CIRC_EASE_OUT", JBInterpolate::CIRC_EASE_OUT},
        /// Eases in and out along a circle.
        {"CIRC_SMOOTH", JBInterpolate::CIRC_SMOOTH},
        /// Bounces at the start.
        {"BOUNCE_IN", JBInterpolate::BOUNCE_IN},
        /// Bounces at the end, like a dropped ball.
        {"BOUNCE_OUT", JBInterpolate::BOUNCE_OUT},
        /// Bounces at both ends.
        {"BOUNCE_SMOOTH", JBInterpolate::BOUNCE_SMOOTH},
        /// Springs at the start.
        {"ELASTIC_IN", JBInterpolate::ELASTIC_IN},
        /// Overshoots and springs back at the end.
        {"ELASTIC_OUT", JBInterpolate::ELASTIC_OUT},
        /// Springs at both ends.
        {"ELASTIC_SMOOTH", JBInterpolate::ELASTIC_SMOOTH},
        /// Pulls back a little before moving.
        {"BACK_EASE_IN", JBInterpolate::BACK_EASE_IN},
        /// Overshoots a little and comes back.
        {"BACK_EASE_OUT", JBInterpolate::BACK_EASE_OUT},
        /// Pulls back at the start and overshoots at the end.
        {"BACK_EASE_SMOOTH", JBInterpolate::BACK_EASE_SMOOTH},
        /// The same as BACK_EASE_IN.
        {"BACK_IN", JBInterpolate::BACK_EASE_IN},
        /// The same as BACK_EASE_OUT.
        {"BACK_OUT", JBInterpolate::BACK_EASE_OUT},
    });
}
