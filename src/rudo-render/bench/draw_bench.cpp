// Immediate-mode lines and circle outlines per second: N of them drawn per
// frame by a render-table function through RUDODraw.drawLine and
// RUDODraw.drawCircle (32 steps) over a 640x480 window, frames presented.
// With JB_PEER_LOVE_DRAW naming the folder love_draw/ beside this file,
// the same shapes are drawn by LÖVE 11.4's love.graphics.line and
// love.graphics.circle (program JB_PEER_PROGRAM, default love), started
// from here in the same run on the same display; each figure is printed
// beside the peer's with the ratio.
//
//   rudo-render_draw_bench [shapes per frame] [frames]   (default 2000, 100;
//   JB_BENCH_SMOKE: 50 shapes, 2 frames)
//
// A component figure: it times one part, not the game. How the engine
// compares with the peer as a game runs is the peer suite's (bench/peer,
// the same game on both engines); no figure here says a goal is met.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jb-core/JBContext.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-render/RUDODraw.h"
#include "testing/JBBenchTiming.h"
#include "testing/JBTestGraphics.h"

namespace {

constexpr int kDbWidth = 640, kDbHeight = 480;

// The peer's figures for "lines" and "circles"; 0 when it did not run.
void PeerFigures(long shapes, long frames, double& lines, double& circles) {
    lines = circles = 0;
    const char* peer = std::getenv("JB_PEER_LOVE_DRAW");
    if (!peer) return;
    const char* program = std::getenv("JB_PEER_PROGRAM") ? std::getenv("JB_PEER_PROGRAM") : "love";
    const std::string command =
        std::string(program) + " '" + peer + "' " + std::to_string(shapes) + " " + std::to_string(frames) + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return;
    char line[256];
    while (std::fgets(line, sizeof line, out)) {
        double v = 0;
        if (std::sscanf(line, "lines_per_s %lf", &v) == 1) lines = v;
        if (std::sscanf(line, "circles_per_s %lf", &v) == 1) circles = v;
    }
    pclose(out);
}

void PrintFigure(const char* what, double engine, double peer) {
    if (peer > 0)
        std::printf("  %-8s engine %12.0f /s   LOVE 11.4 %12.0f /s   engine/peer %.3f\n", what, engine, peer,
                    engine / peer);
    else
        std::printf("  %-8s engine %12.0f /s   LOVE 11.4: no figure (set JB_PEER_LOVE_DRAW)\n", what, engine);
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const long shapes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : smoke ? 50 : 2000;
    const long frames = argc > 2 ? std::strtol(argv[2], nullptr, 10) : smoke ? 2 : 100;
    jbtest::GLWindow gl;
    if (!jbtest::OpenBenchWindow(gl, "draw_bench", "draw bench", kDbWidth, kDbHeight)) return 1;
    SDL_Window* window = gl.window;
    JBContext* context = jbtest::OpenBenchContext();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Get();
    jbtest::StartGL3Drawing(kDbWidth, kDbHeight);
    RUDORenderMgr* render = RUDORenderMgr::Get();
    RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw>();

    lua_State* L = runtime->GetMainState().GetLuaState();
    const std::string setup = "N = " + std::to_string(shapes) + R"(
        xs, ys = {}, {}
        for i = 1, N do xs[i] = (i * 37) % 600 + 20; ys[i] = (i * 53) % 440 + 20 end
        kinds = {
            lines = function() for i = 1, N do RUDODraw.drawLine(xs[i], ys[i], xs[i] + 15, ys[i] + 7) end end,
            circles = function() for i = 1, N do RUDODraw.drawCircle(xs[i], ys[i], 10, 32) end end,
        }
        function frameOf(kind)
            local body = kinds[kind]
            return function()
                RUDODraw.setViewRect()
                RUDODraw.setClearColor(0, 0, 0, 1)
                RUDODraw.clear()
                RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)
                RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 1 / 320, 0, -1, 0, 1 / 240, -1)
                RUDODraw.setMatrix(RUDODraw.WORLD_MATRIX, 1, 0, 0, 0, 1, 0)
                RUDODraw.bind()
                RUDODraw.setPenColor(1, 1, 1, 1)
                RUDODraw.setPenWidth(1)
                body()
            end
        end)";
    if (luaL_dostring(L, setup.c_str()) != 0) {
        std::printf("draw_bench: %s\n", lua_tostring(L, -1));
        return 1;
    }
    std::printf("%ld shapes a frame over %dx%d, %ld frames per run, best of 3:\n", shapes, kDbWidth, kDbHeight,
                frames);
    double figures[2] = {0, 0};
    const char* kinds[2] = {"lines", "circles"};
    for (int k = 0; k < 2; ++k) {
        const std::string use = std::string("RUDORenderMgr.setRender(frameOf('") + kinds[k] + "'))";
        luaL_dostring(L, use.c_str());
        auto frame = [&] {
            render->Render();
            SDL_GL_SwapWindow(window);
        };
        frame();
        const double best = jbbench::BestSeconds(3, [&] {
            for (long f = 0; f < frames; ++f) frame();
        });
        figures[k] = best > 0 ? double(shapes) * double(frames) / best : 0;
    }
    double peerLines = 0, peerCircles = 0;
    PeerFigures(shapes, frames, peerLines, peerCircles);
    PrintFigure("lines", figures[0], peerLines);
    PrintFigure("circles", figures[1], peerCircles);

    JBContextMgr::Delete(context);
    gl.Close();
    SDL_Quit();
    return 0;
}
