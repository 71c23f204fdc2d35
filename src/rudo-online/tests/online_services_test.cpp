// The online services binding against the local platform layer: the
// statistics and achievements flows, and the cloud-save pack (its bytes read
// by an independent Python struct reader, push then pull compared with
// diff -r, hostile packs refused).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "online/OnlineServices.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-online/RUDOOnlineModule.h"
#include "rudo-online/RUDOSteamworks.h"
#include "rudo-task/RUDOTask.h"

namespace {

// The values are picked so that mix-ups show: the game language and the UI language differ,
// "speed" is the one average-rate stat, and ALMOST carries "true" where SECRET carries "1".
const char* kAppJson = R"({
  "app_id": 480, "languages": "english,german", "language": "german", "ui_language": "french",
  "stats": {"kills": "int", "accuracy": "float", "speed": "avgrate"},
  "achievements": [
    {"name": "WIN", "display": "Winner", "desc": "Win once", "hidden": "0"},
    {"name": "SECRET", "display": "Secret", "desc": "Find it", "hidden": "1"},
    {"name": "ALMOST", "display": "Almost", "desc": "Nearly hidden", "hidden": "true"}
  ]
})";
// The id is 76561197960265728 + 22202, so its low 32 bits are 22202. There is no entry for WIN and
// no "speed" value, so the tests start with that achievement locked and that rate unset.
const char* kUserJson = R"({
  "logged_on": true, "id": 76561197960287930,
  "stats": {"kills": 3, "accuracy": 0.5},
  "achievements": {"SECRET": {"unlocked": true, "time": 1700000000}}
})";

// Runs the binding against a platform whose whole state is a folder of JSON files made anew for
// the test. Tests drive it through Lua, pump it with Step, and check both the recorded events and
// what the platform wrote back to user.json.
class OnlineServicesTest : public RudoLuaTest {
protected:
    // The order matters: the JSON files and the environment variable must be in place before
    // KESPSteamworksStart, which fails when the variable is unset (see
    // InitFailsWithoutTheStateFolder). A failed ASSERT here makes gtest skip the test body.
    void SetUp() override {
        RudoLuaTest::SetUp();
        state = dir.file("online");
        mkdir(state.c_str(), 0755);
        ASSERT_TRUE(jbtest::WriteFileText(state + "/app.json", kAppJson));
        ASSERT_TRUE(jbtest::WriteFileText(state + "/user.json", kUserJson));
        setenv("RUDO_ONLINE_SERVICES_DIR", state.c_str(), 1);
        RUDOMainThreadTaskSubscriber::Affirm();
        KESPSteamworksContextInitialize();
        binding = RUDOSteamworks::Get();
        ASSERT_NE(binding, nullptr);
        ASSERT_TRUE(KESPSteamworksStart());
        // Every callback appends "name=value" to one shared list, so a test sees the order of
        // events as well as their values. take() joins the list with spaces and empties it; with
        // nothing recorded it answers "".
        ASSERT_EQ(Run("S = RUDOSteamworks\n"
                      "events = {}\n"
                      "local function record(name) return function(v) events[#events + 1] = name .. '=' .. tostring(v) end end\n"
                      "S.setGameOverlayCallback(record('overlay'))\n"
                      "S.setUserStatsReceivedCallback(record('received'))\n"
                      "S.setUserStatsStoredCallback(record('stored'))\n"
                      "S.setAchievementStoredCallback(record('achievement'))\n"
                      "S.setCloudFileReadCallback(record('read'))\n"
                      "S.setCloudFileWriteCallback(record('write'))\n"
                      "function take() local s = table.concat(events, ' ') events = {} return s end\n"),
                  0);
    }
    // The variable belongs to the whole process, so it is removed here to keep it from reaching a
    // later test.
    void TearDown() override {
        RudoLuaTest::TearDown();
        unsetenv("RUDO_ONLINE_SERVICES_DIR");
    }

    // One step: finished tasks are published, then the binding's update.
    void Step() {
        // Draining comes first so that a task finished since the last step is already published
        // when Update runs. One test calls Update alone to get the state in between.
        RUDOMainThreadTaskSubscriber::Drain();
        binding->Update();
    }
    // Steps until an event has been recorded (or the time is up); answers
    // the events taken.
    std::string StepUntilEvent(int timeoutMs = 300000) {
        // The steady clock keeps the limit independent of changes to the system time. When the
        // time runs out the answer is "", so the caller's comparison fails instead of the test
        // hanging.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            Step();
            // Checked after each whole step, so events recorded in the same step are answered
            // together, as in "stored=true achievement=true". Events of a later step stay for the
            // next call.
            if (Number("return #events") > 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return String("return take()");
    }
    // Pastes the expression into a small Python program where u is the parsed user.json, and
    // answers what print shows. Expected values are therefore in Python's form: "False", not
    // "false", and "[3.0, 60.0]" for a list. The file is read afresh on each call.
    std::string UserJson(const std::string& expression) {
        std::string out;
        jbtest::RunPythonCode("import json,sys\nu=json.load(open(sys.argv[1]))\nprint(" + expression + ")\n",
                              {state + "/user.json"}, &out);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        // The newline that print adds is gone by now, so callers can compare the bare value.
        return out;
    }

    // The platform's folder: app.json and user.json from SetUp, faults.json where a test injects
    // failures, and cloud/ with the cloud files.
    std::string state;
    // Comes from RUDOSteamworks::Get() and is not deleted here. It must be fetched again after the
    // context is initialized anew.
    RUDOSteamworks* binding = nullptr;
};

TEST_F(OnlineServicesTest, TheAppsAndUsersFactsComeFromThePlatform) {
    EXPECT_TRUE(Bool("return S.isInitialized()"));
    EXPECT_EQ(Number("return S.getAppID()"), 480);
    // Compared as text because the id is above 2^53: a double near this size moves in steps of 16
    // and would turn ...287930 into ...287936.
    EXPECT_EQ(String("return S.getSteamID()"), "76561197960287930");
    // The account id is the low 32 bits of the user's id.
    EXPECT_EQ(String("return S.getAccountID()"), "22202");
    EXPECT_EQ(String("return S.getAvailableGameLanguages()"), "english,german");
    EXPECT_EQ(String("return S.getCurrentGameLanguage()"), "german");
    EXPECT_EQ(String("return S.getCurrentUILanguage()"), "french");
    // select('#', ...) counts the values returned. 0 means the function returned nothing at all,
    // while an explicit nil would count as 1. The tests below use the same check for calls that
    // give no answer.
    EXPECT_EQ(Number("return select('#', S.getCurrentBetaName())"), 0);
    EXPECT_TRUE(Bool("return S.isCloudEnabled()"));
    // Before any cloud call: handle 0, which the platform does not know.
    EXPECT_EQ(String("local c, ok = S.isCloudFileRWCompleted() return tostring(c) .. ' ' .. tostring(ok)"),
              "false true");
    EXPECT_EQ(String("local code, text = S.getAPICallFailureReason() return code .. ': ' .. text"),
              "2: The SteamAPICall_t handle passed in no longer exists");
}

TEST_F(OnlineServicesTest, AchievementsAreNamedAtStartAndLoadedWhenTheStatsArrive) {
    // The count and the names are there before requestStats; the state and the display texts come
    // only with the received stats.
    EXPECT_EQ(Number("return S.getAchievementCount()"), 3);
    EXPECT_EQ(String("return S.getAchievementID(1)"), "WIN");
    EXPECT_EQ(String("return S.getAchievementID('SECRET')"), "SECRET");
    // Indexes run from 1 to the count, so 0 and 4 are both just outside. An unknown name and an
    // argument that is neither number nor string also give nil.
    EXPECT_TRUE(Bool("return S.getAchievementID(0) == nil and S.getAchievementID(4) == nil and "
                     "S.getAchievementID('NONE') == nil and S.getAchievementID(true) == nil"));
    // Not loaded yet.
    EXPECT_EQ(Number("return select('#', S.getAchievementState('WIN'))"), 0);
    EXPECT_EQ(Number("return select('#', S.getAchievementDisplayAttributes(1))"), 0);

    ASSERT_TRUE(Bool("return S.requestStats()"));
    EXPECT_EQ(StepUntilEvent(), "received=true");
    // The middle value is 0 and is joined without a space, which gives "true0" before the unlock
    // time from user.json.
    EXPECT_EQ(String("local u, spare, t = S.getAchievementState('SECRET') return tostring(u) .. spare .. ' ' .. t"),
              "true0 1700000000");
    // Index 1 is WIN, which user.json does not mention: a missing entry reads as locked.
    EXPECT_EQ(String("local u = S.getAchievementState(1) return tostring(u)"), "false");
    EXPECT_EQ(String("local n, d, h = S.getAchievementDisplayAttributes('WIN') return n .. '|' .. d .. '|' .. tostring(h)"),
              "Winner|Win once|false");
    // Hidden only for the exact text "1".
    EXPECT_TRUE(Bool("return select(3, S.getAchievementDisplayAttributes('SECRET')) == true"));
    EXPECT_TRUE(Bool("return select(3, S.getAchievementDisplayAttributes('ALMOST')) == false"));
}

TEST_F(OnlineServicesTest, DeclaredStatsAreReadSetAndStored) {
    // The last argument is the stat's type and matches app.json: 0 for the int, 1 for the float, 2
    // for the average rate. The first is the slot, by which a stat can be addressed later as well
    // as by its name.
    ASSERT_EQ(Run("S.reserveStats(3)\n"
                  "d1 = S.declareStat(1, 'kills', 0)\n"
                  "d2 = S.declareStat(2, 'accuracy', 1)\n"
                  "d3 = S.declareStat(3, 'speed', 2)\n"),
              0);
    EXPECT_TRUE(Bool("return d1 and d2 and d3"));
    // Slot 5 lies beyond the three reserved, so the answer is false. The next call lacks its type
    // argument and returns no value at all, which is a different outcome.
    EXPECT_FALSE(Bool("return S.declareStat(5, 'x', 0)"));
    EXPECT_EQ(Number("return select('#', S.declareStat(1, 'x'))"), 0);
    // Before the stats arrive setStat does nothing.
    EXPECT_EQ(Number("return select('#', S.setStat('kills', 9))"), 0);
    EXPECT_FALSE(Bool("return S.storeAllStats()"));

    ASSERT_TRUE(Bool("return S.requestStats()"));
    EXPECT_EQ(StepUntilEvent(), "received=true");
    EXPECT_EQ(Number("return S.getStat('kills')"), 3);
    // Slot 2 is "accuracy". 0.5 is exact in binary, so plain equality works here.
    EXPECT_EQ(Number("return S.getStat(2)"), 0.5);
    EXPECT_EQ(Number("return select('#', S.getStat('none'))"), 0);

    EXPECT_TRUE(Bool("return S.setStat('kills', 7)"));
    // No storeAllStats call was made: setting a stat is enough for a store to follow and be
    // reported.
    EXPECT_EQ(StepUntilEvent(), "stored=true");
    EXPECT_EQ(UserJson("u['stats']['kills']"), "7");
    // An average rate: count 3 over 60 s, and getStat gives the platform's average.
    EXPECT_TRUE(Bool("return S.setStat('speed', 3, 60)"));
    // 3 / 60 = 0.05, which has no exact binary form, hence the tolerance.
    EXPECT_NEAR(Number("return S.getStat('speed')"), 0.05, 1e-7);
    // Average rates are kept under "rates" as count and seconds, apart from the plain stats. The
    // file is read before the next step, so the value is there as soon as setStat returns.
    EXPECT_EQ(UserJson("u['rates']['speed']"), "[3.0, 60.0]");
    EXPECT_EQ(StepUntilEvent(), "stored=true");
    EXPECT_TRUE(Bool("return S.setStat(2, 0.25)"));
    EXPECT_EQ(UserJson("u['stats']['accuracy']"), "0.25");
    EXPECT_TRUE(Bool("return S.storeAllStats()"));
}

TEST_F(OnlineServicesTest, ProgressShowsWithoutUnlockingAndTheMaximumUnlocks) {
    EXPECT_FALSE(Bool("return S.unlockAchievement('WIN', 3, 10)"));  // stats not received
    ASSERT_TRUE(Bool("return S.requestStats()"));
    EXPECT_EQ(StepUntilEvent(), "received=true");
    // 3 of 10 is progress only: the achievement event arrives, yet user.json must still not show
    // WIN as unlocked. The chained get calls with defaults are needed because WIN may have no
    // entry there.
    EXPECT_TRUE(Bool("return S.unlockAchievement('WIN', 3, 10)"));
    EXPECT_EQ(StepUntilEvent(), "achievement=true");
    EXPECT_EQ(UserJson("u.get('achievements', {}).get('WIN', {}).get('unlocked', False)"), "False");

    // Progress equal to the maximum is the unlock. It stores the stats too, so two events come in
    // one step, the store first.
    EXPECT_TRUE(Bool("return S.unlockAchievement('WIN', 10, 10)"));
    EXPECT_EQ(StepUntilEvent(), "stored=true achievement=true");
    EXPECT_EQ(UserJson("u['achievements']['WIN']['unlocked']"), "True");
    EXPECT_TRUE(Bool("return S.clearAchievement('WIN')"));
    // Read without a step in between: clearing reaches the file before the call returns.
    EXPECT_EQ(UserJson("u['achievements']['WIN']['unlocked']"), "False");
    EXPECT_EQ(Number("return select('#', S.unlockAchievement())"), 0);
}

TEST_F(OnlineServicesTest, CallbacksOfAnotherAppAndCallbackSetters) {
    ASSERT_TRUE(Bool("return S.requestStats()"));
    EXPECT_EQ(StepUntilEvent(), "received=true");
    // 999 is not the configured app id 480, while the result is OK, so only the id can make the
    // binding treat these two callbacks differently.
    online::UserStatsReceived foreignReceived{999, online::RESULT_OK, 1};
    online::PostCallback(online::CALLBACK_USER_STATS_RECEIVED, &foreignReceived, sizeof foreignReceived);
    online::UserStatsStored foreignStored{999, online::RESULT_OK};
    online::PostCallback(online::CALLBACK_USER_STATS_STORED, &foreignStored, sizeof foreignStored);
    // Here the app id is the right one and the result is a failure, so the false that reaches the
    // script comes from the result.
    online::UserStatsReceived failed{480, online::RESULT_FAIL, 1};
    online::PostCallback(online::CALLBACK_USER_STATS_RECEIVED, &failed, sizeof failed);
    Step();
    // The foreign stats changed nothing and called nothing; the foreign store
    // reads false; a failed receipt reads false.
    EXPECT_EQ(String("return take()"), "stored=false received=false");

    // A setter given something else keeps the function it has.
    ASSERT_EQ(Run("S.setGameOverlayCallback(42)"), 0);
    online::OverlayActivated overlay{1};
    online::PostCallback(online::CALLBACK_OVERLAY_ACTIVATED, &overlay, sizeof overlay);
    Step();
    EXPECT_EQ(String("return take()"), "overlay=true");
}

// Takes the base fixture down and up again by hand, so the fixture's own TearDown later still has
// a live base to close. The variable must go before the platform is started.
TEST_F(OnlineServicesTest, InitFailsWithoutTheStateFolder) {
    // A fresh context whose platform does not start.
    RudoLuaTest::TearDown();
    unsetenv("RUDO_ONLINE_SERVICES_DIR");
    RudoLuaTest::SetUp();
    RUDOMainThreadTaskSubscriber::Affirm();
    KESPSteamworksContextInitialize();
    binding = RUDOSteamworks::Get();
    EXPECT_FALSE(KESPSteamworksStart());
    // The base SetUp does not define the short name S, so these scripts use the full one.
    EXPECT_FALSE(Bool("return RUDOSteamworks.isInitialized()"));
    EXPECT_FALSE(Bool("return RUDOSteamworks.requestStats()"));
    EXPECT_EQ(Number("return select('#', RUDOSteamworks.getAppID())"), 0);
    // Nothing is compared: the test only needs Update to return when the platform did not start.
    binding->Update();
}

// ---------------------------------------------------------------------------
// The cloud-save pack

std::string PackReader() { return std::string(JB_TEST_DIR) + "/save_pack.py"; }

// Adds a Python reader and writer for packs. As they share no code with the C++ side, a mistake
// made the same way in building and extracting cannot cancel itself out.
class SavePackTest : public OnlineServicesTest {
protected:
    // Answers the reader's listing, one line per entry with kind, size, data offset and path. Its
    // error output is merged in, and a failing exit puts "reader failed" in front, so any
    // comparison shows the cause.
    std::string ReadPack(const std::vector<uint8_t>& pack, const std::string& folder) {
        const std::string path = dir.file("pack.bin");
        EXPECT_TRUE(jbtest::WriteFileBytes(path, pack));
        std::string out;
        int rc = jbtest::RunCommand("/usr/bin/python3 " + jbtest::ShellQuote(PackReader()) + " read " +
                                        jbtest::ShellQuote(path) + " " + jbtest::ShellQuote(folder) + " 2>&1",
                                    &out);
        return rc == 0 ? out : "reader failed: " + out;
    }
    // Builds a pack from a JSON layout, which can describe entries that BuildSaveBlob would not
    // make. Each call overwrites hostile.bin, but the bytes are returned, so an earlier pack stays
    // usable.
    std::vector<uint8_t> WritePack(const std::string& layout) {
        const std::string path = dir.file("hostile.bin");
        std::string out;
        // EXPECT and not ASSERT, since gtest's ASSERT macros work only in functions that return
        // void.
        EXPECT_EQ(jbtest::RunCommand("/usr/bin/python3 " + jbtest::ShellQuote(PackReader()) + " write " +
                                         jbtest::ShellQuote(path) + " " + jbtest::ShellQuote(layout) + " 2>&1",
                                     &out),
                  0)
            << out;
        return jbtest::ReadFileBytes(path);
    }
    // lstat looks at the path itself, so a link counts as existing even when its target is
    // missing.
    static bool Exists(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }
};

TEST_F(SavePackTest, TheTablesExamplesByteForByte) {
    const std::string one = dir.file("one");
    mkdir(one.c_str(), 0755);
    ASSERT_TRUE(jbtest::WriteFileText(one + "/a.sav", "0123456789"));
    std::vector<uint8_t> pack;
    ASSERT_TRUE(RUDOSteamworks::BuildSaveBlob(one, pack));
    // An empty folder gives 152 bytes for its one entry "./", and the second entry brings the data
    // to offset 296, so an entry takes 144 bytes and 8 come before the table. 296 + 10 data bytes
    // = 306.
    EXPECT_EQ(pack.size(), 306u);
    EXPECT_EQ(ReadPack(pack, one), "1 0 0 ./\n2 10 296 a.sav\n");

    const std::string empty = dir.file("empty");
    mkdir(empty.c_str(), 0755);
    // The same vector is passed again: the builder must replace its contents. Appending would give
    // 306 + 152 = 458 bytes.
    ASSERT_TRUE(RUDOSteamworks::BuildSaveBlob(empty, pack));
    EXPECT_EQ(pack.size(), 152u);
    EXPECT_EQ(ReadPack(pack, empty), "1 0 0 ./\n");
}

TEST_F(SavePackTest, PushThenPullIntoAFreshFolderRestoresTheTree) {
    const std::string saves = dir.file("saves");
    // The tree covers the awkward cases: nested folders, an empty folder, an empty file, random
    // bytes, and a file with a zero byte in the middle, which would be cut short if handled as
    // text.
    ASSERT_EQ(jbtest::RunCommand("mkdir -p " + saves + "/slot1/deep/deeper " + saves + "/slot2 " + saves +
                                 "/empty-folder && head -c 5000 /dev/urandom > " + saves + "/slot1/world.bin && " +
                                 "printf 'a\\0b' > " + saves + "/slot1/deep/deeper/z.dat && : > " + saves +
                                 "/slot2/empty.sav && echo settings > " + saves + "/settings.ini && chmod 600 " +
                                 saves + "/settings.ini"),
              0);
    // A link out of the save folder is neither followed nor packed.
    const std::string outside = dir.file("outside");
    mkdir(outside.c_str(), 0755);
    ASSERT_TRUE(jbtest::WriteFileText(outside + "/private.txt", "not a save"));
    ASSERT_EQ(symlink(outside.c_str(), (saves + "/link").c_str()), 0);

    std::vector<uint8_t> pack;
    ASSERT_TRUE(RUDOSteamworks::BuildSaveBlob(saves, pack));
    const std::string listing = ReadPack(pack, saves);
    EXPECT_EQ(listing.find("reader failed"), std::string::npos) << listing;
    // The name private.txt could appear in the listing only if the link had been followed.
    EXPECT_EQ(listing.find("private"), std::string::npos);

    const std::string setup = "S.setRemoteStorageParams('" + saves + "', 'saves.pack')";
    ASSERT_EQ(Run(setup.c_str()), 0);
    ASSERT_EQ(Run("S.pushSaveData()"), 0);
    EXPECT_EQ(StepUntilEvent(), "write=true");
    EXPECT_EQ(String("local c, ok = S.isCloudFileRWCompleted() return tostring(c) .. ' ' .. tostring(ok)"),
              "true true");
    // The pushed file equals the pack built directly above, so building the same tree twice must
    // give the same bytes, including the order of entries.
    EXPECT_EQ(jbtest::ReadFileBytes(state + "/cloud/saves.pack"), pack);

    // This folder does not exist yet; the pull has to create it.
    const std::string restored = dir.file("restored");
    const std::string pull = "S.setRemoteStorageParams('" + restored + "', 'saves.pack') S.pullSaveData()";
    ASSERT_EQ(Run(pull.c_str()), 0);
    EXPECT_EQ(StepUntilEvent(), "read=true");
    std::string diff;
    // diff exits with 1 when it finds differences and 2 on trouble. --no-dereference makes it
    // compare links as links, not the folders they point to.
    EXPECT_EQ(jbtest::RunCommand("diff -r --no-dereference " + saves + " " + restored + " 2>&1", &diff), 1);
    // The only difference: the link, which was not packed.
    EXPECT_EQ(diff, "Only in " + saves + ": link\n");
    ASSERT_EQ(unlink((saves + "/link").c_str()), 0);
    EXPECT_EQ(jbtest::RunCommand("diff -r " + saves + " " + restored + " 2>&1", &diff), 0) << diff;
}

TEST_F(SavePackTest, HostileEntriesAreRefusedAndTheRestIsRestored) {
    const std::string target = dir.file("target");
    mkdir(target.c_str(), 0755);
    const std::string outside = dir.file("outside");
    mkdir(outside.c_str(), 0755);
    // A link planted in the save folder that points out of it.
    ASSERT_EQ(symlink(outside.c_str(), (target + "/planted").c_str()), 0);
    const std::string unterminated(256, '6');  // 128 bytes of 'f' in hex
    // Each refused entry breaks one rule: a parent step, an absolute path, an empty or "."
    // component, a way through the planted link, the same tricks with backslashes, a name without
    // its terminator, or data past the end. The sound file comes last, so it is restored only if
    // the refusals before it do not stop the loop.
    const std::string layout = std::string(R"({"entries": [
        {"path": "./", "kind": 1},
        {"path": "good", "kind": 1},
        {"path": "../escaped.txt", "kind": 2, "data": "41"},
        {"path": ")") + outside + R"(/absolute.txt", "kind": 2, "data": "42"},
        {"path": "good/../../up.txt", "kind": 2, "data": "43"},
        {"path": "good//double.txt", "kind": 2, "data": "44"},
        {"path": "./dot.txt", "kind": 2, "data": "45"},
        {"path": "planted/through-link.txt", "kind": 2, "data": "46"},
        {"path": "good\\..\\..\\back-up.txt", "kind": 2, "data": "49"},
        {"path": "\\back-rooted.txt", "kind": 2, "data": "4a"},
        {"path": "planted\\back-through-link.txt", "kind": 2, "data": "4b"},
        {"raw": ")" + unterminated + R"(", "kind": 2, "data": "47"},
        {"path": "past-end.txt", "kind": 2, "size": 5000, "data": "48"},
        {"path": "good/kept.txt", "kind": 2, "data": "6b657074"}
    ]})";
    std::vector<uint8_t> pack = WritePack(layout);
    ASSERT_FALSE(pack.empty());
    // False although one file is restored: a single refused entry makes the whole result false.
    EXPECT_FALSE(RUDOSteamworks::ExtractSaveBlob(pack.data(), pack.size(), target));
    std::string listing;
    // hostile.bin was written just before the extraction, so -newer picks out what the extraction
    // wrote. The search starts one level above target, where "../escaped.txt" and
    // "good/../../up.txt" would land.
    ASSERT_EQ(jbtest::RunCommand("cd " + dir.path() + " && find . -newer " + dir.file("hostile.bin") +
                                     " -type f | sort",
                                 &listing),
              0);
    // Only the good entry's file was written, inside the folder.
    EXPECT_EQ(listing, "./target/good/kept.txt\n");
    EXPECT_EQ(jbtest::ReadFileBytes(target + "/good/kept.txt"), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_FALSE(Exists(outside + "/through-link.txt"));
    EXPECT_FALSE(Exists(outside + "/absolute.txt"));
    EXPECT_FALSE(Exists(dir.file("escaped.txt")));

    // A table that claims more entries than the pack holds: nothing at all.
    const std::string big = dir.file("big");
    // At 144 bytes each, 100000000 entries would need 14400000000 bytes, which does not even fit
    // in 32 bits. The count must be checked against the pack's size before any entry is used, so
    // the one real entry is not written either.
    std::vector<uint8_t> claims = WritePack(R"({"count": 100000000, "entries": [{"path": "a.txt", "kind": 2, "data": "41"}]})");
    EXPECT_FALSE(RUDOSteamworks::ExtractSaveBlob(claims.data(), claims.size(), big));
    EXPECT_FALSE(Exists(big + "/a.txt"));
}

TEST_F(SavePackTest, APullOfAPackWithAnotherMagicRestoresNothingAndReportsFalse) {
    std::vector<uint8_t> pack = WritePack(R"({"magic": 305419896, "entries": [{"path": "a.txt", "kind": 2, "data": "41"}]})");
    // The pack is put straight into the cloud folder, so the read itself works and the false must
    // come from the unpacking.
    ASSERT_TRUE(jbtest::WriteFileBytes(state + "/cloud/other.pack", pack));
    const std::string target = dir.file("target");
    const std::string pull = "S.setRemoteStorageParams('" + target + "', 'other.pack') S.pullSaveData()";
    ASSERT_EQ(Run(pull.c_str()), 0);
    EXPECT_EQ(StepUntilEvent(), "read=false");
    EXPECT_FALSE(Exists(target + "/a.txt"));
}

TEST_F(SavePackTest, FailuresReachTheScriptAsFalse) {
    // One row per failure. The fields select the save folder, the injected fault, the Lua call and
    // the single event that the script must receive.
    struct Case {
        const char* what;
        const char* folder;  // relative to the test folder ("" for none)
        const char* faults;  // faults.json, or ""
        const char* call;
        const char* events;
    } cases[] = {
        {"a push of a missing folder", "missing", "", "S.pushSaveData()", "write=false"},
        {"a write with an I/O failure", "saves", R"({"write_io_failure": true})", "S.pushSaveData()", "write=false"},
        {"a write the platform answers with a failure", "saves", R"({"write_result": 2})", "S.pushSaveData()",
         "write=false"},
        {"a pull of a cloud file that does not exist", "saves", "", "S.pullSaveData()", "read=false"},
        {"a read with an I/O failure", "saves", R"({"read_io_failure": true})", "S.pullSaveData()", "read=false"},
    };
    mkdir(dir.file("saves").c_str(), 0755);
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("saves") + "/a.sav", "x"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // faults.json outlives a case, so the last case's fault is removed before the next one is
        // set up.
        std::remove((state + "/faults.json").c_str());
        // Reads need a cloud file to exist, except the missing-file case.
        if (std::string(c.call) == "S.pullSaveData()" && *c.faults) {
            ASSERT_TRUE(jbtest::WriteFileText(state + "/cloud/present.pack", "data"));
        }
        if (*c.faults) {
            ASSERT_TRUE(jbtest::WriteFileText(state + "/faults.json", c.faults));
        }
        // The condition as a whole picks the name: a pull with a fault uses the file written
        // above, everything else x.pack. The missing-file pull relies on no push before it having
        // succeeded under that name.
        const std::string name = *c.faults && std::string(c.call) == "S.pullSaveData()" ? "present.pack" : "x.pack";
        const std::string code = "S.setRemoteStorageParams('" + dir.file(c.folder) + "', '" + name + "') " + c.call;
        ASSERT_EQ(Run(code.c_str()), 0);
        EXPECT_EQ(StepUntilEvent(), c.events);
    }
}

// The write function starts a pull while the push is still being reported. The cloud task must
// count as free by then, or the pull would be refused as busy.
TEST_F(SavePackTest, APullAskedForFromTheWriteFunctionRuns) {
    mkdir(dir.file("saves").c_str(), 0755);
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("saves") + "/a.sav", "x"));
    const std::string code = "S.setRemoteStorageParams('" + dir.file("saves") + "', 'chain.pack')\n"
                             "S.setCloudFileWriteCallback(function(ok)\n"
                             "  events[#events + 1] = 'write=' .. tostring(ok) S.pullSaveData()\n"
                             "end)\n"
                             "S.pushSaveData()";
    ASSERT_EQ(Run(code.c_str()), 0);
    // The worker has written the cloud file; its task is not published yet.
    for (int i = 0; i < 2000 && !Exists(state + "/cloud/chain.pack"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The file can be visible before the worker is done with it, so this leaves the worker a
    // moment to finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Update without Drain: the file is written but the task's end is not yet published, so
    // nothing may be reported here.
    binding->Update();
    std::string heard = String("return take()");
    for (int i = 0; i < 2000 && heard.find("read=") == std::string::npos; ++i) {
        Step();
        // Puts a space in front of each non-empty batch and adds nothing for an empty one.
        heard += String("local s = take() return #s > 0 and (' ' .. s) or ''");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The leading space is part of the check: it is there only if the take() right after the lone
    // Update was empty.
    EXPECT_EQ(heard, " write=true read=true");
}

TEST_F(SavePackTest, APushWhileTheCloudTaskIsBusyIsRefused) {
    mkdir(dir.file("saves").c_str(), 0755);
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("saves") + "/a.sav", "x"));
    // Both pushes are in one script with no step between them, so the first cannot be published in
    // time, however fast the worker is.
    const std::string code = "S.setRemoteStorageParams('" + dir.file("saves") + "', 'busy.pack')\n"
                             "S.pushSaveData() S.pushSaveData()";
    ASSERT_EQ(Run(code.c_str()), 0);
    // The second is refused at once; the first still completes.
    EXPECT_EQ(String("return take()"), "write=false");
    EXPECT_EQ(StepUntilEvent(), "write=true");
    EXPECT_EQ(Number("return select('#', S.setRemoteStorageParams('only one'))"), 0);
}

}  // namespace
