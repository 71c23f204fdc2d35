// Script faces of the game's render manager and of the two render commands.
#include "kesp-game/DQRenderCommand.h"
#include "kesp-game/DQRenderMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(DQRenderMgr) {
    face.Functions({
        // Read without a letters check: any value but a camera (a userdata of
        // another class reports the bad cast) clears the current camera.
        {"setCurrentCamera", "",
         [](RUDOLuaCall& call) {
             RUDOCamera* camera = call.NextObject<RUDOCamera>();
             if (DQRenderMgr* mgr = DQRenderMgr::Get()) mgr->SetCurrentCamera(camera);
         }},
    });
}

// The init methods check only self: their arguments are optional.
RUDO_LUA_FACE(DQRenderCommand) {
    face.Methods({
        {"initCameraChange", "U*",
         [](DQRenderCommand& self, RUDOLuaCall& call) { self.InitCameraChange(call.NextObject<RUDOCamera>()); }},
        {"setEnabled", "U*", [](DQRenderCommand& self, RUDOLuaCall& call) { self.mEnabled = call.Next(true); }},
    });
}

RUDO_LUA_FACE(KESPRenderCommand) {
    face.Methods({
        {"initSwitchMaterialMask", "U*",
         [](KESPRenderCommand& self, RUDOLuaCall& call) { self.InitSwitchMaterialMask(call.Next(0xFFFFFFFFu)); }},
        {"setEnabled", "U*", [](KESPRenderCommand& self, RUDOLuaCall& call) { self.mEnabled = call.Next(true); }},
    });
}
