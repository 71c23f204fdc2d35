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

/// local transform = RUDOTransform.new()
/// transform:setLoc(100, 50)       -- world units, y up
/// transform:forceUpdate()         -- its world location is current now, not after the next step
/// local driver = transform:seekRot(0, 0, 90, 2)   -- a quarter turn over 2 seconds
RUDO_LUA_FACE(RUDOTransform) {
    face.Constants({
        /// Attribute id of the pivot's x (for setAttr, getAttr, links and eased changes).
        {"ATTR_X_PIV", T::Attr(T::ATTR_X_PIV)},
        /// Attribute id of the pivot's y.
        {"ATTR_Y_PIV", T::Attr(T::ATTR_Y_PIV)},
        /// Attribute id of the pivot's z.
        {"ATTR_Z_PIV", T::Attr(T::ATTR_Z_PIV)},
        /// Attribute id of the location's x.
        {"ATTR_X_LOC", T::Attr(T::ATTR_X_LOC)},
        /// Attribute id of the location's y.
        {"ATTR_Y_LOC", T::Attr(T::ATTR_Y_LOC)},
        /// Attribute id of the location's z.
        {"ATTR_Z_LOC", T::Attr(T::ATTR_Z_LOC)},
        /// Attribute id of the rotation about x, in degrees.
        {"ATTR_X_ROT", T::Attr(T::ATTR_X_ROT)},
        /// Attribute id of the rotation about y, in degrees.
        {"ATTR_Y_ROT", T::Attr(T::ATTR_Y_ROT)},
        /// Attribute id of the rotation about z (the 2D turn), in degrees.
        {"ATTR_Z_ROT", T::Attr(T::ATTR_Z_ROT)},
        /// Attribute id of the scale along x.
        {"ATTR_X_SCL", T::Attr(T::ATTR_X_SCL)},
        /// Attribute id of the scale along y.
        {"ATTR_Y_SCL", T::Attr(T::ATTR_Y_SCL)},
        /// Attribute id of the scale along z.
        {"ATTR_Z_SCL", T::Attr(T::ATTR_Z_SCL)},
        /// Attribute id of the rotation as a quaternion (set or add one; the angles follow).
        {"ATTR_ROTATE_QUAT", T::Attr(T::ATTR_ROTATE_QUAT)},
        /// Attribute id of the whole location as a 3-vector.
        {"ATTR_TRANSLATE", T::Attr(T::ATTR_TRANSLATE)},
    });
    face.Methods({
        // --- adding to the components at once ---
        /// (dx: number [parent units] = 0, dy: number = 0, dz: number = 0) -> nothing
        /// Moves the object by (dx, dy, dz) at once; the new place shows from the next simulation step.
        {"addLoc", "U***", [](T& self, RUDOLuaCall& call) { AddVec(self, self.mLoc, NextVec(call, 0)); }},
        /// (dx: number [model units] = 0, dy: number = 0, dz: number = 0) -> nothing
        /// Shifts the pivot, the model point that sits on the location and that rotation and scale turn about.
        {"addPiv", "U***", [](T& self, RUDOLuaCall& call) { AddVec(self, self.mPiv, NextVec(call, 0)); }},
        /// (dx: number [degrees] = 0, dy: number [degrees] = 0, dz: number [degrees] = 0) -> nothing
        /// Turns the object further by these angles; a 2D game turns about z (the third).
        {"addRot", "U***", [](T& self, RUDOLuaCall& call) { AddVec(self, self.mRot, NextVec(call, 0)); }},
        /// (dx: number = 0, dy: number = dx, dz: number = 0) -> nothing
        /// Adds to the scale (added, not multiplied): addScl(1) makes a scale of 1 into 2 in x and y.
        {"addScl", "U***",
         [](T& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(x), z = call.Next(0.0f);
             AddVec(self, self.mScale, {x, y, z});
         }},
        // --- reading the components ---
        /// () -> x, y, z: number [parent units]
        /// The location: where the pivot sits in the parent's space (world units for a prop without a parent).
        {"getLoc", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mLoc.x, self.mLoc.y, self.mLoc.z); }},
        /// () -> x: number [parent units]
        /// The location's x.
        {"getLocX", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mLoc.x); }},
        /// () -> y: number [parent units]
        /// The location's y (y runs up in world space).
        {"getLocY", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mLoc.y); }},
        /// () -> z: number [parent units]
        /// The location's z.
        {"getLocZ", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mLoc.z); }},
        /// () -> x, y, z: number [model units]
        /// The pivot: the model point placed on the location, about which the object turns and scales.
        {"getPiv", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mPiv.x, self.mPiv.y, self.mPiv.z); }},
        /// () -> x: number [model units]
        /// The pivot's x.
        {"getPivX", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mPiv.x); }},
        /// () -> y: number [model units]
        /// The pivot's y.
        {"getPivY", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mPiv.y); }},
        /// () -> z: number [model units]
        /// The pivot's z.
        {"getPivZ", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mPiv.z); }},
        /// () -> x, y, z: number [degrees]
        /// The rotation about x, y and z, in degrees (applied about x first, then y, then z).
        {"getRot", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mRot.x, self.mRot.y, self.mRot.z); }},
        /// () -> degrees: number
        /// The rotation about x.
        {"getRotX", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mRot.x); }},
        /// () -> degrees: number
        /// The rotation about y.
        {"getRotY", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mRot.y); }},
        /// () -> degrees: number
        /// The rotation about z: the turn a 2D game sees, counter-clockwise with y up.
        {"getRotZ", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mRot.z); }},
        /// () -> x, y, z: number
        /// The scale along x, y and z (1 is the model's own size).
        {"getScl", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mScale.x, self.mScale.y, self.mScale.z); }},
        /// () -> x: number
        /// The scale along x.
        {"getSclX", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mScale.x); }},
        /// () -> y: number
        /// The scale along y.
        {"getSclY", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mScale.y); }},
        /// () -> z: number
        /// The scale along z.
        {"getSclZ", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mScale.z); }},
        // --- changing by amounts or to targets, eased or at once ---
        /// (dlx: number = 0, dly: number = 0, dlz: number = 0, drx: number [degrees] = 0, dry: number [degrees] = 0, drz: number [degrees] = 0, dsx: number = 0, dsy: number = 0, dsz: number = 0, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Changes location, rotation and scale by these amounts: over `seconds` when it is above 0 (the returned driver runs the change step by step), else at once with nothing returned.
        {"move", "U***********", [](T& self, RUDOLuaCall& call) { SeekOrMove9(self, call, false); }},
        /// (dx: number [parent units] = 0, dy: number = 0, dz: number = 0, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Moves the object by (dx, dy, dz): eased over `seconds` when it is above 0 (returns the driver; block on it or listen for its stop), else at once.
        {"moveLoc", "U*****",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mLoc, T::ATTR_X_LOC, 0, false); }},
        /// (dx: number [model units] = 0, dy: number = 0, dz: number = 0, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Shifts the pivot by (dx, dy, dz), eased over `seconds` when it is above 0, else at once.
        {"movePiv", "U*****",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mPiv, T::ATTR_X_PIV, 0, false); }},
        /// (dx: number [degrees] = 0, dy: number [degrees] = 0, dz: number [degrees] = 0, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Turns the object further by these angles, eased over `seconds` when it is above 0, else at once.
        {"moveRot", "U*****",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mRot, T::ATTR_X_ROT, 0, false); }},
        /// (dx: number = 0, dy: number = 0, dz: number = 0, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Adds to the scale, eased over `seconds` when it is above 0, else at once.
        {"moveScl", "U*****",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mScale, T::ATTR_X_SCL, 0, false); }},
        /// () -> nothing
        /// Puts pivot, location, rotation and shear back to 0 and the scale to 1; shows when the object next updates for another reason.
        {"reset", "U", [](T& self, RUDOLuaCall&) { self.Reset(); }},
        /// (lx: number = 0, ly: number = 0, lz: number = 0, rx: number [degrees] = 0, ry: number [degrees] = 0, rz: number [degrees] = 0, sx: number = 1, sy: number = 1, sz: number = 1, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Takes location, rotation and scale to these values: over `seconds` when it is above 0 (returns the driver), else at once. A missing value is a target too (its default).
        {"seek", "U***********", [](T& self, RUDOLuaCall& call) { SeekOrMove9(self, call, true); }},
        /// (x: number [parent units] = 0, y: number = 0, z: number = 0, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Takes the object to (x, y, z): eased over `seconds` when it is above 0 (returns the driver), else at once. A missing y or z means 0, not "stay".
        {"seekLoc", "U*****",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mLoc, T::ATTR_X_LOC, 0, true); }},
        /// (x: number [model units] = 0, y: number = 0, z: number = 0, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Takes the pivot to (x, y, z), eased over `seconds` when it is above 0, else at once.
        {"seekPiv", "U*****",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mPiv, T::ATTR_X_PIV, 0, true); }},
        /// (x: number [degrees] = 0, y: number [degrees] = 0, z: number [degrees] = 0, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Turns the object to these angles, eased over `seconds` when it is above 0, else at once; a 2D turn is seekRot(0, 0, degrees, seconds).
        {"seekRot", "U*****",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mRot, T::ATTR_X_ROT, 0, true); }},
        /// (x: number = 1, y: number = 1, z: number = 1, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Takes the scale to (x, y, z), eased over `seconds` when it is above 0, else at once.
        {"seekScl", "U*****",
         [](T& self, RUDOLuaCall& call) { SeekOrMove3(self, call, self.mScale, T::ATTR_X_SCL, 1, true); }},
        // --- setting the components at once ---
        /// (x: number [parent units] = 0, y: number = 0, z: number = 0) -> nothing
        /// Places the object's pivot at (x, y, z) in its parent's space (world units, y up, for a prop without a parent); shows from the next simulation step.
        {"setLoc", "U***", [](T& self, RUDOLuaCall& call) { SetVec(self, self.mLoc, NextVec(call, 0)); }},
        /// (x: number [parent units] = current) -> nothing
        /// Sets the location's x alone; without a value nothing changes.
        {"setLocX", "U*", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mLoc.x, call); }},
        /// (y: number [parent units] = current) -> nothing
        /// Sets the location's y alone.
        {"setLocY", "U*", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mLoc.y, call); }},
        /// (z: number [parent units] = current) -> nothing
        /// Sets the location's z alone.
        {"setLocZ", "U*", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mLoc.z, call); }},
        /// (x: number [model units] = 0, y: number = 0, z: number = 0) -> nothing
        /// Sets the pivot: the model point that lands on the location and that rotation and scale act about (the centre of a sprite to spin it in place).
        {"setPiv", "U***", [](T& self, RUDOLuaCall& call) { SetVec(self, self.mPiv, NextVec(call, 0)); }},
        /// (x: number [model units] = current) -> nothing
        /// Sets the pivot's x alone.
        {"setPivX", "U*", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mPiv.x, call); }},
        /// (y: number [model units] = current) -> nothing
        /// Sets the pivot's y alone.
        {"setPivY", "U*", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mPiv.y, call); }},
        /// (z: number [model units] = current) -> nothing
        /// Sets the pivot's z alone.
        {"setPivZ", "U*", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mPiv.z, call); }},
        /// (x: number [degrees] = 0, y: number [degrees] = 0, z: number [degrees] = 0) -> nothing
        /// Sets the rotation about x, y and z in degrees; a 2D game turns with setRot(0, 0, degrees).
        {"setRot", "U***", [](T& self, RUDOLuaCall& call) { SetVec(self, self.mRot, NextVec(call, 0)); }},
        /// (degrees: number = current) -> nothing
        /// Sets the rotation about x alone.
        {"setRotX", "U*", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mRot.x, call); }},
        /// (degrees: number = current) -> nothing
        /// Sets the rotation about y alone.
        {"setRotY", "U*", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mRot.y, call); }},
        /// (degrees: number = current) -> nothing
        /// Sets the turn about z alone (counter-clockwise with y up).
        {"setRotZ", "U*", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mRot.z, call); }},
        /// (x: number = 0, y: number = x, z: number = 1) -> nothing
        /// Sets the scale: setScl(2) doubles the size in x and y; a negative x mirrors the object.
        {"setScl", "U***",
         [](T& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(x), z = call.Next(1.0f);
             SetVec(self, self.mScale, {x, y, z});
         }},
        /// (x: number = current) -> nothing
        /// Sets the scale along x alone.
        {"setSclX", "U*", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mScale.x, call); }},
        /// (y: number = current) -> nothing
        /// Sets the scale along y alone.
        {"setSclY", "U*", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mScale.y, call); }},
        /// (z: number = current) -> nothing
        /// Sets the scale along z alone.
        {"setSclZ", "U*", [](T& self, RUDOLuaCall& call) { SetComponent(self, self.mScale.z, call); }},
        /// (a: number = 0, b: number = 0) -> nothing
        /// Slants the object by x: a model point (x, y, z) gets y + a·x and z + b·x (before the scale acts).
        {"setShearByX", "U**",
         [](T& self, RUDOLuaCall& call) {
             self.mShear[0] = call.Next(0.0f);
             self.mShear[1] = call.Next(0.0f);
             self.ScheduleUpdate();
         }},
        /// (a: number = 0, b: number = 0) -> nothing
        /// Slants the object by y: a model point gets x + a·y and z + b·y.
        {"setShearByY", "U**",
         [](T& self, RUDOLuaCall& call) {
             self.mShear[2] = call.Next(0.0f);
             self.mShear[3] = call.Next(0.0f);
             self.ScheduleUpdate();
         }},
        /// (a: number = 0, b: number = 0) -> nothing
        /// Slants the object by z: a model point gets x + a·z and y + b·z.
        {"setShearByZ", "U**",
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
