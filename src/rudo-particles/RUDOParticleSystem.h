// RUDOParticleSystem: owns particles and draws them. A graphics prop (deck,
// colour, transform, visibility, partition) and an action: each update
// steps every live particle through its state, whose programs and plugin
// push the sprites the prop draws from its deck.
//
//     system->ReserveParticles(100, 2);     // pool of 100, 2 user registers
//     system->ReserveSprites(100);
//     system->SetState(0, state);           // retained
//     system->PushParticle(x, y, 0, dx, dy, 0, -1);   // -1: the default state
//     system->Start(nullptr, false);        // updated once per step
//
// Particles keep a native retain on the state they are in, so a state the
// table lets go of stays alive until its last particle leaves it.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBBox.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-sim/RUDOAction.h"

class RUDOParticleState;

// One sprite to draw, in the prop's model space.
struct YUTParticleSprite {
    float mLoc[3];
    float mRot[3];  // degrees
    float mScale[3];
    float mColor[4];
    uint32_t mDeckIndex;

    // Location 0, rotation 0, scale 1, colour 1, deck index 1.
    void SetDefaults();
};

// One pooled particle.
struct RUDOParticle {
    float mAge = 0;
    float mTerm = 0;
    float mMass = 0;
    RUDOParticleState* mState = nullptr;  // null: dead; a native retain while set
    float* mRegisters = nullptr;
    RUDOParticle* mNext = nullptr;

    // The state := state (retaining it, releasing the old one).
    void SetState(RUDOParticleState* state);
};

class RUDOParticleSystem : public RUDOGraphicsProp, public RUDOAction {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOParticleSystem)
    enum : uint32_t { ORDER_NORMAL = 0, ORDER_REVERSE = 1 };
    enum : uint32_t { FIXED_REGISTERS = 6, MAX_USER_REGISTERS = 250, SYSTEM_REGISTERS = 32 };

    RUDOParticleSystem();
    ~RUDOParticleSystem() override;

    // --- overrides --------------------------------------------------------------------------
    void CaptureRenderState() override;
    void OnUpdate(double step) override;
    bool IsDone() override { return false; }
    void Draw(int32_t subPrimID) override;
    JBBounds GetModelBounds() override;

    // --- particles and sprites -----------------------------------------------------------
    bool PushParticle(float x, float y, float z, float dx, float dy, float dz, int32_t stateIndex);
    bool PushSprite(const YUTParticleSprite& sprite);
    // A sprite of the defaults at (x, y), turned by `rot` degrees about z and
    // scaled by (sx, sy); an update is scheduled when it was taken.
    bool PushSprite(float x, float y, float rot, float sx, float sy);
    // Drops every particle; user registers beyond 250 are clamped to 250.
    void ReserveParticles(uint32_t count, uint32_t userRegisters);
    void ReserveSprites(uint32_t count);
    void ClearStates();
    void ReserveStates(uint32_t count);
    // Slot index := state (nothing out of range or when unchanged).
    void SetState(uint32_t index, RUDOParticleState* state);
    RUDOParticleState* GetState(uint32_t index) const {
        return index < mStates.size() ? mStates[index].Get() : nullptr;
    }
    void ApplyState(uint32_t index);
    bool IsIdle() const { return mLiveHead == nullptr; }
    uint32_t CountLive() const;
    // The last pushed sprite, or null.
    YUTParticleSprite* GetLastSprite();
    // Ring slot i of the sprites drawn in draw order (i < count drawn).
    uint32_t GetSpriteCapacity() const { return static_cast<uint32_t>(mSprites.Size()); }
    // Particles the pool holds, live or free.
    uint32_t GetParticleCapacity() const { return static_cast<uint32_t>(mParticles.Size()); }
    // Pushes `count` particles of the default state at (x, y) moving (dx, dy);
    // past the pool's size each push only replaces one this surge made, so
    // at most the pool's size are pushed. Returns how many were.
    uint32_t Surge(uint32_t count, float x, float y, float dx, float dy);
    // States a system may have (a table of slots, most of them empty).
    static constexpr uint32_t MAX_STATES = 1u << 16;
    // Particles and sprites a system may hold: with every user register a
    // particle takes about 1 KiB, so the pool stays within 128 MiB.
    static constexpr uint32_t MAX_PARTICLES = 1u << 17;
    static constexpr uint32_t MAX_SPRITES = 1u << 20;

    uint32_t GetStride() const { return mStride; }
    // The colour node's own colour (not the inherited final colour).
    const JBColorVec& GetOwnColor() const { return *this; }

    // --- fields, in order -------------------------------------------------------------------
    uint32_t mDefaultState = 0;
    std::vector<RUDOLuaSharedPtr<RUDOParticleState>> mStates;
    JBLeanArray<RUDOParticle> mParticles;
    JBLeanArray<float> mRegisterStorage;
    uint32_t mStride = FIXED_REGISTERS;
    bool mCapParticles = false;
    bool mCapSprites = false;
    bool mSaidNoSprites = false;
    bool mInheritColor = false;
    RUDOParticle* mLiveHead = nullptr;
    RUDOParticle* mLiveTail = nullptr;
    RUDOParticle* mFreeHead = nullptr;
    JBLeanArray<YUTParticleSprite> mSprites;
    uint32_t mSpriteCount = 0;
    uint32_t mDrawOrder = ORDER_NORMAL;
    bool mComputeBounds = false;
    JBBox mSpriteBounds;
    // The hand-over's copies of what the frame draws (the ring sized as the
    // live one).
    JBLeanArray<YUTParticleSprite> mRenderSprites;
    uint32_t mRenderSpriteCount = 0;
    uint32_t mRenderDrawOrder = ORDER_NORMAL;
    bool mRenderInheritColor = false;
    float mSystemRegisters[SYSTEM_REGISTERS] = {};

private:
    // What one draw of the ring reads: the live fields or their copies.
    struct DrawnRing {
        const JBLeanArray<YUTParticleSprite>& ring;
        uint32_t count;
        uint32_t index;
        uint32_t order;
        bool inheritColor;
        JBColorVec color;
    };
    void DrawRing(RUDODeck& deck, const DrawnRing& drawn);

    bool mUpdating = false;
    RUDODeck* mBoxDeck = nullptr;  // the deck and item of mBox, null when none is kept
    uint32_t mBoxItem = 0;
    JBBox mBox;

    void AppendLive(RUDOParticle* particle);
    // The bounds of deck item `item`: within an update (where no script
    // runs, so no deck changes) the last item's bounds are kept, as most
    // sprites of a system show one item.
    JBBox GetItemBox(RUDODeck& deck, uint32_t item);
    void ReleaseParticleStates();
};
