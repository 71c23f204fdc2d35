// Non-blocking bank loads: the layer's loader thread runs the bank's file
// callbacks (the virtual file system's stdio layer) while the update thread
// opens and reads files through the same layer and updates the system.
#include <gtest/gtest.h>

#include <thread>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-audio/RUDOFMODStudioBank.h"
#include "studio/StudioBankFormat.h"
#include "studio/StudioTest.h"
#include "testing/JBTestSupport.h"

namespace {

// Builds the serialized bytes of one bank with twenty events, all paths carrying n so that banks
// loaded together share no names: n = 3 gives bank:/Race3 with event:/race3/0 to event:/race3/19.
std::vector<uint8_t> RaceBankBytes(int n) {
    studiobank::Bank bank;
    bank.path = "bank:/Race" + std::to_string(n);
    for (int i = 0; i < 20; ++i) {
        studiobank::Event e;
        e.path = "event:/race" + std::to_string(n) + "/" + std::to_string(i);
        bank.events.push_back(e);
    }
    return studiobank::Write(bank);
}

TEST(AudioRaces, NonBlockingLoadsReadThroughTheFileLayerBesideTheUpdateThread) {
    jb_vfs_init();
    jbtest::TempDir dir;
    StudioTest_SetCaptureMode(true, 256);
    FMOD_STUDIO_SYSTEM* sys = nullptr;
    ASSERT_EQ(FMOD_Studio_System_Create(&sys, FMOD_VERSION), FMOD_OK);
    ASSERT_EQ(FMOD_Studio_System_Initialize(sys, 16, 0, 0, nullptr), FMOD_OK);
    jbtest::WriteFileBytes(dir.file("other.bin"), std::vector<uint8_t>(70000, 7));
    // Sized once and never grown, because each load keeps a pointer to its element as userdata; a
    // reallocation would leave the file callbacks with dangling pointers.
    std::vector<RUDOFMODStudioBank> wrappers(8);
    std::vector<FMOD_STUDIO_BANK*> banks(8, nullptr);
    for (int i = 0; i < 8; ++i) {
        const std::string path = dir.file("race" + std::to_string(i) + ".bank");
        jbtest::WriteFileBytes(path, RaceBankBytes(i));
        wrappers[static_cast<size_t>(i)].mPath = path;
        FMOD_STUDIO_BANK_INFO info{};
        info.size = sizeof info;
        info.userdata = &wrappers[static_cast<size_t>(i)];
        info.opencallback = &RUDOFMODStudioBank::FileOpen;
        info.closecallback = &RUDOFMODStudioBank::FileClose;
        info.readcallback = &RUDOFMODStudioBank::FileRead;
        info.seekcallback = &RUDOFMODStudioBank::FileSeek;
        // FMOD_OK here says only that the load was accepted; whether it finished is polled below
        // through the loading state.
        ASSERT_EQ(FMOD_Studio_System_LoadBankCustom(sys, &info, FMOD_STUDIO_LOAD_BANK_NONBLOCKING,
                                                    &banks[static_cast<size_t>(i)]),
                  FMOD_OK);
    }
    int loaded = 0;
    // The round limit turns a load that never completes into a failed count below instead of a
    // hang.
    for (int round = 0; round < 2000 && loaded < 8; ++round) {
        JBVfsFile* f = jb_fopen(dir.file("other.bin").c_str(), "rb");
        char buffer[4096];
        // The 70000-byte file gives 17 full reads of 4096 (69632 bytes), then a short read of 368
        // ends the loop, so each round makes many calls into the file layer while loads may be
        // running.
        while (f && jb_fread(buffer, 1, sizeof buffer, f) == sizeof buffer) {
        }
        if (f) jb_fclose(f);
        FMOD_Studio_System_Update(sys);
        // Recounted from zero each round, since a bank already loaded would otherwise be added
        // again on every pass.
        loaded = 0;
        for (FMOD_STUDIO_BANK* b : banks) {
            FMOD_STUDIO_LOADING_STATE state = 0;
            FMOD_Studio_Bank_GetLoadingState(b, &state);
            if (state == FMOD_STUDIO_LOADING_STATE_LOADED) ++loaded;
        }
        std::this_thread::yield();
    }
    EXPECT_EQ(loaded, 8);
    EXPECT_EQ(FMOD_Studio_System_Release(sys), FMOD_OK);
}

}  // namespace
