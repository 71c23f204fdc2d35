// Script face shared by every curve kind.
#include "rudo-anim/RUDOAnimCurveBase.h"
#include "rudo-anim/RUDOAnimLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace rudo_anim_lua;

RUDO_LUA_FACE(RUDOAnimCurveBase) {
    face.Constants({
        {"ATTR_TIME", RUDOAnimCurveBase::AttrTime()},
        {"ATTR_VALUE", RUDOAnimCurveBase::AttrValue()},
        {"CLAMP", RUDOAnimCurveBase::CLAMP},
        {"WRAP", RUDOAnimCurveBase::WRAP},
        {"MIRROR", RUDOAnimCurveBase::MIRROR},
        {"APPEND", RUDOAnimCurveBase::APPEND},
    });
    face.Methods({
        {"getLength", "U", [](RUDOAnimCurveBase& self, RUDOLuaCall& call) { call.Return(self.GetLength()); }},
        {"reserveKeys", "UN",
         [](RUDOAnimCurveBase& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, RUDOAnimCurveBase::kMaxKeys, "count")) self.ReserveKeys(count);
         }},
        {"setTime", "UN", [](RUDOAnimCurveBase& self, RUDOLuaCall& call) { self.SetTime(call.Next(0.0f)); }},
        {"setWrapMode", "U*",
         [](RUDOAnimCurveBase& self, RUDOLuaCall& call) { self.mWrapMode = Bits32(call.Next(0.0)); }},
    });
}
