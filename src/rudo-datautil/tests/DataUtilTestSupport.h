// What the data-utility tests share: a context with an open Lua runtime and
// this area's classes (and the script streams) published, a Lua value dump
// in a canonical text form, and capture of standard output.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-data/RUDOStreams.h"
#include "rudo-datautil/RUDOFourier.h"
#include "rudo-datautil/RUDOJsonParser.h"
#include "rudo-datautil/RUDOMath.h"
#include "rudo-datautil/RUDOParser.h"
#include "rudo-datautil/RUDOSimplexNoise.h"
#include "rudo-datautil/RUDOXmlParser.h"

class DataUtilTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RegisterCoreClasses();
        RUDORegisterLuaClasses<RUDOByteStream, RUDOFileStream, RUDOMemStream, RUDOFourier, RUDOMath, RUDOJsonParser,
                               RUDOParser, RUDOXmlParser, RUDORandom, RUDOSimplexNoise>();
        // A canonical text of a Lua value: tables with their keys sorted
        // (as strings, byte order), numbers with 17 digits, JSON_NULL as null.
        ASSERT_EQ(Run(R"(
function dump(v)
  local t = type(v)
  if t == "table" then
    local keys = {}
    for k in pairs(v) do keys[#keys + 1] = k end
    table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
    local parts = {}
    for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. "=" .. dump(v[k]) end
    return "{" .. table.concat(parts, ",") .. "}"
  elseif t == "number" then
    if v == math.floor(v) and math.abs(v) < 1e15 then return string.format("%d", v) end
    return string.format("%.17g", v)
  elseif t == "string" then return string.format("%q", v)
  elseif t == "userdata" then return "null"
  else return tostring(v) end
end)"),
                  0);
    }

    // Everything printed to standard output while f runs.
    template <class F>
    std::string Stdout(F&& f) {
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        f();
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
};
