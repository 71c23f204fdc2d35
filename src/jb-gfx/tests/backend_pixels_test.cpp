// Pixel evidence for the OpenGL 3 backend and the Direct3D 10 backend (over
// the OpenGL-backed Direct3D 10 layer), both on one real context under Xvfb:
// each case draws through the command interface, reads the pixels back and
// compares them with an expectation computed here from the inputs (a blend
// formula, a rectangle, a texel), never with the other backend's output.
// Read-backs are compared top row first: the Direct3D 10 backend reads that
// way, the OpenGL rows are turned round.
//
// Sections: the context and the two backends; drawing helpers; blending;
// constant buffers; render targets (orientation, multiple targets, depth
// and stencil, a deleted depth attachment); textures (mipmaps, the mesh
// program); indexed draws; the Direct3D 10 shader linkage.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "d3d10/D3D10GLDevice.h"
#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/tests/JBGfxTestScene.h"
#include "jb-stream/JBCopyOnWrite.h"
#include "testing/JBTestGLWindow.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kWindow = 64;

// ---------------------------------------------------------------------------
// The context and the two backends

struct BackendWorld {
    jbtest::GLWindow gl;
    jbtest::DX10OnWindow layer;
    JBContext* jb = nullptr;
    JBGfxDeviceGL3* gl3 = nullptr;
    JBGfxDeviceDX10* dx10 = nullptr;
    std::string error;
    bool open = false;
};
BackendWorld* gWorld = nullptr;

class PixelsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler driverAllocations;
#endif
        gWorld = new BackendWorld;
        BackendWorld& w = *gWorld;
        if (!jbtest::EnsureDisplay(&w.error)) return;
        if (!w.gl.Open("backend pixels", kWindow, kWindow, &w.error)) return;
        w.jb = JBContextMgr::Create();
        w.gl3 = JBGfxDeviceGL3::Affirm();
        testing::internal::CaptureStdout();
        w.gl3->Init();
        testing::internal::GetCapturedStdout();
        w.dx10 = w.layer.Open(w.gl.window, kWindow, kWindow);
        if (!w.dx10) {
            w.error = "no Direct3D 10 layer device";
            return;
        }
        w.open = true;
    }
    void TearDown() override {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler driverAllocations;
#endif
        BackendWorld& w = *gWorld;
        if (w.jb) JBContextMgr::Delete(w.jb);
        JBContextMgr::SetCurrent(nullptr);
        w.layer.Release();
        w.gl.Close();
        delete gWorld;
        gWorld = nullptr;
    }
};

const ::testing::Environment* const kPixelsEnvironment =
    ::testing::AddGlobalTestEnvironment(new PixelsEnvironment);

enum Backend { GL3, DX10 };

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == GL3 ? "GL3" : "DX10";
}

struct RGBA {
    int r, g, b, a;
};

// A read-back, top row first.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    RGBA At(int x, int y) const {
        const uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

::testing::AssertionResult Near(const RGBA& got, const RGBA& want, int tolerance, bool alpha = true) {
    int worst = std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b),
                          alpha ? std::abs(got.a - want.a) : 0});
    if (worst <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.r << "," << got.g << "," << got.b << "," << got.a
                                         << " want " << want.r << "," << want.g << "," << want.b << "," << want.a;
}

// The NDC box of the pixel rectangle [x0, x1) x [y0, y1) of a target of
// size n, y counted from the top (pixel edges sit on integers, so no pixel
// centre is on an edge).
struct Box {
    float left, right, top, bottom;
};
Box PixelBox(int n, int x0, int y0, int x1, int y1) {
    auto nx = [n](int x) { return -1.0f + 2.0f * static_cast<float>(x) / static_cast<float>(n); };
    auto ny = [n](int y) { return 1.0f - 2.0f * static_cast<float>(y) / static_cast<float>(n); };
    return {nx(x0), nx(x1), ny(y0), ny(y1)};
}

// ---------------------------------------------------------------------------
// Drawing helpers

class BackendPixels : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (!gWorld || !gWorld->open) GTEST_SKIP() << "no context: " << (gWorld ? gWorld->error : "");
#if defined(__SANITIZE_ADDRESS__)
        // The software driver keeps blocks the leak checker cannot unwind.
        mNoLeakCheck.reset(new __lsan::ScopedDisabler);
#endif
        // Other tests of the program make and drop contexts of their own.
        SDL_GL_MakeCurrent(gWorld->gl.window, gWorld->gl.glContext);
        JBContextMgr::SetCurrent(gWorld->jb);
        dx = GetParam() == DX10;
        dev = dx ? static_cast<JBGfxDevice*>(gWorld->dx10) : static_cast<JBGfxDevice*>(gWorld->gl3);
        g.reset(dev->CreateImmediate());
        // The two backends take turns on one context.
        if (dx) D3D10GLDeviceStateLost(gWorld->layer.d3d);
        else ResetGLState();
    }
    void TearDown() override {
        if (!g) return;
        for (JBGfxHandle& h : keep) g->Delete(h.Resource());
        keep.clear();
        if (dx) gWorld->dx10->EndFrame();
        g.reset();
        mNoLeakCheck.reset();
    }
    // What the OpenGL 3 backend inherits from the layer's draws in the one
    // context: the backend sets what it uses, but not everything the layer
    // leaves (samplers, per-target masks, depth clamping, winding).
    static void ResetGLState() {
        for (GLuint unit = 0; unit < 16; ++unit) glBindSampler(unit, 0);
        for (GLuint i = 0; i < 8; ++i) {
            glDisablei(GL_BLEND, i);
            glColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        glDisable(GL_DEPTH_CLAMP);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glDepthRange(0.0, 1.0);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glBlendEquation(GL_FUNC_ADD);
        glActiveTexture(GL_TEXTURE0);
    }

    JBGfxResource& Keep(JBGfxHandle h) {
        keep.push_back(std::move(h));
        return keep.back().Resource();
    }

    // Starts drawing into the target (the window for an empty one) of that
    // size, from a known state: no blending, depth, stencil or scissor.
    void Begin(JBGfxResource& target, int width, int height) {
        g->ResetState();
        g->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW_READ, target);
        bound = &target;
        g->Viewport(0, 0, width, height);
        g->Disable(JGL_PIPELINE_BLEND);
        g->Disable(JGL_PIPELINE_DEPTH);
        g->Disable(JGL_PIPELINE_STENCIL);
        g->Disable(JGL_PIPELINE_SCISSOR);
        g->ColorMask(true, true, true, true);
        g->DepthMask(true);
    }
    void Clear(float r, float gr, float b, float a, uint32_t flags = JBGFX_CLEAR_COLOR) {
        g->ClearColor(r, gr, b, a);
        g->Clear(flags);
    }

    // A program of the two sources, or the device's built-in of that kind;
    // what linking printed goes to log.
    JBGfxResource& Program(const std::string& vs, const std::string& ps, bool withUv) {
        testing::internal::CaptureStdout();
        JBGfxResource& program = jbtest::SceneProgramFrom(*g, *dev, vs, ps, withUv, keep);
        log = testing::internal::GetCapturedStdout();
        return program;
    }
    JBGfxResource& Builtin(uint32_t kind, bool withUv) {
        std::string vs, ps;
        dev->GetBuiltinShaderSource(kind, vs, ps);
        JBGfxResource& program = Program(vs, ps, withUv);
        EXPECT_EQ(log.find("Failed"), std::string::npos) << "kind " << kind << ": " << log;
        return program;
    }

    // A quad over the box at depth z, each vertex of that colour, uv 0,0 at
    // the top left; two triangles, or four corners for indexed draws.
    static std::vector<jbtest::SceneVertex> Quad(const Box& b, RGBA c, float z = 0.0f) {
        auto v = [&](float x, float y, float u, float w) {
            return jbtest::SceneVertex{x, y, z, 1, u, w, static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                                       static_cast<uint8_t>(c.b), static_cast<uint8_t>(c.a)};
        };
        jbtest::SceneVertex tl = v(b.left, b.top, 0, 0), tr = v(b.right, b.top, 1, 0);
        jbtest::SceneVertex bl = v(b.left, b.bottom, 0, 1), br = v(b.right, b.bottom, 1, 1);
        return {bl, br, tr, bl, tr, tl};
    }

    // Uploads the vertices into a new buffer of a new vertex array (left
    // bound) and points the attributes at it (position, uv when asked for,
    // colour). The buffer is padded with zero bytes to `padTo`.
    JBGfxResource& Vertices(const std::vector<jbtest::SceneVertex>& vertices, bool withUv,
                            JGLEnum usage = JGL_BUFFER_USAGE_STATIC_DRAW, size_t padTo = 0) {
        std::vector<uint8_t> bytes;
        for (const jbtest::SceneVertex& v : vertices) {
            jbtest::ScenePut(bytes, &v.x, 16);
            if (withUv) jbtest::ScenePut(bytes, &v.u, 8);
            jbtest::ScenePut(bytes, &v.r, 4);
        }
        int32_t stride = withUv ? 28 : 20;
        bytes.resize(std::max(bytes.size(), padTo), 0);
        jbtest::SceneBytes data(bytes);
        JBGfxBufferDesc bd;
        bd.usage = usage;
        JBGfxResource& vbo = Keep(g->CreateBuffer(bd));
        JBGfxResource& vao = Keep(g->CreateVertexArray(JBGfxVertexArrayDesc()));
        g->BindVertexArray(vao);
        g->BindBuffer(JGL_BUFFER_TARGET_ARRAY, vbo);
        g->BufferData(vbo, bytes.size(), &data, 0, usage);
        uint32_t i = 0;
        g->VertexAttribPointer(i++, 4, JGL_TYPE_FLOAT, false, stride, nullptr, 0);
        if (withUv) g->VertexAttribPointer(i++, 2, JGL_TYPE_FLOAT, false, stride, nullptr, 16);
        g->VertexAttribPointer(i++, 4, JGL_TYPE_UNSIGNED_BYTE, true, stride, nullptr, withUv ? 24 : 16);
        for (uint32_t k = 0; k < i; ++k) g->EnableVertexAttribArray(k);
        return vao;
    }

    // A new draw state for the next draw: the Direct3D 10 backend snapshots
    // the state a draw state is first drawn with.
    void FreshDrawState() { g->SetDrawState(Keep(g->CreateDrawState(JBGfxStateDesc()))); }

    void DrawQuad(JBGfxResource& program, const Box& box, RGBA colour, bool withUv, float z = 0.0f) {
        Vertices(Quad(box, colour, z), withUv);
        g->UseProgram(program);
        FreshDrawState();
        g->DrawArrays(JGL_PRIM_TRIANGLES, 0, 6);
    }

    // An RGBA texture of those texels (level after level) and filters.
    JBGfxResource& Texture(int width, int height, const std::vector<uint8_t>& texels, uint32_t extraLevels = 0,
                           JGLEnum minFilter = JGL_SAMPLE_NEAREST) {
        JBGfxTextureDesc td;
        td.width = static_cast<uint32_t>(width);
        td.height = static_cast<uint32_t>(height);
        td.internalFormat = JGL_PIXEL_FORMAT_RGBA;
        td.minFilter = minFilter;
        td.magFilter = JGL_SAMPLE_NEAREST;
        td.extraLevels = extraLevels;
        JBGfxResource& tex = Keep(g->CreateTexture(td));
        jbtest::SceneBytes data(texels);
        g->ActiveTexture(0);
        g->BindTexture(tex);
        g->AllocateTexture(tex, &data, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE);
        g->TexParameteri(JGL_TEXTURE_MIN_FILTER, minFilter);
        g->TexParameteri(JGL_TEXTURE_MAG_FILTER, JGL_SAMPLE_NEAREST);
        return tex;
    }

    // A colour texture of that size to render into, attached at the slot of
    // the frame buffer.
    JBGfxResource& TargetTexture(JBGfxResource& framebuffer, int size, JGLEnum attachment) {
        JBGfxTextureDesc td;
        td.width = td.height = static_cast<uint32_t>(size);
        td.internalFormat = JGL_PIXEL_FORMAT_RGBA;
        td.renderTarget = 1;
        JBGfxResource& tex = Keep(g->CreateTexture(td));
        g->ActiveTexture(0);
        g->BindTexture(tex);
        g->AllocateTexture(tex, nullptr, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE);
        g->TexParameteri(JGL_TEXTURE_MIN_FILTER, JGL_SAMPLE_NEAREST);
        g->TexParameteri(JGL_TEXTURE_MAG_FILTER, JGL_SAMPLE_NEAREST);
        g->FramebufferTexture2D(framebuffer, attachment, tex, 0);
        return tex;
    }
    JBGfxResource& Framebuffer(int size) {
        JBGfxFramebufferDesc fd;
        fd.width = fd.height = static_cast<uint32_t>(size);
        return Keep(g->CreateFramebuffer(fd));
    }
    // A depth and stencil render buffer of that size.
    JBGfxResource& DepthStencil(int size) {
        JBGfxRenderbufferDesc rd;
        rd.usage = JGL_RENDERBUFFER_DEPTH_STENCIL;
        rd.width = rd.height = static_cast<uint32_t>(size);
        rd.internalFormat = JGL_PIXEL_FORMAT_DEPTH24_STENCIL8;
        JBGfxResource& rb = Keep(g->CreateRenderbuffer(rd));
        g->BindRenderbuffer(rb);
        g->RenderbufferStorage(JGL_PIXEL_FORMAT_DEPTH24_STENCIL8, size, size);
        return rb;
    }

    // The current target's pixels, top row first.
    Image Read(int width, int height) {
        jbtest::ScenePixels* pixels = new jbtest::ScenePixels();
        pixels->Retain();
        g->ReadPixels(0, 0, width, height, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, pixels, 0);
        Image image;
        image.width = width;
        image.height = height;
        image.bytes = pixels->bytes;
        pixels->Release();
        image.bytes.resize(static_cast<size_t>(width) * height * 4);
        if (!dev->ReadsTopRowFirst(*bound)) {  // OpenGL reads its window bottom row first
            std::vector<uint8_t> flipped(image.bytes.size());
            size_t row = static_cast<size_t>(width) * 4;
            for (int y = 0; y < height; ++y)
                std::memcpy(&flipped[y * row], &image.bytes[(height - 1 - y) * row], row);
            image.bytes.swap(flipped);
        }
        return image;
    }

    // Every pixel inside the rectangle has the colour, every one outside the
    // other; the number of pixels that do not.
    static int Mismatches(const Image& image, int x0, int y0, int x1, int y1, RGBA inside, RGBA outside,
                          int tolerance = 1) {
        int bad = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                if (!Near(image.At(x, y), in ? inside : outside, tolerance, false)) ++bad;
            }
        return bad;
    }

    // A uniform buffer at binding 1 with those bytes, and the program's
    // block of that name bound to it (the OpenGL backend binds blocks by
    // index; the Direct3D 10 shaders name register b1 themselves).
    void UniformBlock(JBGfxResource& program, const char* block, const std::vector<float>& values, JGLEnum usage) {
        struct IndexListener : JBGfxListener {
            uint32_t index = 0xFFFFFFFFu;
            void OnUniformBlockIndex(uint32_t i, uintptr_t) override { index = i; }
        };
        IndexListener* listener = new IndexListener();
        listener->Retain();
        g->GetUniformBlockIndex(program, block, listener, 0);
        if (!dx) {
            EXPECT_NE(listener->index, 0xFFFFFFFFu) << block;
            g->UniformBlockBinding(program, listener->index, 1);
        }
        listener->Release();
        std::vector<uint8_t> bytes(256, 0);
        std::memcpy(bytes.data(), values.data(), values.size() * sizeof(float));
        jbtest::SceneBytes data(bytes);
        JBGfxBufferDesc bd;
        bd.target = JGL_BUFFER_TARGET_UNIFORM;
        bd.usage = usage;
        JBGfxResource& ubo = Keep(g->CreateBuffer(bd));
        g->BindBuffer(JGL_BUFFER_TARGET_UNIFORM, ubo);
        g->BufferData(ubo, bytes.size(), &data, 0, usage);
        g->BindBufferRange(JGL_BUFFER_TARGET_UNIFORM, 1, ubo, 0, bytes.size());
    }

    bool dx = false;
    JBGfxDevice* dev = nullptr;
    std::unique_ptr<JBGfx> g;
    std::vector<JBGfxHandle> keep;
    std::string log;
    JBGfxResource* bound = &JBGfxResource::EMPTY;  // what Begin bound
#if defined(__SANITIZE_ADDRESS__)
    std::unique_ptr<__lsan::ScopedDisabler> mNoLeakCheck;
#else
    std::unique_ptr<int> mNoLeakCheck;
#endif
};

INSTANTIATE_TEST_SUITE_P(Backends, BackendPixels, ::testing::Values(GL3, DX10), BackendName);

int Byte(double v) { return static_cast<int>(std::lround(std::min(1.0, std::max(0.0, v)) * 255.0)); }

// ---------------------------------------------------------------------------
// Blending

// A solid quad of the source colour over a cleared destination, for each
// blend equation and a few factor pairs: the centre pixel follows the
// blend formula.
TEST_P(BackendPixels, EachBlendModeFollowsItsFormula) {
    const double dst[4] = {0.2, 0.4, 0.8, 1.0};
    const RGBA src = {255, 102, 51, 128};
    const double s[4] = {src.r / 255.0, src.g / 255.0, src.b / 255.0, src.a / 255.0};
    struct Case {
        const char* name;
        JGLEnum mode, sourceFactor, destinationFactor;
    } cases[] = {
        {"alpha", JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA},
        {"additive", JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE},
        {"multiply", JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_DST_COLOR, JGL_BLEND_FACTOR_ZERO},
        {"premultiplied", JGL_BLEND_MODE_ADD, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA},
        {"subtract", JGL_BLEND_MODE_SUBTRACT, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE},
        {"reverse subtract", JGL_BLEND_MODE_REVERSE_SUBTRACT, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE},
        {"min", JGL_BLEND_MODE_MIN, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE},
        {"max", JGL_BLEND_MODE_MAX, JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE},
    };
    JBGfxResource& solid = Builtin(5, false);
    for (const Case& c : cases) {
        Begin(JBGfxResource::EMPTY, kWindow, kWindow);
        Clear(static_cast<float>(dst[0]), static_cast<float>(dst[1]), static_cast<float>(dst[2]),
              static_cast<float>(dst[3]));
        g->Enable(JGL_PIPELINE_BLEND);
        g->BlendMode(c.mode);
        g->BlendFunc(c.sourceFactor, c.destinationFactor);
        DrawQuad(solid, PixelBox(kWindow, 16, 16, 48, 48), src, false);
        g->BlendMode(JGL_BLEND_MODE_ADD);
        Image image = Read(kWindow, kWindow);
        auto factor = [&](JGLEnum f, int channel) {
            switch (f) {
                case JGL_BLEND_FACTOR_ONE: return 1.0;
                case JGL_BLEND_FACTOR_ZERO: return 0.0;
                case JGL_BLEND_FACTOR_SRC_ALPHA: return s[3];
                case JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA: return 1.0 - s[3];
                case JGL_BLEND_FACTOR_DST_COLOR: return channel == 3 ? dst[3] : dst[channel];
                default: return -1.0;
            }
        };
        double out[4];
        for (int ch = 0; ch < 4; ++ch) {
            double a = s[ch] * factor(c.sourceFactor, ch), b = dst[ch] * factor(c.destinationFactor, ch);
            switch (c.mode) {
                case JGL_BLEND_MODE_SUBTRACT: out[ch] = a - b; break;
                case JGL_BLEND_MODE_REVERSE_SUBTRACT: out[ch] = b - a; break;
                case JGL_BLEND_MODE_MIN: out[ch] = std::min(s[ch], dst[ch]); break;
                case JGL_BLEND_MODE_MAX: out[ch] = std::max(s[ch], dst[ch]); break;
                default: out[ch] = a + b; break;
            }
        }
        RGBA want = {Byte(out[0]), Byte(out[1]), Byte(out[2]), Byte(out[3])};
        EXPECT_TRUE(Near(image.At(32, 32), want, 2, false)) << c.name;
        RGBA cleared = {Byte(dst[0]), Byte(dst[1]), Byte(dst[2]), Byte(dst[3])};
        EXPECT_TRUE(Near(image.At(4, 4), cleared, 1, false)) << c.name << " outside the quad";
    }
}

// ---------------------------------------------------------------------------
// Constant buffers

// The snapping program's block (two floats) from a buffer of its own, and
// the line program's block (a matrix and a colour) from a streamed one.
TEST_P(BackendPixels, EachConstantBufferKindReachesItsProgram) {
    // Snapping to quarters: corners at +-0.3 land on +-0.25, pixels 24-40.
    JBGfxResource& snapping = Builtin(1, true);
    JBGfxResource& white = Texture(1, 1, {255, 255, 255, 255});
    Begin(JBGfxResource::EMPTY, kWindow, kWindow);
    Clear(0, 0, 0, 1);
    UniformBlock(snapping, "Snap", {4.0f, 4.0f}, JGL_BUFFER_USAGE_STATIC_DRAW);
    g->ActiveTexture(0);
    g->BindTexture(white);
    DrawQuad(snapping, Box{-0.3f, 0.3f, 0.3f, -0.3f}, {200, 100, 50, 255}, true);
    Image snapped = Read(kWindow, kWindow);
    EXPECT_EQ(Mismatches(snapped, 24, 24, 40, 40, {200, 100, 50, 255}, {0, 0, 0, 255}), 0);

    // Scaled by a half, moved right by a quarter, coloured by the block.
    JBGfxResource& line3d = Builtin(6, false);
    Begin(JBGfxResource::EMPTY, kWindow, kWindow);
    Clear(0, 0, 0, 1);
    std::vector<float> block = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.25f, 0, 0, 1,  // transform
                                1.0f, 0.5f, 0.25f, 1.0f};                                 // ucolor
    UniformBlock(line3d, "Main", block, JGL_BUFFER_USAGE_STREAM_DRAW);
    DrawQuad(line3d, Box{-1, 1, 1, -1}, {255, 255, 255, 255}, false);
    Image moved = Read(kWindow, kWindow);
    // x from -0.25 to 0.75 (pixels 24-56), y from -0.5 to 0.5 (pixels 16-48).
    EXPECT_EQ(Mismatches(moved, 24, 16, 56, 48, {255, 128, 64, 255}, {0, 0, 0, 255}), 0);
}

// ---------------------------------------------------------------------------
// Render targets

// An asymmetric picture drawn into a texture: read back from the texture's
// frame buffer it has its top row first on both backends; sampled onto the
// window with v = 0 at the top it shows upright on both (a target's row 0
// is its top row, as an image texture's is).
TEST_P(BackendPixels, RenderToTextureKeepsItsOrientation) {
    constexpr int n = 32;
    JBGfxResource& fb = Framebuffer(n);
    JBGfxResource& target = TargetTexture(fb, n, JGL_FRAMEBUFFER_ATTACHMENT_COLOR0);
    JBGfxResource& solid = Builtin(5, false);
    Begin(fb, n, n);
    Clear(0, 0, 0, 1);
    const RGBA red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, black = {0, 0, 0, 255};
    DrawQuad(solid, PixelBox(n, 0, 0, 16, 16), red, false);      // the top-left quarter
    DrawQuad(solid, PixelBox(n, 24, 4, 28, 8), green, false);    // a small mark at the top right
    Image drawn = Read(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            RGBA want = x < 16 && y < 16 ? red : x >= 24 && x < 28 && y >= 4 && y < 8 ? green : black;
            ASSERT_TRUE(Near(drawn.At(x, y), want, 0)) << "target pixel " << x << "," << y;
        }

    // Sampled 1:1 onto the window's top-left 32 x 32 pixels.
    JBGfxResource& texOnly = Builtin(2, true);
    Begin(JBGfxResource::EMPTY, kWindow, kWindow);
    Clear(0, 0, 1, 1);
    g->ActiveTexture(0);
    g->BindTexture(target);
    DrawQuad(texOnly, PixelBox(kWindow, 0, 0, n, n), {255, 255, 255, 255}, true);
    Image shown = Read(kWindow, kWindow);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            RGBA want = drawn.At(x, y);  // the texel row v = (y + 0.5) / n samples
            ASSERT_TRUE(Near(shown.At(x, y), want, 0, false)) << "window pixel " << x << "," << y;
        }
}

// Two colour targets written by one draw, each blended on its own: the
// pixel shader's first output lands in the first, its second in the second.
TEST_P(BackendPixels, MultipleRenderTargetsEachTakeTheirOutput) {
    constexpr int n = 16;
    const char* vs = dx ? "struct VSInput { float4 position:POSITION; float4 color:COLOR0; }; struct PSInput { "
                          "float4 colorVarying:TEXCOORD0; float4 pos:SV_Position; }; PSInput main ( VSInput input ) "
                          "{ PSInput o; o.pos = input.position; o.colorVarying = input.color; return o; }"
                        : "in vec4 position; in vec4 color; out vec4 colorVarying; void main () { gl_Position = "
                          "position; colorVarying = color; }";
    const char* ps = dx ? "struct PSInput { float4 colorVarying:TEXCOORD0; }; struct PSOutput { float4 "
                          "first:SV_Target0; float4 second:SV_Target1; }; PSOutput main ( PSInput input ) { "
                          "PSOutput o; o.first = input.colorVarying; o.second = float4 ( 0.0, 1.0, 0.0, 0.5 ); "
                          "return o; }"
                        : "in vec4 colorVarying; layout(location = 0) out vec4 first; layout(location = 1) out vec4 "
                          "second; void main () { first = colorVarying; second = vec4 ( 0.0, 1.0, 0.0, 0.5 ); }";
    JBGfxResource& program = Program(vs, ps, false);
    EXPECT_EQ(log.find("Failed"), std::string::npos) << log;
    JBGfxResource& fb = Framebuffer(n);
    JBGfxResource& first = TargetTexture(fb, n, JGL_FRAMEBUFFER_ATTACHMENT_COLOR0);
    JBGfxResource& second = TargetTexture(fb, n, JGL_FRAMEBUFFER_ATTACHMENT_COLOR1);
    const JGLEnum both[2] = {JGL_FRAMEBUFFER_ATTACHMENT_COLOR0, JGL_FRAMEBUFFER_ATTACHMENT_COLOR1};
    Begin(fb, n, n);
    g->DrawBuffers(fb, both, 2);
    Clear(0, 0, 1, 1);
    g->Enable(JGL_PIPELINE_BLEND);
    g->BlendFunc(JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    DrawQuad(program, PixelBox(n, 4, 4, 12, 12), {255, 0, 0, 128}, false);
    g->Disable(JGL_PIPELINE_BLEND);

    // Each target read back through a frame buffer of its own.
    const RGBA blue = {0, 0, 255, 255};
    const RGBA wantFirst = {Byte(128 / 255.0), 0, Byte(1.0 - 128 / 255.0), 255};
    const RGBA wantSecond = {0, Byte(0.5), Byte(0.5), 255};
    for (auto [texture, want] : {std::pair<JBGfxResource*, RGBA>{&first, wantFirst}, {&second, wantSecond}}) {
        JBGfxResource& single = Framebuffer(n);
        g->FramebufferTexture2D(single, JGL_FRAMEBUFFER_ATTACHMENT_COLOR0, *texture, 0);
        Begin(single, n, n);
        Image image = Read(n, n);
        EXPECT_EQ(Mismatches(image, 4, 4, 12, 12, want, blue, 2), 0) << (texture == &first ? "first" : "second");
    }
}

// Depth: a far quad behind a near one stays hidden where they overlap, a
// nearer one drawn last shows. Stencil: a quad marks the stencil with the
// colour writes off, a full-target quad then shows only where it is marked.
TEST_P(BackendPixels, DepthAndStencilTestsDecideWhatShows) {
    constexpr int n = 32;
    JBGfxResource& fb = Framebuffer(n);
    TargetTexture(fb, n, JGL_FRAMEBUFFER_ATTACHMENT_COLOR0);
    JBGfxResource& depth = DepthStencil(n);
    g->FramebufferRenderbuffer(fb, JGL_FRAMEBUFFER_ATTACHMENT_DEPTH_STENCIL, depth);
    JBGfxResource& solid = Builtin(5, false);
    const RGBA red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255}, black = {0, 0, 0, 255};

    Begin(fb, n, n);
    Clear(0, 0, 0, 1, JBGFX_CLEAR_COLOR | JBGFX_CLEAR_DEPTH | JBGFX_CLEAR_STENCIL);
    g->Enable(JGL_PIPELINE_DEPTH);
    g->DepthFunc(JGL_DEPTH_LESS);
    DrawQuad(solid, PixelBox(n, 4, 4, 20, 20), red, false, 0.5f);
    DrawQuad(solid, PixelBox(n, 12, 12, 28, 28), green, false, 0.8f);  // behind red
    DrawQuad(solid, PixelBox(n, 16, 0, 32, 8), blue, false, 0.2f);     // in front of red
    g->Disable(JGL_PIPELINE_DEPTH);
    Image depthImage = Read(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            bool inRed = x >= 4 && x < 20 && y >= 4 && y < 20, inGreen = x >= 12 && x < 28 && y >= 12 && y < 28;
            bool inBlue = x >= 16 && y < 8;
            RGBA want = inBlue ? blue : inRed ? red : inGreen ? green : black;
            ASSERT_TRUE(Near(depthImage.At(x, y), want, 0)) << "depth pixel " << x << "," << y;
        }

    Begin(fb, n, n);
    Clear(0, 0, 0, 1, JBGFX_CLEAR_COLOR | JBGFX_CLEAR_STENCIL);
    g->Enable(JGL_PIPELINE_STENCIL);
    g->StencilMask(0xFF);
    g->StencilFunc(JGL_STENCIL_ALWAYS, 1, 0xFF);
    g->StencilOp(JGL_STENCIL_OP_KEEP, JGL_STENCIL_OP_KEEP, JGL_STENCIL_OP_REPLACE);
    g->ColorMask(false, false, false, false);
    DrawQuad(solid, PixelBox(n, 8, 2, 24, 10), red, false);
    g->ColorMask(true, true, true, true);
    g->StencilFunc(JGL_STENCIL_EQUAL, 1, 0xFF);
    g->StencilOp(JGL_STENCIL_OP_KEEP, JGL_STENCIL_OP_KEEP, JGL_STENCIL_OP_KEEP);
    DrawQuad(solid, PixelBox(n, 0, 0, n, n), green, false);
    g->Disable(JGL_PIPELINE_STENCIL);
    EXPECT_EQ(Mismatches(Read(n, n), 8, 2, 24, 10, green, black, 0), 0);
}

// A frame buffer keeps its depth attachment when the render buffer's record
// is deleted first: binding and depth-testing with it afterwards still work
// (and read no freed memory).
TEST_P(BackendPixels, DeletedDepthAttachmentStaysWithItsFramebuffer) {
    constexpr int n = 16;
    JBGfxResource& fb = Framebuffer(n);
    TargetTexture(fb, n, JGL_FRAMEBUFFER_ATTACHMENT_COLOR0);
    JBGfxRenderbufferDesc rd;
    rd.usage = JGL_RENDERBUFFER_DEPTH_STENCIL;
    rd.width = rd.height = n;
    rd.internalFormat = JGL_PIXEL_FORMAT_DEPTH24_STENCIL8;
    JBGfxHandle depth = g->CreateRenderbuffer(rd);
    g->BindRenderbuffer(depth.Resource());
    g->RenderbufferStorage(JGL_PIXEL_FORMAT_DEPTH24_STENCIL8, n, n);
    g->FramebufferRenderbuffer(fb, JGL_FRAMEBUFFER_ATTACHMENT_DEPTH_STENCIL, depth.Resource());
    g->BindRenderbuffer(JBGfxResource::EMPTY);
    g->Delete(depth.Resource());
    // Objects made after the deletion may take the freed memory.
    JBGfxResource& filler = DepthStencil(n);
    (void)filler;

    JBGfxResource& solid = Builtin(5, false);
    Begin(fb, n, n);
    Clear(0, 0, 0, 1, JBGFX_CLEAR_COLOR | JBGFX_CLEAR_DEPTH);
    g->Enable(JGL_PIPELINE_DEPTH);
    g->DepthFunc(JGL_DEPTH_LESS);
    DrawQuad(solid, PixelBox(n, 0, 0, 8, n), {255, 0, 0, 255}, false, 0.3f);
    DrawQuad(solid, PixelBox(n, 0, 0, n, n), {0, 255, 0, 255}, false, 0.6f);  // hidden on the left half
    g->Disable(JGL_PIPELINE_DEPTH);
    EXPECT_EQ(Mismatches(Read(n, n), 0, 0, 8, n, {255, 0, 0, 255}, {0, 255, 0, 255}, 0), 0);
}

// ---------------------------------------------------------------------------
// Textures

// An 8 x 8 texture with four levels, each of its own colour, drawn at 8, 4,
// 2 and 1 pixels square with nearest-level sampling: each size shows the
// level of that size.
TEST_P(BackendPixels, MipmappedMinificationSamplesEachLevel) {
    const RGBA colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    std::vector<uint8_t> texels;
    for (int level = 0; level < 4; ++level) {
        int side = 8 >> level;
        for (int i = 0; i < side * side; ++i)
            for (int c : {colours[level].r, colours[level].g, colours[level].b, colours[level].a})
                texels.push_back(static_cast<uint8_t>(c));
    }
    JBGfxResource& texture = Texture(8, 8, texels, 3, JGL_SAMPLE_NEAREST_MIPMAP_NEAREST);
    JBGfxResource& texOnly = Builtin(2, true);
    Begin(JBGfxResource::EMPTY, kWindow, kWindow);
    Clear(0, 0, 0, 1);
    g->ActiveTexture(0);
    g->BindTexture(texture);
    const int at[4] = {4, 20, 32, 44};
    for (int level = 0; level < 4; ++level) {
        int side = 8 >> level;
        DrawQuad(texOnly, PixelBox(kWindow, at[level], 8, at[level] + side, 8 + side), {255, 255, 255, 255}, true);
    }
    Image image = Read(kWindow, kWindow);
    for (int level = 0; level < 4; ++level) {
        int side = 8 >> level;
        EXPECT_TRUE(Near(image.At(at[level] + side / 2, 8 + side / 2), colours[level], 0, false)) << "level " << level;
    }
}

// The mesh program multiplies the texture's sample by the vertex colour
// and the block's colour on every backend.
TEST_P(BackendPixels, MeshProgramMultipliesItsTexture) {
    JBGfxResource& mesh = Builtin(7, true);
    // 2 x 2: red, green / blue, white; nearest, so each quarter shows one texel.
    JBGfxResource& texture = Texture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    Begin(JBGfxResource::EMPTY, kWindow, kWindow);
    Clear(0, 0, 0, 1);
    std::vector<float> block = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5f, 1.0f, 1.0f, 1.0f};
    UniformBlock(mesh, "Main", block, JGL_BUFFER_USAGE_STATIC_DRAW);
    g->ActiveTexture(0);
    g->BindTexture(texture);
    DrawQuad(mesh, PixelBox(kWindow, 16, 16, 48, 48), {255, 255, 128, 255}, true);
    Image image = Read(kWindow, kWindow);
    // texel × vertex colour (1, 1, 128/255) × block colour (0.5, 1, 1)
    auto want = [](RGBA t) { return RGBA{Byte(t.r / 255.0 * 0.5), t.g, Byte(t.b / 255.0 * 128 / 255.0), 255}; };
    EXPECT_TRUE(Near(image.At(24, 24), want({255, 0, 0, 255}), 1, false));
    EXPECT_TRUE(Near(image.At(40, 24), want({0, 255, 0, 255}), 1, false));
    EXPECT_TRUE(Near(image.At(24, 40), want({0, 0, 255, 255}), 1, false));
    EXPECT_TRUE(Near(image.At(40, 40), want({255, 255, 255, 255}), 1, false));
}

// ---------------------------------------------------------------------------
// Indexed draws

// Four corners and six indices, as 16-bit and as 32-bit indices, the
// second from an offset into the index buffer.
TEST_P(BackendPixels, IndexedDrawsCoverTheirQuad) {
    JBGfxResource& solid = Builtin(5, false);
    for (bool wide : {false, true}) {
        Begin(JBGfxResource::EMPTY, kWindow, kWindow);
        Clear(0, 0, 0, 1);
        std::vector<jbtest::SceneVertex> quad = Quad(PixelBox(kWindow, 8, 40, 24, 60), {10, 200, 30, 255});
        // Quad gives bl, br, tr, bl, tr, tl: the corners are 0, 1, 2, 5.
        Vertices({quad[0], quad[1], quad[2], quad[5]}, false);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        std::vector<uint8_t> bytes(wide ? 8 : 4, 0xEE);  // a leading pad the draw skips
        for (uint32_t i : indices) {
            if (wide) jbtest::ScenePut(bytes, &i, 4);
            uint16_t s = static_cast<uint16_t>(i);
            if (!wide) jbtest::ScenePut(bytes, &s, 2);
        }
        jbtest::SceneBytes data(bytes);
        JBGfxBufferDesc bd;
        bd.target = JGL_BUFFER_TARGET_ELEMENT_ARRAY;
        JBGfxResource& ibo = Keep(g->CreateBuffer(bd));
        g->BindBuffer(JGL_BUFFER_TARGET_ELEMENT_ARRAY, ibo);
        g->BufferData(ibo, bytes.size(), &data, 0, JGL_BUFFER_USAGE_STATIC_DRAW);
        g->UseProgram(solid);
        FreshDrawState();
        g->DrawElements(JGL_PRIM_TRIANGLES, 6, wide ? JGL_TYPE_UNSIGNED_INT : JGL_TYPE_UNSIGNED_SHORT, nullptr,
                        wide ? 8 : 4);
        EXPECT_EQ(Mismatches(Read(kWindow, kWindow), 8, 40, 24, 60, {10, 200, 30, 255}, {0, 0, 0, 255}), 0)
            << (wide ? "32-bit" : "16-bit");
    }
}

// Quads streamed one after another through one buffer and one vertex array,
// as the vertex cache sends its batches: each draw must read its own
// vertices wherever in the stream they landed. Eight vertices of 20 bytes
// (two unused) leave the next batch a whole number of vertices further on;
// six (120 bytes, aligned on to 128) do not; the last batch is indexed,
// its indices streamed too.
TEST_P(BackendPixels, StreamedBatchesEachDrawTheirOwnVertices) {
    JBGfxResource& solid = Builtin(5, false);
    Begin(JBGfxResource::EMPTY, kWindow, kWindow);
    Clear(0, 0, 0, 1);
    struct Batch {
        int x0, y0, x1, y1;
        RGBA colour;
        bool padded, indexed;
    };
    const Batch batches[] = {{4, 4, 20, 20, {250, 0, 0, 255}, true, false},
                             {24, 4, 40, 20, {0, 250, 0, 255}, true, false},
                             {44, 4, 60, 20, {0, 0, 250, 255}, false, false},
                             {4, 24, 20, 40, {250, 250, 0, 255}, true, false},
                             {24, 24, 40, 40, {0, 250, 250, 255}, false, true}};
    JBGfxBufferDesc vd;
    vd.usage = JGL_BUFFER_USAGE_STREAM_DRAW;
    JBGfxResource& vbo = Keep(g->CreateBuffer(vd));
    JBGfxBufferDesc id;
    id.target = JGL_BUFFER_TARGET_ELEMENT_ARRAY;
    id.usage = JGL_BUFFER_USAGE_STREAM_DRAW;
    JBGfxResource& ibo = Keep(g->CreateBuffer(id));
    JBGfxResource& vao = Keep(g->CreateVertexArray(JBGfxVertexArrayDesc()));
    g->UseProgram(solid);
    FreshDrawState();
    g->BindVertexArray(vao);
    g->BindBuffer(JGL_BUFFER_TARGET_ARRAY, vbo);
    for (const Batch& b : batches) {
        std::vector<jbtest::SceneVertex> quad = Quad(PixelBox(kWindow, b.x0, b.y0, b.x1, b.y1), b.colour);
        // Quad gives bl, br, tr, bl, tr, tl: the corners are 0, 1, 2, 5.
        if (b.indexed) quad = {quad[0], quad[1], quad[2], quad[5]};
        if (b.padded) quad.resize(8, quad[0]);
        std::vector<uint8_t> bytes;
        for (const jbtest::SceneVertex& v : quad) {
            jbtest::ScenePut(bytes, &v.x, 16);
            jbtest::ScenePut(bytes, &v.r, 4);
        }
        jbtest::SceneBytes data(bytes);
        g->BufferData(vbo, bytes.size(), &data, 0, JGL_BUFFER_USAGE_STREAM_DRAW);
        g->VertexAttribPointer(0, 4, JGL_TYPE_FLOAT, false, 20, nullptr, 0);
        g->VertexAttribPointer(1, 4, JGL_TYPE_UNSIGNED_BYTE, true, 20, nullptr, 16);
        g->EnableVertexAttribArray(0);
        g->EnableVertexAttribArray(1);
        if (!b.indexed) {
            g->DrawArrays(JGL_PRIM_TRIANGLES, 0, 6);
            continue;
        }
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        jbtest::SceneBytes indexBytes(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(indices),
                                                           reinterpret_cast<const uint8_t*>(indices) + 12));
        g->BindBuffer(JGL_BUFFER_TARGET_ELEMENT_ARRAY, ibo);
        g->BufferData(ibo, 12, &indexBytes, 0, JGL_BUFFER_USAGE_STREAM_DRAW);
        g->DrawElements(JGL_PRIM_TRIANGLES, 6, JGL_TYPE_UNSIGNED_SHORT, nullptr, 0);
    }
    const Image frame = Read(kWindow, kWindow);
    for (const Batch& b : batches) {
        int wrong = 0;
        for (int y = b.y0 + 1; y < b.y1 - 1; ++y)
            for (int x = b.x0 + 1; x < b.x1 - 1; ++x) wrong += Near(frame.At(x, y), b.colour, 1, false) ? 0 : 1;
        EXPECT_EQ(wrong, 0) << "the batch at " << b.x0 << "," << b.y0;
    }
}

// A streamed buffer written once keeps its vertices: drawn again frame after
// frame while other streams are written and frames end, it still draws its
// own quad, as a buffer of its own would.
TEST_P(BackendPixels, AStreamedBufferWrittenOnceDrawsItsOwnVerticesFramesLater) {
    JBGfxResource& solid = Builtin(5, false);
    // A new streamed vertex buffer with the quad, padded with zero bytes to
    // `size`, in a vertex array of its own (bound).
    auto stream = [&](const std::vector<jbtest::SceneVertex>& quad, size_t size) -> JBGfxResource& {
        return Vertices(quad, false, JGL_BUFFER_USAGE_STREAM_DRAW, size);
    };
    const RGBA red = {250, 0, 0, 255}, green = {0, 250, 0, 255}, black = {0, 0, 0, 255};
    g->UseProgram(solid);
    JBGfxResource& kept = stream(Quad(PixelBox(kWindow, 8, 8, 24, 24), red), 0);
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        Begin(JBGfxResource::EMPTY, kWindow, kWindow);
        Clear(0, 0, 0, 1);
        g->UseProgram(solid);
        // This frame's own stream, larger than the kept one.
        stream(Quad(PixelBox(kWindow, 40, 40, 56, 56), green), 4096);
        FreshDrawState();
        g->DrawArrays(JGL_PRIM_TRIANGLES, 0, 6);
        g->BindVertexArray(kept);
        FreshDrawState();
        g->DrawArrays(JGL_PRIM_TRIANGLES, 0, 6);
        const Image image = Read(kWindow, kWindow);
        int wrong = 0;
        for (int y = 0; y < kWindow; ++y)
            for (int x = 0; x < kWindow; ++x) {
                const bool inRed = x >= 8 && x < 24 && y >= 8 && y < 24;
                const bool inGreen = x >= 40 && x < 56 && y >= 40 && y < 56;
                wrong += Near(image.At(x, y), inRed ? red : inGreen ? green : black, 1, false) ? 0 : 1;
            }
        EXPECT_EQ(wrong, 0);
        if (dx) gWorld->dx10->EndFrame();
    }
}

// ---------------------------------------------------------------------------
// The Direct3D 10 shader linkage

// Varyings meet by semantic, whatever order each stage declares them in;
// a pixel shader reading a semantic the vertex shader does not write fails
// to link, with the reason printed and the error scope failed.
TEST_P(BackendPixels, VaryingsMeetBySemanticAndAMismatchIsAnError) {
    if (!dx) GTEST_SKIP() << "HLSL semantics: the Direct3D 10 backend only";
    const std::string vs =
        "struct VSInput { float4 position:POSITION; float4 color:COLOR0; }; struct PSInput { float4 "
        "other:TEXCOORD1; float4 colorVarying:TEXCOORD0; float4 pos:SV_Position; }; PSInput main ( VSInput input ) "
        "{ PSInput o; o.pos = input.position; o.other = float4 ( 0.0, 0.0, 1.0, 1.0 ); o.colorVarying = "
        "input.color; return o; }";
    const std::string ps =
        "struct PSInput { float4 colorVarying:TEXCOORD0; }; float4 main ( PSInput input ) : SV_Target { return "
        "input.colorVarying; }";
    g->BeginErrorScope();
    JBGfxResource& program = Program(vs, ps, false);
    EXPECT_TRUE(g->ErrorScopeOK()) << log;
    Begin(JBGfxResource::EMPTY, kWindow, kWindow);
    Clear(0, 0, 0, 1);
    DrawQuad(program, PixelBox(kWindow, 16, 16, 48, 48), {255, 0, 0, 255}, false);
    EXPECT_EQ(Mismatches(Read(kWindow, kWindow), 16, 16, 48, 48, {255, 0, 0, 255}, {0, 0, 0, 255}), 0);

    const std::string unwritten =
        "struct PSInput { float4 colorVarying:TEXCOORD5; }; float4 main ( PSInput input ) : SV_Target { return "
        "input.colorVarying; }";
    g->BeginErrorScope();
    Program(vs, unwritten, false);
    EXPECT_TRUE(g->ErrorScopeFailed());
    EXPECT_NE(log.find("Failed link program"), std::string::npos) << log;
    EXPECT_NE(log.find("TEXCOORD5"), std::string::npos) << log;
}

}  // namespace
