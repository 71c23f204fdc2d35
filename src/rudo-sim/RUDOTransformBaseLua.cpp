// Script face of the transform base: world attributes and world queries,
// reached through every transform class's tables.
#include <cmath>

#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOTransformBase.h"

namespace {

using Mtx = JBMetaAffine3D<float>;

// An axis column: its three numbers.
void ReturnAxis(RUDOLuaCall& call, const float* a) { call.Return(a[0], a[1], a[2]); }

// An axis column divided by its length (left as it is at length 0), then the length.
void ReturnNormal(RUDOLuaCall& call, const float* a) {
    float x = a[0], y = a[1], z = a[2];
    float length = std::sqrt(x * x + y * y + z * z);
    if (length != 0.0f) {
        x /= length;
        y /= length;
        z /= length;
    }
    call.Return(x, y, z, length);
}

void ReturnPoint(RUDOLuaCall& call, const Mtx& mtx) {
    float x = call.Next(0.0f), y = call.Next(0.0f), z = call.Next(0.0f), w = call.Next(1.0f);
    const float* m = mtx.m;
    call.Return(m[0] * x + m[3] * y + m[6] * z + m[9] * w, m[1] * x + m[4] * y + m[7] * z + m[10] * w,
                m[2] * x + m[5] * y + m[8] * z + m[11] * w, w);
}

void ReturnVec(RUDOLuaCall& call, const Mtx& mtx) {
    float x = call.Next(0.0f), y = call.Next(0.0f), z = call.Next(0.0f);
    mtx.TransformVec(x, y, z);
    call.Return(x, y, z);
}

// Runs a scheduled update first, so that world queries see every change.
const float* Flushed(RUDOTransformBase& self) {
    self.ProcessUpdate();
    return self.GetLocalToWorldMtx().m;
}

}  // namespace

RUDO_LUA_FACE(RUDOTransformBase) {
    using T = RUDOTransformBase;
    face.Constants({
        {"ATTR_WORLD_X_LOC", T::Attr(T::ATTR_WORLD_X_LOC)},
        {"ATTR_WORLD_Y_LOC", T::Attr(T::ATTR_WORLD_Y_LOC)},
        {"ATTR_WORLD_Z_LOC", T::Attr(T::ATTR_WORLD_Z_LOC)},
        {"ATTR_WORLD_Z_ROT", T::Attr(T::ATTR_WORLD_Z_ROT)},
        {"ATTR_WORLD_X_SCL", T::Attr(T::ATTR_WORLD_X_SCL)},
        {"ATTR_WORLD_Y_SCL", T::Attr(T::ATTR_WORLD_Y_SCL)},
        {"ATTR_WORLD_Z_SCL", T::Attr(T::ATTR_WORLD_Z_SCL)},
        {"TRANSFORM_TRAIT", T::Attr(T::TRANSFORM_TRAIT)},
        {"INHERIT_LOC", T::Attr(T::INHERIT_LOC)},
        {"INHERIT_TRANSFORM", T::Attr(T::INHERIT_TRANSFORM)},
    });
    face.Methods({
        {"getWorldDir", "U",
         [](T& self, RUDOLuaCall& call) {
             const float* m = Flushed(self);
             JBMetaVec3D<float> d{m[0], m[1], m[2]};
             float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
             if (length != 0.0f) d = {d.x / length, d.y / length, d.z / length};
             call.Return(d.x, d.y, d.z);
         }},
        {"getWorldLoc", "U",
         [](T& self, RUDOLuaCall& call) {
             const float* m = Flushed(self);
             call.Return(m[9], m[10], m[11]);
         }},
        {"getWorldRot", "U",
         [](T& self, RUDOLuaCall& call) {
             const float* m = Flushed(self);
             call.Return(-T::ToDegrees(std::atan2(m[1], m[0])));
         }},
        {"getWorldScl", "U",
         [](T& self, RUDOLuaCall& call) {
             const float* m = Flushed(self);
             call.Return(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]),
                         std::sqrt(m[3] * m[3] + m[4] * m[4] + m[5] * m[5]),
                         std::sqrt(m[6] * m[6] + m[7] * m[7] + m[8] * m[8]));
         }},
        {"getWorldXAxis", "U", [](T& self, RUDOLuaCall& call) { ReturnAxis(call, Flushed(self)); }},
        {"getWorldYAxis", "U", [](T& self, RUDOLuaCall& call) { ReturnAxis(call, Flushed(self) + 3); }},
        {"getWorldZAxis", "U", [](T& self, RUDOLuaCall& call) { ReturnAxis(call, Flushed(self) + 6); }},
        {"getWorldXNormal", "U", [](T& self, RUDOLuaCall& call) { ReturnNormal(call, Flushed(self)); }},
        {"getWorldYNormal", "U", [](T& self, RUDOLuaCall& call) { ReturnNormal(call, Flushed(self) + 3); }},
        {"getWorldZNormal", "U", [](T& self, RUDOLuaCall& call) { ReturnNormal(call, Flushed(self) + 6); }},
        {"modelToWorld", "U",
         [](T& self, RUDOLuaCall& call) {
             self.ProcessUpdate();
             ReturnPoint(call, self.GetLocalToWorldMtx());
         }},
        {"modelToWorldVec", "U", [](T& self, RUDOLuaCall& call) { ReturnVec(call, self.GetLocalToWorldMtx()); }},
        {"setParent", "U", [](T& self, RUDOLuaCall& call) { self.SetParent(call.NextObject<RUDONode>()); }},
        {"worldToModel", "U",
         [](T& self, RUDOLuaCall& call) {
             self.ProcessUpdate();
             ReturnPoint(call, self.GetWorldToLocalMtx());
         }},
        {"worldToModelVec", "U", [](T& self, RUDOLuaCall& call) { ReturnVec(call, self.GetWorldToLocalMtx()); }},
    });
}
