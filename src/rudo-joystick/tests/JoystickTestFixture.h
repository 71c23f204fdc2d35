// The input fixture with the joystick manager as the host starts it, over
// SDL's virtual joysticks and its dummy video driver. Scripts keep every
// instance the device callback sees in the global "pads", by name.
#pragma once

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rudo-input/tests/InputTestFixture.h"
#include "rudo-joystick/RUDOJoystickInstanceSDL.h"
#include "rudo-joystick/RUDOJoystickLuaClasses.h"
#include "rudo-joystick/RUDOJoystickManagerSDL.h"

class JoystickTest : public InputTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        InputTest::SetUp();
        RUDOJoystickManagerSDL::InitSubsystems();
        RUDOJoystickRegisterLuaClasses();
        manager = RUDOJoystickManagerSDL::Get();
        ASSERT_NE(manager, nullptr);
        manager->InitDeviceIdPool(1, 8);
        ASSERT_EQ(Run("pads = {}\n"
                      "RUDOJoystickManagerSDL.setJoystickDeviceCallback(function(what, j)\n"
                      "  pads[j:getName()] = j note(what, j:getName(), tostring(j:getInputDevice() ~= nil)) end)"),
                  0);
    }
    void TearDown() override {
        while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
        InputTest::TearDown();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC);
    }

    // A virtual pad plugged in; its SDL instance id.
    SDL_JoystickID Plug(const char* name, int axes, int buttons, int hats) {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        return SDL_JoystickGetDeviceInstanceID(index);
    }
    void Unplug(SDL_JoystickID id) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                return;
            }
        ADD_FAILURE() << "no pad " << id;
    }
    // The handle the manager opened.
    static SDL_Joystick* Handle(SDL_JoystickID id) { return SDL_JoystickFromInstanceID(id); }

    RUDOJoystickManagerSDL* manager = nullptr;
};
