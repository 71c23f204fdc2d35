#include "rudo-deck/RUDODeckProxy.h"

#include "rudo-sim/RUDOAttribute.h"

uint32_t RUDODeckRemapper::Remap(uint32_t index) {
    const uint32_t k = index - mBase;  // indices below the base wrap past the table
    return k < mRemap.Size() ? mRemap[k] : index;
}

bool RUDODeckRemapper::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    // Attribute ids are the prop indices the table covers; the readable and
    // writable bits of an operand's id are no part of it.
    const uint32_t k = (attrID & ~RUDOAttribute::ATTR_READ_WRITE) - mBase - 1u;
    if (k >= mRemap.Size()) return false;
    const float item = static_cast<float>(mRemap[k]) + 1.0f;
    const float result = RUDOAttribute::ApplyFloat(attr, item, op, RUDOAttribute::ATTR_READ_WRITE);
    mRemap[k] = RUDODeck::IndexFromNumber(result) - 1u;
    MarkItemsChanged();
    return true;
}

bool RUDODeckRemapper::Reserve(uint64_t size) {
    MarkItemsChanged();
    if (mRemap.Resize(size) != JB_LEAN_OK) return false;
    for (uint64_t k = 0; k < mRemap.Size(); ++k) mRemap[k] = static_cast<uint32_t>(k);
    return true;
}

void RUDODeckRemapper::SetRemap(uint32_t index, uint32_t remap) {
    const uint32_t k = index - mBase;
    if (k < mRemap.Size()) mRemap[k] = remap;
    MarkItemsChanged();
}

void RUDODeckRemapper::CopyDrawnItems(RUDODeck& copy, bool changed) {
    RUDODeckRemapper& to = static_cast<RUDODeckRemapper&>(copy);
    CopyDrawnDeck(to);
    if (!changed) return;
    to.mBase = mBase;
    CopyItems(to.mRemap, mRemap);
}
