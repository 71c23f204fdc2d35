#include "jb-gfx/JBGfx.h"

#include "jb-stream/JBCopyOnWrite.h"

const void* JBGfxDataPointer(JBSharedConstBuffer* buffer, uint64_t offset) {
    return JBGfxDataPointer(buffer ? buffer->GetConstBuffer() : nullptr, offset);
}

JBGfx::~JBGfx() = default;

JBGfxHandle JBGfx::GetCurrentFramebuffer() {
    JBGfxHandle handle(
        new JBGfxResource(JBGFX_RESOURCE_FRAMEBUFFER, JBGFX_PENDING_NAME, JBGFX_STATUS_PENDING, nullptr));
    GetCurrentFramebufferTo(*handle.Get());
    return handle;
}

JBGfxHandle JBGfx::CreateRecord(uint32_t type, JBGfxDesc* ownedDesc) {
    JBGfxHandle handle(new JBGfxResource(type, JBGFX_PENDING_NAME, JBGFX_STATUS_PENDING, ownedDesc));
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
JBGfxHandle JBGfx::CreateResourceState(const JBGfxStateDesc& desc) {
    return CreateRecord(JBGFX_RESOURCE_RESOURCE_STATE, new JBGfxStateDesc(desc));
}
JBGfxHandle JBGfx::CreateDrawState(const JBGfxStateDesc& desc) {
    return CreateRecord(JBGFX_RESOURCE_DRAW_STATE, new JBGfxStateDesc(desc));
}

void JBGfxImmediate::Event(JBGfxListener* listener, uint32_t event, uintptr_t user) {
    if (listener) listener->OnGfxEvent(event, user);
}
