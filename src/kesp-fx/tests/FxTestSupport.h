// What the effect tests share: a Lua context with the node, action and
// graphics managers and the effect classes published, and a deck whose
// items are squares of a chosen half-size that remembers what it drew.
#pragma once

#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "kesp-fx/DQMetaballParticleSystem.h"
#include "kesp-fx/DQMiasmaTilemapTool.h"
#include "kesp-fx/DQParticleSystemEx.h"
#include "rudo-deck/RUDODeck.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-particles/RUDOParticleScript.h"
#include "rudo-particles/RUDOParticleState.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-vector/RUDOMesh.h"

// The metaball scene both pixel tests draw, as Lua: `sys`, two particles
// 140 apart moving toward each other (apart at step 5, one blob at 15),
// back faces culled so a wrongly wound triangle shows as a hole.
inline const char* const kFxTwoMetaballsLua = R"(
    local program = RUDOParticleScript.new()
    program:sprite()
    local state = RUDOParticleState.new()
    state:setTerm(100)
    state:setRenderScript(program)
    sys = DQMetaballParticleSystem.new()
    sys:reserveParticles(4, 0)
    sys:reserveSprites(4)
    sys:reserveStates(1)
    sys:setState(1, state)
    sys:init(16)
    sys:setCullMode(RUDOGraphicsProp.CULL_BACK)
    sys:pushParticle(-70, 6, 90, 0)
    sys:pushParticle(70, -6, -90, 0)
)";

// Item i: the square of half-size `half` (item i draws as i).
class FxSquareDeck : public RUDODeck {
public:
    RUDO_LUA_FACTORY_CLASS(FxSquareDeck)
    FxSquareDeck() { JB_RTTI_INIT(RUDODeck); }
    void Draw(uint32_t index) override { drawn.push_back(index); }
    JBBounds GetBounds(uint32_t) override {
        JBBounds b;
        b.Init(JBBox{{-half, -half, 0}, {half, half, 0}});
        return b;
    }
    std::vector<uint32_t> drawn;
    float half = 0.1f;
};

class FxTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDOGfxMgr::Affirm();
        RegisterFxClasses();
    }
    void RegisterFxClasses() {
        RUDORegisterLuaClasses<RUDOLogMgr, RUDOGrid, RUDOMesh, RUDOParticleSystem, RUDOParticleScript,
                               RUDOParticleState, DQParticleSystemEx, DQMetaballParticleSystem, DQMiasmaTilemapTool,
                               FxSquareDeck>();
    }
    void Expect(const char* code) { ASSERT_EQ(Run(code), 0) << code; }
    // What the chunk logs.
    std::string Logged(const char* code) {
        BeginCapture();
        Run(code);
        return EndCapture();
    }
};
