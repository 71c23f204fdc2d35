/*
 * Works out where a hull lies and keeps its partition informed. GetBounds builds the model-space
 * bounds from the flags, the override box and the pad; UpdateWorldBounds carries them to world
 * space and has the partition place the hull again. The bounds setters only store values and
 * schedule an update, so the placement follows later. Joining and leaving, through SetPartition or
 * the partition attribute, go to InsertHull and RemoveHull, which keep mPartition in step.
 */
#include "rudo-scene/RUDOPartitionHull.h"

#include "rudo-scene/RUDOPartition.h"

RUDOPartitionHull::RUDOPartitionHull() {
    JB_RTTI_INIT(RUDOTransform);
    mWorldBounds = JBBounds(static_cast<uint32_t>(JBBounds::BOUNDS_EMPTY));
}

RUDOPartitionHull::~RUDOPartitionHull() {
    // The partition keeps its hulls alive, so only a cell's slot can remain.
    RUDOPartitionCell::Remove(*this);
}

uint32_t RUDOPartitionHull::GetTypeID() { return JBLuaTypeID<RUDOPartitionHull>::Get(); }

// The global flag wins over everything, then the override box, then the model bounds. The pad
// applies only to a real box, as empty and global bounds have none to grow.
JBBounds RUDOPartitionHull::GetBounds() {
    if (mFlags & FLAGS_PARTITION_GLOBAL) return JBBounds(static_cast<uint32_t>(JBBounds::BOUNDS_GLOBAL));
    JBBounds bounds;
    if (mFlags & FLAGS_OVERRIDE_BOUNDS) bounds.Init(GetBoundsOverride());
    else bounds = GetModelBounds();
    if (bounds.mStatus == JBBounds::BOUNDS_OK && (mFlags & FLAGS_PAD_BOUNDS)) {
        const JBMetaVec3D<float>& pad = GetBoundsPad();
        bounds.mBox.Pad(pad.x, pad.y, pad.z);
    }
    return bounds;
}

RUDOPartitionHull::BoundsShape& RUDOPartitionHull::AffirmBoundsShape() {
    if (!mBoundsShape) mBoundsShape = std::make_unique<BoundsShape>();
    return *mBoundsShape;
}

const JBBox& RUDOPartitionHull::GetBoundsOverride() const {
    static const JBBox none{};
    return mBoundsShape ? mBoundsShape->mOverride : none;
}

const JBMetaVec3D<float>& RUDOPartitionHull::GetBoundsPad() const {
    static const JBMetaVec3D<float> none{0, 0, 0};
    return mBoundsShape ? mBoundsShape->mPad : none;
}

void RUDOPartitionHull::SetBoundsPad(const JBMetaVec3D<float>& pad) {
    // A zero pad on a hull without a shape allocates nothing, because GetBoundsPad returns zero
    // there anyway.
    if (mBoundsShape || !(pad.x == 0.0f) || !(pad.y == 0.0f) || !(pad.z == 0.0f)) AffirmBoundsShape().mPad = pad;
    // A NaN counts as not 0.
    if (!(pad.x == 0.0f) || !(pad.y == 0.0f) || !(pad.z == 0.0f)) mFlags |= FLAGS_PAD_BOUNDS;
    else mFlags &= ~static_cast<uint32_t>(FLAGS_PAD_BOUNDS);
    ScheduleUpdate();
}

void RUDOPartitionHull::UpdateWorldBounds() {
    JBBounds bounds = GetBounds();
    if (bounds.mStatus == JBBounds::BOUNDS_OK) bounds.mBox.Transform(GetLocalToWorldMtx());
    // The old cell and box are saved before PlaceHull can change mCell. Both are compared below,
    // because a box may move within one cell, and a hull may change cell or list with its box
    // unchanged.
    RUDOPartitionCell* oldCell = mCell;
    JBBox oldBox = mWorldBounds.mBox;
    mWorldBounds = bounds;
    if (mWorldBounds.mStatus == JBBounds::BOUNDS_OK) mWorldBounds.UpdateStatus();
    if (mPartition) {
        mPartition->PlaceHull(*this);
        const JBBox& b = mWorldBounds.mBox;
        bool moved = b.mMin.x != oldBox.mMin.x || b.mMin.y != oldBox.mMin.y || b.mMin.z != oldBox.mMin.z ||
                     b.mMax.x != oldBox.mMax.x || b.mMax.y != oldBox.mMax.y || b.mMax.z != oldBox.mMax.z;
        if (mCell != oldCell || moved) OnBoundsChanged();
    }
}

bool RUDOPartitionHull::InsideBounds(const JBMetaVec3D<float>& p, float pad) {
    JBBounds b = GetBounds();
    if (b.mStatus == JBBounds::BOUNDS_EMPTY) return false;
    if (b.mStatus == JBBounds::BOUNDS_GLOBAL) return true;
    b.mBox.Bless();
    b.mBox.Inflate(pad);
    if (pad != 0.0f) b.mBox.Bless();
    return b.mBox.Contains(p);
}

// The test runs in model space, so the pad is in model units: on a hull scaled by 2, a pad of 1
// reaches 2 world units.
bool RUDOPartitionHull::Inside(const JBMetaVec3D<float>& point, float pad) {
    JBMetaVec3D<float> p = point;
    GetWorldToLocalMtx().Transform(p);
    return InsideBounds(p, pad);
}

void RUDOPartitionHull::SetBoundsOverride(const JBBox* box) {
    if (box) {
        AffirmBoundsShape().mOverride = *box;
        mFlags |= FLAGS_OVERRIDE_BOUNDS;
    } else {
        mFlags &= ~static_cast<uint32_t>(FLAGS_OVERRIDE_BOUNDS);
    }
    ScheduleUpdate();
}

void RUDOPartitionHull::SetPartition(RUDOPartition* partition) {
    // Past this line a null argument means mPartition is set, so the remove path can use it.
    // RemoveHull may release the last count, so nothing here touches the hull after it.
    if (partition == mPartition) return;
    if (partition) partition->InsertHull(*this);
    else mPartition->RemoveHull(*this);
}

bool RUDOPartitionHull::GetCellRect(JBMetaRect<float>* cellRect, JBMetaRect<float>* paddedCellRect) {
    JBMetaRect<float> zero{0, 0, 0, 0};
    if (cellRect) *cellRect = zero;
    if (paddedCellRect) *paddedCellRect = zero;
    if (!mLevel || !mPartition || (!cellRect && !paddedCellRect)) return false;
    // With cells of 64 and a centre at x = 100, the cell spans 64 to 128 and the padded one 32 to
    // 160.
    JBMetaRect<float> cell = mLevel->GetCellRectFor(mWorldBounds.mBox, mPartition->GetPlane());
    if (cellRect) *cellRect = cell;
    if (paddedCellRect) {
        float h = mLevel->GetCellSize() * 0.5f;
        *paddedCellRect = {cell.xMin - h, cell.xMax + h, cell.yMin - h, cell.yMax + h};
    }
    return true;
}

bool RUDOPartitionHull::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    if (!RUDOAttribute::IsOwnedBy(attrID, GetTypeID()) || RUDOAttribute::GetIndex(attrID) != ATTR_PARTITION)
        return RUDOTransform::ApplyAttrOp(attrID, attr, op);
    RUDOPartition* target = mPartition;
    switch (op) {
        case RUDOAttribute::CHECK:
            attr.mFlags = RUDOAttribute::ATTR_READ_WRITE;
            break;
        case RUDOAttribute::GET:
            attr.SetPointer(mPartition, RUDOPartition::GetValueTypeID());
            attr.mFlags = RUDOAttribute::ATTR_READ_WRITE;
            break;
        case RUDOAttribute::SET:
            if (attr.mKind == RUDOAttribute::KIND_POINTER && attr.mPointerType == RUDOPartition::GetValueTypeID())
                target = static_cast<RUDOPartition*>(attr.PointerValue());
            break;
        default:
            break;
    }
    // Only a SET can make target differ, so CHECK and GET never move the hull. A SET with a
    // pointer of another type changes nothing, and a null partition pointer takes the hull out.
    if (target != mPartition) {
        if (target) target->InsertHull(*this);
        else mPartition->RemoveHull(*this);
    }
    return true;
}
