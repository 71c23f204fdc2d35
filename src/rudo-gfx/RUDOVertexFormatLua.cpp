// Script face of the vertex format: its component types and uses, and the
// vertex size.
#include "rudo-gfx/RUDOVertexFormat.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOVertexFormat) {
    // The values are the C++ constants themselves, so scripts and DeclareAttribute agree on the
    // numbers. ATTRIBUTE_BONE_COUNT and TOTAL_ATTRIBUTE_USES are not in this table.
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
    // The size is in bytes and covers the attributes declared so far: 0 for a new format, 12 after
    // one attribute of 3 floats.
    face.Methods({
        {"getVertexSize", "U", [](RUDOVertexFormat& self, RUDOLuaCall& call) { call.Return(self.mVertexSize); }},
    });
}
