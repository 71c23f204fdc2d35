// The matrix node's attribute.
#include "rudo-sim/RUDOMatrix.h"

RUDOMatrix::RUDOMatrix() {
    JB_RTTI_INIT(RUDOTransformBase);
    mMatrix.Ident();
}

bool RUDOMatrix::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    if (!RUDOAttribute::IsOwnedBy(attrID, GetTypeID()) || RUDOAttribute::GetIndex(attrID) != ATTR_MATRIX) {
        return RUDOTransformBase::ApplyAttrOp(attrID, attr, op);
    }
    switch (op) {
        case RUDOAttribute::CHECK: attr.mFlags = RUDOAttribute::ATTR_READ_WRITE; break;
        case RUDOAttribute::GET:
            attr.SetAffine3D(mMatrix);
            attr.mFlags = RUDOAttribute::ATTR_READ_WRITE;
            break;
        case RUDOAttribute::SET: mMatrix = attr.GetAffine3D(mMatrix); break;
        default: break;  // a matrix is not added to
    }
    return true;
}
