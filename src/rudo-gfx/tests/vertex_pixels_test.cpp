// Each predefined vertex format draws one triangle in a real OpenGL 3
// context under Xvfb: the vertices are written through the format's own
// writers into a vertex buffer, recorded into a vertex array and drawn by
// a small program whose output depends on every attribute the format has.
// The read-back is compared with colours worked out here from the values
// written (not with another backend's output).
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/RUDOVertexArray.h"
#include "rudo-gfx/RUDOVertexFormatMgr.h"
#include "rudo-gfx/standin/RUDORenderMgr.h"
#include "GfxGLWindow.h"
#include "testing/JBTestDisplay.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kSide = 64;

GLuint VertexPixelsShader(GLenum kind, const std::string& source) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        ADD_FAILURE() << log << "\n" << source;
    }
    return s;
}

// The program for a format: the colour times (u, 1, 1) when it has texture
// coordinates, its blue replaced by the normal's y when it has normals.
GLuint VertexPixelsProgram(int colour, int normal, int uv) {
    std::string vs =
        "#version 330 core\nlayout(location = 0) in vec4 pos;\nlayout(location = " + std::to_string(colour) +
        ") in vec4 col;\n";
    if (normal >= 0) vs += "layout(location = " + std::to_string(normal) + ") in vec3 nrm;\n";
    if (uv >= 0) vs += "layout(location = " + std::to_string(uv) + ") in vec2 tex;\n";
    vs += "out vec4 c;\nvoid main() {\n  gl_Position = pos;\n  c = col;\n";
    if (uv >= 0) vs += "  c.r *= tex.x;\n";
    if (normal >= 0) vs += "  c.b = nrm.y;\n";
    vs += "}\n";
    const std::string fs = "#version 330 core\nin vec4 c;\nout vec4 o;\nvoid main() { o = c; }\n";
    GLuint p = glCreateProgram();
    GLuint v = VertexPixelsShader(GL_VERTEX_SHADER, vs), f = VertexPixelsShader(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE);
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

class VertexPixelsTest : public RudoLuaTest {
protected:
    void SetUp() override {
        std::string why;
        if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << "no display: " << why;
        ASSERT_TRUE(gfxtest::OpenGL33Window("vertex pixels", kSide, kSide, &window, &glContext, &why)) << why;
        glewExperimental = GL_TRUE;
        ASSERT_EQ(glewInit(), GLEW_OK);
        glGetError();
        RudoLuaTest::SetUp();
        RUDORenderMgr::Affirm();
        mgr = RUDOGfxMgr::Affirm();
    }
    void TearDown() override {
        if (!glContext) return;
        RudoLuaTest::TearDown();
        JBContextMgr::SetCurrent(nullptr);
        SDL_GL_DeleteContext(glContext);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    RUDOGfxMgr* mgr = nullptr;
};

}  // namespace

TEST_F(VertexPixelsTest, EachPredefinedFormatDrawsATriangle) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    JBGfxDeviceGL3::Affirm();
    JBGfxDeviceMgr::Affirm()->SelectDevice("GL3");
    testing::internal::CaptureStdout();
    mgr->OnContextDetected();
    testing::internal::GetCapturedStdout();
    mgr->LogErrors();
    RUDOVertexFormatMgr* formats = RUDOVertexFormatMgr::Affirm();
    struct Case {
        uint32_t id;
        int colour, normal, uv;  // locations (-1: none)
        bool w;
    } const cases[] = {
        {RUDOVertexFormatMgr::XYZC, 1, -1, -1, false},    {RUDOVertexFormatMgr::XYZWC, 1, -1, -1, true},
        {RUDOVertexFormatMgr::XYZWUVC, 2, -1, 1, true},   {RUDOVertexFormatMgr::XYZWNNNC, 2, 1, -1, true},
        {RUDOVertexFormatMgr::XYZWNNNUVC, 3, 1, 2, true},
    };
    // The colour written: bytes 204, 102, 51, 255.
    const float r = 0.8f, g = 0.4f, b = 0.2f;
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.id));
        RUDOVertexFormat* format = formats->GetFormat(c.id);
        JBStrongPtr<RUDOVertexBuffer> vb(new RUDOVertexBuffer());
        vb->SetFormat(format);
        vb->Reserve(3 * format->mVertexSize);
        // The lower-left half of the window; with w = 2 the coordinates are
        // doubled, so only a reader of the fourth component gets it right.
        const float corners[3][2] = {{-1, -1}, {1, -1}, {-1, 1}};
        const float w = c.w ? 2.0f : 1.0f;
        for (int i = 0; i < 3; ++i) {
            format->SeekVertex(*vb, 0, static_cast<uint64_t>(i));
            format->ClearVertex(*vb);
            format->WriteCoord(*vb, 0, corners[i][0] * w, corners[i][1] * w, 0, w);
            format->WriteNormal(*vb, 0, 0, 0.6f, 0.8f);
            if (c.uv >= 0) format->WriteAttribute(*vb, static_cast<uint32_t>(c.uv), 0.5f, 0.25f, 0, 0);
            format->WriteColor(*vb, 0, r, g, b, 1);
        }
        format->SeekVertex(*vb, 0, 3);
        JBStrongPtr<RUDOVertexArray> va(new RUDOVertexArray());
        va->SetVertexBuffer(0, vb, nullptr);
        mgr->GetResourceClerk().Update();
        ASSERT_EQ(vb->GetState(), STATE_READY_TO_BIND);
        ASSERT_EQ(va->GetState(), STATE_READY_TO_BIND);
        ASSERT_TRUE(va->UsesVAOs());

        GLuint program = VertexPixelsProgram(c.colour, c.normal, c.uv);
        JBGfx* gfx = mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kSide, kSide);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        va->Bind();
        gfx->DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
        va->Unbind();
        glUseProgram(0);
        glFinish();
        std::vector<uint8_t> got(kSide * kSide * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glDeleteProgram(program);

        // The colour bytes as stored (truncated), through the attributes.
        const double cr = std::floor(r * 255) / 255 * (c.uv >= 0 ? 0.5 : 1.0);
        const double cg = std::floor(g * 255) / 255;
        const double cb = c.normal >= 0 ? 0.6 : std::floor(b * 255) / 255;
        const int want[3] = {int(cr * 255 + 0.5), int(cg * 255 + 0.5), int(cb * 255 + 0.5)};
        int inside = 0, outside = 0, bad = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int s = x + y;  // the diagonal edge is at s = 63
                if (s > 58 && s < 68) continue;
                const uint8_t* p = &got[size_t(y * kSide + x) * 4];
                const bool in = s <= 58;
                for (int k = 0; k < 3; ++k) {
                    const int expect = in ? want[k] : 0;
                    if (std::abs(int(p[k]) - expect) > 1 && ++bad <= 4)
                        ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": " << int(p[k]) << " want "
                                      << expect;
                }
                (in ? inside : outside)++;
            }
        EXPECT_EQ(bad, 0);
        EXPECT_GT(inside, 1000);
        EXPECT_GT(outside, 1000);
    }
    EXPECT_EQ(mgr->LogErrors(), 0u);
}
