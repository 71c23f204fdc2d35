// The CPU state cache: lazy matrices and the colours.
#include "rudo-gfx/state/RUDOGfxStateCPUCache.h"

#include "rudo-gfx/frame/RUDOViewProj.h"
#include "rudo-gfx/frame/RUDOViewport.h"

#include <cstring>

#include "jb-math/JBMatrix3x3.h"

namespace {

// The ids (and their inverse, normal and inverse-normal ids) that setting
// each settable matrix makes stale; bit 49 is the view volume.
constexpr uint64_t CPUCacheDependents(std::initializer_list<uint32_t> ids, bool volume) {
    uint64_t mask = 0;
    // One id marks four slots, 12 apart: id 2 sets bits 2, 14, 26 and 38, which are the matrix,
    // its inverse and the normal matrices of both.
    for (uint32_t id : ids) mask |= (1ull << id) | (1ull << (id + 12)) | (1ull << (id + 24)) | (1ull << (id + 36));
    if (volume) mask |= 1ull << RUDOGfxStateConstsCPU::GLOBAL_VIEW_VOLUME;
    return mask;
}

// Entry n has to name input n and the composites whose factors lead back to it, or a reader would
// keep getting an old matrix. Input 5 reaches composite 6 through factor 23, the inverse of 11,
// which is made from 5 and 3. An id too many costs no more than a recomputation.
constexpr uint64_t kCPUCacheStaleMasks[RUDOGfxStateConstsCPU::TOTAL_INPUT_MATRICES] = {
    CPUCacheDependents({0}, false),           CPUCacheDependents({1}, false),
    CPUCacheDependents({2, 7, 8, 9}, false),  CPUCacheDependents({3, 6, 7, 8, 10, 11}, true),
    CPUCacheDependents({4, 6, 8, 10}, false), CPUCacheDependents({5, 6, 7, 9, 10, 11}, true),
};

// Composite id - 6: the first factor and the one that follows it.
constexpr uint32_t kCPUCacheFactors[6][2] = {{23, 4}, {2, 11}, {2, 4}, {2, 5}, {17, 4}, {5, 3}};

// The normal matrix: the inverse transpose of the upper-left 3x3 (inverted
// `inversions` times; a singular 3x3 stays as it is), in a 4x4 whose last
// row and column are those of the identity.
void CPUCacheNormalMtx(JBMatrix4x4& out, const JBMatrix4x4& base, int inversions) {
    JBMatrix3x3 m;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m.At(r, c) = base.At(r, c);
    // Two inversions serve the normal matrices of the inverses: the inverse transpose of an
    // inverse is the transpose of the base itself, apart from rounding.
    for (int i = 0; i < inversions; ++i) JBMatrix3x3::Inverse(m, m);
    out.Ident();
    // The swapped indices do the transposing.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out.At(r, c) = m.At(c, r);
}

}  // namespace

RUDOGfxStateCPUCacheValues::RUDOGfxStateCPUCacheValues() {
    for (JBMatrix4x4& m : mMatrices) m.Ident();
    mAmbientColor.SetWhite();
    mPenColor.SetWhite();
    mFinalColor.SetWhite();
    mClearColor.SetBlack();
}

void RUDOGfxStateCPUCache::SetMtx(uint32_t id, const JBMatrix4x4& mtx) {
    if (id >= TOTAL_INPUT_MATRICES) return;
    JBMatrix4x4& slot = mState.mMatrices[id];
    // The compare is bytewise, so 0 and -0 count as a change, which merely costs a recomputation.
    // An equal matrix leaves its dependents valid and the stamp unmoved.
    if (std::memcmp(slot.m, mtx.m, sizeof(slot.m)) == 0) return;
    slot = mtx;
    // The input's own bit is set as well; the first read clears it in ComputeMtx without computing
    // anything.
    mState.mStaleMask |= kCPUCacheStaleMasks[id];
    ++mGlobalsStamp;
}

void RUDOGfxStateCPUCache::SetMtxIdentity(uint32_t id) {
    JBMatrix4x4 m;
    m.Ident();
    SetMtx(id, m);
}

void RUDOGfxStateCPUCache::SetAffineMtx(uint32_t id, const JBMetaAffine3D<float>& affine) {
    JBMatrix4x4 m;
    m.Init(affine);
    SetMtx(id, m);
}

// Reading the factors through GetMtx computes stale ones first. The recursion ends because the
// factors lead down to the settable matrices: 6 needs 23, which needs 11, which needs inputs 5 and
// 3.
void RUDOGfxStateCPUCache::ComposeMtx(uint32_t id) {
    const uint32_t* f = kCPUCacheFactors[id - 6];
    JBMatrix4x4 a = GetMtx(f[0]);
    const JBMatrix4x4& b = GetMtx(f[1]);
    JBMatrix4x4::Multiply(mState.mMatrices[id], a, b);
}

const JBMatrix4x4& RUDOGfxStateCPUCache::ComputeMtx(uint32_t id) {
    // Id 23 splits into base 11 and group 1, the inverse of matrix 11; id 26 into base 2 and group
    // 2, the normal matrix of matrix 2.
    const uint32_t base = id % 12, group = id / 12;
    JBMatrix4x4& slot = mState.mMatrices[id];
    if (group == 0) {
        if (base >= 6) ComposeMtx(base);
    } else {
        // A stale composite base is computed in its own slot; its own bit
        // stays until its id is read.
        if (base >= 6 && (mState.mStaleMask >> base & 1u)) ComposeMtx(base);
        const JBMatrix4x4& from = mState.mMatrices[base];
        if (group == 1) {
            JBMatrix4x4::Inverse(slot, from);
        } else {
            CPUCacheNormalMtx(slot, from, group == 2 ? 1 : 2);
        }
    }
    mState.mStaleMask &= ~(1ull << id);
    return slot;
}

const JBFrustum& RUDOGfxStateCPUCache::GetViewVolume() {
    // The volume has its own stale bit, because reading CLIP_TO_WORLD_MTX elsewhere clears that
    // matrix's bit while the volume is still old.
    if (mState.mStaleMask >> GLOBAL_VIEW_VOLUME & 1u) {
        mState.mViewVolume.Init(GetMtx(CLIP_TO_WORLD_MTX));
        mState.mStaleMask &= ~(1ull << GLOBAL_VIEW_VOLUME);
    }
    return mState.mViewVolume;
}

void RUDOGfxStateCPUCache::UpdateFinalColor() {
    JBColorVec c = mState.mPenColor;
    c.Modulate(mState.mAmbientColor);
    // The float and the packed colour are written together so they cannot drift apart. The stamp
    // moves even for an equal colour, unlike in SetMtx.
    mState.mFinalColor = c;
    mState.mFinalColor32 = c.PackRGBA();
    ++mGlobalsStamp;
}

void RUDOGfxStateCPUCache::SetPenColor(float r, float g, float b, float a) {
    mState.mPenColor.Set(r, g, b, a);
    UpdateFinalColor();
}

void RUDOGfxStateCPUCache::SetPenColorVec(const JBColorVec& color) {
    mState.mPenColor = color;
    UpdateFinalColor();
}

void RUDOGfxStateCPUCache::SetPenColorRGBA(uint32_t rgba) {
    mState.mPenColor.SetRGBA(rgba);
    UpdateFinalColor();
}

void RUDOGfxStateCPUCache::SetAmbientColor(const JBColorVec& color) {
    mState.mAmbientColor = color;
    UpdateFinalColor();
}

RUDOGfxStateCPUCache::ViewProjMtx RUDOGfxStateCPUCache::MakeViewProj(const RUDOViewport* viewport,
                                                                     const RUDOViewCamera* camera,
                                                                     const RUDOViewCamera* displayCamera,
                                                                     const JBMetaVec3D<float>& parallax) {
    ViewProjMtx m;
    m.view = RUDOViewProj::MakeViewMtx(camera, parallax);
    m.proj = RUDOViewProj::MakeProjMtx(viewport, camera);
    if (viewport) m.window = viewport->MakeWorldToClipMtx();
    else m.window.Ident();
    // A display camera's view is not handed the parallax; without such a camera the display matrix
    // reuses the view above, parallax included.
    if (displayCamera)
        JBMatrix4x4::Multiply(m.display, RUDOViewProj::MakeViewMtx(displayCamera),
                              RUDOViewProj::MakeProjMtx(viewport, displayCamera));
    else JBMatrix4x4::Multiply(m.display, m.view, m.proj);
    return m;
}

void RUDOGfxStateCPUCache::SetViewProjMtx(const ViewProjMtx& m) {
    SetMtx(WORLD_TO_VIEW_MTX, m.view);
    SetMtx(VIEW_TO_CLIP_MTX, m.proj);
    SetMtx(CLIP_TO_WINDOW_MTX, m.window);
    SetMtx(WORLD_TO_DISPLAY_MTX, m.display);
}

void RUDOGfxStateCPUCache::SetViewProj(const RUDOViewport* viewport, const RUDOViewCamera* camera,
                                       const RUDOViewCamera* displayCamera, const JBMetaVec3D<float>& parallax) {
    SetViewProjMtx(MakeViewProj(viewport, camera, displayCamera, parallax));
}
