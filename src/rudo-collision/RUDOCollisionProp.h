// RUDOCollisionProp: a partition hull that takes its collision shape from
// the current item of its deck (a RUDOCollisionDeck). Put into a
// RUDOCollisionWorld (the hull's "setPartition"), it takes part in the
// world's overlap pass under its overlap flags, and "collisionMove" slides
// it along the props around it (RUDOCollisionMove.cpp).
//
//     prop->SetDeck(deck);                   // item 1 is the shape
//     prop->mOverlapFlags = RUDOCollisionProp::OVERLAP_EVENTS_LIFECYCLE;
//     prop->SetPartition(world);             // active from now on
//
// The prop draws nothing but its debug lines; layers gather it with the
// graphics props, so those lines show in a partition view layer.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanList.h"
#include "rudo-gfx/frame/RUDODrawable.h"
#include "rudo-scene/RUDODeckPropBase.h"
#include "rudo-scene/RUDOPartitionHull.h"

class RUDOCollisionPrimVisitor;
class RUDOCollisionShape;
class RUDOCollisionWorld;
struct RUDOPropOverlapLink;

class RUDOCollisionProp : public virtual RUDOPartitionHull, public virtual RUDODrawable, public RUDOIndexedPropBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOCollisionProp)

    enum : uint32_t {
        OVERLAP_EVENTS_ON_UPDATE = 2,
        OVERLAP_EVENTS_CONTINUOUS = 4,
        OVERLAP_EVENTS_LIFECYCLE = 8,
        OVERLAP_GRANULARITY_FINE = 16,
        OVERLAP_CALCULATE_BOUNDS = 32,
    };
    enum : uint32_t { SURFACE_MOVE_DETACH = 0, SURFACE_MOVE_SLIDE = 1, SURFACE_MOVE_LOCK = 2 };
    static constexpr uint32_t CATEGORY_MASK_ALL = 0xFFFFFFFFu;
    enum : uint32_t {
        DEBUG_DRAW_COLLISION_PROP_MASTER = 0xFFFF,
        DEBUG_DRAW_COLLISION_ACTIVE_PROP_BOUNDS = 0,
        DEBUG_DRAW_COLLISION_ACTIVE_OVERLAP_PROP_BOUNDS = 1,
        DEBUG_DRAW_COLLISION_ACTIVE_TOUCHED_PROP_BOUNDS = 2,
        DEBUG_DRAW_COLLISION_CONTACT_NORMAL = 3,
        DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER = 4,
        DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER_EDGE_NORMAL = 5,
        DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER_TANGENT = 6,
        DEBUG_DRAW_COLLISION_CONTACT_POINT_CROSSING = 7,
        DEBUG_DRAW_COLLISION_CONTACT_POINT_LEAVING = 8,
        DEBUG_DRAW_COLLISION_CONTACT_POINT_PARALLEL = 9,
        DEBUG_DRAW_COLLISION_MOVE_RETICLE = 10,
        DEBUG_DRAW_COLLISION_OVERLAP_PROP_BOUNDS = 11,
        DEBUG_DRAW_COLLISION_OVERLAPS = 12,
        DEBUG_DRAW_COLLISION_WORLD_BOUNDS = 13,
        DEBUG_STYLE_COUNT = 14,
    };

    RUDOCollisionProp();
    ~RUDOCollisionProp() override;


    // --- hull -----------------------------------------------------------------------------
    void AddToSortBuffer(RUDOPartitionResultBuffer& buffer, uint32_t key) override;
    uint32_t AffirmInterfaceMask(RUDOPartition& partition) override;
    JBBounds GetModelBounds() override;
    void HullNotify() override { mWorld = nullptr; }

    // --- node -----------------------------------------------------------------------------
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override {
        if (RUDOIndexedPropBase::ApplyAttrOp(attrID, attr, op)) return true;
        return RUDOPartitionHull::ApplyAttrOp(attrID, attr, op);
    }
    // The hull's update, then back into the world's active list while the
    // flags are set.
    void Update() override;

    // --- drawable -------------------------------------------------------------------------
    void Draw(int32_t) override {}
    void DrawDebug(int32_t subPrimID) override;

    // --- serialisation (the hull's transform, then the deck and index) ------------------
    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override;
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override;

    // --- collision ------------------------------------------------------------------------
    // The shape of the deck item the 1-based index names; null without one.
    RUDOCollisionShape* GetCollisionShape();
    bool HasOverlaps() const { return mOverlapLinks != nullptr; }
    // Every prop of the world whose box overlaps `box` (the prop itself left
    // out) is visited against this prop.
    void GatherOverlaps(RUDOCollisionPrimVisitor& visitor, const JBBox& box);
    // Slides the prop by (x, y) along the surfaces around it, then pushes it
    // out of what it still overlaps (RUDOCollisionMove.cpp).
    void CollisionMove(float x, float y, float z, uint32_t mode, uint32_t steps);
    RUDOCollisionWorld* GetWorld() const { return mWorld; }
    // Reserves the debug style set of the class.
    void FillClassTable(RUDOLuaState& state) override;

    // --- fields ---------------------------------------------------------------------------
    uint32_t mCategory = CATEGORY_MASK_ALL;
    uint32_t mMask = CATEGORY_MASK_ALL;
    uint32_t mOverlapFlags = 0;
    uint32_t mOverlapPass = 0;
    RUDOPropOverlapLink* mOverlapLinks = nullptr;
    JBLeanLink<RUDOCollisionProp> mActiveLink{this};
    bool mTouched = false;
    uint32_t mTouchPass = 0;
    RUDOCollisionWorld* mWorld = nullptr;
};
