// The spline path deck: Barry-Goldman sampling of the curve, its bounds and
// the line strip.
#include "kesp-game/KESPCatmullRomPathDeck.h"

#include <cmath>

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"

namespace {

// Left squared to save a root: the caller halves its exponent instead.
float PathDist2(const KESPPathPoint& a, const KESPPathPoint& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

// ((ta - t) * a + (t - tb) * b) / (ta - tb), the pyramid's one step.
KESPPathPoint PathLerp(float ta, float t, const KESPPathPoint& a, float tb, const KESPPathPoint& b, float span) {
    // The weights add up to ta - tb, so span must be that difference and not zero. At t = tb the
    // result is a, at t = ta it is b, and outside that range it extrapolates.
    const float wa = ta - t, wb = t - tb;
    return KESPPathPoint{(wa * a.x + wb * b.x) / span, (wa * a.y + wb * b.y) / span, (wa * a.z + wb * b.z) / span};
}

}  // namespace

uint64_t CatmullRomSampleCount(int32_t count, uint32_t n) {
    if (count <= 0) return 0;
    if (count == 1) return 1;
    // Each span gives n points and the last vertex adds one: 3 vertices with n = 8 give 2 * 8 + 1
    // = 17. The 64-bit product cannot overflow.
    return uint64_t(n) * uint64_t(count - 1) + 1;
}

void CatmullRomSampleSpan(const KESPPathPoint& p0, const KESPPathPoint& p1, const KESPPathPoint& p2,
                          const KESPPathPoint& p3, float tension, uint32_t n, KESPPathPoint* out) {
    // With tension 0.5, points 16 apart have squared distance 256, and 256^0.25 = 4, the root of
    // 16.
    const float e = tension * 0.5f;  // on squared distances
    const float d01 = powf(PathDist2(p0, p1), e);
    const float d12 = powf(PathDist2(p1, p2), e);
    const float d23 = powf(PathDist2(p2, p3), e);
    // The floor keeps repeated points (the doubled ends) from dividing by zero.
    const float t0 = 0.0f;
    const float t1 = std::fmax(d01, 0.0001f);
    const float t2 = t1 + std::fmax(d12, 0.0001f);
    const float t3 = t2 + std::fmax(d23, 0.0001f);
    for (uint32_t i = 0; i < n; ++i) {
        // t runs from t1 up to but not including t2, so i = 0 yields p1 and p2 is left to the next
        // span or the caller's closing point. With n = 0 the loop, and so this division, never
        // runs.
        const float t = static_cast<float>(i) * (t2 - t1) / static_cast<float>(n) + t1;
        // A1 = ((t1 - t) p0 + t p1) / t1, written as a step from t0 = 0.
        const KESPPathPoint a1 = PathLerp(t1, t, p0, t0, p1, t1);
        const KESPPathPoint a2 = PathLerp(t2, t, p1, t1, p2, t2 - t1);
        const KESPPathPoint a3 = PathLerp(t3, t, p2, t2, p3, t3 - t2);
        const KESPPathPoint b1 = PathLerp(t2, t, a1, t0, a2, t2);
        const KESPPathPoint b2 = PathLerp(t3, t, a2, t1, a3, t3 - t1);
        // Each level blends neighbours from the one before: four points give a1 to a3, those give
        // b1 and b2, and these give the sample.
        out[i] = PathLerp(t2, t, b1, t1, b2, t2 - t1);
    }
}

void CatmullRomSampleCurve(int32_t count, const KESPPathPoint* v, float tension, uint32_t n, KESPPathPoint* out) {
    if (count <= 0) return;
    if (count == 1) {
        out[0] = v[0];
        return;
    }
    if (count == 2) {
        CatmullRomSampleSpan(v[0], v[0], v[1], v[1], tension, n, out);
        out[n] = v[1];
        return;
    }
    KESPPathPoint* next = out;
    CatmullRomSampleSpan(v[0], v[0], v[1], v[2], tension, n, next);
    next += n;
    // Handles the inner spans only, so it does not run for 3 vertices. With 4 vertices and n = 2
    // the spans start at out[0], out[2] and out[4], and the closing point lands in out[6].
    for (int32_t i = 0; i + 3 < count; ++i, next += n)
        CatmullRomSampleSpan(v[i], v[i + 1], v[i + 2], v[i + 3], tension, n, next);
    CatmullRomSampleSpan(v[count - 3], v[count - 2], v[count - 1], v[count - 1], tension, n, next);
    next[n] = v[count - 1];
}

JBBounds KESPCatmullRomPathDeck::GetBounds() {
    JBBounds bounds;
    // Without vertices this box at the origin is the result, still reported as BOUNDS_OK.
    bounds.mBox.Init(KESPPathPoint{0, 0, 0});
    for (uint64_t i = 0; i < mVerts.Size(); ++i) bounds.mBox.Grow(mVerts[i], i == 0);
    bounds.mStatus = JBBounds::BOUNDS_OK;
    return bounds;
}

JBBounds KESPCatmullRomPathDeck::GetBounds(uint32_t) {
    // Virtual, so a derived deck rebuilds its own data here too.
    AffirmCurve();
    return mBounds;
}

void KESPCatmullRomPathDeck::AffirmCurve() {
    if (!mDirty) return;
    mBounds = GetBounds();
    // Vertex counts beyond a signed 32-bit count are not sampled past it.
    const int32_t count = mVerts.Size() > uint64_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(mVerts.Size());
    // At the limit of 1 << 20 vertices, 4 segments give 4194301 samples, just under MAX_SAMPLES,
    // while 5 exceed it and leave the curve empty.
    const uint64_t samples = CatmullRomSampleCount(count, mSegments);
    // A sample count the array cannot hold leaves the curve without samples
    // rather than writing past them.
    if (samples > MAX_SAMPLES || mSamples.Resize(samples) != 0 || mSamples.Size() != samples) mSamples.Resize(0);
    else CatmullRomSampleCurve(count, mVerts.Data(), mTension, mSegments, mSamples.Data());
    // Cleared even when sampling failed, so the next attempt waits for another change. An override
    // has to test the flag before calling this version, as DQWireDeck does.
    mDirty = false;
}

void KESPCatmullRomPathDeck::Reserve(uint32_t count) {
    const uint64_t old = mVerts.Size();
    mVerts.Resize(count);
    // Vertices the script has not set yet sit at the origin.
    for (uint64_t i = old; i < mVerts.Size(); ++i) mVerts[i] = KESPPathPoint{0, 0, 0};
    mDirty = true;
    SetBoundsDirty();
}

void KESPCatmullRomPathDeck::SetVert(uint32_t index, const KESPPathPoint& p) {
    // Testing for 0 first matters because index - 1 would wrap around. An ignored index still
    // marks the curve for resampling.
    if (index >= 1 && index <= mVerts.Size()) mVerts[index - 1] = p;
    mDirty = true;
    SetBoundsDirty();
}

void KESPCatmullRomPathDeck::CopyDrawnItems(RUDODeck& copy, bool changed) {
    KESPCatmullRomPathDeck& to = static_cast<KESPCatmullRomPathDeck&>(copy);
    to.mPenWidth = mPenWidth;  // set straight by the face
    if (!changed) return;
    CopyItems(to.mVerts, mVerts);
    to.mSegments = mSegments;
    to.mTension = mTension;
    // Samples and bounds are not copied, so the copy must rebuild them from the vertices at its
    // first draw or bounds request.
    to.mDirty = true;
}

bool KESPCatmullRomPathDeck::BeginCurveDraw(uint32_t format) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    // Callers rely on this test: after a true result they use the graphics manager without
    // checking it again.
    if (!gfx || !materials) return false;
    materials->SetShaderById(RUDOShaderMgr::LINE_SHADER);
    materials->LoadGfxState();
    RUDOGfxState& state = gfx->GetGfxState();
    state.SetVertexFormatById(format);
    state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX);
    state.SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    return true;
}

void KESPCatmullRomPathDeck::Draw(uint32_t) {
    AffirmCurve();
    if (!BeginCurveDraw(RUDOVertexFormatMgr::XYZWC)) return;
    RUDOGfxState& state = RUDOGfxMgr::Get()->GetGfxState();
    state.SetPenWidth(mPenWidth);
    // The cast loses nothing, since AffirmCurve keeps at most MAX_SAMPLES samples.
    const uint32_t n = static_cast<uint32_t>(mSamples.Size());
    if (!state.BeginPrim(JGL_PRIM_LINE_STRIP, n, 0)) return;
    const uint32_t color = state.GetFinalColor32();
    for (uint32_t i = 0; i < n; ++i) {
        state.WriteVtx(mSamples[i].x, mSamples[i].y, mSamples[i].z, 1.0f);
        state.WriteColor32(color);
    }
    state.EndPrim();
}
