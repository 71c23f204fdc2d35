// The OpenGL 3.3 core device, "GL3", and its immediate command interface.
#pragma once

#include "jb-gfx/JBGfxDeviceGLBase.h"
#include "jb-gfx/JBGfxImmediateGLBase.h"

class JBGfxImmediateGL3 : public JBGfxImmediateGLBase {
public:
    JBGfxImmediateGL3() : JBGfxImmediateGLBase(JBGFX_GL_FLAVOUR_GL3) {}
};

class JBGfxDeviceGL3 : public JBGfxDeviceClass<JBGfxDeviceGL3, JBGfxDeviceGLBase> {
public:
    JBGfxDeviceGL3();
    JB_RTTI_TYPENAME(JBGfxDeviceGL3)

    bool SupportsClientArrays() override { return false; }
    const char* GetName() override { return "GL3"; }
    JBGfx* CreateImmediate() override { return new JBGfxImmediateGL3(); }
    std::string& AppendShaderPrelude(JGLEnum shaderType, std::string& source) override;
    // The vertex stage's own main runs inside one that turns clip-space y
    // round while the interface draws into a target (see
    // JBGfxImmediateGLBase): renamed before the source, called after it.
    void GetShaderWrapper(JGLEnum shaderType, std::string& before, std::string& after) override;
    // Targets are stored top row first, the window bottom row first.
    bool ReadsTopRowFirst(const JBGfxResource& framebuffer) override { return framebuffer.nativeName != 0; }
    void Init() override;

    // Reports every queued native error at LOG_ERROR with the label.
    void LogErrors(const char* label);
};
