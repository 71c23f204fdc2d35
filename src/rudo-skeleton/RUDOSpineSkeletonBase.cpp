// The skeleton prop's life cycle and lookups.
#include "rudo-skeleton/RUDOSpineSkeletonBase.h"

#include "skeleton-runtime/SkRuntime.h"

RUDOSpineSkeletonBase::RUDOSpineSkeletonBase() { JB_RTTI_INIT(RUDOGraphicsProp); }

// A subclass's OnUnload has already run in its own destructor (it calls
// Unload there); what is left here is the base's part.
RUDOSpineSkeletonBase::~RUDOSpineSkeletonBase() { DisposeSkeleton(); }

bool RUDOSpineSkeletonBase::Load(RUDOSpineSkeletonData* data, float zStep) {
    if (!data || !data->GetData()) return false;
    // A second load unloads the first, so its skeleton and slot props are
    // given back rather than dropped.
    if (mSkeleton) Unload();
    mSkeletonData.Set(this, data);
    mSkeleton = skSkeleton_create(data->GetData());
    skSkeleton_setToSetupPose(mSkeleton);
    OnLoad(data, zStep);
    UpdateSpine();
    return true;
}

void RUDOSpineSkeletonBase::DisposeSkeleton() {
    if (!mSkeleton) return;
    skSkeleton_dispose(mSkeleton);
    mSkeleton = nullptr;
}

void RUDOSpineSkeletonBase::Unload() {
    OnUnload();
    DisposeSkeleton();
    mSkeletonData.Set(this, nullptr);
}

skBone* RUDOSpineSkeletonBase::FindBone(const char* name) const {
    return mSkeleton && name ? skSkeleton_findBone(mSkeleton, name) : nullptr;
}

skSlot* RUDOSpineSkeletonBase::FindSlot(const char* name) const {
    return mSkeleton && name ? skSkeleton_findSlot(mSkeleton, name) : nullptr;
}
