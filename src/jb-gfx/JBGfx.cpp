/*
 * Implements the parts of the graphics interface that do not depend on a backend. The creation
 * functions copy the caller's descriptor to the heap and pass it through one helper, which wraps
 * it in a pending record and has the backend's virtual Allocate act on that record before the
 * handle is returned. The rest is the arithmetic for client memory, namely where a data argument
 * points and how many bytes a pixel takes, and the immediate delivery of events to a listener.
 */
#include "jb-gfx/JBGfx.h"

#include "jb-stream/JBCopyOnWrite.h"

const void* JBGfxDataPointer(JBSharedConstBuffer* buffer, uint64_t offset) {
    // A null buffer must reach the other overload as null, since that makes the offset itself the
    // pointer: offset 64 without a buffer yields address 64, not 64 bytes into something.
    return JBGfxDataPointer(buffer ? buffer->GetConstBuffer() : nullptr, offset);
}

uint32_t JBGfxPixelBytes(JGLEnum format, JGLEnum type) {
    // A packed type holds the whole pixel in one value, so its size is settled here and the format
    // is not looked at. 5_6_5 gives 2 even when paired with RGBA.
    switch (type) {
        case JGL_PIXEL_TYPE_UNSIGNED_BYTE_2_3_3_REV:
        case JGL_PIXEL_TYPE_UNSIGNED_BYTE_3_3_2: return 1;
        case JGL_PIXEL_TYPE_UNSIGNED_SHORT_5_6_5:
        case JGL_PIXEL_TYPE_UNSIGNED_SHORT_5_6_5_REV:
        case JGL_PIXEL_TYPE_UNSIGNED_SHORT_4_4_4_4:
        case JGL_PIXEL_TYPE_UNSIGNED_SHORT_4_4_4_4_REV:
        case JGL_PIXEL_TYPE_UNSIGNED_SHORT_1_5_5_5_REV:
        case JGL_PIXEL_TYPE_UNSIGNED_SHORT_5_5_5_1: return 2;
        case JGL_PIXEL_TYPE_UNSIGNED_INT_8_8_8_8:
        case JGL_PIXEL_TYPE_UNSIGNED_INT_8_8_8_8_REV:
        case JGL_PIXEL_TYPE_UNSIGNED_INT_2_10_10_10_REV:
        case JGL_PIXEL_TYPE_UNSIGNED_INT_10_10_10_2: return 4;
        default: break;
    }
    // Other types store one value per channel: RGBA of half floats is 4 * 2 = 8 bytes, RGB of
    // unsigned bytes 3. An unlisted type or format gives 0, so check for that before dividing by
    // the result.
    uint32_t channel = 1;
    switch (type) {
        case JGL_PIXEL_TYPE_BYTE:
        case JGL_PIXEL_TYPE_UNSIGNED_BYTE: channel = 1; break;
        case JGL_PIXEL_TYPE_SHORT:
        case JGL_PIXEL_TYPE_UNSIGNED_SHORT:
        case JGL_PIXEL_TYPE_HALF_FLOAT: channel = 2; break;
        case JGL_PIXEL_TYPE_INT:
        case JGL_PIXEL_TYPE_UNSIGNED_INT:
        case JGL_PIXEL_TYPE_FLOAT: channel = 4; break;
        default: return 0;
    }
    switch (format) {
        case JGL_PIXEL_FORMAT_ALPHA:
        case JGL_PIXEL_FORMAT_LUMINANCE:
        case JGL_PIXEL_FORMAT_RED:
        case JGL_PIXEL_FORMAT_DEPTH_COMPONENT: return channel;
        case JGL_PIXEL_FORMAT_LUMINANCE_ALPHA:
        case JGL_PIXEL_FORMAT_RG: return 2 * channel;
        case JGL_PIXEL_FORMAT_RGB:
        case JGL_PIXEL_FORMAT_BGR: return 3 * channel;
        case JGL_PIXEL_FORMAT_RGBA:
        case JGL_PIXEL_FORMAT_BGRA: return 4 * channel;
        default: return 0;
    }
}

JBGfx::~JBGfx() = default;

JBGfxHandle JBGfx::GetCurrentFramebuffer() {
    // This record has no descriptor and does not go through Allocate; the backend fills it in
    // below.
    JBGfxHandle handle(
        new JBGfxResource(JBGFX_RESOURCE_FRAMEBUFFER, JBGFX_PENDING_NAME, JBGFX_STATUS_PENDING, nullptr));
    GetCurrentFramebufferTo(*handle.Get());
    return handle;
}

JBGfxHandle JBGfx::CreateRecord(uint32_t type, JBGfxDesc* ownedDesc) {
    JBGfxHandle handle(new JBGfxResource(type, JBGFX_PENDING_NAME, JBGFX_STATUS_PENDING, ownedDesc));
    // Dispatches to the derived backend, so creation functions cannot be used from a JBGfx
    // constructor or destructor, where Allocate is still pure. Nothing is checked afterwards: the
    // handle is returned whatever status the record then has.
    Allocate(*handle.Get());
    return handle;
}

JBGfxHandle JBGfx::CreateBuffer(const JBGfxBufferDesc& desc) {
    return CreateRecord(JBGFX_RESOURCE_BUFFER, new JBGfxBufferDesc(desc));
}
JBGfxHandle JBGfx::CreateFramebuffer(const JBGfxFramebufferDesc& desc) {
    return CreateRecord(JBGFX_RESOURCE_FRAMEBUFFER, new JBGfxFramebufferDesc(desc));
}
JBGfxHandle JBGfx::CreateProgram(const JBGfxProgramDesc& desc) {
    return CreateRecord(JBGFX_RESOURCE_PROGRAM, new JBGfxProgramDesc(desc));
}
JBGfxHandle JBGfx::CreateShader(const JBGfxShaderDesc& desc) {
    return CreateRecord(JBGFX_RESOURCE_SHADER, new JBGfxShaderDesc(desc));
}
JBGfxHandle JBGfx::CreateTexture(const JBGfxTextureDesc& desc) {
    return CreateRecord(JBGFX_RESOURCE_TEXTURE, new JBGfxTextureDesc(desc));
}
JBGfxHandle JBGfx::CreateRenderbuffer(const JBGfxRenderbufferDesc& desc) {
    return CreateRecord(JBGFX_RESOURCE_RENDERBUFFER, new JBGfxRenderbufferDesc(desc));
}
JBGfxHandle JBGfx::CreateVertexArray(const JBGfxVertexArrayDesc& desc) {
    return CreateRecord(JBGFX_RESOURCE_VERTEX_ARRAY, new JBGfxVertexArrayDesc(desc));
}
// A state made from an empty descriptor (no name, value 0) keeps none: a
// record reads a missing descriptor as an empty one, and every drawn prop
// makes two such states, so the copy would only cost memory per prop.
namespace {
JBGfxStateDesc* CopyStateDesc(const JBGfxStateDesc& desc) {
    // Both conditions must hold: a named state with value 0 still gets its copy.
    return desc.name.empty() && desc.value == 0 ? nullptr : new JBGfxStateDesc(desc);
}
}  // namespace

JBGfxHandle JBGfx::CreateResourceState(const JBGfxStateDesc& desc) {
    return CreateRecord(JBGFX_RESOURCE_RESOURCE_STATE, CopyStateDesc(desc));
}
JBGfxHandle JBGfx::CreateDrawState(const JBGfxStateDesc& desc) {
    return CreateRecord(JBGFX_RESOURCE_DRAW_STATE, CopyStateDesc(desc));
}

void JBGfxImmediate::Event(JBGfxListener* listener, uint32_t event, uintptr_t user) {
    // Runs the listener before returning, on the calling thread; a null listener drops the event.
    if (listener) listener->OnGfxEvent(event, user);
}
