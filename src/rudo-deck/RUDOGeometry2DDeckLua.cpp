// Script face of the geometry deck: items by 1-based index (outside
// 1..count nothing changes), their colour, fill and pen width, the rect.
#include <type_traits>

#include "rudo-deck/RUDODeckLuaArgs.h"
#include "rudo-deck/RUDOGeometry2DDeck.h"

namespace {

// The primitive at argument 2 (1-based), or null for an empty entry or an
// index outside the items.
RUDOGeometry2DDeckPrim* GeometryDeckItem(RUDOGeometry2DDeck& self, RUDOLuaCall& call) {
    self.MarkItemsChanged();  // the item is handed out for editing
    const uint32_t index = RUDODeck::IndexFromNumber(call.Next(1.0)) - 1u;
    return self.GetItem(index);
}

template <class Prim, bool filled>
void GeometryDeckSetItem(RUDOGeometry2DDeck& self, RUDOLuaCall& call) {
    const uint32_t index = RUDODeck::IndexFromNumber(call.Next(1.0)) - 1u;
    if (index >= self.GetItemCount()) return;
    Prim* prim = new Prim();
    prim->mFilled = filled;
    if constexpr (std::is_same_v<Prim, RUDOGeometry2DDeckPrimCircle>) {
        prim->mX = call.Next(0.0f);
        prim->mY = call.Next(0.0f);
        prim->mRadius = call.Next(0.0f);
    } else {
        const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
        prim->mRect.Init(x0, y0, x1, y1);
    }
    prim->mColor = call.NextColor(1.0f, 1.0f, 1.0f, 1.0f);
    self.SetItem(index, prim);
}

}  // namespace

/// local shapes = RUDOGeometry2DDeck.new()
/// shapes:reserve(2)
/// shapes:setFilledRectItem(1, -8, -8, 8, 8, 0, 1, 0)   -- item 1: a green square
/// shapes:setCircleItem(2, 0, 0, 8)                      -- item 2: a white ring of radius 8
/// -- prop:setDeck(shapes); prop:setIndex(2)
RUDO_LUA_FACE(RUDOGeometry2DDeck) {
    using Self = RUDOGeometry2DDeck;
    using Circle = RUDOGeometry2DDeckPrimCircle;
    using Rect = RUDOGeometry2DDeckPrimRect;
    face.Methods({
        /// (count: integer = 0) -> nothing
        /// Makes room for `count` items, all empty (the previous ones dropped); a count over the limit is refused with a report.
        {"reserve", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.Reserve(count);
         }},
        /// (index: integer [1-based] = 1, x: number [model units] = 0, y: number = 0, radius: number = 0, r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// Makes an item the outline of a circle in this colour (pen width 1); an index outside the reserved items changes nothing.
        {"setCircleItem", "UNNNN****", &GeometryDeckSetItem<Circle, false>},
        /// (index: integer [1-based] = 1, x: number [model units] = 0, y: number = 0, radius: number = 0, r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// Makes an item a filled circle in this colour.
        {"setFilledCircleItem", "UNNNN****", &GeometryDeckSetItem<Circle, true>},
        /// (index: integer [1-based] = 1, xMin: number [model units] = 0, yMin: number = 0, xMax: number = 0, yMax: number = 0, r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// Makes an item the outline of a rectangle in this colour (pen width 1).
        {"setRectItem", "UNNNNN****", &GeometryDeckSetItem<Rect, false>},
        /// (index: integer [1-based] = 1, xMin: number [model units] = 0, yMin: number = 0, xMax: number = 0, yMax: number = 0, r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// Makes an item a filled rectangle in this colour.
        {"setFilledRectItem", "UNNNNN****", &GeometryDeckSetItem<Rect, true>},
        /// (index: integer [1-based] = 1, r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// An item's colour, multiplied with the prop's; nothing for an empty item.
        {"setItemColor", "UNNNNN",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOGeometry2DDeckPrim* prim = GeometryDeckItem(self, call))
                 prim->mColor = call.NextColor(1.0f, 1.0f, 1.0f, 1.0f);
         }},
        /// (index: integer [1-based] = 1, filled: boolean = true) -> nothing
        /// Whether an item is filled or outlined.
        {"setItemFilled", "UNB",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOGeometry2DDeckPrim* prim = GeometryDeckItem(self, call)) prim->mFilled = call.Next(true);
         }},
        /// (index: integer [1-based] = 1, width: number [pixels] = 1) -> nothing
        /// The line width of an outlined item.
        {"setItemPenWidth", "UNN",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOGeometry2DDeckPrim* prim = GeometryDeckItem(self, call)) prim->mPenWidth = call.Next(1.0f);
         }},
        /// (xMin: number [model units] = 0, yMin: number = 0, xMax: number = 0, yMax: number = 0) -> nothing
        /// The bounds of the deck as a whole (an item's own bounds come from its shape).
        {"setRect", "UNNNN",
         [](Self& self, RUDOLuaCall& call) {
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             self.mRect.Init(x0, y0, x1, y1);
         }},
    });
}
