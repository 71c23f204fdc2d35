// Script face of transform listeners.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOTransformListener.h"

RUDO_LUA_FACE(RUDOTransformListener) {
    using L = RUDOTransformListener;
    face.Constants({{"EVENT_TRANSFORM_CHANGED", L::EVENT_TRANSFORM_CHANGED}});
    face.Methods({
        // An absent epsilon is the default, not the current value.
        {"setEpsilon", "U*", [](L& self, RUDOLuaCall& call) { self.mEpsilon = call.Next(L::DEFAULT_EPSILON); }},
        {"setTargetTransform", "U**",
         [](L& self, RUDOLuaCall& call) {
             RUDOTransformBase* target = nullptr;
             if (lua_type(call, 2) == LUA_TUSERDATA) target = call.GetLuaObject<RUDOTransformBase>(2, true);
             bool force = call.GetValue<bool>(3, true);
             self.SetTarget(target, force);
         }},
    });
}
