// What the classic and OpenGL 3 devices answer alike: the built-in program
// table lookup, the enumeration's native numbers, the measured limits, the
// error query and the driver strings. A device passes its flavour and its
// own program table; start-up and the shader prelude stay its own.
#pragma once

#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxGLCommon.h"
#include "jb-gfx/JBGfxGLEnums.h"

// One built-in program's sources.
struct JBGfxGLBuiltin {
    const char* vertex;
    const char* fragment;
};

class JBGfxDeviceGLBase : public JBGfxDevice {
public:
    static constexpr uint32_t kBuiltinCount = 8;

    void GetBuiltinShaderSource(uint32_t kind, std::string& vertex, std::string& fragment) override;
    JGLEnum FromNativeEnum(uint32_t native) override;
    uint32_t ToNativeEnum(JGLEnum value) override;
    uint32_t GetCap(JGLEnum key) override;
    JGLEnum GetError() override;
    const char* GetString(JGLEnum name) override;

    const JBGfxGLInfo& GetInfo() const { return mInfo; }

protected:
    JBGfxDeviceGLBase(JBGfxGLFlavour flavour, const JBGfxGLBuiltin (&builtins)[kBuiltinCount])
        : mFlavour(flavour), mBuiltins(builtins) {}

    JBGfxGLInfo mInfo;

private:
    JBGfxGLFlavour mFlavour;
    const JBGfxGLBuiltin (&mBuiltins)[kBuiltinCount];
};
