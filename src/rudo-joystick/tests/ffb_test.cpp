// The force-feedback sensor on a haptic stand-in (this machine has no
// haptic device): clamping, the choice of effect kind, updates of the
// running effect, stopping, and failures reported as false.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "rudo-input/tests/InputTestFixture.h"
#include "rudo-joystick/RUDOHapticCalls.h"
#include "rudo-joystick/RUDOJoystickFFBSensorSDL.h"
#include "rudo-joystick/RUDOJoystickLuaClasses.h"

namespace {

// A haptic device that plays what it supports and keeps a line per call.
struct FakeHaptic {
    unsigned int supported = 0;
    int axes = 0;
    bool failNew = false, failUpdate = false, failRun = false;
    // Counts up with each successful creation, so a replaced effect shows in the log under a new
    // id.
    int nextEffect = 0;
    bool closed = false;
    bool absent = false;  // opens nothing
    std::vector<std::string> calls;
    SDL_HapticEffect last = {};
    Uint16 lastSamples[4] = {};
};
// The table holds plain function pointers, so its lambdas cannot capture anything and reach the
// fake through this global.
FakeHaptic* gFake = nullptr;
// Never dereferenced: the sensor only tests it for null and passes it on, and the fake calls
// ignore it.
SDL_Haptic* const kHandle = reinterpret_cast<SDL_Haptic*>(0x1000);

// Puts the fields that matter for each effect kind into one line, so a test can compare a whole
// effect as text. It runs during the call, while the sample pointer of a custom effect still leads
// to that call's values.
std::string Describe(const SDL_HapticEffect& e) {
    char text[96];
    if (e.type == SDL_HAPTIC_LEFTRIGHT) {
        std::snprintf(text, sizeof(text), "leftright %u %u %u", e.leftright.large_magnitude,
                      e.leftright.small_magnitude, e.leftright.length);
    } else if (e.type == SDL_HAPTIC_CUSTOM) {
        std::snprintf(text, sizeof(text), "custom ch%u p%u n%u %u %u %u %u %u", e.custom.channels, e.custom.period,
                      e.custom.samples, e.custom.data[0], e.custom.data[1], e.custom.data[2], e.custom.data[3],
                      e.custom.length);
    } else if (e.type == SDL_HAPTIC_SINE) {
        std::snprintf(text, sizeof(text), "sine p%u %d %u", e.periodic.period, e.periodic.magnitude, e.periodic.length);
    } else {
        std::snprintf(text, sizeof(text), "type %u", e.type);
    }
    return text;
}

const RUDOHapticCalls kFake = {
    [](SDL_Joystick*) -> SDL_Haptic* { return gFake->absent ? nullptr : kHandle; },
    [](SDL_Haptic*) { return gFake->supported; },
    [](SDL_Haptic*) { return gFake->axes; },
    [](SDL_Haptic*, SDL_HapticEffect* e) {
        // Logged before the failure flag is looked at, so refused attempts show up as well.
        gFake->calls.push_back("new " + Describe(*e));
        if (gFake->failNew) return -1;
        return gFake->nextEffect++;
    },
    [](SDL_Haptic*, int id, SDL_HapticEffect* e) {
        gFake->calls.push_back("update " + std::to_string(id) + " " + Describe(*e));
        return gFake->failUpdate ? -1 : 0;
    },
    [](SDL_Haptic*, int id, Uint32 iterations) {
        gFake->calls.push_back("run " + std::to_string(id) + " x" + std::to_string(iterations));
        return gFake->failRun ? -1 : 0;
    },
    [](SDL_Haptic*, int id) { gFake->calls.push_back("destroy " + std::to_string(id)); },
    [](SDL_Haptic*) {
        gFake->calls.push_back("stopall");
        return 0;
    },
    [](SDL_Haptic*) { gFake->closed = true; },
};

// Empties the log as it joins it, so each check sees just the calls made since the last one. Some
// tests call it for the clearing alone and drop the result.
std::string Join(std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "; ") + l;
    lines.clear();
    return out;
}

}  // namespace

// Runs the sensor on the fake table, as the only sensor of a device named "pad". C++ code reaches
// it through ffb and scripts through the global f, so both ways in can be checked against one log
// of calls.
class ForceFeedback : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        gFake = &fake;
        // Has to come before OpenHaptic below, which goes through whichever table is installed at
        // that moment.
        RUDOHapticCalls::Install(&kFake);
        RUDOJoystickRegisterLuaClasses();
        input->SetDevice(1, "pad");
        input->ReserveSensors(1, 1);
        input->SetSensor<RUDOJoystickFFBSensorSDL>(1, 0, "FFB");
        ffb = static_cast<RUDOJoystickFFBSensorSDL*>(input->GetSensor(1, 0));
        // Any value but null will do: OpenHaptic turns null away, and the fake never looks at the
        // joystick.
        ASSERT_TRUE(ffb->OpenHaptic(reinterpret_cast<SDL_Joystick*>(0x2000)));
        ASSERT_EQ(Run("f = RUDOInputMgr.pad.FFB"), 0);
    }
    void TearDown() override {
        // Goes first because a sensor destroyed during it still calls StopAll and Close through
        // the installed table, and those fakes use gFake.
        InputTest::TearDown();
        RUDOHapticCalls::Install(nullptr);
        gFake = nullptr;
    }
    std::string Vibration() { return Eval("return table.concat({f:getVibration()}, ' ')"); }

    FakeHaptic fake;
    RUDOJoystickFFBSensorSDL* ffb = nullptr;
};

// Magnitudes are truncated, not rounded: 0.25 * 32767 is 8191.75 and is sent as 8191, and 0.001 is
// sent as 32. Sine is offered as well, and its absence from the log shows that left/right comes
// first.
TEST_F(ForceFeedback, MagnitudesAreClampedAndPlayLeftRight) {
    fake.supported = SDL_HAPTIC_LEFTRIGHT | SDL_HAPTIC_SINE;
    struct Case {
        float large, small;
        const char* played;  // what getVibration gives
        const char* effect;
    } cases[] = {
        {2, -1, "1 0", "leftright 32767 0"},
        {0.5f, 0.25f, "0.5 0.25", "leftright 16383 8191"},
        {NAN, 1, "0 1", "leftright 0 32767"},
        {1, 1, "1 1", "leftright 32767 32767"},
        {0.001f, 0, "0.0010000000474975 0", "leftright 32 0"},
    };
    bool first = true;
    for (const Case& c : cases) {
        EXPECT_TRUE(ffb->SetVibration(c.large, c.small)) << c.effect;
        EXPECT_EQ(Vibration(), c.played) << c.effect;
        const std::string infinite = " " + std::to_string(SDL_HAPTIC_INFINITY);
        // The first creates the effect; later ones update it in place.
        const std::string expected = first ? std::string("new ") + c.effect + infinite + "; run 0 x1"
                                           : std::string("update 0 ") + c.effect + infinite + "; run 0 x1";
        EXPECT_EQ(Join(fake.calls), expected);
        first = false;
    }
}

TEST_F(ForceFeedback, FromScripts) {
    fake.supported = SDL_HAPTIC_LEFTRIGHT;
    struct Case {
        const char* code;
        const char* result;
        const char* vibration;
    } cases[] = {
        {"return f:setVibration(2, -1)", "true", "1 0"},
        {"return f:setVibration(0.25, 0.5)", "true", "0.25 0.5"},
        {"return f:setVibration(0, 0)", "true", "0 0"},
        {"return f:setVibration(0, 0)", "true", "0 0"},  // nothing playing: still true
        {"return f:isSupported()", "true", "0 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Eval(c.code), c.result) << c.code;
        EXPECT_EQ(Vibration(), c.vibration) << c.code;
    }
    // Without arguments (type checking off, which refuses missing numbers):
    // full strength on both motors.
    JBLog::Current()->SetTypeCheckLuaParams(false);
    EXPECT_EQ(Eval("return f:setVibration()"), "true");
    JBLog::Current()->SetTypeCheckLuaParams(true);
    EXPECT_EQ(Vibration(), "1 1");
}

TEST_F(ForceFeedback, TwoZerosStopEverything) {
    fake.supported = SDL_HAPTIC_LEFTRIGHT;
    ASSERT_TRUE(ffb->SetVibration(1, 1));
    Join(fake.calls);
    // The -5 is clamped to 0 before the test for two zeros, so this counts as a stop.
    EXPECT_TRUE(ffb->SetVibration(0, -5));
    EXPECT_EQ(Join(fake.calls), "stopall; destroy 0");
    EXPECT_EQ(ffb->GetEffectID(), -1);
    // A repeated stop still reaches StopAll; only the destroy depends on there being an effect id.
    EXPECT_TRUE(ffb->SetVibration(0, 0));
    EXPECT_EQ(Join(fake.calls), "stopall") << "no effect to destroy";
    EXPECT_TRUE(ffb->SetVibration(0.5f, 0));
    // Compares just the first 20 characters, up to the large magnitude: 0.5 gives 16383.
    EXPECT_EQ(Join(fake.calls).substr(0, 20), "new leftright 16383 ") << "a new effect after a stop";
}

// 0.25 and 0.75 become 8191 and 24575. Three axes rule out the custom effect, so sine plays with
// the stronger value; a device that offers only constant force gets no effect call at all.
TEST_F(ForceFeedback, EffectKindFollowsWhatTheDeviceSupports) {
    const std::string inf = std::to_string(SDL_HAPTIC_INFINITY);
    struct Case {
        unsigned int supported;
        int axes;
        const char* calls;
        bool played;
    } cases[] = {
        {SDL_HAPTIC_CUSTOM | SDL_HAPTIC_SINE, 2, "new custom ch2 p10 n2 8191 24575 8191 24575 INF; run 0 x1", true},
        {SDL_HAPTIC_CUSTOM | SDL_HAPTIC_SINE, 3, "new sine p10 24575 INF; run 0 x1", true},
        {SDL_HAPTIC_SINE, 1, "new sine p10 24575 INF; run 0 x1", true},
        {SDL_HAPTIC_CONSTANT, 2, "", false},
    };
    for (const Case& c : cases) {
        fake.supported = c.supported;
        fake.axes = c.axes;
        fake.nextEffect = 0;
        // Drops the effect of the previous case, so each case begins with a creation instead of an
        // update; with nextEffect back at 0 its id is 0.
        ASSERT_TRUE(ffb->SetVibration(0, 0));
        Join(fake.calls);
        EXPECT_EQ(ffb->SetVibration(0.25f, 0.75f), c.played) << c.calls;
        std::string expected = c.calls;
        for (size_t at; (at = expected.find("INF")) != std::string::npos;) expected.replace(at, 3, inf);
        EXPECT_EQ(Join(fake.calls), expected);
        EXPECT_EQ(Vibration(), c.played ? "0.25 0.75" : "0 0");
    }
}

TEST_F(ForceFeedback, RefusalsAreReportedAsFalse) {
    fake.supported = SDL_HAPTIC_LEFTRIGHT | SDL_HAPTIC_SINE;
    ASSERT_TRUE(ffb->SetVibration(1, 0));
    Join(fake.calls);
    // The update is refused: the old effect goes and a new one is made.
    fake.failUpdate = true;
    EXPECT_TRUE(ffb->SetVibration(0, 1));
    const std::string inf = std::to_string(SDL_HAPTIC_INFINITY);
    EXPECT_EQ(Join(fake.calls),
              "update 0 leftright 0 32767 " + inf + "; destroy 0; new leftright 0 32767 " + inf + "; run 1 x1");
    EXPECT_EQ(ffb->GetEffectID(), 1);
    // Nothing can be created: every kind is tried, none plays.
    fake.failNew = true;
    // Updates are still refused too, so the left/right try destroys effect 1 and fails to create
    // another. The sine try then has no id to update and goes straight to a creation, which fails
    // as well.
    EXPECT_FALSE(ffb->SetVibration(0.5f, 0.5f));
    EXPECT_EQ(ffb->GetEffectID(), -1);
    EXPECT_EQ(Vibration(), "0 0");
    // Created but never run.
    fake.failNew = false;
    fake.failRun = true;
    // Left/right is created but its run is refused. The sine try finds that id, has its update
    // refused, destroys it and creates another, whose run is refused too.
    EXPECT_FALSE(ffb->SetVibration(0.5f, 0.5f));
    EXPECT_EQ(Vibration(), "0 0");
}

TEST_F(ForceFeedback, NoHapticDeviceMeansFalse) {
    // A sensor that goes stops its effects and closes its device.
    auto* gone = new RUDOJoystickFFBSensorSDL;
    gone->Retain();
    ASSERT_TRUE(gone->OpenHaptic(reinterpret_cast<SDL_Joystick*>(0x2000)));
    gone->Release();
    EXPECT_TRUE(fake.closed);
    // No effect was ever created, so there is no destroy line, and the fake's Close sets a flag
    // instead of writing to the log.
    EXPECT_EQ(Join(fake.calls), "stopall");

    fake.absent = true;
    // Puts a new sensor in slot 0, so the test goes on with bare instead of ffb and has scripts
    // look up f again.
    input->SetSensor<RUDOJoystickFFBSensorSDL>(1, 0, "FFB");
    auto* bare = static_cast<RUDOJoystickFFBSensorSDL*>(input->GetSensor(1, 0));
    EXPECT_FALSE(bare->OpenHaptic(reinterpret_cast<SDL_Joystick*>(0x2000)));
    EXPECT_FALSE(bare->SetVibration(1, 1));
    // Even a stop answers false here, because the check for a device comes before the case of two
    // zeros.
    EXPECT_FALSE(bare->SetVibration(0, 0));
    ASSERT_EQ(Run("f = RUDOInputMgr.pad.FFB"), 0);
    EXPECT_EQ(Eval("return tostring(f:isSupported()) .. ' ' .. tostring(f:setVibration(1, 1))"), "false false");
    EXPECT_EQ(Vibration(), "0 0");
}
