/*
 * Builds the primitives of a collision shape, keeps them in an owned array with their joint
 * bounds, and draws them as debug outlines. The setters each make a new heap primitive and hand it
 * to Store, which takes ownership, fits the array to the index and rebuilds the bounds. A
 * primitive's mData points into its own union, so primitives are passed by pointer; a plain copy
 * would still point into the original.
 */
#include "rudo-collision/RUDOCollisionShape.h"

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-render/RUDODraw.h"

RUDOCollisionPrim* RUDOCollisionPrim::MakeBox(const JBBox& box) {
    RUDOCollisionPrim* prim = new RUDOCollisionPrim;
    prim->mKind = BOX;
    prim->mBox = box;
    prim->mData = &prim->mBox;
    prim->mBounds = box;  // as given, not sorted
    return prim;
}

RUDOCollisionPrim* RUDOCollisionPrim::MakeQuad(const JBQuad& quad) {
    RUDOCollisionPrim* prim = new RUDOCollisionPrim;
    prim->mKind = QUAD;
    prim->mQuad = quad;
    prim->mData = &prim->mQuad;
    prim->mBounds.Init(quad.GetBounds(), JB_PLANE_XY, 0.0f, 0.0f);
    return prim;
}

RUDOCollisionPrim* RUDOCollisionPrim::MakeRect(const JBMetaRect<float>& rect) {
    RUDOCollisionPrim* prim = new RUDOCollisionPrim;
    prim->mKind = RECT;
    prim->mRect = rect;
    prim->mData = &prim->mRect;
    // Growing from one corner to the other sorts the bounds: xMin 8 and xMax -8 give -8 to 8,
    // while mRect keeps the values as given.
    JBMetaRect<float> r;
    r.Init(rect.xMin, rect.yMin);
    r.Grow(rect.xMax, rect.yMax);
    prim->mBounds.Init(r, JB_PLANE_XY, 0.0f, 0.0f);
    return prim;
}

RUDOCollisionShape::~RUDOCollisionShape() {
    for (uint64_t i = 0; i < mPrims.Size(); ++i) delete mPrims[i];
}

// The array ends at i afterwards: setting index 2 of five entries deletes 3 and 4, then replaces
// 2.
void RUDOCollisionShape::Store(uint32_t i, RUDOCollisionPrim* prim) {
    uint64_t n = static_cast<uint64_t>(i) + 1;
    for (uint64_t k = n; k < mPrims.Size(); ++k) delete mPrims[k];
    uint64_t old = mPrims.Size();
    if (mPrims.Resize(n) != JB_LEAN_OK) {
        delete prim;
        return;
    }
    // Slots added by growth are nulled before the delete below and the bounds loop read them; from
    // size 1 with i = 3 these are slots 1, 2 and 3.
    for (uint64_t k = old; k < n; ++k) mPrims[k] = nullptr;
    delete mPrims[i];
    mPrims[i] = prim;
    // Entries below i may be empty when a caller skips indices; they add
    // nothing to the bounds.
    bool first = true;
    for (uint64_t k = 0; k < mPrims.Size(); ++k) {
        if (!mPrims[k]) continue;
        mBounds.mBox.Grow(mPrims[k]->mBounds, first);
        first = false;
    }
}

void RUDOCollisionShape::SetBox(uint32_t i, const JBBox& box) { Store(i, RUDOCollisionPrim::MakeBox(box)); }
void RUDOCollisionShape::SetQuad(uint32_t i, const JBQuad& quad) { Store(i, RUDOCollisionPrim::MakeQuad(quad)); }
void RUDOCollisionShape::SetRect(uint32_t i, const JBMetaRect<float>& rect) {
    Store(i, RUDOCollisionPrim::MakeRect(rect));
}

void RUDOCollisionShape::DrawDebug(const JBMetaAffine3D<float>& mtx) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDODraw* draw = RUDODraw::Get();
    if (!gfx || !draw) return;
    RUDOGfxState& state = gfx->GetGfxState();
    state.SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    if (!draw->Bind()) return;
    for (uint64_t i = 0; i < mPrims.Size(); ++i) {
        const RUDOCollisionPrim* prim = mPrims[i];
        if (!prim) continue;
        switch (prim->mKind) {
            case RUDOCollisionPrim::BOX: {
                // The box is moved to world space here, so the vertex transform must start from
                // world or the matrix would apply twice.
                state.SetVertexTransform(RUDOGfxStateCPUCache::WORLD_TO_CLIP_MTX);
                JBBox box = prim->mBox;
                box.Transform(mtx);
                draw->DrawBoxOutline(box);
                break;
            }
            case RUDOCollisionPrim::CIRCLE:
                state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX);
                draw->DrawCircleOutline(prim->mCircle.x, prim->mCircle.y, prim->mCircle.radius, 32);
                break;
            case RUDOCollisionPrim::QUAD:
                state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX);
                draw->DrawQuadOutline(prim->mQuad);
                break;
            case RUDOCollisionPrim::RECT: {
                // The outline is the world bounds of the transformed corners, so it stays
                // axis-aligned: -8 to 8 turned by 45 degrees is drawn as about -11.3 to 11.3.
                state.SetVertexTransform(RUDOGfxStateCPUCache::WORLD_TO_CLIP_MTX);
                JBQuad quad;
                quad.Init(prim->mRect.xMin, prim->mRect.yMin, prim->mRect.xMax, prim->mRect.yMax);
                quad.Transform(mtx);
                draw->DrawRectOutline(quad.GetBounds());
                break;
            }
            default: break;
        }
    }
}
