// Script face of the fancy grid. Palette slots are 0-based in scripts too.
#include "rudo-grid/RUDOFancyGrid.h"
#include "rudo-grid/RUDOGridLuaArgs.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOColor.h"

namespace {

// With at most two arguments left: one packed value; with three or more:
// r, g, b, a floats packed to RGBA.
uint32_t ReadFancyColor(RUDOLuaCall& call) {
    const int left = call.GetTop() - call.Position() + 1;
    if (left <= 2) return call.Next(0u);
    const uint32_t packed = call.GetColor32(call.Position(), 0, 0, 0, 0);
    call.Skip(4);
    return packed;
}

}  // namespace

RUDO_LUA_FACE(RUDOFancyGrid) {
    face.Methods({
        {"fillColor", "U****", [](RUDOFancyGrid& self, RUDOLuaCall& call) { self.FillColor(ReadFancyColor(call)); }},
        {"getColor", "UNN",
         [](RUDOFancyGrid& self, RUDOLuaCall& call) {
             int x, y;
             if (!RUDOGridNextCoord(call, x, y)) return;
             uint32_t v = 0;
             if (self.IsValidCoord(RUDOGridCoord(x - 1, y - 1)))
                 v = self.GetColorValue(static_cast<uint32_t>(self.GetCellAddr(x - 1, y - 1)));
             call.Return(v);
         }},
        {"getPaletteColor", "UN",
         [](RUDOFancyGrid& self, RUDOLuaCall& call) {
             RUDOColor* c = self.GetPaletteColor(call.Next(1u));
             if (c) call.Return(static_cast<RUDOLuaObject*>(c));
             else call.ReturnNil();
         }},
        {"reservePalette", "UN",
         [](RUDOFancyGrid& self, RUDOLuaCall& call) {
             uint32_t size;
             if (call.NextCount(size, RUDOFancyGrid::kMaxPalette, "size")) self.ReservePalette(size);
         }},
        {"setColor", "U******",
         [](RUDOFancyGrid& self, RUDOLuaCall& call) {
             int x, y;
             if (!RUDOGridNextCoord(call, x, y)) return;
             const uint32_t value = ReadFancyColor(call);
             if (self.IsValidCoord(RUDOGridCoord(x - 1, y - 1)))
                 self.SetColorValue(static_cast<uint32_t>(self.GetCellAddr(x - 1, y - 1)), value);
         }},
        {"setColorRow", "UN",
         [](RUDOFancyGrid& self, RUDOLuaCall& call) {
             const int top = call.GetTop();
             const uint32_t row = call.Next(1u);
             if (top < 3) return;
             const int32_t y = static_cast<int32_t>(row - 1u);
             for (int k = 0; k < top - 2 && k < self.mWidth; ++k) {
                 const uint32_t value = call.Next(0u);
                 if (self.IsValidCoord(RUDOGridCoord(k, y)))
                     self.SetColorValue(static_cast<uint32_t>(self.GetCellAddr(k, y)), value);
             }
         }},
        {"setPaletteColor", "U*",
         [](RUDOFancyGrid& self, RUDOLuaCall& call) {
             const uint32_t slot = call.Next(1u);
             RUDOColor* c = call.NextType() == LUA_TUSERDATA ? call.NextObject<RUDOColor>() : nullptr;
             self.SetPaletteColor(slot, c);
         }},
    });
}
