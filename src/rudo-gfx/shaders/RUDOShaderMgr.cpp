/*
 * Builds the engine's shaders on demand and keeps them in two arrays indexed by id, one of
 * programs and one of shaders. GetShader fills its slot and asks GetProgram for the program, which
 * calls MakeProgram when its own slot is empty. MakeProgram takes the current device's sources and
 * declares the attributes, uniforms and globals to go with them. Both arrays can be written from
 * outside, and a replacement stored before the first request means the built-in one is not made.
 */
#include "rudo-gfx/shaders/RUDOShaderMgr.h"

#include <string>

#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/state/RUDOGfxStateCPUCache.h"

namespace {

// Whether a built-in source declares the named uniform block (GLSL
// "uniform Name {" or HLSL "cbuffer Name").
bool SourceDeclaresBlock(const std::string& source, const char* name) {
    const std::string n(name);
    for (const std::string& prefix : {std::string("uniform ") + n, std::string("cbuffer ") + n}) {
        // The search resumes one character after a hit, so a longer name that merely starts with
        // this one does not hide a later real block.
        for (size_t at = source.find(prefix); at != std::string::npos; at = source.find(prefix, at + 1)) {
            size_t next = at + prefix.size();
            while (next < source.size() && (source[next] == ' ' || source[next] == '\n')) ++next;
            // What follows the name decides. For "Main", "uniform Main {" and "cbuffer Main :
            // register(b1)" match, while "uniform MainColor" stops at the C and does not.
            if (next < source.size() && (source[next] == '{' || source[next] == ':')) return true;
        }
    }
    return false;
}

}  // namespace

RUDOShader* RUDOShaderMgr::GetShader(uint32_t id) {
    if (id >= TOTAL_BASE_SHADERS) return nullptr;
    if (mShaders[id]) return mShaders[id];
    RUDOShader* shader = RUDOShader::Make();
    mShaders[id] = shader;
    if (RUDOShaderProgram* program = GetProgram(id)) shader->SetProgram(program);
    return shader;
}

RUDOShaderProgram* RUDOShaderMgr::GetProgram(uint32_t id) {
    if (id >= TOTAL_BASE_SHADERS) return nullptr;
    // Without a device MakeProgram gives null, so the slot stays empty and the next request tries
    // again.
    if (!mPrograms[id]) mPrograms[id] = MakeProgram(id);
    return mPrograms[id];
}

void RUDOShaderMgr::SetProgram(uint32_t id, RUDOShaderProgram* program) {
    if (id < TOTAL_BASE_SHADERS && program) mPrograms[id] = program;
}

void RUDOShaderMgr::SetShader(uint32_t id, RUDOShader* shader) {
    if (id < TOTAL_BASE_SHADERS && shader) mShaders[id] = shader;
}

RUDOShaderProgram* RUDOShaderMgr::MakeProgram(uint32_t id) {
    // No device has sources for program 5 (font effects): it is a program
    // with the font programs' attributes and no sources, for a game to load
    // its own into; it draws nothing until then.
    static const int32_t kKinds[TOTAL_BASE_SHADERS] = {0, 1, 2, 3, 4, -1, 5, 6, 7};
    JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
    if (!device) return nullptr;
    std::string vertex, fragment;
    // Ids after the effects slot run one ahead of the device's numbering: LINE_SHADER is id 6 but
    // source 5, MESH_SHADER id 8 but source 7. For -1 both strings stay empty.
    if (kKinds[id] >= 0) device->GetBuiltinShaderSource(static_cast<uint32_t>(kKinds[id]), vertex, fragment);
    RUDOShaderProgram* program = new RUDOShaderProgram();
    uint32_t next = 0;
    program->SetVertexAttribute(next++, "position", JGL_ATTRIBUTE_TYPE_VEC4);
    // The colour index depends on this line: 2 for programs with uv, 1 for the two line shaders,
    // which have none.
    if (id != LINE_SHADER && id != LINE_SHADER_3D) program->SetVertexAttribute(next++, "uv", JGL_ATTRIBUTE_TYPE_VEC2);
    program->SetVertexAttribute(next, "color", JGL_ATTRIBUTE_TYPE_RGBA8);
    const bool snapping = id == DECK2D_SNAPPING_SHADER || id == FONT_SNAPPING_SHADER;
    if (snapping || id == LINE_SHADER_3D || id == MESH_SHADER) {
        const char* const blockName = snapping ? "Snap" : "Main";
        const char* const names[2] = {snapping ? "xSnap" : "transform", snapping ? "ySnap" : "ucolor"};
        const uint32_t widths[2] = {snapping ? 1u : uint32_t(RUDOShaderUniform::UNIFORM_WIDTH_MATRIX_4X4),
                                    snapping ? 1u : uint32_t(RUDOShaderUniform::UNIFORM_WIDTH_VEC_4)};
        const uint32_t globals[2] = {
            snapping ? uint32_t(RUDOGfxStateCPUCache::GLOBAL_VIEW_HALF_WIDTH)
                     : uint32_t(RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX),
            snapping ? uint32_t(RUDOGfxStateCPUCache::GLOBAL_VIEW_HALF_HEIGHT)
                     : uint32_t(RUDOGfxStateCPUCache::GLOBAL_PEN_COLOR)};
        // Devices whose sources keep the two uniforms in a block (at binding
        // point 1) get them as that block, sent as a uniform buffer; the
        // others as default uniforms, sent by location.
        if (SourceDeclaresBlock(vertex, blockName)) {
            RUDOShaderUniformFormat* format = new RUDOShaderUniformFormat();
            format->SetMemoryLayout(RUDOShaderUniformFormat::MEMORY_LAYOUT_STD140);
            format->ReserveUniforms(2);
            for (uint32_t i = 0; i < 2; ++i)
                format->DeclareUniform(i, names[i], RUDOShaderUniform::UNIFORM_TYPE_FLOAT, widths[i], 1);
            program->ReserveUniformBlocks(1);
            program->DeclareUniformBlock(0, blockName, format, 1, 0);
            program->ReserveGlobals(2);
            // Block 0 stands for a shader's own values, so the block declared at index 0 above is
            // addressed as block 1 here.
            for (uint32_t i = 0; i < 2; ++i) program->SetGlobal(i, globals[i], 1, i, 0);
        } else {
            program->ReserveUniforms(2);
            for (uint32_t i = 0; i < 2; ++i)
                program->DeclareUniform(i, names[i], RUDOShaderUniform::UNIFORM_TYPE_FLOAT, widths[i], 1);
            program->ReserveGlobals(2);
            for (uint32_t i = 0; i < 2; ++i) program->SetGlobal(i, globals[i], i, 0);
        }
    }
    // Load comes after the declarations because it ends in FinishInit. The effects program skips
    // it and so remains without sources.
    if (kKinds[id] >= 0) program->Load(vertex.c_str(), fragment.c_str());
    return program;
}

void RUDOShaderMgr::AffirmAllShaders() {
    for (uint32_t id = 0; id < TOTAL_BASE_SHADERS; ++id) GetShader(id);
}
