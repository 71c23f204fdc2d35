// A device for the benches that time the engine's own work above the
// graphics interface: its interface records every command (so the engine's
// path and a reference can be compared byte for byte) and answers like an
// immediate one, with native objects existing at once.
#pragma once

#include <cstdint>
#include <string>

#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxRetained.h"
#include "testing/JBTestAnsweringRecorder.h"

namespace gfxbench {

// Uniform locations from 1 on.
class Recorder : public jbtest::AnsweringRecorder {
public:
    Recorder() : AnsweringRecorder(1) {}
};

class RecordingDevice : public JBGfxDeviceClass<RecordingDevice> {
public:
    JB_RTTI_TYPENAME(RecordingDevice)
    RecordingDevice() { JB_RTTI_INIT(RTTIBase); }
    bool SupportsClientArrays() override { return false; }
    const char* GetName() override { return "RECORDING"; }
    JBGfx* CreateImmediate() override { return new Recorder(); }
    void GetBuiltinShaderSource(uint32_t kind, std::string& vertex, std::string& fragment) override {
        vertex = "vertex " + std::to_string(kind);
        fragment = "fragment " + std::to_string(kind);
    }
    std::string& AppendShaderPrelude(JGLEnum, std::string& source) override { return source; }
    JGLEnum FromNativeEnum(uint32_t native) override { return native; }
    uint32_t ToNativeEnum(JGLEnum value) override { return value; }
    uint32_t GetCap(JGLEnum key) override { return key == JGL_CAPS_MAX_TEXTURE_UNITS ? 8 : 4096; }
    JGLEnum GetError() override { return JGL_ERROR_NONE; }
    const char* GetString(JGLEnum) override { return ""; }
    void Init() override {}
};

}  // namespace gfxbench
