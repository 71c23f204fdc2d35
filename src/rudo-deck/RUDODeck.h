// RUDODeck: the abstract base of every deck, an indexed library of drawable
// items. Props hold one deck and a 1-based item index and call the item
// operations with index - 1 (a prop index of 0 arrives as 4294967295); each
// deck maps the 0-based index onto its items by its own rule, usually the
// unsigned remainder by its item count. The caller has loaded the transforms,
// pen colour and its own material state before Draw; decks take no locks and
// rely on the render hand-off for ordering.
//
// The two-thread loop draws a copy. At the hand-over, a prop that draws a
// deck asks it for its drawn copy (CaptureDrawnCopy): a deck of the same
// class that no script sees, holding a copy of what Draw reads. The copy is
// refreshed once a hand-over, and its items copied only when the deck
// changed since the last copy (every change marks it: MarkItemsChanged);
// what a deck draws through (its material batches, the decks it forwards
// to) is the drawn copies of those, taken at the same hand-over. A script
// editing a deck while the frame draws then changes the next frame, not
// this one, and never races with it. The one-thread loop copies nothing.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBMetaVec2D.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-gfx/frame/RUDODrawnCopy.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOLuaState;
class RUDOMaterial;
struct RUDOTexturedQuad;

class RUDODeck : public virtual RUDOLuaObject {
public:
    JB_RTTI_TYPENAME(RUDODeck)
    RUDO_LUA_FACE_BASE(RUDODeck)
    RUDODeck() { JB_RTTI_INIT(RUDOLuaObject); }

    // The eight operations, in slot order.
    virtual JBBounds GetBounds() { return JBBounds(); }  // the whole deck
    virtual void EndDrawBatch() {}
    virtual void BeginDrawBatch() {}
    virtual void Draw(uint32_t index) { (void)index; }
    virtual JBBounds GetBounds(uint32_t index) {  // one item, model space
        (void)index;
        return JBBounds();
    }
    virtual void* GetCollisionShape(uint32_t index) {
        (void)index;
        return nullptr;
    }
    // Inside the item bounds on all three axes, faces included.
    virtual bool Inside(uint32_t index, const JBMetaVec3D<float>& point, uint32_t granularity, float pad);
    // Item `index` as one textured quad and the material Draw would draw it
    // with (null: none of its own), for callers that write many items of a
    // deck into one batch with one material set-up. False when the item is
    // not one plain quad under the 2D deck shader: draw it with Draw then.
    virtual bool GetQuadItem(uint32_t index, RUDOTexturedQuad& quad, RUDOMaterial*& material) {
        (void)index, (void)quad, (void)material;
        return false;
    }
    // Inside the XY plane of the item bounds, edges included.
    virtual bool Inside(uint32_t index, const JBMetaVec2D<float>& point, uint32_t granularity, float pad);

    JBBounds GetItemBounds(uint32_t index) { return GetBounds(index); }
    void* GetItemCollisionShape(uint32_t index) { return GetCollisionShape(index); }
    bool InsideItem(uint32_t index, const JBMetaVec2D<float>& point, uint32_t granularity = 0, float pad = 0.0f) {
        return Inside(index, point, granularity, pad);
    }

    // At the hand-over: the deck the frame draws in place of this one (the
    // drawn copy; this deck for classes that keep no copy). Owned by this
    // deck: whoever draws it counts this deck until the next hand-over.
    RUDODeck* CaptureDrawnCopy();
    // Every change to what Draw reads marks the deck (cheap: a count).
    void MarkItemsChanged() { mDrawn.MarkChanged(); }

    void SetBoundsDirty() {
        mBoundsDirty = true;
        MarkItemsChanged();
    }
    bool IsBoundsDirty() const { return mBoundsDirty; }
    void ClearBoundsDirty() { mBoundsDirty = false; }

    // The deck at the stack index; else a new one-quad sprite deck over the
    // texture that RUDOTexture::AffirmTexture makes of the value there;
    // else null. A new deck is unheld until the caller holds or pushes it.
    static RUDODeck* AffirmDeck(RUDOLuaState& state, int index);

    // A script number as an unsigned 32-bit item index, wrapping modulo 2^32
    // (0 - 1 is 4294967295) and 0 for what is no finite number.
    static uint32_t IndexFromNumber(double number);

protected:
    // The whole-deck bounds of the decks whose one box is that of item 0.
    JBBounds GetItemZeroBounds() { return GetBounds(0u); }

    // A new deck of the same class for the drawn copy; null (the default):
    // the deck is drawn itself (it keeps nothing a script changes that Draw
    // reads, or draws nothing in the two-thread loop).
    virtual RUDODeck* NewDrawnCopy() const { return nullptr; }
    // Into the copy NewDrawnCopy made: what Draw reads of the deck's own
    // data when `changed`; its links (batches, forwarded decks, as their
    // drawn copies) always, since those change on their own.
    virtual void CopyDrawnItems(RUDODeck& copy, bool changed) { (void)copy, (void)changed; }
    // An array into a copy's (emptied when it cannot grow).
    template <class T>
    static void CopyItems(JBLeanArray<T>& to, const JBLeanArray<T>& from) {
        if (to.Size() != from.Size() && to.Resize(from.Size()) != JB_LEAN_OK) {
            to.Resize(0);
            return;
        }
        for (uint64_t i = 0; i < from.Size(); ++i) to[i] = from[i];
    }

private:
    bool mBoundsDirty = true;
    RUDODrawnCopy<RUDODeck> mDrawn;
};
