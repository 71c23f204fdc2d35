// The immediate-drawing singleton: binding the line state, Bezier curves,
// clipped rays and textured rectangles.
#include "rudo-render/RUDODraw.h"

#include "jb-gfx/JBGfx.h"
#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBQuad.h"
#include "rudo-anim/RUDOAnimCurveBase.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/state/RUDOGfxState.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"

namespace {

// Feeds flattened points into the vertex cache as one line strip. When the
// cache must flush to make room, the last point is written again first, so
// the strip continues unbroken in the next batch.
class RUDODrawVertexLineStripWriter2D : public JBAbstractVertexWriter2D {
public:
    // The colour is read once, at construction, so each vertex of the strip carries the same
    // colour, including a point repeated after a flush.
    RUDODrawVertexLineStripWriter2D(RUDOGfxPrimWriter& out, RUDOGfxStateVertexCache* cache)
        : mOut(out), mCache(cache), mColor(out.GetFinalColor32()) {}

    void WriteVertex(const JBMetaVec2D<float>& v) override {
        // The first vertex needs no reservation because the caller's BeginPrim already asked for
        // one. Without a cache, as when another writer stands in, points are written straight
        // through.
        if (mCount > 0 && mCache) {
            const uint32_t room = mCache->Reserve(1, 0);
            // The point is dropped with mLast and mCount untouched, so the next point that fits
            // joins on from the last one written.
            if (room == RUDOGfxStateVertexCache::RESERVE_NEVER_FITS) return;
            if (room == RUDOGfxStateVertexCache::RESERVE_FLUSHED) Put(mLast);
        }
        Put(v);
        mLast = v;
        ++mCount;
    }

private:
    void Put(const JBMetaVec2D<float>& v) {
        mOut.WriteVtx(v.x, v.y, 0.0f, 1.0f);
        mOut.WriteColor32(mColor);
    }

    RUDOGfxPrimWriter& mOut;
    RUDOGfxStateVertexCache* mCache;
    uint32_t mColor;
    uint32_t mCount = 0;
    JBMetaVec2D<float> mLast{0.0f, 0.0f};
};

// The writer and, when it is the graphics state's own cache, that cache.
RUDOGfxPrimWriter* DrawWriter(RUDOGfxStateVertexCache** cache) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOGfxPrimWriter* out = gfx ? gfx->GetVertexCache() : nullptr;
    if (cache) {
        // Both sides are compared as RUDOGfxPrimWriter pointers, so the test is whether the
        // current writer is the state object itself. During CapturePlot it is not, and the caller
        // gets a null cache.
        RUDOGfxState* state = gfx ? &gfx->GetGfxState() : nullptr;
        *cache = out && out == static_cast<RUDOGfxPrimWriter*>(state) ? state : nullptr;
    }
    return out;
}

}  // namespace

RUDODraw::RUDODraw() { JB_RTTI_INIT(RUDOLuaObject); }

bool RUDODraw::Bind() {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return false;
    RUDOGfxState& state = gfx->GetGfxState();
    state.SetTexture(nullptr, 0);
    // On failure the texture is already unset, while the vertex format, transforms and culling
    // keep their earlier values.
    if (!state.SetShaderById(RUDOShaderMgr::LINE_SHADER)) return false;
    state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWC);
    state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX);
    state.SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    state.ClearCullFunc();
    return true;
}

bool RUDODraw::AffirmBound() {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return false;
    const RUDOGfxState& state = gfx->GetGfxState();
    RUDOVertexFormat* lines = RUDOVertexFormatMgr::Affirm()->GetFormat(RUDOVertexFormatMgr::XYZWC);
    // Any pending shader is accepted, not just the line shader, but the format must be XYZWC. With
    // another format, Bind replaces a script's own shader too.
    if (state.GetPending().mShader && state.GetPendingVertexFormat() == lines) return true;
    return Bind();
}

void RUDODraw::DrawBezierCurve(const JBCubicBezier2D& curve) {
    RUDOGfxStateVertexCache* cache = nullptr;
    RUDOGfxPrimWriter* out = DrawWriter(&cache);
    // The number of flattened points is not known yet, so room is asked for one vertex and the
    // writer reserves the others as they arrive.
    if (!out || !out->BeginPrim(JGL_PRIM_LINE_STRIP, 1, 0)) return;
    RUDODrawVertexLineStripWriter2D writer(*out, cache);
    curve.Flatten(writer, 0.125f, 15.0f);
    out->EndPrim();
}

// The line is carried into clip space, cut by the square from -1 to 1, and its two ends are
// carried back through the inverse matrix. With a plain scale of 0.01, the point (50, 0) and
// direction (1, 0) become (0.5, 0) and (0.01, 0); the cuts at x = -1 and x = 1 come back as x =
// -100 and x = 100.
void RUDODraw::DrawClippedRay(float x, float y, float dx, float dy) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOGfxPrimWriter* out = DrawWriter(nullptr);
    if (!gfx || !out) return;
    const JBMatrix4x4 m = gfx->GetGfxState().GetMtx(RUDOGfxStateCPUCache::WORLD_TO_CLIP_MTX);
    JBMatrix4x4 n;
    JBMatrix4x4::Inverse(n, m);
    // Row vectors: x' = m0 x + m4 y + m12 (+ m8 z, z = 0 here).
    auto toPoint = [](const JBMatrix4x4& t, float px, float py) {
        return JBMetaVec2D<float>{t.m[0] * px + t.m[4] * py + t.m[12], t.m[1] * px + t.m[5] * py + t.m[13]};
    };
    const JBMetaVec2D<float> p = toPoint(m, x, y);
    // A direction takes no translation, so m12 and m13 are left out here, unlike in toPoint.
    const JBMetaVec2D<float> d{m.m[0] * dx + m.m[4] * dy, m.m[1] * dx + m.m[5] * dy};
    JBMetaRect<float> clip;
    clip.Init(-1.0f, -1.0f, 1.0f, 1.0f);
    JBMetaVec2D<float> c0, c1;
    if (!clip.IntersectLine(p, d, c0, c1)) return;
    const JBMetaVec2D<float> a = toPoint(n, c0.x, c0.y), b = toPoint(n, c1.x, c1.y);
    if (!out->BeginPrim(JGL_PRIM_LINES, 2, 0)) return;
    const uint32_t color = out->GetFinalColor32();
    out->WriteVtx(a.x, a.y, 0.0f, 1.0f);
    out->WriteColor32(color);
    out->WriteVtx(b.x, b.y, 0.0f, 1.0f);
    out->WriteColor32(color);
    out->EndPrim();
}

bool RUDODraw::DrawTexture(float x0, float y0, float x1, float y1, RUDOTextureBase* texture) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx || !texture) return false;
    RUDOGfxState& state = gfx->GetGfxState();
    if (!state.SetTexture(texture, 0) || !state.SetShaderById(RUDOShaderMgr::DECK2D_SHADER)) return false;
    // The pen is copied before white replaces it, and must be put back only after the quad is
    // written.
    const JBColorVec pen = state.mState.mPenColor;
    state.SetPenColor(1.0f, 1.0f, 1.0f, 1.0f);
    state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
    JBQuad corners, uvs;
    corners.Init(x0, y0, x1, y1);
    uvs.Init(0.0f, 0.0f, 1.0f, 1.0f);
    state.WriteQuad(corners, uvs);
    state.SetPenColorVec(pen);
    // Later shapes write XYZWC vertices, so the texture, deck shader and XYZWUVC format must not
    // stay set. The result is ignored because the quad has already been written.
    Bind();
    return true;
}

namespace {

// Keeps what a curve's Draw writes, for a plot drawn later.
class RUDODrawPlotCapture : public RUDOGfxPrimWriter {
public:
    explicit RUDODrawPlotCapture(std::vector<RUDODraw::PlotPrim>& prims) : mPrims(prims) {}
    // The announced counts are ignored because the vector grows as vertices come, and returning
    // true lets the curve go on to write its points.
    bool BeginPrim(uint32_t primType, uint32_t, uint32_t) override {
        mPrims.push_back(RUDODraw::PlotPrim{primType, {}});
        return true;
    }
    void WriteVtx(float x, float y, float z, float w) override {
        // Vertices go to the newest primitive, so BeginPrim must have been called first: back() on
        // an empty vector is undefined.
        mPrims.back().xyzw.insert(mPrims.back().xyzw.end(), {x, y, z, w});
    }
    uint32_t GetFinalColor32() const override { return 0xFFFFFFFFu; }
    void WriteColor32(uint32_t) override {}
    void EndPrim() override {}

private:
    std::vector<RUDODraw::PlotPrim>& mPrims;
};

}  // namespace

// The curve draws into whichever vertex cache the manager holds, so a capturing writer is swapped
// in around Draw. The capture is a local object, so the former cache must be set again before
// returning. Primitives are appended to `plot`; what it already holds stays.
bool RUDODraw::CapturePlot(RUDOAnimCurveBase& curve, uint32_t resolution, std::vector<PlotPrim>& plot) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return false;
    RUDODrawPlotCapture capture(plot);
    RUDOGfxPrimWriter* cache = gfx->GetVertexCache();
    gfx->SetVertexCache(&capture);
    curve.Draw(resolution);
    gfx->SetVertexCache(cache);
    return true;
}

void RUDODraw::DrawPlot(const std::vector<PlotPrim>& plot) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOGfxPrimWriter* out = gfx ? gfx->GetVertexCache() : nullptr;
    if (!out) return;
    for (const PlotPrim& prim : plot) {
        // Four floats make one vertex: 12 floats give n = 3, and vertex 2 starts at index 8.
        const uint32_t n = static_cast<uint32_t>(prim.xyzw.size() / 4);
        if (!out->BeginPrim(prim.type, n, 0)) continue;
        const uint32_t color = out->GetFinalColor32();
        for (uint32_t i = 0; i < n; ++i) {
            const float* v = &prim.xyzw[size_t(i) * 4];
            out->WriteVtx(v[0], v[1], v[2], v[3]);
            out->WriteColor32(color);
        }
        out->EndPrim();
    }
}

void RUDODraw::SetClearColor(RUDOGfxState& state, const JBColorVec& color, bool enabled) {
    state.mState.mClearColor = color;
    // Only the colour bit changes, so depth clearing stays as it was. The colour itself is stored
    // even when clearing is switched off.
    state.mState.mClearFlags = (state.mState.mClearFlags & ~JBGFX_CLEAR_COLOR) | (enabled ? JBGFX_CLEAR_COLOR : 0u);
}

void RUDODraw::SetClearDepth(RUDOGfxState& state, double depth, bool enabled) {
    // The depth is stored even when disabled; the flag alone decides whether it is used.
    state.mState.mClearDepth = depth;
    if (enabled) state.mState.mClearFlags |= JBGFX_CLEAR_DEPTH;
    else state.mState.mClearFlags &= ~JBGFX_CLEAR_DEPTH;
}

JBColorVec RUDODraw::GetScriptPenColor(const RUDOGfxState& state) {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    // Without a render manager, or when it is not using captured state, the live pen colour is
    // returned.
    return render && render->UsesCapturedState() ? render->GetHandOverPenColor() : state.mState.mPenColor;
}
