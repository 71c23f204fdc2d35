// Script face of the collision prop: the overlap flags and their constants,
// the move modes, the debug styles, the prop's overlaps and "collisionMove".
#include "rudo-collision/RUDOCollisionProp.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-scene/RUDOSceneNumbers.h"
#include "rudo-collision/RUDOCollisionWorld.h"

RUDO_LUA_FACE(RUDOCollisionProp) {
    using T = RUDOCollisionProp;
    const double debug = static_cast<double>(T::GetTypeID()) * 65536.0;
    face.Constants({
        {"OVERLAP_EVENTS_ON_UPDATE", T::OVERLAP_EVENTS_ON_UPDATE},
        {"OVERLAP_EVENTS_CONTINUOUS", T::OVERLAP_EVENTS_CONTINUOUS},
        {"OVERLAP_EVENTS_LIFECYCLE", T::OVERLAP_EVENTS_LIFECYCLE},
        {"OVERLAP_GRANULARITY_FINE", T::OVERLAP_GRANULARITY_FINE},
        {"OVERLAP_CALCULATE_BOUNDS", T::OVERLAP_CALCULATE_BOUNDS},
        {"SURFACE_MOVE_DETACH", T::SURFACE_MOVE_DETACH},
        {"SURFACE_MOVE_SLIDE", T::SURFACE_MOVE_SLIDE},
        {"SURFACE_MOVE_LOCK", T::SURFACE_MOVE_LOCK},
        {"CATEGORY_MASK_ALL", -1},
        {"DEBUG_DRAW_COLLISION_PROP_MASTER", debug + T::DEBUG_DRAW_COLLISION_PROP_MASTER},
        {"DEBUG_DRAW_COLLISION_ACTIVE_PROP_BOUNDS", debug + T::DEBUG_DRAW_COLLISION_ACTIVE_PROP_BOUNDS},
        {"DEBUG_DRAW_COLLISION_ACTIVE_OVERLAP_PROP_BOUNDS", debug + T::DEBUG_DRAW_COLLISION_ACTIVE_OVERLAP_PROP_BOUNDS},
        {"DEBUG_DRAW_COLLISION_ACTIVE_TOUCHED_PROP_BOUNDS", debug + T::DEBUG_DRAW_COLLISION_ACTIVE_TOUCHED_PROP_BOUNDS},
        {"DEBUG_DRAW_COLLISION_CONTACT_NORMAL", debug + T::DEBUG_DRAW_COLLISION_CONTACT_NORMAL},
        {"DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER", debug + T::DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER},
        {"DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER_EDGE_NORMAL",
         debug + T::DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER_EDGE_NORMAL},
        {"DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER_TANGENT",
         debug + T::DEBUG_DRAW_COLLISION_CONTACT_POINT_CORNER_TANGENT},
        {"DEBUG_DRAW_COLLISION_CONTACT_POINT_CROSSING", debug + T::DEBUG_DRAW_COLLISION_CONTACT_POINT_CROSSING},
        {"DEBUG_DRAW_COLLISION_CONTACT_POINT_LEAVING", debug + T::DEBUG_DRAW_COLLISION_CONTACT_POINT_LEAVING},
        {"DEBUG_DRAW_COLLISION_CONTACT_POINT_PARALLEL", debug + T::DEBUG_DRAW_COLLISION_CONTACT_POINT_PARALLEL},
        {"DEBUG_DRAW_COLLISION_MOVE_RETICLE", debug + T::DEBUG_DRAW_COLLISION_MOVE_RETICLE},
        {"DEBUG_DRAW_COLLISION_OVERLAP_PROP_BOUNDS", debug + T::DEBUG_DRAW_COLLISION_OVERLAP_PROP_BOUNDS},
        {"DEBUG_DRAW_COLLISION_OVERLAPS", debug + T::DEBUG_DRAW_COLLISION_OVERLAPS},
        {"DEBUG_DRAW_COLLISION_WORLD_BOUNDS", debug + T::DEBUG_DRAW_COLLISION_WORLD_BOUNDS},
    });
    face.Methods({
        {"collisionMove", "U*****",
         [](T& self, RUDOLuaCall& call) {
             float x, y, z;
             if (!call.NextFinite(x, "x") || !call.NextFinite(y, "y") || !call.NextFinite(z, "z")) return;
             uint32_t mode = RUDOSceneToU32(call.Next(0.0));
             uint32_t steps = RUDOSceneToU32(call.Next(8.0));
             self.CollisionMove(x, y, z, mode, steps);
         }},
        {"getOverlaps", "U",
         [](T& self, RUDOLuaCall& call) {
             int n = 0;
             for (RUDOPropOverlapLink* l = self.mOverlapLinks; l && lua_checkstack(call, 1); l = l->mNext, ++n)
                 call.Push(static_cast<RUDOLuaObject*>(l->mOther->mProp));
             call.Returned(n);
         }},
        {"hasOverlaps", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.HasOverlaps()); }},
        {"setOverlapFlags", "U*",
         [](T& self, RUDOLuaCall& call) { self.mOverlapFlags = RUDOSceneToU32(call.Next(0.0)); }},
    });
}

void RUDOCollisionProp::FillClassTable(RUDOLuaState&) {
    RUDODebugLinesMgr::Affirm()->ReserveStyleSet(GetTypeID(), DEBUG_STYLE_COUNT);
}
