// Script face of the vertex format: its component types and uses, the
// declarations (1-based locations, 0 for the attribute's own number) and
// the vertex size.
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// A 1-based location (0, the default: the attribute's own number) as the
// 0-based index DeclareAttribute takes (-1 for its own number).
bool FormatLocation(RUDOLuaCall& call, int32_t& index) {
    uint32_t location;
    if (!call.NextCount(location, RUDOVertexFormat::kMaxLocations, "location")) return false;
    index = static_cast<int32_t>(location) - 1;
    return true;
}

}  // namespace

/// local format = RUDOVertexFormat.new()
/// format:declareCoord(1, RUDOVertexFormat.GL_FLOAT, 2)            -- x, y
/// format:declareColor(2, RUDOVertexFormat.GL_UNSIGNED_BYTE)       -- r, g, b, a
/// local bytes = format:getVertexSize()                            -- 12
RUDO_LUA_FACE(RUDOVertexFormat) {
    face.Constants({
        /// Component type: signed byte.
        {"GL_BYTE", JGL_TYPE_BYTE},
        /// Component type: unsigned byte (colours, bone indices).
        {"GL_UNSIGNED_BYTE", JGL_TYPE_UNSIGNED_BYTE},
        /// Component type: signed 16-bit integer.
        {"GL_SHORT", JGL_TYPE_SHORT},
        /// Component type: unsigned 16-bit integer.
        {"GL_UNSIGNED_SHORT", JGL_TYPE_UNSIGNED_SHORT},
        /// Component type: 32-bit float.
        {"GL_FLOAT", JGL_TYPE_FLOAT},
        /// Attribute use: the indices of the bones that move the vertex.
        {"ATTRIBUTE_BONE_INDICES", RUDOVertexFormat::ATTRIBUTE_BONE_INDICES},
        /// Attribute use: how much each of those bones moves it.
        {"ATTRIBUTE_BONE_WEIGHTS", RUDOVertexFormat::ATTRIBUTE_BONE_WEIGHTS},
        /// Attribute use: the vertex colour.
        {"ATTRIBUTE_COLOR", RUDOVertexFormat::ATTRIBUTE_COLOR},
        /// Attribute use: the position (what bounds and hit tests read).
        {"ATTRIBUTE_COORD", RUDOVertexFormat::ATTRIBUTE_COORD},
        /// Attribute use: the normal.
        {"ATTRIBUTE_NORMAL", RUDOVertexFormat::ATTRIBUTE_NORMAL},
        /// Attribute use: the texture coordinates.
        {"ATTRIBUTE_TEX_COORD", RUDOVertexFormat::ATTRIBUTE_TEX_COORD},
        /// Attribute use: anything else, read only by the shader.
        {"ATTRIBUTE_USER", RUDOVertexFormat::ATTRIBUTE_USER},
    });
    face.Methods({
        /// () -> nothing
        /// Removes every attribute, leaving an empty format of vertex size 0.
        {"clear", "U", [](RUDOVertexFormat& self, RUDOLuaCall&) { self.Clear(); }},
        /// (location: integer [1-based] = 0, type: number = 0, size: integer = 0, normalized: boolean = false, use: number = ATTRIBUTE_USER) -> nothing
        /// Appends an attribute of `size` components of this type (GL_FLOAT...) to every vertex, at the shader attribute location given (0: its own place in the order of declaration); normalized integers reach the shader as 0..1. A location over the limit is refused with a report.
        {"declareAttribute", "UNNN**",
         [](RUDOVertexFormat& self, RUDOLuaCall& call) {
             int32_t index;
             if (!FormatLocation(call, index)) return;
             const uint32_t type = call.Next(0u);
             const uint32_t size = call.Next(0u);
             const bool normalized = call.Next(false);
             const uint32_t use = call.Next(static_cast<uint32_t>(RUDOVertexFormat::ATTRIBUTE_USER));
             self.DeclareAttribute(index, type, size, use, normalized);
         }},
        /// (location: integer [1-based] = 0, type: number = GL_UNSIGNED_BYTE) -> nothing
        /// Appends one component holding how many bones move the vertex.
        {"declareBoneCount", "U**",
         [](RUDOVertexFormat& self, RUDOLuaCall& call) {
             int32_t index;
             if (!FormatLocation(call, index)) return;
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_TYPE_UNSIGNED_BYTE));
             self.DeclareAttribute(index, type, 1, RUDOVertexFormat::ATTRIBUTE_BONE_COUNT, false);
         }},
        /// (location: integer [1-based] = 0, type: number = GL_UNSIGNED_BYTE, size: integer = 4) -> nothing
        /// Appends the indices of the bones that move the vertex.
        {"declareBoneIndices", "U***",
         [](RUDOVertexFormat& self, RUDOLuaCall& call) {
             int32_t index;
             if (!FormatLocation(call, index)) return;
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_TYPE_UNSIGNED_BYTE));
             const uint32_t size = call.Next(4u);
             self.DeclareAttribute(index, type, size, RUDOVertexFormat::ATTRIBUTE_BONE_INDICES, false);
         }},
        /// (location: integer [1-based] = 0, type: number = GL_FLOAT, size: integer = 4) -> nothing
        /// Appends the weights of those bones.
        {"declareBoneWeights", "U***",
         [](RUDOVertexFormat& self, RUDOLuaCall& call) {
             int32_t index;
             if (!FormatLocation(call, index)) return;
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_TYPE_FLOAT));
             const uint32_t size = call.Next(4u);
             self.DeclareAttribute(index, type, size, RUDOVertexFormat::ATTRIBUTE_BONE_WEIGHTS, false);
         }},
        /// (location: integer [1-based] = 0, type: number = GL_UNSIGNED_BYTE) -> nothing
        /// Appends a colour of four normalized components (r, g, b, a).
        {"declareColor", "U**",
         [](RUDOVertexFormat& self, RUDOLuaCall& call) {
             int32_t index;
             if (!FormatLocation(call, index)) return;
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_TYPE_UNSIGNED_BYTE));
             self.DeclareAttribute(index, type, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);
         }},
        /// (location: integer [1-based] = 0, type: number = GL_FLOAT, size: integer = 3) -> nothing
        /// Appends the position, of `size` components (2 for a flat mesh).
        {"declareCoord", "U***",
         [](RUDOVertexFormat& self, RUDOLuaCall& call) {
             int32_t index;
             if (!FormatLocation(call, index)) return;
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_TYPE_FLOAT));
             const uint32_t size = call.Next(3u);
             self.DeclareAttribute(index, type, size, RUDOVertexFormat::ATTRIBUTE_COORD, false);
         }},
        /// (location: integer [1-based] = 0, type: number = GL_FLOAT) -> nothing
        /// Appends a normal of three components.
        {"declareNormal", "U**",
         [](RUDOVertexFormat& self, RUDOLuaCall& call) {
             int32_t index;
             if (!FormatLocation(call, index)) return;
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_TYPE_FLOAT));
             self.DeclareAttribute(index, type, 3, RUDOVertexFormat::ATTRIBUTE_NORMAL, false);
         }},
        /// (location: integer [1-based] = 0, type: number = GL_FLOAT, size: integer = 2) -> nothing
        /// Appends texture coordinates of `size` components.
        {"declareUV", "U***",
         [](RUDOVertexFormat& self, RUDOLuaCall& call) {
             int32_t index;
             if (!FormatLocation(call, index)) return;
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_TYPE_FLOAT));
             const uint32_t size = call.Next(2u);
             self.DeclareAttribute(index, type, size, RUDOVertexFormat::ATTRIBUTE_TEX_COORD, false);
         }},
        /// () -> bytes: integer
        /// The size of one vertex: the sum of the declared attributes' sizes.
        {"getVertexSize", "U", [](RUDOVertexFormat& self, RUDOLuaCall& call) { call.Return(self.mVertexSize); }},
    });
}
