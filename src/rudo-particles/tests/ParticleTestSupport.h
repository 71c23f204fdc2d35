// A context with a Lua runtime, the node and action managers, and the
// particle classes registered; a deck of unit boxes that remembers the
// items it draws; readers of the sprite ring.
#pragma once

#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-datautil/RUDOMath.h"
#include "rudo-deck/RUDODeck.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-particles/RUDOParticleEmitter.h"
#include "rudo-particles/RUDOParticlePexPlugin.h"
#include "rudo-particles/RUDOParticleRandom.h"
#include "rudo-particles/RUDOParticleState.h"
#include "rudo-particles/RUDOParticleSystem.h"
#include "rudo-scene/RUDOPartition.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDONodeGroup.h"

// Items are boxes (−0.5, −0.5)–(0.5, 0.5), or growing with the item when
// `sized`; draws are recorded.
class ParticleProbeDeck : public RUDODeck {
public:
    RUDO_LUA_FACTORY_CLASS(ParticleProbeDeck)
    ParticleProbeDeck() { JB_RTTI_INIT(RUDODeck); }
    void Draw(uint32_t index) override { drawn.push_back(index); }
    JBBounds GetBounds(uint32_t index) override {
        const float h = sized ? 0.5f * static_cast<float>(index + 1u) : 0.5f;
        JBBounds b;
        b.Init(JBBox{{-h, -h, 0}, {h, h, 0}});
        return b;
    }
    std::vector<uint32_t> drawn;
    bool sized = false;  // item i: half-size 0.5 × (i + 1)
};

class ParticleTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDORegisterLuaClasses<RUDOLogMgr, RUDONode, RUDOTransform, RUDOAction, RUDOActionTree, RUDOMath, RUDOPartition,
                               RUDOParticleSystem, RUDOParticleScript, RUDOParticleState, RUDOParticleForce,
                               RUDOParticleEmitter, RUDOParticleTimedEmitter, RUDOParticleDistanceEmitter,
                               RUDOParticleCallbackPlugin, RUDOParticlePexPlugin, ParticleProbeDeck>();
        RUDOParticleSeedRandom(1234);
    }
    void Expect(const char* code) { ASSERT_EQ(Run(code), 0) << code; }
    void UpdateNodes() { RUDONodeMgr::Get()->Update(); }

    // The sprites of a system's ring in push order (oldest first).
    static std::vector<YUTParticleSprite> Ring(RUDOParticleSystem& s) {
        std::vector<YUTParticleSprite> out;
        uint32_t cap = s.GetSpriteCapacity(), n = s.mSpriteCount, start = 0;
        if (n > cap) {
            start = n % cap;
            n = cap;
        }
        for (uint32_t i = 0; i < n; ++i) out.push_back(s.mSprites[(start + i) % cap]);
        return out;
    }
};
