// Attribute ids and the operand of one attribute operation.
//
// An attribute id names one typed value of a node:
//   bits 0-15   index within the declaring class (its ATTR_* number)
//   bits 16-29  the declaring class's Lua type id & 0x3fff
//   bit 30      readable   (only in operands after CHECK/GET and in stored link ids)
//   bit 31      writable   (likewise)
// Two ids name the same attribute when they agree without bits 30-31.
//
// A node answers an operation in its ApplyAttrOp with one of the Apply*
// routines below, so that every class reads, writes and adds the same way:
//
//     bool RUDOThing::ApplyAttrOp(uint32_t id, RUDOAttribute& attr, uint32_t op) {
//         if (RUDOAttribute::IsOwnedBy(id, GetTypeID())) {
//             switch (RUDOAttribute::GetIndex(id)) {
//             case ATTR_X: mX = RUDOAttribute::ApplyFloat(attr, mX, op, RUDOAttribute::ATTR_READ_WRITE); return true;
//             }
//         }
//         return RUDONode::ApplyAttrOp(id, attr, op);
//     }
//
// Callers clear the operand (Clear) before asking; a cleared operand reads
// as kind 0 (colour) until a GET writes it.
#pragma once

#include <cstdint>
#include <cstring>

#include "jb-math/JBColorVec.h"
#include "jb-math/JBMatrix3x3.h"
#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaVec3D.h"
#include "jb-math/JBQuaternion.h"

struct RUDOAttribute {
    enum Kind : uint32_t {
        KIND_COLOR = 0,
        KIND_FLOAT = 1,
        KIND_INT = 2,
        KIND_AFFINE = 3,
        KIND_MATRIX3X3 = 4,
        KIND_MATRIX4X4 = 5,
        KIND_QUATERNION = 6,
        KIND_POINTER = 7,
        KIND_VEC3 = 8,
    };
    enum Op : uint32_t { ADD = 1, CHECK = 2, GET = 3, SET = 4 };
    enum Flags : uint32_t {
        ATTR_READ = 0x40000000u,
        ATTR_WRITE = 0x80000000u,
        ATTR_READ_WRITE = 0xC0000000u,
        ATTR_FLAGS_MASK = 0xC0000000u,
    };
    static constexpr uint32_t NULL_ATTR = 0x3fffffffu;

    // --- ids ------------------------------------------------------------------------------
    static constexpr uint32_t Pack(uint32_t typeID, uint32_t index) {
        return ((typeID & 0x3fffu) << 16) | (index & 0xffffu);
    }
    static constexpr uint32_t GetClassPart(uint32_t id) { return (id >> 16) & 0x3fffu; }
    static constexpr uint32_t GetIndex(uint32_t id) { return id & 0xffffu; }
    static constexpr uint32_t StripFlags(uint32_t id) { return id & ~ATTR_FLAGS_MASK; }
    static constexpr bool IsSameAttr(uint32_t a, uint32_t b) { return StripFlags(a) == StripFlags(b); }
    static constexpr bool IsOwnedBy(uint32_t id, uint32_t typeID) { return GetClassPart(id) == (typeID & 0x3fffu); }

    // --- the operand ----------------------------------------------------------------------
    void Clear() {
        mKind = KIND_COLOR;
        mPointerType = 0;
        mFlags = 0;
    }

    void SetFloat(float v) { Store(KIND_FLOAT, &v, sizeof v); }
    void SetInt(int32_t v) { Store(KIND_INT, &v, sizeof v); }
    void SetColor(const JBColorVec& v) { Store(KIND_COLOR, &v, sizeof v); }
    void SetAffine3D(const JBMetaAffine3D<float>& v) { Store(KIND_AFFINE, &v, sizeof v); }
    void SetMatrix3x3(const JBMatrix3x3& v) { Store(KIND_MATRIX3X3, &v, sizeof v); }
    void SetMatrix4x4(const JBMatrix4x4& v) { Store(KIND_MATRIX4X4, &v, sizeof v); }
    void SetQuaternion(const JBQuaternion& v) { Store(KIND_QUATERNION, &v, sizeof v); }
    void SetVec3D(const JBMetaVec3D<float>& v) { Store(KIND_VEC3, &v, sizeof v); }
    void SetPointer(void* object, uint32_t typeID) {
        Store(KIND_POINTER, &object, sizeof object);
        mPointerType = typeID;
    }

    // The value's floats (kinds 0, 1, 3, 4, 5, 6, 8).
    const float* Floats() const { return reinterpret_cast<const float*>(mValue); }
    float FloatAt(int i) const { return Floats()[i]; }
    int32_t IntValue() const {
        int32_t v;
        std::memcpy(&v, mValue, sizeof v);
        return v;
    }
    void* PointerValue() const {
        void* p;
        std::memcpy(&p, mValue, sizeof p);
        return p;
    }

    // --- readers with a default (they convert; any other kind gives the default) -----------
    // Float: kind 1 as is, kind 2 converted.
    float GetFloat(float def) const;
    // Integer: kind 0 packed RGBA, kind 1 truncated toward zero, kind 2 as is.
    int32_t GetInt(int32_t def) const;
    JBMetaAffine3D<float> GetAffine3D(const JBMetaAffine3D<float>& def) const;
    JBMetaVec3D<float> GetVec3D(const JBMetaVec3D<float>& def) const;
    JBQuaternion GetQuaternion(const JBQuaternion& def) const;

    // --- apply routines: the four operations on a field of one type ------------------------
    // Each stores `flags` into mFlags whatever the operation and returns the
    // field's new value (SET: the reading; ADD: field + reading; CHECK, GET
    // and unknown operations: the field). GET also writes the value.
    // An operand that does not convert leaves the field unchanged for SET and ADD.
    static float ApplyFloat(RUDOAttribute& attr, float field, uint32_t op, uint32_t flags);
    static int32_t ApplyInt(RUDOAttribute& attr, int32_t field, uint32_t op, uint32_t flags);
    static JBQuaternion ApplyQuaternion(RUDOAttribute& attr, const JBQuaternion& field, uint32_t op, uint32_t flags);
    static JBMetaVec3D<float> ApplyVec3D(RUDOAttribute& attr, const JBMetaVec3D<float>& field, uint32_t op,
                                         uint32_t flags);

    // Fields, in order.
    uint32_t mKind = KIND_COLOR;
    uint32_t mPointerType = 0;
    uint32_t mFlags = 0;
    alignas(8) unsigned char mValue[64];

private:
    void Store(uint32_t kind, const void* value, size_t size) {
        mKind = kind;
        std::memcpy(mValue, value, size);
    }
};
