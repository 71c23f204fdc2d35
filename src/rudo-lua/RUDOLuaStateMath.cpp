// Structured math values across the Lua stack. The Lua order of each type is
// fixed (vectors x y z; colours r g b a; rectangles xMin yMin xMax yMax; boxes
// min xyz then max xyz; quaternions x y z w; affines and matrices row by row)
// whatever the storage order, and reads and pushes use the same order so a
// value read and pushed back comes out as it went in.
#include <cstring>

#include "jb-math/JBBox.h"
#include "jb-math/JBColorVec.h"
#include "jb-math/JBMatrix3x3.h"
#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaAffine2D.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaRect.h"
#include "jb-math/JBQuad.h"
#include "jb-math/JBQuaternion.h"
#include "rudo-lua/RUDOLuaState.h"

namespace {

// Storage index of each Lua-order element of a column-major rows x cols matrix.
template <int Rows, int Cols>
void RowMajorToStorage(const float* lua, float* storage) {
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) storage[c * Rows + r] = lua[r * Cols + c];
}
template <int Rows, int Cols>
void StorageToRowMajor(const float* storage, float* lua) {
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) lua[r * Cols + c] = storage[c * Rows + r];
}

// Reads a column-major matrix of Rows x Cols element by element.
template <int Rows, int Cols>
void ReadMatrix(const RUDOLuaState& s, int idx, float* storage) {
    float lua[Rows * Cols];
    StorageToRowMajor<Rows, Cols>(storage, lua);
    s.ReadFloats(idx, lua, Rows * Cols);
    RowMajorToStorage<Rows, Cols>(lua, storage);
}

// Six numbers from idx, min xyz then max xyz; missing ones read as 0.
JBBox ReadBox(const RUDOLuaState& s, int idx) {
    float v[6] = {0, 0, 0, 0, 0, 0};
    s.ReadFloats(idx, v, 6);
    JBBox b;
    b.mMin.x = v[0];
    b.mMin.y = v[1];
    b.mMin.z = v[2];
    b.mMax.x = v[3];
    b.mMax.y = v[4];
    b.mMax.z = v[5];
    return b;
}

JBMatrix4x4 Identity4() {
    JBMatrix4x4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = 0.0f;
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

}  // namespace

template <>
JBQuaternion RUDOLuaState::GetValue<JBQuaternion>(int idx, JBQuaternion def) const {
    float v[4] = {def.X(), def.Y(), def.Z(), def.W()};
    ReadFloats(idx, v, 4);
    JBQuaternion q = def;
    q.X() = v[0];
    q.Y() = v[1];
    q.Z() = v[2];
    q.W() = v[3];
    return q;
}

template <>
JBColorVec RUDOLuaState::GetValue<JBColorVec>(int idx, float r, float g, float b, float a) const {
    float v[4] = {r, g, b, a};
    ReadFloats(idx, v, 4);
    JBColorVec c;
    c.Set(v[0], v[1], v[2], v[3]);
    return c;
}

JBColorVec RUDOLuaState::GetVec4D(int idx, const JBColorVec& def) const {
    return GetValue<JBColorVec>(idx, def.mR, def.mG, def.mB, def.mA);
}

uint32_t RUDOLuaState::GetColor32(int idx, float r, float g, float b, float a) const {
    return GetValue<JBColorVec>(idx, r, g, b, a).PackRGBA();
}

// Four numbers: the corners. Two: a width and a height from the default's
// minimum. One: a size for both axes from the default's minimum. Else the default.
template <>
JBMetaRect<float> RUDOLuaState::GetValue<JBMetaRect<float>>(int idx, JBMetaRect<float> def) const {
    JBMetaRect<float> r = def;
    idx = AbsIndex(idx);
    if (CheckParams(idx, "NNNN", false)) {
        r.xMin = GetValue<float>(idx, 0.0f);
        r.yMin = GetValue<float>(idx + 1, 0.0f);
        r.xMax = GetValue<float>(idx + 2, 0.0f);
        r.yMax = GetValue<float>(idx + 3, 0.0f);
    } else if (CheckParams(idx, "NN", false)) {
        r.xMax = def.xMin + GetValue<float>(idx, 0.0f);
        r.yMax = def.yMin + GetValue<float>(idx + 1, 0.0f);
    } else if (IsType(idx, LUA_TNUMBER)) {
        float s = GetValue<float>(idx, 0.0f);
        r.xMax = def.xMin + s;
        r.yMax = def.yMin + s;
    }
    return r;
}

// A partial box is a parameter mismatch (reported) and gives the whole default.
template <>
JBBox RUDOLuaState::GetValue<JBBox>(int idx, JBBox def) const {
    idx = AbsIndex(idx);
    if (!CheckParams(idx, "NNNNNN", true)) return def;
    return ReadBox(*this, idx);
}

JBBox RUDOLuaState::GetBox(int idx) const { return ReadBox(*this, idx); }

template <>
JBQuad RUDOLuaState::GetValue<JBQuad>(int idx) const {
    float v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    ReadFloats(idx, v, 8);
    JBQuad q;
    for (int i = 0; i < 4; ++i) {
        q.mV[i].x = v[i * 2];
        q.mV[i].y = v[i * 2 + 1];
    }
    return q;
}

template <>
JBMetaAffine2D<float> RUDOLuaState::GetValue<JBMetaAffine2D<float>>(int idx, JBMetaAffine2D<float> def) const {
    ReadMatrix<2, 3>(*this, idx, def.m);
    return def;
}

template <>
JBMetaAffine3D<float> RUDOLuaState::GetValue<JBMetaAffine3D<float>>(int idx, JBMetaAffine3D<float> def) const {
    ReadMatrix<3, 4>(*this, idx, def.m);
    return def;
}

template <>
JBMatrix3x3 RUDOLuaState::GetValue<JBMatrix3x3>(int idx, JBMatrix3x3 def) const {
    ReadMatrix<3, 3>(*this, idx, def.m);
    return def;
}

template <>
JBMatrix4x4 RUDOLuaState::GetValue<JBMatrix4x4>(int idx, JBMatrix4x4 def) const {
    ReadMatrix<4, 4>(*this, idx, def.m);
    return def;
}

JBMatrix4x4 RUDOLuaState::GetMatrix(int idx, int count) const {
    JBMatrix4x4 out = Identity4();
    switch (count) {
        case 6: {
            JBMetaAffine2D<float> a;
            a.Ident();
            a = GetValue<JBMetaAffine2D<float>>(idx, a);
            // rows (m00, m01, 0, m02), (m10, m11, 0, m12)
            out.At(0, 0) = a.m[0];
            out.At(0, 1) = a.m[2];
            out.At(0, 3) = a.m[4];
            out.At(1, 0) = a.m[1];
            out.At(1, 1) = a.m[3];
            out.At(1, 3) = a.m[5];
            break;
        }
        case 9: {
            JBMatrix3x3 m;
            for (int i = 0; i < 9; ++i) m.m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
            m = GetValue<JBMatrix3x3>(idx, m);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) out.At(r, c) = m.At(r, c);
            break;
        }
        case 12: {
            JBMetaAffine3D<float> a;
            a.Ident();
            a = GetValue<JBMetaAffine3D<float>>(idx, a);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) out.At(r, c) = a.At(r, c);
            break;
        }
        case 16: out = GetValue<JBMatrix4x4>(idx, out); break;
        default: break;
    }
    return out;
}

int RUDOLuaState::Push(const JBColorVec& v) const {
    float f[4] = {v.mR, v.mG, v.mB, v.mA};
    return PushFloats(f, 4);
}

int RUDOLuaState::Push(const JBMetaRect<float>& v) const {
    float f[4] = {v.xMin, v.yMin, v.xMax, v.yMax};
    return PushFloats(f, 4);
}

int RUDOLuaState::Push(const JBBox& v) const {
    float f[6] = {v.mMin.x, v.mMin.y, v.mMin.z, v.mMax.x, v.mMax.y, v.mMax.z};
    return PushFloats(f, 6);
}

int RUDOLuaState::Push(const JBQuad& v) const {
    float f[8];
    for (int i = 0; i < 4; ++i) {
        f[i * 2] = v.mV[i].x;
        f[i * 2 + 1] = v.mV[i].y;
    }
    return PushFloats(f, 8);
}

int RUDOLuaState::Push(const JBMetaAffine3D<float>& v) const {
    float f[12];
    StorageToRowMajor<3, 4>(v.m, f);
    return PushFloats(f, 12);
}

int RUDOLuaState::Push(const JBMatrix4x4& v) const {
    float f[16];
    StorageToRowMajor<4, 4>(v.m, f);
    return PushFloats(f, 16);
}
