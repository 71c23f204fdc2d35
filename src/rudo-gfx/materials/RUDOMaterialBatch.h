// Material batches: which material serves an item index. The base holds the
// parent batch that fills in what a batch leaves unset; RUDOMaterialBatch
// keeps an array of materials and maps item indices onto it in runs;
// RUDOMaterialBatchSwitch keeps no materials and forwards to one of its
// sub-batches, chosen by a switch mask (its own, or the material manager's),
// so that a whole scene changes its look with one mask.
//
// A parent or sub-batch that would lead back to the batch itself is refused
// (logged): the material stack walks parents, and switches ask their
// sub-batches, until there is none.
//
// The two-thread loop draws a copy: at the hand-over a batch the frame
// draws with gives its drawn copy (CaptureDrawnCopy), a batch of the same
// kind no script sees, whose materials are copied only when the batch
// changed since the last hand-over, and whose parent and sub-batches are
// the drawn copies of the live ones. A script editing the batch while the
// frame draws changes the next frame, not this one. The one-thread loop
// copies nothing: it draws the live batch.
//
// Sections: the base; the batch of materials; the switch.
#pragma once

#include <cstdint>
#include <vector>

#include "rudo-gfx/frame/RUDODrawnCopy.h"
#include "rudo-gfx/materials/RUDOMaterial.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

// ---------------------------------------------------------------------------
// The base

class RUDOMaterialBatchBase : public virtual RUDOLuaObject {
public:
    JB_RTTI_TYPENAME(RUDOMaterialBatchBase)
    RUDO_LUA_FACE_BASE(RUDOMaterialBatchBase)
    RUDOMaterialBatchBase() { JB_RTTI_INIT(RUDOLuaObject); }

    // The material for an item index, or null.
    virtual RUDOMaterial* GetMaterial(uint32_t index) = 0;
    // Whether asking this batch for a material may end up asking `batch`
    // (itself, or through sub-batches).
    virtual bool Consults(const RUDOMaterialBatchBase* batch) const { return batch == this; }

    // False (logged, nothing changed) for a parent whose chain leads back here.
    bool SetParent(RUDOMaterialBatchBase* parent);
    RUDOMaterialBatchBase* GetParent() const { return mParent.Get(); }

    // At the hand-over: the batch the frame draws with in place of this one
    // (its drawn copy, refreshed once a hand-over; this batch when no copy
    // could be made). Owned by this batch, counted by whoever draws it.
    RUDOMaterialBatchBase* CaptureDrawnCopy();
    // Every change to what drawing reads of the batch's own data marks it.
    void MarkChanged() { mDrawn.MarkChanged(); }

protected:
    // A new batch of the same kind, for the drawn copy (null: the batch
    // itself is drawn).
    virtual RUDOMaterialBatchBase* NewDrawnCopy() const { return nullptr; }
    // Into the drawn copy: the own data when `changed`, and the links (the
    // drawn copies of the batches this one consults) always.
    virtual void CopyDrawn(RUDOMaterialBatchBase& copy, bool changed) { (void)copy, (void)changed; }

private:
    RUDOLuaSharedPtr<RUDOMaterialBatchBase> mParent;
    RUDODrawnCopy<RUDOMaterialBatchBase> mDrawn;
};

// ---------------------------------------------------------------------------
// The batch of materials

class RUDOMaterialBatch : public RUDOMaterialBatchBase {
public:
    // The most materials one batch holds: a setter naming an index past it
    // is refused rather than growing the array without bound.
    static constexpr uint32_t MAX_MATERIALS = 65536;

    RUDO_LUA_FACTORY_CLASS(RUDOMaterialBatch)
    RUDOMaterialBatch() { JB_RTTI_INIT(RUDOMaterialBatchBase); }

    // None without materials; material 0 when the index batch size is 0;
    // else material (index / size) mod count.
    RUDOMaterial* GetMaterial(uint32_t index) override;

    // Every material goes; n new ones at their defaults (n up to MAX_MATERIALS).
    bool Reserve(uint32_t n);
    void SetIndexBatchSize(uint32_t size) {
        mIndexBatchSize = size;
        MarkChanged();
    }
    uint32_t GetIndexBatchSize() const { return mIndexBatchSize; }
    uint32_t Size() const { return static_cast<uint32_t>(mMaterials.size()); }
    // Material `index` (0-based) or null past the end. Handed out for
    // editing: the batch counts as changed.
    RUDOMaterial* At(uint32_t index) {
        MarkChanged();
        return index < mMaterials.size() ? &mMaterials[index] : nullptr;
    }
    // Grows the array to index + 1 when shorter; null (logged) past MAX_MATERIALS.
    RUDOMaterial* Affirm(uint32_t index);

    void SetBlendMode(uint32_t index, const RUDOBlendMode& mode);
    void SetTexture(uint32_t index, RUDOTextureBase* texture);

protected:
    RUDOMaterialBatchBase* NewDrawnCopy() const override { return new RUDOMaterialBatch(); }
    void CopyDrawn(RUDOMaterialBatchBase& copy, bool changed) override;

private:
    uint32_t mIndexBatchSize = 1;
    std::vector<RUDOMaterial> mMaterials;
};

// ---------------------------------------------------------------------------
// The switch

class RUDOMaterialBatchSwitch : public RUDOMaterialBatchBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOMaterialBatchSwitch)
    RUDOMaterialBatchSwitch() { JB_RTTI_INIT(RUDOMaterialBatchBase); }

    RUDOMaterial* GetMaterial(uint32_t index) override;
    bool Consults(const RUDOMaterialBatchBase* batch) const override;

    // The first entry holding a sub-batch whose mask shares a bit with the
    // switch mask; else the default sub-batch (possibly none).
    RUDOMaterialBatchBase* GetActiveSubBatch() const;
    uint32_t GetSwitchMask() const;

    // The most entries a switch holds (as many as a batch's materials).
    static constexpr uint32_t kMaxSubBatches = 1u << 16;

    // Every sub-batch goes; n entries with none and mask 0xFFFFFFFF.
    void ReserveSubBatches(uint32_t n);
    uint32_t GetSubBatchCount() const { return static_cast<uint32_t>(mEntries.size()); }
    RUDOMaterialBatchBase* GetSubBatch(uint32_t entry) const {
        return entry < mEntries.size() ? mEntries[entry].mBatch.Get() : nullptr;
    }
    // Entries past the count are ignored, and so is the batch already held
    // (its mask too). False (logged) for a batch that would ask this switch.
    bool SetSubBatch(uint32_t entry, RUDOMaterialBatchBase* batch, uint32_t mask);
    bool SetDefaultSubBatch(RUDOMaterialBatchBase* batch);
    RUDOMaterialBatchBase* GetDefaultSubBatch() const { return mDefault.Get(); }
    void SetOwnSwitchMask(uint32_t mask) {
        mOwnMask = mask;
        mHasOwnMask = true;
    }
    void ClearOwnSwitchMask() { mHasOwnMask = false; }

protected:
    RUDOMaterialBatchBase* NewDrawnCopy() const override { return new RUDOMaterialBatchSwitch(); }
    // The entries are links: copied at every hand-over (a few pointers).
    void CopyDrawn(RUDOMaterialBatchBase& copy, bool changed) override;

private:
    struct Entry {
        RUDOLuaSharedPtr<RUDOMaterialBatchBase> mBatch;
        uint32_t mMask = 0xFFFFFFFFu;
    };
    std::vector<Entry> mEntries;
    RUDOLuaSharedPtr<RUDOMaterialBatchBase> mDefault;
    uint32_t mOwnMask = 0;
    bool mHasOwnMask = false;
};
