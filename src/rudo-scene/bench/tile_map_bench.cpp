// Frame time of a 1024x1024 map of 16x16 tiles (one 64x64 sheet) drawn by a
// graphics grid prop in a partition view layer, 1280x720, the camera
// scrolled across the map a few pixels each frame, beside the peer engine
// gathering the same visible tiles into a SpriteBatch each frame (its bench
// script in the folder JB_PEER_LOVE_TILES, run with JB_PEER_PROGRAM,
// default "love"). The engine's frame is split into simulation (the
// script's scroll and the node update), partition query and drawing (the
// visible-cell range of the grid and its cells, up to the finished buffer
// swap).
//
//   rudo-scene_tile_map_bench [frames [map size]]   (default 300 frames, 1024;
//                                       JB_BENCH_SMOKE: 5 frames, 96)
//
// A component figure: it times one part, not the game. How the engine
// compares with the peer as a game runs is the peer suite's (bench/peer,
// the same game on both engines); no figure here says a goal is met.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SceneBenchSupport.h"
#include "rudo-deck/RUDOTileDeck2D.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-scene/RUDOGraphicsGridProp.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The peer's sheet: 4x4 tiles of 16x16 texels, red by tile, green by x,
// blue by y.
class TmbSheet : public scenebench::PixelTexture {
public:
    RUDO_LUA_FACTORY_CLASS(TmbSheet)
    TmbSheet() : PixelTexture(64, 64) {
        JB_RTTI_INIT(RUDOTextureBase);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                uint8_t* p = &mPixels[size_t(y * 64 + x) * 4];
                p[0] = uint8_t(((y / 16) * 4 + x / 16) * 16), p[1] = uint8_t((x % 16) * 16),
                p[2] = uint8_t((y % 16) * 16), p[3] = 255;
            }
    }
};

const char* kTmbScene = R"(
    local size = ...
    layer = RUDOPartitionViewLayer.new()
    local vp = RUDOViewport.new()
    vp:setSize(0, 0, 1280, 720)
    vp:setScale(1280, 720)
    layer:setViewport(vp)
    local cam = RUDOCamera.new()
    layer:setCamera(cam)
    local deck = RUDOTileDeck2D.new()
    deck:setSize(4, 4)
    deck:setTexture(TmbSheet.new())
    local grid = RUDOGrid.new()
    grid:setSize(size, size, 16, 16)
    for y = 1, size do
        for x = 1, size do grid:setTile(x, y, ((x - 1) * 7 + (y - 1) * 13) % 16 + 1) end
    end
    local prop = RUDOGraphicsGridProp.new()
    prop:setDeck(deck)
    prop:setGrid(grid)
    prop:setPartition(layer:getLayerPartition())
    local frame = 0
    function step()
        local ox, oy = (frame * 3) % (size * 16 - 1280), (frame * 2) % (size * 16 - 720)
        cam:setLoc(640 + ox, 360 + oy)
        frame = frame + 1
    end
    RUDORenderMgr.setRender({layer})
)";

}  // namespace

RUDO_LUA_FACE(TmbSheet) {}

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const int frames = argc > 1 ? std::atoi(argv[1]) : (smoke ? 5 : 300);
    const int size = argc > 2 ? std::atoi(argv[2]) : (smoke ? 96 : 1024);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();  // the window system's and the driver's own allocations
#endif
    jbtest::GLWindow gl;
    if (!scenebench::OpenWindow("tiles", gl)) return 0;
    SDL_Window* window = gl.window;
    JBContext* context = scenebench::OpenContext(1280, 720);
    RUDORegisterLuaClasses<RUDORenderMgr, RUDONode, RUDOTransform, RUDOGrid, RUDOTileDeck2D, RUDOGraphicsGridProp,
                           RUDOPartition, RUDOPartitionViewLayer, RUDOViewport, RUDOCamera, TmbSheet>();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Get();
    lua_State* L = runtime->GetMainState().GetLuaState();
    if (!scenebench::RunScene(L, kTmbScene, size)) return 1;
    lua_getglobal(L, "layer");
    RUDOPartitionViewLayer* layer = RUDOLuaState(L).GetLuaObject<RUDOPartitionViewLayer>(-1, false);
    lua_pop(L, 1);
    double sim = 0, draw = 0;
    const int warm = smoke ? 1 : 20;
    for (int f = 0; f < warm + frames; ++f) {
        if (f == warm) {
            sim = draw = 0;
            layer->mGatherSeconds = 0;
        }
        scenebench::TimedFrame(L, window, sim, draw);
    }
    const double query = layer->mGatherSeconds / frames * 1e3;
    sim = sim / frames * 1e3;
    draw = draw / frames * 1e3 - query;
    const double frame = sim + query + draw;
    const char* peerDir = std::getenv("JB_PEER_LOVE_TILES");
    const double peer = peerDir && !smoke
                            ? scenebench::PeerMsPerFrame(peerDir, std::to_string(size) + " " + std::to_string(frames))
                            : -1;
    std::printf("%-6s %10s %10s %10s %10s | %14s | %8s\n", "map", "sim ms", "query ms", "draw ms", "frame ms",
                "peer batch ms", "ratio");
    std::printf("%-6d %10.2f %10.2f %10.2f %10.2f | %14.2f | %7.2fx\n", size, sim, query, draw, frame, peer,
                peer > 0 ? frame / peer : 0.0);
    if (!peerDir) std::printf("(peer not run: set JB_PEER_LOVE_TILES to its bench folder; ratio = engine / peer)\n");
    lua_pushnil(L);
    lua_setglobal(L, "layer");
    luaL_dostring(L, "RUDORenderMgr.setRender(nil)");
    runtime->Close();
    JBContextMgr::Delete(context);
    gl.Close();
    SDL_Quit();
    return 0;
}
