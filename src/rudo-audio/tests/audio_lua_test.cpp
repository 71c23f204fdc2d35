// The audio binding driven by scripts, headless: the layer mixes on its
// fixed clock into its capture buffer, one update of 800 frames per step.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "jb-vfs/JBFileSys.h"
#include "rudo-audio/RUDOFMODStudio.h"
#include "rudo-audio/RUDOFMODStudioBank.h"
#include "rudo-audio/RUDOFMODStudioEventInstance.h"
#include "rudo-audio/RUDOFMODStudioMgr.h"
#include "rudo-audio/RUDOFMODStudioSystem.h"
#include "rudo-sim/tests/XformLuaSupport.h"

namespace {

using namespace audiotest;

// Each test gets the audio context on top of the Lua and transform fixture, a bank file on disk
// under the global BANK, and tick() to move time on. Sound is never waited for: a test ticks, then
// takes what the layer captured. Nothing advances between two script calls unless one of them
// ticks.
class AudioLuaTest : public XformLuaTest {
protected:
    void SetUp() override {
        // Set before the audio context starts and before a test makes its systems. At 48 kHz, 800
        // frames are a sixtieth of a second.
        StudioTest_SetCaptureMode(true, 800);
        XformLuaTest::SetUp();
        YUTFMODStudioContextInitialize();
        // The bank goes through a real file because loadBankFile takes a path.
        jbtest::WriteFileBytes(dir.file("test.bank"), studiobank::Write(TestBank()));
        SetGlobal("BANK", dir.file("test.bank"));
        // "tick(n)": n steps, each the simulation step and then the audio update.
        lua_pushcfunction(L, [](lua_State* L) -> int {
            // tick() without a number is a single step.
            const int n = lua_isnumber(L, 1) ? static_cast<int>(lua_tointeger(L, 1)) : 1;
            for (int i = 0; i < n; ++i) {
                // The simulation goes first so that nodes moved by a script have their new
                // placement when the audio update mixes. The other way round, a change would be
                // heard one tick late.
                RUDOSim::Get()->StepSimulation(RUDOSim::Get()->mStep, 1);
                YUTFMODStudioUpdate();
            }
            return 0;
        });
        lua_setglobal(L, "tick");
        // Empties the update log, so a test sees just the updates it caused itself.
        StudioTest_TakeUpdateLog();
    }
    void TearDown() override {
        // An armed failure belongs to the layer and not to this fixture, so it is overwritten here
        // before the next test can meet it.
        StudioTest_FailNext("", FMOD_OK);
        XformLuaTest::TearDown();
    }

    void SetGlobal(const char* name, const std::string& value) {
        // The length is passed on, so a value with a zero byte would reach Lua whole.
        lua_pushlstring(L, value.data(), value.size());
        lua_setglobal(L, name);
    }
    // The layer system of the n-th system the manager made (0-based).
    FMOD_STUDIO_SYSTEM* Layer(int n = 0) {
        // Follows the manager's list, which is in creation order: Layer(1) takes one step and
        // gives the second system. With fewer systems than asked for, the answer is null.
        JBLeanLink<RUDOFMODStudioSystem>* link = RUDOFMODStudioMgr::Get()->mSystems.head;
        while (link && n--) link = link->next;
        return link ? link->owner->mStudioSystem : nullptr;
    }
    // Runs a chunk and returns what it printed through the engine's stdout.
    std::string Printed(const char* code) {
        // The engine prints through C's buffered stdout. Flushing first keeps older text out of
        // the capture, and flushing again after the run brings the chunk's own text in before it
        // is taken.
        fflush(stdout);
        testing::internal::CaptureStdout();
        const int status = Run(code);
        fflush(stdout);
        std::string out = testing::internal::GetCapturedStdout();
        // A script error fails the test but the text is still returned, so the caller's comparison
        // runs as well.
        EXPECT_EQ(status, 0) << code << "\n" << out;
        return out;
    }
};

// ---------------------------------------------------------------------------
// The manager and its systems

TEST_F(AudioLuaTest, CreateSystemReadsItsSettingsOverTheDefaults) {
    // A setting counts only with the right Lua type: true turns profiling on, while 1 and 'yes'
    // leave it off. The number 64.9 is cut to 64, and the string '64' leaves the default of 1024.
    // Profiling shows in both flag words and in one printed line.
    struct Case {
        const char* call;
        int maxChannels;
        uint32_t studioFlags, flags;
        const char* printed;
    } cases[] = {
        {"RUDOFMODStudioMgr.createSystem()", 1024, 0, 0, ""},
        {"RUDOFMODStudioMgr.createSystem('fast')", 1024, 0, 0, ""},
        {"RUDOFMODStudioMgr.createSystem({ProfilingEnabled = true})", 1024, 0x1, 0x10000, "profiling enabled\n"},
        {"RUDOFMODStudioMgr.createSystem({ProfilingEnabled = 1})", 1024, 0, 0, ""},
        {"RUDOFMODStudioMgr.createSystem({ProfilingEnabled = 'yes'})", 1024, 0, 0, ""},
        {"RUDOFMODStudioMgr.createSystem({MaxChannelCount = 64.9})", 64, 0, 0, ""},
        {"RUDOFMODStudioMgr.createSystem({MaxChannelCount = '64'})", 1024, 0, 0, ""},
        // With a colon the class table is the settings: no key is found there.
        {"RUDOFMODStudioMgr:createSystem({MaxChannelCount = 64})", 1024, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // S is overwritten by each case, yet the systems stay with the manager, which is why eight
        // are counted after the loop.
        const std::string code = std::string("S = ") + c.call + " assert(S:getClassName() == 'RUDOFMODStudioSystem')";
        EXPECT_EQ(Printed(code.c_str()), c.printed) << c.call;
        // Reads back the arguments the layer was last initialised with, so the check covers what
        // was sent and not just what the binding stored.
        const StudioTestInitArgs args = StudioTest_LastInitialize();
        EXPECT_EQ(args.maxChannels, c.maxChannels) << c.call;
        EXPECT_EQ(args.studioFlags, c.studioFlags) << c.call;
        EXPECT_EQ(args.flags, c.flags) << c.call;
    }
    // One system per case, the ones called with unusable settings included.
    EXPECT_EQ(RUDOFMODStudioMgr::Get()->mSystems.count, 8u);
}

// The select('#') form counts returned values, so it tells "no value" (0) from an explicit nil
// (1), which a plain comparison with nil could not.
TEST_F(AudioLuaTest, AFailedCreationPrintsOneErrorLineAndGivesNoValue) {
    // The two functions cover both stages: a failed creation leaves nothing behind, while a failed
    // initialisation has a layer system to give back. Code 99 has no text of its own and gets the
    // general one.
    struct Case {
        const char* function;
        FMOD_RESULT code;
        const char* line;
    } cases[] = {
        {"System_Initialize", 51, "FMOD Error: 51 - Error initializing output device.\n"},
        {"System_Create", 38, "FMOD Error: 38 - Not enough memory or resources.\n"},
        {"System_Initialize", 99, "FMOD Error: 99 - Unknown error.\n"},
    };
    // Taken before the first attempt, so that a handle left over from any of the three would show
    // at the end.
    const size_t handles = StudioTest_LiveHandleCount();
    for (const Case& c : cases) {
        // Armed anew for each case, because it covers the next call of that function.
        StudioTest_FailNext(c.function, c.code);
        EXPECT_EQ(Printed("N = select('#', RUDOFMODStudioMgr.createSystem())"), c.line);
        EXPECT_EQ(Number("return N"), 0) << c.function;
    }
    EXPECT_EQ(RUDOFMODStudioMgr::Get()->mSystems.count, 0u);
    // The failed initialisations released their layer systems.
    EXPECT_EQ(StudioTest_LiveHandleCount(), handles);
}

TEST_F(AudioLuaTest, EverySystemIsUpdatedEachStepInCreationOrder) {
    ASSERT_EQ(Run("A = RUDOFMODStudioMgr.createSystem() B = RUDOFMODStudioMgr.createSystem()"), 0);
    // The handles are fetched while both systems are certain to be listed; they are then compared
    // as plain addresses.
    FMOD_STUDIO_SYSTEM *a = Layer(0), *b = Layer(1);
    // Drops entries from before the part being measured.
    StudioTest_TakeUpdateLog();
    // Dropped by the script: the manager still holds and updates it.
    ASSERT_EQ(Run("A = nil collectgarbage() collectgarbage() tick(2) RUDOFMODStudioMgr.update()"), 0);
    // Two ticks and one direct update() make three rounds, each going through A and then B. A
    // missing first system would leave three entries instead of six.
    const std::vector<FMOD_STUDIO_SYSTEM*> want = {a, b, a, b, a, b};
    EXPECT_EQ(StudioTest_TakeUpdateLog(), want);
}

// ---------------------------------------------------------------------------
// Listeners

TEST_F(AudioLuaTest, ListenersFollowTheirNodesWhileActive) {
    // Scripts count listeners from 1 and get no value for 0 or 9, while getIndex() is counted from
    // 0 as in the layer. A new system has just the first one active. L2 is moved as well, to show
    // that an inactive listener's placement does not go out.
    ASSERT_EQ(Run("S = RUDOFMODStudioMgr.createSystem() L1 = S:getListener(1) L2 = S:getListener(2)\n"
                  "assert(select('#', S:getListener(0)) == 0 and select('#', S:getListener(9)) == 0)\n"
                  "assert(S:getListener(1) == L1 and L1:getIndex() == 0 and L2:getIndex() == 1)\n"
                  "assert(L1:isActive() and not L2:isActive() and S:getNumListeners() == 1)\n"
                  "S:setUnitsToMeters(0.01) L1:setLoc(10, 4, 0) L2:setLoc(7, 0, 0) tick()"),
              0);
    FMOD_STUDIO_SYSTEM* sys = Layer();
    FMOD_3D_ATTRIBUTES a{};
    ASSERT_EQ(FMOD_Studio_System_GetListenerAttributes(sys, 0, &a), FMOD_OK);
    // Positions are scaled by the units setting on the way out: 10 and 4 units at 0.01 arrive as
    // 0.1 and 0.04.
    EXPECT_NEAR(a.position.x, 0.1f, 1e-6);
    EXPECT_NEAR(a.position.y, 0.04f, 1e-6);
    EXPECT_EQ(a.position.z, 0.0f);
    // Listener 2 sent nothing; the layer has one listener.
    EXPECT_EQ(FMOD_Studio_System_GetListenerAttributes(sys, 1, &a), FMOD_ERR_INVALID_PARAM);
    // Made active, it sends its current attributes at once.
    ASSERT_EQ(Run("S:setNumListeners(2) assert(L2:isActive()) S:setNumListeners(9) assert(S:getNumListeners() == 2)"),
              0);
    // No tick has run since the listener count changed, so this position was sent by
    // setNumListeners itself: 7 units at 0.01 is 0.07. The request for 9 listeners was refused and
    // left the count at 2.
    ASSERT_EQ(FMOD_Studio_System_GetListenerAttributes(sys, 1, &a), FMOD_OK);
    EXPECT_NEAR(a.position.x, 0.07f, 1e-6);
    // The velocity is kept for scripts; the layer is sent zero.
    ASSERT_EQ(Run("L1:setVelocity(5, 0, 0) local x, y, z = L1:getVelocity() assert(x == 5 and y == 0 and z == 0)\n"
                  "L1:setVectorUp(0, 0, -1) L1:setVectorUp() local ux, uy, uz = L1:getVectorUp()\n"
                  "assert(ux == 0 and uy == 1 and uz == 0)\n"
                  "L1:setVectorForward(1, 0, 0)"),
              0);
    // The script has also set the forward vector by now, but without a tick. Calling setVectorUp()
    // with no arguments put the up axis back to (0, 1, 0).
    ASSERT_EQ(FMOD_Studio_System_GetListenerAttributes(sys, 0, &a), FMOD_OK);
    EXPECT_EQ(a.velocity.x, 0.0f);
    // A new forward reaches the layer with the node's next update only.
    EXPECT_EQ(a.forward.z, 1.0f);
    // Moving the listener by one unit is what makes its node update, and with it the forward
    // stored earlier is sent.
    ASSERT_EQ(Run("L1:setVectorUp(0, 1, 0) L1:setLoc(11, 4, 0) tick()"), 0);
    FMOD_Studio_System_GetListenerAttributes(sys, 0, &a);
    // The stored (1, 0, 0) has replaced the default (0, 0, 1). It is perpendicular to the up axis,
    // so the layer takes it.
    EXPECT_EQ(a.forward.x, 1.0f);
    EXPECT_EQ(a.forward.z, 0.0f);
}

// Each refusal prints twice: first the layer's code with its text, then the binding's own account
// with the values it tried to send. The number in that account is the layer's index, so L1 appears
// as 0 and L2 as 1. The expected text is compared whole, line breaks included.
TEST_F(AudioLuaTest, ListenerFailuresPrintTheirOwnLines) {
    // L2 is fetched but stays inactive, which the weight check depends on. Its getWeight() still
    // answers 0.5, since the wrapper keeps the value even when the layer refuses it.
    ASSERT_EQ(Run("S = RUDOFMODStudioMgr.createSystem() L1 = S:getListener(1) L2 = S:getListener(2)"), 0);
    // An up axis along the forward one: the layer refuses the attributes.
    EXPECT_EQ(Printed("L1:setVectorUp(0, 0, 1) L1:setLoc(1, 2, 3) tick()"),
              "FMOD Error: 36 - The vectors passed in are not unit length, or perpendicular.\n"
              "Error in set sound listener: 0\n"
              "pos: 1.0,2.0,3.0\n"
              "up: 0.0,0.0,1.0\n"
              "fo: 0.0,0.0,1.0\n");
    // The weight of an inactive listener is still sent (and refused here).
    EXPECT_EQ(Printed("L2:setWeight(0.5) assert(L2:getWeight() == 0.5)"),
              "FMOD Error: 31 - An invalid parameter was passed to this function.\n"
              "Error in set sound listener weight: 1, 0.50\n");
    // A listener made by "new" never calls the layer.
    EXPECT_EQ(Printed("local l = RUDOFMODStudioListener.new() l:setWeight(0.25) l:setLoc(1, 1, 1) tick()\n"
                      "assert(l:getIndex() == -1 and not l:isActive() and l:getWeight() == 0.25)"),
              "");
}

TEST_F(AudioLuaTest, ArgumentDefaultsApplyWithoutTheLetterCheck) {
    // Done before the script, which needs RUDOLogMgr by name.
    RegisterCoreClasses();
    // With the letter check off, a missing argument reaches the method, which fills in its
    // default. Most setters are first given another value so that the default shows: a bus at 0.5
    // goes to 1 after setFaderLevel(). For "Speed", 1 is the setter's default and differs from the
    // parameter's own default of 2. setProperty() changes property 0 to 1, and a description asked
    // for without an index is number 0, "Speed".
    ASSERT_EQ(Run("RUDOLogMgr.setTypeCheckLuaParams(false)\n"
                  "S = RUDOFMODStudioMgr.createSystem() S:loadBankFile(BANK, true)\n"
                  "assert(S:getListener() == S:getListener(1))\n"
                  "S:setNumListeners(3) S:setNumListeners() assert(S:getNumListeners() == 1)\n"
                  "S:setUnitsToMeters(0.5) S:setUnitsToMeters()\n"
                  "local bus = S:getBus('bus:/sfx') bus:setVolume(0.5) bus:setFaderLevel() assert(bus:getVolume() == 1)\n"
                  "bus:setMute() assert(bus:isMute()) bus:setMute(false) assert(not bus:isMute())\n"
                  "bus:setPaused() assert(bus:isPaused()) bus:setPaused(false)\n"
                  "local vca = S:getVCA('vca:/all') vca:setVolume(0.2) vca:setFaderLevel() assert(vca:getFaderLevel() == 1)\n"
                  "S:setMasterVolume(0.5) S:setMasterVolume() assert(S:getMasterVolume() == 1)\n"
                  "local i = S:getEvent('event:/props'):createInstance()\n"
                  "i:setVolume(0.5) i:setVolume() assert(i:getVolume() == 1)\n"
                  "i:setPitch(2) i:setPitch() assert(i:getPitch() == 1)\n"
                  "i:setProperty(4) assert(i:getProperty(4) == 1) i:setProperty() assert(i:getProperty(0) == 1)\n"
                  "i:setParameterByName('Speed') assert(i:getParameterByName('Speed') == 1)\n"
                  "i:setTimelinePosition() assert(i:getTimelinePosition() == 1)\n"
                  "i:pause() assert(i:isPaused()) i:pause(false) assert(not i:isPaused())\n"
                  "local name = i:getDescription():getParameterDescriptionByIndex() assert(name == 'Speed')\n"
                  "local l = S:getListener() l:setWeight(0.5) l:setWeight() assert(l:getWeight() == 1)"),
              0);
    // Read from the C++ object at the head of the list, which is the one system this test made.
    // The script set 0.5 first, so 1 comes from the missing argument.
    EXPECT_EQ(RUDOFMODStudioMgr::Get()->mSystems.head->owner->mUnitsToMeters, 1.0f);
}

// ---------------------------------------------------------------------------
// Banks

TEST_F(AudioLuaTest, BanksInAMountedZipLoadBlockingAndNotAndBrokenOnesChangeNothing) {
    // One good image gives all the variants, so each broken bank differs from it in a single known
    // way.
    const std::vector<uint8_t> good = studiobank::Write(TestBank());
    std::vector<uint8_t> corrupt = good;
    // Changing the first byte is enough for the bank not to be recognised, which gives code 19.
    corrupt[0] = 'X';
    // The first two thirds are kept, so 900 bytes would become 600. The start is intact and the
    // load gets further than with the corrupt bank before failing with code 13.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() * 2 / 3);
    jbtest::WriteFileBytes(dir.file("corrupt.bank"), corrupt);
    jbtest::WriteFileBytes(dir.file("truncated.bank"), truncated);
    const std::string zip = dir.file("sound.zip");
    // The first argument is the archive and the rest are files to pack. Each is stored under
    // banks/ by its last path part, so the temporary folder does not end up in the archive.
    ASSERT_EQ(jbtest::RunPythonCode("import sys, zipfile\n"
                                    "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                    "    for name in sys.argv[2:]:\n"
                                    "        z.write(name, 'banks/' + name.split('/')[-1])\n",
                                    {zip, dir.file("test.bank"), dir.file("corrupt.bank"), dir.file("truncated.bank")}),
              0);
    const std::string mount = dir.file("mnt");
    // From here on, paths below `mount` are answered from the archive, so the loads below go
    // through the virtual file system.
    ASSERT_TRUE(JBFileSys::MountVirtualDirectory(mount.c_str(), zip.c_str()));
    SetGlobal("ROOT", mount + "/banks");
    // With true the call returns a finished bank; without it the bank is still LOADING. Each load
    // has a system of its own, because one system refuses the same bank twice. An ID text has 38
    // characters: 32 hex digits, 4 dashes and 2 braces.
    ASSERT_EQ(Run("S = RUDOFMODStudioMgr.createSystem() T = RUDOFMODStudioMgr.createSystem()\n"
                  "B = S:loadBankFile(ROOT .. '/test.bank', true)\n"
                  "assert(B:getLoadingState() == RUDOFMODStudioBank.LOADING_STATE_LOADED and B:isValid())\n"
                  "assert(B:getEventCount() == 8 and B:getBusCount() == 2 and B:getVCACount() == 1)\n"
                  "assert(S:getBankCount() == 1)\n"
                  "local id, path = B:getStringInfo(0) assert(path == 'bank:/Test' and #id == 38)\n"
                  "NB = T:loadBankFile(ROOT .. '/test.bank')\n"
                  "assert(NB:getLoadingState() == RUDOFMODStudioBank.LOADING_STATE_LOADING)"),
              0);
    // The wait is bounded: up to 1000 rounds of 2 ms and a tick each. The assert after it fails
    // both for a bank still loading and for one that ended in an error. Looking up an event then
    // shows that the contents are usable and not just the state.
    ASSERT_EQ(Run("for i = 1, 1000 do if NB:getLoadingState() ~= RUDOFMODStudioBank.LOADING_STATE_LOADING then break end\n"
                  "  os.execute('sleep 0.002') tick() end\n"
                  "assert(NB:getLoadingState() == RUDOFMODStudioBank.LOADING_STATE_LOADED)\n"
                  "assert(T:getEvent('event:/ogg'))"),
              0);
    // All four run against S, which already holds the good bank. The last case is therefore a
    // healthy file that is refused as a duplicate.
    struct Case {
        const char* file;
        const char* line;  // then the file and the script line that asked
    } cases[] = {
        {"corrupt.bank", "FMOD Error: 19 - Unsupported file or audio format."},
        {"truncated.bank", "FMOD Error: 13 - Error loading file."},
        {"missing.bank", "FMOD Error: 18 - File not found."},
        {"test.bank", "FMOD Error: 70 - The specified bank has already been loaded."},
    };
    for (const Case& c : cases) {
        SetGlobal("FILE", c.file);
        EXPECT_EQ(Printed("N = select('#', S:loadBankFile(ROOT .. '/' .. FILE, true))"),
                  std::string(c.line) + " (bank file \"" + mount + "/banks/" + c.file + "\", asked at test:1)\n")
            << c.file;
        EXPECT_EQ(Number("return N"), 0) << c.file;
        // The count stays at 1: a failed load adds no bank, and the refused duplicate does not
        // remove the one loaded first.
        EXPECT_EQ(Number("return S:getBankCount()"), 1) << c.file;
    }
    JBFileSys::MountVirtualDirectory(mount.c_str(), nullptr);
}

TEST_F(AudioLuaTest, ARelativeBankPathIsKeptAbsoluteForTheLoader) {
    // The working directory belongs to the whole process, so it is remembered here and put back at
    // the end.
    const std::string before = JBFileSys::GetCurrentPath();
    ASSERT_TRUE(JBFileSys::SetWorkingDirectory(dir.path().c_str()));
    // No second argument means a load in the background, which leaves time for the directory to
    // change underneath it.
    ASSERT_EQ(Run("S = RUDOFMODStudioMgr.createSystem() B = S:loadBankFile('test.bank')"), 0);
    // The working directory changes before the loader opens the file.
    JBFileSys::SetWorkingDirectory("/");
    // If the path had been kept relative, the loader would look for it under "/", and the bank
    // would end in an error state instead of LOADED.
    ASSERT_EQ(Run("for i = 1, 1000 do if B:getLoadingState() ~= RUDOFMODStudioBank.LOADING_STATE_LOADING then break end\n"
                  "  os.execute('sleep 0.002') tick() end\n"
                  "assert(B:getLoadingState() == RUDOFMODStudioBank.LOADING_STATE_LOADED)"),
              0);
    Eval("return B");
    // The pointer stays good after the pop because the global B still refers to the wrapper.
    RUDOFMODStudioBank* bank = RUDOLuaState(L).GetLuaObject<RUDOFMODStudioBank>(-1, false);
    lua_pop(L, 1);
    ASSERT_NE(bank, nullptr);
    // The stored path is the working directory at the time of the call joined with the name the
    // script gave.
    EXPECT_EQ(bank->mPath, dir.file("test.bank"));
    JBFileSys::SetWorkingDirectory(before.c_str());
}

// The static callbacks are called directly, without a system or a loader, so each answer can be
// checked one at a time.
TEST_F(AudioLuaTest, BankFileCallbacksAnswerTheEndAndFailedSeeks) {
    std::vector<uint8_t> bytes(100);
    // Each byte holds its own offset, so a value read back tells where in the file it came from.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    jbtest::WriteFileBytes(dir.file("small.bin"), bytes);
    RUDOFMODStudioBank bank;
    bank.mPath = dir.file("small.bin");
    // Starts at a value the file does not have, so the 100 checked below must have been written by
    // FileOpen.
    unsigned size = 7;
    void* handle = nullptr;
    // The name argument is not used: the file opened is the one in the bank's mPath.
    ASSERT_EQ(RUDOFMODStudioBank::FileOpen("ignored", &size, &handle, &bank), FMOD_OK);
    EXPECT_EQ(size, 100u);
    uint8_t buffer[200];
    unsigned got = 99;
    // The reads walk along the file: 60 bytes, then the 40 left, which is still FMOD_OK because
    // the request was met in full. After a seek to 90, asking for 50 yields 10 and end of file.
    // The loader thus gets the short count and the code together.
    EXPECT_EQ(RUDOFMODStudioBank::FileRead(handle, buffer, 60, &got, &bank), FMOD_OK);
    EXPECT_EQ(got, 60u);
    EXPECT_EQ(RUDOFMODStudioBank::FileRead(handle, buffer, 40, &got, &bank), FMOD_OK);  // exactly what remains
    EXPECT_EQ(RUDOFMODStudioBank::FileSeek(handle, 90, &bank), FMOD_OK);
    EXPECT_EQ(RUDOFMODStudioBank::FileRead(handle, buffer, 50, &got, &bank), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(got, 10u);
    // Byte 90 first shows that the seek moved the position and that the partial data was delivered
    // despite the end-of-file code.
    EXPECT_EQ(buffer[0], 90);
    // A seek the file cannot make is told, not taken for success.
    EXPECT_EQ(RUDOFMODStudioBank::FileSeek(handle, 0xFFFFFFF0u, &bank), FMOD_ERR_FILE_COULDNOTSEEK);
    EXPECT_EQ(RUDOFMODStudioBank::FileClose(handle, &bank), FMOD_OK);
    // A missing file: 18, the outputs untouched.
    bank.mPath = dir.file("none.bin");
    // Both outputs get recognisable values, the handle being the address of `size`, so that any
    // write by the failing open would show.
    size = 7;
    handle = &size;
    EXPECT_EQ(RUDOFMODStudioBank::FileOpen("ignored", &size, &handle, &bank), FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(handle, &size);
}

// ---------------------------------------------------------------------------
// Events

TEST_F(AudioLuaTest, LookupsGiveOneWrapperPerObject) {
    // Equality in Lua compares wrappers, so the same object must give the same wrapper by path, by
    // ID and through its instances. Two instances of one event do differ, and they are listed in
    // creation order. The parameter's ID comes as two numbers, matching what getParameterID
    // returns. Setting "Speed" to 20 reads back as 10, its maximum. A wrapper made by `new` gives
    // no path and is not valid.
    ASSERT_EQ(Run("S = RUDOFMODStudioMgr.createSystem() B = S:loadBankFile(BANK, true)\n"
                  "local e = S:getEvent('event:/a') assert(e == S:getEvent('event:/a'))\n"
                  "assert(S:getEventByID(e:getID()) == e and e:getPath() == 'event:/a')\n"
                  "local id = S:lookupID('event:/space') assert(#id == 38 and S:lookupPath(id) == 'event:/space')\n"
                  "assert(S:getBus('bus:/sfx') == S:getBusByID(S:getBus('bus:/sfx'):getID()))\n"
                  "assert(S:getVCA('vca:/all'):getPath() == 'vca:/all')\n"
                  "assert(select('#', S:getEvent('event:/none')) == 0)\n"
                  "local i1, i2 = e:createInstance(), e:createInstance() assert(i1 ~= i2)\n"
                  "local l1, l2 = e:getInstanceList() assert(l1 == i1 and l2 == i2 and e:getInstanceCount() == 2)\n"
                  "assert(i1:getDescription() == e)\n"
                  "local p = S:getEvent('event:/props')\n"
                  "assert(p:getUserProperty('count') == 7 and p:getUserProperty('flag') == true)\n"
                  "assert(p:getUserProperty('ratio') == 0.25 and p:getUserPropertyByIndex(3) == 'hello')\n"
                  "local name, d1, d2, mn, mx, def, ty = p:getParameterDescriptionByIndex(0)\n"
                  "assert(name == 'Speed' and mn == 0 and mx == 10 and def == 2 and ty == 0)\n"
                  "local a, b = p:getParameterID('Speed') assert(a == d1 and b == d2)\n"
                  "local pi = p:createInstance() pi:setParameterByID(d1, d2, 20) assert(pi:getParameterByName('Speed') == 10)\n"
                  "assert(select('#', RUDOFMODStudioEventDescription.new():getPath()) == 0)\n"
                  "assert(not RUDOFMODStudioBank.new():isValid() and B:isValid())"),
              0);
    // The same failed lookup as above, now for its text: the kind of thing asked for, the name and
    // the script position.
    EXPECT_EQ(Printed("assert(select('#', S:getEvent('event:/none')) == 0)"),
              "FMOD Error: 74 - The requested event, parameter, bus or vca could not be found. (event "
              "\"event:/none\", asked at test:1)\n");
    // A malformed ID is refused as text with code 31, before it can be a search that finds nothing
    // (74).
    EXPECT_EQ(Printed("assert(select('#', S:getEventByID('{nope}')) == 0)"),
              "FMOD Error: 31 - An invalid parameter was passed to this function. (ID text \"{nope}\", asked at "
              "test:1)\n");
}

TEST_F(AudioLuaTest, CommandCaptureLogsTheSystemsCallsAndCpuUsageIsAFreshTable) {
    // The capture path is absolute, inside the test's own folder.
    SetGlobal("LOG", dir.file("commands.txt"));
    // The capture starts after the bank has loaded, so the load is not in the log. Both ticks come
    // before setVolume, which fixes the order of the lines expected below. Usage is asked for
    // after the capture has stopped; its two tables must be distinct, so a script may keep or
    // change one. The mixing time is above zero because two blocks were mixed.
    ASSERT_EQ(Run("S = RUDOFMODStudioMgr.createSystem() S:loadBankFile(BANK, true) S:startCommandCapture(LOG)\n"
                  "local i = S:getEvent('event:/a'):createInstance() i:start() tick(2) i:setVolume(0.5)\n"
                  "S:stopCommandCapture()\n"
                  "local u, v = S:getCPUUsage(), S:getCPUUsage() assert(u ~= v)\n"
                  "local n = 0 for k, x in pairs(u) do n = n + 1 assert(type(x) == 'number') end assert(n == 5)\n"
                  "assert(u.dsp > 0 and u.stream == 0 and u.geometry == 0 and u.update >= 0 and u.studio >= 0)"),
              0);
    // Read after stopCommandCapture, when the file is complete.
    std::ifstream in(dir.file("commands.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The binding's own calls included: finding the new instance's wrapper.
    const std::vector<std::string> want = {
        "studio command capture 1",  "System_GetEvent",         "EventDescription_CreateInstance",
        "EventInstance_GetUserData", "EventInstance_SetUserData", "EventInstance_Start",
        "System_Update",             "System_Update",           "EventInstance_SetVolume",
        "System_StopCommandCapture"};
    // The whole list is compared, so an extra layer call added to the binding fails here just as a
    // missing one does.
    EXPECT_EQ(lines, want);
    // A second stop finds no capture running, and the layer's answer is printed as it stands.
    EXPECT_EQ(Printed("S:stopCommandCapture()"),
              "FMOD Error: 67 - This command failed because System::init or System::setDriver was not called.\n");
}

TEST_F(AudioLuaTest, InstancesSendTheirWorldPlacementAsTheirAttributes) {
    // The instance itself is not moved; it gets its placement through its parent. (4, 0, 10) at
    // 0.5 units to the metre arrives as (2, 0, 5).
    ASSERT_EQ(Run("S = RUDOFMODStudioMgr.createSystem() S:loadBankFile(BANK, true)\n"
                  "I = S:getEvent('event:/space'):createInstance()\n"
                  "P = RUDOTransform.new() I:setParent(P) S:setUnitsToMeters(0.5)\n"
                  "P:setLoc(4, 0, 10) tick()"),
              0);
    RUDOFMODStudioEventInstance* inst = nullptr;
    {
        Eval("return I");
        inst = RUDOLuaState(L).GetLuaObject<RUDOFMODStudioEventInstance>(-1, false);
        lua_pop(L, 1);
    }
    ASSERT_NE(inst, nullptr);
    // The moves add up from case to case. The first repeats the setup's placement, the second
    // moves the parent to (2, 0, 5), sent as (1, 0, 2.5), and the later ones turn or scale it
    // there. The position must therefore stay the same in the last three.
    struct Case {
        const char* move;
        FMOD_VECTOR position, up, forward;
    } cases[] = {
        {"", {2, 0, 5}, {0, 1, 0}, {0, 0, 1}},
        {"P:setLoc(2, 0, 5)", {1, 0, 2.5f}, {0, 1, 0}, {0, 0, 1}},
        // Turned so that local Y points along world -X.
        {"P:setRot(0, 0, 90)", {1, 0, 2.5f}, {-1, 0, 0}, {0, 0, 1}},
        // Scaled: still unit axes.
        {"P:setRot(0, 0, 0) P:setScl(3, 3, 3)", {1, 0, 2.5f}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        // The tick sends the new placement; without it the layer would still hold the previous
        // case's attributes.
        ASSERT_EQ(Run((std::string(c.move) + " tick()").c_str()), 0) << c.move;
        FMOD_3D_ATTRIBUTES a{};
        // Asks the layer what it was given for this instance, rather than the wrapper what it
        // believes it sent.
        ASSERT_TRUE(StudioTest_GetInstanceAttributes(inst->mEventInstance, &a)) << c.move;
        const FMOD_VECTOR* got[] = {&a.position, &a.up, &a.forward};
        const FMOD_VECTOR* want[] = {&c.position, &c.up, &c.forward};
        for (int k = 0; k < 3; ++k) {
            // Rotation and normalising leave small rounding errors, so the comparison allows 1e-5
            // instead of asking for equality.
            EXPECT_NEAR(got[k]->x, want[k]->x, 1e-5) << c.move << " vector " << k;
            EXPECT_NEAR(got[k]->y, want[k]->y, 1e-5) << c.move << " vector " << k;
            EXPECT_NEAR(got[k]->z, want[k]->z, 1e-5) << c.move << " vector " << k;
        }
        // Zero is sent even though the parent jumped between ticks, so no speed is worked out from
        // the movement.
        EXPECT_EQ(a.velocity.x, 0.0f);
    }
    // A zero scale on the forward axis sends a zero forward (the layer refuses it, unreported).
    EXPECT_EQ(Printed("P:setScl(1, 1, 0) tick()"), "");
}

TEST_F(AudioLuaTest, StopAtOnceSilencesAndStopWithFadeRampsDown) {
    // Three ticks bring the instance to PLAYING with sound in the capture, so the silence that
    // follows is known to come from the stop.
    ASSERT_EQ(Run("S = RUDOFMODStudioMgr.createSystem() S:loadBankFile(BANK, true)\n"
                  "I = S:getEvent('event:/a'):createInstance() assert(I:start() == true) tick(3)\n"
                  "assert(I:getPlaybackState() == RUDOFMODStudioEventInstance.PLAYBACK_PLAYING)"),
              0);
    FMOD_STUDIO_SYSTEM* sys = Layer();
    // Drops the three audible blocks; the next take then holds just the tick after the stop.
    StudioTest_TakeCapture(sys);
    ASSERT_EQ(Run("assert(I:stop() == true)\n"
                  "assert(I:getPlaybackState() == RUDOFMODStudioEventInstance.PLAYBACK_STOPPED) tick()"),
              0);
    // Exact zero is right here: a stop without fade leaves no tail, not even a quiet one.
    EXPECT_EQ(Rms(StudioTest_TakeCapture(sys)), 0.0);
    ASSERT_EQ(Run("I:start() tick(3)"), 0);
    // The level at full volume, measured over the three blocks, is the ceiling for the first
    // fading block.
    const double playing = Rms(StudioTest_TakeCapture(sys));
    // With true the instance first reports STOPPING, and it goes on sounding while the fade runs.
    ASSERT_EQ(Run("I:stop(true) assert(I:getPlaybackState() == RUDOFMODStudioEventInstance.PLAYBACK_STOPPING)"), 0);
    // Six blocks of 800 frames are 4800 frames, which is 100 ms at 48 kHz.
    ASSERT_EQ(Run("tick(6)"), 0);
    const std::vector<float> fading = StudioTest_TakeCapture(sys);
    // 100 ms of fade over six blocks: each quieter than the one before.
    double last = playing * 1.01;
    // A block is 1600 floats, 800 stereo frames. The first limit has 1% to spare because a block
    // holds 7.33 cycles of the 440 Hz tone, so its level shifts a little with the phase. Above
    // zero in all six means the fade does not end early.
    for (int block = 0; block < 6; ++block) {
        const double rms = Rms(fading, block * 1600, (block + 1) * 1600);
        EXPECT_LT(rms, last) << block;
        EXPECT_GT(rms, 0.0) << block;
        last = rms;
    }
    // One tick beyond the fade brings the state to STOPPED, and that block must be fully silent.
    ASSERT_EQ(Run("tick() assert(I:getPlaybackState() == RUDOFMODStudioEventInstance.PLAYBACK_STOPPED)"), 0);
    EXPECT_EQ(Rms(StudioTest_TakeCapture(sys)), 0.0);
}

TEST_F(AudioLuaTest, AnInstanceMadeByNewAnswersWithTheInvalidHandleCode) {
    // Without a layer handle these three return no value and print nothing.
    EXPECT_EQ(Printed("local i = RUDOFMODStudioEventInstance.new()\n"
                      "assert(select('#', i:start()) == 0 and select('#', i:stop()) == 0)\n"
                      "assert(select('#', i:getDescription()) == 0)"),
              "");
    // The getter does print, with the invalid handle code, and still returns no value.
    EXPECT_EQ(Printed("local i = RUDOFMODStudioEventInstance.new() assert(select('#', i:getVolume()) == 0)"),
              "FMOD Error: 30 - An invalid object handle was used.\n");
    // Here a value does come back: false, with the error printed. A script comparing it with a
    // PLAYBACK_ constant simply gets no match.
    EXPECT_EQ(Printed("local i = RUDOFMODStudioEventInstance.new() assert(i:getPlaybackState() == false)"),
              "FMOD Error: 30 - An invalid object handle was used.\n");
    // Released by the script, then again by the collected wrapper: quiet.
    EXPECT_EQ(Printed("S = RUDOFMODStudioMgr.createSystem() S:loadBankFile(BANK, true)\n"
                      "local i = S:getEvent('event:/a'):createInstance() assert(i:release() == true)\n"
                      "tick() i = nil collectgarbage() collectgarbage() tick()"),
              "");
}

TEST_F(AudioLuaTest, LoudnessFollowsVolumesBusesVcasAndListenerDistance) {
    // play() runs four blocks and then stops at once, so no tail reaches the next case and each
    // start begins at the tone's first sample. That is why all the sources below have offset 0.
    ASSERT_EQ(Run("S = RUDOFMODStudioMgr.createSystem() S:loadBankFile(BANK, true)\n"
                  "A = S:getEvent('event:/a'):createInstance() SP = S:getEvent('event:/space'):createInstance()\n"
                  "SFX = S:getBus('bus:/sfx') ALL = S:getVCA('vca:/all') L = S:getListener(1)\n"
                  "function play(i) i:start() tick(4) i:stop() end"),
              0);
    FMOD_STUDIO_SYSTEM* sys = Layer();
    // Clears what the setup may have captured.
    StudioTest_TakeCapture(sys);
    // The capture of `action` alone, after `setup` ran (and ticked) unheard.
    auto take = [&](const char* action, const char* setup = "") {
        // The setup runs first and its sound is thrown away, so a tick used to move the listener
        // does not lengthen the capture.
        EXPECT_EQ(Run(setup), 0) << setup;
        StudioTest_TakeCapture(sys);
        EXPECT_EQ(Run(action), 0) << action;
        return StudioTest_TakeCapture(sys);
    };
    // A 3D source straight ahead is split evenly by power, which gives each side cos 45°, about
    // 0.707. The 2D cases use the full gain on both sides.
    const double side = std::cos(M_PI / 4);
    // The entries are evaluated from top to bottom, and the first six put back whatever they
    // changed, so each starts from full volume. At distance 8 with minimum 2, the inverse rolloff
    // gives 2 / 8 = 0.25, or 0.177 a side. Distance 1 is inside the minimum and loses nothing,
    // while 25 is past the maximum of 20 and must be silent. The muted bus also has no sources.
    std::vector<MixCase> cases = {
        {"full", take("play(A)"), {{"tone_a.wav", 0, 1, 1}}},
        {"event volume", take("A:setVolume(0.5) play(A) A:setVolume(1)"), {{"tone_a.wav", 0, 0.5, 0.5}}},
        {"bus volume", take("SFX:setVolume(0.5) play(A) SFX:setFaderLevel(1)"), {{"tone_a.wav", 0, 0.5, 0.5}}},
        {"vca volume", take("ALL:setFaderLevel(0.25) play(A) ALL:setVolume(1)"), {{"tone_a.wav", 0, 0.25, 0.25}}},
        {"muted bus", take("SFX:setMute() play(A) SFX:setMute(false)"), {}},
        {"master volume", take("S:setMasterVolume(0.5) play(A) S:setMasterVolume(1)"), {{"tone_a.wav", 0, 0.5, 0.5}}},
        // The listener moves away from an event at the origin: 8 units, minimum 2, inverse.
        {"listener at 8", take("play(SP)", "L:setLoc(0, 0, -8) tick()"), {{"tone_a.wav", 0, 0.25 * side, 0.25 * side}}},
        {"listener at 1", take("play(SP)", "L:setLoc(0, 0, -1) tick()"), {{"tone_a.wav", 0, side, side}}},
        {"listener beyond the maximum", take("play(SP)", "L:setLoc(0, 0, -25) tick()"), {}},
    };
    // Four ticks of 800 stereo frames are 6400 floats. Another length would mean that sound from
    // outside the case was captured or some was lost.
    for (const MixCase& c : cases) EXPECT_EQ(c.capture.size(), 4u * 1600) << c.name;
    const std::string report = CheckMixWithNumpy(cases, dir);
    // Asks for an "ok" line by name, so a case that the script left out fails too, even when its
    // exit status was 0.
    for (const MixCase& c : cases) EXPECT_NE(report.find("ok " + c.name + "\n"), std::string::npos) << report;
}

}  // namespace
