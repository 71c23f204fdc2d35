// Script face of the meta-tile deck: regions by 1-based cell and item
// numbers, the grid and the deck that draws the cells.
#include <cmath>

#include "rudo-deck/RUDOMetaTileDeck2D.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// Cell numbers are kept well inside the 32-bit range, so that the sums a
// region is made of cannot overflow.
constexpr double kMetaTileFar = 1073741823.0;

int32_t MetaTileCell(double v) {
    if (!(v > -kMetaTileFar)) return v != v ? 0 : -static_cast<int32_t>(kMetaTileFar);
    if (v > kMetaTileFar) return static_cast<int32_t>(kMetaTileFar);
    return static_cast<int32_t>(std::trunc(v));
}

}  // namespace

RUDO_LUA_FACE(RUDOMetaTileDeck2D) {
    using T = RUDOMetaTileDeck2D;
    face.Methods({
        {"reserveMetaTiles", "UN",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count;
             if (!call.NextCount(count, T::kMaxMetaTiles, "count")) return;
             const uint64_t old = self.mMetaTiles.Size();
             // Out of memory leaves the meta tiles as they were.
             if (self.mMetaTiles.Resize(count) != 0) return;
             for (uint64_t i = old; i < count; ++i) self.mMetaTiles[i] = RUDOMetaTile();
         }},
        // No argument clears; a userdata of another class is reported and clears.
        {"setDeck", "U*", [](T& self, RUDOLuaCall& call) { self.SetDeck(call.NextObject<RUDODeck>()); }},
        {"setGrid", "U*", [](T& self, RUDOLuaCall& call) { self.SetGrid(call.NextObject<RUDOGrid>()); }},
        {"setMetaTile", "UNNNNN**",
         [](T& self, RUDOLuaCall& call) {
             const double index = call.Next(1.0);
             const int32_t x = MetaTileCell(call.Next(1.0)) - 1;
             const int32_t y = MetaTileCell(call.Next(1.0)) - 1;
             const int32_t width = MetaTileCell(std::fmax(call.Next(0.0), 0.0));
             const int32_t height = MetaTileCell(std::fmax(call.Next(0.0), 0.0));
             const float xOff = call.Next(0.0f);
             const float yOff = call.Next(0.0f);
             if (!(index >= 1.0 && index <= static_cast<double>(self.mMetaTiles.Size()))) return;
             RUDOMetaTile& m = self.mMetaTiles[static_cast<uint64_t>(index) - 1u];
             m.mFirstX = x;
             m.mFirstY = y;
             m.mLastX = x + width - 1;
             m.mLastY = y + height - 1;
             m.mXOff = xOff;
             m.mYOff = yOff;
             self.SetBoundsDirty();
         }},
    });
}
