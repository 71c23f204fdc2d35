// A hull of a fixed model box for the partition tests: it pushes one record
// for itself, claims its own interface bit, and re-places itself at each
// node update like the props do.
#pragma once

#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-scene/RUDOPartition.h"
#include "rudo-scene/RUDOPartitionResult.h"

class SceneTestHull : public RUDOPartitionHull {
public:
    RUDO_LUA_FACTORY_CLASS(SceneTestHull)
    SceneTestHull() {
        JB_RTTI_INIT(RUDOPartitionHull);
        mModel.Init(JBBox{{-1, -1, -1}, {1, 1, 1}});
    }

    void AddToSortBuffer(RUDOPartitionResultBuffer& buffer, uint32_t key) override {
        buffer.PushResult(this, key, 0xFFFFFFFFu, mPriority, GetWorldLoc(), mWorldBounds.mBox);
    }
    uint32_t AffirmInterfaceMask(RUDOPartition& partition) override {
        return partition.AffirmInterfaceMask(mInterfaceType ? mInterfaceType : GetTypeID());
    }
    JBBounds GetModelBounds() override { return mModel; }
    void Update() override {
        RUDOTransform::Update();
        UpdateWorldBounds();
    }
    void OnBoundsChanged() override { ++mBoundsChanges; }

    // Model box `b` at location (x, y, z); updated at once.
    void Place(const JBBox& b, float x, float y, float z) {
        mModel.Init(b);
        SetLoc(x, y, z);
        ScheduleUpdate();
        ProcessUpdate();
    }

    JBBounds mModel;
    uint32_t mInterfaceType = 0;
    int mBoundsChanges = 0;
};
