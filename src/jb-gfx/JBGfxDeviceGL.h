// The classic OpenGL device, "GL" (OpenGL 2-style drivers and OpenGL ES),
// and its immediate command interface: fixed-function client arrays and
// client-side vertex data, no uniform blocks.
#pragma once

#include "jb-gfx/JBGfxDeviceGLBase.h"
#include "jb-gfx/JBGfxImmediateGLBase.h"

// Commands without a counterpart in this flavour are overridden with empty bodies, so shared
// engine code may issue them without raising a GL error.
class JBGfxImmediateGL : public JBGfxImmediateGLBase {
public:
    JBGfxImmediateGL() : JBGfxImmediateGLBase(JBGFX_GL_FLAVOUR_CLASSIC) {}

    void BindBufferRange(JGLEnum, uint32_t, JBGfxResource&, uint64_t, uint64_t) override {}
    void DrawBuffers(JBGfxResource&, const JGLEnum*, uint32_t) override {}
    // The listener is not called, so a caller must not wait for an index from this flavour.
    void GetUniformBlockIndex(JBGfxResource&, const char*, JBGfxListener*, uintptr_t) override {}
    void UniformBlockBinding(JBGfxResource&, uint32_t, uint32_t) override {}
    void BufferData(JBGfxResource& buffer, uint64_t size, JBSharedConstBuffer* data, uint64_t offset,
                    JGLEnum usage) override;
    // Needs a store already made by BufferData. The first offset counts into the buffer,
    // dataOffset into the source data.
    void BufferSubData(JBGfxResource& buffer, uint64_t offset, uint64_t size, JBSharedConstBuffer* data,
                       uint64_t dataOffset) override;
    void Color(float red, float green, float blue, float alpha) override;
    void EnableClientState(JGLEnum array) override;
    void DisableClientState(JGLEnum array) override;
    void EnableVertexAttribArray(uint32_t index) override;
    void TexEnvi(JGLEnum parameter, int32_t value) override;
    void VertexAttribPointer(uint32_t index, int32_t size, JGLEnum type, bool normalized, int32_t stride,
                             JBSharedConstBuffer* data, uint64_t offset) override;
};

// Pairs the classic shader table and prelude with the interface above. Answering true to client
// arrays tells callers that vertex data may stay in their own memory.
class JBGfxDeviceGL : public JBGfxDeviceClass<JBGfxDeviceGL, JBGfxDeviceGLBase> {
public:
    JBGfxDeviceGL();
    JB_RTTI_TYPENAME(JBGfxDeviceGL)

    bool SupportsClientArrays() override { return true; }
    const char* GetName() override { return "GL"; }
    // Each call makes a new object that the device keeps no pointer to, so the caller must delete
    // it.
    JBGfx* CreateImmediate() override { return new JBGfxImmediateGL(); }
    std::string& AppendShaderPrelude(JGLEnum shaderType, std::string& source) override;
    void Init() override;

    // For tests of the prelude: what Init reads from the driver.
    void SetIsES(bool isES) { mInfo.isES = isES; }
};
