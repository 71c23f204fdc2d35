// The particle system: the pool and its caps, the sprite ring (capacity,
// order, reversed order, capping), bounds, the state table (surge, the
// default state, a state released while its particles use it), the system
// registers, a hidden system, and the draw's choices of deck items.
#include <gtest/gtest.h>

#include "ParticleTestSupport.h"
#include "rudo-gfx/RUDOGfxMgr.h"

namespace {

class ParticleSystemTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        Expect("deck = ParticleProbeDeck.new() sys = RUDOParticleSystem.new() sys:setDeck(deck) "
               "a = RUDOParticleState.new() b = RUDOParticleState.new() sys:reserveStates(2) "
               "sys:setState(1, a) sys:setState(2, b)");
        sys = Global<RUDOParticleSystem>("sys");
        deck = Global<ParticleProbeDeck>("deck");
    }
    RUDOParticleSystem* sys = nullptr;
    ParticleProbeDeck* deck = nullptr;
};

}  // namespace

TEST_F(ParticleSystemTest, NewSystemAndPool) {
    Expect("fresh = RUDOParticleSystem.new()");
    EXPECT_FALSE(Bool("return fresh:pushParticle()"));
    EXPECT_TRUE(Bool("return fresh:isIdle()"));
    EXPECT_EQ(Number("return fresh:getDefaultState()"), 1.0);
    EXPECT_EQ(Number("return RUDOParticleSystem.ORDER_REVERSE"), 1.0);
    EXPECT_EQ(Global<RUDOParticleSystem>("fresh")->mIndex, 0u);
    // Full pool: the oldest live particle is reused, unless capped.
    Expect("sys:reserveParticles(2, 0)");
    EXPECT_TRUE(Bool("return sys:pushParticle(1) and sys:pushParticle(2) and sys:pushParticle(3)"));
    ASSERT_EQ(sys->CountLive(), 2u);
    EXPECT_EQ(sys->mLiveHead->mRegisters[0], 2.0f);
    EXPECT_EQ(sys->mLiveTail->mRegisters[0], 3.0f);
    EXPECT_FALSE(Bool("sys:capParticles() return sys:pushParticle(4)"));
    EXPECT_EQ(sys->CountLive(), 2u);
    // State index out of range, or an empty slot.
    Expect("sys:capParticles(false) sys:reserveParticles(2, 3)");
    EXPECT_TRUE(Bool("return sys:isIdle()"));
    for (uint64_t i = 0; i < sys->mRegisterStorage.Size(); ++i) EXPECT_EQ(sys->mRegisterStorage[i], 0.0f);
    EXPECT_FALSE(Bool("return sys:pushParticle(0, 0, 0, 0, 3)"));
    sys->SetState(1, nullptr);
    EXPECT_FALSE(Bool("return sys:pushParticle(0, 0, 0, 0, 2)"));
    EXPECT_TRUE(Bool("return sys:getState(2) == nil and sys:getState(1) == a and sys:getState(9) == nil"));
    // Default state, and "surge" that always uses state 1.
    Expect("sys:setState(2, b) sys:setDefaultState(2) b:setTerm(5) a:setTerm(7)");
    EXPECT_EQ(Number("return sys:getDefaultState()"), 2.0);
    ASSERT_TRUE(Bool("return sys:pushParticle()"));
    EXPECT_EQ(sys->mLiveTail->mState, Global<RUDOParticleState>("b"));
    Expect("sys:reserveParticles(4, 0) sys:surge(3, 5, 6)");
    ASSERT_EQ(sys->CountLive(), 3u);
    for (RUDOParticle* p = sys->mLiveHead; p; p = p->mNext) {
        EXPECT_EQ(p->mState, Global<RUDOParticleState>("a"));
        EXPECT_EQ(p->mTerm, 7.0f);
        EXPECT_EQ(p->mRegisters[0], 5.0f);
    }
    // System registers: the register wraps for reads, not for writes.
    Expect("sys:setLiveReg(1, 4) sys:setLiveReg(33, 9)");
    EXPECT_EQ(Number("return sys:getLiveReg(33)"), 4.0);
    EXPECT_EQ(Number("return sys:getLiveReg(1)"), 4.0);
}

TEST_F(ParticleSystemTest, SpriteRingOrderAndCaps) {
    Expect("sys:reserveSprites(4) for i = 1, 6 do sys:pushSprite(i, 0) end");
    UpdateNodes();
    std::vector<float> xs;
    for (const YUTParticleSprite& s : Ring(*sys)) xs.push_back(s.mLoc[0]);
    EXPECT_EQ(xs, (std::vector<float>{3, 4, 5, 6}));
    // Drawn in push order, and reversed: each sprite names its own item.
    RUDOGfxMgr::Affirm();
    auto drawn = [this]() {
        deck->drawn.clear();
        sys->Draw(0);
        return deck->drawn;
    };
    Expect("sys:clearSprites() for i = 1, 6 do sys:pushSprite(i, 0) sys:setSpriteDeckIdx(i) end");
    EXPECT_EQ(drawn(), (std::vector<uint32_t>{2, 3, 4, 5}));  // 0-based items of sprites 3-6
    Expect("sys:setDrawOrder(RUDOParticleSystem.ORDER_REVERSE)");
    EXPECT_EQ(drawn(), (std::vector<uint32_t>{5, 4, 3, 2}));
    // The prop's index is added; a sprite of any scale below 0.00001 is skipped.
    Expect("sys:setDrawOrder(RUDOParticleSystem.ORDER_NORMAL) sys:setIndex(10) sys:clearSprites() "
           "sys:pushSprite(0, 0, 0, 1, 1) sys:pushSprite(0, 0, 0, 0, 1) sys:pushSprite(0, 0, 0, 1, -1) "
           "sys:pushSprite(0, 0, 0, 1, 1) sys:setSpriteDeckIdx(2)");
    EXPECT_EQ(drawn(), (std::vector<uint32_t>{10, 11}));
    Expect("sys:setIndex(0)");
    // A clear colour draws nothing.
    sys->mColor = JBColorVec{0, 0, 0, 0};
    EXPECT_TRUE(drawn().empty());
    sys->mColor = JBColorVec{1, 1, 1, 1};
    // Capping keeps the first four.
    Expect("sys:clearSprites() sys:capSprites() for i = 1, 6 do sys:pushSprite(i, 0) end");
    xs.clear();
    for (const YUTParticleSprite& s : Ring(*sys)) xs.push_back(s.mLoc[0]);
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_FALSE(Bool("return sys:pushSprite(7, 0)"));
    // setSpriteColor / setSpriteDeckIdx change the last pushed sprite.
    Expect("sys:clearSprites() sys:pushSprite(1, 2, 30, 2, 3) sys:setSpriteColor(0.5, 0.25, 1, 1) sys:setSpriteDeckIdx(4)");
    YUTParticleSprite* last = sys->GetLastSprite();
    ASSERT_TRUE(last);
    const float color[4] = {0.5f, 0.25f, 1, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(last->mColor[i], color[i]);
    EXPECT_EQ(last->mDeckIndex, 4u);
    EXPECT_EQ(last->mRot[2], 30.0f);
    EXPECT_EQ(last->mScale[1], 3.0f);
    // No ring, or no deck: nothing pushed.
    EXPECT_FALSE(Bool("local s = RUDOParticleSystem.new() s:setDeck(deck) return s:pushSprite()"));
    EXPECT_FALSE(Bool("local s = RUDOParticleSystem.new() s:reserveSprites(2) return s:pushSprite()"));
}

TEST_F(ParticleSystemTest, BoundsOfTheSprites) {
    EXPECT_EQ(sys->GetModelBounds().mStatus, static_cast<uint32_t>(JBBounds::BOUNDS_EMPTY));
    Expect("sys:reserveSprites(4) sys:pushSprite(10, 0)");
    JBBounds b = sys->GetModelBounds();
    EXPECT_EQ(b.mStatus, static_cast<uint32_t>(JBBounds::BOUNDS_OK));
    EXPECT_FLOAT_EQ(b.mBox.mMin.x, 10 - 0.7f);
    EXPECT_FLOAT_EQ(b.mBox.mMax.x, 10 + 0.7f);
    EXPECT_FLOAT_EQ(b.mBox.mMin.y, -0.7f);
    EXPECT_FLOAT_EQ(b.mBox.mMax.y, 0.7f);
    EXPECT_EQ(b.mBox.mMin.z, 0.0f);
    EXPECT_EQ(b.mBox.mMax.z, 0.0f);
    // A second sprite, scaled by 2 and rotated (the rotation is not looked at).
    Expect("sys:pushSprite(-5, 3, 45, 2, 2)");
    b = sys->GetModelBounds();
    EXPECT_FLOAT_EQ(b.mBox.mMin.x, -5 - 1.4f);
    EXPECT_FLOAT_EQ(b.mBox.mMax.y, 3 + 1.4f);
    EXPECT_FLOAT_EQ(b.mBox.mMax.x, 10.7f);
    // A sprite of scale 0 counts in the bounds but is not drawn.
    Expect("sys:pushSprite(20, 0, 0, 0, 1)");
    EXPECT_FLOAT_EQ(sys->GetModelBounds().mBox.mMax.x, 20.7f);
    // The bounds are those of the item the draw shows: prop index 2 and
    // sprite index 1 draw item 2 (0-based), of half-size 1.5.
    deck->sized = true;
    Expect("sys:setIndex(2) sys:clearSprites() sys:pushSprite(0, 0)");
    EXPECT_FLOAT_EQ(sys->GetModelBounds().mBox.mMax.x, 1.5f * 1.4f);
    RUDOGfxMgr::Affirm();
    deck->drawn.clear();
    sys->Draw(0);
    EXPECT_EQ(deck->drawn, std::vector<uint32_t>{2});
}

TEST_F(ParticleSystemTest, UpdateStepsHiddenSystemsFreezeAndApplyState) {
    Expect("sys:reserveParticles(8, 0) sys:reserveSprites(8) a:setTerm(1) "
           "p = RUDOParticleScript.new() p:sprite() a:setRenderScript(p) "
           "sys:pushParticle(0, 0, 60, 0) sys:pushParticle(0, 0, 0, 60)");
    sys->OnUpdate(1.0 / 60.0);
    auto ring = Ring(*sys);
    ASSERT_EQ(ring.size(), 2u);
    EXPECT_FLOAT_EQ(ring[0].mLoc[0], 1.0f);
    EXPECT_FLOAT_EQ(ring[1].mLoc[1], 1.0f);
    // Hidden: nothing ages, moves or changes in the ring.
    Expect("sys:setVisible(false)");
    UpdateNodes();
    float age = sys->mLiveHead->mAge;
    sys->OnUpdate(1.0);
    EXPECT_EQ(sys->mLiveHead->mAge, age);
    EXPECT_EQ(Ring(*sys).size(), 2u);
    EXPECT_EQ(sys->mLiveHead->mRegisters[0], 1.0f);
    Expect("sys:setVisible(true)");
    UpdateNodes();
    // applyState begins every live particle in the state again.
    Expect("b:setTerm(9) sys:applyState(2)");
    for (RUDOParticle* p = sys->mLiveHead; p; p = p->mNext) {
        EXPECT_EQ(p->mTerm, 9.0f);
        EXPECT_EQ(p->mAge, 0.0f);
    }
    Expect("sys:applyState(3)");  // out of range: nothing
    // After the term the particles die and return to the pool.
    sys->OnUpdate(10.0);
    EXPECT_TRUE(sys->IsIdle());
    EXPECT_EQ(sys->CountLive(), 0u);
}

// A state that the table lets go of while particles are in it: the
// particles keep it alive until they leave it (AddressSanitizer watches
// for a use after free).
TEST_F(ParticleSystemTest, StateReleasedWhileInUse) {
    Expect("sys:reserveParticles(8, 2) sys:reserveSprites(8) "
           "do local s = RUDOParticleState.new() s:setTerm(0.5) "
           "  local p = RUDOParticleScript.new() p:add(RUDOParticleScript.PARTICLE_X, RUDOParticleScript.PARTICLE_X, RUDOParticleScript.packConst(1)) p:sprite() "
           "  s:setRenderScript(p) sys:setState(1, s) end "
           "for i = 1, 4 do sys:pushParticle() end "
           "sys:setState(1, b) a = nil collectgarbage() collectgarbage()");
    for (int i = 0; i < 3; ++i) {
        sys->OnUpdate(0.2);
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
    EXPECT_TRUE(sys->IsIdle());
    // And again with reserveStates, the particles still running.
    Expect("do local s = RUDOParticleState.new() s:setNext(s) sys:setState(1, s) end "
           "for i = 1, 4 do sys:pushParticle() end sys:reserveStates(0) collectgarbage() collectgarbage()");
    for (int i = 0; i < 3; ++i) {
        sys->OnUpdate(0.75);
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
    EXPECT_EQ(sys->CountLive(), 4u);
    Expect("sys:reserveParticles(0, 0) collectgarbage() collectgarbage()");
    EXPECT_TRUE(sys->IsIdle());
}

// Rendering on its own thread draws the ring captured at the hand-over,
// sized there: a ring reserved before the loop had two threads is drawn,
// and one reserved again between hand-overs leaves the frame's copy alone.
TEST_F(ParticleSystemTest, TheRenderThreadDrawsTheCapturedRing) {
    RUDORenderMgr* render = RUDORenderMgr::Affirm();
    RUDOGfxMgr::Affirm();
    Expect("sys:reserveSprites(4) sys:pushSprite(0, 0) sys:setSpriteDeckIdx(1) sys:pushSprite(0, 0) "
           "sys:setSpriteDeckIdx(2)");
    render->SetAsync(true);
    sys->CaptureRenderState();
    ASSERT_EQ(sys->mRenderSprites.Size(), 4u);
    Expect("sys:reserveSprites(2) sys:clearSprites() sys:pushSprite(0, 0) sys:setSpriteDeckIdx(7)");
    EXPECT_EQ(sys->mRenderSprites.Size(), 4u);
    deck->drawn.clear();
    sys->Draw(0);
    EXPECT_EQ(deck->drawn, (std::vector<uint32_t>{0, 1}));
    render->SetAsync(false);
    deck->drawn.clear();
    sys->Draw(0);
    EXPECT_EQ(deck->drawn, std::vector<uint32_t>{6});
    render->SetAsync(true);
    sys->CaptureRenderState();
    EXPECT_EQ(sys->mRenderSprites.Size(), 2u);
    deck->drawn.clear();
    sys->Draw(0);
    EXPECT_EQ(deck->drawn, std::vector<uint32_t>{6});
    render->SetAsync(false);
}
