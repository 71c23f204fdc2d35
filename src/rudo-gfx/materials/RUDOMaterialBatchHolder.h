// RUDOMaterialBatchHolder: the base of everything that draws with materials
// from a batch (props, decks, meshes): an own batch, made on first need, and
// a parent batch used when there is none and handed to the own batch as its
// parent. Its script methods set the render state of the own batch's
// materials.
#pragma once

#include <cstdint>
#include <memory>

#include "rudo-gfx/materials/RUDOMaterialBatch.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class RUDOMaterialBatchHolder : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOMaterialBatchHolder)
    RUDOMaterialBatchHolder() { JB_RTTI_INIT(RUDOLuaObject); }

    // The own batch, made (with the parent batch as its parent) when absent.
    RUDOMaterialBatch* AffirmMaterialBatch();
    // The own batch's material for the index; without an own batch the
    // parent batch's when allowed; else null.
    RUDOMaterial* GetMaterial(uint32_t index, bool allowParent = true) const;

    RUDOMaterialBatch* GetMaterialBatch() const { return mBatches ? mBatches->mBatch.Get() : nullptr; }
    RUDOMaterialBatchBase* GetParentMaterialBatch() const { return mBatches ? mBatches->mParentBatch.Get() : nullptr; }
    // A new own batch (or none) takes the parent batch as its parent when one is set.
    void SetMaterialBatch(RUDOMaterialBatch* batch);
    // Handed at once to the own batch, when there is one, as its parent.
    void SetParentMaterialBatch(RUDOMaterialBatchBase* parent);
    // At the hand-over, onto a drawn copy of this holder (a copy no script
    // sees): the own and parent batches as their drawn copies.
    void CopyDrawnBatchesTo(RUDOMaterialBatchHolder& copy) const;

private:
    // Both batches, made when either is first set: most holders (the props
    // of a game's sprites) never have one.
    struct Batches {
        RUDOLuaSharedPtr<RUDOMaterialBatch> mBatch;
        RUDOLuaSharedPtr<RUDOMaterialBatchBase> mParentBatch;
    };
    Batches& AffirmBatches();
    std::unique_ptr<Batches> mBatches;
};
