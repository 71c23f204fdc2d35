// RUDODeckProxy: a deck that stands in for another, passing every item
// question on after its own Remap of the index (the identity here). The
// draw-batch hooks are not passed on. RUDODeckRemapper: a proxy and a node
// whose table sends the items base .. base + size - 1 to other items; entry
// k is node attribute base + k + 1 (the prop index it covers), valued as the
// 1-based item drawn instead, so curves and links can animate it.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "rudo-deck/RUDODeck.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDONode.h"

class RUDODeckProxy : public RUDODeck {
public:
    JB_RTTI_TYPENAME(RUDODeckProxy)
    RUDO_LUA_FACE_BASE(RUDODeckProxy)
    RUDODeckProxy() { JB_RTTI_INIT(RUDODeck); }

    virtual uint32_t Remap(uint32_t index) { return index; }

    // RUDODeck
    JBBounds GetBounds() override { return mDeck ? mDeck->GetBounds() : JBBounds(); }
    void Draw(uint32_t index) override {
        if (mDeck) mDeck->Draw(Remap(index));
    }
    JBBounds GetBounds(uint32_t index) override { return mDeck ? mDeck->GetBounds(Remap(index)) : JBBounds(); }
    void* GetCollisionShape(uint32_t index) override {
        return mDeck ? mDeck->GetItemCollisionShape(Remap(index)) : nullptr;
    }
    bool Inside(uint32_t index, const JBMetaVec3D<float>& point, uint32_t granularity, float pad) override {
        return mDeck && mDeck->Inside(Remap(index), point, granularity, pad);
    }
    bool Inside(uint32_t index, const JBMetaVec2D<float>& point, uint32_t granularity, float pad) override {
        return mDeck && mDeck->Inside(Remap(index), point, granularity, pad);
    }
    using RUDODeck::GetBounds;

    void SetDeck(RUDODeck* deck) { mDeck.Set(this, deck); }
    RUDODeck* GetDeck() const { return mDeck.Get(); }

protected:
    // The deck drawn through, as its drawn copy, onto a drawn copy.
    void CopyDrawnDeck(RUDODeckProxy& to) const {
        RUDODeck* deck = mDeck.Get();
        to.SetDeck(deck ? deck->CaptureDrawnCopy() : nullptr);
    }

private:
    RUDOLuaSharedPtr<RUDODeck> mDeck;
};

class RUDODeckRemapper : public RUDODeckProxy, public RUDONode {
public:
    RUDO_LUA_FACTORY_CLASS(RUDODeckRemapper)
    RUDODeckRemapper() { JB_RTTI_INIT(RUDODeckProxy, RUDONode); }

    // Table entry index - base when the table covers it, else the index.
    uint32_t Remap(uint32_t index) override;
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;
    void Update() override {}

    // The identity table of `size` entries.
    bool Reserve(uint64_t size);
    // Entries a table may have: 16 MiB of them.
    static constexpr uint32_t kMaxEntries = 1u << 22;
    // 0-based item index and 0-based item drawn for it; nothing outside the table.
    void SetRemap(uint32_t index, uint32_t remap);

    uint32_t mBase = 0;
    JBLeanArray<uint32_t> mRemap;

protected:
    RUDODeck* NewDrawnCopy() const override { return new RUDODeckRemapper(); }
    void CopyDrawnItems(RUDODeck& copy, bool changed) override;
};
