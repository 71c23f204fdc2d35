// Script face of transform listeners.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOTransformListener.h"

/// local prop = RUDOGraphicsProp.new()
/// local watch = RUDOTransformListener.new()
/// watch:setTargetTransform(prop)
/// watch:setListener(RUDOTransformListener.EVENT_TRANSFORM_CHANGED, function(watch)
///     -- prop moved, turned or scaled
/// end)
RUDO_LUA_FACE(RUDOTransformListener) {
    using L = RUDOTransformListener;
    face.Constants({
        /// Event raised (listener(self)) when the watched transform has moved, turned or scaled more than the epsilon since the last event.
        {"EVENT_TRANSFORM_CHANGED", L::EVENT_TRANSFORM_CHANGED},
    });
    face.Methods({
        // An absent epsilon is the default, not the current value.
        /// (epsilon: number = 0.1) -> nothing
        /// How far (as a squared distance) a point 10 units out on the target must move before the event is raised again.
        {"setEpsilon", "U*", [](L& self, RUDOLuaCall& call) { self.mEpsilon = call.Next(L::DEFAULT_EPSILON); }},
        /// (target: RUDOTransformBase = none, force: boolean = true) -> nothing
        /// Watches this transform (nothing watches none); with force the event comes at the next update, else only once it moves.
        {"setTargetTransform", "U**",
         [](L& self, RUDOLuaCall& call) {
             RUDOTransformBase* target = nullptr;
             if (lua_type(call, 2) == LUA_TUSERDATA) target = call.GetLuaObject<RUDOTransformBase>(2, true);
             bool force = call.GetValue<bool>(3, true);
             self.SetTarget(target, force);
         }},
    });
}
