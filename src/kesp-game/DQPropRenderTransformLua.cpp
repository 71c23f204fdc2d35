// Script face of the 2.5D render transform: the process-wide whole-unit
// switch as a class function, the prop's settings as methods.
#include "kesp-game/DQPropRenderTransform.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(DQPropRenderTransform) {
    face.Functions({
        {"setForceStepOne", "",
         [](RUDOLuaCall& call) {
             DQPropRenderTransform::sForceStepOne = lua_toboolean(call.GetLuaState(), call.Position()) != 0;
         }},
    });
    face.Methods({
        {"setLogicTransform", "UU",
         [](DQPropRenderTransform& self, RUDOLuaCall& call) {
             self.SetLogicTransform(call.NextObject<RUDOTransformBase>(false));
         }},
        {"setSyncRot", "UB",
         [](DQPropRenderTransform& self, RUDOLuaCall& call) {
             self.mSyncRot = call.Next(true);
             self.ScheduleUpdate();
         }},
        {"setFloorViewMode", "UB",
         [](DQPropRenderTransform& self, RUDOLuaCall& call) {
             self.mFloorViewMode = call.Next(true);
             self.ScheduleUpdate();
         }},
        {"setRoundStep", "UN",
         [](DQPropRenderTransform& self, RUDOLuaCall& call) {
             self.mRoundStep = call.Next(1.0f);
             self.ScheduleUpdate();
         }},
        {"setUseZFrac", "U*", [](DQPropRenderTransform& self, RUDOLuaCall& call) { self.UseZFrac(call.Next(true)); }},
    });
}
