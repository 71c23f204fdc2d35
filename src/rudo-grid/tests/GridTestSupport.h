// A Lua context with the grid classes, streams and the serializer published.
#pragma once

#include "rudo-data/RUDOStreams.h"
#include "rudo-grid/RUDOFancyGrid.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDONodeGroup.h"

class GridLuaTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORegisterLuaClasses<RUDOLogMgr, RUDOGridSpace, RUDOGrid, RUDOFancyGrid, RUDOColor, RUDOMemStream,
                               RUDOSerializer, RUDODeserializer>();
    }
    // Runs a chunk and returns what the log printed meanwhile.
    std::string Logged(const char* code) {
        BeginCapture();
        EXPECT_EQ(Run(code), 0) << code;
        return EndCapture();
    }
};
