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

RUDO_LUA_FACE(RUDOVertexFormat) {
    face.Constants({
        {"GL_BYTE", JGL_TYPE_BYTE},
        {"GL_UNSIGNED_BYTE", JGL_TYPE_UNSIGNED_BYTE},
        {"GL_SHORT", JGL_TYPE_SHORT},
        {"GL_UNSIGNED_SHORT", JGL_TYPE_UNSIGNED_SHORT},
        {"GL_FLOAT", JGL_TYPE_FLOAT},
        {"ATTRIBUTE_BONE_INDICES", RUDOVertexFormat::ATTRIBUTE_BONE_INDICES},
        {"ATTRIBUTE_BONE_WEIGHTS", RUDOVertexFormat::ATTRIBUTE_BONE_WEIGHTS},
        {"ATTRIBUTE_COLOR", RUDOVertexFormat::ATTRIBUTE_COLOR},
        {"ATTRIBUTE_COORD", RUDOVertexFormat::ATTRIBUTE_COORD},
        {"ATTRIBUTE_NORMAL", RUDOVertexFormat::ATTRIBUTE_NORMAL},
        {"ATTRIBUTE_TEX_COORD", RUDOVertexFormat::ATTRIBUTE_TEX_COORD},
        {"ATTRIBUTE_USER", RUDOVertexFormat::ATTRIBUTE_USER},
    });
    face.Methods({
        {"clear", "U", [](RUDOVertexFormat& self, RUDOLuaCall&) { self.Clear(); }},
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
        {"declareBoneCount", "U**",
         [](RUDOVertexFormat& self, RUDOLuaCall& call) {
             int32_t index;
             if (!FormatLocation(call, index)) return;
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_TYPE_UNSIGNED_BYTE));
             self.DeclareAttribute(index, type, 1, RUDOVertexFormat::ATTRIBUTE_BONE_COUNT, false);
         }},
        {"declareBoneIndices", "U***",
         [](RUDOVertexFormat& self, RUDOLuaCall& call) {
             int32_t index;
             if (!FormatLocation(call, index)) return;
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_TYPE_UNSIGNED_BYTE));
             const uint32_t size = call.Next(4u);
             self.DeclareAttribute(index, type, size, RUDOVertexFormat::ATTRIBUTE_BONE_INDICES, false);
         }},
        {"declareBoneWeights", "U***",
         [](RUDOVertexFormat& self, RUDOLuaCall& call) {
             int32_t index;
             if (!FormatLocation(call, index)) return;
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_TYPE_FLOAT));
             const uint32_t size = call.Next(4u);
             self.DeclareAttribute(index, type, size, RUDOVertexFormat::ATTRIBUTE_BONE_WEIGHTS, false);
         }},
        {"declareColor", "U**",
         [](RUDOVertexFormat& self, RUDOLuaCall& call) {
             int32_t index;
             if (!FormatLocation(call, index)) return;
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_TYPE_UNSIGNED_BYTE));
             self.DeclareAttribute(index, type, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);
         }},
        {"declareCoord", "U***",
         [](RUDOVertexFormat& self, RUDOLuaCall& call) {
             int32_t index;
             if (!FormatLocation(call, index)) return;
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_TYPE_FLOAT));
             const uint32_t size = call.Next(3u);
             self.DeclareAttribute(index, type, size, RUDOVertexFormat::ATTRIBUTE_COORD, false);
         }},
        {"declareNormal", "U**",
         [](RUDOVertexFormat& self, RUDOLuaCall& call) {
             int32_t index;
             if (!FormatLocation(call, index)) return;
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_TYPE_FLOAT));
             self.DeclareAttribute(index, type, 3, RUDOVertexFormat::ATTRIBUTE_NORMAL, false);
         }},
        {"declareUV", "U***",
         [](RUDOVertexFormat& self, RUDOLuaCall& call) {
             int32_t index;
             if (!FormatLocation(call, index)) return;
             const uint32_t type = call.Next(static_cast<uint32_t>(JGL_TYPE_FLOAT));
             const uint32_t size = call.Next(2u);
             self.DeclareAttribute(index, type, size, RUDOVertexFormat::ATTRIBUTE_TEX_COORD, false);
         }},
        {"getVertexSize", "U", [](RUDOVertexFormat& self, RUDOLuaCall& call) { call.Return(self.mVertexSize); }},
    });
}
