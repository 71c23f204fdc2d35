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

/// local cooldown = RUDOSectionDeck.new()
/// cooldown:setRadius(16, 4)    -- a ring of outer radius 16, 4 wide
/// cooldown:setSection(0, 360)  -- degrees, counter-clockwise from x
/// cooldown:seekAngle1(0, 2)    -- shrinks to nothing over 2 seconds
RUDO_LUA_FACE(RUDOSectionDeck) {
    using Self = RUDOSectionDeck;
    face.Constants({
        /// Attribute id of the start angle (degrees), for links, setAttr and eased changes.
        {"ATTR_ANGLE0", Self::Attr(Self::ATTR_ANGLE0)},
        /// Attribute id of the end angle (degrees).
        {"ATTR_ANGLE1", Self::Attr(Self::ATTR_ANGLE1)},
    });
    face.Methods({
        /// (radius: number [model units] = 100, width: number = radius) -> nothing
        /// The ring's outer radius and its width (the inner radius is radius - width; the default width fills the disc).
        {"setRadius", "UN*",
         [](Self& self, RUDOLuaCall& call) {
             self.mRadius = call.Next(100.0f);
             self.mWidth = call.Next(self.mRadius);
         }},
        /// (angle0: number [degrees] = 0, angle1: number [degrees] = 0, step: number [degrees] = 10) -> nothing
        /// The part of the ring drawn, counter-clockwise from the x axis from angle0 to angle1 (either way), in segments of about `step`; a sweep under one step draws nothing.
        {"setSection", "UN**",
         [](Self& self, RUDOLuaCall& call) {
             self.mAngle0 = call.Next(0.0f);
             self.mAngle1 = call.Next(0.0f);
             self.mStep = call.Next(10.0f);
         }},
        /// (xMin: number = 0, yMin: number = 0, xMax: number = 1, yMax: number = 1) -> nothing
        /// The part of the texture mapped on the ring: U from xMin at the inner edge to xMax at the outer, V from yMax at angle0 to yMin at angle1.
        {"setUVRect", "UNNNN",
         [](Self& self, RUDOLuaCall& call) {
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(1.0f), y1 = call.Next(1.0f);
             self.mUVRect.Init(x0, y0, x1, y1);
         }},
        /// (target: number [degrees], length: number [seconds] = 0, mode: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Eases the start angle to the target over `length` seconds and returns the driver; a length of 0 does nothing (use setSection for a jump).
        {"seekAngle0", "U***",
         [](Self& self, RUDOLuaCall& call) { SectionDeckSeek(self, call, Self::ATTR_ANGLE0, self.mAngle0); }},
        /// (target: number [degrees], length: number [seconds] = 0, mode: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Eases the end angle to the target over `length` seconds (a cooldown dial filling up); a length of 0 does nothing.
        {"seekAngle1", "U***",
         [](Self& self, RUDOLuaCall& call) { SectionDeckSeek(self, call, Self::ATTR_ANGLE1, self.mAngle1); }},
    });
}
