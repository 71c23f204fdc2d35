// Script face of the collision prop: the overlap flags and their constants,
// the move modes, the debug styles, the prop's overlaps and "collisionMove".
#include "rudo-collision/RUDOCollisionProp.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-scene/RUDOSceneNumbers.h"
#include "rudo-collision/RUDOCollisionWorld.h"

/// local world = RUDOCollisionWorld.new()
/// local shapes = RUDOCollisionDeck.new()
/// shapes:reserveShapes(1)
/// shapes:setRect(1, -8, -8, 8, 8)
/// local prop = RUDOCollisionProp.new()
/// prop:setDeck(shapes)
/// prop:setPartition(world)
/// prop:collisionMove(4, 0)           -- 4 world units right, sliding along what it meets
RUDO_LUA_FACE(RUDOCollisionProp) {
    using T = RUDOCollisionProp;
    const double debug = static_cast<double>(T::GetTypeID()) * 65536.0;
    face.Constants({
        /// Overlap flag: the world's callback gets OVERLAP_UPDATE each pass in which the pair is found overlapping
        /// after a move.
        {"OVERLAP_EVENTS_ON_UPDATE", T::OVERLAP_EVENTS_ON_UPDATE},
        /// Overlap flag: as ON_UPDATE, and the event repeats every pass while they overlap, even when neither moves.
        {"OVERLAP_EVENTS_CONTINUOUS", T::OVERLAP_EVENTS_CONTINUOUS},
        /// Overlap flag: the callback gets OVERLAP_BEGIN when the overlap begins and OVERLAP_END when it ends.
        {"OVERLAP_EVENTS_LIFECYCLE", T::OVERLAP_EVENTS_LIFECYCLE},
        /// Overlap flag accepted for compatibility; it changes nothing.
        {"OVERLAP_GRANULARITY_FINE", T::OVERLAP_GRANULARITY_FINE},
        /// Overlap flag: the callback also gets the overlap's box (xMin, yMin, zMin, xMax, yMax, zMax in world units).
        {"OVERLAP_CALCULATE_BOUNDS", T::OVERLAP_CALCULATE_BOUNDS},
        /// collisionMove mode (the default): the prop leaves a surface freely when it moves away from it.
        {"SURFACE_MOVE_DETACH", T::SURFACE_MOVE_DETACH},
        /// collisionMove mode: the prop slides along surfaces it moves away from at a slant, rather than leaving them.
        {"SURFACE_MOVE_SLIDE", T::SURFACE_MOVE_SLIDE},
        /// collisionMove mode: the prop stays on the surfaces it touches, stopping rather than moving off them.
        {"SURFACE_MOVE_LOCK", T::SURFACE_MOVE_LOCK},
        /// The category and mask every collision prop has: every prop meets every other.
        {"CATEGORY_MASK_ALL", -1},
        /// Debug style id naming the set as a whole (setting its style changes nothing).
        {"DEBUG_DRAW_COLLISION_PROP_MASTER", debug + T::DEBUG_DRAW_COLLISION_PROP_MASTER},
        /// Debug style id: outline of an active prop.
        {"DEBUG_DRAW_COLLISION_ACTIVE_PROP_BOUNDS", debug + T::DEBUG_DRAW_COLLISION_ACTIVE_PROP_BOUNDS},
        /// Debug style id: outline of an active prop that has overlaps.
        {"DEBUG_DRAW_COLLISION_ACTIVE_OVERLAP_PROP_BOUNDS", debug + T::DEBUG_DRAW_COLLISION_ACTIVE_OVERLAP_PROP_BOUNDS},
        /// Debug style id: outline of an active prop touched in its last pass.
        {"DEBUG_DRAW_COLLISION_ACTIVE_TOUCHED_PROP_BOUNDS", debug + T::DEBUG_DRAW_COLLISION_ACTIVE_TOUCHED_PROP_BOUNDS},
        /// Debug style id: collisionMove's contact normals.
        {"DEBUG_DRAW_COLLISION_CONTACT_NORMAL", debug + T::DEBUG_DRAW_COLLISION_CONTACT_NORMAL},
        /// Debug style id: collisionMove's corner contacts.
        {"DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER", debug + T::DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER},
        /// Debug style id: the edge normal at a corner contact.
        {"DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER_EDGE_NORMAL",
         debug + T::DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER_EDGE_NORMAL},
        /// Debug style id: the tangent at a corner contact.
        {"DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER_TANGENT",
         debug + T::DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER_TANGENT},
        /// Debug style id: a contact where edges cross.
        {"DEBUG_DRAW_COLLISION_CONTACT_POINT_CROSSING", debug + T::DEBUG_DRAW_COLLISION_CONTACT_POINT_CROSSING},
        /// Debug style id: a contact the move leaves.
        {"DEBUG_DRAW_COLLISION_CONTACT_POINT_LEAVING", debug + T::DEBUG_DRAW_COLLISION_CONTACT_POINT_LEAVING},
        /// Debug style id: a contact along parallel edges.
        {"DEBUG_DRAW_COLLISION_CONTACT_POINT_PARALLEL", debug + T::DEBUG_DRAW_COLLISION_CONTACT_POINT_PARALLEL},
        /// Debug style id: the reticle of collisionMove.
        {"DEBUG_DRAW_COLLISION_MOVE_RETICLE", debug + T::DEBUG_DRAW_COLLISION_MOVE_RETICLE},
        /// Debug style id: outline of an inactive prop that has overlaps.
        {"DEBUG_DRAW_COLLISION_OVERLAP_PROP_BOUNDS", debug + T::DEBUG_DRAW_COLLISION_OVERLAP_PROP_BOUNDS},
        /// Debug style id: the box of each overlap.
        {"DEBUG_DRAW_COLLISION_OVERLAPS", debug + T::DEBUG_DRAW_COLLISION_OVERLAPS},
        /// Debug style id: the prop's world bounds.
        {"DEBUG_DRAW_COLLISION_WORLD_BOUNDS", debug + T::DEBUG_DRAW_COLLISION_WORLD_BOUNDS},
    });
    face.Methods({
        /// (dx: number [world units] = 0, dy: number = 0, dz: number = 0, mode: number = SURFACE_MOVE_DETACH, steps: number = 8) -> nothing
        /// Moves the prop by (dx, dy) sliding along the shapes of the props around it, in at most steps tries, then
        /// pushes it out of what it still overlaps; dz is read and not used. The prop must be in a collision world
        /// (setPartition) with a deck shape; a value that is not finite is refused with an error.
        {"collisionMove", "U*****",
         [](T& self, RUDOLuaCall& call) {
             float x, y, z;
             if (!call.NextFinite(x, "x") || !call.NextFinite(y, "y") || !call.NextFinite(z, "z")) return;
             uint32_t mode = RUDOSceneToU32(call.Next(0.0));
             uint32_t steps = RUDOSceneToU32(call.Next(8.0));
             self.CollisionMove(x, y, z, mode, steps);
         }},
        /// () -> prop, prop, ...: RUDOCollisionProp
        /// The props this one overlaps now (those with a LIFECYCLE record), as several results; nothing when it overlaps none.
        {"getOverlaps", "U",
         [](T& self, RUDOLuaCall& call) {
             int n = 0;
             for (RUDOPropOverlapLink* l = self.mOverlapLinks; l && lua_checkstack(call, 1); l = l->mNext, ++n)
                 call.Push(static_cast<RUDOLuaObject*>(l->mOther->mProp));
             call.Returned(n);
         }},
        /// () -> overlapping: boolean
        /// Whether the prop has any overlap recorded now.
        {"hasOverlaps", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.HasOverlaps()); }},
        /// (flags: number = 0) -> nothing
        /// Chooses which overlap events the prop takes part in (OVERLAP_* flags added); 0 takes it out of the overlap
        /// pass.
        {"setOverlapFlags", "U*",
         [](T& self, RUDOLuaCall& call) { self.mOverlapFlags = RUDOSceneToU32(call.Next(0.0)); }},
    });
}

void RUDOCollisionProp::FillClassTable(RUDOLuaState&) {
    RUDODebugLinesMgr::Affirm()->ReserveStyleSet(GetTypeID(), DEBUG_STYLE_COUNT);
}
