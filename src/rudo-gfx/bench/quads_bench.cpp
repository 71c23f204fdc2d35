// Quads per second through the graphics manager's vertex cache, beside a
// hand-written OpenGL 3.3 streaming loop (one persistent vertex buffer
// orphaned every frame, one static index buffer, one draw) that draws the
// same quads with the same program and texture; on the OpenGL 3 backend
// and on the Direct3D 10 backend over its OpenGL layer. Then the cost of a
// frame's worth of redundant state sets through the GPU and CPU caches
// beside the same frame with no sets. Each figure is printed beside its
// reference from the same run, with the ratio.
//
// usage: rudo-gfx_quads_bench [quads per frame] [frames]
// (JB_BENCH_SMOKE set: a few frames of a few quads, a run check only)
//
// A component figure: it times one part, not the game. How the engine
// compares with the peer as a game runs is the peer suite's (bench/peer,
// the same game on both engines); no figure here says a goal is met.
#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d3d10/D3D10GLDevice.h"
#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxDeviceDX10.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "testing/JBBenchTiming.h"
#include "testing/JBTestGraphics.h"

namespace {

constexpr int kSize = 256;

const uint8_t kBenchTexels[16] = {255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};

class QuadsBenchTexture : public RUDOTextureBase {
public:
    RUDO_LUA_FACTORY_CLASS(QuadsBenchTexture)
    QuadsBenchTexture() { JB_RTTI_INIT(RUDOTextureBase); }
    ~QuadsBenchTexture() override { Destroy(); }
    bool OnCPUCreate() override { return true; }
    void OnCPUDestroy() override {}
    bool OnGPUCreate() override {
        JBGfx* gfx = ActiveGfx();
        JBGfxTextureDesc desc;
        desc.width = desc.height = 2;
        mTexture = gfx->CreateTexture(desc);
        struct Bytes : JBSharedConstBuffer {
            const void* GetConstBuffer() override { return kBenchTexels; }
            uint64_t GetSize() override { return sizeof kBenchTexels; }
        };
        Bytes* bytes = new Bytes();
        bytes->Retain();
        gfx->BindTexture(mTexture.Resource());
        gfx->AllocateTexture(mTexture.Resource(), bytes, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE);
        gfx->TexParameteri(JGL_TEXTURE_MIN_FILTER, JGL_SAMPLE_NEAREST);
        gfx->TexParameteri(JGL_TEXTURE_MAG_FILTER, JGL_SAMPLE_NEAREST);
        bytes->Release();
        return true;
    }
};

// Quad q of n: a 2 x 2 pixel sprite on a grid over the target, in clip space.
void BenchQuad(long q, float* corners) {
    const int per = kSize / 4;
    const float x = static_cast<float>(q % per) * 4.0f, y = static_cast<float>((q / per) % per) * 4.0f;
    const float x0 = x / kSize * 2 - 1, y0 = y / kSize * 2 - 1, d = 2.0f / kSize * 2;
    const float c[16] = {x0, y0, 0, 1, x0 + d, y0, 0, 1, x0 + d, y0 + d, 0, 1, x0, y0 + d, 0, 1};
    std::memcpy(corners, c, sizeof c);
}
const float kBenchUVs[8] = {0, 0, 1, 0, 1, 1, 0, 1};

struct BenchSetup {
    RUDOGfxMgr* mgr = nullptr;
    JBStrongPtr<QuadsBenchTexture> texture;
    JBGfxHandle drawState;
};

// One frame as the render manager draws it, the quads through the vertex cache.
void EngineFrame(BenchSetup& s, long quads, bool redundantSets) {
    RUDOGfxMgr* mgr = s.mgr;
    RUDOGfxState& state = mgr->GetGfxState();
    mgr->GetPipelineClerk().BeginFrame(state);
    mgr->GetResourceClerk().Update();
    state.PushFrameBuffer(nullptr);
    JBMetaRect<float> whole;
    whole.xMin = whole.yMin = 0;
    whole.xMax = whole.yMax = kSize;
    state.SetViewRect(whole);
    state.mState.mClearFlags = JBGFX_CLEAR_COLOR;
    state.ClearSurface();
    state.SetDrawStateHandle(s.drawState);
    state.SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
    state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
    state.SetTexture(s.texture, 0);
    state.SetBlendMode(JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    JBMatrix4x4 identity;
    identity.Ident();
    float corners[16];
    for (long q = 0; q < quads; ++q) {
        if (redundantSets) {
            // What every prop sets before it draws, all equal to what is set.
            state.SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
            state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
            state.SetTexture(s.texture, 0);
            state.SetBlendMode(JGL_BLEND_FACTOR_ONE, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
            state.SetCullFunc(0);
            state.SetDepthFunc(0);
            state.SetDepthMask(false);
            state.SetColorMask(15);
            state.SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, identity);
            state.SetPenColorRGBA(0xFFFFFFFFu);
        }
        BenchQuad(q, corners);
        state.WriteQuad(corners, kBenchUVs);
    }
    state.PopFrameBuffer();
    state.FinishFrame();
}

// The reference: the same quads written by hand into one orphaned buffer.
struct HandLoop {
    GLuint vao = 0, vbo = 0, ibo = 0, program = 0, texture = 0;
    std::vector<uint8_t> bytes;
    static GLuint Compile(GLenum kind, const char* text) {
        GLuint sh = glCreateShader(kind);
        glShaderSource(sh, 1, &text, nullptr);
        glCompileShader(sh);
        return sh;
    }
    // Its own program (the textured, vertex-coloured one the engine's
    // built-in deck shader also is) and its own 2 x 2 texture of the same texels.
    void Init(long maxQuads) {
        const GLuint vs =
            Compile(GL_VERTEX_SHADER,
                    "#version 330 core\nin vec4 position; in vec2 uv; in vec4 color; out vec4 c; out vec2 t;"
                    "void main() { gl_Position = position; t = uv; c = color; }");
        const GLuint fs = Compile(GL_FRAGMENT_SHADER,
                                  "#version 330 core\nin vec4 c; in vec2 t; uniform sampler2D s; out vec4 o;"
                                  "void main() { o = texture(s, t) * c; }");
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glBindAttribLocation(program, 0, "position");
        glBindAttribLocation(program, 1, "uv");
        glBindAttribLocation(program, 2, "color");
        glLinkProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kBenchTexels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        std::vector<uint32_t> idx;
        for (long q = 0; q < maxQuads; ++q) {
            const uint32_t b = static_cast<uint32_t>(4 * q);
            for (uint32_t k : {b, b + 3, b + 2, b, b + 2, b + 1}) idx.push_back(k);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(16));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 28, reinterpret_cast<void*>(24));
        glBindVertexArray(0);
        bytes.resize(static_cast<size_t>(maxQuads) * 4 * 28);
    }
    void Frame(long quads) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        float corners[16];
        const uint32_t color = 0xFFFFFFFFu;
        uint8_t* out = bytes.data();
        for (long q = 0; q < quads; ++q) {
            BenchQuad(q, corners);
            for (int i = 0; i < 4; ++i) {
                std::memcpy(out, corners + 4 * i, 16);
                std::memcpy(out + 16, kBenchUVs + 2 * i, 8);
                std::memcpy(out + 24, &color, 4);
                out += 28;
            }
        }
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const GLsizeiptr n = static_cast<GLsizeiptr>(quads) * 4 * 28;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes.size()), nullptr, GL_STREAM_DRAW);  // orphan
        glBufferSubData(GL_ARRAY_BUFFER, 0, n, bytes.data());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        glUseProgram(0);
        glDisable(GL_BLEND);
    }
    void Done() {
        glDeleteProgram(program);
        glDeleteTextures(1, &texture);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteVertexArrays(1, &vao);
    }
};

// Frames per second of a and of b: `frames` frames each (ended by a
// finish), the two taken in turn five times, the best of each kept.
template <class A, class B>
void BenchFpsPair(long frames, A&& a, B&& b, double* fpsA, double* fpsB) {
    auto run = [frames](auto& f) {
        return [frames, &f] {
            for (long i = 0; i < frames; ++i) f();
            glFinish();
        };
    };
    auto ra = run(a);
    auto rb = run(b);
    double ta = 0, tb = 0;
    jbbench::BestPair(5, ra, rb, &ta, &tb);
    *fpsA = frames / ta;
    *fpsB = frames / tb;
}

void PrintRatio(const char* what, double engine, const char* reference, double ref) {
    std::printf("%-44s engine %12.0f   %s %12.0f   ratio %.2f\n", what, engine, reference, ref, engine / ref);
    std::fflush(stdout);
}

}  // namespace

RUDO_LUA_FACE(QuadsBenchTexture) {}

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const long quads = argc > 1 ? std::strtol(argv[1], nullptr, 10) : smoke ? 50 : 4000;
    const long frames = argc > 2 ? std::strtol(argv[2], nullptr, 10) : smoke ? 3 : 200;
    jbtest::GLWindow gl;
    if (!jbtest::OpenBenchWindow(gl, "quads_bench", "quads bench", kSize, kSize)) return 1;
    std::printf("%ld quads of 2 x 2 pixels a frame; %ld frames per run, best of 5 runs taken in turn:\n", quads,
                frames);
    jbtest::DX10OnWindow layer;
    for (int backend = 0; backend < 2; ++backend) {
        JBContext* context = jbtest::OpenBenchContext(false);
        RUDORenderMgr::Affirm();
        BenchSetup s;
        s.mgr = RUDOGfxMgr::Affirm();
        JBGfxDeviceDX10* dx10 = nullptr;
        if (backend == 0) {
            jbtest::SelectGL3();
        } else if (!(dx10 = layer.Select(gl.window, kSize, kSize))) {
            std::printf("quads_bench: no Direct3D 10 layer\n");
            return 1;
        }
        s.mgr->OnContextDetected();
        s.mgr->SetBufferSize(kSize, kSize);
        s.texture = new QuadsBenchTexture();
        s.texture->FinishInit();
        s.drawState = s.mgr->GetActiveGfx()->CreateDrawState(JBGfxStateDesc());
        auto engineFrame = [&](bool sets) {
            EngineFrame(s, quads, sets);
            if (dx10) dx10->EndFrame();
        };
        engineFrame(false);  // creates the program, texture and stream buffers
        HandLoop hand;
        hand.Init(quads);
        hand.Frame(quads);
        double engineFps = 0, handFps = 0;
        BenchFpsPair(
            frames, [&] { engineFrame(false); }, [&] { hand.Frame(quads); }, &engineFps, &handFps);
        hand.Done();
        PrintRatio(backend == 0 ? "quads/s, OpenGL 3 backend:" : "quads/s, Direct3D 10 backend (layer):",
                   engineFps * quads, "hand-written GL", handFps * quads);

        // State-cache cost: the same frame with and without redundant sets.
        double withSets = 0, without = 0;
        BenchFpsPair(
            frames, [&] { engineFrame(true); }, [&] { engineFrame(false); }, &withSets, &without);
        char what[96];
        std::snprintf(what, sizeof what, "frames/s with %ld x 10 redundant sets:", quads);
        PrintRatio(what, withSets, "no sets", without);

        s.texture = nullptr;
        s.drawState.Clear();
        jbtest::CloseBenchContext(context);
        layer.Release();
    }
    gl.Close();
    SDL_Quit();
    return 0;
}
