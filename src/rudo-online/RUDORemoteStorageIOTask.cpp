/*
 * Runs one cloud push or pull at a time on a queue's worker. Start stores the parameters and
 * queues a job, Execute calls the binding on the worker, and Publish marks the run done; the
 * binding must then set the state back to idle before Start accepts another.
 */
#include "rudo-online/RUDORemoteStorageIOTask.h"

#include <chrono>
#include <thread>

#include "rudo-online/RUDOSteamworks.h"
#include "rudo-task/RUDOTask.h"

namespace {

// The queue's unit of work; keeps its cloud task alive until published.
class RemoteStorageJob : public RUDOTask {
public:
    explicit RemoteStorageJob(RUDORemoteStorageIOTask* owner) : mOwner(owner) { mOwner->Retain(); }
    ~RemoteStorageJob() override { mOwner->Release(); }
    void Execute() override { mOwner->Execute(); }
    void Publish() override { mOwner->Publish(); }

private:
    RUDORemoteStorageIOTask* mOwner;
};

}  // namespace

bool RUDORemoteStorageIOTask::Start(RUDOSteamworks* binding, RUDOTaskQueue* queue, uint32_t kind, const std::string& folder,
                                    const std::string& cloudFile) {
    if (mState != STATE_IDLE || !queue) return false;
    // Set before the job is queued, since the worker reads these fields without a lock.
    mBinding = binding;
    mKind = kind;
    mState = STATE_PENDING;
    mResult = false;
    mFolder = folder;
    mCloudFile = cloudFile;
    (new RemoteStorageJob(this))->Start(queue, RUDOMainThreadTaskSubscriber::Affirm());
    return true;
}

void RUDORemoteStorageIOTask::Execute() {
    // Raised before the binding is loaded: Detach then either sees this run and waits, or has
    // already cleared the pointer.
    mExecuting = true;
    mResult = false;
    if (RUDOSteamworks* binding = mBinding.load())
        mResult = mKind == KIND_PUSH ? binding->ExecutePush(mFolder, mCloudFile) : binding->ExecutePull(mFolder);
    mExecuting = false;
}

void RUDORemoteStorageIOTask::Detach() {
    RUDOSteamworks* binding = mBinding.exchange(nullptr);
    if (!binding) return;
    // A run that took the binding before the exchange finishes with it.
    while (mExecuting.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void RUDORemoteStorageIOTask::Publish() {
    mState = STATE_DONE;
    if (RUDOSteamworks* binding = mBinding.load()) binding->OnCloudTaskPublished();
}
