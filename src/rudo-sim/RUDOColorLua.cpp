// Script face of colour nodes: component attributes, the final colour, eased
// and immediate changes, the parent link, and RGBA packing.
#include "jb-math/JBColor.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDOEaseDriver.h"

RUDO_LUA_FACE(RUDOColor) {
    using C = RUDOColor;
    face.Constants({
        {"ATTR_R_COL", C::Attr(C::ATTR_R_COL)},
        {"ATTR_G_COL", C::Attr(C::ATTR_G_COL)},
        {"ATTR_B_COL", C::Attr(C::ATTR_B_COL)},
        {"ATTR_A_COL", C::Attr(C::ATTR_A_COL)},
        {"ADD_COLOR", C::Attr(C::ADD_COLOR)},
        {"INHERIT_COLOR", C::Attr(C::INHERIT_COLOR)},
        {"COLOR_TRAIT", C::Attr(C::COLOR_TRAIT)},
    });
    face.Functions({
        {"packRGBA", "",
         [](RUDOLuaCall& call) {
             float r = call.Next(1.0f), g = call.Next(1.0f), b = call.Next(1.0f), a = call.Next(1.0f);
             call.Return(JBColor::PackRGBA(r, g, b, a));
         }},
        {"unpackRGBA", "",
         [](RUDOLuaCall& call) {
             JBColorVec c = JBColorVec::FromRGBA(call.Next(0xFFFFFFFFu));
             call.Return(c.mR, c.mG, c.mB, c.mA);
         }},
    });
    face.Methods({
        {"getAlpha", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.mA); }},
        {"getColor", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.mR, self.mG, self.mB, self.mA); }},
        {"getFinalAlpha", "U", [](C& self, RUDOLuaCall& call) { call.Return(self.mColor.mA); }},
        {"getFinalColor", "U",
         [](C& self, RUDOLuaCall& call) {
             call.Return(self.mColor.mR, self.mColor.mG, self.mColor.mB, self.mColor.mA);
         }},
        {"moveColor", "UNNNNN",
         [](C& self, RUDOLuaCall& call) {
             float length = call.GetValue<float>(6, 0.0f);
             if (length > 0.0f) {
                 RUDOEaseDriver* driver = RUDOEaseDriver::Create();
                 driver->ParseForMove(call, 2, &self, RUDOEaseDriver::ModeArg(call, 7),
                                      {{C::Attr(C::ATTR_R_COL), 0.0f},
                                       {C::Attr(C::ATTR_G_COL), 0.0f},
                                       {C::Attr(C::ATTR_B_COL), 0.0f},
                                       {C::Attr(C::ATTR_A_COL), 0.0f}});
                 driver->StartEase(length);
                 call.Return(static_cast<RUDOLuaObject*>(driver));
                 return;
             }
             if (call.AreAllEqual(2, 4, 0.0, 0.0)) return;
             self.mR += call.GetValue<float>(2, 0.0f);
             self.mG += call.GetValue<float>(3, 0.0f);
             self.mB += call.GetValue<float>(4, 0.0f);
             self.mA += call.GetValue<float>(5, 0.0f);
             self.ScheduleUpdate();
         }},
        {"seekColor", "UNNNNN",
         [](C& self, RUDOLuaCall& call) {
             float length = call.GetValue<float>(6, 0.0f);
             if (length > 0.0f) {
                 RUDOEaseDriver* driver = RUDOEaseDriver::Create();
                 driver->ParseForSeek(call, 2, &self, RUDOEaseDriver::ModeArg(call, 7),
                                      {{C::Attr(C::ATTR_R_COL), self.mR, 0.0f},
                                       {C::Attr(C::ATTR_G_COL), self.mG, 0.0f},
                                       {C::Attr(C::ATTR_B_COL), self.mB, 0.0f},
                                       {C::Attr(C::ATTR_A_COL), self.mA, 0.0f}});
                 driver->StartEase(length);
                 call.Return(static_cast<RUDOLuaObject*>(driver));
                 return;
             }
             JBColorVec c;
             c.Set(call.GetValue<float>(2, 0.0f), call.GetValue<float>(3, 0.0f), call.GetValue<float>(4, 0.0f),
                   call.GetValue<float>(5, 0.0f));
             if (c.IsEqual(self)) return;
             static_cast<JBColorVec&>(self) = c;
             self.ScheduleUpdate();
         }},
        {"setAlpha", "UN",
         [](C& self, RUDOLuaCall& call) {
             float a = call.Next(self.mA);
             if (a == self.mA) return;
             self.mA = a;
             self.ScheduleUpdate();
         }},
        {"setColor", "UNNN",
         [](C& self, RUDOLuaCall& call) {
             JBColorVec c = call.NextColor(0.0f, 0.0f, 0.0f, 1.0f);
             if (c.IsEqual(self)) return;
             static_cast<JBColorVec&>(self) = c;
             self.ScheduleUpdate();
         }},
        {"setParent", "U", [](C& self, RUDOLuaCall& call) { self.SetParent(call.NextObject<RUDONode>()); }},
    });
}
