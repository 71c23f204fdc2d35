// RUDOMatrix: a transform whose local matrix is not built from location,
// rotation and scale but set directly, by script ("setMatrix") or through
// a link into ATTR_MATRIX.
#pragma once

#include <cstdint>

#include "jb-math/JBMetaAffine3D.h"
#include "rudo-sim/RUDOTransformBase.h"

class RUDOMatrix : public virtual RUDOTransformBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOMatrix)
    enum : uint32_t { ATTR_MATRIX = 0 };

    RUDOMatrix();
    static uint32_t AttrMatrix() { return RUDOAttribute::Pack(GetTypeID(), ATTR_MATRIX); }

    void BuildLocalToWorldMtx(JBMetaAffine3D<float>& out) override { out = mMatrix; }
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;

    // A matrix whose axis part has determinant 0 stays as it is.
    void Invert() { JBMetaAffine3D<float>::Inverse(mMatrix, mMatrix); }

    JBMetaAffine3D<float> mMatrix;  // the local matrix, identity at first
};
