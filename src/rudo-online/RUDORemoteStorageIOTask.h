// RUDORemoteStorageIOTask: the one cloud task of the online services
// binding (RUDOSteamworks.h). A push packs the save folder and issues the
// cloud write on the task queue's worker; a pull unpacks the bytes the cloud
// read delivered. The worker never calls Lua: the binding's Update reports
// the outcome once the task has been published (state 2, done).
//
// A script-visible class with nothing of its own to call. Its work runs in
// a queue task it owns (Job), so that the queue's reference count and the
// object's are never the same count.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOSteamworks;
class RUDOTaskQueue;

class RUDORemoteStorageIOTask : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDORemoteStorageIOTask)

    enum : uint32_t { STATE_IDLE = 0, STATE_PENDING = 1, STATE_DONE = 2 };
    enum : uint32_t { KIND_PUSH = 1, KIND_PULL = 2 };

    RUDORemoteStorageIOTask() { JB_RTTI_INIT(RUDOLuaObject); }

    // Starts a run on the queue, published by the main-thread subscriber;
    // false (nothing started) while a run is pending.
    bool Start(RUDOSteamworks* binding, RUDOTaskQueue* queue, uint32_t kind, const std::string& folder, const std::string& cloudFile);

    void Execute();  // on the worker
    void Publish();  // where the subscriber publishes
    // The binding goes: waits until no run executes, then forgets it, so a
    // run still queued does nothing.
    void Detach();

    uint32_t mState = STATE_IDLE;
    uint32_t mKind = KIND_PUSH;
    bool mResult = false;

private:
    std::atomic<RUDOSteamworks*> mBinding{nullptr};  // the binding that owns this task
    std::atomic<bool> mExecuting{false};
    std::string mFolder;
    std::string mCloudFile;
};
