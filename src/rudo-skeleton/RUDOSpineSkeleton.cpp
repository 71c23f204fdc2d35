// Slot props: made and linked at load, brought up to date at each changed
// pose, detached at unload.
#include "rudo-skeleton/RUDOSpineSkeleton.h"

#include "rudo-gfx/RUDOBlendMode.h"
#include "rudo-gfx/RUDOMaterialBatch.h"
#include "rudo-skeleton/RUDOSpineDraw.h"
#include "rudo-skeleton/RUDOSpineSlot.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "skeleton-runtime/SkRuntime.h"

// At runtime close the holds are dropped before the objects go, in any
// order, so a slot prop may be gone by now: only live ones are touched.
RUDOSpineSkeleton::~RUDOSpineSkeleton() { Unload(); }

void RUDOSpineSkeleton::ReleaseSlotProps() {
    for (auto& entry : mSlotProps) {
        RUDOSpineSlot* prop = entry.second.prop;
        if (entry.second.handle->GetObject()) {
            prop->Detach();
            LuaRelease(prop);
        }
        entry.second.handle->Release();
    }
    mSlotProps.clear();
}

void RUDOSpineSkeleton::OnLoad(RUDOSpineSkeletonData*, float zStep) {
    for (int i = 0; i < mSkeleton->slotsCount; ++i) {
        skSlot* slot = mSkeleton->slots[i];
        RUDOSpineSlot* prop = new RUDOSpineSlot();
        LuaRetain(prop);
        // Updated where the skeleton is: in the render group of the
        // two-thread loop they take their copies at the hand-over with it.
        if (RUDONodeGroup* group = GetNodeGroup()) prop->SetNodeGroup(group);
        prop->Bind(this, slot);
        prop->RefreshTexture();
        JBRefCountedObjectHandle* handle = prop->GetHandle();
        if (handle->GetRefCount() == 0) handle->Retain();
        mSlotProps[slot] = SlotEntry{prop, handle};
        prop->SetAttrLink(RUDOColor::Attr(RUDOColor::INHERIT_COLOR), this, RUDOColor::Attr(RUDOColor::COLOR_TRAIT));
        prop->SetAttrLink(RUDOGraphicsPropBase::Attr(RUDOGraphicsPropBase::INHERIT_VISIBLE), this,
                          RUDOGraphicsPropBase::Attr(RUDOGraphicsPropBase::ATTR_VISIBLE));
        prop->SetAttrLink(RUDOPartitionHull::Attr(RUDOPartitionHull::ATTR_PARTITION), this,
                          RUDOPartitionHull::Attr(RUDOPartitionHull::ATTR_PARTITION));
        prop->SetAttrLink(RUDOTransformBase::AttrInheritTransform(), this, RUDOTransformBase::AttrTransformTrait());
        RUDOBlendMode blend;  // an unknown mode keeps the default
        RUDOSpineBlendMode(slot->data->blendMode, &blend);
        prop->AffirmMaterialBatch()->SetBlendMode(0, blend);
        prop->mPriority = i;
        const JBMetaVec3D<float> loc = prop->GetLoc();
        prop->SetLoc(loc.x, loc.y, static_cast<float>(i) * zStep);
    }
}

void RUDOSpineSkeleton::OnUnload() {
    ReleaseSlotProps();
    DisposeSkeleton();
}

void RUDOSpineSkeleton::UpdateSpine() {
    if (!mSkeleton) return;
    skSkeleton_updateWorldTransform(mSkeleton);
    for (auto& entry : mSlotProps) {
        RUDOSpineSlot* prop = entry.second.prop;
        const skSlot* slot = entry.first;
        const skBone* b = slot->bone;
        const uint32_t lock = prop->mLockFlags;
        if (!(lock & RUDOSpineSlot::LOCK_LOCATION)) {
            const JBMetaVec3D<float> loc = prop->GetLoc();
            prop->SetLoc(b->worldX, b->worldY, loc.z);
        }
        if (!(lock & RUDOSpineSlot::LOCK_ROTATION)) {
            const JBMetaVec3D<float> rot = prop->GetRot();
            prop->SetRot(rot.x, rot.y, b->worldRotation);
        }
        if (!(lock & RUDOSpineSlot::LOCK_SCALE)) {
            const JBMetaVec3D<float> scl = prop->GetScl();
            prop->SetScl(b->worldScaleX, b->worldScaleY, scl.z);
        }
        if (!(lock & RUDOSpineSlot::LOCK_COLOR)) prop->Set(slot->r, slot->g, slot->b, slot->a);
        prop->ScheduleUpdate();
    }
}

RUDOSpineSlot* RUDOSpineSkeleton::GetSlotProp(skSlot* slot) const {
    auto it = mSlotProps.find(slot);
    return it == mSlotProps.end() ? nullptr : it->second.prop;
}

RUDOSpineSlot* RUDOSpineSkeleton::FindSlotProp(const char* name) const {
    skSlot* slot = FindSlot(name);
    return slot ? GetSlotProp(slot) : nullptr;
}

void RUDOSpineSkeleton::ForceUpdateSlots() {
    for (auto& entry : mSlotProps) entry.second.prop->ForceUpdate();
}
