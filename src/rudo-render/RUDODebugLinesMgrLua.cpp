// Script face of the debug line styles: "setStyle" and "showDebugLines",
// class functions. A boolean argument that is no boolean reads as true.
#include "jb-math/JBColor.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDODebugLinesMgr.h"

namespace {

bool DlBoolean(RUDOLuaCall& call, int idx) {
    return lua_type(call.GetLuaState(), idx) == LUA_TBOOLEAN ? lua_toboolean(call.GetLuaState(), idx) != 0 : true;
}

// A style id read as a number; what is no number, or lies outside u32, names no style.
bool DlStyleId(RUDOLuaCall& call, int idx, uint32_t& id) {
    const double v = call.GetValue<double>(idx, 0.0);
    if (!(v >= 0.0 && v < 4294967296.0)) return false;
    id = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

/// RUDODebugLinesMgr.setStyle(RUDOGraphicsProp.DEBUG_DRAW_WORLD_BOUNDS, 2, 1, 0, 0)   -- 2 pixels, red
/// RUDODebugLinesMgr.showDebugLines(true)
/// -- a view layer draws them with layer:showDebugLines(true)
RUDO_LUA_FACE(RUDODebugLinesMgr) {
    face.Functions({
        /// (styleId: integer, width: number [pixels] = 1, r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// Sets how one kind of debug line draws, the id being a class's DEBUG_DRAW_* constant; a width of 0 hides that kind. Nothing draws debug lines until its style is set, and an id that names no style changes nothing.
        {"setStyle", "",
         [](RUDOLuaCall& call) {
             RUDODebugLinesMgr* mgr = RUDODebugLinesMgr::Get();
             uint32_t id = 0;
             if (!mgr || !DlStyleId(call, call.Position(), id)) return;
             call.Skip();
             const float width = call.Next(1.0f);
             const float r = call.Next(1.0f), g = call.Next(1.0f), b = call.Next(1.0f), a = call.Next(1.0f);
             mgr->SetStyle(id, width, JBColor::PackRGBA(r, g, b, a));
         }},
        /// (show: boolean = true) -> nothing, or (styleId: integer, show: boolean = true) -> nothing
        /// Switches all debug lines on or off, or, given a class's DEBUG_DRAW_* id first, that class's debug lines only; the styles stay as set. A show that is no boolean reads as true.
        {"showDebugLines", "",
         [](RUDOLuaCall& call) {
             RUDODebugLinesMgr* mgr = RUDODebugLinesMgr::Get();
             if (!mgr) return;
             const int first = call.Position();
             if (call.NextType() != LUA_TNUMBER) return mgr->ShowDebugLines(DlBoolean(call, first));
             uint32_t id = 0;
             if (DlStyleId(call, first, id)) mgr->EnableStyleSetOf(id, DlBoolean(call, first + 1));
         }},
    });
}
