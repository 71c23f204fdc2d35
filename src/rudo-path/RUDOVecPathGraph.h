// A path graph of explicit nodes at 3D points with a symmetric neighbour
// matrix, costed by straight-line distances. It has no terrain.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-path/RUDOPathGraph.h"

class RUDOVecPathGraph : public virtual RUDOPathGraph {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOVecPathGraph)
    RUDOVecPathGraph() { JB_RTTI_INIT(RUDOPathGraph); }

    // The neighbour matrix has count x count entries: more nodes than this
    // are refused.
    static constexpr uint32_t MAX_NODES = 8192;

    uint32_t GetNodeCount() const { return static_cast<uint32_t>(mNodes.Size()); }
    // Positions up to the new count survive (new ones at the origin); every
    // neighbour relation is cleared. False (nothing changed) beyond MAX_NODES.
    bool ReserveNodes(uint32_t count);
    void SetNode(uint32_t i, const JBMetaVec3D<float>& p) { mNodes[i] = p; }
    const JBMetaVec3D<float>& GetNode(uint32_t i) const { return mNodes[i]; }
    bool AreNeighbors(uint32_t a, uint32_t b) const { return mNeighbors[uint64_t(a) * mNodes.Size() + b] != 0; }
    void SetNeighbors(uint32_t a, uint32_t b, bool value);

    void ExpandNode(RUDOPathFinder& finder, int32_t node) override;
    bool HasNode(int32_t node) const override { return node >= 0 && uint64_t(node) < mNodes.Size(); }

private:
    JBMetaVec3D<float> PositionOf(int32_t node) const;
    JBLeanArray<JBMetaVec3D<float>> mNodes;
    JBLeanArray<uint8_t> mNeighbors;
};
