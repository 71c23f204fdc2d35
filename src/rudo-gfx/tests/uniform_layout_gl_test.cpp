// Uniform format layouts against what the OpenGL driver itself reports for
// the same declarations in a std140 uniform block (GL_UNIFORM_OFFSET and
// GL_UNIFORM_BLOCK_DATA_SIZE), on a real context under Xvfb.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/shaders/RUDOShaderUniform.h"
#include "rudo-gfx/shaders/RUDOShaderUniformFormat.h"
#include "testing/JBTestGLWindow.h"
#include "testing/JBTestDisplay.h"

namespace {

// Lays out the same member lists twice, once by the driver and once by RUDOShaderUniformFormat,
// and compares the offsets and the total size. For each case DriverLayout turns the list into a
// fragment shader, links it and queries the block; the test then declares the same widths and
// counts in a format and lets it compute. The fixture's SetUp has to bring up a context and GLEW
// first, since DriverLayout makes GL calls straight away.
struct LayoutMember {
    const char* glslType;
    uint32_t width;
    uint32_t count;  // 1: not an array
};

struct LayoutCase {
    const char* label;
    std::vector<LayoutMember> members;
};

// The width counts floats, so 9 is a mat3 and 16 reaches the default as a mat4. Another width
// would become a mat4 too, so a new one needs its own case.
const char* LayoutGlslType(uint32_t width) {
    switch (width) {
        case 1: return "float";
        case 2: return "vec2";
        case 3: return "vec3";
        case 4: return "vec4";
        case 9: return "mat3";
        default: return "mat4";
    }
}

class UniformLayoutGLTest : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, but googletest still
    // calls TearDown, so Close() can also meet a window that was not opened.
    void SetUp() override {
        std::string why;
        if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << "no display: " << why;
        ASSERT_TRUE(gl.Open("uniform layout", 8, 8, &why)) << why;
        // Has to be set before glewInit(), which then loads entry points that a core context may
        // not announce through its extension string.
        glewExperimental = GL_TRUE;
        ASSERT_EQ(glewInit(), GLEW_OK);
        // Drops an error that glewInit() can leave behind on a core context, so that it is not
        // taken for one of a later call.
        glGetError();
    }
    void TearDown() override { gl.Close(); }

    // Links a program whose fragment shader reads every member of block B;
    // answers the driver's offsets and the block's data size.
    void DriverLayout(const LayoutCase& c, std::vector<GLint>& offsets, GLint& size) {
        std::string fs = "#version 330 core\nlayout(std140) uniform B {\n";
        std::string sum = "    float s = 0.0;\n";
        for (size_t i = 0; i < c.members.size(); ++i) {
            const LayoutMember& m = c.members[i];
            const std::string name = "m" + std::to_string(i);
            fs += std::string("    ") + LayoutGlslType(m.width) + " " + name;
            if (m.count > 1) fs += "[" + std::to_string(m.count) + "]";
            fs += ";\n";
            // An array is read at its last item, m0[2] for a count of 3.
            const std::string at = m.count > 1 ? name + "[" + std::to_string(m.count - 1) + "]" : name;
            // GLSL 3.30 has no .x on a plain float, so a scalar is added by name, a vector by its
            // first component and a matrix by column 0, row 0.
            if (m.width == 1) sum += "    s += " + at + ";\n";
            else if (m.width <= 4) sum += "    s += " + at + ".x;\n";
            else sum += "    s += " + at + "[0][0];\n";
        }
        fs += "};\nout vec4 o;\nvoid main() {\n" + sum + "    o = vec4(s);\n}\n";
        const char* vs = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
        GLuint program = glCreateProgram();
        for (GLenum kind : {GLenum(GL_VERTEX_SHADER), GLenum(GL_FRAGMENT_SHADER)}) {
            GLuint sh = glCreateShader(kind);
            const char* text = kind == GL_VERTEX_SHADER ? vs : fs.c_str();
            glShaderSource(sh, 1, &text, nullptr);
            glCompileShader(sh);
            GLint ok = 0;
            glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
            // A failed ASSERT returns from this function only; the caller has to look at
            // HasFatalFailure() before it uses the results.
            ASSERT_TRUE(ok) << fs;
            glAttachShader(program, sh);
            // The shader is only marked for deletion while it is attached, so the program can
            // still link with it.
            glDeleteShader(sh);
        }
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        ASSERT_TRUE(linked);
        const GLuint block = glGetUniformBlockIndex(program, "B");
        ASSERT_NE(block, GL_INVALID_INDEX);
        glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        for (size_t i = 0; i < c.members.size(); ++i) {
            std::string name = "m" + std::to_string(i);
            // An array is asked for by its first item, as in m0[0], whose offset is where the
            // whole array starts.
            if (c.members[i].count > 1) name += "[0]";
            const char* names[1] = {name.c_str()};
            GLuint index = GL_INVALID_INDEX;
            glGetUniformIndices(program, 1, names, &index);
            ASSERT_NE(index, GL_INVALID_INDEX) << name;
            GLint offset = -1;
            glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
            // Offsets are appended in member order, so the caller has to pass an empty vector for
            // index i to mean member i.
            offsets.push_back(offset);
        }
        glDeleteProgram(program);
    }

    jbtest::GLWindow gl;
};

TEST_F(UniformLayoutGLTest, Std140OffsetsAndSizeAgreeWithTheDriver) {
    const std::vector<LayoutCase> cases = {
        {"float then vec3", {{"", 1, 1}, {"", 3, 1}}},
        {"vec3 then float shares its last four bytes", {{"", 3, 1}, {"", 1, 1}}},
        {"float array of 3", {{"", 1, 3}, {"", 1, 1}}},
        {"vec2 array then vec2", {{"", 2, 2}, {"", 2, 1}}},
        {"mat3 then float", {{"", 9, 1}, {"", 1, 1}}},
        {"float then vec4", {{"", 1, 1}, {"", 4, 1}}},
        {"float then mat4 then vec2", {{"", 1, 1}, {"", 16, 1}, {"", 2, 1}}},
        {"mixed", {{"", 1, 1}, {"", 3, 1}, {"", 1, 1}, {"", 9, 1}, {"", 1, 1}, {"", 1, 3}}},
        {"vec3 array then float", {{"", 3, 2}, {"", 1, 1}}},
        {"mat3 array then vec2", {{"", 9, 2}, {"", 2, 1}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<GLint> offsets;
        GLint size = -1;
        DriverLayout(c, offsets, size);
        // Without this check a failed driver query could leave fewer offsets than members, and the
        // comparison below would index past the end.
        if (HasFatalFailure()) return;
        JBStrongPtr<RUDOShaderUniformFormat> format(new RUDOShaderUniformFormat());
        // Declarations only fill slots that are already reserved, so this comes before the
        // DeclareUniform calls.
        format->ReserveUniforms(c.members.size());
        for (size_t i = 0; i < c.members.size(); ++i)
            format->DeclareUniform(i, "m", 0, c.members[i].width, c.members[i].count);
        format->ComputeLayout();
        for (size_t i = 0; i < c.members.size(); ++i)
            EXPECT_EQ(format->GetUniform(i)->mOffset, static_cast<uint64_t>(offsets[i])) << "member " << i;
        EXPECT_EQ(format->GetTotalSize(), static_cast<uint64_t>(size));
    }
}

}  // namespace
