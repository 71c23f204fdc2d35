// Uniform upload per draw on the OpenGL 3 backend: a shader's globals (view
// width, half height and the model-to-clip matrix, which changes every draw)
// written and sent by the engine, beside the same glUniform* calls made
// directly; and the built-in mesh shader's block (matrix and pen colour)
// through its uniform buffer, beside glBufferData + glBindBufferRange made
// directly. Every draw in both is followed by the same one-point draw.
//
// usage: rudo-gfx_uniform_upload_bench [draws]     (default 20000)
// (JB_BENCH_SMOKE set: 50 draws, a run check only)
#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-math/JBMatrix4x4.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "testing/JBBenchTiming.h"
#include "testing/JBTestGraphics.h"

namespace {

// Runs two pairs of loops that issue the same one-point draws and differ only in how the uniforms
// reach the program: through the engine's ApplyGlobals and BindUniforms, or through direct GL
// calls. Both loops of a pair share a program, a vertex array and the matrices of UploadMatrix.
// The setup has to come first, because the loops use native program names that are read once the
// programs have been affirmed. This size also fixes the two floats: width 64, half height 32.
constexpr int kUploadSize = 64;

// All three uniforms feed gl_Position, so the GLSL compiler cannot drop one as unused; a dropped
// uniform has location -1, and glUniform* silently ignores that.
const char* kUploadVertex =
    "in vec4 position;\n"
    "uniform float viewWidth;\n"
    "uniform float halfHeight;\n"
    "uniform mat4 transform;\n"
    "void main() { gl_Position = transform * position * (viewWidth * halfHeight); }\n";
const char* kUploadFragment = "out vec4 o;\nvoid main() { o = vec4(1.0); }\n";

// The matrix of draw i: a translation that changes every draw.
JBMatrix4x4 UploadMatrix(long i) {
    JBMatrix4x4 m;
    m.Ident();
    // Draw 100 gets 100 % 97 = 3, so 3/97, and 100 % 89 = 11, so 11/89. The two moduli share no
    // factor, so a pair of offsets returns only after 97 * 89 = 8633 draws.
    m.At(0, 3) = float(i % 97) / 97.0f;
    m.At(1, 3) = float(i % 89) / 89.0f;
    return m;
}

void UploadPrint(const char* what, double engine, double reference) {
    // Both times are seconds per draw, scaled here to nanoseconds; a ratio above 1 means the
    // engine is slower.
    std::printf("%-46s engine %8.1f ns   direct GL %8.1f ns   ratio engine/direct %.2f\n", what, engine * 1e9,
                reference * 1e9, engine / reference);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    // A count on the command line wins over the smoke setting.
    const long draws = argc > 1 ? std::strtol(argv[1], nullptr, 10) : smoke ? 50 : 20000;
    jbtest::GLWindow gl;
    if (!jbtest::OpenBenchWindow(gl, "uniform_upload_bench", "uniform bench", kUploadSize, kUploadSize)) return 1;
    JBContext* context = jbtest::OpenBenchContext(false);
    RUDORenderMgr::Affirm();
    RUDOGfxMgr* mgr = RUDOGfxMgr::Affirm();
    jbtest::SelectGL3();
    mgr->OnContextDetected();
    mgr->SetBufferSize(kUploadSize, kUploadSize);
    RUDOGfxState& state = mgr->GetGfxState();

    // The engine's program with the three globals, and the built-in mesh shader.
    JBStrongPtr<RUDOShaderProgram> program(new RUDOShaderProgram());
    program->SetDebugName("upload bench");
    program->SetVertexAttribute(0, "position", JGL_ATTRIBUTE_TYPE_VEC4);
    program->ReserveUniforms(3);
    program->DeclareUniform(0, "viewWidth", RUDOShaderUniform::UNIFORM_TYPE_FLOAT, 1, 1);
    program->DeclareUniform(1, "halfHeight", RUDOShaderUniform::UNIFORM_TYPE_FLOAT, 1, 1);
    program->DeclareUniform(2, "transform", RUDOShaderUniform::UNIFORM_TYPE_FLOAT,
                            RUDOShaderUniform::UNIFORM_WIDTH_MATRIX_4X4, 1);
    program->ReserveGlobals(3);
    // Globals and uniforms are numbered alike, 0 to 2, so each global feeds the uniform declared
    // under its own number.
    program->SetGlobal(0, RUDOGfxStateCPUCache::GLOBAL_VIEW_WIDTH, 0, 0);
    program->SetGlobal(1, RUDOGfxStateCPUCache::GLOBAL_VIEW_HALF_HEIGHT, 1, 0);
    program->SetGlobal(2, RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX, 2, 0);
    program->Load(kUploadVertex, kUploadFragment);
    JBStrongPtr<RUDOShader> shader(new RUDOShader());
    shader->SetProgram(program);
    // Borrowed from the shader manager as a plain pointer, so it is not released at the end as
    // program and shader are.
    RUDOShader* mesh = RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::MESH_SHADER);
    RUDOShaderProgram* meshProgram = mesh->GetProgram();

    mgr->GetPipelineClerk().BeginFrame(state);
    mgr->GetResourceClerk().Update();
    mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
    state.PushFrameBuffer(nullptr);
    JBMetaRect<float> whole;
    whole.xMin = whole.yMin = 0;
    whole.xMax = whole.yMax = kUploadSize;
    state.SetViewRect(whole);
    // With view-to-clip and world-to-view both identity, model-to-clip equals the model-to-world
    // matrix set for each draw, which is the matrix the direct loops send.
    JBMatrix4x4 identity;
    identity.Ident();
    state.SetMtx(RUDOGfxStateCPUCache::VIEW_TO_CLIP_MTX, identity);
    state.SetMtx(RUDOGfxStateCPUCache::WORLD_TO_VIEW_MTX, identity);
    // The same four values go into block[16] to block[19] in the direct loop.
    state.SetPenColor(1, 0.5f, 0.25f, 1);
    program->Affirm();
    meshProgram->Affirm();
    const GLuint globalsName = program->GetProgramHandle().Resource().nativeName;
    const GLuint meshName = meshProgram->GetProgramHandle().Resource().nativeName;
    // A core profile context refuses to draw without a bound vertex array object. No attribute
    // array is enabled here.
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);

    // Globals by location.
    const GLint lw = glGetUniformLocation(globalsName, "viewWidth");
    const GLint lh = glGetUniformLocation(globalsName, "halfHeight");
    const GLint lt = glGetUniformLocation(globalsName, "transform");
    double engine = 0, direct = 0;
    auto engineGlobals = [&] {
        glUseProgram(globalsName);
        for (long i = 0; i < draws; ++i) {
            state.SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, UploadMatrix(i));
            program->ApplyGlobals(*shader, state);
            program->BindUniforms(*shader);
            glDrawArrays(GL_POINTS, 0, 1);
        }
        // GL may queue the draws and return early; waiting here keeps their completion inside the
        // measured time.
        glFinish();
    };
    auto directGlobals = [&] {
        glUseProgram(globalsName);
        for (long i = 0; i < draws; ++i) {
            const JBMatrix4x4 m = UploadMatrix(i);
            // The two floats never change but are sent for every draw, so the reference cost is
            // three glUniform* calls per draw.
            glUniform1f(lw, float(kUploadSize));
            glUniform1f(lh, float(kUploadSize) / 2);
            glUniformMatrix4fv(lt, 1, GL_FALSE, m.m);
            glDrawArrays(GL_POINTS, 0, 1);
        }
        glFinish();
    };
    // The results cover a whole run, hence the division: 0.02 s over 20000 draws prints as 1000
    // ns.
    jbbench::BestPair(5, engineGlobals, directGlobals, &engine, &direct);
    UploadPrint("per draw: 2 floats + 4x4 matrix by location", engine / draws, direct / draws);

    // The mesh shader's block through a uniform buffer.
    GLuint ubo = 0;
    glGenBuffers(1, &ubo);
    auto engineBlock = [&] {
        glUseProgram(meshName);
        for (long i = 0; i < draws; ++i) {
            state.SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, UploadMatrix(i));
            meshProgram->ApplyGlobals(*mesh, state);
            meshProgram->BindUniforms(*mesh);
            glDrawArrays(GL_POINTS, 0, 1);
        }
        glFinish();
    };
    auto directBlock = [&] {
        glUseProgram(meshName);
        // 20 floats are 80 bytes: the matrix in 0 to 15, then the colour from byte 64, which is
        // how std140 places a vec4 after a mat4.
        float block[20];
        for (long i = 0; i < draws; ++i) {
            const JBMatrix4x4 m = UploadMatrix(i);
            for (int k = 0; k < 16; ++k) block[k] = m.m[k];
            block[16] = 1;
            block[17] = 0.5f;
            block[18] = 0.25f;
            block[19] = 1;
            glBindBuffer(GL_UNIFORM_BUFFER, ubo);
            // Respecifying the whole store lets the driver hand out fresh memory instead of
            // waiting for earlier draws that still read the old contents.
            glBufferData(GL_UNIFORM_BUFFER, sizeof block, block, GL_STREAM_DRAW);
            glBindBufferRange(GL_UNIFORM_BUFFER, 1, ubo, 0, sizeof block);
            glDrawArrays(GL_POINTS, 0, 1);
        }
        glFinish();
    };
    jbbench::BestPair(5, engineBlock, directBlock, &engine, &direct);
    UploadPrint("per draw: mesh block (4x4 + vec4) by buffer", engine / draws, direct / draws);

    glDeleteBuffers(1, &ubo);
    glDeleteVertexArrays(1, &vao);
    glUseProgram(0);
    // Balances the PushFrameBuffer made before the timings.
    state.PopFrameBuffer();
    state.FinishFrame();
    // Dropped by hand because the strong pointers would otherwise let go only when main returns,
    // after the context and window are closed.
    shader = nullptr;
    program = nullptr;
    jbtest::CloseBenchContext(context);
    gl.Close();
    SDL_Quit();
    return 0;
}
