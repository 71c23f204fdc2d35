// What the miasma tests share: a Lua context with the managers a field
// needs (nodes, actions, graphics, vertex formats) and the field's class
// published beside transforms and actions.
#pragma once

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "kesp-miasma/DQMiasmaFieldRenderer.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOTransform.h"

class MiasmaTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDOGfxMgr::Affirm();
        RUDOVertexFormatMgr::Affirm();
        RUDORegisterLuaClasses<RUDOLogMgr, RUDONode, RUDOTransform, RUDOAction, RUDOActionTree,
                               DQMiasmaFieldRenderer>();
    }
    void Expect(const char* code) { ASSERT_EQ(Run(code), 0) << code; }
};
