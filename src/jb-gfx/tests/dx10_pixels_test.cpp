// One scene drawn through the OpenGL 3 backend and through the Direct3D 10
// backend over the OpenGL-backed Direct3D 10 layer, in a real context under
// Xvfb, compared pixel by pixel.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d3d10/D3D10GLDevice.h"
#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-stream/JBCopyOnWrite.h"
#include "testing/JBTestDisplay.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kSize = 64;

class PixelBytes : public JBSharedConstBuffer {
public:
    explicit PixelBytes(std::vector<uint8_t> bytes) : v(std::move(bytes)) {}
    const void* GetConstBuffer() override { return v.data(); }
    uint64_t GetSize() override { return v.size(); }
    std::vector<uint8_t> v;
};

struct Pixels : JBGfxListener {
    std::vector<uint8_t> bytes;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t) override {
        const uint8_t* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        bytes.assign(p, p + pixels.GetLength());
    }
};

struct Vertex {
    float x, y, z, w, u, v;
    uint8_t r, g, b, a;
};

void Put(std::vector<uint8_t>& out, const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

JBGfxResource& Program(JBGfx& g, JBGfxDevice& dev, uint32_t kind, bool withUv, std::vector<JBGfxHandle>& keep) {
    std::string vs, ps;
    dev.GetBuiltinShaderSource(kind, vs, ps);
    std::string vsFull, psFull;
    vs = dev.AppendShaderPrelude(JGL_SHADER_TYPE_VERTEX, vsFull) + vs;
    ps = dev.AppendShaderPrelude(JGL_SHADER_TYPE_FRAGMENT, psFull) + ps;
    JBGfxShaderDesc vd, pd;
    vd.shaderType = JGL_SHADER_TYPE_VERTEX;
    pd.shaderType = JGL_SHADER_TYPE_FRAGMENT;
    keep.push_back(g.CreateShader(vd));
    JBGfxResource& v = keep.back().Resource();
    keep.push_back(g.CreateShader(pd));
    JBGfxResource& p = keep.back().Resource();
    g.ShaderSource(v, vs.c_str(), vs.size());
    g.ShaderSource(p, ps.c_str(), ps.size());
    g.CompileShader(v, true);
    g.CompileShader(p, true);
    keep.push_back(g.CreateProgram(JBGfxProgramDesc()));
    JBGfxResource& prog = keep.back().Resource();
    g.AttachShaders(prog, v, p, JBGfxResource::EMPTY, JBGfxResource::EMPTY, JBGfxResource::EMPTY);
    uint32_t i = 0;
    g.BindAttribLocation(prog, i++, "position", JGL_ATTRIBUTE_TYPE_VEC4);
    if (withUv) g.BindAttribLocation(prog, i++, "uv", JGL_ATTRIBUTE_TYPE_VEC2);
    g.BindAttribLocation(prog, i++, "color", JGL_ATTRIBUTE_TYPE_RGBA8);
    g.LinkProgram(prog, true);
    return prog;
}

// Blended textured quad, then a scissored solid triangle, on a cleared target.
void DrawScene(JBGfx& g, JBGfxDevice& dev, std::vector<JBGfxHandle>& keep) {
    g.ResetState();
    g.BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW, JBGfxResource::EMPTY);
    g.Viewport(0, 0, kSize, kSize);
    g.ClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    g.Clear(JBGFX_CLEAR_COLOR);

    JBGfxResource& textured = Program(g, dev, 0, true, keep);
    JBGfxTextureDesc td;
    td.width = 2;
    td.height = 2;
    td.internalFormat = JGL_PIXEL_FORMAT_RGBA;
    keep.push_back(g.CreateTexture(td));
    JBGfxResource& tex = keep.back().Resource();
    PixelBytes texels({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128});
    g.ActiveTexture(0);
    g.BindTexture(tex);
    g.AllocateTexture(tex, &texels, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE);
    // OpenGL samples with these; Direct3D 10 took them from the descriptor.
    g.TexParameteri(JGL_TEXTURE_MIN_FILTER, JGL_SAMPLE_NEAREST);
    g.TexParameteri(JGL_TEXTURE_MAG_FILTER, JGL_SAMPLE_NEAREST);

    Vertex quad[6] = {{-0.5f, -0.5f, 0, 1, 0, 1, 255, 255, 255, 200}, {0.5f, -0.5f, 0, 1, 1, 1, 255, 255, 255, 200},
                      {0.5f, 0.8f, 0, 1, 1, 0, 255, 255, 255, 200},   {-0.5f, -0.5f, 0, 1, 0, 1, 255, 255, 255, 200},
                      {0.5f, 0.8f, 0, 1, 1, 0, 255, 255, 255, 200},   {-0.5f, 0.8f, 0, 1, 0, 0, 255, 255, 255, 200}};
    std::vector<uint8_t> data;
    for (const Vertex& v : quad) Put(data, &v, 28);
    PixelBytes vertices(data);
    JBGfxBufferDesc bd;
    keep.push_back(g.CreateBuffer(bd));
    JBGfxResource& vbo = keep.back().Resource();
    keep.push_back(g.CreateVertexArray(JBGfxVertexArrayDesc()));
    JBGfxResource& vao = keep.back().Resource();
    g.BindVertexArray(vao);
    g.BindBuffer(JGL_BUFFER_TARGET_ARRAY, vbo);
    g.BufferData(vbo, data.size(), &vertices, 0, JGL_BUFFER_USAGE_STATIC_DRAW);
    g.VertexAttribPointer(0, 4, JGL_TYPE_FLOAT, false, 28, nullptr, 0);
    g.VertexAttribPointer(1, 2, JGL_TYPE_FLOAT, false, 28, nullptr, 16);
    g.VertexAttribPointer(2, 4, JGL_TYPE_UNSIGNED_BYTE, true, 28, nullptr, 24);
    for (uint32_t i = 0; i < 3; ++i) g.EnableVertexAttribArray(i);
    g.UseProgram(textured);
    keep.push_back(g.CreateDrawState(JBGfxStateDesc()));
    g.SetDrawState(keep.back().Resource());
    g.Enable(JGL_PIPELINE_BLEND);
    g.BlendFunc(JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    g.DrawArrays(JGL_PRIM_TRIANGLES, 0, 6);

    JBGfxResource& solid = Program(g, dev, 5, false, keep);
    std::vector<uint8_t> tri;
    float corners[3][4] = {{-1, -1, 0, 1}, {1, -1, 0, 1}, {0, 1, 0, 1}};
    for (auto& c : corners) {
        Put(tri, c, 16);
        uint8_t colour[4] = {250, 200, 0, 255};
        Put(tri, colour, 4);
    }
    PixelBytes triBytes(tri);
    keep.push_back(g.CreateBuffer(bd));
    JBGfxResource& vbo2 = keep.back().Resource();
    keep.push_back(g.CreateVertexArray(JBGfxVertexArrayDesc()));
    JBGfxResource& vao2 = keep.back().Resource();
    g.BindVertexArray(vao2);
    g.BindBuffer(JGL_BUFFER_TARGET_ARRAY, vbo2);
    g.BufferData(vbo2, tri.size(), &triBytes, 0, JGL_BUFFER_USAGE_STATIC_DRAW);
    g.VertexAttribPointer(0, 4, JGL_TYPE_FLOAT, false, 20, nullptr, 0);
    g.VertexAttribPointer(1, 4, JGL_TYPE_UNSIGNED_BYTE, true, 20, nullptr, 16);
    g.EnableVertexAttribArray(0);
    g.EnableVertexAttribArray(1);
    g.UseProgram(solid);
    keep.push_back(g.CreateDrawState(JBGfxStateDesc()));
    g.SetDrawState(keep.back().Resource());
    g.Disable(JGL_PIPELINE_BLEND);
    g.Enable(JGL_PIPELINE_SCISSOR);
    g.Scissor(4, 8, 20, 30);
    g.DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    g.Disable(JGL_PIPELINE_SCISSOR);
    g.Flush(true);
}

TEST(DX10Pixels, SceneMatchesTheOpenGL3Backend) {
    std::string why;
    if (!jbtest::EnsureDisplay(&why)) GTEST_SKIP() << "no display: " << why;
#if defined(__SANITIZE_ADDRESS__)
    // The software driver keeps two small blocks past the context's end,
    // allocated in code the leak checker cannot unwind (so no suppression
    // by library matches them): allocations of this test are not checked.
    __lsan::ScopedDisabler driverAllocations;
#endif
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* window = SDL_CreateWindow("dx10 pixels", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    JBContext* jb = JBContextMgr::Create();

    // Through OpenGL 3.
    JBGfxDeviceGL3* gl3 = JBGfxDeviceGL3::Affirm();
    gl3->Init();
    Pixels* glPixels = new Pixels();
    glPixels->Retain();
    {
        std::vector<JBGfxHandle> keep;
        std::unique_ptr<JBGfx> g(gl3->CreateImmediate());
        DrawScene(*g, *gl3, keep);
        g->ReadPixels(0, 0, kSize, kSize, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, glPixels, 0);
        for (JBGfxHandle& h : keep) g->Delete(h.Resource());
    }

    // Through Direct3D 10 over the layer.
    IDXGISwapChain* swap = nullptr;
    ID3D10Device* d3d = nullptr;
    ASSERT_EQ(D3D10CreateGLDeviceAndSwapChain(window, 0, &swap, &d3d), S_OK);
    ID3D10Texture2D* back = nullptr;
    ID3D10RenderTargetView* view = nullptr;
    swap->GetBuffer(0, &back);
    d3d->CreateRenderTargetView(back, nullptr, &view);
    JBGfxDeviceDX10* dx10 = JBGfxDeviceDX10::Affirm();
    dx10->SetD3DDevice(d3d);
    dx10->SetDefaultFramebufferTarget(view, back);
    dx10->SetDefaultFramebufferSize(kSize, kSize);
    dx10->CreateBufferRings();
    Pixels* dxPixels = new Pixels();
    dxPixels->Retain();
    testing::internal::CaptureStdout();
    {
        std::vector<JBGfxHandle> keep;
        std::unique_ptr<JBGfx> g(dx10->CreateImmediate());
        DrawScene(*g, *dx10, keep);
        g->ReadPixels(0, 0, kSize, kSize, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, dxPixels, 0);
        for (JBGfxHandle& h : keep) g->Delete(h.Resource());
        dx10->EndFrame();
    }
    std::string compileLog = testing::internal::GetCapturedStdout();
    EXPECT_EQ(compileLog.find("Failed compile shader"), std::string::npos) << compileLog;

    ASSERT_EQ(glPixels->bytes.size(), size_t(kSize * kSize * 4));
    ASSERT_EQ(dxPixels->bytes.size(), size_t(kSize * kSize * 4));
    if (const char* dump = std::getenv("JB_DUMP_PIXELS")) {
        FILE* f = std::fopen(dump, "wb");
        std::fwrite(glPixels->bytes.data(), 1, glPixels->bytes.size(), f);
        std::fwrite(dxPixels->bytes.data(), 1, dxPixels->bytes.size(), f);
        std::fclose(f);
    }
    int worst = 0, differing = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize * 4; ++x) {
            // OpenGL reads bottom row first, Direct3D top row first.
            int a = glPixels->bytes[static_cast<size_t>(y) * kSize * 4 + x];
            int b = dxPixels->bytes[static_cast<size_t>(kSize - 1 - y) * kSize * 4 + x];
            worst = std::max(worst, std::abs(a - b));
            if (std::abs(a - b) > 2) ++differing;
        }
    EXPECT_LE(worst, 2) << differing << " channel values differ by more than 2";
    // The scene is not trivially uniform: the clear, the quad and the triangle all show.
    auto at = [&](int x, int y) {  // top-left origin, from the Direct3D read-back
        const uint8_t* p = &dxPixels->bytes[(static_cast<size_t>(y) * kSize + x) * 4];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    EXPECT_EQ(at(63, 0) & 0xFFFF00u, 0x1A3300u);  // clear colour 0.1, 0.2, 0.3
    EXPECT_EQ(at(20, 40), 0xFAC800u);             // triangle inside the scissor box (GL box x 4-24, y 8-38)
    EXPECT_NE(at(40, 20), at(63, 0));             // the quad

    glPixels->Release();
    dxPixels->Release();
    JBContextMgr::Delete(jb);
    JBContextMgr::SetCurrent(nullptr);
    view->Release();
    back->Release();
    swap->Release();
    d3d->Release();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
