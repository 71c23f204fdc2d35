// RUDOMatrix: a transform whose local matrix is not built from location,
// rotation and scale but set directly, by script ("setMatrix") or through
// a link into ATTR_MATRIX.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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

    // The local matrix from a script's numbers, row by row: 9 are the axis
    // part with no translation, 12 the 3 x 4 matrix, 16 a 4 x 4 matrix of
    // which the first three rows are taken; a part that is no number
    // (nullopt) is the identity's. Any other count leaves the matrix as it
    // is. An update is scheduled either way.
    void SetFromNumbers(const std::vector<std::optional<float>>& numbers);

    // A matrix whose axis part has determinant 0 stays as it is.
    void Invert() { JBMetaAffine3D<float>::Inverse(mMatrix, mMatrix); }

    JBMetaAffine3D<float> mMatrix;  // the local matrix, identity at first
};
