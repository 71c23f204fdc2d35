// Slot props: made and linked at load, brought up to date at each changed
// pose, detached at unload.
#include "rudo-skeleton/RUDOSpineSkeleton.h"

#include "rudo-gfx/state/RUDOBlendMode.h"
#include "rudo-gfx/materials/RUDOMaterialBatch.h"
#include "rudo-skeleton/RUDOSpineDraw.h"
#include "rudo-skeleton/RUDOSpineSlot.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOTransform.h"
#include "skeleton-runtime/SkRuntime.h"

// At runtime close the holds are dropped before the objects go, in any
// order, so a slot prop may be gone by now: only live ones are touched.
RUDOSpineSkeleton::~RUDOSpineSkeleton() { Unload(); }

// Each handle is asked whether its object still lives before the raw prop pointer is used. Detach
// comes before LuaRelease, since giving up the hold may end the prop.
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

// Releases only the transforms that still live. They are not reset, so a script that keeps one
// finds the values last set in it.
void RUDOSpineSkeleton::ReleaseBoneHandles() {
    for (auto& entry : mBoneHandles) {
        if (entry.second.handle->GetObject()) LuaRelease(entry.second.transform);
        entry.second.handle->Release();
    }
    mBoneHandles.clear();
}

// A bone has at most one transform. Giving the same live transform again changes only its flags; a
// different one, or one that has died, is replaced, and the old hold is given back first.
bool RUDOSpineSkeleton::SetBoneHandle(skBone* bone, RUDOTransform* transform, uint32_t flags) {
    if (!mSkeleton || !bone || !transform) return false;
    auto it = mBoneHandles.find(bone);
    if (it != mBoneHandles.end()) {
        // An equal address is not enough, since a new object can occupy the place of a dead one;
        // the old handle must also report a live object.
        if (it->second.transform == transform && it->second.handle->GetObject()) {
            it->second.flags = flags;
            return true;
        }
        if (it->second.handle->GetObject()) LuaRelease(it->second.transform);
        it->second.handle->Release();
        mBoneHandles.erase(it);
    }
    LuaRetain(transform);
    JBRefCountedObjectHandle* handle = transform->GetHandle();
    if (handle->GetRefCount() == 0) handle->Retain();
    mBoneHandles[bone] = BoneHandle{transform, handle, flags};
    return true;
}

// Exchanges values between bones and their transforms, part by part. With flags of HANDLE_LOCATION
// alone, the bone takes its x and y from the transform, while the transform takes the bone's world
// rotation and scale. Those world values date from the previous pose, because UpdateSpine calls
// this before computing the new ones.
void RUDOSpineSkeleton::ApplyBoneHandles() {
    for (auto& entry : mBoneHandles) {
        if (!entry.second.handle->GetObject()) continue;
        skBone* b = entry.first;
        RUDOTransform* t = entry.second.transform;
        const uint32_t flags = entry.second.flags;
        JBMetaVec3D<float> loc = t->GetLoc(), rot = t->GetRot(), scl = t->GetScl();
        if (flags & HANDLE_LOCATION) {
            b->x = loc.x;
            b->y = loc.y;
        } else {
            loc.x = b->worldX;
            loc.y = b->worldY;
        }
        // The skeleton is flat, so only the z angle is exchanged; the transform's x and y angles,
        // like the z of its location and scale, go back unchanged.
        if (flags & HANDLE_ROTATION) b->rotation = rot.z;
        else rot.z = b->worldRotation;
        if (flags & HANDLE_SCALE) {
            b->scaleX = scl.x;
            b->scaleY = scl.y;
        } else {
            scl.x = b->worldScaleX;
            scl.y = b->worldScaleY;
        }
        if ((flags & 7u) == 7u) continue;  // the transform drives everything: it receives nothing
        t->SetLoc(loc.x, loc.y, loc.z);
        t->SetRot(rot.x, rot.y, rot.z);
        t->SetScl(scl.x, scl.y, scl.z);
        t->ScheduleUpdate();
    }
}

// Load calls this once the skeleton stands in its setup pose and before the first UpdateSpine, so
// the props exist and are linked when the first bone values are copied into them.
void RUDOSpineSkeleton::OnLoad(RUDOSpineSkeletonData*, float zStep) {
    for (int i = 0; i < mSkeleton->slotsCount; ++i) {
        skSlot* slot = mSkeleton->slots[i];
        RUDOSpineSlot* prop = new RUDOSpineSlot();
        // This hold is what ReleaseSlotProps gives back at unload.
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
        // UpdateSpine gives the prop bone values in skeleton space; through this link the skeleton
        // prop's own transform is applied on top of them.
        prop->SetAttrLink(RUDOTransformBase::AttrInheritTransform(), this, RUDOTransformBase::AttrTransformTrait());
        RUDOBlendMode blend;  // an unknown mode keeps the default
        RUDOSpineBlendMode(slot->data->blendMode, &blend);
        prop->AffirmMaterialBatch()->SetBlendMode(0, blend);
        // Priority and depth both follow the slot's index: with a zStep of 0.5, slot 3 gets
        // priority 3 and z 1.5. With a zStep of 0 all slots share one depth and the priority alone
        // tells them apart.
        prop->mPriority = i;
        const JBMetaVec3D<float> loc = prop->GetLoc();
        prop->SetLoc(loc.x, loc.y, static_cast<float>(i) * zStep);
    }
}

// The order matters: both maps are keyed by pointers into the skeleton and the slot props are
// bound to its slots, so they must let go before it is disposed. Unload's own DisposeSkeleton then
// finds nothing left to do.
void RUDOSpineSkeleton::OnUnload() {
    ReleaseBoneHandles();
    ReleaseSlotProps();
    DisposeSkeleton();
}

// Handles are applied first so that their values enter the world transforms computed next; the
// slot props then copy the fresh results. Does nothing while no skeleton is loaded.
void RUDOSpineSkeleton::UpdateSpine() {
    if (!mSkeleton) return;
    ApplyBoneHandles();
    skSkeleton_updateWorldTransform(mSkeleton);
    for (auto& entry : mSlotProps) {
        RUDOSpineSlot* prop = entry.second.prop;
        const skSlot* slot = entry.first;
        const skBone* b = slot->bone;
        const uint32_t lock = prop->mLockFlags;
        if (!(lock & RUDOSpineSlot::LOCK_LOCATION)) {
            const JBMetaVec3D<float> loc = prop->GetLoc();
            // The prop's own z is written back, which keeps the depth OnLoad derived from zStep.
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
        // Unless locked, the slot's colour replaces the prop's on each update, alpha included, so
        // a script's own colour lasts only with LOCK_COLOR set.
        if (!(lock & RUDOSpineSlot::LOCK_COLOR)) prop->Set(slot->r, slot->g, slot->b, slot->a);
        prop->ScheduleUpdate();
    }
}

// Answers null for a slot that is not in the map, such as a null one or one of another skeleton.
RUDOSpineSlot* RUDOSpineSkeleton::GetSlotProp(skSlot* slot) const {
    auto it = mSlotProps.find(slot);
    return it == mSlotProps.end() ? nullptr : it->second.prop;
}

RUDOSpineSlot* RUDOSpineSkeleton::FindSlotProp(const char* name) const {
    skSlot* slot = FindSlot(name);
    return slot ? GetSlotProp(slot) : nullptr;
}

// Visits the props in the map's order, which goes by slot address and not by drawing order.
void RUDOSpineSkeleton::ForceUpdateSlots() {
    for (auto& entry : mSlotProps) entry.second.prop->ForceUpdate();
}
