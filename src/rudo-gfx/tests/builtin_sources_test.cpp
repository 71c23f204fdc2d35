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
        const char* stages[2] = {"vert", "frag"};
        for (int s = 0; s < 2; ++s) {
            std::vector<std::string> paths, sources;
            for (uint32_t kind = 0; kind < 8; ++kind) {
                std::string both[2];
                d.device->GetBuiltinShaderSource(kind, both[0], both[1]);
                SCOPED_TRACE(std::string(d.name) + " kind " + std::to_string(kind) + " " + stages[s]);
                ASSERT_FALSE(both[s].empty());
                paths.push_back(dir.file(std::string(d.name) + std::to_string(kind) + "." + stages[s] + d.extension));
                sources.push_back(both[s]);
                ASSERT_TRUE(jbtest::WriteFileText(paths.back(), d.prelude + both[s] + "\n"));
            }
            // The GLSL sources of a stage go through one run of the compiler;
            // the HLSL ones become SPIR-V, which it makes one file at a time.
            std::vector<int> rc(paths.size());
            std::vector<std::string> out(paths.size());
            if (*d.flags == 0) {
                rc = jbtest::RunGlslangEach("", stages[s], paths, &out);
            } else {
                for (size_t k = 0; k < paths.size(); ++k)
                    rc[k] = jbtest::RunCommand(std::string("glslangValidator ") + d.flags + " -S " + stages[s] +
                                                   " -o " + jbtest::ShellQuote(paths[k] + ".spv") + " " +
                                                   jbtest::ShellQuote(paths[k]) + " 2>&1",
                                               &out[k]);
            }
            for (size_t k = 0; k < paths.size(); ++k) {
                SCOPED_TRACE(std::string(d.name) + " kind " + std::to_string(k) + " " + stages[s]);
                EXPECT_EQ(rc[k], 0) << out[k] << "\n" << sources[k];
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
