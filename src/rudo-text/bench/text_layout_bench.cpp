// Glyphs laid out per second for a page of wrapped text: a text label in
// DejaVu Sans at 14 pixels, wrapped to a 600-pixel frame, laid out anew
// (markup, shaping and layout) every frame and drawn through a partition
// view layer over a 640x480 window, frames presented; also the layout
// alone. With JB_PEER_LOVE_TEXT naming the folder love_text/ beside this
// file, LÖVE 11.4's love.graphics.printf lays out and draws the same text
// in the same font and width (program JB_PEER_PROGRAM, default love),
// started from here in the same run on the same display; the figures are
// printed beside the peer's with the ratio. Then the layout time against
// the size of the text, at 1,000, 10,000 and 100,000 glyphs, for three
// shapes of text (short lines, words on one line wrapped to the frame,
// a colour tag before every glyph): each tenfold text should take about
// ten times as long (a ratio near 10, where costs that grow with the
// square of the text give near 100).
//
//   rudo-text_text_layout_bench [frames]   (default 50; JB_BENCH_SMOKE: 2 frames, a short page)
//
// A component figure: it times one part, not the game. How the engine
// compares with the peer as a game runs is the peer suite's (bench/peer,
// the same game on both engines); no figure here says a goal is met.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <string>

#include "../tests/LabelSceneSupport.h"
#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"
#include "rudo-text/RUDODynamicGlyphCache.h"
#include "rudo-text/RUDOFont.h"
#include "rudo-text/RUDOFreeTypeFontReader.h"
#include "rudo-text/RUDOTextLabel.h"
#include "testing/JBBenchTiming.h"
#include "testing/JBTestGraphics.h"

namespace {

constexpr int kTbWidth = 640, kTbHeight = 480;
const char* const kTbFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A page of prose-like words, the same every run.
std::string PageText(bool smoke) {
    static const char* const words[] = {"layout", "of", "the", "text", "wraps", "words", "at", "spaces", "and",
                                        "every", "line", "keeps", "its", "glyphs", "in", "order", "while",
                                        "labels", "draw", "them", "quickly", "enough,", "surely."};
    std::string text;
    uint32_t seed = 7;
    const int count = smoke ? 40 : 300;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += words[(seed >> 16) % (sizeof words / sizeof *words)];
        text += (i % 70 == 69) ? "\n" : " ";
    }
    return text;
}

double PeerFigure(const std::string& textFile, long frames) {
    const char* peer = std::getenv("JB_PEER_LOVE_TEXT");
    if (!peer) return 0;
    const char* program = std::getenv("JB_PEER_PROGRAM") ? std::getenv("JB_PEER_PROGRAM") : "love";
    const std::string command = std::string(program) + " '" + peer + "' '" + textFile + "' '" + kTbFont + "' " +
                                std::to_string(frames) + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return 0;
    char line[256];
    double v = 0, figure = 0;
    while (std::fgets(line, sizeof line, out))
        if (std::sscanf(line, "glyphs_per_s %lf", &v) == 1) figure = v;
    pclose(out);
    return figure;
}

// A text of about `glyphs` glyphs of one shape.
std::string ScaleText(const char* kind, long glyphs) {
    const std::string unit = std::string(kind) == "lines"   ? "lorem ipsum\n"
                             : std::string(kind) == "words" ? "lorem "
                                                            : "<c:f00>a";
    const long perUnit = std::string(kind) == "lines" ? 10 : std::string(kind) == "words" ? 5 : 1;
    std::string text;
    text.reserve(size_t(glyphs / perUnit + 1) * unit.size());
    for (long g = 0; g < glyphs; g += perUnit) text += unit;
    return text;
}

// Layout time of texts of growing size in the label, best of 3 each.
void ScaleRuns(RUDOTextLabel* label, bool smoke) {
    const long sizes[] = {1000, 10000, 100000};
    const int count = smoke ? 2 : 3;
    std::printf("layout time against text size (best of 3):\n");
    for (const char* kind : {"lines", "words", "tags"}) {
        double previous = 0;
        for (int i = 0; i < count; ++i) {
            const std::string text = ScaleText(kind, smoke ? sizes[i] / 10 : sizes[i]);
            label->SetText(text.c_str());
            label->Refresh();  // glyphs first rendered outside the timing
            const double seconds = jbbench::BestSeconds(3, [&] {
                label->MarkDirty();
                label->Refresh();
            });
            std::printf("  %-5s %7ld glyphs  %9.5f s", kind, smoke ? sizes[i] / 10 : sizes[i], seconds);
            if (previous > 0) std::printf("   ratio to a tenth of the text %6.1f", seconds / previous);
            std::printf("\n");
            previous = seconds;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : smoke ? 2 : 50;
    jbtest::GLWindow gl;
    if (!jbtest::OpenBenchWindow(gl, "text_layout_bench", "text bench", kTbWidth, kTbHeight)) return 1;
    SDL_Window* window = gl.window;
    JBContext* context = jbtest::OpenBenchContext();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Get();
    RUDORenderMgr* render = RUDORenderMgr::Affirm();
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();
    RUDOSim::Affirm();
    jbtest::StartGL3Drawing(kTbWidth, kTbHeight);
    RUDOImageFormatPngInstall();
    RUDORegisterLuaClasses<RUDORenderMgr, RUDONode, RUDOTransform, RUDOColor, RUDOPartition, RUDOPartitionViewLayer,
                           RUDOViewport, RUDOFont, RUDOFreeTypeFontReader, RUDODynamicGlyphCache, RUDOTextStyle,
                           RUDOTextLabel>();

    const std::string text = PageText(smoke);
    const std::string textFile = "/tmp/rudo-text-bench-" + std::to_string(getpid()) + ".txt";
    std::ofstream(textFile, std::ios::binary) << text;

    lua_State* L = runtime->GetMainState().GetLuaState();
    lua_pushlstring(L, text.data(), text.size());
    lua_setglobal(L, "pageText");
    lua_pushstring(L, kTbFont);
    lua_setglobal(L, "fontPath");
    // A y-down view of the window's pixels, as the peer draws.
    const std::string chunk = labelscene::SceneChunk(kTbWidth, kTbHeight, -kTbHeight, 14) + R"(
        label:setRect(-300, -240, 300, 240)
        label:setRectLimits(true, false)
        label:setText(pageText)
    )";
    const char* setup = chunk.c_str();
    if (luaL_dostring(L, setup) != 0) {
        std::printf("text_layout_bench: %s\n", lua_tostring(L, -1));
        return 1;
    }
    lua_getglobal(L, "label");
    RUDOTextLabel* label = RUDOLuaState(L).GetLuaObject<RUDOTextLabel>(-1, false);
    lua_pop(L, 1);
    RUDONodeMgr::Get()->Update();  // the first layout renders the glyphs
    const double glyphs = label ? label->mLayout.GetSpriteCount() : 0;
    auto frame = [&] {
        label->MarkDirty();
        RUDONodeMgr::Get()->Update();
        render->Render();
        SDL_GL_SwapWindow(window);
    };
    frame();
    const double drawn = jbbench::BestSeconds(3, [&] {
        for (long f = 0; f < frames; ++f) frame();
    });
    const double laidOut = jbbench::BestSeconds(3, [&] {
        for (long f = 0; f < frames * 4; ++f) {
            label->MarkDirty();
            label->Refresh();
        }
    });
    const double engine = drawn > 0 ? glyphs * double(frames) / drawn : 0;
    const double layoutOnly = laidOut > 0 ? glyphs * double(frames * 4) / laidOut : 0;
    const double peer = PeerFigure(textFile, frames);
    std::remove(textFile.c_str());
    std::printf("%.0f glyphs in %u lines wrapped to 600 px, %ld frames per run, best of 3:\n", glyphs,
                label ? label->mLayout.GetLineCount() : 0u, frames);
    if (peer > 0)
        std::printf("  laid out and drawn  engine %12.0f glyphs/s   LOVE 11.4 printf %12.0f glyphs/s   engine/peer %.3f\n",
                    engine, peer, engine / peer);
    else
        std::printf("  laid out and drawn  engine %12.0f glyphs/s   LOVE 11.4: no figure (set JB_PEER_LOVE_TEXT)\n",
                    engine);
    std::printf("  laid out only       engine %12.0f glyphs/s\n", layoutOnly);
    if (label) ScaleRuns(label, smoke);

    JBContextMgr::Delete(context);
    gl.Close();
    SDL_Quit();
    return 0;
}
