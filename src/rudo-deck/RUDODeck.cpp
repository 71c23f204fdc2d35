/*
 * Supplies the callbacks behind a deck's drawn copy, tests points against an item's bounds and
 * turns doubles into 32-bit indices.
 */
#include "rudo-deck/RUDODeck.h"

#include "rudo-gfx/frame/RUDORenderMgr.h"

RUDODeck* RUDODeck::CaptureDrawnCopy() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    return mDrawn.Capture(
        this, render ? render->GetHandOverCount() : 0, [this] { return NewDrawnCopy(); },
        [this](RUDODeck& copy, bool changed) { CopyDrawnItems(copy, changed); });
}

bool RUDODeck::Inside(uint32_t index, const JBMetaVec3D<float>& point, uint32_t, float) {
    const JBBounds bounds = GetBounds(index);
    if (bounds.mStatus != JBBounds::BOUNDS_OK) return false;
    const JBBox& b = bounds.mBox;
    return b.mMin.x <= point.x && point.x <= b.mMax.x && b.mMin.y <= point.y && point.y <= b.mMax.y &&
           b.mMin.z <= point.z && point.z <= b.mMax.z;
}

// Ignores z; points on an edge count as inside, and bounds whose status isn't OK contain no point.
bool RUDODeck::Inside(uint32_t index, const JBMetaVec2D<float>& point, uint32_t, float) {
    const JBBounds bounds = GetBounds(index);
    if (bounds.mStatus != JBBounds::BOUNDS_OK) return false;
    const JBBox& b = bounds.mBox;
    return b.mMin.x <= point.x && point.x <= b.mMax.x && b.mMin.y <= point.y && point.y <= b.mMax.y;
}

uint32_t RUDODeck::IndexFromNumber(double number) {
    // Also catches NaN, whose cast to int64 would be undefined.
    if (!(number > -9.0e18 && number < 9.0e18)) return 0;
    // Truncates toward zero, then keeps the low 32 bits: -1 gives 4294967295, 4294967297 gives 1.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(number)));
}
