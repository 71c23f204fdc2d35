// RUDOMesh: the deck that draws arbitrary geometry, a vertex array
// optionally indexed through an index buffer, drawn as one primitive type
// with one pen width. Every item draws the same elements; the item index
// only picks the material from the mesh's batch. The bounds are set, never
// computed from the vertices. Besides drawing, the mesh answers questions
// about its primitives (RUDOMeshPrim.h: picking, ray casts, outlines,
// coordinates) and keeps a spatial tree over them as its partition.
//
// Draws never let the GPU read past a buffer: elements whose index names a
// vertex past the end of a vertex buffer, and elements past the end of the
// index buffer (or of the vertices when there is none), end what is drawn.
#pragma once

#include <cstdint>
#include <memory>

#include "jb-gfx/JGLEnum.h"
#include "rudo-deck/RUDODeck.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/materials/RUDOMaterialBatchHolder.h"
#include "rudo-gfx/vertices/RUDOVertexArray.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-vector/RUDOMeshPartition.h"

class RUDOMaterial;
class RUDORegion;
class JBStream;

// A run of elements [base, top); a chain through mNext. A null list stands
// for all elements.
struct RUDOMeshSpan {
    uint64_t mBase = 0;
    uint64_t mTop = 0;
    RUDOMeshSpan* mPrev = nullptr;
    RUDOMeshSpan* mNext = nullptr;
};

class RUDOMesh : public RUDODeck, public RUDOMaterialBatchHolder, public RUDOVertexArray {
public:
    enum : uint32_t {
        X_AXIS_MASK = RUDOMeshTernaryTree::X_AXIS_MASK,
        Y_AXIS_MASK = RUDOMeshTernaryTree::Y_AXIS_MASK,
        Z_AXIS_MASK = RUDOMeshTernaryTree::Z_AXIS_MASK,
        AXIS_MASK_ALL = RUDOMeshTernaryTree::AXIS_MASK_ALL,
    };

    RUDO_LUA_FACTORY_CLASS(RUDOMesh)
    RUDOMesh() { JB_RTTI_INIT(RUDODeck, RUDOMaterialBatchHolder, RUDOVertexArray); }

    // RUDODeck
    JBBounds GetBounds() override { return mBounds; }
    void EndDrawBatch() override;
    void BeginDrawBatch() override;
    void Draw(uint32_t index) override { DrawSpans(index, nullptr); }
    JBBounds GetBounds(uint32_t) override { return mBounds; }
    void* GetCollisionShape(uint32_t) override { return nullptr; }
    using RUDODeck::Inside;

    void DrawSpans(uint32_t index, const RUDOMeshSpan* spans);
    void SetIndexBuffer(RUDOIndexBuffer* buffer) { mIndexBuffer.Set(this, buffer); }
    RUDOIndexBuffer* GetIndexBuffer() const { return mIndexBuffer.Get(); }
    // The status is 0 (empty) when min equals max on every axis, else 2.
    void SetBounds(const JBBox& box);
    void ResetBounds() { mBounds = JBBounds(); }

    // The elements a draw may use: up to the first one that cannot be
    // drawn safely (see the file comment), at most `wanted`.
    uint64_t CountSafeElements(uint64_t wanted);

    // Primitive queries (all read vertex-buffer slot 0). Indices are 0-based.
    // Primitives in [first, last) that hold the point (3D weights for a 3D
    // point, else XY weights), after the bounds test against mBounds.
    void GetPrimsForPoint(const JBMetaVec3D<float>& point, bool is3D, uint32_t first, uint32_t last,
                          std::vector<uint32_t>& hits);
    // The nearest crossing (smallest t, the earlier primitive on a tie).
    bool IntersectRay(const JBMetaVec3D<float>& origin, const JBMetaVec3D<float>& direction, float& t,
                      JBMetaVec3D<float>& point);
    // The outline of `count` primitives from `first` (non-zero winding).
    void GetRegionForPrims(uint32_t first, uint32_t count, RUDORegion& region);
    // Each vertex of `count` primitives from `first` as three floats.
    void ReadPrimCoords(JBStream& stream, uint32_t first, uint32_t count);
    // Trees over the primitives of a 0-based slot; false (partition kept)
    // when the slot cannot be read.
    bool BuildQuadTree(uint32_t slot);
    bool BuildTernaryTree(uint32_t slot, uint32_t axisMask, uint32_t countLimit);
    RUDOMeshPartition* GetPartition() const { return mPartition.get(); }
    void PrintPartition() const;

    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override;
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override;

    uint32_t mTotalElements = 0;
    JBBounds mBounds;
    uint32_t mPrimType = JGL_PRIM_TRIANGLES;
    float mPenWidth = 1.0f;

private:
    void DrawBatched(uint32_t index, const RUDOMeshSpan* spans);
    void DrawUnbatched(uint32_t index, const RUDOMeshSpan* spans);
    void DrawCalls(const RUDOMeshSpan* spans);

    RUDOLuaSharedPtr<RUDOIndexBuffer> mIndexBuffer;
    bool mBatchOpen = false;
    const RUDOMaterial* mBatchMaterial = nullptr;
    bool mBatchFramePushed = false;
    std::unique_ptr<RUDOMeshPartition> mPartition;
};
