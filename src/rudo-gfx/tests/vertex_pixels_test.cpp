// Each predefined vertex format draws one triangle in a real context under
// Xvfb, on the OpenGL 3 backend and on the Direct3D 10 backend over its
// OpenGL layer: the vertices are written through the format's own writers
// into a vertex buffer, recorded into a vertex array and drawn by a small
// program (GLSL, or HLSL through the layer's compiler) whose output depends
// on every attribute the format has. The read-back is compared with colours
// worked out here from the values written (not with another backend's
// output).
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "d3d10/D3D10GLDevice.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-gfx/vertices/RUDOVertexArray.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "GfxPixelsSupport.h"
#include "testing/JBTestGLFixture.h"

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

// The same program in HLSL for the Direct3D 10 device; its inputs are
// bound by name to the semantics the device's input layout uses, and the
// layout places them one after another by their types, so the types
// declared must be the format's own.
JBStrongPtr<RUDOShader> VertexPixelsHLSL(int colour, int normal, int uv, bool w) {
    std::string vs = "struct VSInput { float4 position:POSITION; ";
    if (normal >= 0) vs += "float3 normal:NORMAL; ";
    if (uv >= 0) vs += "float2 uv:TEXCOORD0; ";
    vs +=
        "float4 color:COLOR0; }; struct PSInput { float4 colorVarying:TEXCOORD0; float4 gl_Position:SV_Position; "
        "}; PSInput main ( VSInput input ) { PSInput output; output.gl_Position = input.position; "
        "output.colorVarying = input.color; ";
    if (uv >= 0) vs += "output.colorVarying.x = input.color.x * input.uv.x; ";
    if (normal >= 0) vs += "output.colorVarying.z = input.normal.y; ";
    vs += "return output; }";
    const char* ps =
        "struct PSInput { float4 colorVarying:TEXCOORD0; }; float4 main ( PSInput input ) : SV_Target { return "
        "input.colorVarying; }";
    JBStrongPtr<RUDOShaderProgram> program(new RUDOShaderProgram());
    program->SetDebugName("vertex pixels");
    // Three coordinates read as a float4 get w = 1.
    program->SetVertexAttribute(0, "position", w ? JGL_ATTRIBUTE_TYPE_VEC4 : JGL_ATTRIBUTE_TYPE_VEC3);
    if (normal >= 0) program->SetVertexAttribute(uint32_t(normal), "normal", JGL_ATTRIBUTE_TYPE_VEC3);
    if (uv >= 0) program->SetVertexAttribute(uint32_t(uv), "uv", JGL_ATTRIBUTE_TYPE_VEC2);
    program->SetVertexAttribute(uint32_t(colour), "color", JGL_ATTRIBUTE_TYPE_RGBA8);
    program->Load(vs.c_str(), ps);
    JBStrongPtr<RUDOShader> shader(new RUDOShader());
    shader->SetProgram(program);
    return shader;
}

struct VertexPixelsCase {
    uint32_t id;
    int colour, normal, uv;  // locations (-1: none)
    bool w;
};
const VertexPixelsCase kVertexPixelsCases[] = {
    {RUDOVertexFormatMgr::XYZC, 1, -1, -1, false},    {RUDOVertexFormatMgr::XYZWC, 1, -1, -1, true},
    {RUDOVertexFormatMgr::XYZWUVC, 2, -1, 1, true},   {RUDOVertexFormatMgr::XYZWNNNC, 2, 1, -1, true},
    {RUDOVertexFormatMgr::XYZWNNNUVC, 3, 1, 2, true},
};
// The colour written: bytes 204, 102, 51, 255.
const float kVertexR = 0.8f, kVertexG = 0.4f, kVertexB = 0.2f;

// The lower-left half of the window; with w = 2 the coordinates are
// doubled, so only a reader of the fourth component gets it right.
JBStrongPtr<RUDOVertexBuffer> VertexPixelsTriangle(RUDOVertexFormat* format, const VertexPixelsCase& c) {
    JBStrongPtr<RUDOVertexBuffer> vb(new RUDOVertexBuffer());
    vb->SetFormat(format);
    vb->Reserve(3 * format->mVertexSize);
    const float corners[3][2] = {{-1, -1}, {1, -1}, {-1, 1}};
    const float w = c.w ? 2.0f : 1.0f;
    for (int i = 0; i < 3; ++i) {
        format->SeekVertex(*vb, 0, static_cast<uint64_t>(i));
        format->ClearVertex(*vb);
        format->WriteCoord(*vb, 0, corners[i][0] * w, corners[i][1] * w, 0, w);
        format->WriteNormal(*vb, 0, 0, 0.6f, 0.8f);
        if (c.uv >= 0) format->WriteAttribute(*vb, static_cast<uint32_t>(c.uv), 0.5f, 0.25f, 0, 0);
        format->WriteColor(*vb, 0, kVertexR, kVertexG, kVertexB, 1);
    }
    format->SeekVertex(*vb, 0, 3);
    return vb;
}

// The read-back (RGBA8, rows bottom first or top first) against the colour
// worked out from the bytes written: inside the triangle the colour through
// the attributes, outside black; a band along the diagonal is left out.
void ExpectVertexPixels(const std::vector<uint8_t>& got, const VertexPixelsCase& c, bool bottomRowFirst) {
    ASSERT_EQ(got.size(), size_t(kSide * kSide * 4));
    // The colour bytes as stored (truncated), through the attributes.
    const double cr = std::floor(kVertexR * 255) / 255 * (c.uv >= 0 ? 0.5 : 1.0);
    const double cg = std::floor(kVertexG * 255) / 255;
    const double cb = c.normal >= 0 ? 0.6 : std::floor(kVertexB * 255) / 255;
    const int want[3] = {int(cr * 255 + 0.5), int(cg * 255 + 0.5), int(cb * 255 + 0.5)};
    int inside = 0, outside = 0, bad = 0;
    for (int y = 0; y < kSide; ++y)  // y up from the bottom row
        for (int x = 0; x < kSide; ++x) {
            const int s = x + y;  // the diagonal edge is at s = 63
            if (s > 58 && s < 68) continue;
            const int row = bottomRowFirst ? y : kSide - 1 - y;
            const uint8_t* p = &got[size_t(row * kSide + x) * 4];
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

class VertexPixelsTest : public jbtest::GLTest {
protected:
    void SetUp() override {
        OpenWindow("vertex pixels", kSide, kSide);
        if (IsSkipped() || HasFatalFailure()) return;
        glewExperimental = GL_TRUE;
        ASSERT_EQ(glewInit(), GLEW_OK);
        glGetError();
        AffirmGfx();
    }
};

}  // namespace

TEST_F(VertexPixelsTest, EachPredefinedFormatDrawsATriangle) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    SelectBackend(jbtest::GfxBackend::GL3);
    DetectContext();
    mgr->LogErrors();
    RUDOVertexFormatMgr* formats = RUDOVertexFormatMgr::Affirm();
    for (const VertexPixelsCase& c : kVertexPixelsCases) {
        SCOPED_TRACE("format " + std::to_string(c.id));
        RUDOVertexFormat* format = formats->GetFormat(c.id);
        JBStrongPtr<RUDOVertexBuffer> vb = VertexPixelsTriangle(format, c);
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

        ExpectVertexPixels(got, c, true);  // OpenGL reads the bottom row first
    }
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

TEST_F(VertexPixelsTest, EachPredefinedFormatDrawsATriangleOnDirect3D10) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    JBGfxDeviceDX10* dx10 = SelectDX10();
    ASSERT_NE(dx10, nullptr);
    testing::internal::CaptureStdout();
    mgr->OnContextDetected();
    RUDOVertexFormatMgr* formats = RUDOVertexFormatMgr::Affirm();
    RUDOGfxState& state = mgr->GetGfxState();
    for (const VertexPixelsCase& c : kVertexPixelsCases) {
        SCOPED_TRACE("format " + std::to_string(c.id));
        RUDOVertexFormat* format = formats->GetFormat(c.id);
        JBStrongPtr<RUDOVertexBuffer> vb = VertexPixelsTriangle(format, c);
        JBStrongPtr<RUDOVertexArray> va(new RUDOVertexArray());
        va->SetVertexBuffer(0, vb, nullptr);
        JBStrongPtr<RUDOShader> shader = VertexPixelsHLSL(c.colour, c.normal, c.uv, c.w);

        mgr->SetBufferSize(kSide, kSide);
        mgr->GetPipelineClerk().BeginFrame(state);
        mgr->GetResourceClerk().Update();
        ASSERT_EQ(vb->GetState(), STATE_READY_TO_BIND);
        ASSERT_EQ(va->GetState(), STATE_READY_TO_BIND);
        JBGfx* gfx = mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
        state.PushFrameBuffer(nullptr);
        JBMetaRect<float> whole;
        whole.xMin = whole.yMin = 0;
        whole.xMax = whole.yMax = kSide;
        state.SetViewRect(whole);
        state.mState.mClearFlags = JBGFX_CLEAR_COLOR;
        state.mState.mClearColor.Set(0, 0, 0, 1);
        state.ClearSurface();
        JBGfxHandle drawState = gfx->CreateDrawState(JBGfxStateDesc());
        state.SetDrawStateHandle(drawState);
        ASSERT_TRUE(state.SetShader(shader));
        ASSERT_TRUE(state.SetVertexArray(va));
        state.DrawPrims(JGL_PRIM_TRIANGLES, 0, 3);
        gfxtest::ReadBack* read = new gfxtest::ReadBack();
        read->Retain();
        gfx->ReadPixels(0, 0, kSide, kSide, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, read, 0);
        std::vector<uint8_t> got = read->bytes;
        read->Release();
        state.SetVertexArray(nullptr);
        gfxtest::CloseHandDrawnFrame(state, drawState);
        ExpectVertexPixels(got, c, false);  // the layer reads the top row first
    }
    dx10->EndFrame();
    const std::string compileLog = testing::internal::GetCapturedStdout();
    EXPECT_EQ(compileLog.find("Failed compile"), std::string::npos) << compileLog;
    EXPECT_EQ(compileLog.find("Failed link"), std::string::npos) << compileLog;
}
