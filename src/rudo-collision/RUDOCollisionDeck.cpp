/*
 * Keeps a row of shape slots and fills a slot when it is first written. The setters pass a 1-based
 * index through AffirmShape and replace primitive 0, while GetBounds takes a 0-based one. Slots
 * must be reserved before a write can take effect.
 */
#include "rudo-collision/RUDOCollisionDeck.h"

JBBounds RUDOCollisionDeck::GetBounds(uint32_t index) {
    RUDOCollisionShape* shape = GetShape(index);
    return shape ? shape->GetBounds() : JBBounds();
}

void RUDOCollisionDeck::ReserveShapes(uint32_t count) {
    uint64_t old = mShapes.Size();
    if (count < old) {
        // Dropped slots release their shapes before the resize: going from 5 to 2 clears indices 2
        // to 4.
        for (uint64_t i = count; i < old; ++i) mShapes[i] = nullptr;
    }
    if (mShapes.Resize(count) != JB_LEAN_OK) return;
    SetBoundsDirty();
}

RUDOCollisionShape* RUDOCollisionDeck::AffirmShape(uint32_t index) {
    if (index < 1 || index > mShapes.Size()) return nullptr;
    JBStrongPtr<RUDOCollisionShape>& slot = mShapes[index - 1];
    if (!slot.Get()) slot = new RUDOCollisionShape;
    SetBoundsDirty();
    return slot.Get();
}

void RUDOCollisionDeck::SetBox(uint32_t index, const JBBox& box) {
    if (RUDOCollisionShape* shape = AffirmShape(index)) shape->SetBox(0, box);
}

void RUDOCollisionDeck::SetQuad(uint32_t index, const JBQuad& quad) {
    if (RUDOCollisionShape* shape = AffirmShape(index)) shape->SetQuad(0, quad);
}

void RUDOCollisionDeck::SetRect(uint32_t index, const JBMetaRect<float>& rect) {
    if (RUDOCollisionShape* shape = AffirmShape(index)) shape->SetRect(0, rect);
}
