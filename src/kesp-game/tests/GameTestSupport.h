// What the game world's tests share: reaching engine objects through Lua
// globals, and the scene of the pixel tests (a Lua function "pixelScene"
// that clears the window to black and makes world units pixels from the
// bottom left, y up, for the render-table functions that draw).
#pragma once

#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/object/RUDOLuaObject.h"

namespace gametest {

inline void SetGlobal(lua_State* L, const char* name, RUDOLuaObject* object) {
    RUDOScopedLuaState s(L);
    object->PushLuaUserdata(s);
    lua_setglobal(L, name);
}

constexpr const char* kPixelScene = R"(
    function pixelScene()
        RUDODraw.setViewRect()
        RUDODraw.setClearColor(0, 0, 0, 1)
        RUDODraw.clear()
        RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)
        RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 1 / 32, 0, -1, 0, 1 / 32, -1)
        RUDODraw.setMatrix(RUDODraw.WORLD_MATRIX, 1, 0, 0, 0, 1, 0)
        RUDODraw.bind()
        RUDODraw.setPenColor(1, 1, 1, 1)
    end)";

}  // namespace gametest
