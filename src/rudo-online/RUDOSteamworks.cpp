// The online services binding.
//
// Sections: events; life cycle; statistics and achievements; callback
// handlers; cloud saves (the pack itself is RUDOSteamworksSaveBlob.cpp).
#include "rudo-online/RUDOSteamworks.h"

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-online/RUDORemoteStorageIOTask.h"
#include "rudo-task/RUDOTaskQueue.h"

// ---------------------------------------------------------------------------
// Events

RUDOLuaStrongRef& RUDOSteamworks::EventRef(Event event) {
    // Static, so the script functions belong to the class and outlast a single binding. An event
    // out of range falls back to slot 0.
    static RUDOLuaStrongRef refs[EVENT_COUNT];
    return refs[event < EVENT_COUNT ? static_cast<uint32_t>(event) : 0u];
}

// Calls the script's function for the event with one boolean. Nothing happens when no function is
// set, no runtime is active or the reference holds something other than a function.
void RUDOSteamworks::RaiseEvent(Event event, bool value) {
    RUDOLuaStrongRef& ref = EventRef(event);
    if (ref.IsEmpty()) return;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!ref.PushRef(state)) return;
    if (!state.IsType(-1, LUA_TFUNCTION)) {
        // Takes the pushed value off again, so the Lua stack is left as it was.
        lua_pop(state.GetLuaState(), 1);
        return;
    }
    state.Push(value);
    state.DebugCall(1, 0);
}

// ---------------------------------------------------------------------------
// Life cycle

RUDOSteamworks::RUDOSteamworks()
    : mOverlayHandler(this, &RUDOSteamworks::OnOverlayActivated),
      mStatsReceivedHandler(this, &RUDOSteamworks::OnUserStatsReceived),
      mStatsStoredHandler(this, &RUDOSteamworks::OnUserStatsStored),
      mAchievementStoredHandler(this, &RUDOSteamworks::OnAchievementStored),
      mWriteHandler(this, &RUDOSteamworks::OnFileWriteComplete),
      mReadHandler(this, &RUDOSteamworks::OnFileReadComplete) {
    JB_RTTI_INIT(RUDOLuaObject);
    // Registered before the platform starts, as its callbacks expect.
    online::RegisterCallback(&mOverlayHandler, online::CALLBACK_OVERLAY_ACTIVATED);
    // The write and read handlers are not registered here: they are tied to a single call and have
    // to wait for its handle.
    online::RegisterCallback(&mStatsReceivedHandler, online::CALLBACK_USER_STATS_RECEIVED);
    online::RegisterCallback(&mStatsStoredHandler, online::CALLBACK_USER_STATS_STORED);
    online::RegisterCallback(&mAchievementStoredHandler, online::CALLBACK_ACHIEVEMENT_STORED);
}

// Shutdown comes first, so that the worker is done with this object before its handlers go. It
// returns at once if Init never succeeded, yet the constructor's registrations still have to be
// undone, which is why they are not part of it.
RUDOSteamworks::~RUDOSteamworks() {
    Shutdown();
    online::UnregisterCallback(&mOverlayHandler);
    online::UnregisterCallback(&mStatsReceivedHandler);
    online::UnregisterCallback(&mStatsStoredHandler);
    online::UnregisterCallback(&mAchievementStoredHandler);
    online::UnregisterCallResult(&mWriteHandler, mWriteCall);
    online::UnregisterCallResult(&mReadHandler, mReadCall);
}

// Returns 0 when the platform is running, also on a repeated call, and 1 when it does not start.
// In that case nothing has been created and Init can be called again.
int RUDOSteamworks::Init() {
    if (mInitialized) return 0;
    if (!online::Init()) return 1;
    mInitialized = true;
    online::Utils* utils = online::GetUtils();
    mAppId = utils ? utils->GetAppID() : 0;
    mStatsReceived = false;
    mQueue = new RUDOTaskQueue;
    // The binding holds its own reference on the queue and on the cloud task; Shutdown releases
    // both.
    mQueue->Retain();
    mCloudTask = new RUDORemoteStorageIOTask;
    mCloudTask->Retain();
    mAchievements.clear();
    // Only the names are filled in here; texts and unlock states follow in OnUserStatsReceived.
    if (online::UserStats* stats = online::GetUserStats()) {
        mAchievements.resize(stats->GetNumAchievements());
        for (uint32_t i = 0; i < mAchievements.size(); ++i) mAchievements[i].apiName = stats->GetAchievementName(i);
    }
    return 0;
}

void RUDOSteamworks::Update() {
    if (!mInitialized) return;
    online::RunCallbacks();
    CheckCloudTask();
}

// Reports a finished run and frees the task for the next one. A push that issued its write raises
// nothing here, because its outcome arrives later in OnFileWriteComplete; only a push that failed
// earlier is reported.
void RUDOSteamworks::CheckCloudTask() {
    if (!mCloudTask || mCloudTask->mState != RUDORemoteStorageIOTask::STATE_DONE) return;
    // Idle before the event is raised, so that a script may start the next push or pull from its
    // handler without being refused.
    mCloudTask->mState = RUDORemoteStorageIOTask::STATE_IDLE;
    if (mCloudTask->mKind == RUDORemoteStorageIOTask::KIND_PULL) RaiseEvent(EVENT_CLOUD_FILE_READ, mCloudTask->mResult);
    else if (!mCloudTask->mResult) RaiseEvent(EVENT_CLOUD_FILE_WRITE, false);
}

// Second half of a push. ExecutePush runs on the worker and only leaves the call handle behind;
// the handler is registered here, where the task is published. A handle of 0 means a pull, or a
// push that issued no write.
void RUDOSteamworks::OnCloudTaskPublished() {
    if (!mIssuedWriteCall) return;
    online::UnregisterCallResult(&mWriteHandler, mWriteCall);
    mWriteCall = mIssuedWriteCall;
    mIssuedWriteCall = 0;
    online::RegisterCallResult(&mWriteHandler, mWriteCall);
}

void RUDOSteamworks::Shutdown() {
    if (!mInitialized) return;
    // The queue's worker ends with the queue; a cloud task still queued holds
    // its own reference and finds the binding gone at its publication.
    if (mQueue) mQueue->Release();
    mQueue = nullptr;
    if (mCloudTask) {
        // Waits for a run that is executing, so the worker has left ExecutePush or ExecutePull
        // before the platform is shut down below.
        mCloudTask->Detach();
        mCloudTask->Release();
    }
    mCloudTask = nullptr;
    // These references are static and would otherwise keep the script's functions alive after the
    // binding.
    for (uint32_t e = 0; e < EVENT_COUNT; ++e) EventRef(static_cast<Event>(e)).Clear();
    online::Shutdown();
    mInitialized = false;
}

// ---------------------------------------------------------------------------
// Statistics and achievements

RUDOSteamworksAchievement* RUDOSteamworks::SelectAchievement(RUDOLuaState& state, int index) {
    // Accepts a name or an index counted from 1, as in Lua, and returns null when nothing matches.
    // The pointer leads into the vector and is valid only until that is resized.
    if (state.IsType(index, LUA_TSTRING)) {
        const char* name = lua_tostring(state, index);
        for (RUDOSteamworksAchievement& a : mAchievements)
            if (a.apiName == name) return &a;
        return nullptr;
    }
    if (state.IsType(index, LUA_TNUMBER)) {
        const double i = lua_tonumber(state, index);
        // The range is checked as a double, before the cast, so NaN, negative and huge numbers
        // fail. 2.7 passes and becomes element 1, the second entry.
        if (i >= 1 && i <= static_cast<double>(mAchievements.size())) return &mAchievements[static_cast<size_t>(i) - 1];
    }
    return nullptr;
}

RUDOSteamworksUserStat* RUDOSteamworks::SelectStat(RUDOLuaState& state, int index) {
    // The same selection as in SelectAchievement, over mStats.
    if (state.IsType(index, LUA_TSTRING)) {
        const char* name = lua_tostring(state, index);
        for (RUDOSteamworksUserStat& s : mStats)
            if (s.name == name) return &s;
        return nullptr;
    }
    if (state.IsType(index, LUA_TNUMBER)) {
        const double i = lua_tonumber(state, index);
        if (i >= 1 && i <= static_cast<double>(mStats.size())) return &mStats[static_cast<size_t>(i) - 1];
    }
    return nullptr;
}

bool RUDOSteamworks::StoreStats() {
    online::UserStats* stats = online::GetUserStats();
    return stats && stats->StoreStats();
}

// Hands the value to the platform's interface only; StoreStats has to follow for it to be stored.
bool RUDOSteamworks::ApplyStat(RUDOSteamworksUserStat& stat) {
    online::UserStats* stats = online::GetUserStats();
    if (!stats) return false;
    switch (stat.kind) {
        case RUDOSteamworksUserStat::KIND_INT:
            return stats->SetStat(stat.name.c_str(), stat.intValue);
        case RUDOSteamworksUserStat::KIND_FLOAT:
            return stats->SetStat(stat.name.c_str(), stat.floatValue);
        case RUDOSteamworksUserStat::KIND_AVGRATE: {
            // The platform works out the average from count and duration, so the result is read
            // back into floatValue.
            bool ok = stats->UpdateAvgRateStat(stat.name.c_str(), stat.rateCount, stat.rateDuration);
            stats->GetStat(stat.name.c_str(), &stat.floatValue);
            return ok;
        }
        default:
            return false;
    }
}

// True means only that the request went out; the values arrive in OnUserStatsReceived. Needs a
// user who is logged on.
bool RUDOSteamworks::RequestStats() {
    online::UserStats* stats = online::GetUserStats();
    online::User* user = online::GetUser();
    if (!stats || !user || !user->BLoggedOn()) return false;
    return stats->RequestCurrentStats();
}

bool RUDOSteamworks::StoreAllStats() {
    // Before the first statistics have arrived, the local values are not loaded and could
    // overwrite the stored ones.
    if (!mStatsReceived) return false;
    // A stat that is refused does not stop the others, and the result tells only whether the store
    // request was accepted.
    for (RUDOSteamworksUserStat& stat : mStats) ApplyStat(stat);
    return StoreStats();
}

bool RUDOSteamworks::UnlockAchievement(const char* name, uint32_t current, uint32_t maximum) {
    online::UserStats* stats = online::GetUserStats();
    if (!mStatsReceived || !stats || !name) return false;
    // 3 of 10 only reports progress and unlocks nothing; 10 of 10 goes on to unlock and store. 0
    // of 0 unlocks as well, since 0 is not below 0.
    if (current < maximum) return stats->IndicateAchievementProgress(name, current, maximum);
    stats->SetAchievement(name);
    return StoreStats();
}

bool RUDOSteamworks::UnlockAchievement(const char* name) {
    online::UserStats* stats = online::GetUserStats();
    if (!mStatsReceived || !stats || !name) return false;
    stats->SetAchievement(name);
    return StoreStats();
}

bool RUDOSteamworks::ClearAchievement(const char* name) {
    online::UserStats* stats = online::GetUserStats();
    if (!stats || !name) return false;
    bool cleared = stats->ClearAchievement(name);
    // Stores even if the clearing failed; the result is true only when both succeeded.
    bool stored = StoreStats();
    return cleared && stored;
}

// ---------------------------------------------------------------------------
// Callback handlers (update thread, inside RunCallbacks)

void RUDOSteamworks::OnOverlayActivated(const online::OverlayActivated& data, bool) {
    RaiseEvent(EVENT_GAME_OVERLAY, data.active != 0);
}

void RUDOSteamworks::OnUserStatsReceived(const online::UserStatsReceived& data, bool) {
    // An answer that carries another application's id is dropped without an event.
    if (data.gameId != mAppId) return;
    if (data.result != online::RESULT_OK) {
        RaiseEvent(EVENT_USER_STATS_RECEIVED, false);
        return;
    }
    online::UserStats* stats = online::GetUserStats();
    if (!stats) return;
    for (RUDOSteamworksAchievement& a : mAchievements) {
        stats->GetAchievementAndUnlockTime(a.apiName.c_str(), &a.unlocked, &a.unlockTime);
        a.displayName = stats->GetAchievementDisplayAttribute(a.apiName.c_str(), "name");
        a.description = stats->GetAchievementDisplayAttribute(a.apiName.c_str(), "desc");
        // Display attributes come as text, so the flag is compared with "1".
        a.hidden = std::string(stats->GetAchievementDisplayAttribute(a.apiName.c_str(), "hidden")) == "1";
        a.loaded = true;
    }
    for (RUDOSteamworksUserStat& s : mStats) {
        if (s.kind == RUDOSteamworksUserStat::KIND_INT) {
            stats->GetStat(s.name.c_str(), &s.intValue);
        } else if (s.kind == RUDOSteamworksUserStat::KIND_FLOAT || s.kind == RUDOSteamworksUserStat::KIND_AVGRATE) {
            stats->GetStat(s.name.c_str(), &s.floatValue);
        } else {
            // A stat of another kind is skipped and not marked as loaded.
            continue;
        }
        s.loaded = true;
    }
    // Opens the way for StoreAllStats and UnlockAchievement. Set before the event, so that the
    // script's handler can already use them.
    mStatsReceived = true;
    RaiseEvent(EVENT_USER_STATS_RECEIVED, true);
}

void RUDOSteamworks::OnUserStatsStored(const online::UserStatsStored& data, bool) {
    RaiseEvent(EVENT_USER_STATS_STORED, data.gameId == mAppId && data.result == online::RESULT_OK);
}

void RUDOSteamworks::OnAchievementStored(const online::AchievementStored& data, bool) {
    RaiseEvent(EVENT_ACHIEVEMENT_STORED, data.gameId == mAppId);
}

void RUDOSteamworks::OnFileWriteComplete(const online::FileWriteAsyncComplete& data, bool ioFailure) {
    // ExecutePush kept the pack in this member for the write. clear() alone keeps the capacity,
    // hence the shrink_to_fit.
    mPendingPack.clear();
    mPendingPack.shrink_to_fit();
    RaiseEvent(EVENT_CLOUD_FILE_WRITE, !ioFailure && data.result == online::RESULT_OK);
}

void RUDOSteamworks::OnFileReadComplete(const online::FileReadAsyncComplete& data, bool ioFailure) {
    // A pending size of 0 means that no read is expected, as ExecutePull leaves it; an empty cloud
    // file therefore ends as a failure too.
    if (ioFailure || data.result != online::RESULT_OK || mPendingReadSize == 0) {
        RaiseEvent(EVENT_CLOUD_FILE_READ, false);
        return;
    }
    // Only the handle and the size are noted here; ExecutePull fetches the bytes on the worker.
    mPendingReadHandle = data.handle;
    mPendingReadBytes = data.bytesRead;
    // A run that is done but not yet reported would still occupy the task and make Start refuse.
    CheckCloudTask();
    if (!mCloudTask || !mCloudTask->Start(this, mQueue, RUDORemoteStorageIOTask::KIND_PULL, mFolder, mCloudFile))
        RaiseEvent(EVENT_CLOUD_FILE_READ, false);
}

// ---------------------------------------------------------------------------
// Cloud saves

void RUDOSteamworks::SetRemoteStorageParams(const std::string& folder, const std::string& cloudFile) {
    // A run already started keeps the copies it was given. A cloud read still on its way unpacks
    // into the folder that is set when it completes.
    mFolder = folder;
    mCloudFile = cloudFile;
}

void RUDOSteamworks::PushSaveData() {
    CheckCloudTask();
    // Refused while the one cloud task is busy (and before Init).
    if (!mCloudTask || !mCloudTask->Start(this, mQueue, RUDORemoteStorageIOTask::KIND_PUSH, mFolder, mCloudFile))
        RaiseEvent(EVENT_CLOUD_FILE_WRITE, false);
}

// First half of a pull: it only asks the platform to read the file, and OnFileReadComplete then
// starts the unpacking. Whatever fails here raises the event with false at once.
void RUDOSteamworks::PullSaveData() {
    CheckCloudTask();
    online::RemoteStorage* storage = online::GetRemoteStorage();
    const bool busy = mCloudTask && mCloudTask->mState != RUDORemoteStorageIOTask::STATE_IDLE;
    if (!storage || busy || !storage->FileExists(mCloudFile.c_str())) {
        RaiseEvent(EVENT_CLOUD_FILE_READ, false);
        return;
    }
    mPendingReadSize = static_cast<uint32_t>(storage->GetFileSize(mCloudFile.c_str()));
    online::CallHandle call = storage->FileReadAsync(mCloudFile.c_str(), 0, mPendingReadSize);
    if (!call) {
        RaiseEvent(EVENT_CLOUD_FILE_READ, false);
        return;
    }
    mLastCall = call;
    // The handler follows one call at a time, so the previous registration goes before the new one
    // is made.
    online::UnregisterCallResult(&mReadHandler, mReadCall);
    mReadCall = call;
    online::RegisterCallResult(&mReadHandler, call);
}

// Runs on the worker, so a failure is only returned; CheckCloudTask raises the event for it later.
bool RUDOSteamworks::ExecutePush(const std::string& folder, const std::string& cloudFile) {
    JBVfsStat st{};
    if (folder.empty() || jb_stat(folder.c_str(), &st) != 0 || !st.exists || !st.isDirectory) return false;
    online::RemoteStorage* storage = online::GetRemoteStorage();
    if (!storage) return false;
    std::vector<uint8_t> pack;
    if (!BuildSaveBlob(folder, pack)) return false;
    // Moved into the member before the write is issued, because the platform is given a pointer to
    // these bytes and the local vector ends with this method.
    mPendingPack.swap(pack);
    online::CallHandle call =
        storage->FileWriteAsync(cloudFile.c_str(), mPendingPack.data(), static_cast<uint32_t>(mPendingPack.size()));
    if (!call) {
        mPendingPack.clear();
        return false;
    }
    mLastCall = call;
    // Left for OnCloudTaskPublished, which registers the write handler for this call.
    mIssuedWriteCall = call;
    return true;
}

bool RUDOSteamworks::ExecutePull(const std::string& folder) {
    online::RemoteStorage* storage = online::GetRemoteStorage();
    // Sized by the byte count the completed read reported, not by the file size asked for.
    std::vector<uint8_t> buffer(mPendingReadBytes);
    bool ok = storage && storage->FileReadAsyncComplete(mPendingReadHandle, buffer.data(), mPendingReadBytes);
    if (ok) ok = ExtractSaveBlob(buffer.data(), buffer.size(), folder);
    // Cleared on failure as well, so that no read counts as pending any more.
    mPendingReadSize = 0;
    return ok;
}
