#include "rudo-online/RUDORemoteStorageIOTask.h"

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
    mResult = false;
    if (!mBinding) return;
    mResult = mKind == KIND_PUSH ? mBinding->ExecutePush(mFolder, mCloudFile) : mBinding->ExecutePull(mFolder);
}

void RUDORemoteStorageIOTask::Publish() { mState = STATE_DONE; }
