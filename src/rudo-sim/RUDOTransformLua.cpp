// Script face of transforms: 50 methods that read, set, add to, move and
// seek the components, and the 2D serialization.
//
// Index: helpers (field access, setters, move and seek) · the face ·
// serialization.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOEaseDriver.h"
#include "rudo-sim/RUDOTransform.h"

namespace {

using T = RUDOTransform;
using Vec = JBMetaVec3D<float>;

// --- helpers ---------------------------------------------------------------------------------

// Stores the three values when any differs (a NaN always differs).
void SetVec(T& self, Vec& field, const Vec& v) {
    if (v.x == field.x && v.y == field.y && v.z == field.z) return;
    field = v;
    self.ScheduleUpdate();
}

void SetComponent(T& self, float& component, RUDOLuaCall& call) {
    float v = call.Next(component);
    if (v == component) return;
    component = v;
    self.ScheduleUpdate();
}

void AddVec(T& self, Vec& field, const Vec& d) {
    field = {field.x + d.x, field.y + d.y, field.z + d.z};
    self.ScheduleUpdate();
}

Vec NextVec(RUDOLuaCall& call, float def) {
    float x = call.Next(def), y = call.Next(def), z = call.Next(def);
    return {x, y, z};
}

// One eased or immediate change over `n` components: the attributes, the
// fields they name and the default targets (seek) — moves default to 0.
struct Change {
    uint32_t n;
    const uint32_t* indices;
    float* const* fields;
    const float* defaults;
};

void SeekOrMove(T& self, RUDOLuaCall& call, const Change& change, bool seek) {
    const int first = 2;
    const int lengthAt = first + static_cast<int>(change.n);
    float length = call.GetValue<float>(lengthAt, 0.0f);
    if (length > 0.0f) {
        uint32_t mode = RUDOEaseDriver::ModeArg(call, lengthAt + 1);
        uint32_t ids[9];
        float deltas[9];
        for (uint32_t i = 0; i < change.n; ++i) {
            ids[i] = T::Attr(change.indices[i]);
            float def = seek ? change.defaults[i] : 0.0f;
            float value = call.GetValue<float>(first + static_cast<int>(i), def);
            deltas[i] = seek ? value - *change.fields[i] : value;
        }
        RUDOEaseDriver* driver = RUDOEaseDriver::Create();
        driver->SetLinksFromDeltas(&self, mode, ids, deltas, change.n);
        driver->StartEase(length);
        call.Return(static_cast<RUDOLuaObject*>(driver));
        return;
    }
    if (seek) {
        float targets[9];
        bool same = true;
        for (uint32_t i = 0; i < change.n; ++i) {
            targets[i] = call.GetValue<float>(first + static_cast<int>(i), change.defaults[i]);
            if (!(targets[i] == *change.fields[i])) same = false;
        }
        if (same) return;
        for (uint32_t i = 0; i < change.n; ++i) *change.fields[i] = targets[i];
    } else {
        if (call.AreAllEqual(first, change.n, 0.0, 0.0)) return;
        for (uint32_t i = 0; i < change.n; ++i)
            *change.fields[i] += call.GetValue<float>(first + static_cast<int>(i), 0.0f);
    }
    self.ScheduleUpdate();
}

// The three-component changes of one field.
void SeekOrMove3(T& self, RUDOLuaCall& call, Vec& field, uint32_t firstIndex, float def, bool seek) {
    const uint32_t indices[3] = {firstIndex, firstIndex + 1, firstIndex + 2};
    float* const fields[3] = {&field.x, &field.y, &field.z};
    const float defaults[3] = {def, def, def};
    SeekOrMove(self, call, {3, indices, fields, defaults}, seek);
}

// Location, rotation and scale together.
void SeekOrMove9(T& self, RUDOLuaCall& call, bool seek) {
    const uint32_t indices[9] = {T::ATTR_X_LOC, T::ATTR_Y_LOC, T::ATTR_Z_LOC, T::ATTR_X_ROT, T::ATTR_Y_ROT,
                                 T::ATTR_Z_ROT, T::ATTR_X_SCL, T::ATTR_Y_SCL, T::ATTR_Z_SCL};
    float* const fields[9] = {&self.mLoc.x, &self.mLoc.y,   &self.mLoc.z,   &self.mRot.x,  &self.mRot.y,
                              &self.mRot.z, &self.mScale.x, &self.mScale.y, &self.mScale.z};
    const float defaults[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    SeekOrMove(self, call, {9, indices, fields, defaults}, seek);
}

}  // namespace

// --- the face --------------------------------------------------------------------------------

RUDO_LUA_FACE(RUDOTransform) {
    face.Constants({
        {"ATTR_X_PIV", T::Attr(T::ATTR_X_PIV)},
        {"ATTR_Y_PIV", T::Attr(T::ATTR_Y_PIV)},
        {"ATTR_Z_PIV", T::Attr(T::ATTR_Z_PIV)},
        {"ATTR_X_LOC", T::Attr(T::ATTR_X_LOC)},
        {"ATTR_Y_LOC", T::Attr(T::ATTR_Y_LOC)},
        {"ATTR_Z_LOC", T::Attr(T::ATTR_Z_LOC)},
        {"ATTR_X_ROT", T::Attr(T::ATTR_X_ROT)},
        {"ATTR_Y_ROT", T::Attr(T::ATTR_Y_ROT)},
        {"ATTR_Z_ROT", T::Attr(T::ATTR_Z_ROT)},
        {"ATTR_X_SCL", T::Attr(T::ATTR_X_SCL)},
        {"ATTR_Y_SCL", T::Attr(T::ATTR_Y_SCL)},
        {"ATTR_Z_SCL", T::Attr(T::ATTR_Z_SCL)},
        {"ATTR_ROTATE_QUAT", T::Attr(T::ATTR_ROTATE_QUAT)},
        {"ATTR_TRANSLATE", T::Attr(T::ATTR_TRANSLATE)},
    });
    face.Methods({
        {"addLoc", "U", [](T& self, RUDOLuaCall& call) { AddVec(self, self.mLoc, NextVec(call, 0)); }},
        {"addPiv", "U", [](T& self, RUDOLuaCall& call) { AddVec(self, self.mPiv, NextVec(call, 0)); }},
        {"addRot", "U", [](T& self, RUDOLuaCall& call) { AddVec(self, self.mRot, NextVec(call, 0)); }},
        {"addScl", "U",
         [](T& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(x), z = call.Next(0.0f);
             AddVec(self, self.mScale, {x, y, z});
         }},
        {"getLoc", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mLoc.x, self.mLoc.y, self.mLoc.z); }},
        {"getLocX", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mLoc.x); }},
        {"getLocY", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mLoc.y); }},
        {"getLocZ", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mLoc.z); }},
        {"getPiv", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mPiv.x, self.mPiv.y, self.mPiv.z); }},
        {"getPivX", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mPiv.x); }},
        {"getPivY", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mPiv.y); }},
        {"getPivZ", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mPiv.z); }},
        {"getRot", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mRot.x, self.mRot.y, self.mRot.z); }},
        {"getRotX", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mRot.x); }},
        {"getRotY", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mRot.y); }},
        {"getRotZ", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mRot.z); }},
        {"getScl", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mScale.x, self.mScale.y, self.mScale.z); }},
        {"getSclX", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mScale.x); }},
        {"getSclY", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mScale.y); }},
        {"getSclZ", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mScale.z); }},
        {"move", "U", [](T& self, RUDOLuaCall& call) { SeekOrMove9(self, call, false); }},
        {"moveLoc", "U",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mLoc, T::ATTR_X_LOC, 0, false); }},
        {"movePiv", "U",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mPiv, T::ATTR_X_PIV, 0, false); }},
        {"moveRot", "U",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mRot, T::ATTR_X_ROT, 0, false); }},
        {"moveScl", "U",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mScale, T::ATTR_X_SCL, 0, false); }},
        {"reset", "U", [](T& self, RUDOLuaCall&) { self.Reset(); }},
        {"seek", "U", [](T& self, RUDOLuaCall& call) { SeekOrMove9(self, call, true); }},
        {"seekLoc", "U",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mLoc, T::ATTR_X_LOC, 0, true); }},
        {"seekPiv", "U",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mPiv, T::ATTR_X_PIV, 0, true); }},
        {"seekRot", "U",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mRot, T::ATTR_X_ROT, 0, true); }},
        {"seekScl", "U",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mScale, T::ATTR_X_SCL, 1, true); }},
        {"setLoc", "U", [](T& self, RUDOLuaCall& call) { SetVec(self, self.mLoc, NextVec(call, 0)); }},
        {"setLocX", "U", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mLoc.x, call); }},
        {"setLocY", "U", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mLoc.y, call); }},
        {"setLocZ", "U", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mLoc.z, call); }},
        {"setPiv", "U", [](T& self, RUDOLuaCall& call) { SetVec(self, self.mPiv, NextVec(call, 0)); }},
        {"setPivX", "U", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mPiv.x, call); }},
        {"setPivY", "U", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mPiv.y, call); }},
        {"setPivZ", "U", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mPiv.z, call); }},
        {"setRot", "U", [](T& self, RUDOLuaCall& call) { SetVec(self, self.mRot, NextVec(call, 0)); }},
        {"setRotX", "U", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mRot.x, call); }},
        {"setRotY", "U", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mRot.y, call); }},
        {"setRotZ", "U", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mRot.z, call); }},
        {"setScl", "U",
         [](T& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(x), z = call.Next(1.0f);
             SetVec(self, self.mScale, {x, y, z});
         }},
        {"setSclX", "U", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mScale.x, call); }},
        {"setSclY", "U", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mScale.y, call); }},
        {"setSclZ", "U", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mScale.z, call); }},
        {"setShearByX", "U",
         [](T& self, RUDOLuaCall& call) {
             self.mShear[0] = call.Next(0.0f);
             self.mShear[1] = call.Next(0.0f);
             self.ScheduleUpdate();
         }},
        {"setShearByY", "U",
         [](T& self, RUDOLuaCall& call) {
             self.mShear[2] = call.Next(0.0f);
             self.mShear[3] = call.Next(0.0f);
             self.ScheduleUpdate();
         }},
        {"setShearByZ", "U",
         [](T& self, RUDOLuaCall& call) {
             self.mShear[4] = call.Next(0.0f);
             self.mShear[5] = call.Next(0.0f);
             self.ScheduleUpdate();
         }},
    });
}

// --- serialization ---------------------------------------------------------------------------

namespace {

// The seven serialized fields: pivot, location and scale in x and y, and
// the rotation about z.
float* SerializedField(T& self, int i) {
    float* const fields[7] = {&self.mPiv.x,   &self.mPiv.y,   &self.mLoc.x, &self.mLoc.y,
                              &self.mScale.x, &self.mScale.y, &self.mRot.z};
    return fields[i];
}
const char* const kKeys[7] = {"mPiv.mX", "mPiv.mY", "mLoc.mX", "mLoc.mY", "mScale.mX", "mScale.mY", "mDegrees"};
const float kDefaults[7] = {0, 0, 0, 0, 1, 1, 0};

}  // namespace

void RUDOTransform::SerializeIn(RUDOLuaState& state, RUDODeserializer&) { ReadSerialized(state); }

void RUDOTransform::SerializeOut(RUDOLuaState& state, RUDOSerializer&) { WriteSerialized(state); }

void RUDOTransform::ReadSerialized(RUDOLuaState& state) {
    lua_State* L = state;
    int top = lua_gettop(L);
    if (top == 0) return;
    for (int i = 0; i < 7; ++i) {
        state.PushField(top, kKeys[i]);
        *SerializedField(*this, i) = state.GetValue<float>(-1, kDefaults[i]);
        lua_pop(L, 1);
    }
}

void RUDOTransform::WriteSerialized(RUDOLuaState& state) const {
    lua_State* L = state;
    int t = lua_type(L, -1);
    if (t != LUA_TTABLE && t != LUA_TUSERDATA) return;
    for (int i = 0; i < 7; ++i) {
        lua_pushnumber(L, *SerializedField(const_cast<T&>(*this), i));
        lua_setfield(L, -2, kKeys[i]);
    }
}
