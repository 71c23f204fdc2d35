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

RUDO_LUA_FACE(RUDOSteamworks) {
    face.Methods({
        {"setRemoteStorageParams", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             const int at = call.Position();
             if (!call.IsType(at, LUA_TSTRING) || !call.IsType(at + 1, LUA_TSTRING)) return;
             self.SetRemoteStorageParams(lua_tostring(call, at), lua_tostring(call, at + 1));
             call.Return(true);
         }},
        {"isInitialized", nullptr, [](Self& self, RUDOLuaCall& call) { call.Return(self.IsInitialized()); }},
        {"isCloudEnabled", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::RemoteStorage* storage = online::GetRemoteStorage();
             call.Return(storage && storage->IsCloudEnabledForApp() && storage->IsCloudEnabledForAccount());
         }},
        {"pushSaveData", nullptr, [](Self& self, RUDOLuaCall& call) { self.PushSaveData(); }},
        {"pullSaveData", nullptr, [](Self& self, RUDOLuaCall& call) { self.PullSaveData(); }},
        {"deleteFile", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::RemoteStorage* storage = online::GetRemoteStorage();
             const char* name = call.IsType(call.Position(), LUA_TSTRING) ? lua_tostring(call, call.Position()) : nullptr;
             call.Return(storage && name && storage->FileDelete(name));
         }},
        {"isCloudFileRWCompleted", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::Utils* utils = online::GetUtils();
             bool failed = false;
             bool completed = utils && utils->IsAPICallCompleted(self.GetLastCall(), &failed);
             call.Return(completed, !failed);
         }},
        {"getAPICallFailureReason", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::Utils* utils = online::GetUtils();
             if (!utils) return;
             const int32_t code = utils->GetAPICallFailureReason(self.GetLastCall());
             if (const char* text = FailureReasonText(code)) call.Return(code, text);
         }},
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
        {"clearAchievement", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             if (!call.IsType(call.Position(), LUA_TSTRING)) return;
             call.Return(self.ClearAchievement(lua_tostring(call, call.Position())));
         }},
        {"getAchievementID", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             RUDOSteamworksAchievement* a = self.SelectAchievement(call, call.Position());
             if (a) call.Return(a->apiName);
             else call.ReturnNil();
         }},
        {"getAchievementCount", nullptr,
         [](Self& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mAchievements.size())); }},
        {"getAchievementState", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             RUDOSteamworksAchievement* a = self.SelectAchievement(call, call.Position());
             if (a && a->loaded) call.Return(a->unlocked, a->spare, a->unlockTime);
         }},
        {"getAchievementDisplayAttributes", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             RUDOSteamworksAchievement* a = self.SelectAchievement(call, call.Position());
             if (a && a->loaded) call.Return(a->displayName, a->description, a->hidden);
         }},
        {"reserveStats", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, Self::kMaxStats, "count")) self.mStats.resize(count);
         }},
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
        {"getStat", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             RUDOSteamworksUserStat* stat = self.SelectStat(call, call.Position());
             if (!stat) return;
             if (stat->kind == RUDOSteamworksUserStat::KIND_INT) call.Return(stat->intValue);
             else call.Return(stat->floatValue);
         }},
        {"getAppID", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             if (online::Utils* utils = online::GetUtils()) call.Return(utils->GetAppID());
         }},
        {"getAccountID", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::User* user = online::GetUser();
             if (!user) return;
             char text[32];
             std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(static_cast<uint32_t>(user->GetSteamID())));
             call.Return(text);
         }},
        {"getSteamID", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::User* user = online::GetUser();
             if (!user) return;
             char text[32];
             std::snprintf(text, sizeof text, "%lld", static_cast<long long>(user->GetSteamID()));
             call.Return(text);
         }},
        {"getAvailableGameLanguages", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             if (online::Apps* apps = online::GetApps()) call.Return(apps->GetAvailableGameLanguages());
         }},
        {"getCurrentGameLanguage", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             if (online::Apps* apps = online::GetApps()) call.Return(apps->GetCurrentGameLanguage());
         }},
        {"getCurrentUILanguage", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             if (online::Utils* utils = online::GetUtils()) call.Return(utils->GetSteamUILanguage());
         }},
        {"getCurrentBetaName", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::Apps* apps = online::GetApps();
             char name[4096];
             if (apps && apps->GetCurrentBetaName(name, sizeof name)) call.Return(static_cast<const char*>(name));
         }},
        {"resetAllStats", nullptr,
         [](Self& self, RUDOLuaCall& call) {
             online::UserStats* stats = online::GetUserStats();
             const bool achievements = call.Next(false);
             call.Return(stats && stats->ResetAllStats(achievements));
         }},
        {"storeAllStats", nullptr, [](Self& self, RUDOLuaCall& call) { call.Return(self.StoreAllStats()); }},
        {"requestStats", nullptr, [](Self& self, RUDOLuaCall& call) { call.Return(self.RequestStats()); }},
        {"setGameOverlayCallback", nullptr,
         [](Self& self, RUDOLuaCall& call) { SetEventFunction(call, RUDOSteamworks::EVENT_GAME_OVERLAY); }},
        {"setUserStatsReceivedCallback", nullptr,
         [](Self& self, RUDOLuaCall& call) { SetEventFunction(call, RUDOSteamworks::EVENT_USER_STATS_RECEIVED); }},
        {"setUserStatsStoredCallback", nullptr,
         [](Self& self, RUDOLuaCall& call) { SetEventFunction(call, RUDOSteamworks::EVENT_USER_STATS_STORED); }},
        {"setAchievementStoredCallback", nullptr,
         [](Self& self, RUDOLuaCall& call) { SetEventFunction(call, RUDOSteamworks::EVENT_ACHIEVEMENT_STORED); }},
        {"setCloudFileReadCallback", nullptr,
         [](Self& self, RUDOLuaCall& call) { SetEventFunction(call, RUDOSteamworks::EVENT_CLOUD_FILE_READ); }},
        {"setCloudFileWriteCallback", nullptr,
         [](Self& self, RUDOLuaCall& call) { SetEventFunction(call, RUDOSteamworks::EVENT_CLOUD_FILE_WRITE); }},
    });
}
