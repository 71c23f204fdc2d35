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

RUDO_LUA_FACE(RUDOGeometry2DDeck) {
    using Self = RUDOGeometry2DDeck;
    using Circle = RUDOGeometry2DDeckPrimCircle;
    using Rect = RUDOGeometry2DDeckPrimRect;
    face.Methods({
        {"reserve", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.Reserve(count);
         }},
        {"setCircleItem", "UNNNN", &GeometryDeckSetItem<Circle, false>},
        {"setFilledCircleItem", "UNNNN", &GeometryDeckSetItem<Circle, true>},
        {"setRectItem", "UNNNN", &GeometryDeckSetItem<Rect, false>},
        {"setFilledRectItem", "UNNNN", &GeometryDeckSetItem<Rect, true>},
        {"setItemColor", "UNNNNN",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOGeometry2DDeckPrim* prim = GeometryDeckItem(self, call))
                 prim->mColor = call.NextColor(1.0f, 1.0f, 1.0f, 1.0f);
         }},
        {"setItemFilled", "UNB",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOGeometry2DDeckPrim* prim = GeometryDeckItem(self, call)) prim->mFilled = call.Next(true);
         }},
        {"setItemPenWidth", "UNN",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOGeometry2DDeckPrim* prim = GeometryDeckItem(self, call)) prim->mPenWidth = call.Next(1.0f);
         }},
        {"setRect", "UNNNN",
         [](Self& self, RUDOLuaCall& call) {
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             self.mRect.Init(x0, y0, x1, y1);
         }},
    });
}
