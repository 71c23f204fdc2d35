// Script face of the 2.5D render transform: the process-wide whole-unit
// switch as a class function, the prop's settings as methods.
#include "kesp-game/DQPropRenderTransform.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local logic = RUDOTransform.new()
/// logic:setLoc(40, 10, 5)                 -- on the floor at (40, 10), 5 up
/// local sprite = DQPropRenderTransform.new()
/// sprite:setLogicTransform(logic)         -- drawn at (40, 15) with depth -10, from the next update
/// sprite:setSyncRot(true)                 -- and turned and scaled with it
RUDO_LUA_FACE(DQPropRenderTransform) {
    face.Functions({
        /// (on: boolean = false) -> nothing
        /// Snaps every 2.5D prop and canvas prop of the game to whole units, whatever their round step (nothing is
        /// redrawn until they update).
        {"setForceStepOne", "",
         [](RUDOLuaCall& call) {
             DQPropRenderTransform::sForceStepOne = lua_toboolean(call.GetLuaState(), call.Position()) != 0;
         }},
    });
    face.Methods({
        /// (transform: RUDOTransformBase) -> nothing
        /// The logic object (its x and y on the floor, z the height) the prop draws: at screen (x, y + z) with depth
        /// -y, plus the prop's own location, from the next update. Anything else changes nothing.
        {"setLogicTransform", "UU",
         [](DQPropRenderTransform& self, RUDOLuaCall& call) {
             self.SetLogicTransform(call.NextObject<RUDOTransformBase>(false));
         }},
        /// (sync: boolean = true) -> nothing
        /// Whether the prop also takes the logic transform's rotation and scale.
        {"setSyncRot", "UB",
         [](DQPropRenderTransform& self, RUDOLuaCall& call) {
             self.mSyncRot = call.Next(true);
             self.ScheduleUpdate();
         }},
        /// (floor: boolean = true) -> nothing
        /// Lays the prop on the floor: tilted back 45 degrees and stretched along y so its screen height stays about
        /// the same (shadows, floor marks).
        {"setFloorViewMode", "UB",
         [](DQPropRenderTransform& self, RUDOLuaCall& call) {
             self.mFloorViewMode = call.Next(true);
             self.ScheduleUpdate();
         }},
        /// (step: number = 1) -> nothing
        /// The grid the drawn position snaps to (half up): 1 / step units. A new prop snaps to half units (step 2); the
        /// argument's default is 1.
        {"setRoundStep", "UN",
         [](DQPropRenderTransform& self, RUDOLuaCall& call) {
             self.mRoundStep = call.Next(1.0f);
             self.ScheduleUpdate();
         }},
        /// (use: boolean = true) -> nothing
        /// Gives the prop a small depth offset of its own (0.001 to 0.1, cycling over props) so props at the same place
        /// draw in a steady order; false removes it. Shows at the prop's next update.
        {"setUseZFrac", "U*", [](DQPropRenderTransform& self, RUDOLuaCall& call) { self.UseZFrac(call.Next(true)); }},
    });
}
