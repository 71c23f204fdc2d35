// RUDOSpineSkeleton: the skeleton prop whose slots are drawn by props of
// their own (RUDOSpineSlot), which the layer sorts and draws like any other
// props. Loading makes one slot prop per slot, linked to this prop's colour,
// visibility, partition and transform; each changed pose copies every
// bone's world transform and every slot's colour into its prop, except
// what the prop locks.
#pragma once

#include <map>

#include "rudo-skeleton/RUDOSpineSkeletonBase.h"

class RUDOSpineSlot;

class RUDOSpineSkeleton : public virtual RUDOSpineSkeletonBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSpineSkeleton)
    RUDOSpineSkeleton() { JB_RTTI_INIT(RUDOSpineSkeletonBase); }
    ~RUDOSpineSkeleton() override;

    void OnLoad(RUDOSpineSkeletonData* data, float zStep) override;
    void OnUnload() override;
    void UpdateSpine() override;

    RUDOSpineSlot* FindSlotProp(const char* name) const;
    RUDOSpineSlot* GetSlotProp(skSlot* slot) const;
    void ForceUpdateSlots();

private:
    struct SlotEntry {
        RUDOSpineSlot* prop;               // retained in Lua
        JBRefCountedObjectHandle* handle;  // tells the destructor whether it still lives
    };
    // Detaches and gives back every slot prop still alive.
    void ReleaseSlotProps();

    std::map<skSlot*, SlotEntry> mSlotProps;
};
