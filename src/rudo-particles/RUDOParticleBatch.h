// RUDOParticleBatch: writes a particle system's sprites into the vertex
// cache's batch. A run of sprites of one deck item that is a plain quad
// (RUDODeck::GetQuadItem) sets the item's material, the 2D deck shader, the
// system's model-to-world matrix and the vertex transforms once; each
// sprite's quad is then moved by its own scale, rotation and location on
// the CPU and written with its colour, the quads of a run handed to the
// vertex cache a chunk at a time. Other items are drawn one by one
// through the deck, as a prop draws its item. The picture is the one the
// sprite-by-sprite draw gave: the same corners, texture coordinates,
// colours, order and state.
//
//     RUDOParticleBatch batch(state, world);
//     for (...) batch.Draw(*deck, item, sprite, colour);
//     // the destructor ends the last run
#pragma once

#include <cstdint>

#include "jb-math/JBMetaAffine3D.h"
#include "rudo-deck/RUDOTexturedQuad.h"
#include "jb-math/JBColorVec.h"

class RUDODeck;
class RUDOGfxState;
struct YUTParticleSprite;

class RUDOParticleBatch {
public:
    RUDOParticleBatch(RUDOGfxState& state, const JBMetaAffine3D<float>& world) : mState(state), mWorld(world) {}
    RUDOParticleBatch(const RUDOParticleBatch&) = delete;
    RUDOParticleBatch& operator=(const RUDOParticleBatch&) = delete;
    ~RUDOParticleBatch() { End(); }

    // Sprite `sprite` (in the system's model space) as item `item` of the
    // deck, in `colour`.
    void Draw(RUDODeck& deck, uint32_t item, const YUTParticleSprite& sprite, const JBColorVec& colour);

private:
    void End();
    // Writes the quads kept for the run so far.
    void WritePending();

    static constexpr uint32_t kChunk = 64;

    RUDOGfxState& mState;
    const JBMetaAffine3D<float>& mWorld;
    bool mOpen = false;  // a run of quads is set up (its material pushed)
    uint32_t mItem = 0;
    RUDOTexturedQuad mQuad;
    float mUV[8] = {};
    uint32_t mPending = 0;
    float mCorners[kChunk * 16];
    JBColorVec mColours[kChunk];
};
