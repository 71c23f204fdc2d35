// RUDOCollisionDeck: a deck whose items are collision shapes instead of
// drawable graphics. A collision prop takes the shape of its current item;
// the deck draws nothing. Slots are reserved, and a slot's shape is made on
// the first write of its item.
//
//     deck->ReserveShapes(2);
//     JBQuad quad;
//     quad.Init(0, 0, 1, 1);
//     deck->SetQuad(1, quad);                // item 1 (1-based), primitive 0
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-core/JBStrongPtr.h"
#include "rudo-collision/RUDOCollisionShape.h"
#include "rudo-deck/RUDODeck.h"

class RUDOCollisionDeck : public RUDODeck {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOCollisionDeck)
    RUDOCollisionDeck() { JB_RTTI_INIT(RUDODeck); }

    // --- deck slots -----------------------------------------------------------------------
    JBBounds GetBounds() override { return GetItemZeroBounds(); }
    // The item's shape bounds as stored; the empty bounds for an item that
    // has no shape (never written, or beyond the slots).
    JBBounds GetBounds(uint32_t index) override;
    void* GetCollisionShape(uint32_t index) override { return GetShape(index); }
    bool Inside(uint32_t, const JBMetaVec3D<float>&, uint32_t, float) override { return false; }
    bool Inside(uint32_t, const JBMetaVec2D<float>&, uint32_t, float) override { return false; }
    using RUDODeck::GetBounds;

    // --- shapes (index 1-based; outside 1 .. slots nothing happens) --------------------------
    // The most shapes a deck holds (as many as the other decks' items).
    static constexpr uint32_t kMaxShapes = 1u << 22;
    void ReserveShapes(uint32_t count);
    void SetBox(uint32_t index, const JBBox& box);
    void SetQuad(uint32_t index, const JBQuad& quad);
    void SetRect(uint32_t index, const JBMetaRect<float>& rect);
    // The shape of 0-based item i, or null.
    RUDOCollisionShape* GetShape(uint32_t i) const { return i < mShapes.Size() ? mShapes[i].Get() : nullptr; }
    uint64_t GetSlotCount() const { return mShapes.Size(); }

private:
    RUDOCollisionShape* AffirmShape(uint32_t index);

    JBLeanArray<JBStrongPtr<RUDOCollisionShape>> mShapes;
};
