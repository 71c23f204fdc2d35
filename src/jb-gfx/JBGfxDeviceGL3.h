// The OpenGL 3.3 core device, "GL3", and its immediate command interface.
#pragma once

#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxGLCommon.h"
#include "jb-gfx/JBGfxImmediateGLBase.h"

class JBGfxImmediateGL3 : public JBGfxImmediateGLBase {
public:
    JBGfxImmediateGL3() : JBGfxImmediateGLBase(JBGFX_GL_FLAVOUR_GL3) {}
};

class JBGfxDeviceGL3 : public JBGfxDeviceClass<JBGfxDeviceGL3> {
public:
    JBGfxDeviceGL3() { JB_RTTI_INIT(RTTIBase); }
    JB_RTTI_TYPENAME(JBGfxDeviceGL3)

    bool SupportsClientArrays() override { return false; }
    const char* GetName() override { return "GL3"; }
    JBGfx* CreateImmediate() override { return new JBGfxImmediateGL3(); }
    void GetBuiltinShaderSource(uint32_t kind, std::string& vertex, std::string& fragment) override;
    std::string& AppendShaderPrelude(JGLEnum shaderType, std::string& source) override;
    JGLEnum FromNativeEnum(uint32_t native) override;
    uint32_t ToNativeEnum(JGLEnum value) override;
    uint32_t GetCap(JGLEnum key) override;
    JGLEnum GetError() override;
    const char* GetString(JGLEnum name) override;
    void Init() override;

    // Reports every queued native error at LOG_ERROR with the label.
    void LogErrors(const char* label);

    const JBGfxGLInfo& GetInfo() const { return mInfo; }

private:
    JBGfxGLInfo mInfo;
};
