/*
 * Turns pushed pairs of edge points into a smoothed ribbon that expires with time. Push shifts the
 * pair into a four-entry history, samples the curve and passes the spans to Append, which writes
 * them to the ring. OnUpdate moves the clock that stamps those spans and advances the tail past
 * expired ones, and Draw reads what lies between tail and head. Init has to give the ring a
 * capacity first, since until then pushes store no spans.
 */
#include "rudo-deck/RUDOTrailDeck.h"

#include "jb-gfx/JGLEnum.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"

namespace {

// Gives p1 at t = 0 and p2 at t = 1, while p0 and p3 only bend the path between them. For 0, 1, 2,
// 3 at t = 0.5 the squared and cubed terms cancel, leaving 0.5 * (2 + 1) = 1.5.
float TrailCatmullRom(float p0, float p1, float p2, float p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

// The curve through h[2] (t = 0) and h[1] (t = 1) of a newest-first history.
JBMetaVec2D<float> TrailCurve(const JBMetaVec2D<float>* h, float t) {
    JBMetaVec2D<float> p;
    p.Init(TrailCatmullRom(h[3].x, h[2].x, h[1].x, h[0].x, t), TrailCatmullRom(h[3].y, h[2].y, h[1].y, h[0].y, t));
    return p;
}

}  // namespace

RUDOTrailDeck::RUDOTrailDeck() {
    JB_RTTI_INIT(RUDODeck, RUDOAction);
    for (int i = 0; i < 4; ++i) {
        mFirstHistory[i].Init(0.0f, 0.0f);
        mSecondHistory[i].Init(0.0f, 0.0f);
    }
}

bool RUDOTrailDeck::Init(uint32_t points, float lifetime, uint32_t subdivisions) {
    mLifetime = lifetime;
    mSubdivisions = subdivisions;
    // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32 bits and pass
    // the limit test.
    const uint64_t capacity = static_cast<uint64_t>(points) * subdivisions;
    // Capacity stays 0 unless the storage was really obtained. The result reports only the limit,
    // so a failed Resize still returns true and shows up as capacity 0.
    mCapacity = 0;
    const bool fits = capacity <= kMaxSpans;
    if (fits && mSpans.Resize(capacity) == JB_LEAN_OK) mCapacity = static_cast<uint32_t>(capacity);
    Clear();
    return fits;
}

void RUDOTrailDeck::Clear() {
    MarkItemsChanged();
    // Resetting the push count is enough to retire the old history: no curve is sampled until four
    // new pushes have replaced its entries.
    mHeadCount = mTailCount = mPushCount = 0;
    mPreviousPushTime = mTime = 0.0f;
}

void RUDOTrailDeck::Append(const RUDOTrailDeckSpan& span) {
    if (mCapacity == 0) return;
    // In a full ring the head's slot is the oldest span's slot, so the tail moves on first. With
    // capacity 4, tail 2 and head 6, the tail becomes 3 and the new span takes slot 2.
    if (mHeadCount - mTailCount >= mCapacity && mTailCount < mHeadCount) ++mTailCount;
    mSpans[mHeadCount % mCapacity] = span;
    ++mHeadCount;
}

void RUDOTrailDeck::Push(const JBMetaVec2D<float>& first, const JBMetaVec2D<float>& second) {
    MarkItemsChanged();
    const float previous = mPreviousPushTime;
    mPreviousPushTime = mTime;
    // Shifting starts at the old end so that no entry is overwritten before it has been moved.
    for (int i = 3; i > 0; --i) {
        mFirstHistory[i] = mFirstHistory[i - 1];
        mSecondHistory[i] = mSecondHistory[i - 1];
    }
    mFirstHistory[0] = first;
    mSecondHistory[0] = second;
    // A deck with no ring stores nothing: its subdivisions (up to 2^32 - 1)
    // are not walked for spans that would all be dropped.
    if (++mPushCount < 4 || mCapacity == 0) return;
    const uint32_t n = mSubdivisions;
    const float step = n ? 1.0f / static_cast<float>(n) : 0.0f;
    // Times spread over the interval since the previous push. With 4 subdivisions, a previous push
    // at 1.0 and this one at 1.2, the loop stamps 1.05, 1.10 and 1.15, and the closing span gets
    // 1.2. The point at t = 0 is left out because, from the fifth push on, the push before already
    // stored it.
    for (uint32_t i = 1; i < n; ++i) {
        const float t = static_cast<float>(i) * step;
        Append(RUDOTrailDeckSpan{TrailCurve(mFirstHistory, t), TrailCurve(mSecondHistory, t),
                                 t * (mTime - previous) + previous});
    }
    Append(RUDOTrailDeckSpan{mFirstHistory[1], mSecondHistory[1], mTime});
}

void RUDOTrailDeck::OnUpdate(double step) {
    MarkItemsChanged();
    mTime = static_cast<float>(static_cast<double>(mTime) + step);
    // The slot calculation below divides by the capacity. Spans lie in time order while steps are
    // not negative, so the scan can stop at the first live one. A span stamped 1.0 with lifetime
    // 0.5 goes once the clock reaches 1.5.
    if (mCapacity == 0) return;
    while (mTailCount < mHeadCount && !(mSpans[mTailCount % mCapacity].mTime + mLifetime > mTime)) ++mTailCount;
}

void RUDOTrailDeck::CopyDrawnItems(RUDODeck& copy, bool changed) {
    RUDOTrailDeck& to = static_cast<RUDOTrailDeck&>(copy);
    // Set straight by the face: copied at every hand-over.
    to.mUFirst = mUFirst;
    to.mUSecond = mUSecond;
    to.mVNewest = mVNewest;
    to.mVOldest = mVOldest;
    if (!changed) return;
    to.mLifetime = mLifetime;
    to.mSubdivisions = mSubdivisions;
    CopyItems(to.mSpans, mSpans);
    // A size mismatch means the spans did not all arrive. The copy then gets capacity 0 and draws
    // nothing instead of indexing slots it lacks. Push history is not handed over, as drawing does
    // not read it.
    const bool copied = to.mSpans.Size() == mSpans.Size();
    to.mCapacity = copied ? mCapacity : 0;
    to.mHeadCount = copied ? mHeadCount : 0;
    to.mTailCount = copied ? mTailCount : 0;
    to.mTime = mTime;
}

JBBounds RUDOTrailDeck::GetBounds(uint32_t) {
    // The ribbon changes at every push and step, and nothing tells the prop
    // that draws it to look again: it is drawn wherever the view is.
    return JBBounds(static_cast<uint32_t>(JBBounds::BOUNDS_GLOBAL));
}

void RUDOTrailDeck::Draw(uint32_t) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    if (!gfx || !materials) return;
    // The prop's material (its texture, blend, shader) under the deck shader.
    materials->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
    materials->LoadGfxState();
    RUDOGfxState& state = gfx->GetGfxState();
    state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
    state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_DISPLAY_MTX);
    state.SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    const uint32_t live = GetLiveCount();
    // The capacity test must precede GetLive, which divides by it. A strip needs two pairs, and
    // the even spread below divides by live - 1.
    if (mCapacity == 0 || live < 2) return;
    // A strip longer than the vertex cache holds is refused here, not written past it.
    if (!state.BeginPrim(JGL_PRIM_TRIANGLE_STRIP, 2 * live, 0)) return;
    const float tOld = GetLive(0).mTime;
    const float range = GetLive(live - 1).mTime - tOld;
    const float dv = mVNewest - mVOldest;
    const uint32_t color = state.GetFinalColor32();
    // The decrement inside the test lets an unsigned counter run from live - 1 down to 0 without
    // wrapping.
    for (uint32_t k = live; k-- > 0;) {
        const RUDOTrailDeckSpan& span = GetLive(k);
        const float share =
            range != 0.0f ? (span.mTime - tOld) / range : static_cast<float>(k) / static_cast<float>(live - 1);
        // V follows age, not position in the strip. With times from 1.0 to 2.0, vNewest 0 and
        // vOldest 1, a span at 1.25 has share 0.25 and V = 0.25 * -1 + 1 = 0.75.
        const float v = share * dv + mVOldest;
        state.WriteVtx(span.mFirst.x, span.mFirst.y, 0.0f, 1.0f);
        state.WriteUV(mUFirst, v);
        state.WriteColor32(color);
        state.WriteVtx(span.mSecond.x, span.mSecond.y, 0.0f, 1.0f);
        state.WriteUV(mUSecond, v);
        state.WriteColor32(color);
    }
    state.EndPrim();
}
