/*
 * Gathers sprites that share a plain-quad deck item into runs, so that material, shader and
 * matrices are set once per run and the quads are written in chunks. Draw closes the open run
 * through End when the item changes, then either sets up a new run or, for an item that is no
 * plain quad, draws it at once through the deck. Moved corners and colours wait in member arrays
 * counted by mPending until WritePending hands them over, so a sprite may reach the vertex cache
 * well after its Draw call.
 */
#include "rudo-particles/RUDOParticleBatch.h"

#include "rudo-deck/RUDODeck.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-particles/RUDOParticleSystem.h"

void RUDOParticleBatch::WritePending() {
    if (mPending == 0) return;
    mState.WriteQuads(mCorners, mUV, mColours, mPending);
    mPending = 0;
}

void RUDOParticleBatch::End() {
    // The waiting quads belong to the pushed material, so they are written before it is popped.
    WritePending();
    if (!mOpen) return;
    if (RUDOMaterialMgr* materials = RUDOMaterialMgr::Get()) materials->Pop();
    mOpen = false;
}

void RUDOParticleBatch::Draw(RUDODeck& deck, uint32_t item, const YUTParticleSprite& s, const JBColorVec& colour) {
    const float toRad = 0.017453292f;
    if (!mOpen || item != mItem) {
        // The old run has to end before mQuad and mUV are overwritten: its waiting quads are still
        // to be written with the old texture coordinates.
        End();
        RUDOMaterial* material = nullptr;
        RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
        if (!materials || !deck.GetQuadItem(item, mQuad, material)) {
            mState.SetPenColorVec(colour);
            // Not a plain quad: the deck draws it under the sprite's own matrix.
            JBMetaAffine3D<float> model;
            model.ScaleRotateTranslate(s.mScale[0], s.mScale[1], s.mScale[2], s.mRot[0] * toRad, s.mRot[1] * toRad,
                                       s.mRot[2] * toRad, s.mLoc[0], s.mLoc[1], s.mLoc[2]);
            model.Append(mWorld);
            mState.SetAffineMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, model);
            deck.Draw(item);
            // mOpen stays false here, so the next sprite goes through the set-up again even if it
            // names the same item.
            return;
        }
        // The state the deck's own draw of the item sets, once for the run.
        mState.SetAffineMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, mWorld);
        RUDOTexturedQuad::BindVertexFormat();
        mState.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX);
        mState.SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
        materials->Push(material);
        materials->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
        materials->LoadGfxState();
        mOpen = true;
        mItem = item;
        for (int i = 0; i < 4; ++i) {
            // One set of eight floats serves every quad of the run, as u and v for each of four
            // corners.
            mUV[2 * i] = mQuad.mUVs.mV[i].x;
            mUV[2 * i + 1] = mQuad.mUVs.mV[i].y;
        }
    }
    // The quad's corners in the system's model space: scaled, rotated
    // (x, then y, then z) and moved as the sprite says.
    if (mPending == kChunk) WritePending();
    float* xyzw = mCorners + 16 * mPending;
    mColours[mPending++] = colour;
    const JBQuad& c = mQuad.mCorners;
    // Without rotation the matrix is not needed. The corners are flat, so the z scale has no
    // effect; a corner x of 2 with scale 3 and location 5 lands at 11.
    if (s.mRot[0] == 0.0f && s.mRot[1] == 0.0f && s.mRot[2] == 0.0f) {
        for (int i = 0; i < 4; ++i) {
            xyzw[4 * i] = c.mV[i].x * s.mScale[0] + s.mLoc[0];
            xyzw[4 * i + 1] = c.mV[i].y * s.mScale[1] + s.mLoc[1];
            xyzw[4 * i + 2] = s.mLoc[2];
            xyzw[4 * i + 3] = 1.0f;
        }
    } else {
        JBMetaAffine3D<float> m;
        m.ScaleRotateTranslate(s.mScale[0], s.mScale[1], s.mScale[2], s.mRot[0] * toRad, s.mRot[1] * toRad,
                               s.mRot[2] * toRad, s.mLoc[0], s.mLoc[1], s.mLoc[2]);
        for (int i = 0; i < 4; ++i) {
            const float x = c.mV[i].x, y = c.mV[i].y;
            // The corner's z counts as 0, so the matrix's third axis, m[6] to m[8], drops out;
            // m[9] to m[11] hold the translation.
            xyzw[4 * i] = m.m[0] * x + m.m[3] * y + m.m[9];
            xyzw[4 * i + 1] = m.m[1] * x + m.m[4] * y + m.m[10];
            xyzw[4 * i + 2] = m.m[2] * x + m.m[5] * y + m.m[11];
            xyzw[4 * i + 3] = 1.0f;
        }
    }
}
