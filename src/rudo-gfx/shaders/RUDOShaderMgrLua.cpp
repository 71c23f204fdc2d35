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
    face.Functions({
        {"getProgram", "",
         [](RUDOLuaCall& call) {
             const double id = call.Next(-1.0);
             if (!(id >= 0 && id <= 8)) return;  // NaN too: none of the nine
             RUDOShaderProgram* p = RUDOShaderMgr::Affirm()->GetProgram(static_cast<uint32_t>(id));
             if (p) call.Return(static_cast<RUDOLuaObject*>(p));
             else call.ReturnNil();
         }},
        {"getShader", "",
         [](RUDOLuaCall& call) {
             const double id = call.Next(-1.0);
             if (!(id >= 0 && id <= 8)) return;  // NaN too: none of the nine
             RUDOShader* s = RUDOShaderMgr::Affirm()->GetShader(static_cast<uint32_t>(id));
             if (s) call.Return(static_cast<RUDOLuaObject*>(s));
             else call.ReturnNil();
         }},
        {"setProgram", "",
         [](RUDOLuaCall& call) {
             const double id = call.Next(-1.0);
             RUDOShaderProgram* p = call.NextObject<RUDOShaderProgram>();
             if (id >= 0 && id < 9) RUDOShaderMgr::Affirm()->SetProgram(static_cast<uint32_t>(id), p);
         }},
        {"setShader", "",
         [](RUDOLuaCall& call) {
             const double id = call.Next(-1.0);
             RUDOShader* s = call.NextObject<RUDOShader>();
             if (id >= 0 && id < 9) RUDOShaderMgr::Affirm()->SetShader(static_cast<uint32_t>(id), s);
         }},
    });
}
