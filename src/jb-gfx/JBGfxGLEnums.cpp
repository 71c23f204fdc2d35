// The OpenGL translation of the engine enumeration, for the OpenGL 3 and the
// classic OpenGL backends: one row per JGLEnum index, with the native value
// and the backends that have it. Members without a native counterpart (and
// the reserved values) translate to 0.
#include "jb-gfx/JBGfxGLEnums.h"

#include <GL/glew.h>

namespace {

// These are bit masks, not a running count: classic is 1, OpenGL 3 is 2, and both is 1 | 2 = 3.
// JBGfxGLToNative tests a row with a single bit, so a further backend would need the next free
// power of two, 4, and a wider value for the rows it shares. The numbers 1 and 2 are written out
// again in that function, so a change here has to be made there too.
enum : uint8_t { JBGFX_GL_NONE = 0, JBGFX_GL_BOTH = 3, JBGFX_GL_CLASSIC_ONLY = 1, JBGFX_GL3_ONLY = 2 };

// One line of the translation table. The engine value is not stored, because the position of the
// row in kRows stands for it; moving a row therefore changes which engine member it translates.
struct Row {
    // The GL constant handed to the driver. Zero is not a reliable sign of a missing counterpart,
    // because GL_ZERO and GL_POINTS are themselves 0: the rows for JGL_BLEND_FACTOR_ZERO,
    // JGL_STENCIL_OP_ZERO and JGL_PRIM_POINTS hold a real value of 0. What tells them apart from a
    // reserved row is the backends field, which is 3 for them and 0 for the reserved one.
    uint32_t native;
    // The numbers in this note are mask values, not bit positions: 1 for classic and 2 for OpenGL
    // 3. The mask says for which flavour the table gives out the constant, not that the running
    // driver accepts it. The tessellation shader types, for example, are marked for both although
    // they need OpenGL 4.0 or an extension, so a caller still has to check for the feature itself.
    uint8_t backends;  // bit 1: classic, bit 2: OpenGL 3
};

// The order must follow JGLEnumIndex exactly, and nothing checks it: one row left out in the
// middle shifts each later member onto its neighbour's constant, while the array still compiles
// and its last element becomes {0, 0}. That is why the reserved indices keep a row of their own,
// such as 19 and 20 after JGL_BUFFER_TARGET_UNIFORM at 18. A row too many does fail to compile.
// Natives may repeat: JGL_DEPTH_ALWAYS and JGL_STENCIL_ALWAYS both give GL_ALWAYS, and the COLOR
// and COLOR0 attachments both give GL_COLOR_ATTACHMENT0, so the table cannot simply be searched
// backwards.
const Row kRows[JGL_ENUM_COUNT] = {
    {GL_DST_ALPHA, JBGFX_GL_BOTH},                    // JGL_BLEND_FACTOR_DST_ALPHA
    {GL_DST_COLOR, JBGFX_GL_BOTH},                    // JGL_BLEND_FACTOR_DST_COLOR
    {GL_ONE, JBGFX_GL_BOTH},                          // JGL_BLEND_FACTOR_ONE
    {GL_ONE_MINUS_DST_ALPHA, JBGFX_GL_BOTH},          // JGL_BLEND_FACTOR_ONE_MINUS_DST_ALPHA
    {GL_ONE_MINUS_DST_COLOR, JBGFX_GL_BOTH},          // JGL_BLEND_FACTOR_ONE_MINUS_DST_COLOR
    {GL_ONE_MINUS_SRC_ALPHA, JBGFX_GL_BOTH},          // JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA
    {GL_ONE_MINUS_SRC_COLOR, JBGFX_GL_BOTH},          // JGL_BLEND_FACTOR_ONE_MINUS_SRC_COLOR
    {GL_SRC_ALPHA, JBGFX_GL_BOTH},                    // JGL_BLEND_FACTOR_SRC_ALPHA
    {GL_SRC_ALPHA_SATURATE, JBGFX_GL_BOTH},           // JGL_BLEND_FACTOR_SRC_ALPHA_SATURATE
    {GL_SRC_COLOR, JBGFX_GL_BOTH},                    // JGL_BLEND_FACTOR_SRC_COLOR
    {GL_ZERO, JBGFX_GL_BOTH},                         // JGL_BLEND_FACTOR_ZERO
    {GL_FUNC_ADD, JBGFX_GL_BOTH},                     // JGL_BLEND_MODE_ADD
    {GL_MAX, JBGFX_GL_BOTH},                          // JGL_BLEND_MODE_MAX
    {GL_MIN, JBGFX_GL_BOTH},                          // JGL_BLEND_MODE_MIN
    {GL_FUNC_REVERSE_SUBTRACT, JBGFX_GL_BOTH},        // JGL_BLEND_MODE_REVERSE_SUBTRACT
    {GL_FUNC_SUBTRACT, JBGFX_GL_BOTH},                // JGL_BLEND_MODE_SUBTRACT
    {GL_ARRAY_BUFFER, JBGFX_GL_BOTH},                 // JGL_BUFFER_TARGET_ARRAY
    {GL_ELEMENT_ARRAY_BUFFER, JBGFX_GL_BOTH},         // JGL_BUFFER_TARGET_ELEMENT_ARRAY
    {GL_UNIFORM_BUFFER, JBGFX_GL3_ONLY},              // JGL_BUFFER_TARGET_UNIFORM
    {0, 0},                                           // 19 reserved
    {0, 0},                                           // 20 reserved
    {GL_DYNAMIC_COPY, JBGFX_GL_BOTH},                 // JGL_BUFFER_USAGE_DYNAMIC_COPY
    {GL_DYNAMIC_DRAW, JBGFX_GL_BOTH},                 // JGL_BUFFER_USAGE_DYNAMIC_DRAW
    {GL_DYNAMIC_READ, JBGFX_GL_BOTH},                 // JGL_BUFFER_USAGE_DYNAMIC_READ
    {GL_STATIC_COPY, JBGFX_GL_BOTH},                  // JGL_BUFFER_USAGE_STATIC_COPY
    {GL_STATIC_DRAW, JBGFX_GL_BOTH},                  // JGL_BUFFER_USAGE_STATIC_DRAW
    {GL_STATIC_READ, JBGFX_GL_BOTH},                  // JGL_BUFFER_USAGE_STATIC_READ
    {GL_STREAM_COPY, JBGFX_GL_BOTH},                  // JGL_BUFFER_USAGE_STREAM_COPY
    {GL_STREAM_DRAW, JBGFX_GL_BOTH},                  // JGL_BUFFER_USAGE_STREAM_DRAW
    {GL_STREAM_READ, JBGFX_GL_BOTH},                  // JGL_BUFFER_USAGE_STREAM_READ
    {GL_MODULATE, JBGFX_GL_CLASSIC_ONLY},             // JGL_COMBINE_MODULATE
    {GL_FRONT_AND_BACK, JBGFX_GL_BOTH},               // JGL_CULL_ALL
    {GL_BACK, JBGFX_GL_BOTH},                         // JGL_CULL_BACK
    {GL_FRONT, JBGFX_GL_BOTH},                        // JGL_CULL_FRONT
    {GL_ALWAYS, JBGFX_GL_BOTH},                       // JGL_DEPTH_ALWAYS
    {GL_EQUAL, JBGFX_GL_BOTH},                        // JGL_DEPTH_EQUAL
    {GL_LESS, JBGFX_GL_BOTH},                         // JGL_DEPTH_LESS
    {GL_LEQUAL, JBGFX_GL_BOTH},                       // JGL_DEPTH_LEQUAL
    {GL_GEQUAL, JBGFX_GL_BOTH},                       // JGL_DEPTH_GEQUAL
    {GL_GREATER, JBGFX_GL_BOTH},                      // JGL_DEPTH_GREATER
    {GL_NEVER, JBGFX_GL_BOTH},                        // JGL_DEPTH_NEVER
    {GL_NOTEQUAL, JBGFX_GL_BOTH},                     // JGL_DEPTH_NOTEQUAL
    {0, 0},                                           // JGL_ERROR_INVALID_ENUM
    {0, 0},                                           // JGL_ERROR_INVALID_OPERATION
    {0, 0},                                           // JGL_ERROR_INVALID_VALUE
    {0, 0},                                           // JGL_ERROR_NONE
    {0, 0},                                           // JGL_ERROR_OUT_OF_MEMORY
    {0, 0},                                           // JGL_ERROR_STACK_OVERFLOW
    {0, 0},                                           // JGL_ERROR_STACK_UNDERFLOW
    {0, 0},                                           // JGL_ERROR_UNKNOWN
    {GL_COLOR_ATTACHMENT0, JBGFX_GL_BOTH},            // JGL_FRAMEBUFFER_ATTACHMENT_COLOR
    {GL_COLOR_ATTACHMENT0, JBGFX_GL_BOTH},            // JGL_FRAMEBUFFER_ATTACHMENT_COLOR0
    {GL_COLOR_ATTACHMENT1, JBGFX_GL_BOTH},            // JGL_FRAMEBUFFER_ATTACHMENT_COLOR1
    {GL_COLOR_ATTACHMENT2, JBGFX_GL_BOTH},            // JGL_FRAMEBUFFER_ATTACHMENT_COLOR2
    {GL_COLOR_ATTACHMENT3, JBGFX_GL_BOTH},            // JGL_FRAMEBUFFER_ATTACHMENT_COLOR3
    {GL_COLOR_ATTACHMENT4, JBGFX_GL_BOTH},            // JGL_FRAMEBUFFER_ATTACHMENT_COLOR4
    {GL_COLOR_ATTACHMENT5, JBGFX_GL_BOTH},            // JGL_FRAMEBUFFER_ATTACHMENT_COLOR5
    {GL_COLOR_ATTACHMENT6, JBGFX_GL_BOTH},            // JGL_FRAMEBUFFER_ATTACHMENT_COLOR6
    {GL_COLOR_ATTACHMENT7, JBGFX_GL_BOTH},            // JGL_FRAMEBUFFER_ATTACHMENT_COLOR7
    {GL_DEPTH_ATTACHMENT, JBGFX_GL_BOTH},             // JGL_FRAMEBUFFER_ATTACHMENT_DEPTH
    {GL_DEPTH_STENCIL_ATTACHMENT, JBGFX_GL_BOTH},     // JGL_FRAMEBUFFER_ATTACHMENT_DEPTH_STENCIL
    {GL_STENCIL_ATTACHMENT, JBGFX_GL_BOTH},           // JGL_FRAMEBUFFER_ATTACHMENT_STENCIL
    {0, 0},                                           // JGL_FRAMEBUFFER_STATUS_COMPLETE
    {GL_DRAW_FRAMEBUFFER, JBGFX_GL_BOTH},             // JGL_FRAMEBUFFER_TARGET_DRAW
    {GL_READ_FRAMEBUFFER, JBGFX_GL_BOTH},             // JGL_FRAMEBUFFER_TARGET_READ
    {GL_FRAMEBUFFER, JBGFX_GL_BOTH},                  // JGL_FRAMEBUFFER_TARGET_DRAW_READ
    {GL_COLOR, JBGFX_GL_BOTH},                        // JGL_MATRIX_COLOR
    {GL_MODELVIEW, JBGFX_GL_CLASSIC_ONLY},            // JGL_MATRIX_MODELVIEW
    {GL_PROJECTION, JBGFX_GL_CLASSIC_ONLY},           // JGL_MATRIX_PROJECTION
    {GL_TEXTURE, JBGFX_GL_BOTH},                      // JGL_MATRIX_TEXTURE
    {0, 0},                                           // JGL_MEMORY_LAYOUT_PACKED
    {0, 0},                                           // JGL_MEMORY_LAYOUT_SHARED
    {0, 0},                                           // JGL_MEMORY_LAYOUT_STD140
    {0, 0},                                           // 73 reserved
    {GL_BLEND, JBGFX_GL_BOTH},                        // JGL_PIPELINE_BLEND
    {GL_COLOR_ARRAY, JBGFX_GL_CLASSIC_ONLY},          // JGL_PIPELINE_COLOR_ARRAY
    {GL_CULL_FACE, JBGFX_GL_BOTH},                    // JGL_PIPELINE_CULL
    {GL_DEPTH_TEST, JBGFX_GL_BOTH},                   // JGL_PIPELINE_DEPTH
    {GL_NORMAL_ARRAY, JBGFX_GL_CLASSIC_ONLY},         // JGL_PIPELINE_NORMAL_ARRAY
    {GL_SCISSOR_TEST, JBGFX_GL_BOTH},                 // JGL_PIPELINE_SCISSOR
    {GL_STENCIL_TEST, JBGFX_GL_BOTH},                 // JGL_PIPELINE_STENCIL
    {GL_TEXTURE_2D, JBGFX_GL_BOTH},                   // JGL_PIPELINE_TEXTURE_2D
    {GL_TEXTURE_COORD_ARRAY, JBGFX_GL_CLASSIC_ONLY},  // JGL_PIPELINE_TEXTURE_COORD_ARRAY
    {GL_VERTEX_ARRAY, JBGFX_GL_CLASSIC_ONLY},         // JGL_PIPELINE_VERTEX_ARRAY
    {0, 0},                                           // 84 reserved
    {0, 0},                                           // 85 reserved
    {GL_DEPTH_COMPONENT, JBGFX_GL_BOTH},              // JGL_PIXEL_FORMAT_DEPTH_COMPONENT
    {GL_ALPHA, JBGFX_GL_BOTH},                        // JGL_PIXEL_FORMAT_ALPHA
    {GL_LUMINANCE, JBGFX_GL_CLASSIC_ONLY},            // JGL_PIXEL_FORMAT_LUMINANCE
    {GL_LUMINANCE_ALPHA, JBGFX_GL_CLASSIC_ONLY},      // JGL_PIXEL_FORMAT_LUMINANCE_ALPHA
    {GL_RED, JBGFX_GL_BOTH},                          // JGL_PIXEL_FORMAT_RED
    {GL_RG, JBGFX_GL_BOTH},                           // JGL_PIXEL_FORMAT_RG
    {GL_RGB, JBGFX_GL_BOTH},                          // JGL_PIXEL_FORMAT_RGB
    {GL_RGB4, JBGFX_GL_BOTH},                         // JGL_PIXEL_FORMAT_RGB4
    {GL_RGB5_A1, JBGFX_GL_BOTH},                      // JGL_PIXEL_FORMAT_RGB5_A1
    {0, 0},                                           // 95 reserved
    {GL_RGB8, JBGFX_GL_BOTH},                         // JGL_PIXEL_FORMAT_RGB8
    {GL_RGB16F, JBGFX_GL_BOTH},                       // JGL_PIXEL_FORMAT_RGB16F
    {GL_RGB32F, JBGFX_GL_BOTH},                       // JGL_PIXEL_FORMAT_RGB32F
    {GL_BGR, JBGFX_GL_BOTH},                          // JGL_PIXEL_FORMAT_BGR
    {GL_RGBA, JBGFX_GL_BOTH},                         // JGL_PIXEL_FORMAT_RGBA
    {GL_RGBA4, JBGFX_GL_BOTH},                        // JGL_PIXEL_FORMAT_RGBA4
    {GL_RGBA8, JBGFX_GL_BOTH},                        // JGL_PIXEL_FORMAT_RGBA8
    {GL_BGRA, JBGFX_GL_BOTH},                         // JGL_PIXEL_FORMAT_BGRA
    {GL_RGBA16F, JBGFX_GL_BOTH},                      // JGL_PIXEL_FORMAT_RGBA16F
    {GL_RGBA32F, JBGFX_GL_BOTH},                      // JGL_PIXEL_FORMAT_RGBA32F
    {GL_DEPTH_COMPONENT16, JBGFX_GL_BOTH},            // JGL_PIXEL_FORMAT_DEPTH_COMPONENT16
    {GL_DEPTH24_STENCIL8, JBGFX_GL_BOTH},             // JGL_PIXEL_FORMAT_DEPTH24_STENCIL8
    {GL_STENCIL_INDEX8, JBGFX_GL_BOTH},               // JGL_PIXEL_FORMAT_STENCIL_INDEX8
    {GL_BYTE, JBGFX_GL_BOTH},                         // JGL_PIXEL_TYPE_BYTE
    {0, 0},                                           // 110 reserved
    {0, 0},                                           // 111 reserved
    {0, 0},                                           // 112 reserved
    {0, 0},                                           // 113 reserved
    {GL_FLOAT, JBGFX_GL_BOTH},                        // JGL_PIXEL_TYPE_FLOAT
    {GL_HALF_FLOAT, JBGFX_GL_BOTH},                   // JGL_PIXEL_TYPE_HALF_FLOAT
    {GL_INT, JBGFX_GL_BOTH},                          // JGL_PIXEL_TYPE_INT
    {GL_SHORT, JBGFX_GL_BOTH},                        // JGL_PIXEL_TYPE_SHORT
    {GL_UNSIGNED_BYTE, JBGFX_GL_BOTH},                // JGL_PIXEL_TYPE_UNSIGNED_BYTE
    {GL_UNSIGNED_BYTE_2_3_3_REV, JBGFX_GL_BOTH},      // JGL_PIXEL_TYPE_UNSIGNED_BYTE_2_3_3_REV
    {GL_UNSIGNED_BYTE_3_3_2, JBGFX_GL_BOTH},          // JGL_PIXEL_TYPE_UNSIGNED_BYTE_3_3_2
    {GL_UNSIGNED_INT, JBGFX_GL_BOTH},                 // JGL_PIXEL_TYPE_UNSIGNED_INT
    {GL_UNSIGNED_INT_8_8_8_8, JBGFX_GL_BOTH},         // JGL_PIXEL_TYPE_UNSIGNED_INT_8_8_8_8
    {GL_UNSIGNED_INT_8_8_8_8_REV, JBGFX_GL_BOTH},     // JGL_PIXEL_TYPE_UNSIGNED_INT_8_8_8_8_REV
    {GL_UNSIGNED_INT_2_10_10_10_REV, JBGFX_GL_BOTH},  // JGL_PIXEL_TYPE_UNSIGNED_INT_2_10_10_10_REV
    {GL_UNSIGNED_INT_10_10_10_2, JBGFX_GL_BOTH},      // JGL_PIXEL_TYPE_UNSIGNED_INT_10_10_10_2
    {GL_UNSIGNED_SHORT, JBGFX_GL_BOTH},               // JGL_PIXEL_TYPE_UNSIGNED_SHORT
    {GL_UNSIGNED_SHORT_5_6_5, JBGFX_GL_BOTH},         // JGL_PIXEL_TYPE_UNSIGNED_SHORT_5_6_5
    {GL_UNSIGNED_SHORT_5_6_5_REV, JBGFX_GL_BOTH},     // JGL_PIXEL_TYPE_UNSIGNED_SHORT_5_6_5_REV
    {GL_UNSIGNED_SHORT_4_4_4_4, JBGFX_GL_BOTH},       // JGL_PIXEL_TYPE_UNSIGNED_SHORT_4_4_4_4
    {GL_UNSIGNED_SHORT_4_4_4_4_REV, JBGFX_GL_BOTH},   // JGL_PIXEL_TYPE_UNSIGNED_SHORT_4_4_4_4_REV
    {GL_UNSIGNED_SHORT_1_5_5_5_REV, JBGFX_GL_BOTH},   // JGL_PIXEL_TYPE_UNSIGNED_SHORT_1_5_5_5_REV
    {GL_UNSIGNED_SHORT_5_5_5_1, JBGFX_GL_BOTH},       // JGL_PIXEL_TYPE_UNSIGNED_SHORT_5_5_5_1
    {GL_LINE_LOOP, JBGFX_GL_BOTH},                    // JGL_PRIM_LINE_LOOP
    {GL_LINE_STRIP, JBGFX_GL_BOTH},                   // JGL_PRIM_LINE_STRIP
    {GL_LINES, JBGFX_GL_BOTH},                        // JGL_PRIM_LINES
    {GL_POINTS, JBGFX_GL_BOTH},                       // JGL_PRIM_POINTS
    {GL_TRIANGLE_FAN, JBGFX_GL_BOTH},                 // JGL_PRIM_TRIANGLE_FAN
    {GL_TRIANGLE_STRIP, JBGFX_GL_BOTH},               // JGL_PRIM_TRIANGLE_STRIP
    {GL_TRIANGLES, JBGFX_GL_BOTH},                    // JGL_PRIM_TRIANGLES
    {GL_ACTIVE_ATTRIBUTES, JBGFX_GL_BOTH},            // JGL_PROGRAM_INFO_ACTIVE_ATTRIBUTES
    {GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, JBGFX_GL_BOTH},  // JGL_PROGRAM_INFO_ACTIVE_ATTRIBUTE_MAX_LENGTH
    {GL_ACTIVE_UNIFORMS, JBGFX_GL_BOTH},              // JGL_PROGRAM_INFO_ACTIVE_UNIFORMS
    {GL_ACTIVE_UNIFORM_MAX_LENGTH, JBGFX_GL_BOTH},    // JGL_PROGRAM_INFO_ACTIVE_UNIFORM_MAX_LENGTH
    {GL_ATTACHED_SHADERS, JBGFX_GL_BOTH},             // JGL_PROGRAM_INFO_ATTACHED_SHADERS
    {GL_DELETE_STATUS, JBGFX_GL_BOTH},                // JGL_PROGRAM_INFO_DELETE_STATUS
    {GL_INFO_LOG_LENGTH, JBGFX_GL_BOTH},              // JGL_PROGRAM_INFO_LOG_LENGTH
    {GL_LINK_STATUS, JBGFX_GL_BOTH},                  // JGL_PROGRAM_INFO_LINK_STATUS
    {GL_VALIDATE_STATUS, JBGFX_GL_BOTH},              // JGL_PROGRAM_INFO_VALIDATE_STATUS
    {0, 0},                                           // JGL_RENDERBUFFER_COLOR
    {0, 0},                                           // JGL_RENDERBUFFER_DEPTH
    {0, 0},                                           // JGL_RENDERBUFFER_STENCIL
    {0, 0},                                           // JGL_RENDERBUFFER_DEPTH_STENCIL
    {GL_LINEAR, JBGFX_GL_BOTH},                       // JGL_SAMPLE_LINEAR
    {GL_LINEAR_MIPMAP_LINEAR, JBGFX_GL_BOTH},         // JGL_SAMPLE_LINEAR_MIPMAP_LINEAR
    {GL_LINEAR_MIPMAP_NEAREST, JBGFX_GL_BOTH},        // JGL_SAMPLE_LINEAR_MIPMAP_NEAREST
    {GL_NEAREST, JBGFX_GL_BOTH},                      // JGL_SAMPLE_NEAREST
    {GL_NEAREST_MIPMAP_LINEAR, JBGFX_GL_BOTH},        // JGL_SAMPLE_NEAREST_MIPMAP_LINEAR
    {GL_NEAREST_MIPMAP_NEAREST, JBGFX_GL_BOTH},       // JGL_SAMPLE_NEAREST_MIPMAP_NEAREST
    {GL_COMPILE_STATUS, JBGFX_GL_BOTH},               // JGL_SHADER_INFO_COMPILE_STATUS
    {GL_DELETE_STATUS, JBGFX_GL_BOTH},                // JGL_SHADER_INFO_DELETE_STATUS
    {GL_INFO_LOG_LENGTH, JBGFX_GL_BOTH},              // JGL_SHADER_INFO_LOG_LENGTH
    {GL_SHADER_SOURCE_LENGTH, JBGFX_GL_BOTH},         // JGL_SHADER_INFO_SOURCE_LENGTH
    {GL_SHADER_TYPE, JBGFX_GL_BOTH},                  // JGL_SHADER_INFO_TYPE
    {GL_TESS_CONTROL_SHADER, JBGFX_GL_BOTH},          // JGL_SHADER_TYPE_TESS_CONTROL
    {GL_TESS_EVALUATION_SHADER, JBGFX_GL_BOTH},       // JGL_SHADER_TYPE_TESS_EVALUATION
    {GL_FRAGMENT_SHADER, JBGFX_GL_BOTH},              // JGL_SHADER_TYPE_FRAGMENT
    {GL_GEOMETRY_SHADER, JBGFX_GL_BOTH},              // JGL_SHADER_TYPE_GEOMETRY
    {GL_VERTEX_SHADER, JBGFX_GL_BOTH},                // JGL_SHADER_TYPE_VERTEX
    {GL_DECR, JBGFX_GL_BOTH},                         // JGL_STENCIL_OP_DECR
    {GL_DECR_WRAP, JBGFX_GL_BOTH},                    // JGL_STENCIL_OP_DECR_WRAP
    {GL_INCR, JBGFX_GL_BOTH},                         // JGL_STENCIL_OP_INCR
    {GL_INCR_WRAP, JBGFX_GL_BOTH},                    // JGL_STENCIL_OP_INCR_WRAP
    {GL_INVERT, JBGFX_GL_BOTH},                       // JGL_STENCIL_OP_INVERT
    {GL_KEEP, JBGFX_GL_BOTH},                         // JGL_STENCIL_OP_KEEP
    {GL_REPLACE, JBGFX_GL_BOTH},                      // JGL_STENCIL_OP_REPLACE
    {GL_ZERO, JBGFX_GL_BOTH},                         // JGL_STENCIL_OP_ZERO
    {GL_ALWAYS, JBGFX_GL_BOTH},                       // JGL_STENCIL_ALWAYS
    {GL_EQUAL, JBGFX_GL_BOTH},                        // JGL_STENCIL_EQUAL
    {GL_LESS, JBGFX_GL_BOTH},                         // JGL_STENCIL_LESS
    {GL_LEQUAL, JBGFX_GL_BOTH},                       // JGL_STENCIL_LEQUAL
    {GL_GEQUAL, JBGFX_GL_BOTH},                       // JGL_STENCIL_GEQUAL
    {GL_GREATER, JBGFX_GL_BOTH},                      // JGL_STENCIL_GREATER
    {GL_NEVER, JBGFX_GL_BOTH},                        // JGL_STENCIL_NEVER
    {GL_NOTEQUAL, JBGFX_GL_BOTH},                     // JGL_STENCIL_NOTEQUAL
    {GL_VENDOR, JBGFX_GL_BOTH},                       // JGL_STRING_VENDOR
    {GL_VERSION, JBGFX_GL_BOTH},                      // JGL_STRING_VERSION
    {GL_RENDERER, JBGFX_GL_BOTH},                     // JGL_STRING_RENDERER
    {GL_SHADING_LANGUAGE_VERSION, JBGFX_GL_BOTH},     // JGL_STRING_SHADING_LANGUAGE_VERSION
    {GL_TEXTURE_BASE_LEVEL, JBGFX_GL_BOTH},           // JGL_TEXTURE_BASE_LEVEL
    {GL_TEXTURE_COMPARE_FUNC, JBGFX_GL_BOTH},         // JGL_TEXTURE_COMPARE_FUNC
    {GL_TEXTURE_COMPARE_MODE, JBGFX_GL_BOTH},         // JGL_TEXTURE_COMPARE_MODE
    {GL_TEXTURE_ENV_MODE, JBGFX_GL_CLASSIC_ONLY},     // JGL_TEXTURE_ENV_MODE
    {GL_TEXTURE_LOD_BIAS, JBGFX_GL_BOTH},             // JGL_TEXTURE_LOD_BIAS
    {GL_TEXTURE_MAG_FILTER, JBGFX_GL_BOTH},           // JGL_TEXTURE_MAG_FILTER
    {GL_TEXTURE_MIN_FILTER, JBGFX_GL_BOTH},           // JGL_TEXTURE_MIN_FILTER
    {GL_TEXTURE_MAX_LEVEL, JBGFX_GL_BOTH},            // JGL_TEXTURE_MAX_LEVEL
    {GL_TEXTURE_MAX_LOD, JBGFX_GL_BOTH},              // JGL_TEXTURE_MAX_LOD
    {GL_TEXTURE_MIN_LOD, JBGFX_GL_BOTH},              // JGL_TEXTURE_MIN_LOD
    {GL_TEXTURE_SWIZZLE_A, JBGFX_GL_BOTH},            // JGL_TEXTURE_SWIZZLE_A
    {GL_TEXTURE_SWIZZLE_B, JBGFX_GL_BOTH},            // JGL_TEXTURE_SWIZZLE_B
    {GL_TEXTURE_SWIZZLE_G, JBGFX_GL_BOTH},            // JGL_TEXTURE_SWIZZLE_G
    {GL_TEXTURE_SWIZZLE_R, JBGFX_GL_BOTH},            // JGL_TEXTURE_SWIZZLE_R
    {GL_TEXTURE_WRAP_R, JBGFX_GL_BOTH},               // JGL_TEXTURE_WRAP_R
    {GL_TEXTURE_WRAP_S, JBGFX_GL_BOTH},               // JGL_TEXTURE_WRAP_S
    {GL_TEXTURE_WRAP_T, JBGFX_GL_BOTH},               // JGL_TEXTURE_WRAP_T
    {0, 0},                                           // 206 reserved
    {0, 0},                                           // JGL_TEXTURE_TARGET_2D
    {0, 0},                                           // 208 reserved
    {0, 0},                                           // 209 reserved
    {GL_BYTE, JBGFX_GL_BOTH},                         // JGL_TYPE_BYTE
    {GL_DOUBLE, JBGFX_GL_BOTH},                       // JGL_TYPE_DOUBLE
    {GL_FLOAT, JBGFX_GL_BOTH},                        // JGL_TYPE_FLOAT
    {GL_HALF_FLOAT, JBGFX_GL_BOTH},                   // JGL_TYPE_HALF_FLOAT
    {GL_INT, JBGFX_GL_BOTH},                          // JGL_TYPE_INT
    {GL_SHORT, JBGFX_GL_BOTH},                        // JGL_TYPE_SHORT
    {GL_UNSIGNED_BYTE, JBGFX_GL_BOTH},                // JGL_TYPE_UNSIGNED_BYTE
    {GL_UNSIGNED_INT, JBGFX_GL_BOTH},                 // JGL_TYPE_UNSIGNED_INT
    {GL_UNSIGNED_SHORT, JBGFX_GL_BOTH},               // JGL_TYPE_UNSIGNED_SHORT
    {GL_CLAMP_TO_EDGE, JBGFX_GL_BOTH},                // JGL_WRAP_MODE_CLAMP
    {GL_REPEAT, JBGFX_GL_BOTH},                       // JGL_WRAP_MODE_REPEAT
    {0, 0},                                           // JGL_CAPS_MAX_TEXTURE_SIZE
    {0, 0},                                           // JGL_CAPS_MAX_TEXTURE_UNITS
    {0, 0},                                           // JGL_ATTRIBUTE_TYPE_FLOAT
    {0, 0},                                           // JGL_ATTRIBUTE_TYPE_VEC2
    {0, 0},                                           // JGL_ATTRIBUTE_TYPE_VEC3
    {0, 0},                                           // JGL_ATTRIBUTE_TYPE_VEC4
    {0, 0},                                           // JGL_ATTRIBUTE_TYPE_RGBA8
};

}  // namespace

// Translates in constant time: check the value, take its row by index, then test the row against
// the flavour. JGL_BUFFER_TARGET_UNIFORM sits at index 18 with mask 2, so OpenGL 3 gets 2 & 2 = 2
// and GL_UNIFORM_BUFFER, while classic gets 2 & 1 = 0 and the result 0. JGL_COMBINE_MODULATE, with
// mask 1, goes the other way round. No GL call is made, so this works without a current context.
// Callers cannot tell a refusal from the members whose real constant is 0.
uint32_t JBGfxGLToNative(JGLEnum value, JBGfxGLFlavour flavour) {
    // This has to come before the lookup, because it is the only guard in this function on the
    // index into kRows. A value that is not an engine enumeration, such as a native GL constant
    // passed by mistake, is meant to end here with 0.
    if (!IsJGLEnum(value)) return 0;
    // A reference is enough, since the table is constant and lives as long as the program.
    // Reserved members get through to this point as well; their {0, 0} row then yields 0 without a
    // special case.
    const Row& row = kRows[JGLEnumIndex(value)];
    // The flavour is turned into its mask value here, 1 for classic and 2 for anything else. A
    // third flavour would therefore be treated as OpenGL 3 until this line tells it apart.
    uint8_t bit = flavour == JBGFX_GL_FLAVOUR_CLASSIC ? 1 : 2;
    // The mask decides, not the native value, so a constant stored for the other backend is held
    // back: JGL_MATRIX_MODELVIEW has a native value in its row, yet OpenGL 3 gets 0 for it. Zero
    // is also what members with an empty row give, among them the JGL_CAPS keys, which
    // JBGfxDeviceGLBase::GetCap answers from measured limits, and the JGL_ERROR codes, which
    // JBGfxGLGetError produces from native errors.
    return (row.backends & bit) ? row.native : 0;
}

// The way back exists for blend factors alone, because a bare GL number does not say which group
// it came from: 0 could be a blend factor, a stencil operation or the points primitive. Assuming a
// blend factor makes the answer unique. The cases match the first eleven rows of kRows, so a
// factor taken through JBGfxGLToNative comes back as the same member. No flavour is needed, since
// those eleven rows are marked for both backends. A factor added to the table needs a case here as
// well, or it will not survive the round trip.
JGLEnum JBGfxGLBlendFactorFromNative(uint32_t native) {
    // Written as a switch over the GL names, so the compiler rejects two cases with the same
    // number, and the order of the cases does not matter.
    switch (native) {
        // GL_ZERO is 0, so a native 0 is a valid factor and gives this member; it does not fall
        // through to the default.
        case GL_ZERO: return JGL_BLEND_FACTOR_ZERO;
        // GL_ONE is 1, which as a primitive type would be GL_LINES; only a number known to be a
        // blend factor may be passed in.
        case GL_ONE: return JGL_BLEND_FACTOR_ONE;
        // The destination factors read what is already in the target. GL takes destination alpha
        // as 1 where the target stores no alpha, so this factor then acts like GL_ONE.
        case GL_DST_ALPHA: return JGL_BLEND_FACTOR_DST_ALPHA;
        case GL_DST_COLOR: return JGL_BLEND_FACTOR_DST_COLOR;
        // With no alpha stored in the target this comes out as 1 - 1 = 0, so it then acts like
        // GL_ZERO.
        case GL_ONE_MINUS_DST_ALPHA: return JGL_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
        case GL_ONE_MINUS_DST_COLOR: return JGL_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
        // The usual partner of GL_SRC_ALPHA for transparency: a source alpha of 0.25 keeps 1 -
        // 0.25 = 0.75 of the target colour.
        case GL_ONE_MINUS_SRC_ALPHA: return JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        // Works per channel, unlike the alpha factors: a source colour of (1, 0.5, 0) gives the
        // factors (0, 0.5, 1).
        case GL_ONE_MINUS_SRC_COLOR: return JGL_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
        case GL_SRC_ALPHA: return JGL_BLEND_FACTOR_SRC_ALPHA;
        // The colour factor is the smaller of source alpha and 1 minus destination alpha, and the
        // alpha factor is 1. With a source alpha of 0.75 and a destination alpha of 0.5 the colour
        // factor is 0.5.
        case GL_SRC_ALPHA_SATURATE: return JGL_BLEND_FACTOR_SRC_ALPHA_SATURATE;
        case GL_SRC_COLOR: return JGL_BLEND_FACTOR_SRC_COLOR;
        // Native factors without an engine member, such as GL_CONSTANT_COLOR and
        // GL_CONSTANT_ALPHA, end here, as do numbers that are no blend factor at all. The 0 is a
        // plain number and not JGL_BLEND_FACTOR_ZERO by name, so a caller that reads back driver
        // state has to handle it before using the result as a factor.
        default: return 0;
    }
}
