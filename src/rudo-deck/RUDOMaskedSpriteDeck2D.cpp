/*
 * Draws a sprite deck with some mask groups left out, and lets each instance choose which. The
 * deck keeps one group byte per reserved sprite and hands the array to the sprite deck's DrawItem
 * along with a mask. An instance holds no sprites: at each draw it works out its mask and passes
 * it to the shared deck's DrawMasked.
 */
#include "rudo-deck/RUDOMaskedSpriteDeck2D.h"

#include "rudo-gfx/state/RUDOGfxStateCPUCache.h"

void RUDOMaskedSpriteDeck2D::DrawMasked(uint32_t index, uint64_t mask) {
    DrawItem(index, RUDOGfxStateCPUCache::MODEL_TO_DISPLAY_MTX, mask, &mMaskGroups);
}

void RUDOMaskedSpriteDeck2D::CopyDrawnItems(RUDODeck& copy, bool changed) {
    RUDOSpriteDeck2D::CopyDrawnItems(copy, changed);
    if (changed) CopyItems(static_cast<RUDOMaskedSpriteDeck2D&>(copy).mMaskGroups, mMaskGroups);
}

void RUDOMaskedSpriteDeck2D::ReserveMaskedSprites(uint32_t count) {
    ReserveSprites(count);
    if (mMaskGroups.Resize(count) != JB_LEAN_OK) return;
    // Clears groups set before the call too, so groups are assigned after reserving.
    for (uint64_t i = 0; i < mMaskGroups.Size(); ++i) mMaskGroups[i] = 0;
}

void RUDOMaskedSpriteDeck2D::SetMaskedSprite(uint32_t index, uint32_t uvQuad, uint32_t quad, uint32_t material,
                                             uint32_t group) {
    SetSprite(index, uvQuad, quad, material);
    MarkItemsChanged();
    if (index < mMaskGroups.Size()) mMaskGroups[index] = static_cast<uint8_t>(group & 0xFFu);
}

uint64_t RUDOMaskedSpriteDeck2DInstance::GetDrawMask() const {
    const RUDOMaskedSpriteDeck2DInstance* source = mSource.Get();
    // Reads the source's mMask directly, not its GetDrawMask, so two instances that name each
    // other cannot recurse.
    return mCopyMask && source ? source->mMask : mMask;
}

void RUDOMaskedSpriteDeck2DInstance::SetMasked(uint32_t group, bool masked) {
    // The one must be 64 bits wide for shifts up to 63; group 70 uses bit 6.
    const uint64_t bit = uint64_t{1} << (group % 64u);
    mMask = masked ? mMask | bit : mMask & ~bit;
}

void RUDOMaskedSpriteDeck2DInstance::CopyDrawnItems(RUDODeck& copy, bool changed) {
    RUDOMaskedSpriteDeck2DInstance& to = static_cast<RUDOMaskedSpriteDeck2DInstance&>(copy);
    CopyDrawnDeck(to);
    // The source's mask changes with the source: resolved at every
    // hand-over, the copy drawing with its own.
    to.mSource.Set(&to, nullptr);
    to.mMask = GetDrawMask();
    // Makes GetDrawMask on the copy return the mask resolved above.
    to.mCopyMask = false;
    (void)changed;
}

void RUDOMaskedSpriteDeck2DInstance::Draw(uint32_t index) {
    // "setDeck" lets nothing but a masked sprite deck in.
    RUDOMaskedSpriteDeck2D* deck = AsType<RUDOMaskedSpriteDeck2D>(GetDeck());
    if (deck) deck->DrawMasked(Remap(index), GetDrawMask());
}
