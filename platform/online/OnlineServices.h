// A local stand-in for the online services platform (user statistics and
// achievements, the overlay, the user's ids, languages, and cloud files),
// with the shape of the calls the engine's binding makes. State lives in a
// folder, named by Init or by the environment value RUDO_ONLINE_SERVICES_DIR:
//
//   app.json    {"app_id": 480, "languages": "english,german", "language": "english",
//                "ui_language": "english", "beta": "",  ("" or absent: no beta)
//                "cloud_app": true, "cloud_account": true,
//                "stats": {"kills": "int", "accuracy": "float", "speed": "avgrate"},
//                "achievements": [{"name": "WIN", "display": "Winner", "desc": "...", "hidden": "0"}]}
//   user.json   {"logged_on": true, "id": 76561197960287930,
//                "stats": {"kills": 3}, "rates": {"speed": [count, duration]},
//                "achievements": {"WIN": {"unlocked": true, "time": 1700000000}}}
//                (written by StoreStats)
//   cloud/      one file per cloud file (flat names only)
//   faults.json optional, read at each call it concerns:
//                {"init_fails": true, "stats_result": 2, "store_result": 2,
//                 "write_io_failure": true, "write_result": 2,
//                 "read_io_failure": true, "read_result": 2, "failure_reason": 1}
//
// Asynchronous calls (RequestCurrentStats, StoreStats, progress, FileWriteAsync,
// FileReadAsync) get increasing handles; their callbacks and call results are
// delivered by the next RunCallbacks, on the thread that calls it. Calls may
// come from any thread (the cloud pack is written from a worker): one lock
// guards the state.
//
// The average-rate statistic keeps total count / total duration (no window).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace online {

using CallHandle = uint64_t;  // 0: none

enum : int32_t { RESULT_OK = 1, RESULT_FAIL = 2 };

// Callback ids.
enum : int32_t {
    CALLBACK_OVERLAY_ACTIVATED = 331,
    CALLBACK_USER_STATS_RECEIVED = 1101,
    CALLBACK_USER_STATS_STORED = 1102,
    CALLBACK_ACHIEVEMENT_STORED = 1103,
    CALLRESULT_FILE_WRITE_ASYNC = 1331,
    CALLRESULT_FILE_READ_ASYNC = 1332,
};

struct OverlayActivated {
    uint8_t active;
};
struct UserStatsReceived {
    uint64_t gameId;
    int32_t result;
    uint64_t user;
};
struct UserStatsStored {
    uint64_t gameId;
    int32_t result;
};
struct AchievementStored {
    uint64_t gameId;
    bool groupAchievement;
    char name[128];
    uint32_t current;
    uint32_t maximum;
};
struct FileWriteAsyncComplete {
    int32_t result;
};
struct FileReadAsyncComplete {
    CallHandle handle;
    int32_t result;
    uint32_t offset;
    uint32_t bytesRead;
};

// A registered receiver: a callback (by id) or a call result (by handle).
class Receiver {
public:
    virtual ~Receiver() = default;
    virtual void Run(const void* data, bool ioFailure, CallHandle handle) = 0;
};

// Life cycle. Init with a null folder reads RUDO_ONLINE_SERVICES_DIR; false
// when there is no folder, no app.json, or faults.json says so.
bool Init(const char* folder = nullptr);
void Shutdown();
bool IsInitialized();
void RunCallbacks();
void RegisterCallback(Receiver* receiver, int32_t id);
void UnregisterCallback(Receiver* receiver);
void RegisterCallResult(Receiver* receiver, CallHandle handle);
void UnregisterCallResult(Receiver* receiver, CallHandle handle);

// The interfaces; each is null while the platform is not initialised.
class Apps {
public:
    const char* GetAvailableGameLanguages();
    const char* GetCurrentGameLanguage();
    bool GetCurrentBetaName(char* buffer, int size);
};
class User {
public:
    bool BLoggedOn();
    uint64_t GetSteamID();
};
class UserStats {
public:
    bool RequestCurrentStats();
    bool GetStat(const char* name, int32_t* value);
    bool GetStat(const char* name, float* value);
    bool SetStat(const char* name, int32_t value);
    bool SetStat(const char* name, float value);
    bool UpdateAvgRateStat(const char* name, float count, double duration);
    bool GetAchievementAndUnlockTime(const char* name, bool* unlocked, uint32_t* time);
    const char* GetAchievementDisplayAttribute(const char* name, const char* key);
    bool SetAchievement(const char* name);
    bool ClearAchievement(const char* name);
    bool IndicateAchievementProgress(const char* name, uint32_t current, uint32_t maximum);
    bool StoreStats();
    bool ResetAllStats(bool achievementsToo);
    uint32_t GetNumAchievements();
    const char* GetAchievementName(uint32_t index);
};
class Utils {
public:
    uint32_t GetAppID();
    const char* GetSteamUILanguage();
    bool IsAPICallCompleted(CallHandle handle, bool* failed);
    // -1 none, 0 the local process stopped, 1 network lost, 2 no such handle,
    // 3 wrong callback type.
    int32_t GetAPICallFailureReason(CallHandle handle);
};
class RemoteStorage {
public:
    bool IsCloudEnabledForApp();
    bool IsCloudEnabledForAccount();
    bool FileDelete(const char* name);
    bool FileExists(const char* name);
    int32_t GetFileSize(const char* name);
    CallHandle FileWriteAsync(const char* name, const void* data, uint32_t size);
    CallHandle FileReadAsync(const char* name, uint32_t offset, uint32_t size);
    bool FileReadAsyncComplete(CallHandle handle, void* buffer, uint32_t size);
};

Apps* GetApps();
User* GetUser();
UserStats* GetUserStats();
Utils* GetUtils();
RemoteStorage* GetRemoteStorage();

// For tests: queue a callback as the platform would send it.
void PostCallback(int32_t id, const void* data, size_t size);
// The state folder in use ("" when not initialised).
std::string GetFolder();

}  // namespace online
