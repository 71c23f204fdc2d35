// RUDOPartitionHolder: owns one partition, made on demand. The partition
// view layer draws the partition it holds; a hull's setPartition takes a
// holder in place of its partition.
#pragma once

#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-scene/RUDOPartition.h"

class RUDOPartitionHolder : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACE_BASE(RUDOPartitionHolder)
    RUDOPartitionHolder() { JB_RTTI_INIT(RUDOLuaObject); }
    ~RUDOPartitionHolder() override { mPartition.Set(this, nullptr); }

    // The held partition; a new one when none is held.
    RUDOPartition* GetPartition() {
        if (!mPartition) {
            RUDOPartition* partition = new RUDOPartition;
            mPartition.Set(this, partition);
        }
        return mPartition.Get();
    }

    RUDOLuaSharedPtr<RUDOPartition> mPartition;
};
