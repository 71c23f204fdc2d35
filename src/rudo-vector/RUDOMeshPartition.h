// Spatial trees a mesh builds over its primitives (points, segments or
// triangles) and keeps as its partition: a sparse quad tree in the XY plane
// and a ternary tree that splits along x, y or z. Both keep their node
// structure and a flat array of leaf data.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-math/JBBox.h"
#include "rudo-vector/RUDOMeshPrim.h"

class RUDOMeshPartition {
public:
    virtual ~RUDOMeshPartition() = default;
    virtual void Print() const {}
};

struct RUDOMeshSparseQuadTreeLeaf {
    uint32_t mIndex;
    JBBox mBounds;
};

struct RUDOMeshSparseQuadTreeNode {
    uint32_t mTotalChildren = 0;
    uint32_t mTotalMembers = 0;
    uint32_t mTotalFitting = 0;
    uint32_t mFirstMember = 0;  // after the build: the node's first record in the leaves
    RUDOMeshSparseQuadTreeNode* mChildren[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Cells are squares aligned to multiples of their size from the origin; a
// primitive descends while it lies strictly inside one quadrant of its cell
// at each level, so primitives that straddle a middle line stay high. The
// tree indexes quadrant paths: cells of one level with the same path share
// nodes.
class RUDOMeshSparseQuadTree : public RUDOMeshPartition {
public:
    // Coincident or point-sized primitives keep fitting one quadrant until the
    // cell size underflows (some 150 levels, a node per level): below this
    // many levels nothing is passed further down.
    static constexpr uint32_t MAX_DEPTH = 48;

    ~RUDOMeshSparseQuadTree() override;
    void Build(const RUDOMeshPrimReader& reader, uint32_t targetMembers);
    void Print() const override;

    RUDOMeshSparseQuadTreeNode* mRoot = nullptr;
    uint32_t mTotalNodes = 0;
    uint32_t mDepth = 0;
    float mRootSize = 1.0f;
    std::vector<RUDOMeshSparseQuadTreeLeaf> mLeaves;
};

struct RUDOMeshTernaryTreeNode {
    enum : uint32_t { AXIS_X = 0, AXIS_Y = 1, AXIS_Z = 2, LEAF = 3 };
    uint32_t mAxis = LEAF;
    float mSplit = 0.0f;
    uint32_t mFirstIndex = 0;  // leaves: the block's position in the index array
    RUDOMeshTernaryTreeNode* mAbove = nullptr;
    RUDOMeshTernaryTreeNode* mBelow = nullptr;
    RUDOMeshTernaryTreeNode* mMiddle = nullptr;
};

// Splits at primitive ends: above holds what begins at or after the split,
// below what ends at or before it (and begins before it), middle what
// spans it. Leaf blocks in the index array: a count, then the primitives.
class RUDOMeshTernaryTree : public RUDOMeshPartition {
public:
    enum : uint32_t { X_AXIS_MASK = 1, Y_AXIS_MASK = 2, Z_AXIS_MASK = 4, AXIS_MASK_ALL = 7 };

    ~RUDOMeshTernaryTree() override;
    void Build(const RUDOMeshPrimReader& reader, uint32_t leafSize, uint32_t axisMask);

    RUDOMeshTernaryTreeNode* mRoot = nullptr;
    std::vector<uint32_t> mIndices;
};
