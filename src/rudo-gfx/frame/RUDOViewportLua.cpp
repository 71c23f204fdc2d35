// The viewport's script face: its frame, size, offset, rotation and world span.
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local viewport = RUDOViewport.new()
/// viewport:setSize(320, 240)    -- window pixels
/// viewport:setScale(320, 240)   -- world units across and up
RUDO_LUA_FACE(RUDOViewport) {
    face.Methods({
        /// () -> xMin, yMin, xMax, yMax: number [window pixels]
        /// The viewport's rectangle on the window as it was set (y grows downwards, yMin is the top edge).
        {"getFrame", "U",
         [](RUDOViewport& self, RUDOLuaCall& call) { call.Return(self.xMin, self.yMin, self.xMax, self.yMax); }},
        /// () -> width, height: number [window pixels]
        /// The rectangle's width and height.
        {"getSize", "U", [](RUDOViewport& self, RUDOLuaCall& call) { call.Return(self.GetWidth(), self.GetHeight()); }},
        /// (x: number [clip units] = 0, y: number [clip units] = 0) -> nothing
        /// Shifts the picture inside the rectangle, which spans -1..1 each way: (-1, 1) puts the world origin on the top-left corner instead of the centre.
        {"setOffset", "UNN",
         [](RUDOViewport& self, RUDOLuaCall& call) {
             self.mClipOffset.x = call.Next(0.0f);
             self.mClipOffset.y = call.Next(0.0f);
         }},
        /// (degrees: number = 0) -> nothing
        /// Turns the whole view about the screen's centre, counter-clockwise.
        {"setRotation", "U*", [](RUDOViewport& self, RUDOLuaCall& call) { self.mRotation = call.Next(0.0f); }},
        /// (x: number [world units] = 0, y: number [world units] = 0) -> nothing
        /// How many world units the rectangle shows across and up, centred on the origin with y up; a 0 keeps square pixels from the other axis; never set, one world unit fills half the rectangle. Checks "UNN" always.
        {"setScale", "",
         [](RUDOViewport& self, RUDOLuaCall& call) {
             // Checked whatever the type-checking switch says.
             if (!call.CheckParams(1, "UNN", true)) return;
             float x = call.Next(0.0f), y = call.Next(0.0f);
             self.SetScale(x, y);
         }},
        /// (width: number [window pixels] = 0, height: number [window pixels] = 0) or (xMin, yMin, xMax, yMax) -> nothing
        /// Where on the window the layer draws: the top-left width x height, or the rectangle between the two corners (y down). Checks "UNN" always.
        {"setSize", "",
         [](RUDOViewport& self, RUDOLuaCall& call) {
             if (!call.CheckParams(1, "UNN", true)) return;
             // Four numbers are a rectangle, two a size from the origin.
             const bool rect = call.IsType(4, LUA_TNUMBER) && call.IsType(5, LUA_TNUMBER);
             const float a = call.Next(0.0f), b = call.Next(0.0f), c = call.Next(0.0f), d = call.Next(0.0f);
             if (rect) self.Init(a, b, c, d);
             else self.Init(0.0f, 0.0f, a, b);
         }},
    });
}
