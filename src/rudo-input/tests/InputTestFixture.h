// The Lua runtime fixture with the input classes registered and the
// desktop's device 0 built as the host builds it; the manager runs on a
// clock the test sets. Scripts log what callbacks see into the global "log".
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rudo-input/RUDOButtonSensor.h"
#include "rudo-input/RUDOInputLuaClasses.h"
#include "rudo-input/RUDOInputMgr.h"
#include "rudo-input/RUDOKeyboardSensor.h"
#include "rudo-input/RUDOPointerSensor.h"
#include "rudo-input/RUDOWheelSensor.h"
#include "rudo-input/RUDOTouchSensor.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"

class InputTest : public RudoLuaTest {
public:
    static std::string Hex(const std::vector<uint8_t>& bytes) {
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        for (uint8_t b : bytes) {
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        return hex;
    }

protected:
    // Sensor slots of device 0.
    enum : uint8_t { KEYBOARD = 0, POINTER_RELATIVE, POINTER, MOUSE_LEFT, MOUSE_MIDDLE, MOUSE_RIGHT, WHEEL, TOUCH = 8 };

    static double& Clock() {
        static double now = 1000.0;
        return now;
    }

    void SetUp() override {
        RudoLuaTest::SetUp();
        Clock() = 1000.0;
        input = RUDOInputMgr::Affirm();
        input->SetClock([] { return Clock(); });
        RUDOInputRegisterLuaClasses();
        input->SetConfigurationName("SDL");
        input->ReserveDevices(9);
        input->SetDevice(0, "device");
        input->ReserveSensors(0, 9);
        input->SetSensor<RUDOKeyboardSensor>(0, KEYBOARD, "keyboard");
        input->SetSensor<RUDOPointerSensor>(0, POINTER_RELATIVE, "pointerRelative");
        input->SetSensor<RUDOPointerSensor>(0, POINTER, "pointer");
        input->SetSensor<RUDOButtonSensor>(0, MOUSE_LEFT, "mouseLeft");
        input->SetSensor<RUDOButtonSensor>(0, MOUSE_MIDDLE, "mouseMiddle");
        input->SetSensor<RUDOButtonSensor>(0, MOUSE_RIGHT, "mouseRight");
        input->SetSensor<RUDOWheelSensor>(0, WHEEL, "mouseWheel");
        input->SetSensor<RUDOTouchSensor>(0, TOUCH, "touch");
        ASSERT_EQ(
            Run("log = {}\n"
                "function note(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) "
                "end log[#log + 1] = table.concat(t, ',') end\n"
                "d = RUDOInputMgr.device"),
            0);
    }

    // The value a chunk returns, as text ("nil" for none); unlike the base
    // fixture's, it leaves nothing on the stack.
    std::string Eval(const char* code) {
        std::string wrapped = std::string("return tostring((function() ") + code + " end)())";
        if (luaL_loadbuffer(L, wrapped.c_str(), wrapped.size(), "=test") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "<error: " + error + ">";
        }
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
    }
    // What the callbacks noted since the last call, one entry per line.
    std::string TakeLog() {
        std::string out = Eval("local s = table.concat(log, '\\n') log = {} return s");
        return out;
    }

    // Every byte of a stream, its cursor kept.
    static std::vector<uint8_t> Bytes(JBStream& stream) {
        std::vector<uint8_t> bytes(stream.GetLength());
        const uint64_t cursor = stream.GetCursor();
        stream.SetCursor(0);
        if (!bytes.empty()) stream.ReadBytes(bytes.data(), bytes.size());
        stream.SetCursor(cursor);
        return bytes;
    }

    RUDOInputMgr* input = nullptr;
};
