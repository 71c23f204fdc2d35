// Vector path graph: nodes, the neighbour matrix and expansion.
#include "rudo-path/RUDOVecPathGraph.h"

#include <cmath>

#include "rudo-path/RUDOPathFinder.h"

// Keeps node positions beside a flat count x count matrix of links, and offers a finder the
// unreached neighbours of one node at a time. ReserveNodes comes first, as it sizes both arrays
// and drops earlier links; SetNeighbors then fills the matrix that ExpandNode reads row by row.
bool RUDOVecPathGraph::ReserveNodes(uint32_t count) {
    if (count > MAX_NODES) return false;
    const uint64_t old = mNodes.Size();
    if (mNodes.Resize(count) != 0) return false;
    for (uint64_t i = old; i < count; ++i) mNodes[i].Init(0, 0, 0);
    mNeighbors.Resize(0);
    mNeighbors.ResizeAndFill(uint64_t(count) * count, 0);
    return true;
}

void RUDOVecPathGraph::SetNeighbors(uint32_t a, uint32_t b, bool value) {
    const uint64_t n = mNodes.Size();
    // Both indices must be below n. With n = 4, linking 1 and 2 sets entries 6 and 9, which keeps
    // the matrix symmetric.
    mNeighbors[uint64_t(a) * n + b] = value ? 1 : 0;
    mNeighbors[uint64_t(b) * n + a] = value ? 1 : 0;
}

JBMetaVec3D<float> RUDOVecPathGraph::PositionOf(int32_t node) const {
    // An id outside the nodes, such as a target of -1, is placed at the origin.
    if (node >= 0 && uint64_t(node) < mNodes.Size()) return mNodes[uint64_t(node)];
    JBMetaVec3D<float> origin;
    origin.Init(0, 0, 0);
    return origin;
}

static float VecPathDistance(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void RUDOVecPathGraph::ExpandNode(RUDOPathFinder& finder, int32_t a) {
    const uint64_t n = mNodes.Size();
    // Node ids from scripts may be negative ("init" with 0): only 0 <= a < n has neighbours.
    if (a < 0 || uint64_t(a) >= n) return;
    const JBMetaVec3D<float> p = PositionOf(a), t = PositionOf(finder.GetTargetNode());
    // Walks the whole row, so an expansion takes n steps however few links the node has.
    for (uint64_t i = 0; i < n; ++i) {
        if (!mNeighbors[uint64_t(a) * n + i]) continue;
        if (finder.WasReached(int32_t(i))) continue;
        const JBMetaVec3D<float>& q = mNodes[i];
        finder.AddCandidate(int32_t(i), VecPathDistance(q, p) * finder.GetGWeight(),
                            VecPathDistance(q, t) * finder.GetHWeight());
    }
}
