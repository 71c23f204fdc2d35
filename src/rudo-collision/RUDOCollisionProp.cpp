/*
 * Places collision props in the world's partition and finds the props near one of them. A prop
 * takes its shape from its deck by index, and that shape gives its model bounds. GatherOverlaps
 * asks the world for hulls in a box and passes each other prop to a visitor with this prop first.
 * Update refreshes the transform and then the world bounds, on which these searches and the debug
 * drawing rely.
 */
#include "rudo-collision/RUDOCollisionProp.h"

#include "rudo-collision/RUDOCollisionShape.h"
#include "rudo-collision/RUDOCollisionWorld.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-scene/RUDOGraphicsPropBase.h"
#include "rudo-scene/RUDOPartition.h"
#include "rudo-scene/RUDOPartitionResult.h"

RUDOCollisionProp::RUDOCollisionProp() { JB_RTTI_INIT(RUDOPartitionHull, RUDODrawable, RUDOIndexedPropBase); }

RUDOCollisionProp::~RUDOCollisionProp() {
    // The world may still refer to this prop, so it is told before the memory goes.
    if (mWorld) mWorld->ForgetProp(*this);
}

// --- hull ---------------------------------------------------------------------------------

void RUDOCollisionProp::AddToSortBuffer(RUDOPartitionResultBuffer& buffer, uint32_t key) {
    buffer.PushResult(this, key, 0xFFFFFFFFu, mPriority, GetWorldLoc(), mWorldBounds.mBox);
}

uint32_t RUDOCollisionProp::AffirmInterfaceMask(RUDOPartition& partition) {
    // Both interfaces are set, so searches by either type's mask can match the prop.
    return partition.AffirmInterfaceMask(GetTypeID()) |
           partition.AffirmInterfaceMask(RUDOGraphicsPropBase::GetTypeID());
}

JBBounds RUDOCollisionProp::GetModelBounds() {
    // Without a shape the bounds keep their default state.
    JBBounds bounds;
    if (RUDOCollisionShape* shape = GetCollisionShape()) bounds.Init(shape->GetBounds().mBox);
    return bounds;
}

RUDOCollisionShape* RUDOCollisionProp::GetCollisionShape() {
    RUDODeck* deck = GetDeck();
    // Indices count from 1 while the deck counts from 0, so index 1 asks for slot 0. The cast is
    // unchecked: the deck must hand out a RUDOCollisionShape or null.
    return deck ? static_cast<RUDOCollisionShape*>(deck->GetCollisionShape(mIndex - 1u)) : nullptr;
}

// --- node ---------------------------------------------------------------------------------

void RUDOCollisionProp::Update() {
    RUDOTransform::Update();
    UpdateWorldBounds();
    // Only props with overlap flags are put on the active list, after their bounds are up to date.
    if (mWorld && mOverlapFlags) mWorld->MakeActive(*this);
}

void RUDOCollisionProp::SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) {
    // The base part comes before the deck, matching the order in SerializeOut.
    RUDOTransform::SerializeIn(state, serializer);
    SerializeDeckIn(state, serializer);
}

void RUDOCollisionProp::SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) {
    RUDOTransform::SerializeOut(state, serializer);
    SerializeDeckOut(state, serializer);
}

// --- collision ----------------------------------------------------------------------------

void RUDOCollisionProp::GatherOverlaps(RUDOCollisionPrimVisitor& visitor, const JBBox& box) {
    if (!mWorld) return;
    // The handle must outlive the loop, because found points into its buffer.
    RUDOPartitionResultHandle buffer = RUDOPartitionResultMgr::Affirm()->Acquire();
    mWorld->GatherHullsInBox(*buffer, box, GetTypeID(), 0xFFFFFFFFu);
    RUDOPartitionResult* found = buffer->GetResults();
    for (uint32_t i = 0; i < buffer->GetCount(); ++i) {
        RUDOCollisionProp* other = AsType<RUDOCollisionProp>(found[i].mHull);
        // The search can return this prop itself, which must not collide with itself. Hulls of
        // other types come back null from AsType.
        if (other && other != this) RUDOCollisionPrimVisitor::VisitProps(visitor, *this, *other);
    }
}

// --- debug lines --------------------------------------------------------------------------

void RUDOCollisionProp::DrawDebug(int32_t) {
    RUDODebugLinesMgr* lines = RUDODebugLinesMgr::Get();
    if (!lines || !lines->IsVisible() || !lines->SelectStyleSet(GetTypeID())) return;
    RUDODraw* draw = RUDODraw::Get();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!draw || !gfx || !draw->Bind()) return;
    RUDOGfxState& state = gfx->GetGfxState();
    RUDOCollisionShape* shape = GetCollisionShape();
    // Uses the shape unchecked, so callers test it first.
    auto drawShape = [&] {
        state.SetAffineMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, GetLocalToWorldMtx());
        shape->DrawDebug(GetLocalToWorldMtx());
    };
    auto drawWorldBox = [&] {
        state.SetVertexTransform(RUDOGfxStateCPUCache::WORLD_TO_CLIP_MTX);
        draw->DrawBoxOutline(mWorldBounds.mBox);
    };
    if (lines->Bind(DEBUG_DRAW_COLLISION_WORLD_BOUNDS)) drawWorldBox();
    if (shape) drawShape();

    bool bound = false;
    bool active = mActiveLink.IsLinked();
    if (active) {
        // The styles are tried from most to least specific: overlapping, touched in the current
        // pass, merely active. One that doesn't bind falls through to the next.
        if (HasOverlaps()) bound = lines->Bind(DEBUG_DRAW_COLLISION_ACTIVE_OVERLAP_PROP_BOUNDS);
        if (!bound && mWorld && mTouchPass == mWorld->GetOverlapPass())
            bound = lines->Bind(DEBUG_DRAW_COLLISION_ACTIVE_TOUCHED_PROP_BOUNDS);
        if (!bound) bound = lines->Bind(DEBUG_DRAW_COLLISION_ACTIVE_PROP_BOUNDS);
    }
    if ((!active || !bound) && HasOverlaps()) bound = lines->Bind(DEBUG_DRAW_COLLISION_OVERLAP_PROP_BOUNDS);
    if (bound) {
        // Drawn again over the first drawing, now in the state's style; a prop without a shape
        // shows its world box.
        if (shape) drawShape();
        else drawWorldBox();
    }

    if (lines->Bind(DEBUG_DRAW_COLLISION_OVERLAPS)) {
        // Set again because drawShape may have left the model matrix in place, while overlap
        // bounds are in world space.
        state.SetVertexTransform(RUDOGfxStateCPUCache::WORLD_TO_CLIP_MTX);
        for (RUDOPropOverlapLink* l = mOverlapLinks; l; l = l->mNext)
            if (l->mOverlap->mBounds.mStatus == JBBounds::BOUNDS_OK) draw->DrawBoxOutline(l->mOverlap->mBounds.mBox);
    }
}
