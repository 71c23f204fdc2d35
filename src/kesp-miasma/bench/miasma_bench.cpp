// The miasma field's frame time against the 16.7 ms frame budget.
//
// The field the notes on the drawing size for: 1000 cells in view (40 x 25
// cells of 32 x 28.8 units over a 1280 x 720 window, world units pixels),
// 2-5 spores each, two targets moving through it, every spore grown and
// drawn (one draw call per spore). Per frame: the update (the field's
// clock, events and fades) and the draw (the render table with the field,
// until the driver has finished), each in milliseconds, beside the budget of
// one 60 Hz frame, and the ratio. The reference measured in the same run is
// a raw OpenGL loop making the same draws: the same sphere, one uniform
// matrix and one indexed draw per spore, with a shader of its own.
//
//   kesp-miasma_miasma_bench      (JB_BENCH_SMOKE: 40 cells, few frames)
#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-vfs/JBVfsStdio.h"
#include "kesp-miasma/DQIcoSphere.h"
#include "kesp-miasma/DQMiasmaFieldRenderer.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOTransform.h"
#include "testing/JBBenchTiming.h"
#include "testing/JBTestGraphics.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Times the field's own frame and a bare OpenGL loop in one window, then prints both against the
// frame budget. main runs MbEngine first: it loads the Lua scene, moves two targets by hand, calls
// the field's update and the render manager each frame, and at the end counts the spores big
// enough to draw. That count sets the number of draws in MbRawGL, so the two runs cannot be
// swapped. Both leave warm-up frames out of their sums and end each timed draw with glFinish.
constexpr int kMbW = 1280, kMbH = 720;
// About 16.67 ms; a printed ratio of 0.50x therefore means half a 60 Hz frame, some 8.3 ms.
constexpr double kMbBudgetMs = 1000.0 / 60.0;

// The chunk receives the grid size through `...` and sizes the cells to fill the window: 40
// columns give 1280 / 40 = 32. setParam comes before setCell because a cell keeps the centre it
// was made with. The projection takes x = 0 to -1 and x = 1280 to 1. In the render table the
// function stands before the field, so that the clear and the matrices come first. field, a and b
// are globals because MbEngine looks them up by name.
const char* kMbScene = R"(
    local columns, rows = ...
    field = DQMiasmaFieldRenderer.new()
    field:setParam({CellWidth = 1280 / columns, CellHeight = 720 / rows})
    for r = 1, rows do for c = 1, columns do field:setCell(c, r, 1, 0) end end
    a = RUDOTransform.new() b = RUDOTransform.new()
    field:reserveTargets(2) field:setTarget(1, a) field:setTarget(2, b)
    field:setTexture(white)
    field:setColor(0.6, 1, 0.4, 1)
    field:forceUpdate()
    RUDORenderMgr.setRender({function()
        RUDODraw.setViewRect()
        RUDODraw.setClearColor(0, 0, 0, 1)
        RUDODraw.clear()
        RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)
        RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 2 / 1280, 0, 0, -1, 0, 2 / 720, 0, -1, 0, 0, -1 / 2048, 0.1)
        RUDODraw.bind()
    end, field})
)";

struct MbResult {
    double updateMs = 0, drawMs = 0;
    size_t spores = 0, drawn = 0;
};

MbResult MbEngine(SDL_Window* window, int columns, int rows, int warm, int frames) {
    MbResult result;
    JBContext* context = jbtest::OpenBenchContext();
    lua_State* L = RUDOLuaRuntime::Get()->GetMainState().GetLuaState();
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();
    RUDORenderMgr* render = RUDORenderMgr::Affirm();
    jbtest::StartGL3Drawing(kMbW, kMbH);
    RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw, RUDONode, RUDOTransform, RUDOTexture, DQMiasmaFieldRenderer>();
    {
        RUDOImage* white = new RUDOImage();
        white->Init(1, 1, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
        white->SetColor(0, 0, 0xFFFFFFFFu);
        RUDOTexture* texture = new RUDOTexture();
        texture->InitFromImage(white, "white", true);
        RUDOScopedLuaState s(L);
        static_cast<RUDOLuaObject*>(texture)->PushLuaUserdata(s);
        lua_setglobal(L, "white");
    }
    if (luaL_loadstring(L, kMbScene) != 0) return result;
    lua_pushnumber(L, columns);
    lua_pushnumber(L, rows);
    if (lua_pcall(L, 2, 0, 0) != 0) {
        std::printf("scene: %s\n", lua_tostring(L, -1));
        return result;
    }
    lua_getglobal(L, "field");
    // The pointer outlives the pop because the global `field` still refers to the object; the same
    // holds for the targets and the globals a and b.
    DQMiasmaFieldRenderer* field = RUDOLuaState(L).GetLuaObject<DQMiasmaFieldRenderer>(-1, false);
    lua_pop(L, 1);
    RUDOTransform* targets[2];
    for (int i = 0; i < 2; ++i) {
        lua_getglobal(L, i ? "b" : "a");
        targets[i] = RUDOLuaState(L).GetLuaObject<RUDOTransform>(-1, false);
        lua_pop(L, 1);
    }
    double update = 0, draw = 0;
    for (int f = 0; f < warm + frames; ++f) {
        // One round of the ellipse takes 2 pi / 0.02, about 314 frames, so the 180 frames of a
        // full run cover a little over half of it, within x 240 to 1040 and y 110 to 610.
        const float a = 0.02f * f;
        targets[0]->SetLoc(640 + 400 * std::cos(a), 360 + 250 * std::sin(a), 0);
        targets[1]->SetLoc(std::fmod(7.0f * f, 1280.0f), 200, 0);
        // Done before the first clock reading, so the cost of moving the targets stays out of the
        // update time.
        for (RUDOTransform* t : targets) t->ForceUpdate();
        auto t0 = jbbench::Clock::now();
        // A fixed step keeps the field's clock independent of the real frame rate: 60 warm-up
        // frames are 1 second of field time however long they take.
        field->OnUpdate(1.0 / 60.0);
        auto t1 = jbbench::Clock::now();
        render->Render();
        // Waits for the driver, so t2 includes the drawing itself and not just the issuing of the
        // calls. The swap comes after t2, which keeps a wait for the display out of the figure.
        glFinish();
        auto t2 = jbbench::Clock::now();
        SDL_GL_SwapWindow(window);
        if (f >= warm) {
            update += jbbench::Seconds(t0, t1);
            draw += jbbench::Seconds(t1, t2);
        }
    }
    result.updateMs = update / frames * 1e3;
    result.drawMs = draw / frames * 1e3;
    for (const auto& entry : field->GetCells()) {
        for (uint64_t i = 0; i < entry.second->mSpores.Size(); ++i) {
            ++result.spores;
            // Reads the scale the last draw left and compares it with the field's own draw
            // threshold; smaller spores count in `spores` only.
            if (entry.second->mSpores[i].mScale >= DQMiasmaFieldRenderer::kDrawThreshold) ++result.drawn;
        }
    }
    luaL_dostring(L, "RUDORenderMgr.setRender(nil) field = nil a = nil b = nil white = nil");
    jbtest::CloseBenchContext(context);
    return result;
}

GLuint MbShader(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// The reference: `draws` indexed draws of the same sphere with raw OpenGL,
// a matrix uniform set before each; milliseconds per frame.
double MbRawGL(SDL_Window* window, size_t draws, int warm, int frames) {
    // Two levels give indices 0 and 1; level 1 has 80 faces, thus 240 indices over 42 vertices.
    DQIcoSphere sphere(2);
    const std::vector<uint32_t>& tris = sphere.GetLevel(1);
    const char* vs = "#version 330 core\nlayout(location = 0) in vec4 position;\nuniform mat4 transform;\n"
                     "void main() { gl_Position = transform * position; }\n";
    const char* fs = "#version 330 core\nout vec4 colour;\nuniform vec4 ucolor;\nvoid main() { colour = ucolor; }\n";
    GLuint program = glCreateProgram();
    glAttachShader(program, MbShader(GL_VERTEX_SHADER, vs));
    glAttachShader(program, MbShader(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(program);
    std::vector<float> xyzw;
    for (const JBMetaVec3D<float>& p : sphere.mVertices) xyzw.insert(xyzw.end(), {p.x, p.y, p.z, 1.0f});
    GLuint vao, vbo, ibo;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(xyzw.size() * 4), xyzw.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(0);
    glGenBuffers(1, &ibo);
    // The vertex array object records this binding, so it must still be bound here; the draw loop
    // then needs no further buffer binding.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(tris.size() * 4), tris.data(), GL_STATIC_DRAW);
    glUseProgram(program);
    const GLint transform = glGetUniformLocation(program, "transform");
    glUniform4f(glGetUniformLocation(program, "ucolor"), 0.6f, 1, 0.4f, 1);
    glViewport(0, 0, kMbW, kMbH);
    double total = 0;
    for (int f = 0; f < warm + frames; ++f) {
        auto t0 = jbbench::Clock::now();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (size_t i = 0; i < draws; ++i) {
            // Spreads the draws over 60 columns and 34 rows: i = 61 lands at x 31.3, y 31. From i
            // = 2040 the places repeat, so larger counts overlap. The radius k is 8 pixels.
            const float x = float(i % 60) * 21.3f + 10, y = float(i / 60 % 34) * 21.0f + 10, k = 8;
            // Column by column, as GL_FALSE for the transpose demands: the last four values are
            // the translation, and x = 640 gives 640 * 2 / 1280 - 1 = 0, the middle of the window.
            const float m[16] = {k * 2 / kMbW, 0, 0, 0, 0, k * 2 / kMbH, 0, 0, 0, 0, k / 2048, 0,
                                 x * 2 / kMbW - 1, y * 2 / kMbH - 1, 0.1f, 1};
            glUniformMatrix4fv(transform, 1, GL_FALSE, m);
            glDrawElements(GL_TRIANGLES, GLsizei(tris.size()), GL_UNSIGNED_INT, nullptr);
        }
        glFinish();
        if (f >= warm) total += jbbench::Seconds(t0, jbbench::Clock::now());
        SDL_GL_SwapWindow(window);
    }
    glBindVertexArray(0);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    return total / frames * 1e3;
}

}  // namespace

int main() {
    // Only the variable's presence counts; set to 0 it still selects the short run.
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();  // the window system's and the driver's own allocations
#endif
    jbtest::GLWindow gl;
    if (!jbtest::OpenBenchWindow(gl, "miasma_bench", "miasma", kMbW, kMbH)) return 0;
    SDL_Window* window = gl.window;
    // 40 x 25 is 1000 cells, at 2 to 5 spores each 2000 to 5000 spores; the short run has 40
    // cells, each 160 by 144 units.
    const int columns = smoke ? 8 : 40, rows = smoke ? 5 : 25;
    const int warm = smoke ? 2 : 60, frames = smoke ? 3 : 120;
    MbResult engine = MbEngine(window, columns, rows, warm, frames);
    const double raw = MbRawGL(window, engine.drawn, warm, frames);
    const double total = engine.updateMs + engine.drawMs;
    std::printf("miasma field %dx%d cells in view (1280x720), %zu spores, %zu drawn per frame\n", columns, rows,
                engine.spores, engine.drawn);
    std::printf("%-30s %12s %12s %8s\n", "per frame", "engine ms", "budget ms", "ratio");
    std::printf("%-30s %12.3f %12.3f %7.2fx\n", "update", engine.updateMs, kMbBudgetMs, engine.updateMs / kMbBudgetMs);
    std::printf("%-30s %12.3f %12.3f %7.2fx\n", "draw", engine.drawMs, kMbBudgetMs, engine.drawMs / kMbBudgetMs);
    std::printf("%-30s %12.3f %12.3f %7.2fx\n", "update + draw", total, kMbBudgetMs, total / kMbBudgetMs);
    std::printf("%-30s %12s %12s %8s\n", "draw beside the reference", "engine ms", "raw GL ms", "ratio");
    std::printf("%-30s %12.3f %12.3f %7.2fx\n", "same sphere, one draw per spore", engine.drawMs, raw,
                raw > 0 ? engine.drawMs / raw : 0.0);
    std::printf("(ratios: engine / 60 Hz frame budget; engine / raw OpenGL loop making the same draws)\n");
    gl.Close();
    SDL_Quit();
    return 0;
}
