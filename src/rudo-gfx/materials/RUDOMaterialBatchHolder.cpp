// The material batch holder: its own batch and the parent batch.
#include "rudo-gfx/materials/RUDOMaterialBatchHolder.h"

// Keeps the own and parent batches in one block allocated on first need, so lookups test the
// pointer and allocate nothing. Whichever batch arrives second, the own one is handed the parent.
// Drawn copies get both slots rewritten.
RUDOMaterialBatchHolder::Batches& RUDOMaterialBatchHolder::AffirmBatches() {
    if (!mBatches) mBatches = std::make_unique<Batches>();
    return *mBatches;
}

RUDOMaterialBatch* RUDOMaterialBatchHolder::AffirmMaterialBatch() {
    Batches& b = AffirmBatches();
    if (!b.mBatch) {
        RUDOMaterialBatch* batch = new RUDOMaterialBatch();
        b.mBatch.Set(this, batch);
        if (b.mParentBatch) batch->SetParent(b.mParentBatch.Get());
    }
    return b.mBatch.Get();
}

RUDOMaterial* RUDOMaterialBatchHolder::GetMaterial(uint32_t index, bool allowParent) const {
    if (!mBatches) return nullptr;
    // An own batch settles the lookup, even with a null result; allowParent matters only without
    // one.
    if (mBatches->mBatch) return mBatches->mBatch->GetMaterial(index);
    if (allowParent && mBatches->mParentBatch) return mBatches->mParentBatch->GetMaterial(index);
    return nullptr;
}

void RUDOMaterialBatchHolder::SetMaterialBatch(RUDOMaterialBatch* batch) {
    // Clearing a holder that has no block must not allocate one.
    if (!batch && !mBatches) return;
    Batches& b = AffirmBatches();
    b.mBatch.Set(this, batch);
    if (batch && b.mParentBatch) batch->SetParent(b.mParentBatch.Get());
}

void RUDOMaterialBatchHolder::SetParentMaterialBatch(RUDOMaterialBatchBase* parent) {
    if (!parent && !mBatches) return;
    Batches& b = AffirmBatches();
    b.mParentBatch.Set(this, parent);
    // Null is passed on too, whereas SetMaterialBatch leaves a batch's parent alone when the
    // holder has none.
    if (b.mBatch) b.mBatch->SetParent(parent);
}

void RUDOMaterialBatchHolder::CopyDrawnBatchesTo(RUDOMaterialBatchHolder& copy) const {
    // A batch's drawn copy is a batch of its own kind.
    RUDOMaterialBatch* batch = GetMaterialBatch();
    RUDOMaterialBatchBase* parent = GetParentMaterialBatch();
    // A copy that already has a block goes on, so its earlier batches are replaced by null.
    if (!batch && !parent && !copy.mBatches) return;
    Batches& to = copy.AffirmBatches();
    to.mBatch.Set(&copy, batch ? static_cast<RUDOMaterialBatch*>(batch->CaptureDrawnCopy()) : nullptr);
    to.mParentBatch.Set(&copy, parent ? parent->CaptureDrawnCopy() : nullptr);
}
