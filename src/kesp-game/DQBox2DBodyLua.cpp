// Script face of the game body: floor and height, refiltering and the
// projected position.
#include "kesp-game/DQBox2DBody.h"
#include "rudo-box2d/RUDOBox2DPrim.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(DQBox2DBody) {
    face.Methods({
        {"forceRefilter", "U", [](DQBox2DBody& self, RUDOLuaCall& call) { self.Refilter(); }},
        {"getFloor", "U", [](DQBox2DBody& self, RUDOLuaCall& call) { call.Return(self.mFloor); }},
        {"getForwardSpeed", "U",
         [](DQBox2DBody& self, RUDOLuaCall& call) {
             if (!self.mBody) {
                 RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_MISSING_BODY);
                 return;
             }
             call.Return(self.GetForwardSpeed());
         }},
        {"getHeight", "U", [](DQBox2DBody& self, RUDOLuaCall& call) { call.Return(self.mHeight); }},
        {"setFloor", "UN", [](DQBox2DBody& self, RUDOLuaCall& call) { self.SetFloor(call.Next(0)); }},
        {"setHeight", "UN", [](DQBox2DBody& self, RUDOLuaCall& call) { self.SetHeight(call.Next(0.0)); }},
    });
}
