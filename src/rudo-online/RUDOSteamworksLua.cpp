// The script face of "RUDOSteamworks": class functions that read their
// arguments with defaults and check no type letters.
#include <cstdio>

#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-online/RUDOSteamworks.h"

namespace {

using Self = RUDOSteamworks;

// A setter of one event's function: only a function replaces it.
void SetEventFunction(RUDOLuaCall& call, RUDOSteamworks::Event event) {
    if (call.IsType(call.Position(), LUA_TFUNCTION)) RUDOSteamworks::EventRef(event).SetRef(call, call.Position());
}

const char* FailureReasonText(int32_t code) {
    switch (code) {
        case -1:
            return "No failure";
        case 0:
            return "The local Steam process has stopped responding";
        case 1:
            return "The network connection to the Steam servers has been lost or was already broken";
        case 2:
            return "The SteamAPICall_t handle passed in no longer exists";
        case 3:
            return "GetAPICallResult was called with the wrong callback type for this API call";
        default:
            return nullptr;
    }
}

}  // namespace

/// RUDOSteamworks.setUserStatsReceivedCallback(function(ok)
///     if ok then RUDOSteamworks.unlockAchievement("FIRST_WIN") end   -- only once the statistics have arrived
/// end)
/// local asked = RUDOSteamworks.requestStats()   -- false without the platform or a logged-in user
RUDO_LUA_FACE(RUDOSteamworks) {
    face.Methods({
        // --- cloud saves ---
        /// (folder: string, cloudFile: string) -> ok: true or nothing
        /// Class function: names the save folder that `pushSaveData` packs and `pullSaveData` restores, and the cloud file it travels as; nothing without two strings. Set it before pushing or pulling.
        {"setRemoteStorageParams", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             const int at = call.Position();
             if (!call.IsType(at, LUA_TSTRING) || !call.IsType(at + 1, LUA_TSTRING)) return;
             self.SetRemoteStorageParams(lua_tostring(call, at), lua_tostring(call, at + 1));
             call.Return(true);
         }},
        /// () -> started: boolean
        /// Class function: whether the online platform started with the game; every other function answers false or nothing without it.
        {"isInitialized", nullptr, [](Self& self, RUDOLuaCall& call) { call.Return(self.IsInitialized()); }},
        /// () -> enabled: boolean
        /// Class function: whether cloud saves are on both for the game and in the user's account.
        {"isCloudEnabled", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::RemoteStorage* storage = online::GetRemoteStorage();
             call.Return(storage && storage->IsCloudEnabledForApp() && storage->IsCloudEnabledForAccount());
         }},
        /// () -> nothing
        /// Class function: packs the save folder on a worker thread and writes it to the cloud file, without blocking; the cloud-file-write function gets true or false when done. Refused (the function gets false at once) while a push or pull is still running.
        {"pushSaveData", nullptr, [](Self& self, RUDOLuaCall& call) { self.PushSaveData(); }},
        /// () -> nothing
        /// Class function: reads the cloud file and unpacks it into the save folder on a worker thread, without blocking; the cloud-file-read function gets true only when every file was restored. Refused (false at once) while a push or pull is still running.
        {"pullSaveData", nullptr, [](Self& self, RUDOLuaCall& call) { self.PullSaveData(); }},
        /// (name: string) -> ok: boolean
        /// Class function: deletes a file from the user's cloud storage.
        {"deleteFile", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::RemoteStorage* storage = online::GetRemoteStorage();
             const char* name = call.IsType(call.Position(), LUA_TSTRING) ? lua_tostring(call, call.Position()) : nullptr;
             call.Return(storage && name && storage->FileDelete(name));
         }},
        /// () -> completed: boolean, succeeded: boolean
        /// Class function: whether the last cloud read or write has finished, and whether it went well.
        {"isCloudFileRWCompleted", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::Utils* utils = online::GetUtils();
             bool failed = false;
             bool completed = utils && utils->IsAPICallCompleted(self.GetLastCall(), &failed);
             call.Return(completed, !failed);
         }},
        /// () -> code: number, reason: string
        /// Class function: why the last cloud call failed (-1 "No failure"); nothing without the platform.
        {"getAPICallFailureReason", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::Utils* utils = online::GetUtils();
             if (!utils) return;
             const int32_t code = utils->GetAPICallFailureReason(self.GetLastCall());
             if (const char* text = FailureReasonText(code)) call.Return(code, text);
         }},
        // --- achievements ---
        /// (name: string, current: number = 1, maximum: number = 1) -> ok: boolean
        /// Class function: unlocks an achievement by its id and stores it; with progress (current below maximum) it shows progress instead. False before the statistics have arrived (`requestStats`) or when refused.
        {"unlockAchievement", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             const int at = call.Position();
             if (!call.IsType(at, LUA_TSTRING)) return;
             const char* name = lua_tostring(call, at);
             if (call.GetTop() >= at + 1) {
                 call.Skip();
                 uint32_t current = call.Next<uint32_t>(1);
                 uint32_t maximum = call.Next<uint32_t>(1);
                 call.Return(self.UnlockAchievement(name, current, maximum));
             } else {
                 call.Return(self.UnlockAchievement(name));
             }
         }},
        /// (name: string) -> ok: boolean
        /// Class function: locks an achievement again and stores it (for testing).
        {"clearAchievement", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             if (!call.IsType(call.Position(), LUA_TSTRING)) return;
             call.Return(self.ClearAchievement(lua_tostring(call, call.Position())));
         }},
        /// (achievement: string or number [1-based]) -> id: string or nil
        /// Class function: the id of an achievement by its index (or name); nil for none.
        {"getAchievementID", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             RUDOSteamworksAchievement* a = self.SelectAchievement(call, call.Position());
             if (a) call.Return(a->apiName);
             else call.ReturnNil();
         }},
        /// () -> count: number
        /// Class function: how many achievements the game has.
        {"getAchievementCount", nullptr,
         [](Self& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mAchievements.size())); }},
        /// (achievement: string or number [1-based]) -> unlocked: boolean, progress: number, unlockTime: number
        /// Class function: whether the achievement is unlocked and when (seconds since 1970); progress is always 0. Nothing before the statistics have arrived.
        {"getAchievementState", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             RUDOSteamworksAchievement* a = self.SelectAchievement(call, call.Position());
             if (a && a->loaded) call.Return(a->unlocked, a->spare, a->unlockTime);
         }},
        /// (achievement: string or number [1-based]) -> name: string, description: string, hidden: boolean
        /// Class function: the achievement's shown name and description in the user's language, and whether it is hidden until unlocked; nothing before the statistics have arrived.
        {"getAchievementDisplayAttributes", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             RUDOSteamworksAchievement* a = self.SelectAchievement(call, call.Position());
             if (a && a->loaded) call.Return(a->displayName, a->description, a->hidden);
         }},
        // --- statistics ---
        /// (count: number = 0) -> nothing
        /// Class function: makes room for `count` statistics to declare with `declareStat` (a count beyond the bound is refused, reported); do it before `requestStats`.
        {"reserveStats", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, Self::kMaxStats, "count")) self.mStats.resize(count);
         }},
        /// (index: number [1-based] = 1, name: string, kind: number) -> ok: boolean
        /// Class function: declares statistic `index` by its id and kind (0 an integer, 1 a number, 2 an average rate); false for an index beyond `reserveStats`, nothing without a name and kind.
        {"declareStat", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             const int at = call.Position();
             const double index = call.IsType(at, LUA_TNUMBER) ? lua_tonumber(call, at) : 1;
             if (!call.IsType(at + 1, LUA_TSTRING)) return;
             const int32_t kind = call.IsType(at + 2, LUA_TNUMBER) ? static_cast<int32_t>(lua_tonumber(call, at + 2)) : -1;
             if (kind == -1) return;
             if (index < 1 || index > static_cast<double>(self.mStats.size())) {
                 call.Return(false);
                 return;
             }
             RUDOSteamworksUserStat& stat = self.mStats[static_cast<size_t>(index) - 1];
             stat.name = lua_tostring(call, at + 1);
             stat.kind = kind;
             call.Return(true);
         }},
        /// (stat: string or number [1-based], value: number = 0, duration: number = 1) -> ok: boolean
        /// Class function: sets a statistic and stores it (an average rate takes a count and the duration it was counted over); nothing before the statistics have arrived or for an unknown one.
        {"setStat", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             if (!self.mStatsReceived) return;
             RUDOSteamworksUserStat* stat = self.SelectStat(call, call.Position());
             if (!stat) return;
             call.Skip();
             bool set = false;
             switch (stat->kind) {
                 case RUDOSteamworksUserStat::KIND_INT:
                     stat->intValue = call.Next<int32_t>(0);
                     set = self.ApplyStat(*stat);
                     break;
                 case RUDOSteamworksUserStat::KIND_FLOAT:
                     stat->floatValue = call.Next(0.0f);
                     set = self.ApplyStat(*stat);
                     break;
                 case RUDOSteamworksUserStat::KIND_AVGRATE:
                     stat->rateCount = call.Next(0.0f);
                     stat->rateDuration = call.Next(1.0f);
                     set = self.ApplyStat(*stat);
                     break;
                 default:
                     break;
             }
             online::UserStats* stats = online::GetUserStats();
             const bool stored = stats && stats->StoreStats();
             call.Return(set && stored);
         }},
        /// (stat: string or number [1-based]) -> value: number
        /// Class function: the statistic's value as last received or set; nothing for an unknown one.
        {"getStat", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             RUDOSteamworksUserStat* stat = self.SelectStat(call, call.Position());
             if (!stat) return;
             if (stat->kind == RUDOSteamworksUserStat::KIND_INT) call.Return(stat->intValue);
             else call.Return(stat->floatValue);
         }},
        // --- the user and the game ---
        /// () -> id: number
        /// Class function: the game's id on the platform.
        {"getAppID", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             if (online::Utils* utils = online::GetUtils()) call.Return(utils->GetAppID());
         }},
        /// () -> id: string
        /// Class function: the user's 32-bit account id as decimal text.
        {"getAccountID", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::User* user = online::GetUser();
             if (!user) return;
             char text[32];
             std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(static_cast<uint32_t>(user->GetSteamID())));
             call.Return(text);
         }},
        /// () -> id: string
        /// Class function: the user's full 64-bit id as decimal text (text, since a Lua number cannot hold it exactly).
        {"getSteamID", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::User* user = online::GetUser();
             if (!user) return;
             char text[32];
             std::snprintf(text, sizeof text, "%lld", static_cast<long long>(user->GetSteamID()));
             call.Return(text);
         }},
        /// () -> languages: string
        /// Class function: the languages the game is offered in, comma separated.
        {"getAvailableGameLanguages", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             if (online::Apps* apps = online::GetApps()) call.Return(apps->GetAvailableGameLanguages());
         }},
        /// () -> language: string
        /// Class function: the language the user chose for the game.
        {"getCurrentGameLanguage", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             if (online::Apps* apps = online::GetApps()) call.Return(apps->GetCurrentGameLanguage());
         }},
        /// () -> language: string
        /// Class function: the language of the platform's own interface.
        {"getCurrentUILanguage", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             if (online::Utils* utils = online::GetUtils()) call.Return(utils->GetSteamUILanguage());
         }},
        /// () -> name: string or nothing
        /// Class function: the beta branch the game was installed from; nothing on the default branch.
        {"getCurrentBetaName", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::Apps* apps = online::GetApps();
             char name[4096];
             if (apps && apps->GetCurrentBetaName(name, sizeof name)) call.Return(static_cast<const char*>(name));
         }},
        // --- storing and asking for statistics ---
        /// (achievementsToo: boolean = false) -> ok: boolean
        /// Class function: resets every statistic of the user (and the achievements, with true).
        {"resetAllStats", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::UserStats* stats = online::GetUserStats();
             const bool achievements = call.Next(false);
             call.Return(stats && stats->ResetAllStats(achievements));
         }},
        /// () -> ok: boolean
        /// Class function: sends every declared statistic's value to the platform; false before the statistics have arrived.
        {"storeAllStats", nullptr, [](Self& self, RUDOLuaCall& call) { call.Return(self.StoreAllStats()); }},
        /// () -> ok: boolean
        /// Class function: asks the platform for the user's statistics and achievements; the user-stats-received function gets true when they arrive, and only from then on can they be read or set. False when the user is not logged on.
        {"requestStats", nullptr, [](Self& self, RUDOLuaCall& call) { call.Return(self.RequestStats()); }},
        // --- event functions ---
        /// (f: function(active)) -> nothing
        /// Class function: the function called with true when the platform's overlay opens over the game and false when it closes (pause the game meanwhile); only a function replaces the one set.
        {"setGameOverlayCallback", nullptr,
         [](Self& self, RUDOLuaCall& call) { SetEventFunction(call, RUDOSteamworks::EVENT_GAME_OVERLAY); }},
        /// (f: function(ok)) -> nothing
        /// Class function: the function called when the statistics asked for by `requestStats` arrive (true) or could not be had (false).
        {"setUserStatsReceivedCallback", nullptr,
         [](Self& self, RUDOLuaCall& call) { SetEventFunction(call, RUDOSteamworks::EVENT_USER_STATS_RECEIVED); }},
        /// (f: function(ok)) -> nothing
        /// Class function: the function called when stored statistics were accepted (true) or not.
        {"setUserStatsStoredCallback", nullptr,
         [](Self& self, RUDOLuaCall& call) { SetEventFunction(call, RUDOSteamworks::EVENT_USER_STATS_STORED); }},
        /// (f: function(ok)) -> nothing
        /// Class function: the function called when an unlocked achievement has been stored.
        {"setAchievementStoredCallback", nullptr,
         [](Self& self, RUDOLuaCall& call) { SetEventFunction(call, RUDOSteamworks::EVENT_ACHIEVEMENT_STORED); }},
        /// (f: function(ok)) -> nothing
        /// Class function: the function called when `pullSaveData` has ended, true when the save folder was restored whole.
        {"setCloudFileReadCallback", nullptr,
         [](Self& self, RUDOLuaCall& call) { SetEventFunction(call, RUDOSteamworks::EVENT_CLOUD_FILE_READ); }},
        /// (f: function(ok)) -> nothing
        /// Class function: the function called when `pushSaveData` has ended, true when the cloud file was written.
        {"setCloudFileWriteCallback", nullptr,
         [](Self& self, RUDOLuaCall& call) { SetEventFunction(call, RUDOSteamworks::EVENT_CLOUD_FILE_WRITE); }},
    });
}
