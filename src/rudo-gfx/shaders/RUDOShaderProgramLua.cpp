// Script faces of the shader program and the shader.
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

uint32_t ShaderFaceIndex(uint32_t oneBased) { return oneBased ? oneBased - 1 : 0xFFFFFFFFu; }

// The count of a reserve row.
bool ProgramCount(RUDOLuaCall& call, uint32_t& n) {
    return call.NextCount(n, RUDOShaderProgram::kMaxDeclarations, "count");
}

// setTexture's arguments after the index, name and unit 0-based:
// (texture, unit = 1), a texture of another class reported; or (name =
// none, unit = 1, texture = nil), one of another class counting as nil.
void ProgramTextureArgs(RUDOLuaCall& call, uint32_t& name, uint32_t& unit, RUDOTextureBase*& texture) {
    if (call.NextType() == LUA_TUSERDATA) {
        texture = call.NextObject<RUDOTextureBase>();
        unit = call.Next(1u) - 1;
        name = RUDOShaderProgramTexture::NO_NAME;
        return;
    }
    name = call.HasNext() && call.NextType() == LUA_TNUMBER ? call.Next(1u) - 1
                                                            : (call.Skip(), RUDOShaderProgramTexture::NO_NAME);
    unit = call.Next(1u) - 1;
    texture = call.NextType() == LUA_TUSERDATA ? call.NextObject<RUDOTextureBase>(false) : nullptr;
}

}  // namespace

/// local program = RUDOShaderProgram.new()
/// program:setVertexAttribute(1, "position", RUDOShaderProgram.ATTRIBUTE_TYPE_VEC4)   -- slot 1 is location 0
/// program:setVertexAttribute(2, "uv", RUDOShaderProgram.ATTRIBUTE_TYPE_VEC2)
/// program:setVertexAttribute(3, "color", RUDOShaderProgram.ATTRIBUTE_TYPE_RGBA8)
/// -- program:load(vertexSource, fragmentSource) gives the sources; it compiles when first drawn
RUDO_LUA_FACE(RUDOShaderProgram) {
    face.Constants({
        // --- uniform types and widths ---
        /// Uniform type for declareUniform: floating-point values.
        {"UNIFORM_TYPE_FLOAT", RUDOShaderUniform::UNIFORM_TYPE_FLOAT},
        /// Uniform type for declareUniform: integer values (a texture sampler's unit is one).
        {"UNIFORM_TYPE_INT", RUDOShaderUniform::UNIFORM_TYPE_INT},
        /// Uniform width for declareUniform: a 2-component vector (a scalar is width 1).
        {"UNIFORM_WIDTH_VEC_2", RUDOShaderUniform::UNIFORM_WIDTH_VEC_2},
        /// Uniform width: a 3-component vector.
        {"UNIFORM_WIDTH_VEC_3", RUDOShaderUniform::UNIFORM_WIDTH_VEC_3},
        /// Uniform width: a 4-component vector (a colour).
        {"UNIFORM_WIDTH_VEC_4", RUDOShaderUniform::UNIFORM_WIDTH_VEC_4},
        /// Uniform width: a 3x3 matrix.
        {"UNIFORM_WIDTH_MATRIX_3X3", RUDOShaderUniform::UNIFORM_WIDTH_MATRIX_3X3},
        /// Uniform width: a 4x4 matrix.
        {"UNIFORM_WIDTH_MATRIX_4X4", RUDOShaderUniform::UNIFORM_WIDTH_MATRIX_4X4},
        // --- uniform block memory layouts ---
        /// Uniform block memory layout: laid out exactly as MEMORY_LAYOUT_PACKED.
        {"MEMORY_LAYOUT_SHARED", RUDOShaderUniformFormat::MEMORY_LAYOUT_SHARED},
        /// Uniform block memory layout matching a shader's `std140` block (the default of a new format).
        {"MEMORY_LAYOUT_STD140", RUDOShaderUniformFormat::MEMORY_LAYOUT_STD140},
        /// Uniform block memory layout: values packed one after another without padding.
        {"MEMORY_LAYOUT_PACKED", RUDOShaderUniformFormat::MEMORY_LAYOUT_PACKED},
        // --- globals: matrices ---
        /// Global id (setGlobal) of the matrix from clip space to display space, written into a uniform at each draw.
        {"GLOBAL_CLIP_TO_DISPLAY_MTX", 6},
        /// Global id (setGlobal) of the matrix from clip space to model space, written into a uniform at each draw.
        {"GLOBAL_CLIP_TO_MODEL_MTX", 19},
        /// Global id (setGlobal) of the matrix from clip space to view space, written into a uniform at each draw.
        {"GLOBAL_CLIP_TO_VIEW_MTX", 15},
        /// Global id (setGlobal) of the matrix from clip space to window pixels, written into a uniform at each draw.
        {"GLOBAL_CLIP_TO_WINDOW_MTX", 0},
        /// Global id (setGlobal) of the matrix from clip space to world space, written into a uniform at each draw.
        {"GLOBAL_CLIP_TO_WORLD_MTX", 23},
        /// Global id (setGlobal) of the matrix from display space to clip space, written into a uniform at each draw.
        {"GLOBAL_DISPLAY_TO_CLIP_MTX", 18},
        /// Global id (setGlobal) of the matrix from display space to model space, written into a uniform at each draw.
        {"GLOBAL_DISPLAY_TO_MODEL_MTX", 20},
        /// Global id (setGlobal) of the matrix from display space to view space, written into a uniform at each draw.
        {"GLOBAL_DISPLAY_TO_VIEW_MTX", 22},
        /// Global id (setGlobal) of the matrix from display space to world space, written into a uniform at each draw.
        {"GLOBAL_DISPLAY_TO_WORLD_MTX", 16},
        /// Global id (setGlobal) of the matrix from model space to clip space, written into a uniform at each draw.
        {"GLOBAL_MODEL_TO_CLIP_MTX", 7},
        /// Global id (setGlobal) of the matrix from model space to display space, written into a uniform at each draw.
        {"GLOBAL_MODEL_TO_DISPLAY_MTX", 8},
        /// Global id (setGlobal) of the matrix from model space to UV space, written into a uniform at each draw.
        {"GLOBAL_MODEL_TO_UV_MTX", 1},
        /// Global id (setGlobal) of the matrix from model space to view space, written into a uniform at each draw.
        {"GLOBAL_MODEL_TO_VIEW_MTX", 9},
        /// Global id (setGlobal) of the matrix from model space to world space, written into a uniform at each draw.
        {"GLOBAL_MODEL_TO_WORLD_MTX", 2},
        /// Global id (setGlobal) of the matrix from UV space to model space, written into a uniform at each draw.
        {"GLOBAL_UV_TO_MODEL_MTX", 13},
        /// Global id (setGlobal) of the matrix from view space to clip space, written into a uniform at each draw.
        {"GLOBAL_VIEW_TO_CLIP_MTX", 3},
        /// Global id (setGlobal) of the matrix from view space to display space, written into a uniform at each draw.
        {"GLOBAL_VIEW_TO_DISPLAY_MTX", 10},
        /// Global id (setGlobal) of the matrix from view space to model space, written into a uniform at each draw.
        {"GLOBAL_VIEW_TO_MODEL_MTX", 21},
        /// Global id (setGlobal) of the matrix from view space to world space, written into a uniform at each draw.
        {"GLOBAL_VIEW_TO_WORLD_MTX", 17},
        /// Global id (setGlobal) of the matrix from window pixels to clip space, written into a uniform at each draw.
        {"GLOBAL_WINDOW_TO_CLIP_MTX", 12},
        /// Global id (setGlobal) of the matrix from world space to clip space, written into a uniform at each draw.
        {"GLOBAL_WORLD_TO_CLIP_MTX", 11},
        /// Global id (setGlobal) of the matrix from world space to display space, written into a uniform at each draw.
        {"GLOBAL_WORLD_TO_DISPLAY_MTX", 4},
        /// Global id (setGlobal) of the matrix from world space to model space, written into a uniform at each draw.
        {"GLOBAL_WORLD_TO_MODEL_MTX", 14},
        /// Global id (setGlobal) of the matrix from world space to view space, written into a uniform at each draw.
        {"GLOBAL_WORLD_TO_VIEW_MTX", 5},
        // --- globals: normal matrices ---
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the clip space to display space matrix, for turning normals.
        {"GLOBAL_NORMAL_CLIP_TO_DISPLAY_MTX", 30},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the clip space to model space matrix, for turning normals.
        {"GLOBAL_NORMAL_CLIP_TO_MODEL_MTX", 43},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the clip space to view space matrix, for turning normals.
        {"GLOBAL_NORMAL_CLIP_TO_VIEW_MTX", 39},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the clip space to window pixels matrix, for turning normals.
        {"GLOBAL_NORMAL_CLIP_TO_WINDOW_MTX", 24},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the clip space to world space matrix, for turning normals.
        {"GLOBAL_NORMAL_CLIP_TO_WORLD_MTX", 47},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the display space to clip space matrix, for turning normals.
        {"GLOBAL_NORMAL_DISPLAY_TO_CLIP_MTX", 42},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the display space to model space matrix, for turning normals.
        {"GLOBAL_NORMAL_DISPLAY_TO_MODEL_MTX", 44},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the display space to view space matrix, for turning normals.
        {"GLOBAL_NORMAL_DISPLAY_TO_VIEW_MTX", 46},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the display space to world space matrix, for turning normals.
        {"GLOBAL_NORMAL_DISPLAY_TO_WORLD_MTX", 40},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the model space to clip space matrix, for turning normals.
        {"GLOBAL_NORMAL_MODEL_TO_CLIP_MTX", 31},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the model space to display space matrix, for turning normals.
        {"GLOBAL_NORMAL_MODEL_TO_DISPLAY_MTX", 32},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the model space to UV space matrix, for turning normals.
        {"GLOBAL_NORMAL_MODEL_TO_UV_MTX", 25},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the model space to view space matrix, for turning normals.
        {"GLOBAL_NORMAL_MODEL_TO_VIEW_MTX", 33},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the model space to world space matrix, for turning normals.
        {"GLOBAL_NORMAL_MODEL_TO_WORLD_MTX", 26},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the UV space to model space matrix, for turning normals.
        {"GLOBAL_NORMAL_UV_TO_MODEL_MTX", 37},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the view space to clip space matrix, for turning normals.
        {"GLOBAL_NORMAL_VIEW_TO_CLIP_MTX", 27},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the view space to display space matrix, for turning normals.
        {"GLOBAL_NORMAL_VIEW_TO_DISPLAY_MTX", 34},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the view space to model space matrix, for turning normals.
        {"GLOBAL_NORMAL_VIEW_TO_MODEL_MTX", 45},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the view space to world space matrix, for turning normals.
        {"GLOBAL_NORMAL_VIEW_TO_WORLD_MTX", 41},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the window pixels to clip space matrix, for turning normals.
        {"GLOBAL_NORMAL_WINDOW_TO_CLIP_MTX", 36},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the world space to clip space matrix, for turning normals.
        {"GLOBAL_NORMAL_WORLD_TO_CLIP_MTX", 35},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the world space to display space matrix, for turning normals.
        {"GLOBAL_NORMAL_WORLD_TO_DISPLAY_MTX", 28},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the world space to model space matrix, for turning normals.
        {"GLOBAL_NORMAL_WORLD_TO_MODEL_MTX", 38},
        /// Global id (setGlobal) of the normal matrix (inverse transpose) of the world space to view space matrix, for turning normals.
        {"GLOBAL_NORMAL_WORLD_TO_VIEW_MTX", 29},
        // --- globals: pen colour and view size ---
        /// Global id (setGlobal) of the pen colour: the colour of the prop being drawn (a scalar uniform gets its alpha).
        {"GLOBAL_PEN_COLOR", 48},
        /// Global id (setGlobal) of half the height of the current view rectangle, in pixels.
        {"GLOBAL_VIEW_HALF_HEIGHT", 50},
        /// Global id (setGlobal) of half the width of the current view rectangle, in pixels.
        {"GLOBAL_VIEW_HALF_WIDTH", 51},
        /// Global id (setGlobal) of the height of the current view rectangle, in pixels.
        {"GLOBAL_VIEW_HEIGHT", 52},
        /// Global id (setGlobal) of the width of the current view rectangle, in pixels.
        {"GLOBAL_VIEW_WIDTH", 53},
        // --- vertex attribute types ---
        /// Vertex attribute type for setVertexAttribute: one float.
        {"ATTRIBUTE_TYPE_FLOAT", JGL_ATTRIBUTE_TYPE_FLOAT},
        /// Vertex attribute type: two floats.
        {"ATTRIBUTE_TYPE_VEC2", JGL_ATTRIBUTE_TYPE_VEC2},
        /// Vertex attribute type: three floats.
        {"ATTRIBUTE_TYPE_VEC3", JGL_ATTRIBUTE_TYPE_VEC3},
        /// Vertex attribute type: four floats.
        {"ATTRIBUTE_TYPE_VEC4", JGL_ATTRIBUTE_TYPE_VEC4},
        /// Vertex attribute type: a colour of four bytes, read by the shader as four values from 0 to 1.
        {"ATTRIBUTE_TYPE_RGBA8", JGL_ATTRIBUTE_TYPE_RGBA8},
    });
    face.Methods({
        /// () -> format: RUDOShaderUniformFormat
        /// The format of the program's own uniforms, made empty (std140, no uniforms) when it has none.
        {"affirmUniformFormat", "U",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             call.Return(static_cast<RUDOLuaObject*>(self.AffirmUniformFormat()));
         }},
        /// (index: integer [1-based] = 1, name: string = "", type: number = UNIFORM_TYPE_FLOAT, width: number = 1, count: integer = 1) -> nothing
        /// Declares the uniform at this index by its name in the shader source, its type, width (1 for a scalar, UNIFORM_WIDTH_*) and array length; reserveUniforms first, as an index beyond the reserved ones is ignored. Declare before the program is first drawn.
        {"declareUniform", "UNSN**",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             const uint32_t index = ShaderFaceIndex(call.Next(1u));
             const char* name = call.Next("");
             const uint32_t type = call.Next(0u);
             const uint32_t width = call.Next(1u);
             const uint32_t count = call.Next(1u);
             self.DeclareUniform(index, name, type, width, count);
         }},
        /// (block: integer = 0, uniform: integer [1-based] = 1, item: integer [1-based] = 1) -> id: integer
        /// The attribute id by which a node link or setAttr drives this uniform (array item) of a shader, block 0 being the program's own uniforms.
        {"getAttributeID", "UNN*",
         [](RUDOShaderProgram&, RUDOLuaCall& call) {
             const uint32_t block = call.Next(0u);
             const uint32_t uniform = call.Next(1u);
             const uint32_t item = call.Next(1u);
             call.Return(RUDOShaderUniformSchema::GetAttributeID(block, uniform - 1, item - 1));
         }},
        /// (index: integer [1-based] = 1, name: string = "", format: RUDOShaderUniformFormat, bindingPoint: integer = -1, usage: number = 0) -> nothing
        /// Declares the uniform block at this index by its name in the source and the format of its values; a binding point of -1 uses the block's own index. Needs reserveUniformBlocks first and a format, else it does nothing.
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
        /// () -> format: RUDOShaderUniformFormat or nil
        /// The format of the program's own uniforms, nil when none was made or set.
        {"getUniformFormat", "U",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             if (RUDOShaderUniformFormat* f = self.GetUniformFormat()) call.Return(static_cast<RUDOLuaObject*>(f));
             else call.ReturnNil();
         }},
        /// (vertex: string, fragment: string, geometry: string = none, tessEval: string = none, tessControl: string = none) -> nothing
        /// Gives the program its stage sources and makes it ready to compile when first drawn; without both a vertex and a fragment source it does nothing. New sources for a program already compiled take effect only when it is made again (after a context loss).
        {"load", "US****",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             const char* s[5];
             for (const char*& source : s)
                 source = call.NextType() == LUA_TSTRING ? call.Next("") : (call.Skip(), nullptr);
             self.Load(s[0], s[1], s[2], s[3], s[4]);
         }},
        /// (count: integer = 0) -> nothing
        /// Makes room for this many globals (setGlobal); a count over the limit is refused with a report.
        {"reserveGlobals", "U*",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             uint32_t n;
             if (ProgramCount(call, n)) self.ReserveGlobals(n);
         }},
        /// (count: integer = 0) -> nothing
        /// Makes room for this many texture bindings (setTexture); a count over the limit is refused with a report.
        {"reserveTextures", "U*",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             uint32_t n;
             if (ProgramCount(call, n)) self.ReserveTextures(n);
         }},
        /// (count: integer = 0) -> nothing
        /// Makes room for this many own uniforms (declareUniform) in the program's uniform format; a count over the limit is refused with a report.
        {"reserveUniforms", "U*",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             uint32_t n;
             if (ProgramCount(call, n)) self.ReserveUniforms(n);
         }},
        /// (count: integer = 0) -> nothing
        /// Makes room for this many uniform blocks (declareUniformBlock); a count over the limit is refused with a report.
        {"reserveUniformBlocks", "U*",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             uint32_t n;
             if (ProgramCount(call, n)) self.ReserveUniformBlocks(n);
         }},
        /// (name: string = "") -> nothing
        /// The name the graphics device shows for the program in its debugging tools.
        {"setDebugName", "U*", [](RUDOShaderProgram& self, RUDOLuaCall& call) { self.SetDebugName(call.Next("")); }},
        /// (index: integer [1-based] = 1, globalID: number = none, block: integer = 0, uniform: integer [1-based] = 1, item: integer [1-based] = 1) -> nothing
        /// Makes the uniform (array item) receive an engine value at every draw: a matrix, the pen colour or the view size (the GLOBAL_* constants). reserveGlobals first; an index outside the reserved ones is ignored.
        {"setGlobal", "UNNN**",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             const uint32_t index = ShaderFaceIndex(call.Next(1u));
             const uint32_t globalID = call.Next(0xFFFFFFFFu);
             const uint32_t block = call.Next(0u);
             const uint32_t uniform = call.Next(1u) - 1;
             const uint32_t item = call.Next(1u) - 1;
             self.SetGlobal(index, globalID, block, uniform, item);
         }},
        /// (flag: boolean = false) -> nothing
        /// With true the sources go to the device exactly as written, without the prelude the engine adds for the current device (the LOWP, MEDP and HIGHP precision macros); set before load.
        {"setNoProcessor", "UB",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) { self.SetNoProcessor(call.Next(false)); }},
        /// (index: integer [1-based] = 1, texture: RUDOTexture, unit: integer [1-based] = 1) -> nothing, or (index: integer, name: number [1-based] = none, unit: integer [1-based] = 1, texture: RUDOTexture = nil) -> nothing
        /// Binds a texture on a texture unit whenever the program draws; with a material global id (1-based) instead, the texture the material holds under that name, or without either the material's own texture. reserveTextures first; an index outside them is ignored.
        {"setTexture", "U***",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             const uint32_t index = ShaderFaceIndex(call.Next(1u));
             uint32_t name, unit;
             RUDOTextureBase* texture;
             ProgramTextureArgs(call, name, unit, texture);
             self.SetTexture(index, name, unit, texture);
         }},
        /// (format: RUDOShaderUniformFormat = nil) -> nothing
        /// Gives the program a ready-made format for its own uniforms; anything else clears it.
        {"setUniformFormat", "U*",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             self.SetUniformFormat(call.NextType() == LUA_TUSERDATA ? call.NextObject<RUDOShaderUniformFormat>()
                                                                    : nullptr);
         }},
        /// (index: integer [1-based] = 1, bindingPoint: integer = 0) -> nothing
        /// The binding point the uniform block is bound to; an index outside the reserved blocks is ignored.
        {"setUniformBlockBindingPoint", "UNN",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             RUDOShaderUniformBlock* block = self.GetUniformBlock(ShaderFaceIndex(call.Next(1u)));
             const int32_t point = call.Next(0);
             if (block) block->mBindingPoint = point;
         }},
        /// (index: integer [1-based] = 1, name: string = "", type: number = 0) -> nothing
        /// Binds a vertex attribute of the source, by name, to this attribute slot (index 1 is location 0) with its type (ATTRIBUTE_TYPE_*); a second call for one index replaces it. Set before the program is first drawn.
        {"setVertexAttribute", "UNS*",
         [](RUDOShaderProgram& self, RUDOLuaCall& call) {
             const uint32_t index = ShaderFaceIndex(call.Next(1u));
             const char* name = call.Next("");
             self.SetVertexAttribute(index, name, call.Next(0u));
         }},
    });
}

/// local shader = RUDOShader.new()
/// shader:setProgram(RUDOShaderMgr.getProgram(RUDOShaderMgr.DECK2D_SHADER))   -- or a program of your own
/// -- prop:setShader(shader)
RUDO_LUA_FACE(RUDOShader) {
    face.Methods({
        /// (block: integer [1-based] = 0) -> buffer: RUDOShaderUniformBuffer or nil
        /// The shader's uniform buffer for the program's block, made from the block's format when it has none yet; nil for block 0, without a program or for a block without a format.
        {"affirmUniformBuffer", "UN",
         [](RUDOShader& self, RUDOLuaCall& call) {
             const uint32_t block = call.Next(0u);
             RUDOShaderUniformBuffer* buffer = self.GetProgram() ? self.AffirmUniformBuffer(block) : nullptr;
             if (buffer) call.Return(static_cast<RUDOLuaObject*>(buffer));
             else call.ReturnNil();
         }},
        /// (block: integer = 0, uniform: integer [1-based] = 1, item: integer [1-based] = 1) -> id: integer
        /// The attribute id by which a node link or setAttr drives this uniform (array item) of the shader, block 0 being the program's own uniforms.
        {"getAttributeID", "UNN*",
         [](RUDOShader&, RUDOLuaCall& call) {
             const uint32_t block = call.Next(0u);
             const uint32_t uniform = call.Next(1u);
             const uint32_t item = call.Next(1u);
             call.Return(RUDOShaderUniformSchema::GetAttributeID(block, uniform - 1, item - 1));
         }},
        /// (block: integer [1-based] = 0) -> buffer: RUDOShaderUniformBuffer or nil
        /// The uniform buffer stored for this block, nil when none (block 0 has none).
        {"getUniformBuffer", "UN",
         [](RUDOShader& self, RUDOLuaCall& call) {
             RUDOShaderUniformBuffer* buffer = self.GetUniformBuffer(call.Next(0u));
             if (buffer) call.Return(static_cast<RUDOLuaObject*>(buffer));
             else call.ReturnNil();
         }},
        /// (program: RUDOShaderProgram = nil) -> nothing
        /// The program the shader runs; its own uniform values start afresh (unset) from the program's format, so set them after this. Anything else clears the program.
        {"setProgram", "U*",
         [](RUDOShader& self, RUDOLuaCall& call) {
             self.SetProgram(call.NextType() == LUA_TUSERDATA ? call.NextObject<RUDOShaderProgram>() : nullptr);
         }},
        /// (block: integer = 0, uniform: integer [1-based] = 1, values: number...) -> nothing
        /// Sets a uniform of this shader: 1 to 4 numbers for a scalar or vector, 6, 9, 12 or 16 for a matrix (another count is reported and changes nothing); block 0 is the program's own uniforms. Set the program first.
        {"setUniform", "U**",
         [](RUDOShader& self, RUDOLuaCall& call) {
             const uint32_t block = call.Next(0u);
             const uint32_t uniform = call.Next(1u) - 1;
             self.SetUniformFromLua(call, 4, block, uniform, 0);
         }},
        /// (block: integer [1-based] = 0 [at most 65536], buffer: RUDOShaderUniformBuffer = nil) -> nothing
        /// Stores a uniform buffer for the program's block (nil empties the slot; block 0 does nothing; a block out of range is refused); a buffer whose format is not the block's is kept but not bound.
        {"setUniformBuffer", "U*",
         [](RUDOShader& self, RUDOLuaCall& call) {
             uint32_t block;
             if (!call.NextCount(block, RUDOShaderProgram::kMaxDeclarations, "block")) return;
             self.SetUniformBuffer(block, call.NextType() == LUA_TUSERDATA
                                              ? call.NextObject<RUDOShaderUniformBuffer>()
                                              : nullptr);
         }},
        /// (block: integer = 0, uniform: integer [1-based] = 1, item: integer [1-based] = 1, values: number...) -> nothing
        /// Sets one item of an array uniform, with the values as setUniform takes them.
        {"setUniformArrayItem", "U***",
         [](RUDOShader& self, RUDOLuaCall& call) {
             const uint32_t block = call.Next(0u);
             const uint32_t uniform = call.Next(1u) - 1;
             const uint32_t item = call.Next(1u) - 1;
             self.SetUniformFromLua(call, 5, block, uniform, item);
         }},
    });
}
