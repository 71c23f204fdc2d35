// The matrix node's attribute.
#include "rudo-sim/RUDOMatrix.h"

// Keeps one local matrix that an attribute SET or a script's numbers replace whole, while ids
// other than ATTR_MATRIX go on to the base transform.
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
        // Schedules nothing itself: a pull sets the matrix just before Update runs, and
        // SetAttrUnlinked schedules afterwards.
        case RUDOAttribute::SET: mMatrix = attr.GetAffine3D(mMatrix); break;
        default: break;  // a matrix is not added to
    }
    // An ADD counts as handled too, though it changes nothing.
    return true;
}

void RUDOMatrix::SetFromNumbers(const std::vector<std::optional<float>>& numbers) {
    const size_t count = numbers.size();
    const int columns = count == 9 ? 3 : (count == 12 || count == 16) ? 4 : 0;
    if (columns) {
        JBMetaAffine3D<float> m;
        m.Ident();
        // With 12 or 16 numbers, row 1 column 3 reads numbers[7]; with 9, row 1 starts at
        // numbers[3] and column 3 stays 0.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < columns; ++col)
                if (const std::optional<float>& v = numbers[size_t(row * columns + col)]) m.At(row, col) = *v;
        mMatrix = m;
    }
    ScheduleUpdate();
}
