// The host's joystick calls: start-up publishes the manager, and the
// per-pump update turns a pad plugged in into input device 1.
#include <SDL2/SDL.h>

#include <cstdlib>

#include "kesp-host/KESPHostJoysticks.h"
#include "rudo-input/tests/InputTestFixture.h"
#include "rudo-joystick/RUDOJoystickManagerSDL.h"

class HostJoysticks : public InputTest {
protected:
    void SetUp() override {
        // SDL reads this variable when its video subsystem starts, so it is set before the base
        // set-up runs.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        InputTest::SetUp();
    }
    // Detaching index 0 each time works because the remaining devices move down one place after a
    // removal.
    void TearDown() override {
        while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
        InputTest::TearDown();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC);
    }
};

TEST_F(HostJoysticks, StartUpAndPumpBringAPadToTheScripts) {
    KESPHostUpdateJoysticks();  // before start-up: nothing to poll
    KESPHostCreateJoystickManager();
    // Checked between creation and start: the Lua class must be reachable before the joysticks are
    // started.
    EXPECT_EQ(Eval("return RUDOJoystickManagerSDL.getClassName()"), "RUDOJoystickManagerSDL");
    KESPHostStartJoysticks();
    // SDL_QUERY reads the event state without changing it.
    ASSERT_EQ(SDL_JoystickEventState(SDL_QUERY), SDL_IGNORE) << "the manager polls";
    // Installed before the pad is attached, so that its arrival is logged.
    ASSERT_EQ(Run("RUDOJoystickManagerSDL.setJoystickDeviceCallback(function(what, j) note(what, j:getName()) end)"),
              0);

    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.nbuttons = 2;
    desc.name = "host pad";
    // The attach returns a device index, or a negative number on failure; the update below reports
    // the pad to Lua.
    ASSERT_GE(SDL_JoystickAttachVirtualEx(&desc), 0) << SDL_GetError();
    KESPHostUpdateJoysticks();
    EXPECT_EQ(TakeLog(), "add,host pad");
    ASSERT_NE(input->GetDevice(1), nullptr);
    EXPECT_EQ(input->GetDevice(1)->mName, "host pad");
    EXPECT_EQ(RUDOJoystickManagerSDL::Get()->GetPoolSize(), 7u);
}
