// Script faces of the shader program and the shader.
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

uint32_t ShaderFaceIndex(uint32_t oneBased) { return oneBased ? oneBased - 1 : 0xFFFFFFFFu; }

// The count of a reserve row.
bool ProgramCount(RUDOLuaCall& call, uint32_t& n) {
    return call.NextCount(n, RUDOShaderProgram::kMaxDeclarations, "count");
}

}  // namespace

RUDO_LUA_FACE(RUDOShaderProgram) {
    face.Constants({
        {"UNIFORM_TYPE_FLOAT", RUDOShaderUniform::UNIFORM_TYPE_FLOAT},
        {"UNIFORM_TYPE_INT", RUDOShaderUniform::UNIFORM_TYPE_INT},
        {"UNIFORM_WIDTH_VEC_2", RUDOShaderUniform::UNIFORM_WIDTH_VEC_2},
        {"UNIFORM_WIDTH_VEC_3", RUDOShaderUniform::UNIFORM_WIDTH_VEC_3},
        {"UNIFORM_WIDTH_VEC_4", RUDOShaderUniform::UNIFORM_WIDTH_VEC_4},
        {"UNIFORM_WIDTH_MATRIX_3X3", RUDOShaderUniform::UNIFORM_WIDTH_MATRIX_3X3},
        {"UNIFORM_WIDTH_MATRIX_4X4", RUDOShaderUniform::UNIFORM_WIDTH_MATRIX_4X4},
        {"MEMORY_LAYOUT_SHARED", RUDOShaderUniformFormat::MEMORY_LAYOUT_SHARED},
        {"MEMORY_LAYOUT_STD140", RUDOShaderUniformFormat::MEMORY_LAYOUT_STD140},
        {"MEMORY_LAYOUT_PACKED", RUDOShaderUniformFormat::MEMORY_LAYOUT_PACKED},
        {"GLOBAL_CLIP_TO_DISPLAY_MTX", 6},
        {"GLOBAL_CLIP_TO_MODEL_MTX", 19},
        {"GLOBAL_CLIP_TO_VIEW_MTX", 15},
        {"GLOBAL_CLIP_TO_WINDOW_MTX", 0},
        {"GLOBAL_CLIP_TO_WORLD_MTX", 23},
        {"GLOBAL_DISPLAY_TO_CLIP_MTX", 18},
        {"GLOBAL_DISPLAY_TO_MODEL_MTX", 20},
        {"GLOBAL_DISPLAY_TO_VIEW_MTX", 22},
        {"GLOBAL_DISPLAY_TO_WORLD_MTX", 16},
        {"GLOBAL_MODEL_TO_CLIP_MTX", 7},
        {"GLOBAL_MODEL_TO_DISPLAY_MTX", 8},
        {"GLOBAL_MODEL_TO_UV_MTX", 1},
        {"GLOBAL_MODEL_TO_VIEW_MTX", 9},
        {"GLOBAL_MODEL_TO_WORLD_MTX", 2},
        {"GLOBAL_NORMAL_CLIP_TO_DISPLAY_MTX", 30},
        {"GLOBAL_NORMAL_CLIP_TO_MODEL_MTX", 43},
        {"GLOBAL_NORMAL_CLIP_TO_VIEW_MTX", 39},
        {"GLOBAL_NORMAL_CLIP_TO_WINDOW_MTX", 24},
        {"GLOBAL_NORMAL_CLIP_TO_WORLD_MTX", 47},
        {"GLOBAL_NORMAL_DISPLAY_TO_CLIP_MTX", 42},
        {"GLOBAL_NORMAL_DISPLAY_TO_MODEL_MTX", 44},
        {"GLOBAL_NORMAL_DISPLAY_TO_VIEW_MTX", 46},
        {"GLOBAL_NORMAL_DISPLAY_TO_WORLD_MTX", 40},
        {"GLOBAL_NORMAL_MODEL_TO_CLIP_MTX", 31},
        {"GLOBAL_NORMAL_MODEL_TO_DISPLAY_MTX", 32},
        {"GLOBAL_NORMAL_MODEL_TO_UV_MTX", 25},
        {"GLOBAL_NORMAL_MODEL_TO_VIEW_MTX", 33},
        {"GLOBAL_NORMAL_MODEL_TO_WORLD_MTX", 26},
        {"GLOBAL_NORMAL_UV_TO_MODEL_MTX", 37},
        {"GLOBAL_NORMAL_VIEW_TO_CLIP_MTX", 27},
        {"GLOBAL_NORMAL_VIEW_TO_DISPLAY_MTX", 34},
        {"GLOBAL_NORMAL_VIEW_TO_MODEL_MTX", 45},
        {"GLOBAL_NORMAL_VIEW_TO_WORLD_MTX", 41},
        {"GLOBAL_NORMAL_WINDOW_TO_CLIP_MTX", 36},
        {"GLOBAL_NORMAL_WORLD_TO_CLIP_MTX", 35},
        {"GLOBAL_NORMAL_WORLD_TO_DISPLAY_MTX", 28},
        {"GLOBAL_NORMAL_WORLD_TO_MODEL_MTX", 38},
        {"GLOBAL_NORMAL_WORLD_TO_VIEW_MTX", 29},
        {"GLOBAL_PEN_COLOR", 48},
        {"GLOBAL_UV_TO_MODEL_MTX", 13},
        {"GLOBAL_VIEW_HALF_HEIGHT", 50},
        {"GLOBAL_VIEW_HALF_WIDTH", 51},
        {"GLOBAL_VIEW_HEIGHT", 52},
        {"GLOBAL_VIEW_TO_CLIP_MTX", 3},
        {"GLOBAL_VIEW_TO_DISPLAY_MTX", 10},
        {"GLOBAL_VIEW_TO_MODEL_MTX", 21},
        {"GLOBAL_VIEW_TO_WORLD_MTX", 17},
        {"GLOBAL_VIEW_WIDTH", 53},
        {"GLOBAL_WINDOW_TO_CLIP_MTX", 12},
        {"GLOBAL_WORLD_TO_CLIP_MTX", 11},
        {"GLOBAL_WORLD_TO_DISPLAY_MTX", 4},
        {"GLOBAL_WORLD_TO_MODEL_MTX", 14},
        {"GLOBAL_WORLD_TO_VIEW_MTX", 5},
        {"ATTRIBUTE_TYPE_FLOAT", JGL_ATTRIBUTE_TYPE_FLOAT},
        {"ATTRIBUTE_TYPE_VEC2", JGL_ATTRIBUTE_TYPE_VEC2},
        {"ATTRIBUTE_TYPE_VEC3", JGL_ATTRIBUTE_TYPE_VEC3},
        {"ATTRIBUTE_TYPE_VEC4", JGL_ATTRIBUTE_TYPE_VEC4},
        {"ATTRIBUTE_TYPE_RGBA8", JGL_ATTRIBUTE_TYPE_RGBA8},
    });
    face.Methods({
        {"affirmUniformFormat", "U",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.AffirmUniformFormat()));
         }},
        {"declareUniform", "UNSN**",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             const uint32_t index = ShaderFaceIndex(call.Next(1u));
             const char* name = call.Next("");
             const uint32_t type = call.Next(0u);
             const uint32_t width = call.Next(1u);
             const uint32_t count = call.Next(1u);
             self.DeclareUniform(index, name, type, width, count);
         }},
        {"getAttributeID", "UNN*",
         [](RUDOShaderProgram&, RUDOLuaCall& call) {
             const uint32_t block = call.Next(0u);
             const uint32_t uniform = call.Next(1u);
             const uint32_t item = call.Next(1u);
             call.Return(RUDOShaderUniformSchema::GetAttributeID(block, uniform - 1, item - 1));
         }},
        {"declareUniformBlock", "UNSU**",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             const uint32_t index = ShaderFaceIndex(call.Next(1u));
             const char* name = call.Next("");
             RUDOShaderUniformFormat* format = call.NextObject<RUDOShaderUniformFormat>();
             const int32_t bindingPoint = call.Next(int32_t(-1));
             const uint32_t usage = call.Next(0u);
             if (format && index < self.GetUniformBlockCount())
                 self.DeclareUniformBlock(index, name, format, bindingPoint, usage);
         }},
        {"getUniformFormat", "U",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             if (RUDOShaderUniformFormat* f = self.GetUniformFormat()) call.Return(static_cast<RUDOLuaObject*>(f));
             else call.ReturnNil();
         }},
        {"load", "US****",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             const char* s[5];
             for (const char*& source : s)
                 source = call.NextType() == LUA_TSTRING ? call.Next("") : (call.Skip(), nullptr);
             self.Load(s[0], s[1], s[2], s[3], s[4]);
         }},
        {"reserveGlobals", "U*",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             uint32_t n;
             if (ProgramCount(call, n)) self.ReserveGlobals(n);
         }},
        {"reserveTextures", "U*",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             uint32_t n;
             if (ProgramCount(call, n)) self.ReserveTextures(n);
         }},
        {"reserveUniforms", "U*",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             uint32_t n;
             if (ProgramCount(call, n)) self.ReserveUniforms(n);
         }},
        {"reserveUniformBlocks", "U*",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             uint32_t n;
             if (ProgramCount(call, n)) self.ReserveUniformBlocks(n);
         }},
        {"setDebugName", "U*", [](RUDOShaderProgram& self, RUDOLuaCall& call) { self.SetDebugName(call.Next("")); }},
        {"setGlobal", "UNNN**",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             const uint32_t index = ShaderFaceIndex(call.Next(1u));
             const uint32_t globalID = call.Next(0xFFFFFFFFu);
             const uint32_t block = call.Next(0u);
             const uint32_t uniform = call.Next(1u) - 1;
             const uint32_t item = call.Next(1u) - 1;
             self.SetGlobal(index, globalID, block, uniform, item);
         }},
        {"setNoProcessor", "UB",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) { self.SetNoProcessor(call.Next(false)); }},
        {"setTexture", "U***",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             const uint32_t index = ShaderFaceIndex(call.Next(1u));
             if (call.NextType() == LUA_TUSERDATA) {
                 RUDOTextureBase* texture = call.NextObject<RUDOTextureBase>();
                 const uint32_t unit = call.Next(1u) - 1;
                 self.SetTexture(index, RUDOShaderProgramTexture::NO_NAME, unit, texture);
                 return;
             }
             const uint32_t name = call.HasNext() && call.NextType() == LUA_TNUMBER
                                       ? call.Next(1u) - 1
                                       : (call.Skip(), RUDOShaderProgramTexture::NO_NAME);
             const uint32_t unit = call.Next(1u) - 1;
             RUDOTextureBase* texture =
                 call.NextType() == LUA_TUSERDATA ? call.NextObject<RUDOTextureBase>(false) : nullptr;
             self.SetTexture(index, name, unit, texture);
         }},
        {"setUniformFormat", "U",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             self.SetUniformFormat(call.NextType() == LUA_TUSERDATA ? call.NextObject<RUDOShaderUniformFormat>()
                                                                    : nullptr);
         }},
        {"setUniformBlockBindingPoint", "UNN",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             RUDOShaderUniformBlock* block = self.GetUniformBlock(ShaderFaceIndex(call.Next(1u)));
             const int32_t point = call.Next(0);
             if (block) block->mBindingPoint = point;
         }},
        {"setVertexAttribute", "UNS*",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             const uint32_t index = ShaderFaceIndex(call.Next(1u));
             const char* name = call.Next("");
             self.SetVertexAttribute(index, name, call.Next(0u));
         }},
    });
}

RUDO_LUA_FACE(RUDOShader) {
    face.Methods({
        {"affirmUniformBuffer", "UN",
         [](RUDOShader& self, RUDOLuaCall& call) {
             const uint32_t block = call.Next(0u);
             RUDOShaderUniformBuffer* buffer = self.GetProgram() ? self.AffirmUniformBuffer(block) : nullptr;
             if (buffer) call.Return(static_cast<RUDOLuaObject*>(buffer));
             else call.ReturnNil();
         }},
        {"getAttributeID", "UNN*",
         [](RUDOShader&, RUDOLuaCall& call) {
             const uint32_t block = call.Next(0u);
             const uint32_t uniform = call.Next(1u);
             const uint32_t item = call.Next(1u);
             call.Return(RUDOShaderUniformSchema::GetAttributeID(block, uniform - 1, item - 1));
         }},
        {"getUniformBuffer", "UN",
         [](RUDOShader& self, RUDOLuaCall& call) {
             RUDOShaderUniformBuffer* buffer = self.GetUniformBuffer(call.Next(0u));
             if (buffer) call.Return(static_cast<RUDOLuaObject*>(buffer));
             else call.ReturnNil();
         }},
        {"setProgram", "U",
         [](RUDOShader& self, RUDOLuaCall& call) {
             self.SetProgram(call.NextType() == LUA_TUSERDATA ? call.NextObject<RUDOShaderProgram>() : nullptr);
         }},
        {"setUniform", "U**",
         [](RUDOShader& self, RUDOLuaCall& call) {
             const uint32_t block = call.Next(0u);
             const uint32_t uniform = call.Next(1u) - 1;
             self.SetUniformFromLua(call, 4, block, uniform, 0);
         }},
        {"setUniformBuffer", "U*",
         [](RUDOShader& self, RUDOLuaCall& call) {
             const uint32_t block = call.Next(0u);
             self.SetUniformBuffer(block, call.NextType() == LUA_TUSERDATA
                                              ? call.NextObject<RUDOShaderUniformBuffer>()
                                              : nullptr);
         }},
        {"setUniformArrayItem", "U***",
         [](RUDOShader& self, RUDOLuaCall& call) {
             const uint32_t block = call.Next(0u);
             const uint32_t uniform = call.Next(1u) - 1;
             const uint32_t item = call.Next(1u) - 1;
             self.SetUniformFromLua(call, 5, block, uniform, item);
         }},
    });
}
