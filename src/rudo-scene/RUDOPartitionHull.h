// RUDOPartitionHull: the transform node that lives in a spatial partition.
// It keeps its world bounds, the partition, cell and level it occupies, its
// query mask and draw priority, and the virtual interface through which
// the partition and its queries talk to it. Abstract: props and the other
// scene objects derive from it, give their model bounds and push their
// query results; a subclass calls UpdateWorldBounds at the end of its node
// update, which re-places the hull in its partition.
//
//     class Box : public RUDOPartitionHull {            // a minimal hull
//         JBBounds GetModelBounds() override { ... }
//         void AddToSortBuffer(RUDOPartitionResultBuffer& b, uint32_t key) override { ... }
//         uint32_t AffirmInterfaceMask(RUDOPartition& p) override { return p.AffirmInterfaceMask(GetTypeID()); }
//         void Update() override { RUDOTransform::Update(); UpdateWorldBounds(); }
//     };
#pragma once

#include <cstdint>
#include <memory>

#include "jb-math/JBBox.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-scene/RUDOPartitionCell.h"
#include "rudo-sim/RUDOTransform.h"

class RUDOPartition;
class RUDOPartitionLevel;
class RUDOPartitionResultBuffer;

class RUDOPartitionHull : public virtual RUDOTransform {
public:
    RUDO_LUA_FACE_BASE(RUDOPartitionHull)

    enum : uint32_t {
        ATTR_PARTITION = 0,
    };
    enum : uint32_t {
        FLAGS_OVERRIDE_BOUNDS = 1,
        FLAGS_PAD_BOUNDS = 2,
        FLAGS_EXPAND_FOR_SORT = 4,
        FLAGS_PARTITION_GLOBAL = 8,
    };
    enum : uint32_t {
        HIT_TEST_COARSE = 0,
        HIT_TEST_MEDIUM = 1,
        HIT_TEST_FINE = 2,
    };
    static constexpr int32_t PRIORITY_UNSET = static_cast<int32_t>(0x80000000u);

    RUDOPartitionHull();
    ~RUDOPartitionHull() override;

    static uint32_t GetTypeID();
    static uint32_t Attr(uint32_t index) { return RUDOAttribute::Pack(GetTypeID(), index); }

    // --- virtual operations, in slot order -------------------------------------------------
    virtual void AddToSortBuffer(RUDOPartitionResultBuffer& buffer, uint32_t key) = 0;
    // The interface-mask bit of the hull's class in the partition (0 refuses it).
    virtual uint32_t AffirmInterfaceMask(RUDOPartition& partition) = 0;
    virtual void OnBoundsChanged() {}
    virtual JBBounds GetModelBounds() = 0;
    // A world-space point against the model bounds (inflated by pad).
    virtual bool Inside(const JBMetaVec3D<float>& point, float pad);
    virtual bool HullTest() { return true; }
    virtual void HullNotify() {}

    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;

    // --- native operations ----------------------------------------------------------------
    // Model bounds after the override, the global flag and the pad.
    JBBounds GetBounds();
    // The bounds test of the default Inside, on a model-space point.
    bool InsideBounds(const JBMetaVec3D<float>& modelPoint, float pad);
    void UpdateWorldBounds();
    void SetPartition(RUDOPartition* partition);
    // Bounds that stand for the deck's (a box), or the deck's again (null);
    // the next update places the hull by them.
    void SetBoundsOverride(const JBBox* box);
    // Grows the model bounds by this much on each side (padding on while
    // any part is not 0); the next update places the hull by them.
    void SetBoundsPad(const JBMetaVec3D<float>& pad);
    // The override box and the pad as set (zero until set).
    const JBBox& GetBoundsOverride() const;
    const JBMetaVec3D<float>& GetBoundsPad() const;
    // The rect of the level cell that holds the hull, and that rect grown by
    // half a cell on each side; false (both zeroed) without a level.
    bool GetCellRect(JBMetaRect<float>* cellRect, JBMetaRect<float>* paddedCellRect);

    RUDOPartition* GetPartition() const { return mPartition; }
    const JBBounds& GetWorldBounds() const { return mWorldBounds; }
    int32_t GetPriority() const { return mPriority; }
    uint32_t GetQueryMask() const { return mQueryMask; }
    uint32_t GetFlags() const { return mFlags; }

    // --- fields ---------------------------------------------------------------------------
    RUDOPartition* mPartition = nullptr;
    RUDOPartitionCell* mCell = nullptr;  // set by the cell
    uint32_t mCellSlot = 0;               // the hull's slot in mCell
    uint32_t mHoldSlot = 0;               // its slot in mPartition's table of hulls (RUDOPartition.h)
    RUDOPartitionLevel* mLevel = nullptr;
    uint32_t mInterfaceMask = 0;
    uint32_t mQueryMask = 0xFFFFFFFFu;
    int32_t mPriority = PRIORITY_UNSET;
    JBBounds mWorldBounds;
    uint32_t mFlags = 0;
    uint32_t mHitGranularity = HIT_TEST_COARSE;

private:
    // The bounds override box and pad, made when either is first set: most
    // hulls take their deck's bounds as they are.
    struct BoundsShape {
        JBBox mOverride{};
        JBMetaVec3D<float> mPad{0, 0, 0};
    };
    BoundsShape& AffirmBoundsShape();
    std::unique_ptr<BoundsShape> mBoundsShape;
};
