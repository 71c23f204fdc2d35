// The script faces of the sample classes.
#include "object_sample.h"

#include "rudo-lua/object/RUDOLuaFace.h"

// Builds the tables through which scripts reach the sample classes: constants, method rows and,
// for the singleton, one plain function. A method row pairs a name and a string of argument
// letters with a lambda, which takes its arguments from the call in order and hands results back
// through Return. Location, links and children live on the native object, so what a setter stores
// the matching getter reads. Derived faces list only their own rows; "whoAmI" stands in both the
// base and the child table with different answers, which shows whose row was used.
RUDO_LUA_FACE(RUDOSampleThing) {
    face.Constants({{"EVENT_PING", RUDOSampleThing::EVENT_PING}});
    face.Methods({
        {"setLoc", "UNNN",
         [](RUDOSampleThing& self, RUDOLuaCall& call) {
             // Each Next takes the following argument, so separate statements fix the order:
             // setLoc(1, 2, 3) gives x 1, y 2 and z 3.
             self.x = call.Next(0.0f);
             self.y = call.Next(0.0f);
             self.z = call.Next(0.0f);
         }},
        {"getLoc", "U", [](RUDOSampleThing& self, RUDOLuaCall& call) { call.Return(self.x, self.y, self.z); }},
        {"setOther", "U",
         [](RUDOSampleThing& self, RUDOLuaCall& call) { self.mOther.Set(&self, call.NextObject<RUDOSampleThing>()); }},
        {"getOther", "U", [](RUDOSampleThing& self, RUDOLuaCall& call) { call.Return(self.mOther.Get()); }},
        {"addChild", "UU",
         [](RUDOSampleThing& self, RUDOLuaCall& call) {
             // The list is told its owner as well as the child, while Remove below needs the child
             // alone.
             self.mChildren.Add(&self, call.NextObject<RUDOSampleThing>());
         }},
        {"removeChild", "UU",
         [](RUDOSampleThing& self, RUDOLuaCall& call) {
             call.Return(self.mChildren.Remove(call.NextObject<RUDOSampleThing>()));
         }},
        {"countChildren", "U",
         [](RUDOSampleThing& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.mChildren.Size())); }},
        {"ping", "U", [](RUDOSampleThing& self, RUDOLuaCall& call) { self.Fire(call.Next(0.0)); }},
        {"getSerial", "U",
         [](RUDOSampleThing& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.serial)); }},
        {"whoAmI", "U", [](RUDOSampleThing&, RUDOLuaCall& call) { call.Return("thing"); }},
        // The checked reads: each answers what it read, or nothing when it refused.
        {"count", "U",
         [](RUDOSampleThing&, RUDOLuaCall& call) {
             // Left without a value on purpose: n is read only after NextCount has answered true
             // and filled it.
             uint32_t n;
             if (call.NextCount(n, 1000, "count", 7)) call.Return(static_cast<double>(n));
         }},
        {"index", "U",
         [](RUDOSampleThing&, RUDOLuaCall& call) {
             uint32_t i;
             if (call.NextIndex(i, 3, "index")) call.Return(static_cast<double>(i));
         }},
        {"int", "U",
         [](RUDOSampleThing&, RUDOLuaCall& call) {
             int32_t i;
             if (call.NextInt(i, -5, 5, "column")) call.Return(static_cast<double>(i));
         }},
        {"finite", "U",
         [](RUDOSampleThing&, RUDOLuaCall& call) {
             float f;
             if (call.NextFinite(f, "x")) call.Return(f);
         }},
    });
}

RUDO_LUA_FACE(RUDOSampleChild) {
    face.Methods({
        {"getChildValue", "U", [](RUDOSampleChild& self, RUDOLuaCall& call) { call.Return(self.childValue); }},
        {"whoAmI", "U", [](RUDOSampleChild&, RUDOLuaCall& call) { call.Return("child"); }},
    });
}

RUDO_LUA_FACE(RUDOSampleGrandChild) {
    face.Methods({
        {"isGrandChild", "U", [](RUDOSampleGrandChild&, RUDOLuaCall& call) { call.Return(true); }},
        // Rows that only answer whether their letters passed: every kind of
        // letter, and more letters than the call path's type table holds.
        {"probe", "U@-SNBTFxC", [](RUDOSampleGrandChild&, RUDOLuaCall& call) { call.Return(true); }},
        {"probeLong", "UNNNNNNNNNNNNNNNNS", [](RUDOSampleGrandChild&, RUDOLuaCall& call) { call.Return(true); }},
    });
}

RUDO_LUA_FACE(RUDOSampleEngineOnly) {}

RUDO_LUA_FACE(RUDOSampleMgr) {
    face.Constants({{"EVENT_TICK", RUDOSampleMgr::EVENT_TICK}});
    face.Methods({{"answer", "", [](RUDOSampleMgr& self, RUDOLuaCall& call) { call.Return(self.answer); }}});
    // C++ does not fix which Next runs first here, but a sum is the same either way: sum(2, 3)
    // gives 5 in both orders.
    face.Functions({{"sum", "NN", [](RUDOLuaCall& call) { call.Return(call.Next(0.0) + call.Next(0.0)); }}});
}
