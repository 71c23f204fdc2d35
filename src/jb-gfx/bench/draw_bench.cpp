// Draw calls per second of a trivial textured quad: through the command
// interface (JBGfxImmediateGL3) beside the same OpenGL calls made
// directly, in one run on one context (Mesa's software rasteriser under a
// private Xvfb when no display is set). The quad covers a few pixels so the
// figure measures the call path, not the rasteriser.
#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-stream/JBCopyOnWrite.h"
#include "testing/JBTestGLWindow.h"
#include "testing/JBBenchTiming.h"

namespace {

// GetConstBuffer hands out the string's own storage, so data must not be reassigned or resized
// while a reader still holds that pointer.
struct Bytes : JBSharedConstBuffer {
    std::string data;
    const void* GetConstBuffer() override { return data.data(); }
    uint64_t GetSize() override { return data.size(); }
};

using jbbench::Seconds;

}  // namespace

int main(int argc, char** argv) {
    // JB_BENCH_SMOKE set: 2000 draws by default, a run check only.
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    // An explicit count wins over the smoke setting; the variable changes only the default, from
    // 200000 to 2000.
    long draws = argc > 1 ? std::strtol(argv[1], nullptr, 10) : smoke ? 2000 : 200000;
    jbtest::GLWindow gl;
    if (!jbtest::OpenBenchWindow(gl, "draw_bench", "draw bench", 64, 64)) return 1;
    JBContext* context = JBContextMgr::Create();
    JBGfxDeviceGL3* device = JBGfxDeviceGL3::Affirm();
    device->Init();
    JBGfx* gfx = device->CreateImmediate();

    // The built-in textured program, a quad of a few pixels and a 2x2 texture.
    std::string vs, fs, v, f;
    device->GetBuiltinShaderSource(0, vs, fs);
    // The += extends the string the call returns, which has to be v itself for ShaderSource below
    // to receive prelude and body together.
    device->AppendShaderPrelude(JGL_SHADER_TYPE_VERTEX, v) += vs;
    device->AppendShaderPrelude(JGL_SHADER_TYPE_FRAGMENT, f) += fs;
    JBGfxShaderDesc vd, fd;
    // Only the fragment descriptor is given a type; vd relies on its default being the vertex
    // stage.
    fd.shaderType = JGL_SHADER_TYPE_FRAGMENT;
    JBGfxHandle vertex = gfx->CreateShader(vd), fragment = gfx->CreateShader(fd);
    JBGfxHandle program = gfx->CreateProgram(JBGfxProgramDesc());
    gfx->ShaderSource(vertex.Resource(), v.c_str(), v.size());
    gfx->CompileShader(vertex.Resource(), true);
    gfx->ShaderSource(fragment.Resource(), f.c_str(), f.size());
    gfx->CompileShader(fragment.Resource(), true);
    gfx->AttachShaders(program.Resource(), vertex.Resource(), fragment.Resource(), JBGfxResource::EMPTY,
                       JBGfxResource::EMPTY, JBGfxResource::EMPTY);
    // OpenGL applies attribute locations at link time, so these come before LinkProgram. Slots 0,
    // 1 and 2 must match the VertexAttribPointer calls below.
    gfx->BindAttribLocation(program.Resource(), 0, "position", JGL_ATTRIBUTE_TYPE_VEC4);
    gfx->BindAttribLocation(program.Resource(), 1, "uv", JGL_ATTRIBUTE_TYPE_VEC2);
    gfx->BindAttribLocation(program.Resource(), 2, "color", JGL_ATTRIBUTE_TYPE_VEC4);
    gfx->LinkProgram(program.Resource(), true);

    // Four corners in triangle strip order, ten floats each. A side of 0.1 in a clip space 2 wide
    // covers 0.1 / 2 * 64 = 3.2 pixels of the viewport.
    const float quad[] = {
        // x, y, z, w, u, v, r, g, b, a
        -0.05f, -0.05f, 0, 1, 0, 0, 1, 1, 1, 1, 0.05f, -0.05f, 0, 1, 1, 0, 1, 1, 1, 1,
        -0.05f, 0.05f,  0, 1, 0, 1, 1, 1, 1, 1, 0.05f, 0.05f,  0, 1, 1, 1, 1, 1, 1, 1,
    };
    // The reference taken by Retain is held until the Release near the end of main, so the bytes
    // outlast the upload and all the timed draws.
    Bytes* vertices = new Bytes;
    vertices->Retain();
    vertices->data.assign(reinterpret_cast<const char*>(quad), sizeof quad);
    JBGfxHandle array = gfx->CreateVertexArray(JBGfxVertexArrayDesc());
    JBGfxHandle buffer = gfx->CreateBuffer(JBGfxBufferDesc());
    // Bound before the attribute pointers are set, because the vertex array records them; the
    // timed loops then bind only the array.
    gfx->BindVertexArray(array.Resource());
    gfx->BufferData(buffer.Resource(), sizeof quad, vertices, 0, JGL_BUFFER_USAGE_STATIC_DRAW);
    // Ten floats make 40 bytes: position at 0, uv at 16, colour at 24, ending at 24 + 16 = 40.
    const int32_t stride = 10 * 4;
    gfx->VertexAttribPointer(0, 4, JGL_TYPE_FLOAT, false, stride, nullptr, 0);
    gfx->VertexAttribPointer(1, 2, JGL_TYPE_FLOAT, false, stride, nullptr, 16);
    gfx->VertexAttribPointer(2, 4, JGL_TYPE_FLOAT, false, stride, nullptr, 24);
    JBGfxTextureDesc td;
    td.width = 2;
    td.height = 2;
    JBGfxHandle texture = gfx->CreateTexture(td);
    Bytes* texels = new Bytes;
    texels->Retain();
    // 2 x 2 texels of 4 bytes, all opaque white.
    texels->data.assign(16, '\xff');
    gfx->AllocateTexture(texture.Resource(), texels, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE);
    gfx->TexParameteri(JGL_TEXTURE_MIN_FILTER, JGL_SAMPLE_NEAREST);
    gfx->TexParameteri(JGL_TEXTURE_MAG_FILTER, JGL_SAMPLE_NEAREST);
    gfx->Viewport(0, 0, 64, 64);
    // An error here is reported but does not stop the run, so figures printed after this message
    // may not describe a proper textured draw.
    if (device->GetError() != JGL_ERROR_NONE) std::printf("draw_bench: set-up left an OpenGL error\n");

    // Sets the same state again before each draw, so the rate covers five interface calls per
    // draw. The flush falls inside the timed span, as it does in direct.
    auto throughInterface = [&](long n) {
        auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < n; ++i) {
            gfx->UseProgram(program.Resource());
            gfx->BindVertexArray(array.Resource());
            gfx->ActiveTexture(0);
            gfx->BindTexture(texture.Resource());
            gfx->DrawArrays(JGL_PRIM_TRIANGLE_STRIP, 0, 4);
        }
        gfx->Flush(true);
        return n / Seconds(start);
    };
    // The native names of the same objects, so both loops draw identical content and leave the
    // same bindings behind for each other.
    GLuint p = program->nativeName, a = array->nativeName, t = texture->nativeName;
    auto direct = [&](long n) {
        auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < n; ++i) {
            glUseProgram(p);
            glBindVertexArray(a);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, t);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFlush();
        // Waits until OpenGL has completed the queued draws; without it the clock could stop with
        // work still pending.
        glFinish();
        return n / Seconds(start);
    };
    throughInterface(draws / 10);  // warm both paths up
    direct(draws / 10);
    double engine = 0, reference = 0;
    for (int round = 0; round < 3; ++round) {
        // The paths alternate within a round, so a slow spell of the machine is less likely to
        // fall on one alone.
        double e = throughInterface(draws), r = direct(draws);
        // Keeps the fastest round, since outside load lowers a rate. The two maxima may come from
        // different rounds.
        if (e > engine) engine = e;
        if (r > reference) reference = r;
    }
    std::printf("textured quad draw calls per second (best of 3 x %ld):\n", draws);
    std::printf("  JBGfx command interface : %12.0f\n", engine);
    std::printf("  direct OpenGL (reference): %12.0f\n", reference);
    // 1.000 means equal speed; 400000 against 500000 would print 0.800.
    std::printf("  ratio interface / direct : %12.3f\n", engine / reference);
    std::printf("  renderer: %s\n", device->GetString(JGL_STRING_RENDERER));

    // Teardown runs from the inside out: objects go while gfx exists, then gfx, then the context,
    // and the window last.
    for (JBGfxHandle* h : {&vertex, &fragment, &program, &array, &buffer, &texture}) gfx->Delete(h->Resource());
    vertices->Release();
    texels->Release();
    delete gfx;
    JBContextMgr::Delete(context);
    JBContextMgr::SetCurrent(nullptr);
    gl.Close();
    SDL_Quit();
    return 0;
}
