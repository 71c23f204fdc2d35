// The cloud task under ThreadSanitizer: packs built and written on the task
// queue's worker, results delivered and packs unpacked back and forth with
// the update thread.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-online/RUDOOnlineModule.h"
#include "rudo-online/RUDOSteamworks.h"
#include "rudo-task/RUDOTask.h"

namespace {

class CloudRaces : public RudoLuaTest {};

TEST_F(CloudRaces, PushAndPullCyclesBetweenTheWorkerAndTheUpdateThread) {
    const std::string state = dir.file("online");
    mkdir(state.c_str(), 0755);
    ASSERT_TRUE(jbtest::WriteFileText(state + "/app.json", "{\"app_id\": 7}"));
    const std::string saves = dir.file("saves");
    mkdir(saves.c_str(), 0755);
    // The pack gets 10000 bytes of content, so each push and pull has a real file to carry.
    ASSERT_TRUE(jbtest::WriteFileText(saves + "/a.sav", std::string(10000, 'a')));
    setenv("RUDO_ONLINE_SERVICES_DIR", state.c_str(), 1);
    RUDOMainThreadTaskSubscriber::Affirm();
    KESPSteamworksContextInitialize();
    RUDOSteamworks* binding = RUDOSteamworks::Get();
    ASSERT_TRUE(KESPSteamworksStart());
    // Each callback appends a letter and its flag, 'w' for a write and 'r' for a read, so a failed
    // pull would show up as "rfalse".
    const std::string code = "results = {}\n"
                             "RUDOSteamworks.setCloudFileWriteCallback(function(ok) results[#results + 1] = 'w' .. tostring(ok) end)\n"
                             "RUDOSteamworks.setCloudFileReadCallback(function(ok) results[#results + 1] = 'r' .. tostring(ok) end)\n"
                             "RUDOSteamworks.setRemoteStorageParams('" + saves + "', 'race.pack')\n";
    ASSERT_EQ(Run(code.c_str()), 0);
    // Even cycles push and odd ones pull, so the first pull has a pack written by the cycle before
    // it.
    for (int cycle = 0; cycle < 6; ++cycle) {
        ASSERT_EQ(Run(cycle % 2 == 0 ? "RUDOSteamworks.pushSaveData()" : "RUDOSteamworks.pullSaveData()"), 0);
        const double want = cycle + 1;
        // Cycle 0 waits for one result and cycle 5 for six. The wait gives up after 2000 passes of
        // at least a millisecond each; a result still missing then is caught by the comparison at
        // the end.
        for (int i = 0; i < 2000 && Number("return #results") < want; ++i) {
            RUDOMainThreadTaskSubscriber::Drain();
            binding->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // One string checks the number of results, their order and their success together.
    EXPECT_EQ(String("return table.concat(results, ' ')"), "wtrue rtrue wtrue rtrue wtrue rtrue");
    unsetenv("RUDO_ONLINE_SERVICES_DIR");
}

}  // namespace
