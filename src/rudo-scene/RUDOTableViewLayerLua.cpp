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

// The targets of a 3D fit: spheres {x =, y =, z =, r =} and props; other
// values are left out, another object reported as a bad cast.
std::vector<RUDOTableViewLayer::FitTarget> TvlFitTargets(RUDOLuaCall& call, int table) {
    std::vector<RUDOTableViewLayer::FitTarget> fit;
    for (int t = call.PushTableIterator(table); call.TableIteratorNext(t);) {
        RUDOTableViewLayer::FitTarget target;
        if (lua_type(call, -1) == LUA_TTABLE) {
            target.center = {TvlField(call, "x"), TvlField(call, "y"), TvlField(call, "z")};
            target.radius = TvlField(call, "r");
        } else if (lua_type(call, -1) != LUA_TUSERDATA ||
                   !(target.hull = call.GetLuaObject<RUDOPartitionHull>(-1, true))) {
            continue;
        }
        fit.push_back(target);
    }
    return fit;
}

}  // namespace

/// local viewport = RUDOViewport.new()
/// viewport:setSize(256, 256)                  -- window pixels
/// local hud = RUDOTableViewLayer.new()
/// hud:setViewport(viewport)
/// hud:setRenderTable({ RUDOGraphicsProp.new() })   -- props and functions, drawn in this order
RUDO_LUA_FACE(RUDOTableViewLayer) {
    face.Methods({
        /// () -> camera: RUDOCamera or nothing
        /// The layer's camera.
        {"getCamera", "U",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.mCamera.Get()));
         }},
        /// (xMin: number [world units], yMin: number, xMax: number, yMax: number, xPad: number [window pixels] = 0, yPad: number = 0) -> x, y, scale: number
        /// Where a 2D camera must be and how far it must zoom so that the world rectangle fills the viewport (less the padding).
        {"getFitting", "UNNNN**",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             float xPad = call.Next(0.0f), yPad = call.Next(0.0f);
             JBMetaRect<float> r;
             r.Init(x0, y0, x1, y1);
             float out[3];
             self.GetFitting(r, xPad, yPad, out);
             call.Return(out[0], out[1], out[2]);
         }},
        /// (targets: table, xMin: number [window pixels] = viewport, yMin: number, xMax: number, yMax: number) -> x, y, z: number
        /// Where the 3D camera must stand to see every target: props (by their world bounds) and spheres {x =, y =, z =, r =}; nothing without a camera and a viewport.
        {"getFitting3D", "UT****",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             const int targets = call.Position();
             JBMetaRect<float> window;
             const bool given = lua_type(call, targets + 1) == LUA_TNUMBER;
             if (given)
                 window = call.GetValue<JBMetaRect<float>>(
                     targets + 1, self.mViewport.Get() ? self.mViewport.Get()->GetRect() : JBMetaRect<float>{});
             if (!self.CanFit3D()) return;
             const std::vector<RUDOTableViewLayer::FitTarget> fit = TvlFitTargets(call, targets);
             JBMetaVec3D<float> p;
             if (self.GetFitting3D(given ? &window : nullptr, fit, p)) call.Return(p.x, p.y, p.z);
         }},
        /// () -> viewport: RUDOViewport or nothing
        /// The layer's viewport.
        {"getViewport", "U",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.mViewport.Get()));
         }},
        /// (camera: RUDOCamera = nil) -> nothing
        /// Draws the debug lines as this camera sees them, while the props keep the layer's camera.
        {"setDebugCamera", "U*",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             self.mDebugCamera.Set(&self, call.NextObject<RUDOCamera>());
         }},
        /// (camera: RUDOCamera = nil) -> nothing
        /// The camera the layer looks through; without one the viewport's own view is used (centred on the world origin).
        {"setCamera", "U*",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) { self.mCamera.Set(&self, call.NextObject<RUDOCamera>()); }},
        /// (x: number = 1, y: number = 1, z: number = 1) -> nothing
        /// How much the camera's movement moves this layer: 0.5 makes a far background that scrolls at half speed.
        {"setParallax", "U***",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             float x = call.Next(1.0f), y = call.Next(1.0f), z = call.Next(1.0f);
             self.mParallax = {x, y, z};
         }},
        /// (viewport: RUDOViewport) -> nothing
        /// The rectangle of the window the layer draws in and the world units it shows; a view layer draws nothing without one.
        {"setViewport", "UU",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             self.mViewport.Set(&self, call.NextObject<RUDOViewport>());
         }},
        /// (show: boolean = true) -> nothing
        /// Whether the layer draws the debug lines (bounds, axes) of its props that the debug-lines manager asks for.
        {"showDebugLines", "U*",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) { self.mShowDebugLines = call.Next(true); }},
        /// (x: number [window pixels], y: number [window pixels]) -> x, y, z: number [world units]
        /// The world point under a window position (a mouse or touch position) as this layer sees it.
        {"wndToWorld", "UNN",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             float x = call.Next(0.0f), y = call.Next(0.0f);
             JBMetaVec3D<float> p = self.WndToWorld(x, y);
             call.Return(p.x, p.y, p.z);
         }},
        /// (x: number [window pixels], y: number [window pixels], length: number = 0) -> x, y, z, dx, dy, dz: number
        /// The ray from the camera through a window position: its start and its direction (of the given length; 0 for length 1).
        {"wndToWorldRay", "UNN*",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f), length = call.Next(0.0f);
             JBMetaVec3D<float> origin, vec;
             self.WndToWorldRay(x, y, length, origin, vec);
             call.Return(origin.x, origin.y, origin.z, vec.x, vec.y, vec.z);
         }},
        /// (x: number [world units], y: number, z: number = 0) -> x, y, z: number [window pixels]
        /// Where a world point shows on the window (y down).
        {"worldToWnd", "UNN*",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) { TvlProject(call, self.GetWorldToWndMtx()); }},
        /// (x: number [world units], y: number, z: number = 0) -> x, y, z: number
        /// A world point in the camera's space.
        {"worldToView", "UNN*",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) { TvlProject(call, self.GetWorldToViewMtx()); }},
        /// (x: number [world units], y: number, z: number = 0) -> x, y, z: number [clip units]
        /// A world point after projection (-1..1 across the viewport).
        {"worldToProj", "UNN*",
         [](RUDOTableViewLayer& self, RUDOLuaCall& call) { TvlProject(call, self.GetWorldToProjMtx()); }},
    });
}
