// The table view layer's script face: camera, debug camera, viewport and
// parallax, and the conversions between window and world.
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-scene/RUDOTableViewLayer.h"

namespace {
// (x, y, z, 1) through m, divided by w.
void TvlProject(RUDOLuaCall& call, const JBMatrix4x4& m) {
    float x = call.Next(0.0f), y = call.Next(0.0f), z = call.Next(0.0f);
    float p[4] = {x, y, z, 1.0f};
    m.Transform(p);
    call.Return(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
}
// Field `name` of the table on top of the stack as a number; 0 when absent.
float TvlField(RUDOLuaCall& call, const char* name) {
    lua_getfield(call, -1, name);
    const float v = static_cast<float>(lua_tonumber(call, -1));
    lua_pop(call, 1);
    return v;
}

}  // namespace

RUDO_LUA_FACE(RUDOTableViewLayer) {
    face.Methods({
        {"getCamera", "U",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.mCamera.Get()));
         }},
        {"getFitting", "UNNNN",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             float xPad = call.Next(0.0f), yPad = call.Next(0.0f);
             JBMetaRect<float> r;
             r.Init(x0, y0, x1, y1);
             float out[3];
             self.GetFitting(r, xPad, yPad, out);
             call.Return(out[0], out[1], out[2]);
         }},
        {"getFitting3D", "UT",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             const int targets = call.Position();
             JBMetaRect<float> window = self.mViewport.Get() ? self.mViewport.Get()->GetRect() : JBMetaRect<float>{};
             if (lua_type(call, targets + 1) == LUA_TNUMBER)
                 window = call.GetValue<JBMetaRect<float>>(targets + 1, window);
             JBFrustumFitter fitter;
             if (!self.BeginFitting3D(fitter, window)) return;
             for (int t = call.PushTableIterator(targets); call.TableIteratorNext(t);) {
                 if (lua_type(call, -1) == LUA_TTABLE) {
                     const float x = TvlField(call, "x"), y = TvlField(call, "y"), z = TvlField(call, "z");
                     fitter.FitSphere({x, y, z}, TvlField(call, "r"));
                 } else if (lua_type(call, -1) == LUA_TUSERDATA) {
                     // A prop by its world bounds; another object is a bad cast.
                     RUDOPartitionHull* hull = call.GetLuaObject<RUDOPartitionHull>(-1, true);
                     if (hull && hull->GetWorldBounds().mStatus == JBBounds::BOUNDS_OK)
                         fitter.FitBox(hull->GetWorldBounds().mBox, 0.0f);
                 }
             }
             const JBMetaVec3D<float> p = fitter.GetPosition();
             call.Return(p.x, p.y, p.z);
         }},
        {"getViewport", "U",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.mViewport.Get()));
         }},
        {"setDebugCamera", "U",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             self.mDebugCamera.Set(&self, call.NextObject<RUDOCamera>());
         }},
        {"setCamera", "U",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) { self.mCamera.Set(&self, call.NextObject<RUDOCamera>()); }},
        {"setParallax", "U",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             float x = call.Next(1.0f), y = call.Next(1.0f), z = call.Next(1.0f);
             self.mParallax = {x, y, z};
         }},
        {"setViewport", "UU",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             self.mViewport.Set(&self, call.NextObject<RUDOViewport>());
         }},
        {"showDebugLines", "U",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) { self.mShowDebugLines = call.Next(true); }},
        {"wndToWorld", "UNN",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f);
             JBMetaVec3D<float> p = self.WndToWorld(x, y);
             call.Return(p.x, p.y, p.z);
         }},
        {"wndToWorldRay", "UNN",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f), length = call.Next(0.0f);
             JBMetaVec3D<float> origin, vec;
             self.WndToWorldRay(x, y, length, origin, vec);
             call.Return(origin.x, origin.y, origin.z, vec.x, vec.y, vec.z);
         }},
        {"worldToWnd", "UNN",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) { TvlProject(call, self.GetWorldToWndMtx()); }},
        {"worldToView", "UNN",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) { TvlProject(call, self.GetWorldToViewMtx()); }},
        {"worldToProj", "UNN",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) { TvlProject(call, self.GetWorldToProjMtx()); }},
    });
}
