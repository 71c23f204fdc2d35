// The studio layer on its own: result codes, handles, GUID text, bank
// loading through the file callbacks, the playback state machine, and the
// mixer against numpy.
#include <gtest/gtest.h>

#include <thread>

#include "AudioTestSupport.h"
#include "rudo-audio/RUDOFMODStudio.h"

namespace {

using namespace audiotest;

// Builds a small bank in memory, hands it to a system through file callbacks, looks events up by
// path, and starts instances whose sound is taken back and measured. A system in capture mode
// mixes 800 frames per update, so the tests count time in updates and need no sound card. The
// fixture holds one system for each test, while the capture mode is set for the process and must
// be chosen before a system is initialized. Calls request a change and updates carry it on, so the
// order is load, get the event, create, start, update, read. The last test lets SDL write the mix
// to a file.
class StudioLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The block size fixes the clock of every timing test below: at 48000 Hz, 800 frames are a
        // sixtieth of a second, so three updates make 50 ms and six make 100 ms.
        StudioTest_SetCaptureMode(true, 800);
        ASSERT_EQ(FMOD_Studio_System_Create(&sys, FMOD_VERSION), FMOD_OK);
        ASSERT_EQ(FMOD_Studio_System_Initialize(sys, 64, 0, 0, nullptr), FMOD_OK);
    }
    void TearDown() override {
        // TearDown runs even when an ASSERT in SetUp has failed, and then there may be no system
        // to release.
        if (sys) {
            EXPECT_EQ(FMOD_Studio_System_Release(sys), FMOD_OK);
        }
        StudioTest_FailNext("", FMOD_OK);
    }

    // The caller owns the file because the callbacks work on it: tests read its open and seek
    // counts afterwards, and a non-blocking load may still be reading it when this returns. A
    // failed load is recorded, but the test carries on with whatever handle came back.
    FMOD_STUDIO_BANK* LoadTestBank(MemoryFile& file, uint32_t flags = FMOD_STUDIO_LOAD_BANK_NORMAL) {
        file.bytes = studiobank::Write(TestBank());
        FMOD_STUDIO_BANK_INFO info = file.Info();
        FMOD_STUDIO_BANK* bank = nullptr;
        EXPECT_EQ(FMOD_Studio_System_LoadBankCustom(sys, &info, flags, &bank), FMOD_OK);
        return bank;
    }
    // Goes from path to description to instance, so the bank must already be loaded. The checks
    // are EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    FMOD_STUDIO_EVENTINSTANCE* Instance(const char* path) {
        FMOD_STUDIO_EVENTDESCRIPTION* desc = nullptr;
        EXPECT_EQ(FMOD_Studio_System_GetEvent(sys, path, &desc), FMOD_OK) << path;
        FMOD_STUDIO_EVENTINSTANCE* inst = nullptr;
        EXPECT_EQ(FMOD_Studio_EventDescription_CreateInstance(desc, &inst), FMOD_OK);
        return inst;
    }
    // Fit for live handles only, since any result but FMOD_OK fails the test. Checks on stale
    // handles therefore call GetPlaybackState directly.
    int State(FMOD_STUDIO_EVENTINSTANCE* inst) {
        FMOD_STUDIO_PLAYBACK_STATE s = -1;
        EXPECT_EQ(FMOD_Studio_EventInstance_GetPlaybackState(inst, &s), FMOD_OK);
        return s;
    }
    // Runs n updates and takes what they mixed as interleaved left and right floats: Updates(4)
    // gives 3200 frames, or 6400 values. Taking also empties the capture, so each call returns its
    // own blocks and a discarded result keeps earlier sound out of the next one.
    std::vector<float> Updates(int n) {
        for (int i = 0; i < n; ++i) FMOD_Studio_System_Update(sys);
        return StudioTest_TakeCapture(sys);
    }

    FMOD_STUDIO_SYSTEM* sys = nullptr;
    jbtest::TempDir dir;
};

// ---------------------------------------------------------------------------
// Result codes

TEST(StudioLayer, ResultSentencesCoverEveryCodeAndOnlyThose) {
    EXPECT_STREQ(FMOD_ErrorString(0), "No errors.");
    EXPECT_STREQ(FMOD_ErrorString(30), "An invalid object handle was used.");
    EXPECT_STREQ(FMOD_ErrorString(36), "The vectors passed in are not unit length, or perpendicular.");
    EXPECT_STREQ(FMOD_ErrorString(74), "The requested event, parameter, bus or vca could not be found.");
    EXPECT_STREQ(FMOD_ErrorString(81), "The length provided exceeds the allowable limit.");
    // One code on each side of the valid range 0 to 81, and one far beyond it.
    for (int code : {-1, 82, 1000}) EXPECT_STREQ(FMOD_ErrorString(code), "Unknown error.") << code;
    std::set<std::string> seen;
    for (int code = 0; code <= 81; ++code) {
        const std::string text = FMOD_ErrorString(code);
        EXPECT_NE(text, "Unknown error.") << code;
        // The set's insert reports false for a text it already holds, which catches two codes
        // sharing one sentence.
        EXPECT_TRUE(seen.insert(text).second) << "sentence of " << code << " repeats";
    }
}

TEST(StudioLayer, CreateRefusesAnotherHeaderVersion) {
    FMOD_STUDIO_SYSTEM* sys = nullptr;
    EXPECT_EQ(FMOD_Studio_System_Create(&sys, 0x00020200), FMOD_ERR_HEADER_MISMATCH);
    // A refused create leaves the out pointer null, so there is nothing to release here.
    EXPECT_EQ(sys, nullptr);
}

TEST_F(StudioLayerTest, EachFaultGivesItsCode) {
    FMOD_3D_ATTRIBUTES ok{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    FMOD_3D_ATTRIBUTES longForward = ok, skew = ok;
    // Still at right angles to up, so only the length check can refuse it.
    longForward.forward = {0, 0, 2};
    // The squares are 0.64 + 0.36 = 1, so the length passes, while the dot product with forward
    // (0, 0, 1) is 0.6 instead of 0.
    skew.up = {0, 0.8f, 0.6f};  // unit length, not at right angles to forward
    // Created but not initialized, to reach the result for calls that come too early.
    FMOD_STUDIO_SYSTEM* fresh = nullptr;
    ASSERT_EQ(FMOD_Studio_System_Create(&fresh, FMOD_VERSION), FMOD_OK);
    FMOD_STUDIO_EVENTDESCRIPTION* desc = nullptr;
    FMOD_STUDIO_BUS* bus = nullptr;
    // The calls run while this array is being filled, from top to bottom, so a later row sees what
    // an earlier one did. The loop below only compares. The forged handle points at no object, so
    // the layer must recognize a handle before it reads through it, and the system handle passed
    // as a bus shows that the kind is checked as well.
    struct Case {
        const char* what;
        FMOD_RESULT got, want;
    } cases[] = {
        {"second initialize", FMOD_Studio_System_Initialize(sys, 64, 0, 0, nullptr), FMOD_ERR_INITIALIZED},
        {"update before initialize", FMOD_Studio_System_Update(fresh), FMOD_ERR_STUDIO_UNINITIALIZED},
        {"listener 0", FMOD_Studio_System_SetListenerAttributes(sys, 0, &ok, nullptr), FMOD_OK},
        {"listener index = count", FMOD_Studio_System_SetListenerAttributes(sys, 1, &ok, nullptr), FMOD_ERR_INVALID_PARAM},
        {"listener index -1", FMOD_Studio_System_SetListenerAttributes(sys, -1, &ok, nullptr), FMOD_ERR_INVALID_PARAM},
        {"forward of length 2", FMOD_Studio_System_SetListenerAttributes(sys, 0, &longForward, nullptr),
         FMOD_ERR_INVALID_VECTOR},
        {"up not at right angles", FMOD_Studio_System_SetListenerAttributes(sys, 0, &skew, nullptr),
         FMOD_ERR_INVALID_VECTOR},
        {"9 listeners", FMOD_Studio_System_SetNumListeners(sys, 9), FMOD_ERR_INVALID_PARAM},
        {"0 listeners", FMOD_Studio_System_SetNumListeners(sys, 0), FMOD_ERR_INVALID_PARAM},
        {"null system", FMOD_Studio_System_Update(nullptr), FMOD_ERR_INVALID_HANDLE},
        {"null instance", FMOD_Studio_EventInstance_Start(nullptr), FMOD_ERR_INVALID_HANDLE},
        {"forged handle", FMOD_Studio_EventInstance_Start(reinterpret_cast<FMOD_STUDIO_EVENTINSTANCE*>(0x7777777)),
         FMOD_ERR_INVALID_HANDLE},
        {"a system handle as a bus", FMOD_Studio_Bus_SetVolume(reinterpret_cast<FMOD_STUDIO_BUS*>(sys), 1),
         FMOD_ERR_INVALID_HANDLE},
        {"unknown event", FMOD_Studio_System_GetEvent(sys, "event:/none", &desc), FMOD_ERR_EVENT_NOTFOUND},
        {"master bus", FMOD_Studio_System_GetBus(sys, "bus:/", &bus), FMOD_OK},
        {"bad GUID text", FMOD_Studio_ParseID("{1234}", nullptr), FMOD_ERR_INVALID_PARAM},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // The fixture releases its own system only, so this one has to go here.
    FMOD_Studio_System_Release(fresh);
}

TEST_F(StudioLayerTest, StaleHandlesAnswerInvalidHandle) {
    MemoryFile file;
    FMOD_STUDIO_BANK* bank = LoadTestBank(file);
    FMOD_STUDIO_EVENTINSTANCE* inst = Instance("event:/a");
    ASSERT_EQ(FMOD_Studio_EventInstance_Start(inst), FMOD_OK);
    // Release on a playing instance only marks it to end once it has stopped. This is how a caller
    // can start a sound and let go of it at once.
    ASSERT_EQ(FMOD_Studio_EventInstance_Release(inst), FMOD_OK);
    // Released but still playing: the handle works until it has stopped.
    Updates(1);
    EXPECT_EQ(State(inst), FMOD_STUDIO_PLAYBACK_PLAYING);
    ASSERT_EQ(FMOD_Studio_EventInstance_Stop(inst, FMOD_STUDIO_STOP_IMMEDIATE), FMOD_OK);
    // The handle is looked at after one more update, so the test does not settle whether it ends
    // in the stop itself or in the update that follows.
    Updates(1);
    FMOD_STUDIO_PLAYBACK_STATE state;
    EXPECT_EQ(FMOD_Studio_EventInstance_GetPlaybackState(inst, &state), FMOD_ERR_INVALID_HANDLE);
    // Releasing twice (a script's release, then its wrapper's) is harmless.
    EXPECT_EQ(FMOD_Studio_EventInstance_Release(inst), FMOD_ERR_INVALID_HANDLE);
    // A new instance may reuse the slot; the old handle stays stale.
    FMOD_STUDIO_EVENTINSTANCE* again = Instance("event:/a");
    // Compares the handle values themselves: they must differ even if both instances used the same
    // storage, or the old handle would reach the new instance.
    EXPECT_NE(again, inst);
    EXPECT_EQ(FMOD_Studio_EventInstance_GetPlaybackState(inst, &state), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(State(again), FMOD_STUDIO_PLAYBACK_STOPPED);
    // Unloading the bank ends its events, instances and buses.
    FMOD_STUDIO_BUS* bus = nullptr;
    // Fetched before the unload, so that a handle which was good a moment ago can be seen to go
    // stale with its bank.
    ASSERT_EQ(FMOD_Studio_System_GetBus(sys, "bus:/sfx", &bus), FMOD_OK);
    ASSERT_EQ(FMOD_Studio_Bank_Unload(bank), FMOD_OK);
    // This instance was neither started nor released by the test; the unload alone ends it.
    EXPECT_EQ(FMOD_Studio_EventInstance_Start(again), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(FMOD_Studio_Bus_SetMute(bus, true), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(FMOD_Studio_Bank_Unload(bank), FMOD_ERR_INVALID_HANDLE);
}

TEST(StudioLayer, ReleasedSystemLeavesNoHandleBehind) {
    StudioTest_SetCaptureMode(true, 800);
    // The count covers more than one system, so the test compares against its value at the start
    // and not against zero.
    const size_t before = StudioTest_LiveHandleCount();
    FMOD_STUDIO_SYSTEM* sys = nullptr;
    ASSERT_EQ(FMOD_Studio_System_Create(&sys, FMOD_VERSION), FMOD_OK);
    ASSERT_EQ(FMOD_Studio_System_Initialize(sys, 8, 0, 0, nullptr), FMOD_OK);
    MemoryFile file;
    file.bytes = studiobank::Write(TestBank());
    FMOD_STUDIO_BANK_INFO info = file.Info();
    FMOD_STUDIO_BANK* bank = nullptr;
    ASSERT_EQ(FMOD_Studio_System_LoadBankCustom(sys, &info, 0, &bank), FMOD_OK);
    // The test bank has 8 events, 2 buses and a VCA. With the bank and the system, at one handle
    // each, that makes 13, which is above the limit of ten.
    EXPECT_GT(StudioTest_LiveHandleCount(), before + 10);
    // The bank is not unloaded first: releasing the system has to take the bank and everything in
    // it along.
    ASSERT_EQ(FMOD_Studio_System_Release(sys), FMOD_OK);
    EXPECT_EQ(StudioTest_LiveHandleCount(), before);
    EXPECT_EQ(FMOD_Studio_System_Release(sys), FMOD_ERR_INVALID_HANDLE);
    int count;
    EXPECT_EQ(FMOD_Studio_Bank_GetEventCount(bank, &count), FMOD_ERR_INVALID_HANDLE);
}

// ---------------------------------------------------------------------------
// GUID text

TEST(StudioLayer, GuidTextRoundTripsWithPythonUuid) {
    std::string out;
    // The script prints 40 pairs, each the 16 raw bytes as 32 hex digits followed by the text
    // form.
    ASSERT_EQ(jbtest::RunPython(OracleScript(), {"guids", "40"}, &out), 0) << out;
    std::istringstream lines(out);
    std::string hex, text;
    int checked = 0;
    while (lines >> hex >> text) {
        uint8_t raw[16];
        // Two hex digits make one byte: i = 0 reads digits 0 and 1, i = 15 reads digits 30 and 31.
        for (int i = 0; i < 16; ++i) raw[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        FMOD_GUID want;
        std::memcpy(&want, raw, 16);  // the record's own layout: little-endian fields
        FMOD_GUID got{};
        ASSERT_EQ(FMOD_Studio_ParseID(text.c_str(), &got), FMOD_OK) << text;
        EXPECT_EQ(std::memcmp(&got, &want, 16), 0) << text;
        // The comparison is exact, so letter case and braces must match Python's text too.
        EXPECT_EQ(RUDOFMODStudioGuidText(got), text);
        ++checked;
    }
    // Without this count, empty output from the script would skip the loop and pass.
    EXPECT_EQ(checked, 40);
    // Nonzero marks in the target show whether a refused text was written anyway. The first field
    // of the bad GUIDs is made of zeros, so an early write would turn Data1 from 1 to 0. The bad
    // texts have a digit too few, a digit too many, a letter that is not hex, a wrong separator
    // and a missing opening brace.
    FMOD_GUID untouched{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    for (const char* bad : {"", "{00000000-0000-0000-0000-00000000000}", "{00000000-0000-0000-0000-0000000000000}",
                            "{0000000g-0000-0000-0000-000000000000}", "{00000000_0000-0000-0000-000000000000}",
                            "00000000-0000-0000-0000-000000000000}"}) {
        EXPECT_EQ(FMOD_Studio_ParseID(bad, &untouched), FMOD_ERR_INVALID_PARAM) << bad;
        EXPECT_EQ(untouched.Data1, 1u) << bad;
    }
}

// ---------------------------------------------------------------------------
// Banks through the callbacks

TEST_F(StudioLayerTest, BlockingLoadReadsThroughTheCallbacksAndPublishesTheBank) {
    MemoryFile file;
    FMOD_STUDIO_BANK* bank = LoadTestBank(file);
    // A blocking load is finished when the call returns: the file has been opened and closed once,
    // and the state is LOADED without any update.
    EXPECT_EQ(file.opens, 1);
    EXPECT_EQ(file.closes, 1);
    EXPECT_GT(file.seeks, 3);
    FMOD_STUDIO_LOADING_STATE state = -1;
    EXPECT_EQ(FMOD_Studio_Bank_GetLoadingState(bank, &state), FMOD_OK);
    EXPECT_EQ(state, FMOD_STUDIO_LOADING_STATE_LOADED);
    int events = 0, buses = 0, vcas = 0, strings = 0;
    FMOD_Studio_Bank_GetEventCount(bank, &events);
    FMOD_Studio_Bank_GetBusCount(bank, &buses);
    FMOD_Studio_Bank_GetVCACount(bank, &vcas);
    FMOD_Studio_Bank_GetStringCount(bank, &strings);
    EXPECT_EQ(events, 8);
    // These are the buses the bank brings, bus:/sfx and bus:/sfx/loud. The master bus is not among
    // them, as it can be fetched with no bank loaded.
    EXPECT_EQ(buses, 2);
    EXPECT_EQ(vcas, 1);
    // One string for each of the 8 events, 2 buses and 1 VCA, and one more, 12 in all.
    EXPECT_EQ(strings, 1 + 8 + 2 + 1);
    // Every string maps its path to its GUID both ways.
    for (int i = 0; i < strings; ++i) {
        FMOD_GUID id;
        char path[256];
        ASSERT_EQ(FMOD_Studio_Bank_GetStringInfo(bank, i, &id, path, sizeof path, nullptr), FMOD_OK);
        FMOD_GUID looked;
        ASSERT_EQ(FMOD_Studio_System_LookupID(sys, path, &looked), FMOD_OK) << path;
        EXPECT_TRUE(std::memcmp(&id, &looked, sizeof id) == 0) << path;
        char back[256];
        ASSERT_EQ(FMOD_Studio_System_LookupPath(sys, &id, back, sizeof back, nullptr), FMOD_OK);
        EXPECT_STREQ(back, path);
    }
    // Indexes run from 0 to 11, so the count itself is the first one refused.
    EXPECT_EQ(FMOD_Studio_Bank_GetStringInfo(bank, strings, nullptr, nullptr, 0, nullptr), FMOD_ERR_INVALID_PARAM);
    // The same bank again is refused.
    MemoryFile second;
    // A new file object with equal bytes, so the bank must be recognized by its content and not by
    // the file it came from.
    second.bytes = file.bytes;
    FMOD_STUDIO_BANK_INFO info = second.Info();
    FMOD_STUDIO_BANK* twice = nullptr;
    EXPECT_EQ(FMOD_Studio_System_LoadBankCustom(sys, &info, 0, &twice), FMOD_ERR_EVENT_ALREADY_LOADED);
    int count = 0;
    FMOD_Studio_System_GetBankCount(sys, &count);
    // The refused load must not leave a second entry behind.
    EXPECT_EQ(count, 1);
}

TEST_F(StudioLayerTest, BrokenBanksFailWithTheirCodeAndLeaveNothingLoaded) {
    const std::vector<uint8_t> good = studiobank::Write(TestBank());
    // Returns a copy with one byte changed, so each row starts from the same good bank and has a
    // single fault.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    std::vector<uint8_t> hugeOffset = good;
    // With the lowest byte at 16 and the highest at 19, the offset becomes at least 0x7f0000ff,
    // over two billion but still positive as a signed 32-bit number. A check for negative values
    // alone would let it through.
    hugeOffset[16] = 0xff;  // the first chunk's offset, far beyond the file
    hugeOffset[19] = 0x7f;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Zero means the file makes no false claim about its size. The half file that claims the
        // full size runs dry while being read and gives FILE_EOF. The one cut by 100 bytes without
        // such a claim is found to be inconsistent and gives FILE_BAD.
        unsigned claimedSize;
        FMOD_RESULT want;
    } cases[] = {
        {"not a bank", with(0, 'X'), 0, FMOD_ERR_FORMAT},
        {"another version", with(4, 9), 0, FMOD_ERR_VERSION},
        {"chunk beyond the end", hugeOffset, 0, FMOD_ERR_FILE_BAD},
        {"truncated, size claimed whole", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
         static_cast<unsigned>(good.size()), FMOD_ERR_FILE_EOF},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() - 100), 0, FMOD_ERR_FILE_BAD},
        {"empty", {}, 0, FMOD_ERR_FORMAT},
    };
    for (Case& c : cases) {
        MemoryFile file;
        file.bytes = c.bytes;
        file.claimedSize = c.claimedSize;
        FMOD_STUDIO_BANK_INFO info = file.Info();
        FMOD_STUDIO_BANK* bank = nullptr;
        EXPECT_EQ(FMOD_Studio_System_LoadBankCustom(sys, &info, 0, &bank), c.want) << c.what;
        // Whatever was opened must be closed again on each failing path, including those that stop
        // at the first bytes.
        EXPECT_EQ(file.opens, file.closes) << c.what;
        // Starts at -1 so that a count call which wrote nothing cannot pass for an empty system.
        int count = -1;
        FMOD_Studio_System_GetBankCount(sys, &count);
        EXPECT_EQ(count, 0) << c.what;
    }
    MemoryFile missing;
    missing.failOpen = true;
    FMOD_STUDIO_BANK_INFO info = missing.Info();
    FMOD_STUDIO_BANK* bank = nullptr;
    EXPECT_EQ(FMOD_Studio_System_LoadBankCustom(sys, &info, 0, &bank), FMOD_ERR_FILE_NOTFOUND);
    // The file would still refuse to open, so INVALID_PARAM in place of FILE_NOTFOUND shows that
    // the size of the info record is checked before the open callback is used.
    info.size = 48;
    EXPECT_EQ(FMOD_Studio_System_LoadBankCustom(sys, &info, 0, &bank), FMOD_ERR_INVALID_PARAM);
}

TEST_F(StudioLayerTest, NonBlockingLoadRunsTheCallbacksOnTheLoaderThread) {
    MemoryFile file;
    // The bank handle comes back at once, while the reading is still to be done.
    FMOD_STUDIO_BANK* bank = LoadTestBank(file, FMOD_STUDIO_LOAD_BANK_NONBLOCKING);
    FMOD_STUDIO_LOADING_STATE state = -1;
    ASSERT_EQ(FMOD_Studio_Bank_GetLoadingState(bank, &state), FMOD_OK);
    // Published by an update, never before.
    EXPECT_EQ(state, FMOD_STUDIO_LOADING_STATE_LOADING);
    // Polls for up to 500 rounds of at least 2 ms, about a second. Any state other than LOADING
    // ends the loop, so a failed load does not use up the whole time. The wait also keeps the file
    // alive for the loader, since the file goes out of scope at the end of the test, before the
    // system is released.
    for (int i = 0; i < 500 && state == FMOD_STUDIO_LOADING_STATE_LOADING; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        FMOD_Studio_System_Update(sys);
        FMOD_Studio_Bank_GetLoadingState(bank, &state);
    }
    EXPECT_EQ(state, FMOD_STUDIO_LOADING_STATE_LOADED);
    // Taken before the second load starts, because the trace describes the latest load.
    const StudioTestLoadTrace trace = StudioTest_LastLoadTrace();
    EXPECT_GT(trace.callbacks, 3u);
    EXPECT_NE(trace.callbackThread, trace.callerThread);
    FMOD_STUDIO_EVENTDESCRIPTION* desc = nullptr;
    EXPECT_EQ(FMOD_Studio_System_GetEvent(sys, "event:/ogg", &desc), FMOD_OK);

    // A broken bank loaded this way ends in the error state.
    MemoryFile broken;
    broken.bytes = file.bytes;
    broken.bytes[0] = 'Q';
    FMOD_STUDIO_BANK_INFO info = broken.Info();
    FMOD_STUDIO_BANK* bad = nullptr;
    // The call succeeds although the bytes are bad: nothing has been judged yet, and the fault
    // shows later in the loading state.
    ASSERT_EQ(FMOD_Studio_System_LoadBankCustom(sys, &info, FMOD_STUDIO_LOAD_BANK_NONBLOCKING, &bad), FMOD_OK);
    // The variable still holds LOADED from the first bank, which would end the loop before its
    // first round.
    state = FMOD_STUDIO_LOADING_STATE_LOADING;
    for (int i = 0; i < 500 && state == FMOD_STUDIO_LOADING_STATE_LOADING; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        FMOD_Studio_System_Update(sys);
        FMOD_Studio_Bank_GetLoadingState(bad, &state);
    }
    EXPECT_EQ(state, FMOD_STUDIO_LOADING_STATE_ERROR);
    int events = -1;
    // The failed bank keeps a valid handle, so the answer is NOT_LOADED and not INVALID_HANDLE.
    EXPECT_EQ(FMOD_Studio_Bank_GetEventCount(bad, &events), FMOD_ERR_STUDIO_NOT_LOADED);
}

TEST_F(StudioLayerTest, OggAndWavDecodeToTheSameTone) {
    MemoryFile file;
    LoadTestBank(file);
    std::vector<float> wav, ogg;
    int wc = 0, wr = 0, oc = 0, orate = 0;
    FMOD_STUDIO_EVENTDESCRIPTION *a = nullptr, *o = nullptr;
    FMOD_Studio_System_GetEvent(sys, "event:/a", &a);
    FMOD_Studio_System_GetEvent(sys, "event:/ogg", &o);
    ASSERT_TRUE(StudioTest_GetEventSamples(a, wav, wc, wr));
    ASSERT_TRUE(StudioTest_GetEventSamples(o, ogg, oc, orate));
    EXPECT_EQ(wc, 1);
    EXPECT_EQ(oc, 1);
    EXPECT_EQ(orate, 48000);
    // The codec must not add or drop samples at either end, even though it changes their values.
    ASSERT_EQ(ogg.size(), wav.size());
    // A lossy codec: the same loudness, close samples.
    EXPECT_NEAR(Rms(ogg), Rms(wav), 0.01);
    // A sine with peak 0.6 has an RMS of 0.6 / sqrt(2), about 0.424.
    EXPECT_NEAR(Rms(wav), 0.6 / std::sqrt(2.0), 0.001);
    int length = 0;
    FMOD_Studio_EventDescription_GetLength(a, &length);
    // Lengths are in milliseconds, so one second of sound gives 1000.
    EXPECT_EQ(length, 1000);
}

TEST_F(StudioLayerTest, TheBankCompilerMakesABankFromADescription) {
    // The song uses an ogg and the blip a wav, so the compiler has to take both kinds of sound.
    // Only the song states its own GUID, which is read back below.
    const std::string sounds = SoundDir();
    jbtest::WriteFileText(dir.file("bank.json"),
                          "{\"path\": \"bank:/Made\", \"buses\": [{\"path\": \"bus:/music\"}],\n"
                          " \"vcas\": [{\"path\": \"vca:/v\", \"buses\": [\"bus:/music\"]}],\n"
                          " \"parameters\": [{\"name\": \"Hour\", \"min\": 0, \"max\": 23, \"global\": true}],\n"
                          " \"events\": [{\"path\": \"event:/song\", \"sound\": \"" + sounds + "/tone_a.ogg\",\n"
                          "   \"bus\": \"bus:/music\", \"3d\": true, \"loop\": true, \"min_distance\": 3,\n"
                          "   \"max_distance\": 30, \"rolloff\": \"linear\",\n"
                          "   \"guid\": \"{00001234-00ab-0001-0203-040506070809}\",\n"
                          "   \"properties\": [{\"name\": \"n\", \"value\": 3}, {\"name\": \"s\", \"value\": \"x\"}]},\n"
                          "  {\"path\": \"event:/blip\", \"sound\": \"" + sounds + "/blip.wav\", \"oneshot\": true}]}\n");
    std::string out;
    // Standard error is joined to the output, so a failure prints the compiler's own message.
    ASSERT_EQ(jbtest::RunCommand(jbtest::ShellQuote(STUDIOBANK_TOOL) + " " + jbtest::ShellQuote(dir.file("bank.json")) +
                                     " " + jbtest::ShellQuote(dir.file("made.bank")) + " 2>&1",
                                 &out),
              0)
        << out;
    MemoryFile file;
    file.bytes = jbtest::ReadFileBytes(dir.file("made.bank"));
    FMOD_STUDIO_BANK_INFO info = file.Info();
    FMOD_STUDIO_BANK* bank = nullptr;
    ASSERT_EQ(FMOD_Studio_System_LoadBankCustom(sys, &info, 0, &bank), FMOD_OK);
    FMOD_STUDIO_EVENTDESCRIPTION* song = nullptr;
    ASSERT_EQ(FMOD_Studio_System_GetEvent(sys, "event:/song", &song), FMOD_OK);
    FMOD_GUID id{};
    FMOD_Studio_EventDescription_GetID(song, &id);
    EXPECT_EQ(RUDOFMODStudioGuidText(id), "{00001234-00ab-0001-0203-040506070809}");
    // Both flags start as the opposite of what is expected, so a call that left them unwritten
    // would fail the test.
    bool is3D = false, oneshot = true;
    float maxD = 0;
    int length = 0, props = 0;
    FMOD_Studio_EventDescription_Is3D(song, &is3D);
    FMOD_Studio_EventDescription_IsOneshot(song, &oneshot);
    FMOD_Studio_EventDescription_GetMaximumDistance(song, &maxD);
    FMOD_Studio_EventDescription_GetLength(song, &length);
    FMOD_Studio_EventDescription_GetUserPropertyCount(song, &props);
    EXPECT_TRUE(is3D);
    EXPECT_FALSE(oneshot);
    EXPECT_EQ(maxD, 30.0f);
    EXPECT_EQ(length, 1000);
    EXPECT_EQ(props, 2);
    FMOD_STUDIO_VCA* vca = nullptr;
    EXPECT_EQ(FMOD_Studio_System_GetVCA(sys, "vca:/v", &vca), FMOD_OK);
    FMOD_STUDIO_PARAMETER_DESCRIPTION hour{};
    // The description marks Hour as global, which is why it is asked of the system and not of an
    // event.
    EXPECT_EQ(FMOD_Studio_System_GetParameterDescriptionByName(sys, "Hour", &hour), FMOD_OK);
    EXPECT_EQ(hour.maximum, 23.0f);
    // Descriptions the compiler refuses, each with its reason.
    struct Case {
        // Each text has to fail with exit code 1 and a message containing the given words, so a
        // refusal for some other reason does not count. The words are parts of the message, which
        // leaves the rest free to change.
        const char* json;
        const char* says;
    } bad[] = {
        {"{\"path\": \"Made\"}", "bank path"},
        {"{\"path\": \"bank:/x\", \"events\": [{\"path\": \"event:/e\", \"sound\": \"missing.wav\"}]}",
         "cannot read sound"},
        {"{\"path\": \"bank:/x\", \"events\": [{\"path\": \"event:/e\", \"rolloff\": \"cubic\"}]}", "rolloff"},
        {"{\"path\": \"bank:/x\", \"events\": [{\"path\": \"e\"}]}", "event:/"},
        {"not json", "studiobank:"},
    };
    for (const Case& c : bad) {
        jbtest::WriteFileText(dir.file("bad.json"), c.json);
        std::string said;
        EXPECT_EQ(jbtest::RunCommand(jbtest::ShellQuote(STUDIOBANK_TOOL) + " " + jbtest::ShellQuote(dir.file("bad.json")) +
                                         " " + jbtest::ShellQuote(dir.file("bad.bank")) + " 2>&1",
                                     &said),
                  1)
            << c.json;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

// ---------------------------------------------------------------------------
// Playback

TEST_F(StudioLayerTest, PlaybackStatesFollowStartStopFadeAndEnd) {
    MemoryFile file;
    LoadTestBank(file);
    FMOD_STUDIO_EVENTINSTANCE* a = Instance("event:/a");
    EXPECT_EQ(State(a), FMOD_STUDIO_PLAYBACK_STOPPED);
    // Start only requests playback: the state is STARTING until the next update moves it on.
    FMOD_Studio_EventInstance_Start(a);
    EXPECT_EQ(State(a), FMOD_STUDIO_PLAYBACK_STARTING);
    Updates(1);
    EXPECT_EQ(State(a), FMOD_STUDIO_PLAYBACK_PLAYING);
    // A fade of 100 ms: stopping through five updates of 800 frames, stopped by the seventh.
    FMOD_Studio_EventInstance_Stop(a, FMOD_STUDIO_STOP_ALLOWFADEOUT);
    EXPECT_EQ(State(a), FMOD_STUDIO_PLAYBACK_STOPPING);
    // 100 ms are 4800 frames, exactly six updates. The test looks after 4000 and after 5600
    // frames, on either side of the end, and does not fix what the sixth update itself reports.
    Updates(5);
    EXPECT_EQ(State(a), FMOD_STUDIO_PLAYBACK_STOPPING);
    Updates(2);
    EXPECT_EQ(State(a), FMOD_STUDIO_PLAYBACK_STOPPED);
    // A oneshot of 0.1 s stops by itself.
    FMOD_STUDIO_EVENTINSTANCE* blip = Instance("event:/blip");
    FMOD_Studio_EventInstance_Start(blip);
    // 0.1 s is also 4800 frames, so six updates have mixed the last sample, yet the state is still
    // PLAYING. The stop shows within the next two updates.
    Updates(6);
    EXPECT_EQ(State(blip), FMOD_STUDIO_PLAYBACK_PLAYING);
    Updates(2);
    EXPECT_EQ(State(blip), FMOD_STUDIO_PLAYBACK_STOPPED);
    // Pause holds the timeline.
    FMOD_Studio_EventInstance_Start(a);
    Updates(3);
    int before = 0, after = 0;
    FMOD_Studio_EventInstance_GetTimelinePosition(a, &before);
    FMOD_Studio_EventInstance_SetPaused(a, true);
    Updates(3);
    FMOD_Studio_EventInstance_GetTimelinePosition(a, &after);
    EXPECT_EQ(before, after);
    EXPECT_EQ(before, 50);  // three updates of 800 frames played
}

TEST_F(StudioLayerTest, ParametersClampAndReadOnlyOnesRefuse) {
    MemoryFile file;
    LoadTestBank(file);
    FMOD_STUDIO_EVENTINSTANCE* p = Instance("event:/props");
    float v = -1;
    // Read as "speed" but set as "Speed" further down: parameter names match regardless of case.
    // The value 2 is the one a new instance starts with.
    EXPECT_EQ(FMOD_Studio_EventInstance_GetParameterByName(p, "speed", &v, nullptr), FMOD_OK);
    EXPECT_EQ(v, 2.0f);
    struct Case {
        float set, want;
    } cases[] = {{5, 5}, {11, 10}, {-3, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(FMOD_Studio_EventInstance_SetParameterByName(p, "Speed", c.set, false), FMOD_OK);
        FMOD_Studio_EventInstance_GetParameterByName(p, "Speed", &v, nullptr);
        EXPECT_EQ(v, c.want) << c.set;
    }
    // A read-only parameter that exists gives INVALID_PARAM, while an unknown name gives
    // EVENT_NOTFOUND.
    EXPECT_EQ(FMOD_Studio_EventInstance_SetParameterByName(p, "Gear", 1, false), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(FMOD_Studio_EventInstance_SetParameterByName(p, "Nope", 1, false), FMOD_ERR_EVENT_NOTFOUND);
    EXPECT_EQ(FMOD_Studio_System_SetParameterByName(sys, "Time", 30, false), FMOD_OK);
    FMOD_Studio_System_GetParameterByName(sys, "Time", &v, nullptr);
    // Global parameters clamp in the same way: 30 was set and the top of the range is 24.
    EXPECT_EQ(v, 24.0f);
}

// ---------------------------------------------------------------------------
// The mixer against numpy

TEST_F(StudioLayerTest, MixMatchesNumpyForVolumesBusesVcasAndOverlaps) {
    MemoryFile file;
    LoadTestBank(file);
    FMOD_STUDIO_BUS *sfx = nullptr, *loud = nullptr;
    FMOD_STUDIO_VCA* all = nullptr;
    FMOD_Studio_System_GetBus(sys, "bus:/sfx", &sfx);
    FMOD_Studio_System_GetBus(sys, "bus:/sfx/loud", &loud);
    FMOD_Studio_System_GetVCA(sys, "vca:/all", &all);
    // Each case pairs captured sound with the sources and the left and right gains it should be
    // made of. They are gathered here and checked in one numpy run at the end.
    std::vector<MixCase> cases;

    // One event at 0.5: started, then promoted by the first update, which
    // mixes its first block.
    FMOD_STUDIO_EVENTINSTANCE* a = Instance("event:/a");
    // This volume stays on the instance through the next case, where 0.5 for the event, 0.5 for
    // the bus and 0.4 for the VCA give the expected 0.1.
    FMOD_Studio_EventInstance_SetVolume(a, 0.5f);
    FMOD_Studio_EventInstance_Start(a);
    cases.push_back({"volume", Updates(6), {{"tone_a.wav", 0, 0.5, 0.5}}});
    // Bus 0.5 and VCA 0.4 multiply on an event routed through bus:/sfx.
    FMOD_Studio_Bus_SetVolume(sfx, 0.5f);
    FMOD_Studio_VCA_SetVolume(all, 0.4f);
    // The instance is still playing here; a second start rewinds it and does not add another
    // voice.
    FMOD_Studio_EventInstance_Start(a);  // from the beginning again
    cases.push_back({"bus and vca", Updates(6), {{"tone_a.wav", 0, 0.1, 0.1}}});
    // Two events overlapping at full volume: 0.6 + 0.7 peaks clip.
    FMOD_Studio_Bus_SetVolume(sfx, 1);
    FMOD_Studio_VCA_SetVolume(all, 1);
    FMOD_Studio_EventInstance_SetVolume(a, 1);
    FMOD_Studio_EventInstance_Start(a);
    // The captured blocks are dropped on purpose, so that the next capture begins exactly where b
    // begins.
    Updates(2);  // a plays 1600 frames alone
    FMOD_STUDIO_EVENTINSTANCE* b = Instance("event:/b");
    FMOD_Studio_EventInstance_Start(b);
    // Kept in a variable as well as in the case list, because the peak is examined once more at
    // the end.
    std::vector<float> overlap = Updates(10);
    // (tone_a is 1600 frames in by then: its source is the tail written below)
    cases.push_back({"overlap and clip", overlap, {{"tone_a_tail.wav", 0, 1, 1}, {"tone_b.wav", 0, 1, 1}}});
    // A muted child bus silences b only.
    FMOD_Studio_Bus_SetMute(loud, true);
    // Both are started again from their first sample, so a missing b can only come from the mute.
    // The event a is not routed through the muted bus and must keep its full gain.
    FMOD_Studio_EventInstance_Start(a);
    FMOD_Studio_EventInstance_Start(b);
    cases.push_back({"muted child bus", Updates(4), {{"tone_a.wav", 0, 1, 1}}});
    FMOD_Studio_Bus_SetMute(loud, false);
    // Stopped without a fade, or their tails would be mixed into the stereo case.
    FMOD_Studio_EventInstance_Stop(a, FMOD_STUDIO_STOP_IMMEDIATE);
    FMOD_Studio_EventInstance_Stop(b, FMOD_STUDIO_STOP_IMMEDIATE);
    // A stereo source on a 2D event keeps its channels.
    FMOD_STUDIO_EVENTINSTANCE* st = Instance("event:/stereo");
    FMOD_Studio_EventInstance_Start(st);
    cases.push_back({"stereo", Updates(3), {{"stereo.wav", 0, 1, 1}}});
    FMOD_Studio_EventInstance_Stop(st, FMOD_STUDIO_STOP_IMMEDIATE);
    // No sources are listed, so the expected mix is silence.
    cases.push_back({"silence after stop", Updates(2), {}});

    // The overlap case's tone_a began 1600 frames before the capture.
    std::vector<float> shiftedA;
    {
        // The case above already names the tail file, but the file is read only by the numpy
        // check, so it is enough to write it before that call.
        std::vector<float> samples;
        int ch, rate;
        FMOD_STUDIO_EVENTDESCRIPTION* desc = nullptr;
        FMOD_Studio_System_GetEvent(sys, "event:/a", &desc);
        ASSERT_TRUE(StudioTest_GetEventSamples(desc, samples, ch, rate));
        // Written as a WAV numpy reads like the others.
        std::vector<float> tail(samples.begin() + 1600, samples.end());
        std::string out;
        const std::string raw = dir.file("tail.f32");
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size() * 4));
        // Turns the floats back into 16-bit samples: 0.6 becomes 19660.8 and is rounded to 19661.
        // A full-scale 1.0 would give 32768, which does not fit, but this tone stays well below
        // that.
        ASSERT_EQ(jbtest::RunPythonCode("import sys, numpy as np, wave\n"
                                        "x = np.fromfile(sys.argv[1], dtype='<f4')\n"
                                        "w = wave.open(sys.argv[2], 'wb'); w.setnchannels(1); w.setsampwidth(2)\n"
                                        "w.setframerate(48000)\n"
                                        "w.writeframes(np.round(x * 32768).astype('<i2').tobytes()); w.close()\n",
                                        {raw, SoundDir() + "/tone_a_tail.wav"}, &out),
                  0)
            << out;
    }
    const std::string report = CheckMixWithNumpy(cases, dir);
    // The line break is part of the search, so a name that merely begins with the case's name does
    // not count.
    for (const MixCase& c : cases) EXPECT_NE(report.find("ok " + c.name + "\n"), std::string::npos) << report;
    // The overlap really clipped.
    float peak = 0;
    for (float s : overlap) peak = std::max(peak, std::fabs(s));
    // Peaks of 0.6 and 0.7 could add up to 1.3. A largest sample of exactly 1 shows that the sum
    // was cut at full scale and not scaled down.
    EXPECT_EQ(peak, 1.0f);
}

TEST_F(StudioLayerTest, DistanceAttenuatesAsTheRolloffSays) {
    MemoryFile file;
    LoadTestBank(file);
    FMOD_STUDIO_EVENTINSTANCE* space = Instance("event:/space");
    FMOD_STUDIO_EVENTINSTANCE* line = Instance("event:/line");
    // The listener is not set in this test, so the expected values rely on its starting place at
    // the origin, facing along z with x to its right.
    auto at = [](float x, float z) {
        return FMOD_3D_ATTRIBUTES{{x, 0, z}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    };
    // Each case plays the same first 3200 frames, so loudness ratios are
    // exact: the reference is the event within its minimum distance.
    auto play = [&](FMOD_STUDIO_EVENTINSTANCE* inst, float x, float z) {
        FMOD_3D_ATTRIBUTES a = at(x, z);
        EXPECT_EQ(FMOD_Studio_EventInstance_Set3DAttributes(inst, &a), FMOD_OK);
        FMOD_Studio_EventInstance_Start(inst);
        std::vector<float> mix = Updates(4);
        FMOD_Studio_EventInstance_Stop(inst, FMOD_STUDIO_STOP_IMMEDIATE);
        return mix;
    };
    const double reference = Rms(play(space, 0, 1));
    // A source straight ahead goes to both sides at cos(45 degrees), about 0.707, so the expected
    // RMS is 0.424 * 0.707 = 0.3.
    EXPECT_NEAR(reference, 0.6 / std::sqrt(2.0) * std::cos(M_PI / 4), 0.01);
    struct Case {
        FMOD_STUDIO_EVENTINSTANCE* inst;
        float z;
        double gain;
    } cases[] = {
        {space, 2, 1.0}, {space, 4, 0.5}, {space, 10, 0.2}, {space, 20, 0.0}, {space, 30, 0.0},
        {line, 6, 0.5},  {line, 1, 1.0},  {line, 10, 0.1},
    };
    // For space the gain is 2 / z beyond its minimum distance of 2, so 4 gives 0.5 and 10 gives
    // 0.2. At 20 that rule would still leave 0.1, but the maximum distance is reached and the
    // event is silent. The values for line fit (11 - z) / 10, so 6 gives 0.5 and 10 gives 0.1.
    for (const Case& c : cases) EXPECT_NEAR(Rms(play(c.inst, 0, c.z)), reference * c.gain, 1e-5) << "z " << c.z;
    // Straight to the listener's right at 4: all in the right channel, at 0.5.
    std::vector<float> mix = play(space, 4, 0);
    double l = 0, r = 0;
    // Even positions are left and odd ones right, so this sums the energy of each side separately.
    for (size_t i = 0; i + 1 < mix.size(); i += 2) l += mix[i] * mix[i], r += mix[i + 1] * mix[i + 1];
    EXPECT_LT(l, 1e-6 * r);
    // Only one side was summed, so the divisor is the number of frames, 3200, and not the number
    // of values.
    const double rightRms = std::sqrt(r / static_cast<double>(mix.size() / 2));
    // Dividing by cos(45 degrees) takes the centre panning out of the reference: 0.3 / 0.707 is
    // 0.424, and the gain of 0.5 at distance 4 leaves 0.212.
    EXPECT_NEAR(rightRms, reference / std::cos(M_PI / 4) * 0.5, 1e-5);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// The SDL output

TEST(StudioLayerDevice, PlaysThroughSdlsFileWritingDriver) {
    jbtest::TempDir out;
    const std::string file = out.file("out.raw");
    // SDL reads these variables when the audio device is opened, so they must be set before the
    // system is initialized.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    // Capture mode would keep the system from opening a device, so it is off while this one is
    // initialized.
    StudioTest_SetCaptureMode(false, 800);
    FMOD_STUDIO_SYSTEM* sys = nullptr;
    ASSERT_EQ(FMOD_Studio_System_Create(&sys, FMOD_VERSION), FMOD_OK);
    ASSERT_EQ(FMOD_Studio_System_Initialize(sys, 32, 0, 0, nullptr), FMOD_OK);
    // The mode is shared by the process, so it is put back for other tests right away. The system
    // already initialized keeps its device, as the next line checks.
    StudioTest_SetCaptureMode(true, 800);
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
    // Recording begins before the start, so the tap holds the first block of the tone as well.
    StudioTest_Record(sys, true);
    ASSERT_EQ(FMOD_Studio_EventInstance_Start(inst), FMOD_OK);
    // 30 rounds of at least 16 ms give about half a second of tone, while the check below needs
    // 9600 frames, or 200 ms.
    for (int i = 0; i < 30; ++i) {
        FMOD_Studio_System_Update(sys);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    // Taken before the release, after which the handle is no longer valid.
    const std::vector<float> recorded = StudioTest_TakeCapture(sys);
    // Releasing the system closes the device, so the file is complete before Python reads it.
    ASSERT_EQ(FMOD_Studio_System_Release(sys), FMOD_OK);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    // What SDL wrote is what the mixer made: the 440 Hz tone at 0.6 on both
    // sides, after a start of silence (the blocks mixed before the start).
    std::string report;
    // Skips the silence up to the first sample above 1e-6 and keeps 9600 frames. The spectrum then
    // has steps of 48000 / 9600 = 5 Hz, so 440 Hz falls exactly on step 88, and the tolerance
    // below is one step.
    ASSERT_EQ(jbtest::RunPythonCode("import sys, numpy as np\n"
                                    "x = np.fromfile(sys.argv[1], dtype='<f4').reshape(-1, 2)\n"
                                    "loud = np.nonzero(np.abs(x[:, 0]) > 1e-6)[0]\n"
                                    "x = x[loud[0]:loud[0] + 9600]\n"
                                    "spectrum = np.abs(np.fft.rfft(x[:, 0]))\n"
                                    "peak = np.argmax(spectrum) * 48000 / x.shape[0]\n"
                                    "rms = np.sqrt(np.mean(x ** 2))\n"
                                    "print('%d %.0f %.4f %.6f' % (x.shape[0], peak, rms, np.max(np.abs(x[:, 0] - x[:, 1]))))\n",
                                    {file}, &report),
              0)
        << report;
    std::istringstream fields(report);
    int frames = 0;
    // The side difference starts at 1, so a report that ends early cannot pass for two equal
    // sides.
    double peak = 0, rms = 0, sideDifference = 1;
    fields >> frames >> peak >> rms >> sideDifference;
    EXPECT_EQ(frames, 9600) << report;
    EXPECT_NEAR(peak, 440, 5) << report;
    EXPECT_NEAR(rms, 0.6 / std::sqrt(2.0), 0.005) << report;
    // The value is printed with six decimals, so zero here means that the sides differ by less
    // than a millionth.
    EXPECT_EQ(sideDifference, 0.0) << report;
    // The layer's own tap saw the same samples the device was given.
    const std::vector<uint8_t> raw = jbtest::ReadFileBytes(file);
    // The file and the tap need not cover the same stretch of time, so the file has to hold only
    // half as many bytes as were recorded.
    ASSERT_GE(raw.size(), recorded.size() * sizeof(float) / 2);
    // The tone alone has an RMS of 0.424. Since 0.3 squared is 0.09 and 0.424 squared is 0.18, up
    // to about half of the recording may be silence before this fails.
    EXPECT_GT(Rms(recorded), 0.3);
}

}  // namespace
