// RUDOTrailDeck: a ribbon (a motion trail, a sword swipe) made of pairs of
// edge points that a script pushes over time. As an action it keeps its own
// clock while it runs and drops the spans that have outlived their
// lifetime; as a deck it draws every live span, newest first, as one
// textured triangle strip whatever index it is asked for (U across the
// ribbon, V from vNewest at the newest span to vOldest at the oldest).
//
// Each push from the fourth on completes the uniform Catmull-Rom curve from
// the pair of the third most recent push to that of the previous one, with
// subdivisions - 1 interpolated spans, so the ribbon lags the newest push
// by one push. Spans live in a ring: live span k (tail <= k < head) sits in
// slot k % capacity, and a full ring overwrites its oldest span.
//
// When the oldest and newest live spans carry the same time (the deck drawn
// without having run) V is spread evenly over the spans instead. The ring
// never claims more capacity than it holds: an "init" whose storage cannot
// be had leaves capacity 0. A ribbon longer than one draw can hold draws
// nothing.
//
// It draws with the material of the prop that draws it (texture, blend, a
// shader of its own, else the deck shader), and its bounds are global: the
// ribbon moves with every push and step, which its prop is not told of.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBMetaVec2D.h"
#include "rudo-deck/RUDODeck.h"
#include "rudo-sim/RUDOAction.h"

struct RUDOTrailDeckSpan {
    JBMetaVec2D<float> mFirst;
    JBMetaVec2D<float> mSecond;
    float mTime;
};

class RUDOTrailDeck : public RUDODeck, public RUDOAction {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOTrailDeck)
    RUDOTrailDeck();

    // RUDODeck
    void Draw(uint32_t index) override;
    JBBounds GetBounds() override { return GetItemZeroBounds(); }
    JBBounds GetBounds(uint32_t index) override;
    using RUDODeck::GetBounds;
    // RUDOAction: advances the clock and drops expired spans.
    void OnUpdate(double step) override;

    // The longest ring: points x subdivisions spans (80 MiB of them).
    static constexpr uint32_t kMaxSpans = 1u << 22;

    // A ring of points x subdivisions spans; false (the ring left empty) when
    // that is more than kMaxSpans.
    bool Init(uint32_t points, float lifetime, uint32_t subdivisions);
    void Push(const JBMetaVec2D<float>& first, const JBMetaVec2D<float>& second);
    void Pop() {
        if (mTailCount < mHeadCount) ++mTailCount;
    }
    void Clear();

    uint32_t GetLiveCount() const { return mHeadCount - mTailCount; }
    // Live span i, 0 the oldest (i below the live count).
    const RUDOTrailDeckSpan& GetLive(uint32_t i) const { return mSpans[(mTailCount + i) % mCapacity]; }
    uint32_t GetCapacity() const { return mCapacity; }
    uint32_t GetHeadCount() const { return mHeadCount; }
    uint32_t GetTailCount() const { return mTailCount; }
    float GetTime() const { return mTime; }

    float mLifetime = 0.1f;
    uint32_t mSubdivisions = 2;
    float mUFirst = 0.0f, mUSecond = 1.0f;
    float mVNewest = 0.0f, mVOldest = 1.0f;

protected:
    RUDODeck* NewDrawnCopy() const override { return new RUDOTrailDeck(); }
    // The ring and the texture coordinates.
    void CopyDrawnItems(RUDODeck& copy, bool changed) override;

private:
    void Append(const RUDOTrailDeckSpan& span);

    JBLeanArray<RUDOTrailDeckSpan> mSpans;
    uint32_t mHeadCount = 0;
    uint32_t mTailCount = 0;
    uint32_t mCapacity = 0;
    uint32_t mPushCount = 0;
    float mPreviousPushTime = 0.0f;
    float mTime = 0.0f;
    // The last four pairs pushed, newest first.
    JBMetaVec2D<float> mFirstHistory[4];
    JBMetaVec2D<float> mSecondHistory[4];
};
