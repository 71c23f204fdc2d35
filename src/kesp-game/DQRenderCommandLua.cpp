// Script faces of the game's render manager and of the two render commands.
#include "kesp-game/DQRenderCommand.h"
#include "kesp-game/DQRenderMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local camera = RUDOCamera.new()
/// camera:setLoc(40, 0)
/// DQRenderMgr.setCurrentCamera(camera)   -- the camera the game's shaders and props read
RUDO_LUA_FACE(DQRenderMgr) {
    face.Functions({
        // Read without a letters check: any value but a camera (a userdata of
        // another class reports the bad cast) clears the current camera.
        /// (camera: RUDOCamera = nil) -> nothing
        /// Makes the camera the game's current one (read by the game's shaders and props); anything else clears it.
        {"setCurrentCamera", "",
         [](RUDOLuaCall& call) {
             RUDOCamera* camera = call.NextObject<RUDOCamera>();
             if (DQRenderMgr* mgr = DQRenderMgr::Get()) mgr->SetCurrentCamera(camera);
         }},
    });
}

// The init methods check only self: their arguments are optional.
/// local closeUp = RUDOCamera.new()
/// local change = DQRenderCommand.new()
/// change:initCameraChange(closeUp)   -- drawn, it makes closeUp the game's current camera
/// -- RUDORenderMgr.setRender({worldLayer, change, detailLayer}): the layers after it see closeUp
RUDO_LUA_FACE(DQRenderCommand) {
    face.Methods({
        /// (camera: RUDOCamera = nil) -> nothing
        /// Makes this command, when drawn in the render table, switch the game's current camera to this one (or to
        /// none) at that point of the frame.
        {"initCameraChange", "U*",
         [](DQRenderCommand& self, RUDOLuaCall& call) { self.InitCameraChange(call.NextObject<RUDOCamera>()); }},
        /// (enabled: boolean = true) -> nothing
        /// Stores a flag for scripts; the command acts when drawn whatever its value.
        {"setEnabled", "U*", [](DQRenderCommand& self, RUDOLuaCall& call) { self.mEnabled = call.Next(true); }},
    });
}

/// local night = KESPRenderCommand.new()
/// night:initSwitchMaterialMask(2)    -- material switches drawn after it pick their variant by this mask
/// -- RUDORenderMgr.setRender({night, layer}) sets it before the layer draws
RUDO_LUA_FACE(KESPRenderCommand) {
    face.Methods({
        /// (mask: number = 0xFFFFFFFF) -> nothing
        /// Makes this command, when drawn in the render table, set the material switch mask, which picks the variant of
        /// every material switch drawn after it (in this frame and later ones).
        {"initSwitchMaterialMask", "U*",
         [](KESPRenderCommand& self, RUDOLuaCall& call) { self.InitSwitchMaterialMask(call.Next(0xFFFFFFFFu)); }},
        /// (enabled: boolean = true) -> nothing
        /// Stores a flag for scripts; the command acts when drawn whatever its value.
        {"setEnabled", "U*", [](KESPRenderCommand& self, RUDOLuaCall& call) { self.mEnabled = call.Next(true); }},
    });
}
