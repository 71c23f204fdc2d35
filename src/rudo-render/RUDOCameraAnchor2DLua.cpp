// Script face of camera anchors.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOCameraAnchor2D.h"

RUDO_LUA_FACE(RUDOCameraAnchor2D) {
    face.Constants({{"INHERIT_LOC", RUDOCameraAnchor2D::AttrInheritLoc()}});
    face.Methods({
        {"setParent", "U*",
         [](RUDOCameraAnchor2D& self, RUDOLuaCall& call) { self.SetParent(call.NextObject<RUDONode>()); }},
        {"setRect", "UNNNN",
         [](RUDOCameraAnchor2D& self, RUDOLuaCall& call) {
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             self.mAnchorRect.Init(x0, y0, x1, y1);
         }},
    });
}
