// Script faces of the studio props: KESPProp's two link destinations and
// four methods; KESPUIProp adds nothing to the graphics prop's face.
#include "kesp-game/KESPProp.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(KESPProp) {
    face.Constants({
        {"SYNC_WORLD_LOC", KESPProp::Attr(KESPProp::SYNC_WORLD_LOC)},
        {"SYNC_WORLD_LOC_2D", KESPProp::Attr(KESPProp::SYNC_WORLD_LOC_2D)},
    });
    face.Methods({
        {"setWorldLoc", "U***",
         [](KESPProp& self, RUDOLuaCall& call) {
             self.SetWorldLoc(call.Next(JBMetaVec3D<float>{0, 0, 0}));
         }},
        {"setWorldRot", "U*", [](KESPProp& self, RUDOLuaCall& call) { self.SetWorldRot(call.Next(0.0f)); }},
        {"isVisible", "U", [](KESPProp& self, RUDOLuaCall& call) { call.Return(self.IsVisible()); }},
        {"isLocalVisible", "U", [](KESPProp& self, RUDOLuaCall& call) { call.Return(self.IsLocalVisible()); }},
    });
}

RUDO_LUA_FACE(KESPUIProp) {}
