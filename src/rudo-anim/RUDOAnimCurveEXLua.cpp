// Script face of the extended curve: span modes and Bezier handles.
#include "rudo-anim/RUDOAnimCurveEX.h"
#include "rudo-anim/RUDOAnimLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace rudo_anim_lua;

RUDO_LUA_FACE(RUDOAnimCurveEX) {
    face.Constants({
        {"SPAN_MODE_LINEAR", RUDOAnimCurveEX::SPAN_MODE_LINEAR},
        {"SPAN_MODE_CONSTANT", RUDOAnimCurveEX::SPAN_MODE_CONSTANT},
        {"SPAN_MODE_BEZIER", RUDOAnimCurveEX::SPAN_MODE_BEZIER},
    });
    face.Methods({
        {"setKeyParam", "UNNNNN",
         [](RUDOAnimCurveEX& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             RUDOAnimCurveEXKeyParam p;
             p.mInTime = call.Next(0.0f);
             p.mInValue = call.Next(0.0f);
             p.mOutTime = call.Next(0.0f);
             p.mOutValue = call.Next(0.0f);
             if (id < self.mKeys.Size() && id < self.mParams.Size()) self.mParams[id] = p;
         }},
        {"getKeyParam", "UN",
         [](RUDOAnimCurveEX& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             if (id >= self.mKeys.Size() || id >= self.mParams.Size()) return;
             const RUDOAnimCurveEXKeyParam& p = self.mParams[id];
             call.Return(p.mInTime, p.mInValue, p.mOutTime, p.mOutValue);
         }},
        {"setKeyMode", "UNN",
         [](RUDOAnimCurveEX& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             uint32_t mode = Bits32(call.Next(0.0));
             if (id < self.mKeys.Size()) self.mKeys[id].mMode = mode;
         }},
        {"getKeyMode", "UN",
         [](RUDOAnimCurveEX& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             if (id < self.mKeys.Size()) call.Return(double(self.mKeys[id].mMode));
         }},
        {"getValueAtTime", "UN",
         [](RUDOAnimCurveEX& self, RUDOLuaCall& call) { call.Return(self.GetValueAtTimeEX(call.Next(0.0f))); }},
        {"setKey", "UNN***",
         [](RUDOAnimCurveEX& self, RUDOLuaCall& call) {
             uint64_t id = ZeroBased(call.Next(1.0));
             float time = call.Next(0.0f), value = call.Next(0.0f);
             uint32_t mode = Bits32(call.Next(double(RUDOAnimCurveEX::SPAN_MODE_LINEAR)));
             float weight = call.Next(1.0f);
             if (!RUDOLogReporter::CheckIndex(id, self.mKeys.Size(), &call)) return;
             self.SetKey(Index32(id), time, mode, weight);
             self.SetSampleEX(Index32(id), value);
         }},
    });
}
