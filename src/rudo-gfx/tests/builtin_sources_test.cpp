// Every built-in program source of every device passes glslangValidator, a
// compiler the project did not write: the OpenGL 2 sources as GLSL 1.20, the
// OpenGL 3 sources with their device's prelude as GLSL 3.30, the Direct3D 10
// sources as HLSL (compiled to SPIR-V, as the layer does). A source that one driver forgives but the language does
// not allow is caught here, before it meets another driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceGL.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "testing/JBTestSupport.h"

namespace {

class BuiltinSourcesTest : public RudoLuaTest {};

TEST_F(BuiltinSourcesTest, EveryBuiltinSourcePassesGlslangValidator) {
    if (jbtest::RunCommand("command -v glslangValidator >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "glslangValidator (glslang-tools) is not installed";
    struct Device {
        const char* name;
        JBGfxDevice* device;
        const char* extension;  // the validator's stage suffix after .vert/.frag
        std::string prelude;
        const char* flags;
    };
    std::string gl3Prelude;
    JBGfxDeviceGL3::Affirm()->AppendShaderPrelude(JGL_SHADER_TYPE_VERTEX, gl3Prelude);
    const Device devices[] = {
        {"GL", JBGfxDeviceGL::Affirm(), "", "#version 120\n#define LOWP\n#define MEDP\n#define HIGHP\n", ""},
        {"GL3", JBGfxDeviceGL3::Affirm(), "", gl3Prelude, ""},
        {"DX10", JBGfxDeviceDX10::Affirm(), ".hlsl", "", "-D -V -e main"},
    };
    int checked = 0;
    for (const Device& d : devices) {
        for (uint32_t kind = 0; kind < 8; ++kind) {
            std::string sources[2];
            d.device->GetBuiltinShaderSource(kind, sources[0], sources[1]);
            const char* stages[2] = {"vert", "frag"};
            for (int s = 0; s < 2; ++s) {
                SCOPED_TRACE(std::string(d.name) + " kind " + std::to_string(kind) + " " + stages[s]);
                ASSERT_FALSE(sources[s].empty());
                const std::string path = dir.file(std::string(d.name) + std::to_string(kind) + "." + stages[s] +
                                                  d.extension);
                ASSERT_TRUE(jbtest::WriteFileText(path, d.prelude + sources[s] + "\n"));
                std::string out;
                const int rc = jbtest::RunCommand(std::string("glslangValidator ") + d.flags + " -S " + stages[s] +
                                                      (*d.flags ? " -o " + jbtest::ShellQuote(path + ".spv") : "") +
                                                      " " + jbtest::ShellQuote(path) + " 2>&1",
                                                  &out);
                EXPECT_EQ(rc, 0) << out << "\n" << sources[s];
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 48);
}

// The validator does fail: a source with an undeclared name is refused.
TEST_F(BuiltinSourcesTest, GlslangValidatorRefusesABrokenSource) {
    if (jbtest::RunCommand("command -v glslangValidator >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "glslangValidator (glslang-tools) is not installed";
    const std::string path = dir.file("broken.frag");
    ASSERT_TRUE(jbtest::WriteFileText(path, "#version 330 core\nout vec4 c;\nvoid main() { c = nothing; }\n"));
    std::string out;
    EXPECT_NE(jbtest::RunCommand("glslangValidator -S frag " + jbtest::ShellQuote(path) + " 2>&1", &out), 0) << out;
}

}  // namespace
