// Script faces of the path and its stepper.
#include "rudo-anim/RUDOAnimLuaArgs.h"
#include "rudo-anim/RUDOPathStepper.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace rudo_anim_lua;

RUDO_LUA_FACE(RUDOPath) {
    face.Methods({
        {"bless", "U", [](RUDOPath& self, RUDOLuaCall&) { self.Bless(); }},
        {"evaluate", "U*", [](RUDOPath& self, RUDOLuaCall& call) { call.Return(self.Evaluate(call.Next(0.0f))); }},
        {"getLength", "U", [](RUDOPath& self, RUDOLuaCall& call) { call.Return(self.mLength); }},
        {"reserve", "U*",
         [](RUDOPath& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, RUDOPath::kMaxPoints, "count")) self.Reserve(count);
         }},
        {"setPoint", "U***",
         [](RUDOPath& self, RUDOLuaCall& call) {
             uint64_t index = ZeroBased(call.Next(1.0));
             float x = call.Next(0.0f), y = call.Next(0.0f);
             self.SetPoint(Index32(index), x, y);
         }},
        {"setThresholds", "U**",
         [](RUDOPath& self, RUDOLuaCall& call) {
             self.mFlatness = call.Next(0.125f);
             self.mAngle = call.Next(15.0f);
         }},
    });
}

RUDO_LUA_FACE(RUDOPathStepper) {
    face.Methods({
        {"start", "U**",
         [](RUDOPathStepper& self, RUDOLuaCall& call) {
             RUDOPath* path = call.NextObject<RUDOPath>();
             float step = call.Next(1.0f);
             if (path) self.Start(path, step);
         }},
        {"more", "U", [](RUDOPathStepper& self, RUDOLuaCall& call) { call.Return(self.More()); }},
        {"next", "U", [](RUDOPathStepper& self, RUDOLuaCall& call) { call.Return(self.Next()); }},
        {"getLength", "U", [](RUDOPathStepper& self, RUDOLuaCall& call) { call.Return(self.mPathLength); }},
    });
}
