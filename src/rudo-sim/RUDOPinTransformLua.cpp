// The pin transform's face: its two layers.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOPinTransform.h"

/// local world = RUDOPartitionViewLayer.new()   -- the game's layers, each with its viewport
/// local hud = RUDOPartitionViewLayer.new()
/// local pin = RUDOPinTransform.new()
/// pin:init(world, hud)
/// pin:setLoc(40, 20)                 -- a point in the world layer
/// -- label:setParent(pin) shows a hud prop over it
RUDO_LUA_FACE(RUDOPinTransform) {
    face.Constants({
        /// Attribute id of the front value (read only): 1 while the pinned point is in front of the source layer's camera.
        {"ATTR_FRONT", RUDOPinTransform::AttrFront()},
    });
    face.Methods({
        /// (source: RUDOPartitionViewLayer, destination: RUDOPartitionViewLayer) -> nothing
        /// Pins this transform so that it shows in the destination layer over the point where its own location shows in the source layer (a label over a world object); nothing unless both are view layers (partition or table view layers).
        {"init", "UUU",
         [](RUDOPinTransform& self, RUDOLuaCall& call) {
             RUDOViewLayer* source = call.NextObject<RUDOViewLayer>(false);
             RUDOViewLayer* destination = call.NextObject<RUDOViewLayer>(false);
             if (source && destination) self.Init(source, destination);
         }},
    });
}
