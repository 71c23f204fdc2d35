// DQMetaballParticleSystem: a particle system whose sprites become the
// balls of a metaball field each step; the field's surface, meshed by its
// DQMarchingCubes, is drawn as one mesh in place of the sprites. A sprite
// at (x, y) is a ball at (x, y) / 100 with its opacity as weight, so the
// mesher's cube [-1, 1]^3 spans sprite coordinates -100..100; the prop's
// transform applies on top.
//
//     system->Init(10);                     // mesher of 10 cells per axis
//     system->PushSprite(sprite);           // or particles and their states
//     system->RebuildMesh();                // or every update
#pragma once

#include <memory>

#include "kesp-fx/DQMarchingCubes.h"
#include "rudo-particles/RUDOParticleSystem.h"

class DQMetaballParticleSystem : public RUDOParticleSystem {
public:
    RUDO_LUA_FACTORY_CLASS(DQMetaballParticleSystem)
    DQMetaballParticleSystem() { JB_RTTI_INIT(RUDOParticleSystem); }

    // A new mesher of resolution n, and a new empty sprite deck.
    void Init(int32_t n);
    // One ball (a sprite of the default colour and deck index) at the
    // location, turned (degrees) and scaled; the surface is rebuilt at the
    // next update. False when the sprite could not be pushed (PushSprite).
    bool PushSprite3D(const float loc[3], const float rot[3], const float scale[3]);
    // The balls from the sprites now in the ring, then a build.
    void RebuildMesh();
    DQMarchingCubes* GetMesher() const { return mMesher.get(); }

    void OnUpdate(double step) override;
    void Draw(int32_t subPrimID) override;
    // The two-thread loop's hand-over: the mesh of the last build is copied
    // for the frame, which the update thread's next build (or a new mesher
    // from Init) does not touch.
    void CaptureRenderState() override;
    // Always empty: a partition keeps the system in its empty list.
    JBBounds GetModelBounds() override { return JBBounds(uint32_t(JBBounds::BOUNDS_EMPTY)); }

private:
    std::unique_ptr<DQMarchingCubes> mMesher;
    std::unique_ptr<DQMarchingCubes> mRenderMesher;  // render side only
    bool mRenderHasMesher = false;
};
