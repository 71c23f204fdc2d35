// What the props' script tests share: a Lua context with the node, render
// and graphics managers, the process-wide switch of the 2.5D props put
// back around each test, and reading a script global as an engine object.
#pragma once

#include <gtest/gtest.h>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "kesp-game/DQPropRenderTransform.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-sim/RUDONodeGroup.h"

namespace propstest {

class PropsLuaTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        render = RUDORenderMgr::Affirm();
        RUDOGfxMgr::Affirm();
        DQPropRenderTransform::sForceStepOne = false;
    }
    void TearDown() override {
        render->SetAsync(false);
        DQPropRenderTransform::sForceStepOne = false;
        RudoLuaTest::TearDown();
    }
    RUDORenderMgr* render = nullptr;
};

}  // namespace propstest
