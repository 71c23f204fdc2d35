// Operand readers and the per-type apply routines.
#include "rudo-sim/RUDOAttribute.h"

#include <cmath>

namespace {

// Integer reading of a float: truncated toward zero; values an int cannot
// hold saturate (and NaN reads 0) instead of being undefined.
int32_t TruncToInt(float v) {
    // NaN fails both range tests below, so it has to be caught before the cast.
    if (!(v == v)) return 0;
    // The nearest float to this literal is 2147483648, so the test catches the values just past
    // INT32_MAX; the largest float below it, 2147483520, still goes through the cast.
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The rotation part of a 4x4 operand (elements 0-2, 4-6, 8-10) as a 3x3.
JBMatrix3x3 RotationOf4x4(const float* f) {
    JBMatrix3x3 m;
    // The source step is four floats and the target step three, which skips the fourth element of
    // each column: for c = 1, r = 2, f[6] lands in m[5].
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m.m[c * 3 + r] = f[c * 4 + r];
    return m;
}

// These four tests must list the same kinds as the matching reader's cases. ADD relies on them
// because a reader given an unlisted kind answers its default, which is the field itself: a field
// of 5 would become 10 instead of staying 5.
bool ConvertsToFloat(uint32_t kind) { return kind == RUDOAttribute::KIND_FLOAT || kind == RUDOAttribute::KIND_INT; }
// A colour counts here but not for floats, so adding one changes an int field and leaves a float
// field alone.
bool ConvertsToInt(uint32_t kind) {
    return kind == RUDOAttribute::KIND_COLOR || kind == RUDOAttribute::KIND_FLOAT || kind == RUDOAttribute::KIND_INT;
}
bool ConvertsToQuaternion(uint32_t kind) {
    return kind == RUDOAttribute::KIND_AFFINE || kind == RUDOAttribute::KIND_MATRIX3X3 ||
           kind == RUDOAttribute::KIND_MATRIX4X4 || kind == RUDOAttribute::KIND_QUATERNION;
}
// A 3x3 matrix and a quaternion are left out because they carry no translation to read.
bool ConvertsToVec3(uint32_t kind) {
    return kind == RUDOAttribute::KIND_AFFINE || kind == RUDOAttribute::KIND_MATRIX4X4 ||
           kind == RUDOAttribute::KIND_VEC3 || kind == 9;
}

}  // namespace

// ---------------------------------------------------------------------------
// Readers

float RUDOAttribute::GetFloat(float def) const {
    if (mKind == KIND_FLOAT) return FloatAt(0);
    // Integers beyond 24 bits may be rounded: 16777217 reads as 16777216.
    if (mKind == KIND_INT) return static_cast<float>(IntValue());
    return def;
}

int32_t RUDOAttribute::GetInt(int32_t def) const {
    switch (mKind) {
        case KIND_COLOR: {
            JBColorVec c;
            std::memcpy(&c, mValue, sizeof c);
            return static_cast<int32_t>(c.PackRGBA());
        }
        case KIND_FLOAT: return TruncToInt(FloatAt(0));
        case KIND_INT: return IntValue();
        default: return def;
    }
}

JBMetaAffine3D<float> RUDOAttribute::GetAffine3D(const JBMetaAffine3D<float>& def) const {
    JBMetaAffine3D<float> a;
    const float* f = Floats();
    switch (mKind) {
        case KIND_AFFINE: std::memcpy(&a, mValue, sizeof a); return a;
        case KIND_MATRIX3X3:
            for (int i = 0; i < 9; ++i) a.m[i] = f[i];
            // The operand has no translation, so the result gets zero and not the translation of
            // def.
            a.m[9] = a.m[10] = a.m[11] = 0.0f;
            return a;
        case KIND_MATRIX4X4:
            // Elements 3, 7 and 11 are dropped, and the translation comes from 12 to 14, since an
            // affine stores three floats per column.
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r) a.m[c * 3 + r] = f[c * 4 + r];
            a.m[9] = f[12];
            a.m[10] = f[13];
            a.m[11] = f[14];
            return a;
        case KIND_QUATERNION: {
            JBQuaternion q;
            std::memcpy(&q, mValue, sizeof q);
            q.ToAffine3D(a);
            return a;
        }
        default: return def;
    }
}

JBMetaVec3D<float> RUDOAttribute::GetVec3D(const JBMetaVec3D<float>& def) const {
    JBMetaVec3D<float> v;
    const float* f = Floats();
    switch (mKind) {
        // From a transform the vector is the translation, which starts at element 9 in an affine
        // and at 12 in a 4x4.
        case KIND_AFFINE: v.Init(f[9], f[10], f[11]); return v;
        case KIND_MATRIX4X4: v.Init(f[12], f[13], f[14]); return v;
        case KIND_VEC3:
        case 9: v.Init(f[0], f[1], f[2]); return v;
        default: return def;
    }
}

JBQuaternion RUDOAttribute::GetQuaternion(const JBQuaternion& def) const {
    JBQuaternion q;
    switch (mKind) {
        case KIND_AFFINE:
        case KIND_MATRIX3X3: {
            // An affine's three axis columns have the 3x3 layout.
            JBMatrix3x3 m;
            // The size is that of the nine matrix floats, so an affine's translation is left
            // behind.
            std::memcpy(m.m, mValue, sizeof m.m);
            q.FromMatrix3x3(m);
            return q;
        }
        case KIND_MATRIX4X4: q.FromMatrix3x3(RotationOf4x4(Floats())); return q;
        case KIND_QUATERNION: std::memcpy(&q, mValue, sizeof q); return q;
        default: return def;
    }
}

// ---------------------------------------------------------------------------
// Apply routines

float RUDOAttribute::ApplyFloat(RUDOAttribute& attr, float field, uint32_t op, uint32_t flags) {
    // The flags are stored before the operation is looked at, so even an unknown one updates them.
    attr.mFlags = flags;
    switch (op) {
        case ADD: return ConvertsToFloat(attr.mKind) ? field + attr.GetFloat(field) : field;
        // The field doubles as the default, so an operand of an unsuitable kind leaves it
        // unchanged.
        case SET: return attr.GetFloat(field);
        // GET runs the other way: the attribute takes the field's value, and the field is returned
        // as it was, so storing the result back is harmless.
        case GET: attr.SetFloat(field); return field;
        default: return field;
    }
}

int32_t RUDOAttribute::ApplyInt(RUDOAttribute& attr, int32_t field, uint32_t op, uint32_t flags) {
    attr.mFlags = flags;
    switch (op) {
        // A float operand is truncated before the sum, so 2.9 adds 2. INT32_MAX plus 1 comes out
        // as INT32_MIN.
        case ADD:
            // Wrapping sum: an overflow must not be undefined.
            return ConvertsToInt(attr.mKind)
                       ? static_cast<int32_t>(static_cast<uint32_t>(field) + static_cast<uint32_t>(attr.GetInt(field)))
                       : field;
        case SET: return attr.GetInt(field);
        case GET: attr.SetInt(field); return field;
        default: return field;
    }
}

JBQuaternion RUDOAttribute::ApplyQuaternion(RUDOAttribute& attr, const JBQuaternion& field, uint32_t op,
                                            uint32_t flags) {
    attr.mFlags = flags;
    switch (op) {
        case ADD: {
            if (!ConvertsToQuaternion(attr.mKind)) return field;
            // Add works in place, so it runs on a copy and the caller's field stays as it was.
            JBQuaternion sum = field;
            sum.Add(attr.GetQuaternion(field));
            return sum;
        }
        case SET: return attr.GetQuaternion(field);
        case GET: attr.SetQuaternion(field); return field;
        default: return field;
    }
}

JBMetaVec3D<float> RUDOAttribute::ApplyVec3D(RUDOAttribute& attr, const JBMetaVec3D<float>& field, uint32_t op,
                                             uint32_t flags) {
    attr.mFlags = flags;
    switch (op) {
        case ADD: {
            // Without this test an unsuitable operand would add the field to itself.
            if (!ConvertsToVec3(attr.mKind)) return field;
            JBMetaVec3D<float> sum;
            sum.Add(field, attr.GetVec3D(field));
            return sum;
        }
        case SET: return attr.GetVec3D(field);
        case GET: attr.SetVec3D(field); return field;
        default: return field;
    }
}
