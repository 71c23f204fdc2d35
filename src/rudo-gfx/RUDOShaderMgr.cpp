/*
 * Makes the built-in shaders and their programs on first request and keeps them in two tables
 * indexed by shader id. GetShader goes through GetProgram to MakeProgram, which takes the source
 * from the current device and describes the attributes, uniforms and globals before loading it.
 * SetProgram and SetShader replace table entries.
 */
#include "rudo-gfx/RUDOShaderMgr.h"

#include <string>

#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxStateCPUCache.h"

RUDOShader* RUDOShaderMgr::GetShader(uint32_t id) {
    if (id >= TOTAL_BASE_SHADERS) return nullptr;
    if (mShaders[id]) return mShaders[id];
    RUDOShader* shader = new RUDOShader();
    // The shader is kept even when no program can be made, and later calls return it without
    // trying again. GetProgram, in contrast, retries while its entry is null.
    mShaders[id] = shader;
    if (RUDOShaderProgram* program = GetProgram(id)) shader->SetProgram(program);
    return shader;
}

RUDOShaderProgram* RUDOShaderMgr::GetProgram(uint32_t id) {
    if (id >= TOTAL_BASE_SHADERS) return nullptr;
    if (!mPrograms[id]) mPrograms[id] = MakeProgram(id);
    return mPrograms[id];
}

void RUDOShaderMgr::SetProgram(uint32_t id, RUDOShaderProgram* program) {
    // A shader already made keeps the program it was given; only later GetProgram calls see the
    // new one.
    if (id < TOTAL_BASE_SHADERS && program) mPrograms[id] = program;
}

void RUDOShaderMgr::SetShader(uint32_t id, RUDOShader* shader) {
    if (id < TOTAL_BASE_SHADERS && shader) mShaders[id] = shader;
}

RUDOShaderProgram* RUDOShaderMgr::MakeProgram(uint32_t id) {
    // Program 5 has no built-in program of the device.
    static const int32_t kKinds[TOTAL_BASE_SHADERS] = {0, 1, 2, 3, 4, -1, 5, 6, 7};
    JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
    if (kKinds[id] < 0 || !device) return nullptr;
    std::string vertex, fragment;
    // Ids above 5 ask for the kind one lower, as 5 has none: id 6 asks for kind 5.
    device->GetBuiltinShaderSource(static_cast<uint32_t>(kKinds[id]), vertex, fragment);
    RUDOShaderProgram* program = new RUDOShaderProgram();
    uint32_t next = 0;
    program->SetVertexAttribute(next++, "position", JGL_ATTRIBUTE_TYPE_VEC4);
    // Line shaders have no uv, so their color takes index 1 where the others use 2.
    if (id != LINE_SHADER && id != LINE_SHADER_3D) program->SetVertexAttribute(next++, "uv", JGL_ATTRIBUTE_TYPE_VEC2);
    program->SetVertexAttribute(next, "color", JGL_ATTRIBUTE_TYPE_RGBA8);
    if (id == DECK2D_SNAPPING_SHADER || id == FONT_SNAPPING_SHADER) {
        program->ReserveUniforms(2);
        program->DeclareUniform(0, "xSnap", RUDOShaderUniform::UNIFORM_TYPE_FLOAT, 1, 1);
        program->DeclareUniform(1, "ySnap", RUDOShaderUniform::UNIFORM_TYPE_FLOAT, 1, 1);
        program->ReserveGlobals(2);
        program->SetGlobal(0, RUDOGfxStateCPUCache::GLOBAL_VIEW_HALF_WIDTH, 0, 0);
        program->SetGlobal(1, RUDOGfxStateCPUCache::GLOBAL_VIEW_HALF_HEIGHT, 1, 0);
    } else if (id == LINE_SHADER_3D || id == MESH_SHADER) {
        program->ReserveUniforms(2);
        program->DeclareUniform(0, "transform", RUDOShaderUniform::UNIFORM_TYPE_FLOAT,
                                RUDOShaderUniform::UNIFORM_WIDTH_MATRIX_4X4, 1);
        program->DeclareUniform(1, "ucolor", RUDOShaderUniform::UNIFORM_TYPE_FLOAT,
                                RUDOShaderUniform::UNIFORM_WIDTH_VEC_4, 1);
        program->ReserveGlobals(2);
        program->SetGlobal(0, RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX, 0, 0);
        program->SetGlobal(1, RUDOGfxStateCPUCache::GLOBAL_PEN_COLOR, 1, 0);
    }
    // Load finishes the initialisation, so the whole description has to be in place before it.
    program->Load(vertex.c_str(), fragment.c_str());
    return program;
}

void RUDOShaderMgr::AffirmAllShaders() {
    for (uint32_t id = 0; id < TOTAL_BASE_SHADERS; ++id) GetShader(id);
}
