// RUDOStretchDeck: a deck that lays its items out at the size its prop is
// scaled to, deciding itself which parts grow. With stretching on it takes
// the model-to-world scale out of the vertex transform and hands it to the
// deck as a per-axis stretch; the deck lays out at stretch x model size, and
// the transform divides that back before the model-to-world matrix scales it
// again, so parts kept at model size stay at that size in the world.
#pragma once

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBMetaRect.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-deck/RUDODeck.h"

class RUDOStretchDeck : public RUDODeck {
public:
    JB_RTTI_TYPENAME(RUDOStretchDeck)
    RUDO_LUA_FACE_BASE(RUDOStretchDeck)
    RUDOStretchDeck() { JB_RTTI_INIT(RUDODeck); }

    // Sets the vertex cache's vertex transform: model-to-clip with stretching
    // off (stretch 1, 1, 1), else the stretch-removing transform.
    JBMetaVec3D<float> BindStretchVertexTransform() const;

    // The factors of fixed and of stretching spans along one direction of
    // model size `size` drawn at `scaled`: drawn larger, fixed spans keep
    // their size (factor 1) and stretching spans share the rest; drawn
    // smaller, or with nothing to stretch, every span scales alike.
    static void SpanFactors(float size, float scaled, float fixedTotal, float stretchTotal, float& fixedFactor,
                            float& stretchFactor);
    // The sums of the percents of the fixed and of the stretching spans.
    template <class Span>
    static void SpanTotals(const JBLeanArray<Span>& spans, float& fixedTotal, float& stretchTotal) {
        fixedTotal = stretchTotal = 0.0f;
        for (uint64_t i = 0; i < spans.Size(); ++i)
            (spans[i].mCanStretch ? stretchTotal : fixedTotal) += spans[i].mPercent;
    }
    // Resizes to `count`, new spans `blank`; false (unchanged) when that fails.
    template <class Span>
    static bool ResizeSpans(JBLeanArray<Span>& spans, uint64_t count, const Span& blank) {
        const uint64_t old = spans.Size();
        if (spans.Resize(count) != JB_LEAN_OK) return false;
        for (uint64_t i = old; i < spans.Size(); ++i) spans[i] = blank;
        return true;
    }
    // Resizes to `count` UV rects, every one the whole texture (0, 1, 1, 0).
    static bool ResizeUVRects(JBLeanArray<JBMetaRect<float>>& rects, uint64_t count);

    // Tile counts from here on are not drawn: float counters stepped by 1 stall at 2^24.
    static constexpr float MAX_TILES = 16777216.0f;

    // Above 0: stretching on.
    float mStretchFactor = 1.0f;
};

// The sums of the percents of each direction's fixed and stretching spans,
// kept until the spans change.
struct RUDOStretchPatchTotals {
    float columnFixed = 0.0f;
    float columnStretch = 0.0f;
    float rowFixed = 0.0f;
    float rowStretch = 0.0f;
    bool changed = true;

    template <class Span>
    void Update(const JBLeanArray<Span>& rows, const JBLeanArray<Span>& columns) {
        if (!changed) return;
        RUDOStretchDeck::SpanTotals(columns, columnFixed, columnStretch);
        RUDOStretchDeck::SpanTotals(rows, rowFixed, rowStretch);
        changed = false;
    }
};
