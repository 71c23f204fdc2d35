// Textures and render targets on a real context under Xvfb, on the OpenGL 3
// backend and on the Direct3D 10 backend over its OpenGL layer. The quads
// are drawn through the graphics manager's state caches and vertex cache
// (the drawing API comes later); every read-back is compared with the
// pixels Pillow decodes from the same PNG files (make_texture_fixtures.py),
// never with another backend's output.
//
// Scenes: a PNG drawn 1:1 into the window; grabs of the window with and
// without flip, whole and a band; a 256 x 256 target rendered into and
// sampled back into the window; a grey PNG (an alpha image) rendered into a
// target and grabbed from it; a grab of a target while the window is being
// drawn; and, on OpenGL, a multiple-render-target
// frame buffer with two colour textures and a depth-stencil buffer.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "d3d10/D3D10GLDevice.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-math/JBMatrix4x4.h"
#include "rudo-gfx/textures/RUDOColorBufferTexture.h"
#include "rudo-gfx/textures/RUDOFrameBufferTexture.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/textures/RUDOMRTFrameBuffer.h"
#include "rudo-gfx/textures/RUDORenderBuffer.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageFormat.h"
#include "GfxPixelsSupport.h"
#include "testing/JBTestGLFixture.h"
#include "testing/JBTestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kWin = 64;

const std::string& TexGLFixtureDir() {
    static std::string dir;
    static bool tried = false;
    if (!tried && jbtest::PythonHas("numpy PIL")) {
        tried = true;
        static jbtest::TempDir holder;
        std::string out, path = holder.file("tex");
        if (jbtest::RunPython(jbtest::SourceRoot() + "/src/rudo-gfx/tests/make_texture_fixtures.py", {path}, &out) == 0)
            dir = path;
        else ADD_FAILURE() << "make_texture_fixtures.py failed: " << out;
    }
    return dir;
}

// Worst channel difference between two RGBA images of w x h, top row first
// in `want`; `got` is top first or bottom first. Only the channels in `mask`
// (bit 0 red .. bit 3 alpha) count.
int TexGLWorst(const std::vector<uint8_t>& got, bool gotBottomFirst, const std::vector<uint8_t>& want, int w, int h,
               unsigned mask, std::string* first) {
    if (got.size() < size_t(w * h * 4) || want.size() < size_t(w * h * 4)) return 256;
    int worst = 0;
    for (int y = 0; y < h; ++y) {
        const int row = gotBottomFirst ? h - 1 - y : y;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                if (!(mask >> c & 1)) continue;
                const int g = got[size_t((row * w + x) * 4 + c)], e = want[size_t((y * w + x) * 4 + c)];
                const int d = std::abs(g - e);
                if (d > worst) {
                    worst = d;
                    if (first)
                        *first = "pixel " + std::to_string(x) + "," + std::to_string(y) + " channel " +
                                 std::to_string(c) + ": " + std::to_string(g) + " want " + std::to_string(e);
                }
            }
    }
    return worst;
}

std::vector<uint8_t> TexGLImageBytes(const RUDOImage& image) {
    const uint8_t* p = static_cast<const uint8_t*>(image.GetBitmap());
    return p ? std::vector<uint8_t>(p, p + image.GetBitmapSize()) : std::vector<uint8_t>();
}

class TextureGLTest : public jbtest::GLTest {
protected:
    void SetUp() override {
        std::string why;
        if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << "no display: " << why;
        if (TexGLFixtureDir().empty()) GTEST_SKIP() << "no Pillow and numpy for the fixtures";
        OpenWindow("textures", kWin, kWin);
        if (IsSkipped() || HasFatalFailure()) return;
        AffirmGfx();
        RUDOImageFormatPngInstall();
        RUDORegisterLuaClasses<RUDOGfxMgr, RUDOImage, RUDOTexture, RUDOFrameBuffer, RUDOFrameBufferTexture>();
        pattern = jbtest::ReadFileBytes(TexGLFixtureDir() + "/pattern.rgba");
    }
    std::string Path(const char* name) { return TexGLFixtureDir() + "/" + name; }

    // --- one frame through the state caches ---------------------------------------
    void Begin() {
        RUDOGfxState& state = mgr->GetGfxState();
        mgr->SetBufferSize(kWin, kWin);
        mgr->GetPipelineClerk().BeginFrame(state);
        mgr->GetResourceClerk().Update();
        gfx = mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
        drawState = gfx->CreateDrawState(JBGfxStateDesc());
        state.SetDrawStateHandle(drawState);
        state.PushFrameBuffer(nullptr);
    }
    void End() {
        RUDOGfxState& state = mgr->GetGfxState();
        state.PopFrameBuffer();
        state.FinishFrame();
        state.SetDrawStateHandle(JBGfxHandle());
        RUDOGfxResourceClerk::DeleteOrDiscard(drawState, true);
    }
    // Makes `target` (null: the window) current, size x size, cleared.
    void Target(RUDOFrameBuffer* target, int size, float r, float g, float b, float a) {
        RUDOGfxState& state = mgr->GetGfxState();
        state.FlushToGPU();
        state.SetFrameBuffer(target);
        JBMetaRect<float> whole;
        whole.xMin = whole.yMin = 0;
        whole.xMax = whole.yMax = static_cast<float>(size);
        state.SetViewRect(whole);
        state.mState.mClearFlags = JBGFX_CLEAR_COLOR;
        state.mState.mClearColor.Set(r, g, b, a);
        state.ClearSurface();
    }
    // A quad over the whole of a size x size target, texel (u, v0) at its
    // top edge and (u, v1) at its bottom, blended with (source alpha, one
    // minus source alpha).
    void Quad(RUDOTextureBase* texture, int size, float v0, float v1) {
        RUDOGfxState& state = mgr->GetGfxState();
        state.SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
        state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
        state.SetTexture(texture, 0);
        state.SetBlendMode(JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
        JBMatrix4x4 toClip;
        toClip.Ident();
        toClip.At(0, 0) = 2.0f / size;
        toClip.At(1, 1) = -2.0f / size;
        toClip.At(0, 3) = -1.0f;
        toClip.At(1, 3) = 1.0f;
        state.SetVertexTransformMtx(toClip);
        state.SetPenColorRGBA(0xFFFFFFFFu);
        const float s = static_cast<float>(size);
        const float corners[16] = {0, 0, 0, 1, s, 0, 0, 1, s, s, 0, 1, 0, s, 0, 1};
        const float uvs[8] = {0, v0, 1, v0, 1, v1, 0, v1};
        state.WriteQuad(corners, uvs);
        state.FlushToGPU();
    }
    std::vector<uint8_t> ReadWindow() {
        gfxtest::ReadBack* read = new gfxtest::ReadBack();
        read->Retain();
        gfx->ReadPixels(0, 0, kWin, kWin, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, read, 0);
        std::vector<uint8_t> out = read->bytes;
        read->Release();
        return out;
    }

    // The scenes both backends run; `bottomFirst`: the device reads the
    // bottom row first (OpenGL).
    void Scenes(bool bottomFirst) {
        mgr->OnContextDetected();
        mgr->LogErrors();
        JBStrongPtr<RUDOTexture> png(new RUDOTexture());
        png->SetFilter(JGL_SAMPLE_NEAREST);
        png->InitFromFile(Path("pattern.png").c_str(), RUDOImage::TRUECOLOR, "pattern");
        std::string where;

        // 1. The PNG drawn 1:1 matches the file.
        Begin();
        Target(nullptr, kWin, 0, 0, 0, 1);
        Quad(png, kWin, 0, 1);
        EXPECT_EQ(png->GetState(), STATE_READY_TO_BIND);
        EXPECT_LE(TexGLWorst(ReadWindow(), bottomFirst, pattern, kWin, kWin, 7, &where), 1) << where;

        // 2. Grabs of the window: with flip the top rows come first on both
        // backends; without, the device's own order.
        ASSERT_EQ(Run("fb = RUDOGfxMgr.getFrameBuffer(); whole = RUDOImage.new(); fb:grabCurrentFrame(whole, true)\n"
                      "raw = RUDOImage.new(); fb:grabCurrentFrame(raw, false)\n"
                      "band = RUDOImage.new(); fb:grabCurrentFrameRect(band, 0, 0, 64, 8, true)\n"
                      "bw, bh = band:getSize()"),
                  0);
        lua_getglobal(L, "whole");
        lua_getglobal(L, "raw");
        lua_getglobal(L, "band");
        RUDOLuaState s(L);
        RUDOImage* whole = s.GetLuaObject<RUDOImage>(-3, false);
        RUDOImage* raw = s.GetLuaObject<RUDOImage>(-2, false);
        RUDOImage* band = s.GetLuaObject<RUDOImage>(-1, false);
        ASSERT_TRUE(whole && raw && band);
        EXPECT_EQ(whole->GetColorFormat(), JBColorFormat::RGBA_8888);
        EXPECT_LE(TexGLWorst(TexGLImageBytes(*whole), false, pattern, kWin, kWin, 7, &where), 1) << where;
        EXPECT_LE(TexGLWorst(TexGLImageBytes(*raw), bottomFirst, pattern, kWin, kWin, 7, &where), 1) << where;
        ASSERT_EQ(band->GetWidth(), 64u);
        ASSERT_EQ(band->GetHeight(), 8u);
        EXPECT_LE(TexGLWorst(TexGLImageBytes(*band), false, pattern, kWin, 8, 7, &where), 1) << where;
        lua_pop(L, 3);

        // 3. Render into a 256 x 256 target, then sample it into the window:
        // a target samples as an image texture does on both backends (its top
        // edge at v = 0).
        JBStrongPtr<RUDOFrameBufferTexture> target(new RUDOFrameBufferTexture());
        target->SetFilter(JGL_SAMPLE_NEAREST);
        target->Init(256, 256, JGL_PIXEL_FORMAT_RGBA8, 0, 0);
        Target(target, 256, 0, 0, 0, 1);
        EXPECT_EQ(target->GetState(), STATE_READY_TO_BIND);
        Quad(png, 256, 0, 1);
        Target(nullptr, kWin, 1, 0, 1, 1);
        Quad(target, kWin, 0.0f, 1.0f);
        EXPECT_LE(TexGLWorst(ReadWindow(), bottomFirst, pattern, kWin, kWin, 7, &where), 1) << where;

        // 4. A grey PNG is an alpha image: rendered into a target and
        // grabbed from it, its alpha follows the file's grey.
        JBStrongPtr<RUDOTexture> grey(new RUDOTexture());
        grey->SetFilter(JGL_SAMPLE_NEAREST);
        grey->InitFromFile(Path("grey.png").c_str(), RUDOImage::TRUECOLOR, "grey");
        JBStrongPtr<RUDOFrameBufferTexture> small(new RUDOFrameBufferTexture());
        small->Init(16, 16, JGL_PIXEL_FORMAT_RGBA8, 0, 0);
        Target(small, 16, 0, 0, 0, 0);
        Quad(grey, 16, 0, 1);
        EXPECT_EQ(grey->GetState(), STATE_READY_TO_BIND);
        JBStrongPtr<RUDOImage> got(new RUDOImage());
        EXPECT_TRUE(small->GrabImage(got, 0, 0, 16, 16, true));
        const std::vector<uint8_t> greyBytes = jbtest::ReadFileBytes(Path("grey.grey"));
        std::vector<uint8_t> want(16 * 16 * 4, 0);
        // Blended over (0, 0, 0, 0) with (source alpha, one minus source
        // alpha): the alpha written is a * a.
        for (size_t i = 0; i < greyBytes.size(); ++i)
            want[i * 4 + 3] = static_cast<uint8_t>(greyBytes[i] * greyBytes[i] / 255.0 + 0.5);
        // The target was drawn with y down like the window: grabbed with flip
        // on OpenGL its rows come out top first.
        EXPECT_LE(TexGLWorst(TexGLImageBytes(*got), false, want, 16, 16, 8, &where), 1) << where;

        // 5. A grab of another target in the middle of drawing into the
        // window leaves the window bound for what follows.
        Target(nullptr, kWin, 0, 0, 0, 1);
        EXPECT_TRUE(small->GrabImage(got, 0, 0, 16, 16, true));
        Quad(png, kWin, 0, 1);
        EXPECT_LE(TexGLWorst(ReadWindow(), bottomFirst, pattern, kWin, kWin, 7, &where), 1) << where;
        End();
        EXPECT_EQ(mgr->LogErrors(), 0u);
    }

    JBGfx* gfx = nullptr;
    JBGfxHandle drawState;
    std::vector<uint8_t> pattern;
};

// A program of our own with two outputs, drawn with raw OpenGL into the
// engine's multiple-render-target frame buffer once the state cache bound it.
GLuint TexGLProgram() {
    const char* vs = "#version 330 core\nin vec3 p; void main() { gl_Position = vec4(p, 1.0); }";
    const char* fs =
        "#version 330 core\nuniform vec4 ca; uniform vec4 cb; layout(location = 0) out vec4 a; "
        "layout(location = 1) out vec4 b; void main() { a = ca; b = cb; }";
    auto compile = [](GLenum kind, const char* text) {
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, fs));
    glBindAttribLocation(p, 0, "p");
    glLinkProgram(p);
    return p;
}

}  // namespace

TEST_F(TextureGLTest, OpenGL3) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    SelectBackend(jbtest::GfxBackend::GL3);
    Scenes(true);
}

TEST_F(TextureGLTest, Direct3D10) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    JBGfxDeviceDX10* dx10 = SelectDX10();
    ASSERT_NE(dx10, nullptr);
    BeginCapture();
    Scenes(false);
    dx10->EndFrame();
    std::string log = EndCapture();
    EXPECT_EQ(log.find("Failed compile shader"), std::string::npos) << log;
}

// Two colour textures and a depth-stencil buffer: three triangles, the
// middle one behind the first (the depth test keeps it out), the last in
// front of it over the top half. Each colour texture reads back its own
// colours.
TEST_F(TextureGLTest, MultipleRenderTargetsOpenGL3) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    SelectBackend(jbtest::GfxBackend::GL3);
    DetectContext();
    mgr->LogErrors();
    constexpr int n = 32;
    JBStrongPtr<RUDOColorBufferTexture> c0(new RUDOColorBufferTexture()), c1(new RUDOColorBufferTexture());
    c0->RUDORenderBufferBase::Init(n, n, JGL_PIXEL_FORMAT_RGBA8);
    c1->RUDORenderBufferBase::Init(n, n, JGL_PIXEL_FORMAT_RGBA8);
    JBStrongPtr<RUDORenderBuffer> ds(new RUDORenderBuffer());
    ds->Describe(RUDORenderBufferBase::KIND_DEPTH_STENCIL, n, n, JGL_PIXEL_FORMAT_DEPTH24_STENCIL8);
    JBStrongPtr<RUDOMRTFrameBuffer> mrt(new RUDOMRTFrameBuffer());
    mrt->ReserveColorBuffers(2);
    mrt->SetFrameBufferSize(n, n);
    mrt->SetColorBuffer(0, c0);
    mrt->SetColorBuffer(1, c1);
    mrt->SetSpecialBuffer(RUDOMRTFrameBuffer::SLOT_DEPTH_STENCIL, ds);

    Begin();
    RUDOGfxState& state = mgr->GetGfxState();
    state.SetFrameBuffer(mrt);
    state.ApplyStateChanges();
    ASSERT_EQ(mrt->GetState(), STATE_READY_TO_BIND);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    ASSERT_EQ(GLuint(bound), mrt->GetHandle().GetNativeName());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    GLint depthBits = 0, stencilBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                          &depthBits);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                          &stencilBits);
    EXPECT_EQ(depthBits, 24);
    EXPECT_EQ(stencilBits, 8);

    GLuint program = TexGLProgram(), vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Full screen at z 0; left half at z 0.5 (behind); top half at z -0.5 (in front).
    const float tris[] = {-1,   -1, 0, 3,    -1, 0, -1,    3, 0, -1,    -1, 0.5f, 0,    -1,
                          0.5f, -1, 3, 0.5f, -1, 0, -0.5f, 3, 0, -0.5f, -1, 3,    -0.5f};
    glBufferData(GL_ARRAY_BUFFER, sizeof tris, tris, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glViewport(0, 0, n, n);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glUseProgram(program);
    const GLint ca = glGetUniformLocation(program, "ca"), cb = glGetUniformLocation(program, "cb");
    const float colours[3][2][4] = {
        {{1, 0, 0, 1}, {0, 1, 0, 1}}, {{1, 1, 1, 1}, {1, 1, 1, 1}}, {{0, 0, 1, 1}, {1, 1, 0, 1}}};
    for (int t = 0; t < 3; ++t) {
        glUniform4fv(ca, 1, colours[t][0]);
        glUniform4fv(cb, 1, colours[t][1]);
        glDrawArrays(GL_TRIANGLES, 3 * t, 3);
    }
    glFinish();
    // Each attachment: rows bottom first; the top half (y >= n / 2 from the
    // bottom) took the third triangle, the rest the first.
    for (int k = 0; k < 2; ++k) {
        std::vector<uint8_t> px(n * n * 4);
        glReadBuffer(GL_COLOR_ATTACHMENT0 + k);
        glReadPixels(0, 0, n, n, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int bad = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float* want = colours[y >= n / 2 ? 2 : 0][k];
                for (int c = 0; c < 4; ++c)
                    if (px[size_t((y * n + x) * 4 + c)] != uint8_t(want[c] * 255)) ++bad;
            }
        EXPECT_EQ(bad, 0) << "attachment " << k;
    }
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    glReadBuffer(GL_BACK);
    End();
}

// The 16-bit colour formats on OpenGL: each image's words, read by the
// formats' documented bit layouts (JBColor), must come back from the
// device as those fields scaled to 8 bits. An image of each is drawn into
// a target and grabbed.
TEST_F(TextureGLTest, SixteenBitFormatsOpenGL3) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    SelectBackend(jbtest::GfxBackend::GL3);
    DetectContext();
    mgr->LogErrors();
    constexpr int n = 16;
    // Bit fields (shift, width) of red, green, blue, alpha (width 0: opaque).
    struct Layout {
        uint32_t format;
        int shift[4], bits[4];
    };
    const Layout layouts[] = {
        {JBColorFormat::RGB_565, {11, 5, 0, 0}, {5, 6, 5, 0}},
        {JBColorFormat::RGBA_5551, {0, 5, 10, 15}, {5, 5, 5, 1}},
        {JBColorFormat::RGBA_4444, {12, 8, 4, 0}, {4, 4, 4, 4}},
    };
    Begin();
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.format);
        JBStrongPtr<RUDOImage> image(new RUDOImage());
        image->Init(n, n, l.format, RUDOImage::PIXEL_FMT_TRUECOLOR);
        std::vector<uint8_t> want(n * n * 4);
        for (int y = 0; y < n; ++y) {
            uint16_t* row = static_cast<uint16_t*>(image->GetRowAddrMutable(uint32_t(y)));
            for (int x = 0; x < n; ++x) {
                const uint16_t word = static_cast<uint16_t>((x * 4111 + y * 2039 + 977) * 40503u >> 8);
                row[x] = word;
                for (int c = 0; c < 4; ++c) {
                    const int max = (1 << l.bits[c]) - 1;
                    const int field = l.bits[c] ? (word >> l.shift[c]) & max : 1;
                    want[size_t((y * n + x) * 4 + c)] =
                        static_cast<uint8_t>(l.bits[c] ? field * 255.0 / max + 0.5 : 255);
                }
            }
        }
        JBStrongPtr<RUDOTexture> texture(new RUDOTexture());
        texture->SetFilter(JGL_SAMPLE_NEAREST);
        ASSERT_TRUE(texture->InitFromImage(image, "sixteen", false));
        JBStrongPtr<RUDOFrameBufferTexture> target(new RUDOFrameBufferTexture());
        target->Init(n, n, JGL_PIXEL_FORMAT_RGBA8, 0, 0);
        Target(target, n, 0, 0, 0, 0);
        // Replace what is there: blending would scale by the alpha.
        RUDOGfxState& state = mgr->GetGfxState();
        state.SetBlendMode(JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ZERO);
        state.SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
        state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
        state.SetTexture(texture, 0);
        JBMatrix4x4 toClip;
        toClip.Ident();
        toClip.At(0, 0) = 2.0f / n;
        toClip.At(1, 1) = -2.0f / n;
        toClip.At(0, 3) = -1.0f;
        toClip.At(1, 3) = 1.0f;
        state.SetVertexTransformMtx(toClip);
        state.SetPenColorRGBA(0xFFFFFFFFu);
        const float corners[16] = {0, 0, 0, 1, n, 0, 0, 1, n, n, 0, 1, 0, n, 0, 1};
        const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        state.WriteQuad(corners, uvs);
        state.FlushToGPU();
        JBStrongPtr<RUDOImage> got(new RUDOImage());
        ASSERT_TRUE(target->GrabImage(got, 0, 0, n, n, true));
        std::string where;
        EXPECT_LE(TexGLWorst(TexGLImageBytes(*got), false, want, n, n, 15, &where), 1) << where;
        Target(nullptr, kWin, 0, 0, 0, 1);
    }
    End();
    EXPECT_EQ(mgr->LogErrors(), 0u);
}
