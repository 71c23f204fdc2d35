// Script faces of the studio props: KESPProp's two link destinations and
// four methods; KESPUIProp adds nothing to the graphics prop's face.
#include "kesp-game/KESPProp.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local marker = KESPProp.new()
/// marker:setWorldLoc(100, 40)   -- a world point, whatever its parent
/// local hero = RUDOTransform.new()
/// marker:setAttrLink(KESPProp.SYNC_WORLD_LOC, hero, RUDOTransform.TRANSFORM_TRAIT)   -- follows hero's world place
RUDO_LUA_FACE(KESPProp) {
    face.Constants({
        /// Link destination: link another node's transform into it (setAttrLink) and the prop moves to that node's
        /// world location at each update, whatever its own parent.
        {"SYNC_WORLD_LOC", KESPProp::Attr(KESPProp::SYNC_WORLD_LOC)},
        /// Link destination: the prop takes the linked node's world x, y and turn, keeping its own z.
        {"SYNC_WORLD_LOC_2D", KESPProp::Attr(KESPProp::SYNC_WORLD_LOC_2D)},
    });
    face.Methods({
        /// (x: number [world units] = 0, y: number = 0, z: number = 0) -> nothing
        /// Moves the prop so that it sits at this world point, whatever its parent.
        {"setWorldLoc", "U***",
         [](KESPProp& self, RUDOLuaCall& call) {
             self.SetWorldLoc(call.Next(JBMetaVec3D<float>{0, 0, 0}));
         }},
        /// (degrees: number = 0) -> nothing
        /// Turns the prop so that its world angle about z is this one, whatever its parent.
        {"setWorldRot", "U*", [](KESPProp& self, RUDOLuaCall& call) { self.SetWorldRot(call.Next(0.0f)); }},
        /// () -> visible: boolean
        /// Whether the prop shows: its own visibility and its parents' together.
        {"isVisible", "U", [](KESPProp& self, RUDOLuaCall& call) { call.Return(self.IsVisible()); }},
        /// () -> visible: boolean
        /// The prop's own visibility flag (setVisible), whatever its parents.
        {"isLocalVisible", "U", [](KESPProp& self, RUDOLuaCall& call) { call.Return(self.IsLocalVisible()); }},
    });
}

/// local deck = RUDOSpriteDeck2D.new()
/// deck:setRect(-32, -8, 32, 8)
/// local button = KESPUIProp.new()   -- a graphics prop for the interface
/// button:setDeck(deck)
/// button:setLoc(0, -100)
RUDO_LUA_FACE(KESPUIProp) {}
