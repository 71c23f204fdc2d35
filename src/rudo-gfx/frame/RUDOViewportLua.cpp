// The viewport's script face: its frame, size, offset, rotation and world span.
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOViewport) {
    face.Methods({
        {"getFrame", "U",
         [](RUDOViewport& self, RUDOLuaCall& call) { call.Return(self.xMin, self.yMin, self.xMax, self.yMax); }},
        {"getSize", "U", [](RUDOViewport& self, RUDOLuaCall& call) { call.Return(self.GetWidth(), self.GetHeight()); }},
        {"setOffset", "UNN",
         [](RUDOViewport& self, RUDOLuaCall& call) {
             self.mClipOffset.x = call.Next(0.0f);
             self.mClipOffset.y = call.Next(0.0f);
         }},
        {"setRotation", "U", [](RUDOViewport& self, RUDOLuaCall& call) { self.mRotation = call.Next(0.0f); }},
        {"setScale", "",
         [](RUDOViewport& self, RUDOLuaCall& call) {
             // Checked whatever the type-checking switch says.
             if (!call.CheckParams(1, "UNN", true)) return;
             float x = call.Next(0.0f), y = call.Next(0.0f);
             self.SetScale(x, y);
         }},
        {"setSize", "",
         [](RUDOViewport& self, RUDOLuaCall& call) {
             if (!call.CheckParams(1, "UNN", true)) return;
             if (call.IsType(4, LUA_TNUMBER) && call.IsType(5, LUA_TNUMBER)) {
                 float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
                 self.Init(x0, y0, x1, y1);
             } else {
                 float w = call.Next(0.0f), h = call.Next(0.0f);
                 self.Init(0.0f, 0.0f, w, h);
             }
         }},
    });
}
