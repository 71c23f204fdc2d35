/*
 * Applies one attribute operation to one shader uniform. The id picks a handle out of the schema,
 * and both reads and writes go through that handle, so nothing is kept between calls. The result
 * says whether the operation was handled, not whether a value changed: true also comes back when
 * ADD or SET had nothing to write.
 */
#include "rudo-sim/RUDOUniformAttribute.h"

#include <cstring>

bool RUDOUniformAttrOp(RUDOShaderUniformSchema& schema, uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    // Bits above the low 16 are dropped before the split. For example 0x1083 gives block 1,
    // uniform 2, item 3.
    const uint32_t id = attrID & 0xFFFFu;
    const RUDOShaderUniformHandle handle = schema.GetUniformHandle(id >> 12 & 0xFu, id >> 6 & 0x3Fu, id & 0x3Fu);
    if (!handle.IsValid()) return false;
    switch (op) {
        case RUDOAttribute::ADD: {
            // A zero or a non-number operand leaves the block clean. The sum
            // is taken on component 0 as its declaration stores it: reading
            // a float's bits as an integer (or the reverse) would add to a
            // meaningless number.
            const bool isInt = handle.mType == RUDOShaderUniform::UNIFORM_TYPE_INT;
            if (attr.mKind == RUDOAttribute::KIND_FLOAT && attr.FloatAt(0) != 0.0f) {
                // A float operand makes the sum a float even for an integer uniform: 3 plus 0.5 is
                // handed on as 3.5.
                handle.SetValue((isInt ? float(handle.GetInt()) : handle.GetFloat()) + attr.FloatAt(0));
            } else if (attr.mKind == RUDOAttribute::KIND_INT && attr.IntValue() != 0) {
                // Two integers are added as integers, since a detour through float would lose
                // exactness beyond 2^24.
                if (isInt) handle.SetValue(handle.GetInt() + attr.IntValue());
                else handle.SetValue(handle.GetFloat() + float(attr.IntValue()));
            }
            return true;
        }
        // Replaces the flags outright and leaves the uniform untouched.
        case RUDOAttribute::CHECK: attr.mFlags = RUDOAttribute::ATTR_WRITE; return true;
        case RUDOAttribute::SET:
            switch (attr.mKind) {
                case RUDOAttribute::KIND_COLOR: {
                    JBColorVec c;
                    c.Set(attr.FloatAt(0), attr.FloatAt(1), attr.FloatAt(2), attr.FloatAt(3));
                    handle.SetValue(c);
                    break;
                }
                case RUDOAttribute::KIND_FLOAT: handle.SetValue(attr.FloatAt(0)); break;
                case RUDOAttribute::KIND_INT: handle.SetValue(attr.IntValue()); break;
                case RUDOAttribute::KIND_AFFINE: handle.SetValue(attr.GetAffine3D(JBMetaAffine3D<float>())); break;
                case RUDOAttribute::KIND_MATRIX3X3: {
                    JBMatrix3x3 m;
                    // The operand's raw storage must hold the matrix in this type's own layout, as
                    // the bytes are copied unconverted.
                    std::memcpy(&m, attr.mValue, sizeof m);
                    handle.SetValue(m);
                    break;
                }
                case RUDOAttribute::KIND_MATRIX4X4: {
                    JBMatrix4x4 m;
                    std::memcpy(&m, attr.mValue, sizeof m);
                    handle.SetValue(m);
                    break;
                }
                case RUDOAttribute::KIND_VEC3: {
                    // Padded to four floats, with 0 as the last.
                    const float v[4] = {attr.FloatAt(0), attr.FloatAt(1), attr.FloatAt(2), 0.0f};
                    handle.SetValue(v);
                    break;
                }
                default: break;  // a quaternion or a pointer writes nothing
            }
            return true;
        default: return false;
    }
}
