// The studio layer's lock against SDL's audio-device lock: SDL calls the
// mixer while it holds the device's lock, and the mixer takes the studio
// lock, so the studio layer must never call an SDL audio function while it
// holds its own lock (the one order: SDL's device lock, then the studio
// lock). A system opened on SDL's file-writing driver plays a sound while
// the caller updates, releases and opens systems again: every path that
// opens, starts or closes the device beside the running mixer thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "../AudioTestSupport.h"

namespace {

using namespace audiotest;

TEST(AudioDeviceLockOrder, OpeningPlayingAndClosingTheDeviceKeepOneLockOrder) {
    jbtest::TempDir out;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.file("out.raw").c_str(), 1);
    StudioTest_SetCaptureMode(false, 800);
    for (int round = 0; round < 2; ++round) {
        FMOD_STUDIO_SYSTEM* sys = nullptr;
        ASSERT_EQ(FMOD_Studio_System_Create(&sys, FMOD_VERSION), FMOD_OK);
        ASSERT_EQ(FMOD_Studio_System_Initialize(sys, 32, 0, 0, nullptr), FMOD_OK);
        ASSERT_TRUE(StudioTest_HasDevice(sys));
        MemoryFile bankFile;
        bankFile.bytes = studiobank::Write(TestBank());
        FMOD_STUDIO_BANK_INFO info = bankFile.Info();
        FMOD_STUDIO_BANK* bank = nullptr;
        ASSERT_EQ(FMOD_Studio_System_LoadBankCustom(sys, &info, 0, &bank), FMOD_OK);
        FMOD_STUDIO_EVENTDESCRIPTION* desc = nullptr;
        ASSERT_EQ(FMOD_Studio_System_GetEvent(sys, "event:/a", &desc), FMOD_OK);
        FMOD_STUDIO_EVENTINSTANCE* inst = nullptr;
        ASSERT_EQ(FMOD_Studio_EventDescription_CreateInstance(desc, &inst), FMOD_OK);
        ASSERT_EQ(FMOD_Studio_EventInstance_Start(inst), FMOD_OK);
        StudioTest_Record(sys, true);
        // Until SDL's thread has called the mixer a few times.
        size_t mixed = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
        while (mixed < 4 * 1024 * kStudioChannels && std::chrono::steady_clock::now() < deadline) {
            FMOD_Studio_System_Update(sys);
            mixed += StudioTest_TakeCapture(sys).size();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_GE(mixed, size_t(4 * 1024 * kStudioChannels)) << "SDL's audio thread never called the mixer";
        ASSERT_EQ(FMOD_Studio_System_Release(sys), FMOD_OK);
    }
    StudioTest_SetCaptureMode(true, 800);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

}  // namespace
