// The metaball particle system: the update that turns the sprite ring into
// balls and rebuilds the mesh, and the draw of that mesh.
#include "kesp-fx/DQMetaballParticleSystem.h"

#include "rudo-deck/RUDOSpriteDeck2D.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"

bool DQMetaballParticleSystem::PushSprite3D(const float loc[3], const float rot[3], const float scale[3]) {
    YUTParticleSprite s;
    s.SetDefaults();
    for (int i = 0; i < 3; ++i) {
        s.mLoc[i] = loc[i];
        s.mRot[i] = rot[i];
        s.mScale[i] = scale[i];
    }
    const bool pushed = PushSprite(s);
    // RebuildMesh reads the ring only when it runs, so a pushed sprite stays out of the mesh until
    // an update; a failed push schedules none.
    if (pushed) ScheduleUpdate();
    return pushed;
}

void DQMetaballParticleSystem::Init(int32_t n) {
    std::unique_ptr<DQMarchingCubes> mesher(new DQMarchingCubes());
    mesher->Setup(n);
    mMesher = std::move(mesher);
    SetDeck(new RUDOSpriteDeck2D());
}

void DQMetaballParticleSystem::RebuildMesh() {
    if (!mMesher) return;
    mMesher->ClearBalls();
    const uint32_t capacity = GetSpriteCapacity();
    uint32_t count = mSpriteCount, start = 0;
    // The count runs past the capacity once the ring wraps, and the oldest live sprite is then at
    // count % capacity: 5 pushes into 3 slots start at slot 2, then read 0 and 1.
    if (count > capacity) {
        start = count % capacity;
        count = capacity;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const YUTParticleSprite& s = mSprites[(start + i) % capacity];
        if (double(s.mColor[3]) < 0.05) continue;
        // Only x, y and opacity shape the ball; depth, rotation and scale are ignored.
        mMesher->AddBall(0.01f * s.mLoc[0], 0.01f * s.mLoc[1], 0.0f, s.mColor[3]);
    }
    mMesher->Build();
}

void DQMetaballParticleSystem::OnUpdate(double step) {
    // The base goes first, so the mesh is built from the sprites this step leaves.
    RUDOParticleSystem::OnUpdate(step);
    RebuildMesh();
}

void DQMetaballParticleSystem::CaptureRenderState() {
    RUDOParticleSystem::CaptureRenderState();
    mRenderHasMesher = mMesher != nullptr;
    if (!mMesher) return;
    if (!mRenderMesher) mRenderMesher.reset(new DQMarchingCubes());
    mRenderMesher->CopyMesh(*mMesher);
}

void DQMetaballParticleSystem::Draw(int32_t) {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    const bool captured = render && render->UsesCapturedState();
    // With captured state, only the render-side fields are read, because the update thread may be
    // rebuilding mMesher meanwhile.
    DQMarchingCubes* mesher = captured ? (mRenderHasMesher ? mRenderMesher.get() : nullptr) : mMesher.get();
    // Returning before LoadGfxState keeps it paired with PopGfxState.
    if (!IsDrawnVisible() || !mesher || IsDrawnClear()) return;
    LoadGfxState();
    LoadVertexTransform();
    mesher->GetMesh()->Draw(0);
    PopGfxState();
}
