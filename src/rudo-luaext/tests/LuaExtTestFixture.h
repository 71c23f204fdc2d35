// A context with an open Lua runtime and the script extension modules
// opened as at start-up, plus a runner for test chunks written in Lua.
#pragma once

#include <string>

#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-luaext/KESPLuaExtensions.h"

class LuaExtTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        KESPOpenLuaExtensions();
        ASSERT_EQ(Lua(kPrelude), "");
    }

    // Runs a chunk; "" when it ran through, else its error message.
    std::string Lua(const std::string& code) {
        int top = lua_gettop(L);
        std::string error;
        if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            const char* message = lua_tostring(L, -1);
            error = message ? message : "(error without a message)";
        }
        lua_settop(L, top);
        return error;
    }

    // Runs a chunk that returns a string.
    std::string LuaString(const std::string& code) {
        int top = lua_gettop(L);
        std::string result;
        if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
        } else if (const char* s = lua_tostring(L, -1)) {
            size_t len = lua_objlen(L, -1);
            result.assign(s, len);
        }
        lua_settop(L, top);
        return result;
    }

    // Helpers every chunk can use: eq(got, want, what), raises(text, f, ...)
    // (the error message must contain text, plainly), hex(s).
    static constexpr const char* kPrelude = R"(
function eq(got, want, what)
  if got ~= want and not (got ~= got and want ~= want) then
    error((what or "value") .. ": got " .. tostring(got) .. ", want " .. tostring(want), 2)
  end
end
function raises(text, f, ...)
  local ok, err = pcall(f, ...)
  if ok then error("no error, wanted: " .. text, 2) end
  if not tostring(err):find(text, 1, true) then
    error("error '" .. tostring(err) .. "' does not contain '" .. text .. "'", 2)
  end
end
function hex(s)
  return (s:gsub(".", function(c) return string.format("%02x", c:byte()) end))
end
function unhex(h)
  return (h:gsub("%s", ""):gsub("..", function(b) return string.char(tonumber(b, 16)) end))
end
)";
};
