// RUDOMaskedSpriteDeck2D: a sprite deck whose sprites belong to numbered
// mask groups (one byte each; group g selects mask bit g % 64), so that one
// shared deck can be drawn by many props with different parts switched off.
// Drawn directly it draws every sprite. A sprite past the group array (the
// sprites grown past the reserved count) counts as group 0.
//
// RUDOMaskedSpriteDeck2DInstance: the per-prop state, a deck proxy over a
// masked sprite deck with a 64-bit mask (bit set: that group is not drawn).
// It may take the mask of a source instance instead (copy mask on, the
// default): one level deep, the source's own mask, never its source's.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "rudo-deck/RUDODeckProxy.h"
#include "rudo-deck/RUDOSpriteDeck2D.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class RUDOMaskedSpriteDeck2D : public RUDOSpriteDeck2D {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOMaskedSpriteDeck2D)
    RUDOMaskedSpriteDeck2D() { JB_RTTI_INIT(RUDOSpriteDeck2D); }

    // RUDODeck
    void Draw(uint32_t index) override { DrawMasked(index, 0); }

    // The sprite deck's draw, skipping the sprites whose group bit is set in `mask`.
    void DrawMasked(uint32_t index, uint64_t mask);

    // The sprite deck's reserve; every group back to 0.
    void ReserveMaskedSprites(uint32_t count);
    // Sprites a masked deck may have (each with its group): 64 MiB of them.
    static constexpr uint32_t kMaxSprites = 1u << 22;
    // The sprite deck's SetSprite (0-based); the group (low 8 bits) only
    // for a sprite inside the group array.
    void SetMaskedSprite(uint32_t index, uint32_t uvQuad, uint32_t quad, uint32_t material, uint32_t group);

    JBLeanArray<uint8_t> mMaskGroups;
    // Kept for scripts; nothing in the drawing reads it.
    float mZOffsetUnit = 0.01f;

protected:
    RUDODeck* NewDrawnCopy() const override { return new RUDOMaskedSpriteDeck2D(); }
    void CopyDrawnItems(RUDODeck& copy, bool changed) override;
};

class RUDOMaskedSpriteDeck2DInstance : public RUDODeckProxy {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOMaskedSpriteDeck2DInstance)
    RUDOMaskedSpriteDeck2DInstance() { JB_RTTI_INIT(RUDODeckProxy); }
    ~RUDOMaskedSpriteDeck2DInstance() override { mSource.Set(this, nullptr); }

    // RUDODeck
    void Draw(uint32_t index) override;

    // The mask this instance draws with now.
    uint64_t GetDrawMask() const;
    void SetMasked(uint32_t group, bool masked);
    void SetSource(RUDOMaskedSpriteDeck2DInstance* source) { mSource.Set(this, source); }
    RUDOMaskedSpriteDeck2DInstance* GetSource() const { return mSource.Get(); }

    uint64_t mMask = 0;
    bool mCopyMask = true;

protected:
    RUDODeck* NewDrawnCopy() const override { return new RUDOMaskedSpriteDeck2DInstance(); }
    // The mask, the deck's and the source's drawn copies.
    void CopyDrawnItems(RUDODeck& copy, bool changed) override;

private:
    RUDOLuaSharedPtr<RUDOMaskedSpriteDeck2DInstance> mSource;
};
