// The local online services platform (see OnlineServices.h).
//
// Sections: state and files; life cycle and delivery; apps, user, utils;
// user statistics; remote storage.
#include "online/OnlineServices.h"

#include <jansson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace online {
namespace {

struct Achievement {
    std::string name, display, desc, hidden;
    bool unlocked = false;
    uint32_t time = 0;
    bool storedUnlocked = false;  // as of the last StoreStats
};

struct Stat {
    std::string kind;  // "int", "float", "avgrate"
    double value = 0;
    double rateCount = 0, rateDuration = 0;
};

struct Pending {
    int32_t id;  // callback id, or 0 for a call result
    CallHandle handle;
    std::vector<uint8_t> data;
    bool ioFailure;
};

struct CallRecord {
    bool completed = false;
    bool failed = false;
    std::vector<uint8_t> readData;  // for a file read
};

struct State {
    std::recursive_mutex lock;
    bool initialised = false;
    std::string folder;
    uint32_t appId = 0;
    std::string languages, language, uiLanguage, beta;
    bool cloudApp = true, cloudAccount = true;
    bool loggedOn = true;
    uint64_t userId = 0;
    std::vector<Achievement> achievements;
    std::map<std::string, Stat> stats;
    std::deque<Pending> pending;
    std::multimap<int32_t, Receiver*> callbacks;
    std::multimap<CallHandle, Receiver*> callResults;
    std::map<CallHandle, CallRecord> calls;
    CallHandle nextHandle = 1;
};

State& S() {
    static State state;
    return state;
}

Apps gApps;
User gUser;
UserStats gUserStats;
Utils gUtils;
RemoteStorage gRemoteStorage;

json_t* LoadJson(const std::string& path) {
    json_error_t error;
    return json_load_file(path.c_str(), 0, &error);
}

// A value of faults.json (or the fallback when absent).
json_int_t FaultInt(const char* key, json_int_t fallback) {
    json_t* faults = LoadJson(S().folder + "/faults.json");
    json_int_t v = fallback;
    if (faults) {
        json_t* item = json_object_get(faults, key);
        if (json_is_integer(item)) v = json_integer_value(item);
        else if (json_is_boolean(item)) v = json_is_true(item) ? 1 : 0;
        json_decref(faults);
    }
    return v;
}

std::string JsonText(json_t* object, const char* key, const char* fallback) {
    json_t* item = json_object_get(object, key);
    return json_is_string(item) ? json_string_value(item) : fallback;
}
bool JsonBool(json_t* object, const char* key, bool fallback) {
    json_t* item = json_object_get(object, key);
    return json_is_boolean(item) ? json_is_true(item) : fallback;
}

void LoadUser() {
    State& s = S();
    for (auto& [name, stat] : s.stats) stat.value = stat.rateCount = stat.rateDuration = 0;
    for (Achievement& a : s.achievements) a.unlocked = a.storedUnlocked = false, a.time = 0;
    json_t* user = LoadJson(s.folder + "/user.json");
    if (!user) return;
    s.loggedOn = JsonBool(user, "logged_on", true);
    json_t* id = json_object_get(user, "id");
    if (json_is_integer(id)) s.userId = static_cast<uint64_t>(json_integer_value(id));
    const char* key;
    json_t* value;
    json_object_foreach(json_object_get(user, "stats"), key, value) {
        auto it = s.stats.find(key);
        if (it != s.stats.end() && json_is_number(value)) it->second.value = json_number_value(value);
    }
    json_object_foreach(json_object_get(user, "rates"), key, value) {
        auto it = s.stats.find(key);
        if (it == s.stats.end() || json_array_size(value) != 2) continue;
        it->second.rateCount = json_number_value(json_array_get(value, 0));
        it->second.rateDuration = json_number_value(json_array_get(value, 1));
    }
    for (Achievement& a : s.achievements) {
        json_t* record = json_object_get(json_object_get(user, "achievements"), a.name.c_str());
        if (!record) continue;
        a.unlocked = a.storedUnlocked = JsonBool(record, "unlocked", false);
        json_t* t = json_object_get(record, "time");
        a.time = json_is_integer(t) ? static_cast<uint32_t>(json_integer_value(t)) : 0;
    }
    json_decref(user);
}

bool SaveUser() {
    State& s = S();
    json_t* user = json_object();
    json_object_set_new(user, "logged_on", json_boolean(s.loggedOn));
    json_object_set_new(user, "id", json_integer(static_cast<json_int_t>(s.userId)));
    json_t* stats = json_object();
    json_t* rates = json_object();
    for (const auto& [name, stat] : s.stats) {
        if (stat.kind == "int") json_object_set_new(stats, name.c_str(), json_integer(static_cast<json_int_t>(stat.value)));
        else json_object_set_new(stats, name.c_str(), json_real(stat.value));
        if (stat.kind == "avgrate") {
            json_t* pair = json_array();
            json_array_append_new(pair, json_real(stat.rateCount));
            json_array_append_new(pair, json_real(stat.rateDuration));
            json_object_set_new(rates, name.c_str(), pair);
        }
    }
    json_object_set_new(user, "stats", stats);
    json_object_set_new(user, "rates", rates);
    json_t* achievements = json_object();
    for (const Achievement& a : s.achievements) {
        json_t* record = json_object();
        json_object_set_new(record, "unlocked", json_boolean(a.unlocked));
        json_object_set_new(record, "time", json_integer(a.time));
        json_object_set_new(achievements, a.name.c_str(), record);
    }
    json_object_set_new(user, "achievements", achievements);
    const bool ok = json_dump_file(user, (s.folder + "/user.json").c_str(), JSON_INDENT(2) | JSON_SORT_KEYS) == 0;
    json_decref(user);
    return ok;
}

// Cloud file names are flat: no folders, nothing that leaves cloud/.
bool CloudName(const char* name, std::string& path) {
    if (!name || !*name || std::strchr(name, '/') || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    path = S().folder + "/cloud/" + name;
    return true;
}

void Queue(int32_t id, CallHandle handle, const void* data, size_t size, bool ioFailure) {
    Pending p{id, handle, std::vector<uint8_t>(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size),
              ioFailure};
    S().pending.push_back(std::move(p));
}

CallHandle NewCall() {
    State& s = S();
    CallHandle h = s.nextHandle++;
    s.calls[h];
    return h;
}

Stat* FindStat(const char* name, const char* kind) {
    if (!name) return nullptr;
    auto it = S().stats.find(name);
    if (it == S().stats.end()) return nullptr;
    if (kind && it->second.kind != kind) return nullptr;
    return &it->second;
}

Achievement* FindAchievement(const char* name) {
    if (!name) return nullptr;
    for (Achievement& a : S().achievements)
        if (a.name == name) return &a;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle and delivery

bool Init(const char* folder) {
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (s.initialised) return true;
    const char* dir = folder ? folder : std::getenv("RUDO_ONLINE_SERVICES_DIR");
    if (!dir || !*dir) return false;
    s.folder = dir;
    json_t* app = LoadJson(s.folder + "/app.json");
    if (!app || FaultInt("init_fails", 0)) {
        if (app) json_decref(app);
        s.folder.clear();
        return false;
    }
    json_t* id = json_object_get(app, "app_id");
    s.appId = json_is_integer(id) ? static_cast<uint32_t>(json_integer_value(id)) : 0;
    s.languages = JsonText(app, "languages", "english");
    s.language = JsonText(app, "language", "english");
    s.uiLanguage = JsonText(app, "ui_language", "english");
    s.beta = JsonText(app, "beta", "");
    s.cloudApp = JsonBool(app, "cloud_app", true);
    s.cloudAccount = JsonBool(app, "cloud_account", true);
    s.stats.clear();
    const char* key;
    json_t* value;
    json_object_foreach(json_object_get(app, "stats"), key, value) {
        if (json_is_string(value)) s.stats[key].kind = json_string_value(value);
    }
    s.achievements.clear();
    size_t i;
    json_array_foreach(json_object_get(app, "achievements"), i, value) {
        Achievement a;
        a.name = JsonText(value, "name", "");
        a.display = JsonText(value, "display", "");
        a.desc = JsonText(value, "desc", "");
        a.hidden = JsonText(value, "hidden", "0");
        s.achievements.push_back(a);
    }
    json_decref(app);
    s.userId = 0;
    s.loggedOn = true;
    LoadUser();
    mkdir((s.folder + "/cloud").c_str(), 0755);
    s.initialised = true;
    return true;
}

void Shutdown() {
    State& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.initialised = false;
    s.pending.clear();
    s.calls.clear();
    s.callResults.clear();
    s.folder.clear();
}

bool IsInitialized() { return S().initialised; }

void RunCallbacks() {
    State& s = S();
    std::deque<Pending> batch;
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        batch.swap(s.pending);
    }
    for (Pending& p : batch) {
        std::vector<Receiver*> receivers;
        {
            std::lock_guard<std::recursive_mutex> guard(s.lock);
            if (p.id == 0 && s.callResults.find(p.handle) == s.callResults.end()) {
                // Nobody listens yet (the caller registers after the call
                // returns, maybe on another thread): the result waits.
                auto it = s.calls.find(p.handle);
                if (it != s.calls.end()) {
                    it->second.completed = true;
                    it->second.failed = p.ioFailure;
                    s.pending.push_back(std::move(p));
                }
                continue;
            }
            if (p.id == 0) {
                auto it = s.calls.find(p.handle);
                if (it != s.calls.end()) {
                    it->second.completed = true;
                    it->second.failed = p.ioFailure;
                }
                auto range = s.callResults.equal_range(p.handle);
                for (auto r = range.first; r != range.second; ++r) receivers.push_back(r->second);
                s.callResults.erase(p.handle);
            } else {
                auto range = s.callbacks.equal_range(p.id);
                for (auto r = range.first; r != range.second; ++r) receivers.push_back(r->second);
            }
        }
        for (Receiver* r : receivers) r->Run(p.data.data(), p.ioFailure, p.handle);
    }
}

void RegisterCallback(Receiver* receiver, int32_t id) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().callbacks.emplace(id, receiver);
}

void UnregisterCallback(Receiver* receiver) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    for (auto it = S().callbacks.begin(); it != S().callbacks.end();)
        it = it->second == receiver ? S().callbacks.erase(it) : std::next(it);
}

void RegisterCallResult(Receiver* receiver, CallHandle handle) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    S().callResults.emplace(handle, receiver);
}

void UnregisterCallResult(Receiver* receiver, CallHandle handle) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    auto range = S().callResults.equal_range(handle);
    for (auto it = range.first; it != range.second;)
        it = it->second == receiver ? S().callResults.erase(it) : std::next(it);
}

void PostCallback(int32_t id, const void* data, size_t size) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    Queue(id, 0, data, size, false);
}

std::string GetFolder() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return S().folder;
}

Apps* GetApps() { return S().initialised ? &gApps : nullptr; }
User* GetUser() { return S().initialised ? &gUser : nullptr; }
UserStats* GetUserStats() { return S().initialised ? &gUserStats : nullptr; }
Utils* GetUtils() { return S().initialised ? &gUtils : nullptr; }
RemoteStorage* GetRemoteStorage() { return S().initialised ? &gRemoteStorage : nullptr; }

// ---------------------------------------------------------------------------
// Apps, user, utils

const char* Apps::GetAvailableGameLanguages() { return S().languages.c_str(); }
const char* Apps::GetCurrentGameLanguage() { return S().language.c_str(); }
bool Apps::GetCurrentBetaName(char* buffer, int size) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    if (S().beta.empty() || !buffer || size <= 0) return false;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", S().beta.c_str());
    return true;
}

bool User::BLoggedOn() { return S().loggedOn; }
uint64_t User::GetSteamID() { return S().userId; }

uint32_t Utils::GetAppID() { return S().appId; }
const char* Utils::GetSteamUILanguage() { return S().uiLanguage.c_str(); }

bool Utils::IsAPICallCompleted(CallHandle handle, bool* failed) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    if (failed) *failed = false;
    auto it = S().calls.find(handle);
    if (it == S().calls.end()) return false;
    if (failed) *failed = it->second.failed;
    return it->second.completed;
}

int32_t Utils::GetAPICallFailureReason(CallHandle handle) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    if (S().calls.find(handle) == S().calls.end()) return 2;
    return static_cast<int32_t>(FaultInt("failure_reason", -1));
}

// ---------------------------------------------------------------------------
// User statistics

bool UserStats::RequestCurrentStats() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    if (!S().loggedOn) return false;
    LoadUser();
    UserStatsReceived r{S().appId, static_cast<int32_t>(FaultInt("stats_result", RESULT_OK)), S().userId};
    Queue(CALLBACK_USER_STATS_RECEIVED, 0, &r, sizeof r, false);
    return true;
}

bool UserStats::GetStat(const char* name, int32_t* value) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    Stat* stat = FindStat(name, "int");
    if (!stat || !value) return false;
    *value = static_cast<int32_t>(stat->value);
    return true;
}

bool UserStats::GetStat(const char* name, float* value) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    Stat* stat = FindStat(name, nullptr);
    if (!stat || stat->kind == "int" || !value) return false;
    *value = static_cast<float>(stat->value);
    return true;
}

bool UserStats::SetStat(const char* name, int32_t value) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    Stat* stat = FindStat(name, "int");
    if (!stat) return false;
    stat->value = value;
    return true;
}

bool UserStats::SetStat(const char* name, float value) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    Stat* stat = FindStat(name, "float");
    if (!stat) return false;
    stat->value = value;
    return true;
}

bool UserStats::UpdateAvgRateStat(const char* name, float count, double duration) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    Stat* stat = FindStat(name, "avgrate");
    if (!stat || duration <= 0) return false;
    stat->rateCount += count;
    stat->rateDuration += duration;
    stat->value = stat->rateCount / stat->rateDuration;
    return true;
}

bool UserStats::GetAchievementAndUnlockTime(const char* name, bool* unlocked, uint32_t* time) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    Achievement* a = FindAchievement(name);
    if (!a) return false;
    if (unlocked) *unlocked = a->unlocked;
    if (time) *time = a->time;
    return true;
}

const char* UserStats::GetAchievementDisplayAttribute(const char* name, const char* key) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    Achievement* a = FindAchievement(name);
    if (!a || !key) return "";
    if (std::strcmp(key, "name") == 0) return a->display.c_str();
    if (std::strcmp(key, "desc") == 0) return a->desc.c_str();
    if (std::strcmp(key, "hidden") == 0) return a->hidden.c_str();
    return "";
}

bool UserStats::SetAchievement(const char* name) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    Achievement* a = FindAchievement(name);
    if (!a) return false;
    if (!a->unlocked) a->time = static_cast<uint32_t>(std::time(nullptr));
    a->unlocked = true;
    return true;
}

bool UserStats::ClearAchievement(const char* name) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    Achievement* a = FindAchievement(name);
    if (!a) return false;
    a->unlocked = false;
    a->time = 0;
    return true;
}

bool UserStats::IndicateAchievementProgress(const char* name, uint32_t current, uint32_t maximum) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    Achievement* a = FindAchievement(name);
    if (!a || a->unlocked || current >= maximum) return false;
    AchievementStored r{S().appId, false, {}, current, maximum};
    std::snprintf(r.name, sizeof r.name, "%s", name);
    Queue(CALLBACK_ACHIEVEMENT_STORED, 0, &r, sizeof r, false);
    return true;
}

bool UserStats::StoreStats() {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    const int32_t result = static_cast<int32_t>(FaultInt("store_result", RESULT_OK));
    if (result == RESULT_OK && !SaveUser()) return false;
    UserStatsStored r{S().appId, result};
    Queue(CALLBACK_USER_STATS_STORED, 0, &r, sizeof r, false);
    if (result != RESULT_OK) return true;
    for (Achievement& a : S().achievements) {
        if (a.unlocked && !a.storedUnlocked) {
            AchievementStored stored{S().appId, false, {}, 0, 0};
            std::snprintf(stored.name, sizeof stored.name, "%s", a.name.c_str());
            Queue(CALLBACK_ACHIEVEMENT_STORED, 0, &stored, sizeof stored, false);
        }
        a.storedUnlocked = a.unlocked;
    }
    return true;
}

bool UserStats::ResetAllStats(bool achievementsToo) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    for (auto& [name, stat] : S().stats) stat.value = stat.rateCount = stat.rateDuration = 0;
    if (achievementsToo)
        for (Achievement& a : S().achievements) a.unlocked = false, a.time = 0;
    return true;
}

uint32_t UserStats::GetNumAchievements() { return static_cast<uint32_t>(S().achievements.size()); }

const char* UserStats::GetAchievementName(uint32_t index) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return index < S().achievements.size() ? S().achievements[index].name.c_str() : "";
}

// ---------------------------------------------------------------------------
// Remote storage

bool RemoteStorage::IsCloudEnabledForApp() { return S().cloudApp; }
bool RemoteStorage::IsCloudEnabledForAccount() { return S().cloudAccount; }

bool RemoteStorage::FileDelete(const char* name) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    std::string path;
    return CloudName(name, path) && std::remove(path.c_str()) == 0;
}

bool RemoteStorage::FileExists(const char* name) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    std::string path;
    struct stat st;
    return CloudName(name, path) && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int32_t RemoteStorage::GetFileSize(const char* name) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    std::string path;
    struct stat st;
    if (!CloudName(name, path) || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<int32_t>(st.st_size);
}

CallHandle RemoteStorage::FileWriteAsync(const char* name, const void* data, uint32_t size) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    std::string path;
    if (!CloudName(name, path) || (!data && size)) return 0;
    const bool ioFailure = FaultInt("write_io_failure", 0) != 0;
    int32_t result = static_cast<int32_t>(FaultInt("write_result", RESULT_OK));
    if (!ioFailure && result == RESULT_OK) {
        const std::string temp = path + ".part";
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), size);
        out.close();
        if (!out || std::rename(temp.c_str(), path.c_str()) != 0) result = RESULT_FAIL;
    }
    CallHandle h = NewCall();
    FileWriteAsyncComplete r{result};
    Queue(0, h, &r, sizeof r, ioFailure);
    return h;
}

CallHandle RemoteStorage::FileReadAsync(const char* name, uint32_t offset, uint32_t size) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    std::string path;
    if (!CloudName(name, path)) return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool ioFailure = FaultInt("read_io_failure", 0) != 0;
    const int32_t result = static_cast<int32_t>(FaultInt("read_result", RESULT_OK));
    CallHandle h = NewCall();
    CallRecord& record = S().calls[h];
    if (offset < bytes.size())
        record.readData.assign(bytes.begin() + offset, bytes.begin() + offset + std::min<size_t>(size, bytes.size() - offset));
    online::FileReadAsyncComplete r{h, result, offset, static_cast<uint32_t>(record.readData.size())};
    Queue(0, h, &r, sizeof r, ioFailure);
    return h;
}

bool RemoteStorage::FileReadAsyncComplete(CallHandle handle, void* buffer, uint32_t size) {
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    auto it = S().calls.find(handle);
    if (it == S().calls.end() || !it->second.completed || !buffer || size > it->second.readData.size()) return false;
    std::memcpy(buffer, it->second.readData.data(), size);
    return true;
}

}  // namespace online
