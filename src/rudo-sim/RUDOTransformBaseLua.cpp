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
        /// Attribute id of the world location's x (read only: follow another object's place with it).
        {"ATTR_WORLD_X_LOC", T::Attr(T::ATTR_WORLD_X_LOC)},
        /// Attribute id of the world location's y (read only).
        {"ATTR_WORLD_Y_LOC", T::Attr(T::ATTR_WORLD_Y_LOC)},
        /// Attribute id of the world location's z (read only).
        {"ATTR_WORLD_Z_LOC", T::Attr(T::ATTR_WORLD_Z_LOC)},
        /// Attribute id of the world turn about z, in degrees (read only).
        {"ATTR_WORLD_Z_ROT", T::Attr(T::ATTR_WORLD_Z_ROT)},
        /// Attribute id of the world scale along x (read only).
        {"ATTR_WORLD_X_SCL", T::Attr(T::ATTR_WORLD_X_SCL)},
        /// Attribute id of the world scale along y (read only).
        {"ATTR_WORLD_Y_SCL", T::Attr(T::ATTR_WORLD_Y_SCL)},
        /// Attribute id of the world scale along z (read only).
        {"ATTR_WORLD_Z_SCL", T::Attr(T::ATTR_WORLD_Z_SCL)},
        /// Attribute id of the whole world transform: link it to make one object carry another (setAttrLink).
        {"TRANSFORM_TRAIT", T::Attr(T::TRANSFORM_TRAIT)},
        /// Attribute id for inheriting only a parent's location, not its turn or scale.
        {"INHERIT_LOC", T::Attr(T::INHERIT_LOC)},
        /// Attribute id for inheriting a parent's whole transform (what setParent sets up).
        {"INHERIT_TRANSFORM", T::Attr(T::INHERIT_TRANSFORM)},
    });
    face.Methods({
        /// () -> x, y, z: number
        /// The direction the object's x axis points in the world, of length 1.
        {"getWorldDir", "U",
         [](T& self, RUDOLuaCall& call) {
             const float* m = Flushed(self);
             JBMetaVec3D<float> d{m[0], m[1], m[2]};
             float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
             if (length != 0.0f) d = {d.x / length, d.y / length, d.z / length};
             call.Return(d.x, d.y, d.z);
         }},
        /// () -> x, y, z: number [world units]
        /// Where the object's pivot is in the world, after its parents' transforms (brought up to date first).
        {"getWorldLoc", "U",
         [](T& self, RUDOLuaCall& call) {
             const float* m = Flushed(self);
             call.Return(m[9], m[10], m[11]);
         }},
        /// () -> degrees: number
        /// The object's turn in the world, read from its x axis, in degrees measured the other way from `setRot`'s: the negative of the z turn set, with its parents' turns added (`setRot(0, 0, 30)` with no parent reads -30).
        {"getWorldRot", "U",
         [](T& self, RUDOLuaCall& call) {
             const float* m = Flushed(self);
             call.Return(-T::ToDegrees(std::atan2(m[1], m[0])));
         }},
        /// () -> x, y, z: number
        /// The object's size in the world along its own three axes (its scale times its parents').
        {"getWorldScl", "U",
         [](T& self, RUDOLuaCall& call) {
             const float* m = Flushed(self);
             call.Return(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]),
                         std::sqrt(m[3] * m[3] + m[4] * m[4] + m[5] * m[5]),
                         std::sqrt(m[6] * m[6] + m[7] * m[7] + m[8] * m[8]));
         }},
        /// () -> x, y, z: number
        /// The object's x axis in world space, with its length (the world scale) kept.
        {"getWorldXAxis", "U", [](T& self, RUDOLuaCall& call) { ReturnAxis(call, Flushed(self)); }},
        /// () -> x, y, z: number
        /// The object's y axis in world space, with its length kept.
        {"getWorldYAxis", "U", [](T& self, RUDOLuaCall& call) { ReturnAxis(call, Flushed(self) + 3); }},
        /// () -> x, y, z: number
        /// The object's z axis in world space, with its length kept.
        {"getWorldZAxis", "U", [](T& self, RUDOLuaCall& call) { ReturnAxis(call, Flushed(self) + 6); }},
        /// () -> x, y, z, length: number
        /// The object's x axis in world space made of length 1, and the length it had.
        {"getWorldXNormal", "U", [](T& self, RUDOLuaCall& call) { ReturnNormal(call, Flushed(self)); }},
        /// () -> x, y, z, length: number
        /// The object's y axis in world space made of length 1, and the length it had.
        {"getWorldYNormal", "U", [](T& self, RUDOLuaCall& call) { ReturnNormal(call, Flushed(self) + 3); }},
        /// () -> x, y, z, length: number
        /// The object's z axis in world space made of length 1, and the length it had.
        {"getWorldZNormal", "U", [](T& self, RUDOLuaCall& call) { ReturnNormal(call, Flushed(self) + 6); }},
        /// (x: number [model units] = 0, y: number = 0, z: number = 0, w: number = 1) -> x, y, z, w: number [world units]
        /// Where a point of the object's own space lands in the world (w = 0 turns a direction instead of a point).
        {"modelToWorld", "U****",
         [](T& self, RUDOLuaCall& call) {
             self.ProcessUpdate();
             ReturnPoint(call, self.GetLocalToWorldMtx());
         }},
        /// (x: number = 0, y: number = 0, z: number = 0) -> x, y, z: number
        /// A direction of the object's own space turned and scaled into the world (no move).
        {"modelToWorldVec", "U***", [](T& self, RUDOLuaCall& call) { ReturnVec(call, self.GetLocalToWorldMtx()); }},
        /// (parent: RUDONode = nil) -> nothing
        /// Makes the object follow the parent: its location, turn and scale become relative to the parent's; nil lets it go.
        {"setParent", "U*", [](T& self, RUDOLuaCall& call) { self.SetParent(call.NextObject<RUDONode>()); }},
        /// (x: number [world units] = 0, y: number = 0, z: number = 0, w: number = 1) -> x, y, z, w: number [model units]
        /// Where a world point lies in the object's own space (to test a click against a prop, for instance).
        {"worldToModel", "U****",
         [](T& self, RUDOLuaCall& call) {
             self.ProcessUpdate();
             ReturnPoint(call, self.GetWorldToLocalMtx());
         }},
        /// (x: number = 0, y: number = 0, z: number = 0) -> x, y, z: number
        /// A world direction in the object's own space.
        {"worldToModelVec", "U***", [](T& self, RUDOLuaCall& call) { ReturnVec(call, self.GetWorldToLocalMtx()); }},
    });
}
