// RUDOGfxStateCPUCache: the CPU-side values shaders read as globals: six
// settable matrices, the matrices composed from them with their inverses
// and normal matrices, the pen and ambient colours, the view volume and
// the clear settings.
//
// Composed matrices are lazy: setting a matrix costs a 64-byte compare
// and, when it changed, one OR of a precomputed mask of the ids that
// depend on it; a stale matrix is computed the first time it is read.
//
// Global ids: 0-5 settable, 6-11 composed, 12-23 the inverses of 0-11,
// 24-35 the normal matrices of 0-11 and 36-47 those of 12-23; 48 the pen
// colour; 50-53 view sizes (from the GPU cache's viewport).
#pragma once

#include <cstdint>

#include "jb-geometry/JBFrustum.h"
#include "jb-math/JBColorVec.h"
#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-gfx/state/RUDOGfxStateCache.h"

class RUDOViewport;
class RUDOViewCamera;

class RUDOGfxStateConstsCPU : public virtual RUDOAbstractGfxStateCache {
public:
    enum : uint32_t {
        CLIP_TO_WINDOW_MTX = 0,
        MODEL_TO_UV_MTX = 1,
        MODEL_TO_WORLD_MTX = 2,
        VIEW_TO_CLIP_MTX = 3,
        WORLD_TO_DISPLAY_MTX = 4,
        WORLD_TO_VIEW_MTX = 5,
        CLIP_TO_DISPLAY_MTX = 6,
        MODEL_TO_CLIP_MTX = 7,
        MODEL_TO_DISPLAY_MTX = 8,
        MODEL_TO_VIEW_MTX = 9,
        VIEW_TO_DISPLAY_MTX = 10,
        WORLD_TO_CLIP_MTX = 11,
        WINDOW_TO_CLIP_MTX = 12,
        UV_TO_MODEL_MTX = 13,
        WORLD_TO_MODEL_MTX = 14,
        CLIP_TO_VIEW_MTX = 15,
        DISPLAY_TO_WORLD_MTX = 16,
        VIEW_TO_WORLD_MTX = 17,
        DISPLAY_TO_CLIP_MTX = 18,
        CLIP_TO_MODEL_MTX = 19,
        DISPLAY_TO_MODEL_MTX = 20,
        VIEW_TO_MODEL_MTX = 21,
        DISPLAY_TO_VIEW_MTX = 22,
        CLIP_TO_WORLD_MTX = 23,
        NORMAL_BASE = 24,
        NORMAL_INVERSE_BASE = 36,
        TOTAL_MATRICES = 48,
        TOTAL_INPUT_MATRICES = 6,
        GLOBAL_PEN_COLOR = 48,
        GLOBAL_VIEW_VOLUME = 49,  // the view volume's stale bit; no global
        GLOBAL_VIEW_HALF_HEIGHT = 50,
        GLOBAL_VIEW_HALF_WIDTH = 51,
        GLOBAL_VIEW_HEIGHT = 52,
        GLOBAL_VIEW_WIDTH = 53,
    };
};

// Everything a saved graphics-state frame copies.
struct RUDOGfxStateCPUCacheValues {
    RUDOGfxStateCPUCacheValues();
    uint64_t mStaleMask = 0;
    JBMatrix4x4 mMatrices[RUDOGfxStateConstsCPU::TOTAL_MATRICES];
    JBFrustum mViewVolume;
    JBColorVec mAmbientColor;
    JBColorVec mPenColor;
    JBColorVec mFinalColor;
    uint32_t mFinalColor32 = 0xffffffffu;
    uint32_t mClearFlags = 0;
    JBColorVec mClearColor;
    double mClearDepth = 0.0;
};

class RUDOGfxStateCPUCache : public RUDOGfxStateConstsCPU {
public:
    static bool IsInputMtx(uint32_t id) { return id < TOTAL_INPUT_MATRICES; }

    void SetMtx(uint32_t id, const JBMatrix4x4& mtx);
    void SetMtxIdentity(uint32_t id);
    void SetAffineMtx(uint32_t id, const JBMetaAffine3D<float>& affine);
    // The matrix of a global id 0..47, computed first when stale.
    const JBMatrix4x4& GetMtx(uint32_t id) {
        if (!(mState.mStaleMask >> id & 1u)) return mState.mMatrices[id];
        return ComputeMtx(id);
    }
    const JBFrustum& GetViewVolume();

    void SetPenColor(float r, float g, float b, float a);
    void SetPenColorVec(const JBColorVec& color);
    void SetPenColorRGBA(uint32_t rgba);
    void SetAmbientColor(const JBColorVec& color);
    // The view of a pass from its viewport, camera, display camera (for
    // the display only; null: the camera's) and parallax: WORLD_TO_VIEW,
    // VIEW_TO_CLIP, CLIP_TO_WINDOW (the viewport's own world to clip) and
    // WORLD_TO_DISPLAY, each written only when it changed.
    // The four matrices SetViewProj loads, made from the viewport and the
    // cameras as they are now (recorded drawing keeps them for its frame).
    struct ViewProjMtx {
        JBMatrix4x4 view, proj, window, display;
    };
    static ViewProjMtx MakeViewProj(const RUDOViewport* viewport, const RUDOViewCamera* camera,
                                    const RUDOViewCamera* displayCamera, const JBMetaVec3D<float>& parallax);
    void SetViewProjMtx(const ViewProjMtx& mtx);
    void SetViewProj(const RUDOViewport* viewport, const RUDOViewCamera* camera, const RUDOViewCamera* displayCamera,
                     const JBMetaVec3D<float>& parallax);
    const JBColorVec& GetFinalColor() const { return mState.mFinalColor; }
    uint32_t GetFinalColor32() const { return mState.mFinalColor32; }
    uint64_t GetStaleMask() const { return mState.mStaleMask; }
    // Counts the changes of what shaders read as globals (a settable
    // matrix, the pen or ambient colour, a restored frame): the GPU cache
    // writes an applied shader's globals again when it moved.
    uint32_t GetGlobalsStamp() const { return mGlobalsStamp; }

    void SaveState(RUDOGfxStateCPUCacheValues& frame) const { frame = mState; }
    void RestoreState(const RUDOGfxStateCPUCacheValues& frame) {
        mState = frame;
        ++mGlobalsStamp;
    }

    // The values; the clear settings are written here directly by the code that clears.
    RUDOGfxStateCPUCacheValues mState;

private:
    uint32_t mGlobalsStamp = 0;
    const JBMatrix4x4& ComputeMtx(uint32_t id);
    // A composite (6..11) into its own slot from its factors.
    void ComposeMtx(uint32_t id);
    void UpdateFinalColor();
};
