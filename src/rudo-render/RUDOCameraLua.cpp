// The camera's script face: projection kind, field of view, clip planes,
// aiming and the floor move.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOCamera.h"

RUDO_LUA_FACE(RUDOCamera) {
    face.Constants({{"CAMERA_TYPE_3D", RUDOCamera::CAMERA_TYPE_3D},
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
