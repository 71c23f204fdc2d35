// The camera's script face: projection kind, field of view, clip planes,
// aiming and the floor move.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-sim/RUDOEaseDriver.h"

namespace {

// An eased change of the field of view over the length at argument 3 (its
// ease mode at 4), started and returned; with no length, at once.
void CameraChangeFov(RUDOCamera& self, RUDOLuaCall& call, bool seek) {
    const float value = call.GetValue<float>(2, 0.0f);
    const float length = call.GetValue<float>(3, 0.0f);
    if (length > 0.0f) {
        RUDOEaseDriver* driver = RUDOEaseDriver::Create();
        const uint32_t mode = RUDOEaseDriver::ModeArg(call, 4);
        if (seek) {
            driver->ParseForSeek(call, 2, &self, mode, {{RUDOCamera::AttrFov(), self.mFieldOfView, 0.0f}});
        } else {
            driver->ParseForMove(call, 2, &self, mode, {{RUDOCamera::AttrFov(), 0.0f}});
        }
        driver->StartEase(length);
        call.Return(static_cast<RUDOLuaObject*>(driver));
        return;
    }
    self.mFieldOfView = seek ? value : self.mFieldOfView + value;
    self.ScheduleUpdate();
}

}  // namespace

/// local camera = RUDOCamera.new()
/// camera:setLoc(40, 0)      -- look at (40, 0)
/// camera:setScl(0.5, 0.5)   -- things look twice as large
/// -- layer:setCamera(camera)
RUDO_LUA_FACE(RUDOCamera) {
    const uint32_t debug = RUDODebugLinesMgr::StyleId(RUDOCamera::GetTypeID(), 0);
    face.Constants({
        /// Debug-lines style id: everything drawn for cameras.
        {"DEBUG_DRAW_CAMERA_MASTER", debug + RUDODebugLinesMgr::MASTER_INDEX},
        /// Debug-lines style id: the camera's view frame.
        {"DEBUG_DRAW_FRAME", debug + RUDOCamera::DEBUG_DRAW_FRAME},
        /// Debug-lines style id: the camera's centre mark.
        {"DEBUG_DRAW_RETICLE", debug + RUDOCamera::DEBUG_DRAW_RETICLE},
        /// Attribute id of the field of view, in degrees.
        {"ATTR_FOV", RUDOCamera::AttrFov()},
        /// Perspective camera: farther things are smaller (field of view, near and far planes).
        {"CAMERA_TYPE_3D", RUDOCamera::CAMERA_TYPE_3D},
        /// Orthographic camera: no perspective, 3D depth kept.
        {"CAMERA_TYPE_ORTHO", RUDOCamera::CAMERA_TYPE_ORTHO},
        /// 2D camera (the default): moves, turns and zooms the viewport's flat view.
        {"CAMERA_TYPE_WINDOW", RUDOCamera::CAMERA_TYPE_WINDOW},
    });
    face.Methods({
        /// () -> distance: number [world units]
        /// How far the camera sees.
        {"getFarPlane", "U", [](RUDOCamera& self, RUDOLuaCall& call) { call.Return(self.mFarPlane); }},
        /// () -> degrees: number
        /// The perspective camera's field of view across the viewport.
        {"getFieldOfView", "U", [](RUDOCamera& self, RUDOLuaCall& call) { call.Return(self.mFieldOfView); }},
        /// (x: number = 0, y: number = 0) -> x, y: number
        /// A screen direction turned into a move across the floor as this camera looks at it (for 3D controls).
        {"getFloorMove", "U**",
         [](RUDOCamera& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f);
             JBMetaVec2D<float> v = self.GetFloorMove(x, y);
             call.Return(v.x, v.y);
         }},
        /// (width: number [world units]) -> distance: number
        /// How far a perspective camera must stand to see exactly this width across the viewport.
        {"getFocalLength", "UN",
         [](RUDOCamera& self, RUDOLuaCall& call) { call.Return(self.GetFocalLength(call.Next(0.0f))); }},
        /// (degrees: number = 0, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Widens the field of view by this much: eased over `seconds` when it is above 0 (returns the driver), else at once.
        {"moveFieldOfView", "U***", [](RUDOCamera& self, RUDOLuaCall& call) { CameraChangeFov(self, call, false); }},
        /// (degrees: number = 0, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Takes the field of view to this angle, eased over `seconds` when it is above 0, else at once.
        {"seekFieldOfView", "U***", [](RUDOCamera& self, RUDOLuaCall& call) { CameraChangeFov(self, call, true); }},
        /// () -> distance: number [world units]
        /// How near the camera sees.
        {"getNearPlane", "U", [](RUDOCamera& self, RUDOLuaCall& call) { call.Return(self.mNearPlane); }},
        /// () -> x, y, z: number
        /// The direction the camera looks in.
        {"getViewVector", "U",
         [](RUDOCamera& self, RUDOLuaCall& call) {
             self.ForceUpdate();
             JBMetaVec3D<float> v = self.GetViewVector();
             call.Return(v.x, v.y, v.z);
         }},
        /// (x: number [world units] = 0, y: number = 0, z: number = 0) -> nothing
        /// Turns the camera to look at a world point.
        {"lookAt", "U***",
         [](RUDOCamera& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f), z = call.Next(0.0f);
             self.LookAt(x, y, z);
             self.ScheduleUpdate();
         }},
        /// (distance: number [world units] = 10000) -> nothing
        /// How far the camera sees; farther things are cut off.
        {"setFarPlane", "U*", [](RUDOCamera& self, RUDOLuaCall& call) { self.mFarPlane = call.Next(10000.0f); }},
        /// (degrees: number = 60) -> nothing
        /// The perspective camera's field of view across the viewport.
        {"setFieldOfView", "U*", [](RUDOCamera& self, RUDOLuaCall& call) { self.mFieldOfView = call.Next(60.0f); }},
        /// (distance: number [world units] = 1) -> nothing
        /// How near the camera sees; nearer things are cut off.
        {"setNearPlane", "U*", [](RUDOCamera& self, RUDOLuaCall& call) { self.mNearPlane = call.Next(1.0f); }},
        /// (ortho: boolean = true) -> nothing
        /// Makes the camera orthographic (true) or perspective (false).
        {"setOrtho", "U*",
         [](RUDOCamera& self, RUDOLuaCall& call) {
             self.mCameraType = call.Next(true) ? RUDOCamera::CAMERA_TYPE_ORTHO : RUDOCamera::CAMERA_TYPE_3D;
         }},
        /// (type: number = CAMERA_TYPE_WINDOW) -> nothing
        /// The kind of camera: CAMERA_TYPE_WINDOW for a 2D game (move it with setLoc, zoom with setScl), CAMERA_TYPE_3D or CAMERA_TYPE_ORTHO.
        {"setType", "U*", [](RUDOCamera& self, RUDOLuaCall& call) { self.mCameraType = call.Next(2u); }},
    });
}
