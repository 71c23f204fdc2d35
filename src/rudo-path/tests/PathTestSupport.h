// A Lua context with the path classes and the grids published.
#pragma once

#include "rudo-grid/RUDOGrid.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-path/RUDOGridPathGraph.h"
#include "rudo-path/RUDOPathFinder.h"
#include "rudo-path/RUDOVecPathGraph.h"

// Sets up the base fixture first, then registers the classes scripts need; Logged returns what one
// snippet writes between the start and end of a capture.
class PathLuaTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDORegisterLuaClasses<RUDOLogMgr, RUDOGridSpace, RUDOGrid, RUDOPathFinder, RUDOPathTerrainDeck,
                               RUDOGridPathGraph, RUDOVecPathGraph>();
    }
    std::string Logged(const char* code) {
        BeginCapture();
        // EXPECT, not ASSERT: the capture must still be ended after a failure.
        EXPECT_EQ(Run(code), 0) << code;
        return EndCapture();
    }
};
