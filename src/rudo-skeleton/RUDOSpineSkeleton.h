// RUDOSpineSkeleton: the skeleton prop whose slots are drawn by props of
// their own (RUDOSpineSlot), which the layer sorts and draws like any other
// props. Loading makes one slot prop per slot, linked to this prop's colour,
// visibility, partition and transform; each changed pose copies every
// bone's world transform and every slot's colour into its prop, except
// what the prop locks.
//
// Bone handles pair a bone with a script's transform: at each changed pose,
// before the world transform is computed, the parts the handle's flags name
// (location, rotation, scale) go from the transform into the bone's local
// values, and the other parts come back from the bone's last world values.
#pragma once

#include <map>

#include "rudo-skeleton/RUDOSpineSkeletonBase.h"

class RUDOSpineSlot;
class RUDOTransform;
struct skBone;

class RUDOSpineSkeleton : public virtual RUDOSpineSkeletonBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSpineSkeleton)
    RUDOSpineSkeleton() { JB_RTTI_INIT(RUDOSpineSkeletonBase); }
    ~RUDOSpineSkeleton() override;

    void OnLoad(RUDOSpineSkeletonData* data, float zStep) override;
    void OnUnload() override;
    void UpdateSpine() override;

    enum : uint32_t { HANDLE_LOCATION = 1, HANDLE_ROTATION = 2, HANDLE_SCALE = 4 };

    RUDOSpineSlot* FindSlotProp(const char* name) const;
    RUDOSpineSlot* GetSlotProp(skSlot* slot) const;
    void ForceUpdateSlots();
    // Pairs the bone with the transform (retained until "unload"); a bone
    // already paired is given the new transform and flags. False without a
    // skeleton, bone or transform.
    bool SetBoneHandle(skBone* bone, RUDOTransform* transform, uint32_t flags);
    size_t GetBoneHandleCount() const { return mBoneHandles.size(); }

private:
    struct SlotEntry {
        RUDOSpineSlot* prop;               // retained in Lua
        JBRefCountedObjectHandle* handle;  // tells the destructor whether it still lives
    };
    struct BoneHandle {
        RUDOTransform* transform;          // retained in Lua
        JBRefCountedObjectHandle* handle;  // whether it still lives
        uint32_t flags;
    };
    // Detaches and gives back every slot prop still alive.
    void ReleaseSlotProps();
    void ReleaseBoneHandles();
    void ApplyBoneHandles();

    std::map<skSlot*, SlotEntry> mSlotProps;
    std::map<skBone*, BoneHandle> mBoneHandles;
};
