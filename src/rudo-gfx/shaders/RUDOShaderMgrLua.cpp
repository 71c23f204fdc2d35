// Script face of the built-in shaders: their ids, and their programs and
// shaders read and replaced by id.
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDOShader* RUDOLuaState::GetShader(int idx) const {
    if (IsType(idx, LUA_TNUMBER)) {
        const double id = lua_tonumber(GetLuaState(), idx);
        RUDOShaderMgr* mgr = RUDOShaderMgr::Get();
        if (!mgr || !(id >= 0) || id >= RUDOShaderMgr::TOTAL_BASE_SHADERS) return nullptr;
        return mgr->GetShader(static_cast<uint32_t>(id));
    }
    return GetLuaObject<RUDOShader>(idx, true);
}

/// local shader = RUDOShaderMgr.getShader(RUDOShaderMgr.DECK2D_SHADER)   -- what sprites draw with
/// local program = RUDOShaderMgr.getProgram(RUDOShaderMgr.LINE_SHADER)
/// -- RUDOShaderMgr.setShader(RUDOShaderMgr.DECK2D_SHADER, myShader) replaces it for every prop
RUDO_LUA_FACE(RUDOShaderMgr) {
    face.Constants({
        /// Id of the built-in shader for textured, tinted deck drawing (sprites, tiles): the shader props use unless a material names another.
        {"DECK2D_SHADER", RUDOShaderMgr::DECK2D_SHADER},
        /// Id of the built-in deck shader that snaps vertices to whole pixels.
        {"DECK2D_SNAPPING_SHADER", RUDOShaderMgr::DECK2D_SNAPPING_SHADER},
        /// Id of the built-in deck shader that draws the texture without the vertex colour.
        {"DECK2D_TEX_ONLY_SHADER", RUDOShaderMgr::DECK2D_TEX_ONLY_SHADER},
        /// Id of the built-in shader that text labels draw glyphs with.
        {"FONT_SHADER", RUDOShaderMgr::FONT_SHADER},
        /// Id of the built-in font shader that snaps glyphs to whole pixels.
        {"FONT_SNAPPING_SHADER", RUDOShaderMgr::FONT_SNAPPING_SHADER},
        /// Id of an empty built-in slot for a font effects shader: its program has no sources, so give it one with setProgram before use.
        {"FONT_EFFECTS_SHADER", RUDOShaderMgr::FONT_EFFECTS_SHADER},
        /// Id of the built-in shader for untextured lines and shapes (RUDODraw, debug lines).
        {"LINE_SHADER", RUDOShaderMgr::LINE_SHADER},
        /// Id of the built-in line shader that takes the model-to-clip matrix and pen colour as uniforms.
        {"LINE_SHADER_3D", RUDOShaderMgr::LINE_SHADER_3D},
        /// Id of the built-in shader for textured meshes.
        {"MESH_SHADER", RUDOShaderMgr::MESH_SHADER},
    });
    face.Functions({
        /// (id: integer) -> program: RUDOShaderProgram or nil
        /// The program of a built-in shader (made on first request from the device's sources); nothing for an id outside 0 to 8.
        {"getProgram", "",
         [](RUDOLuaCall& call) {
             const double id = call.Next(-1.0);
             if (!(id >= 0 && id <= 8)) return;  // NaN too: none of the nine
             RUDOShaderProgram* p = RUDOShaderMgr::Affirm()->GetProgram(static_cast<uint32_t>(id));
             if (p) call.Return(static_cast<RUDOLuaObject*>(p));
             else call.ReturnNil();
         }},
        /// (id: integer) -> shader: RUDOShader or nil
        /// The built-in shader with this id (made on first request); nothing for an id outside 0 to 8.
        {"getShader", "",
         [](RUDOLuaCall& call) {
             const double id = call.Next(-1.0);
             if (!(id >= 0 && id <= 8)) return;  // NaN too: none of the nine
             RUDOShader* s = RUDOShaderMgr::Affirm()->GetShader(static_cast<uint32_t>(id));
             if (s) call.Return(static_cast<RUDOLuaObject*>(s));
             else call.ReturnNil();
         }},
        /// (id: integer, program: RUDOShaderProgram) -> nothing
        /// Replaces a built-in program for what asks for it later; a shader already made for the id keeps its old program, so set its program too (getShader(id):setProgram(p)). An id outside 0 to 8 or no program does nothing.
        {"setProgram", "",
         [](RUDOLuaCall& call) {
             const double id = call.Next(-1.0);
             RUDOShaderProgram* p = call.NextObject<RUDOShaderProgram>();
             if (id >= 0 && id < 9) RUDOShaderMgr::Affirm()->SetProgram(static_cast<uint32_t>(id), p);
         }},
        /// (id: integer, shader: RUDOShader) -> nothing
        /// Replaces the built-in shader that everything drawing with this id uses from then on; an id outside 0 to 8 or no shader does nothing.
        {"setShader", "",
         [](RUDOLuaCall& call) {
             const double id = call.Next(-1.0);
             RUDOShader* s = call.NextObject<RUDOShader>();
             if (id >= 0 && id < 9) RUDOShaderMgr::Affirm()->SetShader(static_cast<uint32_t>(id), s);
         }},
    });
}
