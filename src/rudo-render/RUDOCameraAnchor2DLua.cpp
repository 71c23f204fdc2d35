// Script face of camera anchors.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOCameraAnchor2D.h"

/// local hero = RUDOGraphicsProp.new()
/// local anchor = RUDOCameraAnchor2D.new()
/// anchor:setParent(hero)             -- follows the hero's location
/// anchor:setRect(-64, -48, 64, 48)   -- world units about the hero kept in view
/// -- fitter:insertAnchor(anchor)
RUDO_LUA_FACE(RUDOCameraAnchor2D) {
    face.Constants({
        /// Attribute id of the anchor's link to its parent's location (what setParent links); the anchor follows only the location, never the parent's scale or rotation.
        {"INHERIT_LOC", RUDOCameraAnchor2D::AttrInheritLoc()},
    });
    face.Methods({
        /// (parent: RUDONode = nil) -> nothing
        /// Makes the anchor's rectangle follow the location of a transform (a prop, a character) from the next update; nil or a value that is no node unlinks it, leaving the rectangle about the world origin.
        {"setParent", "U*",
         [](RUDOCameraAnchor2D& self, RUDOLuaCall& call) { self.SetParent(call.NextObject<RUDONode>()); }},
        /// (xMin: number [world units] = 0, yMin: number = 0, xMax: number = 0, yMax: number = 0) -> nothing
        /// Sets the rectangle, relative to the parent's location, that a camera fitter keeps in view; min and max may come in either order.
        {"setRect", "UNNNN",
         [](RUDOCameraAnchor2D& self, RUDOLuaCall& call) {
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             self.mAnchorRect.Init(x0, y0, x1, y1);
         }},
    });
}
