// Script face of the section deck: radius, section, UV rect and the seek
// drivers of its two angles.
#include "rudo-deck/RUDOSectionDeck.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOEaseDriver.h"

namespace {

// A driver easing one angle to argument 2 over argument 3 seconds with the
// mode of argument 4; nothing without a positive length.
void SectionDeckSeek(RUDOSectionDeck& self, RUDOLuaCall& call, uint32_t index, float current) {
    const float length = call.GetValue<float>(3, 0.0f);
    if (!(length > 0.0f)) return;
    const uint32_t mode = RUDODeck::IndexFromNumber(call.GetValue<double>(4, 12.0));
    RUDOEaseDriver* driver = RUDOEaseDriver::Create();
    driver->ParseForSeek(call, 2, &self, mode, {{RUDOSectionDeck::Attr(index), current, current}});
    driver->SetSpan(length);
    driver->StartDefault(false);
    call.Return(static_cast<RUDOLuaObject*>(driver));
}

}  // namespace

RUDO_LUA_FACE(RUDOSectionDeck) {
    using Self = RUDOSectionDeck;
    face.Constants({{"ATTR_ANGLE0", Self::Attr(Self::ATTR_ANGLE0)}, {"ATTR_ANGLE1", Self::Attr(Self::ATTR_ANGLE1)}});
    face.Methods({
        {"setRadius", "UN*",
         [](Self& self, RUDOLuaCall& call) {
             self.mRadius = call.Next(100.0f);
             self.mWidth = call.Next(self.mRadius);
         }},
        {"setSection", "UN**",
         [](Self& self, RUDOLuaCall& call) {
             self.mAngle0 = call.Next(0.0f);
             self.mAngle1 = call.Next(0.0f);
             self.mStep = call.Next(10.0f);
         }},
        {"setUVRect", "UNNNN",
         [](Self& self, RUDOLuaCall& call) {
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(1.0f), y1 = call.Next(1.0f);
             self.mUVRect.Init(x0, y0, x1, y1);
         }},
        {"seekAngle0", "U***",
         [](Self& self, RUDOLuaCall& call) { SectionDeckSeek(self, call, Self::ATTR_ANGLE0, self.mAngle0); }},
        {"seekAngle1", "U***",
         [](Self& self, RUDOLuaCall& call) { SectionDeckSeek(self, call, Self::ATTR_ANGLE1, self.mAngle1); }},
    });
}
