// Script face of colour nodes: component attributes, the final colour, eased
// and immediate changes, the parent link, and RGBA packing.
#include "jb-math/JBColor.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDOEaseDriver.h"

/// local tint = RUDOColor.new()
/// tint:setColor(1, 0.5, 0, 1)        -- orange
/// local driver = tint:seekColor(1, 1, 1, 0, 2)   -- fades to transparent white over 2 seconds
/// -- prop:setAttrLink(RUDOColor.INHERIT_COLOR, tint, RUDOColor.COLOR_TRAIT) tints a prop by it
RUDO_LUA_FACE(RUDOColor) {
    using C = RUDOColor;
    face.Constants({
        /// Attribute id of the colour's red.
        {"ATTR_R_COL", C::Attr(C::ATTR_R_COL)},
        /// Attribute id of the colour's green.
        {"ATTR_G_COL", C::Attr(C::ATTR_G_COL)},
        /// Attribute id of the colour's blue.
        {"ATTR_B_COL", C::Attr(C::ATTR_B_COL)},
        /// Attribute id of the colour's alpha.
        {"ATTR_A_COL", C::Attr(C::ATTR_A_COL)},
        /// Attribute id for adding to the colour through a link.
        {"ADD_COLOR", C::Attr(C::ADD_COLOR)},
        /// Attribute id for multiplying the colour by a parent's (what setParent sets up).
        {"INHERIT_COLOR", C::Attr(C::INHERIT_COLOR)},
        /// Attribute id of the final colour, for linking one object's colour to another.
        {"COLOR_TRAIT", C::Attr(C::COLOR_TRAIT)},
    });
    face.Functions({
        /// (r: number [0..1] = 1, g: number = 1, b: number = 1, a: number = 1) -> packed: number
        /// Packs a colour into one 32-bit number (as vertex formats and some decks take it).
        {"packRGBA", "",
         [](RUDOLuaCall& call) {
             float r = call.Next(1.0f), g = call.Next(1.0f), b = call.Next(1.0f), a = call.Next(1.0f);
             call.Return(JBColor::PackRGBA(r, g, b, a));
         }},
        /// (packed: number = 0xFFFFFFFF) -> r, g, b, a: number [0..1]
        /// Splits a packed 32-bit colour into its four parts.
        {"unpackRGBA", "",
         [](RUDOLuaCall& call) {
             JBColorVec c = JBColorVec::FromRGBA(call.Next(0xFFFFFFFFu));
             call.Return(c.mR, c.mG, c.mB, c.mA);
         }},
    });
    face.Methods({
        /// () -> a: number [0..1]
        /// The object's own alpha.
        {"getAlpha", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.mA); }},
        /// () -> r, g, b, a: number [0..1]
        /// The object's own colour (before a parent's is applied).
        {"getColor", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.mR, self.mG, self.mB, self.mA); }},
        /// () -> a: number [0..1]
        /// The alpha the object is drawn with, after its parent's (as of its last update).
        {"getFinalAlpha", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.mColor.mA); }},
        /// () -> r, g, b, a: number [0..1]
        /// The colour the object is drawn with, after its parent's (as of its last update).
        {"getFinalColor", "U",
         [](C& self, RUDOLuaCall& call) {
             call.Return(self.mColor.mR, self.mColor.mG, self.mColor.mB, self.mColor.mA);
         }},
        /// (dr: number = 0, dg: number = 0, db: number = 0, da: number = 0, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Adds to the colour: eased over `seconds` when it is above 0 (returns the driver), else at once.
        {"moveColor", "UNNNNN*",
         [](C& self, RUDOLuaCall& call) {
             JBColorVec d;
             d.Set(call.GetValue<float>(2, 0.0f), call.GetValue<float>(3, 0.0f), call.GetValue<float>(4, 0.0f),
                   call.GetValue<float>(5, 0.0f));
             if (RUDOEaseDriver* driver =
                     self.MoveColor(d, call.GetValue<float>(6, 0.0f), RUDOEaseDriver::ModeArg(call, 7)))
                 call.Return(static_cast<RUDOLuaObject*>(driver));
         }},
        /// (r: number [0..1] = 0, g: number = 0, b: number = 0, a: number = 0, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Fades the colour to (r, g, b, a): over `seconds` when it is above 0 (returns the driver), else at once. A missing alpha means 0 (invisible).
        {"seekColor", "UNNNNN*",
         [](C& self, RUDOLuaCall& call) {
             JBColorVec c;
             c.Set(call.GetValue<float>(2, 0.0f), call.GetValue<float>(3, 0.0f), call.GetValue<float>(4, 0.0f),
                   call.GetValue<float>(5, 0.0f));
             if (RUDOEaseDriver* driver =
                     self.SeekColor(c, call.GetValue<float>(6, 0.0f), RUDOEaseDriver::ModeArg(call, 7)))
                 call.Return(static_cast<RUDOLuaObject*>(driver));
         }},
        /// (a: number [0..1] = current) -> nothing
        /// Sets the alpha alone.
        {"setAlpha", "UN",
         [](C& self, RUDOLuaCall& call) {
             float a = call.Next(self.mA);
             if (a == self.mA) return;
             self.mA = a;
             self.ScheduleUpdate();
         }},
        /// (r: number [0..1] = 0, g: number = 0, b: number = 0, a: number = 1) -> nothing
        /// Tints the object: the deck's colours are multiplied by this (white leaves them as they are).
        {"setColor", "UNNN*",
         [](C& self, RUDOLuaCall& call) {
             JBColorVec c = call.NextColor(0.0f, 0.0f, 0.0f, 1.0f);
             if (c.IsEqual(self)) return;
             static_cast<JBColorVec&>(self) = c;
             self.ScheduleUpdate();
         }},
        /// (parent: RUDONode = nil) -> nothing
        /// Makes the colour follow the parent's (multiplied by it); nil lets it go.
        {"setParent", "U*", [](C& self, RUDOLuaCall& call) { self.SetParent(call.NextObject<RUDONode>()); }},
    });
}
