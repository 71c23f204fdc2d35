// RUDOPartitionViewLayer: a view layer (camera, viewport, parallax, the
// render pass) whose content is every graphics prop of its partition that
// lies in the current view, sorted by the layer's sort mode and drawn in
// that order. The layer keeps its own result buffer for drawing; with
// keep-result-buffer set, further draws in the same frame reuse the first
// draw's sorted results.
#pragma once

#include <cstdint>

#include "rudo-scene/RUDOTableViewLayer.h"
#include "rudo-scene/RUDOPartitionHolder.h"
#include "rudo-scene/RUDOPartitionResult.h"

class RUDOPartitionViewLayer : public RUDOPartitionHolder, public RUDOTableViewLayer {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOPartitionViewLayer)
    RUDOPartitionViewLayer() { JB_RTTI_INIT(RUDOPartitionHolder, RUDOTableViewLayer); }

    void DrawContent() override;
    // The hand-over: the view, then the query through it (see
    // RUDOViewLayerCapture.cpp).
    void CaptureRenderTable() override;
    // The layer's table and the props the query found (and the partition).
    void ReleaseCapture() override;
    void DrawPartition(RUDOPartition& partition);
    static void DrawResults(RUDOPartitionResultBuffer& buffer);
    static void DrawResultsDebug(RUDOPartitionResultBuffer& buffer);
    // The world-to-clip matrix of the layer's own camera and viewport (for
    // queries from the update thread); false without a viewport.
    bool GetViewFrustum(JBFrustum& frustum, JBMatrix4x4& view) const;
    // Gathers what the layer would draw with the given view into `buffer`
    // and sorts it; the record count.
    uint32_t GatherAndSort(RUDOPartition& partition, RUDOPartitionResultBuffer& buffer, const JBFrustum& frustum,
                           const JBMatrix4x4& view, uint32_t mode, bool viewSpace, const float scale[4]) const;
    // What the layer would draw now through its own view, sorted so, into
    // `buffer` (emptied first): nothing without a partition that holds
    // graphics props or without a viewport.
    void GatherPropView(RUDOPartitionResultBuffer& buffer, uint32_t mode, bool viewSpace, const float scale[4]) const;

    uint32_t mSortMode = RUDOPartitionResultBuffer::SORT_PRIORITY_ASCENDING;
    bool mSortInViewSpace = false;
    float mSortScale[4] = {0, 0, 0, 1};
    bool mPartitionCull2D = true;
    uint32_t mLastRenderCount = 0;
    bool mKeepResultBuffer = false;
    RUDOPartitionResultBuffer mResultBuffer;
    // The two-thread loop's frame: the sorted results of the hand-over's
    // query (their count), and a count on each prop among them until the
    // next hand-over (and on the partition queried). The update thread's
    // buffer above is not touched.
    RUDOPartitionResultBuffer mRenderResults;
    uint32_t mRenderCount = 0;
    RUDOPartition* mRenderPartition = nullptr;
    RUDODrawableStack mRenderHolds;
    // Draws that gathered anew, and the time their gathers and sorts took
    // (for tests and benches).
    uint32_t mGatherCount = 0;
    double mGatherSeconds = 0;
};
