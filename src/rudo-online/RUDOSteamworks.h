// RUDOSteamworks: the scripts' access to the online services platform
// (platform/online): user statistics and achievements, the overlay's state,
// the user's ids, the app id, languages, the beta branch, and the cloud-save
// pack (RUDORemoteStorageIOTask.h).
//
// A per-context singleton. Init starts the platform (once, from the host's
// start-up); Update pumps its callbacks once per step and turns them into
// calls of the script's functions (six process-wide references, one per
// event, each called with one boolean). The achievement table is filled at
// Init and loaded when the statistics arrive; the stat table is declared by
// the script (reserveStats, declareStat) before it asks for them.
//
// Cloud saves: "pushSaveData" packs the save folder on the task queue's
// worker and writes it to the cloud file; "pullSaveData" reads the cloud
// file and unpacks it on the worker. A push or pull asked for while the one
// cloud task is still queued or running is refused: its event is raised
// with false at once (one asked for from the write or read function of the
// previous run is not: that run is over). The pull reports true only when
// the pack was whole and every entry was restored.
//
// Script face: RUDOSteamworksLua.cpp (class functions, no type letters).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "jb-core/JBContext.h"
#include "online/OnlineServices.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class RUDORemoteStorageIOTask;
class RUDOTaskQueue;

struct RUDOSteamworksAchievement {
    std::string apiName;
    std::string displayName;
    std::string description;
    uint32_t unlockTime = 0;
    bool unlocked = false;
    bool hidden = false;
    float spare = 0.0f;
    bool loaded = false;
};

struct RUDOSteamworksUserStat {
    enum : int32_t { KIND_INT = 0, KIND_FLOAT = 1, KIND_AVGRATE = 2 };
    int32_t kind = KIND_INT;
    std::string name;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    float rateCount = 0.0f;
    float rateDuration = 0.0f;
    bool loaded = false;
};

class RUDOSteamworks : public JBContextClass<RUDOSteamworks, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDOSteamworks)

    // The six script events.
    enum Event : uint32_t {
        EVENT_GAME_OVERLAY,
        EVENT_USER_STATS_RECEIVED,
        EVENT_USER_STATS_STORED,
        EVENT_ACHIEVEMENT_STORED,
        EVENT_CLOUD_FILE_READ,
        EVENT_CLOUD_FILE_WRITE,
        EVENT_COUNT
    };

    static constexpr uint32_t kPackMagic = 0x2A42A42A;
    static constexpr uint32_t kEntrySize = 144;
    static constexpr uint32_t kPathSize = 128;

    RUDOSteamworks();
    ~RUDOSteamworks() override;

    // 0 on success, non-zero when the platform did not start.
    int Init();
    void Update();
    void Shutdown();
    bool IsInitialized() const { return mInitialized; }

    bool RequestStats();
    bool StoreAllStats();
    bool UnlockAchievement(const char* name, uint32_t current, uint32_t maximum);
    // One argument's form: SetAchievement, then StoreStats.
    bool UnlockAchievement(const char* name);
    bool ClearAchievement(const char* name);
    // The record selected by the Lua value at `index` (a name, or a 1-based
    // index); null when nothing is selected.
    RUDOSteamworksAchievement* SelectAchievement(RUDOLuaState& state, int index);
    RUDOSteamworksUserStat* SelectStat(RUDOLuaState& state, int index);
    // Applies a stat's value as setStat does; false when the platform refused.
    bool ApplyStat(RUDOSteamworksUserStat& stat);

    // Cloud saves.
    void SetRemoteStorageParams(const std::string& folder, const std::string& cloudFile);
    void PushSaveData();
    void PullSaveData();
    online::CallHandle GetLastCall() const { return mLastCall.load(); }

    // The pack of a folder (false when the folder cannot be walked at all),
    // and its restoration (false when the pack is not whole or an entry was
    // refused or not written).
    static bool BuildSaveBlob(const std::string& folder, std::vector<uint8_t>& pack);
    static bool ExtractSaveBlob(const uint8_t* pack, size_t size, const std::string& folder);

    // Raises an event: its function, when one is set, with one boolean.
    static void RaiseEvent(Event event, bool value);
    static RUDOLuaStrongRef& EventRef(Event event);

    // Called on the worker by the cloud task.
    bool ExecutePush(const std::string& folder, const std::string& cloudFile);
    bool ExecutePull(const std::string& folder);
    // Called where the cloud task is published: the write a push issued
    // waits for its result from here on, so the result never overtakes the
    // task's publication.
    void OnCloudTaskPublished();

    std::vector<RUDOSteamworksAchievement> mAchievements;
    std::vector<RUDOSteamworksUserStat> mStats;
    // Stats a game may declare: far more than a platform serves per game.
    static constexpr uint32_t kMaxStats = 1u << 16;
    bool mStatsReceived = false;
    uint64_t mAppId = 0;

private:
    template <class T>
    class Handler : public online::Receiver {
    public:
        using Member = void (RUDOSteamworks::*)(const T& data, bool ioFailure);
        Handler(RUDOSteamworks* owner, Member member) : mOwner(owner), mMember(member) {}
        void Run(const void* data, bool ioFailure, online::CallHandle) override {
            (mOwner->*mMember)(*static_cast<const T*>(data), ioFailure);
        }

    private:
        RUDOSteamworks* mOwner;
        Member mMember;
    };

    void OnOverlayActivated(const online::OverlayActivated& data, bool ioFailure);
    void OnUserStatsReceived(const online::UserStatsReceived& data, bool ioFailure);
    void OnUserStatsStored(const online::UserStatsStored& data, bool ioFailure);
    void OnAchievementStored(const online::AchievementStored& data, bool ioFailure);
    void OnFileWriteComplete(const online::FileWriteAsyncComplete& data, bool ioFailure);
    void OnFileReadComplete(const online::FileReadAsyncComplete& data, bool ioFailure);
    bool StoreStats();
    // A cloud task that is done reports what the script has not heard yet
    // and becomes idle.
    void CheckCloudTask();

    bool mInitialized = false;
    RUDOTaskQueue* mQueue = nullptr;
    RUDORemoteStorageIOTask* mCloudTask = nullptr;
    Handler<online::OverlayActivated> mOverlayHandler;
    Handler<online::UserStatsReceived> mStatsReceivedHandler;
    Handler<online::UserStatsStored> mStatsStoredHandler;
    Handler<online::AchievementStored> mAchievementStoredHandler;
    Handler<online::FileWriteAsyncComplete> mWriteHandler;
    Handler<online::FileReadAsyncComplete> mReadHandler;

    // The cloud state (set on the update thread; the worker gets copies).
    std::string mFolder;
    std::string mCloudFile;
    std::vector<uint8_t> mPendingPack;  // written by the worker, freed at the write's result
    uint32_t mPendingReadSize = 0;
    online::CallHandle mPendingReadHandle = 0;
    uint32_t mPendingReadBytes = 0;
    std::atomic<online::CallHandle> mLastCall{0};  // also set by the worker
    online::CallHandle mWriteCall = 0;
    online::CallHandle mIssuedWriteCall = 0;  // set by the worker, taken at publication
    online::CallHandle mReadCall = 0;
};
