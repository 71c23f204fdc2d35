// Script face of the built-in shaders: their ids and "getShader".
#include "rudo-gfx/RUDOShaderMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

// Each constant is the C++ enumerator of the same name, so the number a script holds is an index
// into the manager's tables. Renumbering the enumeration also changes these values and must be
// matched in MakeProgram's kKinds.
RUDO_LUA_FACE(RUDOShaderMgr) {
    face.Constants({
        {"DECK2D_SHADER", RUDOShaderMgr::DECK2D_SHADER},
        {"DECK2D_SNAPPING_SHADER", RUDOShaderMgr::DECK2D_SNAPPING_SHADER},
        {"DECK2D_TEX_ONLY_SHADER", RUDOShaderMgr::DECK2D_TEX_ONLY_SHADER},
        {"FONT_SHADER", RUDOShaderMgr::FONT_SHADER},
        {"FONT_SNAPPING_SHADER", RUDOShaderMgr::FONT_SNAPPING_SHADER},
        {"FONT_EFFECTS_SHADER", RUDOShaderMgr::FONT_EFFECTS_SHADER},
        {"LINE_SHADER", RUDOShaderMgr::LINE_SHADER},
        {"LINE_SHADER_3D", RUDOShaderMgr::LINE_SHADER_3D},
        {"MESH_SHADER", RUDOShaderMgr::MESH_SHADER},
    });
}
