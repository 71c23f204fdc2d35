// Frame time of N moving 16x16 textured sprites (one texture) in a partition
// view layer, 1280x720, beside the peer engine drawing the same sprites with
// the same motion (its bench script in the folder JB_PEER_LOVE_SPRITES, run
// with JB_PEER_PROGRAM, default "love", once with one draw per sprite and
// once with a SpriteBatch). The engine's frame is split into simulation
// (the script's motion loop and the node update), partition query and sort,
// and drawing (the rest of the frame up to the finished buffer swap). On a
// loaded machine wall time swings with the other work: the CPU time of the
// main thread (script, scene, vertex writing, the driver's calls) and of the
// process's other threads (the software rasteriser's) per frame are printed
// after the table's row, steadier figures to compare builds with, and the
// rasteriser threads' CPU time split by the main thread's phase in which it
// ran (with the swap's wall time): what the driver got to rasterise before
// the swap. JB_SPRITE_HAND_OVER sets how many vertices (indices) the
// graphics state draws between hand-overs to the driver (0: the swap only).
// A second row per size ("N*") runs the same scene in the host's two-thread
// loop (the props in the render group, the step on a thread of its own while
// the main thread draws the last hand-over): its frame is the wall time per
// frame, its CPU times per thread follow it.
//
//   rudo-scene_sprite_bench [frames [sprites...]]   (default 300 frames; sizes
//                                       10000 and 50000; JB_BENCH_SMOKE: 200
//                                       sprites, 5 frames)
//
// A component figure: it times one part, not the game. How the engine
// compares with the peer as a game runs is the peer suite's (bench/peer,
// the same game on both engines); no figure here says a goal is met.
#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SceneBenchSupport.h"
#include "rudo-deck/RUDOSpriteDeck2D.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-scene/RUDOGraphicsProp.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The peer's sprite: 16x16, red by x, green by y, blue and alpha 1, with
// the peer's default filtering (linear).
class SbTexture : public scenebench::PixelTexture {
public:
    RUDO_LUA_FACTORY_CLASS(SbTexture)
    SbTexture() : PixelTexture(16, 16, JGL_SAMPLE_LINEAR) {
        JB_RTTI_INIT(RUDOTextureBase);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t* p = &mPixels[size_t(y * 16 + x) * 4];
                p[0] = uint8_t(x * 16), p[1] = uint8_t(y * 16), p[2] = 255, p[3] = 255;
            }
    }
};

class SbDeck : public RUDOSpriteDeck2D {
public:
    RUDO_LUA_FACTORY_CLASS(SbDeck)
    SbDeck() {
        JB_RTTI_INIT(RUDOSpriteDeck2D);
        SbTexture* texture = new SbTexture;
        texture->FinishInit();
        InitFromTexture(texture);
    }
};

const char* kSbScene = R"(
    local n = ...
    layer = RUDOPartitionViewLayer.new()
    local vp = RUDOViewport.new()
    vp:setSize(0, 0, 1280, 720)
    vp:setScale(1280, 720)
    layer:setViewport(vp)
    local cam = RUDOCamera.new()
    cam:setLoc(640, 360)
    layer:setCamera(cam)
    layer:setSortMode(RUDOPartitionViewLayer.SORT_NONE)
    local partition = layer:getLayerPartition()
    partition:reserveLevels(1)
    partition:setLevel(1, 32, 40, 23)
    local deck = SbDeck.new()
    props, xs, ys, vx, vy = {}, {}, {}, {}, {}
    math.randomseed(11)
    for i = 1, n do
        local p = RUDOGraphicsProp.new()
        p:setDeck(deck)
        xs[i], ys[i] = math.random() * 1280, math.random() * 720
        vx[i], vy[i] = math.random() * 2 - 1, math.random() * 2 - 1
        p:setLoc(xs[i], ys[i])
        p:setPartition(partition)
        props[i] = p
    end
    function step()
        for i = 1, n do
            local x, y = xs[i] + vx[i], ys[i] + vy[i]
            if x < 0 or x > 1280 then vx[i] = -vx[i] end
            if y < 0 or y > 720 then vy[i] = -vy[i] end
            xs[i], ys[i] = x, y
            props[i]:setLoc(x, y)
        end
    end
    RUDORenderMgr.setRender({layer})
)";

struct SbFigures {
    double sim = 0, query = 0, draw = 0;
};

double SbCpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The CPU time the software rasteriser's threads ("llvmpipe-N", the
// process's threads of that name) have run so far, from the kernel's
// per-thread run-time counter; read at the frame's phase boundaries, it
// shows where in the frame they run.
class SbRasterClock {
public:
    SbRasterClock() {
        DIR* dir = opendir("/proc/self/task");
        if (!dir) return;
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            std::string base = std::string("/proc/self/task/") + e->d_name;
            char name[64] = {};
            if (FILE* f = std::fopen((base + "/comm").c_str(), "r")) {
                if (!std::fgets(name, sizeof name, f)) name[0] = 0;
                std::fclose(f);
            }
            if (std::strncmp(name, "llvmpipe", 8) == 0) mStats.push_back(base + "/schedstat");
        }
        closedir(dir);
    }
    double Seconds() const {
        double total = 0;
        for (const std::string& path : mStats)
            if (FILE* f = std::fopen(path.c_str(), "r")) {
                unsigned long long ns = 0;
                if (std::fscanf(f, "%llu", &ns) == 1) total += double(ns) * 1e-9;
                std::fclose(f);
            }
        return total;
    }
    bool Found() const { return !mStats.empty(); }

private:
    std::vector<std::string> mStats;
};

// The rasteriser's CPU time by the main thread's phase: the simulation, the
// render manager's drawing calls, the buffer swap (and the finish after it).
struct SbRasterPhases {
    double sim = 0, render = 0, swap = 0, swapWall = 0;
};

// One frame as scenebench::TimedFrame, with the rasteriser's CPU time read
// at each phase's end.
void SbTimedFrame(lua_State* L, SDL_Window* window, const SbRasterClock& raster, SbFigures& total,
                  SbRasterPhases& phases) {
    double r0 = raster.Seconds();
    auto t0 = jbbench::Clock::now();
    lua_getglobal(L, "step");
    lua_pcall(L, 0, 0, 0);
    RUDONodeMgr::Get()->Update();
    auto t1 = jbbench::Clock::now();
    double r1 = raster.Seconds();
    RUDORenderMgr::Get()->Render();
    double r2 = raster.Seconds();
    auto ts = jbbench::Clock::now();
    SDL_GL_SwapWindow(window);
    glFinish();
    auto t2 = jbbench::Clock::now();
    phases.swapWall += jbbench::Seconds(ts, t2);
    double r3 = raster.Seconds();
    total.sim += jbbench::Seconds(t0, t1);
    total.draw += jbbench::Seconds(t1, t2);
    phases.sim += r1 - r0;
    phases.render += r2 - r1;
    phases.swap += r3 - r2;
}

// The host's two-thread loop as it runs a frame: the update thread runs the
// script's step and the node update, then waits while the render (main)
// thread takes the hand-over (the render state synchronised, which runs Lua
// while the update thread is held) and goes on with the next step while the
// render thread draws what the hand-over collected and swaps.
class SbTwoThreadLoop {
public:
    SbTwoThreadLoop(lua_State* L, int frames) : mL(L), mFrames(frames) {}
    // Runs the frames; `total.sim` gets the update thread's step time, draw
    // the render thread's drawing and swap; the wall time per frame returned.
    double Run(SDL_Window* window, SbFigures& total, double& updateCpu) {
        std::thread update([&] {
            double cpu0 = SbCpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            for (int f = 0; f < mFrames; ++f) {
                auto t0 = jbbench::Clock::now();
                lua_getglobal(mL, "step");
                lua_pcall(mL, 0, 0, 0);
                RUDONodeMgr::Get()->Update();
                total.sim += jbbench::Seconds(t0, jbbench::Clock::now());
                Post(mStepped);
                Wait(mHandedOver);
            }
            updateCpu = SbCpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
        });
        RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
        auto start = jbbench::Clock::now();
        for (int f = 0; f < mFrames; ++f) {
            Wait(mStepped);
            gfx->GetResourceClerk().SetInHandOff(true);
            RUDORenderMgr::Get()->SyncRenderState();
            gfx->GetResourceClerk().SetInHandOff(false);
            Post(mHandedOver);
            auto t1 = jbbench::Clock::now();
            RUDORenderMgr::Get()->Render();
            SDL_GL_SwapWindow(window);
            glFinish();
            total.draw += jbbench::Seconds(t1, jbbench::Clock::now());
        }
        update.join();
        return jbbench::Seconds(start, jbbench::Clock::now()) / mFrames;
    }

private:
    struct Signal {
        int count = 0;
    };
    void Post(Signal& s) {
        std::lock_guard<std::mutex> lock(mGuard);
        ++s.count;
        mChanged.notify_all();
    }
    void Wait(Signal& s) {
        std::unique_lock<std::mutex> lock(mGuard);
        mChanged.wait(lock, [&] { return s.count > 0; });
        --s.count;
    }
    lua_State* mL;
    int mFrames;
    std::mutex mGuard;
    std::condition_variable mChanged;
    Signal mStepped, mHandedOver;
};

}  // namespace

RUDO_LUA_FACE(SbTexture) {}
RUDO_LUA_FACE(SbDeck) {}

int main(int argc, char** argv) {
    bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    int frames = argc > 1 ? std::atoi(argv[1]) : (smoke ? 5 : 300);
    std::vector<int> sizes = smoke ? std::vector<int>{200} : std::vector<int>{10000, 50000};
    if (argc > 2) sizes.clear();
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();  // the window system's and the driver's own allocations
#endif
    jbtest::GLWindow gl;
    if (!scenebench::OpenWindow("sprites", gl)) return 0;
    SDL_Window* window = gl.window;
    // Leak checking stays off from here on: the software driver keeps blocks
    // of its own (compiled shaders, caches) past the end; the engine's own
    // objects are checked by the scene tests.
    std::printf("%-7s %10s %10s %10s %10s | %12s %12s | %8s %8s\n", "sprites", "sim ms", "query ms", "draw ms",
                "frame ms", "peer draw", "peer batch", "vs draw", "vs batch");
    for (int n : sizes) {
        JBContext* context = scenebench::OpenContext(1280, 720);
        RUDORegisterLuaClasses<RUDORenderMgr, RUDONode, RUDOTransform, RUDOGraphicsProp, RUDOPartition,
                               RUDOPartitionViewLayer, RUDOViewport, RUDOCamera, SbDeck>();
        RUDOLuaRuntime* runtime = RUDOLuaRuntime::Get();
        lua_State* L = runtime->GetMainState().GetLuaState();
        if (!scenebench::RunScene(L, kSbScene, n)) return 1;
        lua_getglobal(L, "layer");
        RUDOPartitionViewLayer* layer = RUDOLuaState(L).GetLuaObject<RUDOPartitionViewLayer>(-1, false);
        lua_pop(L, 1);
        if (const char* handOver = std::getenv("JB_SPRITE_HAND_OVER"))
            RUDOGfxMgr::Get()->GetGfxState().SetDriverHandOver(uint32_t(std::atol(handOver)));
        SbFigures total;
        SbRasterPhases phases;
        SbRasterClock raster;
        int warm = smoke ? 1 : 20;
        double mainCpu = 0, allCpu = 0;
        for (int f = 0; f < warm + frames; ++f) {
            if (f == warm) {
                total = SbFigures();
                phases = SbRasterPhases();
                layer->mGatherSeconds = 0;
                mainCpu = SbCpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                allCpu = SbCpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            }
            SbTimedFrame(L, window, raster, total, phases);
        }
        mainCpu = SbCpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainCpu;
        allCpu = SbCpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - allCpu;
        total.query = layer->mGatherSeconds;
        total.draw -= total.query;
        double sim = total.sim / frames * 1e3, query = total.query / frames * 1e3, draw = total.draw / frames * 1e3;
        double frame = sim + query + draw;
        const char* peerDir = std::getenv("JB_PEER_LOVE_SPRITES");
        double peerDraw = -1, peerBatch = -1;
        if (peerDir && !smoke) {
            peerDraw = scenebench::PeerMsPerFrame(peerDir, std::to_string(n) + " draw");
            peerBatch = scenebench::PeerMsPerFrame(peerDir, std::to_string(n) + " batch");
        }
        std::printf("%-7d %10.2f %10.2f %10.2f %10.2f | %12.2f %12.2f | %7.2fx %7.2fx\n", n, sim, query, draw, frame,
                    peerDraw, peerBatch, peerDraw > 0 ? frame / peerDraw : 0.0,
                    peerBatch > 0 ? frame / peerBatch : 0.0);
        std::printf("        cpu ms per frame: main thread %.2f, other threads %.2f\n", mainCpu / frames * 1e3,
                    (allCpu - mainCpu) / frames * 1e3);
        if (raster.Found())
            std::printf(
                "        rasteriser cpu ms per frame during: sim %.2f, draw calls %.2f, swap %.2f (swap wall %.2f)\n",
                phases.sim / frames * 1e3, phases.render / frames * 1e3, phases.swap / frames * 1e3,
                phases.swapWall / frames * 1e3);
        std::fflush(stdout);
        // The same scene in the two-thread loop: the props in the render
        // group (updated at the hand-over, drawn at what it captured).
        RUDONodeGroup* renderGroup = RUDONodeMgr::Get()->GetRenderGroup();
        lua_getglobal(L, "props");
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            if (RUDOGraphicsProp* prop = RUDOLuaState(L).GetLuaObject<RUDOGraphicsProp>(-1, false))
                prop->SetNodeGroup(renderGroup);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        RUDORenderMgr* render = RUDORenderMgr::Get();
        RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
        render->mFlushRenderGroup = [] { RUDONodeMgr::Get()->SyncRenderGroup(); };
        render->SetAsync(true);
        gfx->GetResourceClerk().SetAsync(true);
        SbFigures two;
        double updateCpu = 0;
        SbTwoThreadLoop(L, warm).Run(window, two, updateCpu);
        two = SbFigures();
        layer->mGatherSeconds = 0;
        mainCpu = SbCpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        allCpu = SbCpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        double twoFrame = SbTwoThreadLoop(L, frames).Run(window, two, updateCpu) * 1e3;
        mainCpu = SbCpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainCpu;
        allCpu = SbCpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - allCpu;
        render->SetAsync(false);
        gfx->GetResourceClerk().SetAsync(false);
        render->mFlushRenderGroup = nullptr;
        two.query = layer->mGatherSeconds;
        two.draw -= two.query;
        std::printf("%-7s %10.2f %10.2f %10.2f %10.2f | %12.2f %12.2f | %7.2fx %7.2fx\n",
                    (std::to_string(n) + "*").c_str(), two.sim / frames * 1e3, two.query / frames * 1e3,
                    two.draw / frames * 1e3, twoFrame, peerDraw, peerBatch, peerDraw > 0 ? twoFrame / peerDraw : 0.0,
                    peerBatch > 0 ? twoFrame / peerBatch : 0.0);
        std::printf("        cpu ms per frame: render (main) thread %.2f, update thread %.2f, rasteriser %.2f\n",
                    mainCpu / frames * 1e3, updateCpu / frames * 1e3, (allCpu - mainCpu - updateCpu) / frames * 1e3);
        std::fflush(stdout);
        lua_pushnil(L);
        lua_setglobal(L, "layer");
        luaL_dostring(L, "RUDORenderMgr.setRender(nil) props = nil");
        runtime->Close();
        JBContextMgr::Delete(context);
    }
    std::printf(
        "(* the two-thread loop: the step on its own thread beside the drawing; frame ms is the wall time per "
        "frame, not the sum)\n");
    if (!std::getenv("JB_PEER_LOVE_SPRITES"))
        std::printf("(peer not run: set JB_PEER_LOVE_SPRITES to its bench folder; ratio = engine / peer frame time)\n");
    gl.Close();
    SDL_Quit();
    return 0;
}
