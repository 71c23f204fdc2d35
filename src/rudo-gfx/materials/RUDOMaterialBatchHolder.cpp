// The material batch holder: its own batch and the parent batch.
#include "rudo-gfx/materials/RUDOMaterialBatchHolder.h"

RUDOMaterialBatch* RUDOMaterialBatchHolder::AffirmMaterialBatch() {
    if (!mBatch) {
        RUDOMaterialBatch* batch = new RUDOMaterialBatch();
        mBatch.Set(this, batch);
        if (mParentBatch) batch->SetParent(mParentBatch.Get());
    }
    return mBatch.Get();
}

RUDOMaterial* RUDOMaterialBatchHolder::GetMaterial(uint32_t index, bool allowParent) const {
    if (mBatch) return mBatch->GetMaterial(index);
    if (allowParent && mParentBatch) return mParentBatch->GetMaterial(index);
    return nullptr;
}

void RUDOMaterialBatchHolder::SetMaterialBatch(RUDOMaterialBatch* batch) {
    mBatch.Set(this, batch);
    if (batch && mParentBatch) batch->SetParent(mParentBatch.Get());
}

void RUDOMaterialBatchHolder::SetParentMaterialBatch(RUDOMaterialBatchBase* parent) {
    mParentBatch.Set(this, parent);
    if (mBatch) mBatch->SetParent(parent);
}

void RUDOMaterialBatchHolder::CopyDrawnBatchesTo(RUDOMaterialBatchHolder& copy) const {
    // A batch's drawn copy is a batch of its own kind.
    RUDOMaterialBatch* batch = mBatch.Get();
    copy.mBatch.Set(&copy, batch ? static_cast<RUDOMaterialBatch*>(batch->CaptureDrawnCopy()) : nullptr);
    RUDOMaterialBatchBase* parent = mParentBatch.Get();
    copy.mParentBatch.Set(&copy, parent ? parent->CaptureDrawnCopy() : nullptr);
}
