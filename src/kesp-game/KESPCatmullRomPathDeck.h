// KESPCatmullRomPathDeck: a deck that draws an open Catmull-Rom curve
// through control vertices set by script, sampled with knots spaced by
// distance to the power of the tension (0.5: centripetal), as one line
// strip whatever item index it is asked for. Changes of the control data
// mark the deck dirty; the next draw or item-bounds request resamples.
//
// The deck bounds are the control vertices' box (the curve may leave it);
// the item bounds are the same box, cached by the last rebuild.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-deck/RUDODeck.h"

using KESPPathPoint = JBMetaVec3D<float>;

// 0 for no vertices, 1 for one, else n * (count - 1) + 1.
uint64_t CatmullRomSampleCount(int32_t count, uint32_t n);
// The open curve through `verts` into `out` (CatmullRomSampleCount points);
// the end points stand in for their missing neighbours.
void CatmullRomSampleCurve(int32_t count, const KESPPathPoint* verts, float tension, uint32_t n, KESPPathPoint* out);
// n samples of the span from p1 towards p2 (p1 first, p2 not produced).
void CatmullRomSampleSpan(const KESPPathPoint& p0, const KESPPathPoint& p1, const KESPPathPoint& p2,
                          const KESPPathPoint& p3, float tension, uint32_t n, KESPPathPoint* out);

class KESPCatmullRomPathDeck : public RUDODeck {
public:
    RUDO_LUA_FACTORY_CLASS(KESPCatmullRomPathDeck)
    KESPCatmullRomPathDeck() { JB_RTTI_INIT(RUDODeck); }

    // The most samples a curve may have; beyond it (a sample count that
    // would not fit in memory or overflow) the curve has no samples.
    static constexpr uint64_t MAX_SAMPLES = uint64_t(1) << 22;

    JBBounds GetBounds() override;
    void Draw(uint32_t index) override;
    JBBounds GetBounds(uint32_t index) override;

    // Rebuilds the samples when dirty.
    virtual void AffirmCurve();

    // The script's edits; each but the pen width marks the deck dirty.
    // The most vertices a path deck holds (12 MiB of them, before samples).
    static constexpr uint32_t kMaxVerts = 1u << 20;
    void Reserve(uint32_t count);
    void SetVert(uint32_t index, const KESPPathPoint& p);  // 1-based; others store nothing
    void SetSegments(uint32_t segments) {
        mSegments = segments;
        mDirty = true;
        MarkItemsChanged();
    }
    void SetTension(float tension) {
        mTension = tension;
        mDirty = true;
        MarkItemsChanged();
    }

    JBLeanArray<KESPPathPoint> mVerts;
    JBLeanArray<KESPPathPoint> mSamples;
    bool mDirty = true;
    uint32_t mSegments = 2;
    float mTension = 0.5f;
    float mPenWidth = 1.0f;
    JBBounds mBounds;

protected:
    // The material with the line shader (unless it has one) loaded, and the
    // vertex format and transforms set; false without a graphics manager.
    bool BeginCurveDraw(uint32_t format);
    RUDODeck* NewDrawnCopy() const override { return new KESPCatmullRomPathDeck(); }
    // The vertices and curve settings; the copy samples its curve itself.
    void CopyDrawnItems(RUDODeck& copy, bool changed) override;
};
