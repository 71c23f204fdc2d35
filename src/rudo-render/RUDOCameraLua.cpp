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

RUDO_LUA_FACE(RUDOCamera) {
    const uint32_t debug = RUDODebugLinesMgr::StyleId(RUDOCamera::GetTypeID(), 0);
    face.Constants({{"DEBUG_DRAW_CAMERA_MASTER", debug + RUDODebugLinesMgr::MASTER_INDEX},
                    {"DEBUG_DRAW_FRAME", debug + RUDOCamera::DEBUG_DRAW_FRAME},
                    {"DEBUG_DRAW_RETICLE", debug + RUDOCamera::DEBUG_DRAW_RETICLE},
                    {"ATTR_FOV", RUDOCamera::AttrFov()},
                    {"CAMERA_TYPE_3D", RUDOCamera::CAMERA_TYPE_3D},
                    {"CAMERA_TYPE_ORTHO", RUDOCamera::CAMERA_TYPE_ORTHO},
                    {"CAMERA_TYPE_WINDOW", RUDOCamera::CAMERA_TYPE_WINDOW}});
    face.Methods({
        {"getFarPlane", "U", [](RUDOCamera& self, RUDOLuaCall& call) { call.Return(self.mFarPlane); }},
        {"getFieldOfView", "U", [](RUDOCamera& self, RUDOLuaCall& call) { call.Return(self.mFieldOfView); }},
        {"getFloorMove", "U",
         [](RUDOCamera& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f);
             JBMetaVec2D<float> v = self.GetFloorMove(x, y);
             call.Return(v.x, v.y);
         }},
        {"getFocalLength", "UN",
         [](RUDOCamera& self, RUDOLuaCall& call) { call.Return(self.GetFocalLength(call.Next(0.0f))); }},
        {"moveFieldOfView", "U", [](RUDOCamera& self, RUDOLuaCall& call) { CameraChangeFov(self, call, false); }},
        {"seekFieldOfView", "U", [](RUDOCamera& self, RUDOLuaCall& call) { CameraChangeFov(self, call, true); }},
        {"getNearPlane", "U", [](RUDOCamera& self, RUDOLuaCall& call) { call.Return(self.mNearPlane); }},
        {"getViewVector", "U",
         [](RUDOCamera& self, RUDOLuaCall& call) {
             self.ForceUpdate();
             JBMetaVec3D<float> v = self.GetViewVector();
             call.Return(v.x, v.y, v.z);
         }},
        {"lookAt", "U",
         [](RUDOCamera& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f), z = call.Next(0.0f);
             self.LookAt(x, y, z);
             self.ScheduleUpdate();
         }},
        {"setFarPlane", "U", [](RUDOCamera& self, RUDOLuaCall& call) { self.mFarPlane = call.Next(10000.0f); }},
        {"setFieldOfView", "U", [](RUDOCamera& self, RUDOLuaCall& call) { self.mFieldOfView = call.Next(60.0f); }},
        {"setNearPlane", "U", [](RUDOCamera& self, RUDOLuaCall& call) { self.mNearPlane = call.Next(1.0f); }},
        {"setOrtho", "U",
         [](RUDOCamera& self, RUDOLuaCall& call) {
             self.mCameraType = call.Next(true) ? RUDOCamera::CAMERA_TYPE_ORTHO : RUDOCamera::CAMERA_TYPE_3D;
         }},
        {"setType", "U", [](RUDOCamera& self, RUDOLuaCall& call) { self.mCameraType = call.Next(2u); }},
    });
}
