// RUDOSpineSkeletonBase: a graphics prop that owns one runtime skeleton
// built from a RUDOSpineSkeletonData. Scripts load it, pose its bones and
// choose skins and attachments; RUDOSpineAnimation poses it each step and
// then calls UpdateSpine. Subclasses decide what loading, unloading and a
// changed pose mean (RUDOSpineSkeletonSimple draws the whole skeleton,
// RUDOSpineSkeleton gives each slot a prop of its own).
//
// The runtime skeleton stays at (0, 0) with colour 1 and no flips: the
// prop's transform and colour place and tint it.
#pragma once

#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-skeleton/RUDOSpineSkeletonData.h"

struct skSkeleton;
struct skBone;
struct skSlot;

class RUDOSpineSkeletonBase : public RUDOGraphicsProp {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSpineSkeletonBase)
    RUDOSpineSkeletonBase();
    ~RUDOSpineSkeletonBase() override;

    // --- own virtual operations, in slot order ----------------------------------------------
    virtual void OnLoad(RUDOSpineSkeletonData* data, float zStep) {}
    virtual void OnUnload() {}
    virtual void UpdateSpine() {}

    // Holds the data, builds its runtime skeleton in the setup pose, then
    // OnLoad and UpdateSpine. False (nothing changes) for data with nothing
    // loaded. A held skeleton is unloaded first.
    bool Load(RUDOSpineSkeletonData* data, float zStep);
    void Unload();

    skSkeleton* GetSkeleton() const { return mSkeleton; }
    RUDOSpineSkeletonData* GetSkeletonData() const { return mSkeletonData.Get(); }
    skBone* FindBone(const char* name) const;
    skSlot* FindSlot(const char* name) const;

protected:
    // Disposes the runtime skeleton (once).
    void DisposeSkeleton();

    skSkeleton* mSkeleton = nullptr;
    RUDOLuaSharedPtr<RUDOSpineSkeletonData> mSkeletonData;
};
