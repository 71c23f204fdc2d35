// The particle system: pools (particles, registers, the sprite ring), the
// update that steps the live list, sprite pushes with their bounds, and the
// draw from the ring.
#include "rudo-particles/RUDOParticleSystem.h"

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-particles/RUDOParticleBatch.h"
#include "rudo-particles/RUDOParticleState.h"

void YUTParticleSprite::SetDefaults() {
    for (int i = 0; i < 3; ++i) {
        mLoc[i] = 0.0f;
        mRot[i] = 0.0f;
        mScale[i] = 1.0f;
    }
    for (float& c : mColor) c = 1.0f;
    mDeckIndex = 1;
}

void RUDOParticle::SetState(RUDOParticleState* state) {
    if (state == mState) return;
    if (state) state->Retain();
    RUDOParticleState* old = mState;
    mState = state;
    if (old) old->Release();
}

RUDOParticleSystem::RUDOParticleSystem() {
    JB_RTTI_INIT(RUDOGraphicsProp, RUDOAction);
    mIndex = 0;
    mRenderIndex = 0;
    mSpriteBounds.Init(JBMetaVec3D<float>{0, 0, 0});
}

RUDOParticleSystem::~RUDOParticleSystem() { ReleaseParticleStates(); }

void RUDOParticleSystem::ReleaseParticleStates() {
    for (uint64_t i = 0; i < mParticles.Size(); ++i) mParticles[i].SetState(nullptr);
}

void RUDOParticleSystem::AppendLive(RUDOParticle* particle) {
    particle->mNext = nullptr;
    if (mLiveTail) mLiveTail->mNext = particle;
    else mLiveHead = particle;
    mLiveTail = particle;
}

uint32_t RUDOParticleSystem::CountLive() const {
    uint32_t n = 0;
    for (const RUDOParticle* p = mLiveHead; p; p = p->mNext) ++n;
    return n;
}

bool RUDOParticleSystem::PushParticle(float x, float y, float z, float dx, float dy, float dz, int32_t stateIndex) {
    if (!mFreeHead && mCapParticles) return false;
    uint32_t index = stateIndex < 0 ? mDefaultState : static_cast<uint32_t>(stateIndex);
    RUDOParticleState* state = GetState(index);
    if (!state) return false;
    RUDOParticle* particle = mFreeHead;
    if (particle) {
        mFreeHead = particle->mNext;
    } else {
        particle = mLiveHead;
        if (!particle) return false;
        mLiveHead = particle->mNext;
        if (!mLiveHead) mLiveTail = nullptr;
    }
    float* r = particle->mRegisters;
    r[0] = x;
    r[1] = y;
    r[2] = z;
    r[3] = dx;
    r[4] = dy;
    r[5] = dz;
    for (uint32_t i = FIXED_REGISTERS; i < mStride; ++i) r[i] = 0.0f;
    // The state stays alive through its table slot for the whole begin.
    BeginParticle(*state, *this, *particle);
    AppendLive(particle);
    return true;
}

void RUDOParticleSystem::OnUpdate(double step) {
    if (!IsVisible()) return;
    uint32_t before = mSpriteCount;
    mSpriteCount = 0;
    mSpriteBounds.Init(JBMetaVec3D<float>{0, 0, 0});
    RUDOParticle* particle = mLiveHead;
    mLiveHead = mLiveTail = nullptr;
    const float dt = static_cast<float>(step);
    mUpdating = true;
    mBoxDeck = nullptr;
    while (particle) {
        RUDOParticle* next = particle->mNext;
        if (RUDOParticleState* state = particle->mState) {
            // Held by the particle for the whole step, even when the step
            // moves the particle on and that was its last hold.
            state->Retain();
            StepParticle(*state, *this, *particle, dt);
            state->Release();
        }
        if (!particle->mState) {
            particle->mNext = mFreeHead;
            mFreeHead = particle;
        } else {
            AppendLive(particle);
        }
        particle = next;
    }
    mUpdating = false;
    mBoxDeck = nullptr;
    if (mLiveHead && mSprites.Size() == 0 && !mSaidNoSprites) {
        // Particles live, but none can show: every sprite they push is refused.
        mSaidNoSprites = true;
        RUDOLogReporter::LogF(nullptr, LOG_WARNING,
                              "RUDOParticleSystem: started with live particles, but no sprites are reserved, so none "
                              "is drawn: call system:reserveSprites(count) first\n");
    }
    if (before != 0 || mSpriteCount != 0) ScheduleUpdate();
}

bool RUDOParticleSystem::PushSprite(float x, float y, float rot, float sx, float sy) {
    YUTParticleSprite s;
    s.SetDefaults();
    s.mLoc[0] = x;
    s.mLoc[1] = y;
    s.mRot[2] = rot;
    s.mScale[0] = sx;
    s.mScale[1] = sy;
    const bool pushed = PushSprite(s);
    if (pushed) ScheduleUpdate();
    return pushed;
}

bool RUDOParticleSystem::PushSprite(const YUTParticleSprite& sprite) {
    const uint32_t capacity = GetSpriteCapacity();
    RUDODeck* deck = GetDeck();
    if (capacity == 0 || !deck) return false;
    if (mSpriteCount >= capacity && mCapSprites) return false;
    mSprites[mSpriteCount % capacity] = sprite;
    ++mSpriteCount;
    // The bounds of the item the draw shows (the prop's index plus the
    // sprite's, 1-based like a prop's).
    JBBox box = GetItemBox(*deck, mIndex + sprite.mDeckIndex - 1u);
    box.Scale(JBMetaVec3D<float>{sprite.mScale[0], sprite.mScale[1], 0.0f});
    float r = box.GetMaxExtent() * 1.4f;
    box.mMin = {-r + sprite.mLoc[0], -r + sprite.mLoc[1], 0.0f};
    box.mMax = {r + sprite.mLoc[0], r + sprite.mLoc[1], 0.0f};
    mSpriteBounds.Grow(box, mSpriteCount == 1);
    return true;
}

JBBox RUDOParticleSystem::GetItemBox(RUDODeck& deck, uint32_t item) {
    if (!mUpdating) return deck.GetBounds(item).mBox;
    if (mBoxDeck != &deck || mBoxItem != item) {
        mBox = deck.GetBounds(item).mBox;
        mBoxDeck = &deck;
        mBoxItem = item;
    }
    return mBox;
}

YUTParticleSprite* RUDOParticleSystem::GetLastSprite() {
    const uint32_t capacity = GetSpriteCapacity();
    if (capacity == 0 || mSpriteCount == 0) return nullptr;
    return &mSprites[(mSpriteCount - 1u) % capacity];
}

void RUDOParticleSystem::Draw(int32_t) {
    RUDODeck* deck = GetDrawingDeck();
    RUDORenderMgr* render = RUDORenderMgr::Get();
    const bool captured = render && render->UsesCapturedState();
    if (!IsDrawnVisible() || !deck || IsDrawnClear()) return;
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return;
    LoadGfxState();
    LoadUVTransform();
    // The flag first, and each side read only on its own path: the update
    // thread pushes sprites and sets the index, order and colour switch
    // while the frame draws the hand-over's copies.
    if (captured) {
        DrawRing(*deck, {mRenderSprites, mRenderSpriteCount, mRenderIndex, mRenderDrawOrder, mRenderInheritColor,
                         RenderRecord().mColor});
    } else {
        DrawRing(*deck, {mSprites, mSpriteCount, mIndex, mDrawOrder, mInheritColor, GetFinalColor()});
    }
    PopGfxState();
}

void RUDOParticleSystem::DrawRing(RUDODeck& deck, const DrawnRing& drawn) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    const JBLeanArray<YUTParticleSprite>& ring = drawn.ring;
    uint32_t n = drawn.count;
    const uint32_t capacity = static_cast<uint32_t>(ring.Size());
    uint32_t start = 0;
    if (n > capacity) {
        start = capacity ? n % capacity : 0;
        n = capacity;
    }
    RUDOGfxState& state = gfx->GetGfxState();
    const JBColorVec& prop = drawn.color;
    const JBMetaAffine3D<float>& world = GetDrawingLocalToWorldMtx();
    // Runs of sprites of one item go into one batch with one material set-up.
    RUDOParticleBatch batch(state, world);
    // The ring's slots in draw order: forwards from start, or backwards
    // from the last one drawn, wrapping at the capacity.
    const bool forwards = drawn.order == ORDER_NORMAL;
    uint32_t slot = n == 0 ? 0 : (forwards ? start : (start + n - 1u) % capacity);
    for (uint32_t i = 0; i < n; ++i) {
        const YUTParticleSprite& s = ring[slot];
        if (forwards) slot = slot + 1u == capacity ? 0 : slot + 1u;
        else slot = slot == 0 ? capacity - 1u : slot - 1u;
        if (s.mScale[0] < 0.00001f || s.mScale[1] < 0.00001f || s.mScale[2] < 0.00001f) continue;
        JBColorVec color{s.mColor[0], s.mColor[1], s.mColor[2], s.mColor[3]};
        if (drawn.inheritColor) {
            color.mR *= prop.mR;
            color.mG *= prop.mG;
            color.mB *= prop.mB;
            color.mA *= prop.mA;
        }
        batch.Draw(deck, drawn.index + s.mDeckIndex - 1u, s, color);
    }
}

JBBounds RUDOParticleSystem::GetModelBounds() {
    JBBounds bounds;
    if (mSpriteCount != 0) bounds.Init(mSpriteBounds);
    else bounds = JBBounds(static_cast<uint32_t>(JBBounds::BOUNDS_EMPTY));
    return bounds;
}

void RUDOParticleSystem::CaptureRenderState() {
    RUDOGraphicsProp::CaptureRenderState();
    // Sized here, where the update thread waits and no frame draws: a ring
    // reserved again between hand-overs (or before the loop had two
    // threads) reaches the copy at the next one.
    if (mRenderSprites.Size() != mSprites.Size() && mRenderSprites.Resize(mSprites.Size()) != JB_LEAN_OK) {
        mRenderSprites.Resize(0);
    }
    const uint64_t n = mRenderSprites.Size();
    for (uint64_t i = 0; i < n; ++i) mRenderSprites[i] = mSprites[i];
    // A count past a ring the copy could not take draws none of it.
    mRenderSpriteCount = n == mSprites.Size() ? mSpriteCount : 0;
    mRenderDrawOrder = mDrawOrder;
    mRenderInheritColor = mInheritColor;
}

void RUDOParticleSystem::ReserveParticles(uint32_t count, uint32_t userRegisters) {
    if (userRegisters > MAX_USER_REGISTERS) userRegisters = MAX_USER_REGISTERS;
    ReleaseParticleStates();
    mLiveHead = mLiveTail = mFreeHead = nullptr;
    const uint32_t stride = userRegisters + FIXED_REGISTERS;
    if (mParticles.Resize(count) != JB_LEAN_OK ||
        mRegisterStorage.Resize(static_cast<uint64_t>(count) * stride) != JB_LEAN_OK) {
        mParticles.Resize(0);
        mRegisterStorage.Resize(0);
        count = 0;
    }
    mStride = stride;
    for (uint64_t i = 0; i < mRegisterStorage.Size(); ++i) mRegisterStorage[i] = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        RUDOParticle& p = mParticles[i];
        p = RUDOParticle();
        p.mRegisters = mRegisterStorage.Data() + static_cast<uint64_t>(i) * stride;
        p.mNext = mFreeHead;
        mFreeHead = &p;
    }
}

uint32_t RUDOParticleSystem::Surge(uint32_t count, float x, float y, float dx, float dy) {
    if (count > GetParticleCapacity()) count = GetParticleCapacity();
    uint32_t pushed = 0;
    while (pushed < count && PushParticle(x, y, 0.0f, dx, dy, 0.0f, 0)) ++pushed;
    return pushed;
}

void RUDOParticleSystem::ReserveSprites(uint32_t count) {
    // The frame's copy follows at the next hand-over: the render thread
    // may be drawing it now.
    mSprites.Resize(count);
}

void RUDOParticleSystem::ClearStates() {
    std::vector<RUDOLuaSharedPtr<RUDOParticleState>> held;
    held.swap(mStates);
}

void RUDOParticleSystem::ReserveStates(uint32_t count) {
    ClearStates();
    mStates.resize(count);
}

void RUDOParticleSystem::SetState(uint32_t index, RUDOParticleState* state) {
    if (index >= mStates.size() || mStates[index].Get() == state) return;
    mStates[index].Set(this, state);
}

void RUDOParticleSystem::ApplyState(uint32_t index) {
    RUDOParticleState* state = GetState(index);
    if (!state) return;
    for (RUDOParticle* p = mLiveHead; p; p = p->mNext) BeginParticle(*state, *this, *p);
}
