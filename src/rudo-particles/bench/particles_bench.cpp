// Particle throughput and a fountain's frame time.
//
// 1. Particles stepped per second (the system's update: state, forces,
//    integration, render program and sprite pushes), with no program and
//    with a 10-op render program, beside a plain C++ loop over arrays doing
//    the same arithmetic (the reference).
// 2. A fountain of 10000 particles (5000 emitted per second for 2 s, gravity,
//    colour over life, 2x2 sprites) drawn at 1280x720: the engine's frame
//    time beside the peer's ParticleSystem doing the same emission (its
//    script in bench/love_particles, found through JB_PEER_LOVE_PARTICLES,
//    run with JB_PEER_PROGRAM, default "love").
//
//   rudo-particles_particles_bench      (JB_BENCH_SMOKE: 1000 particles, few steps)
//
// A component figure: it times one part, not the game. How the engine
// compares with the peer as a game runs is the peer suite's (bench/peer,
// the same game on both engines); no figure here says a goal is met.
#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../tests/ParticleSparkDeck.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-datautil/RUDOMath.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-particles/RUDOParticleEmitter.h"
#include "rudo-particles/RUDOParticleRandom.h"
#include "rudo-particles/RUDOParticleState.h"
#include "rudo-particles/RUDOParticleSystem.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBBenchTiming.h"
#include "testing/JBTestGraphics.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The ten ops of the program, and the same arithmetic for the reference.
const char* kPbProgram = R"(
    local S = RUDOParticleScript
    local r1, r2 = S.packReg(1), S.packReg(2)
    program = S.new()
    program:sprite()
    program:mul(r1, S.PARTICLE_TIME, S.packConst(2))
    program:add(S.SPRITE_RED, r1, S.packConst(0.1))
    program:sub(S.SPRITE_GREEN, S.packConst(1), r1)
    program:clamp(S.SPRITE_BLUE, r1, S.packConst(0), S.packConst(1))
    program:sin(r2, S.PARTICLE_X)
    program:mul(S.SPRITE_X_SCL, r2, S.packConst(0.5))
    program:abs(S.SPRITE_Y_SCL, r2)
    program:vecAngle(S.SPRITE_ROT, S.PARTICLE_DY, S.PARTICLE_DX)
    program:set(S.SPRITE_OPACITY, S.packConst(1))
)";

// r1 and r2 hold what the program keeps in its two user registers. The loop stores them in the
// particle, not in locals, so the reference also pays for writing them to memory.
struct PbPlainParticle {
    float x, y, vx, vy, age, r1, r2;
};
struct PbPlainSprite {
    float x, y, rot, sx, sy, r, g, b, a;
};

// Seconds per step of the plain loop over n particles.
double PbPlainStep(int n, int steps, bool program) {
    std::vector<PbPlainParticle> ps(static_cast<size_t>(n));
    std::vector<PbPlainSprite> sprites(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) ps[size_t(i)] = {float(i % 100), float(i / 100), 1, 2, 0, 0, 0};
    // With a term of 1e9 s no particle ends during the run, so all n are stepped each time. After
    // 60 steps the age is only about 1 s.
    const float dt = 1.0f / 60.0f, term = 1e9f;
    auto t0 = jbbench::Clock::now();
    for (int s = 0; s < steps; ++s) {
        for (int i = 0; i < n; ++i) {
            PbPlainParticle& p = ps[size_t(i)];
            p.age = p.age + dt > term ? term : p.age + dt;
            float t1 = p.age / term;
            // Velocity changes before position, so the move uses the new velocity: vy starts at 2,
            // drops by 30 / 60 = 0.5 to 1.5, and y then rises by 1.5 / 60 = 0.025.
            p.vy = p.vy + -30.0f * dt;
            p.x += p.vx * dt;
            p.y += p.vy * dt;
            // Without the program only age, velocity and position are timed, and the sprites keep
            // their zeros.
            if (!program) continue;
            PbPlainSprite& o = sprites[size_t(i)];
            p.r1 = t1 * 2;
            o.x = p.x, o.y = p.y;
            o.r = p.r1 + 0.1f;
            o.g = 1 - p.r1;
            o.b = p.r1 < 0 ? 0 : (p.r1 > 1 ? 1 : p.r1);
            p.r2 = sinf(p.x);
            o.sx = p.r2 * 0.5f;
            o.sy = std::fabs(p.r2);
            o.rot = static_cast<float>(atan2f(p.vy, p.vx) * 57.29577951308232);
            o.a = 1;
        }
    }
    double sec = jbbench::Seconds(t0, jbbench::Clock::now());
    // A volatile use of the results after the clock has stopped keeps the optimizer from dropping
    // the loop as dead work. The index n / 2 needs n to be at least 1.
    volatile float sink = sprites[size_t(n / 2)].sx + ps[size_t(n / 2)].x;
    (void)sink;
    return sec / steps;
}

// The peer's ms per frame, or a negative number when it did not run.
double PbPeer(const char* dir, int n) {
    const char* program = std::getenv("JB_PEER_PROGRAM");
    std::string cmd = std::string(program ? program : "love") + " " + dir + " " + std::to_string(n) + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    // A null stream means the pipe or the shell could not be started. A missing peer program still
    // gives a stream, but one without a figure, so ms stays at -1.
    if (!p) return -1;
    char line[512];
    double ms = -1;
    while (std::fgets(line, sizeof line, p)) {
        // The label is 9 characters long, so the number starts at at + 9. When several lines carry
        // it, the last one counts.
        const char* at = std::strstr(line, "ms/frame=");
        if (at) ms = std::atof(at + 9);
    }
    pclose(p);
    return ms;
}

// One engine context per measurement, opened by the constructor and closed by the destructor.
// Engine objects made during a run have to be let go before this goes out of scope.
struct PbContext {
    JBContext* context = nullptr;
    RUDOLuaRuntime* runtime = nullptr;
    lua_State* L = nullptr;
    PbContext() {
        context = jbtest::OpenBenchContext();
        runtime = RUDOLuaRuntime::Get();
        L = runtime->GetMainState().GetLuaState();
        RUDONodeMgr::Affirm();
        RUDORenderMgr::Affirm();
        RUDORegisterLuaClasses<RUDORenderMgr, RUDONode, RUDOTransform, RUDOMath, RUDOPartition,
                               RUDOPartitionViewLayer, RUDOViewport, RUDOCamera, RUDOParticleSystem,
                               RUDOParticleScript, RUDOParticleState, RUDOParticleForce, RUDOParticleTimedEmitter,
                               ParticleSparkDeck>();
        // A fixed seed gives every context the same sequence of random draws, so repeated runs
        // emit alike.
        RUDOParticleSeedRandom(5);
    }
    ~PbContext() { jbtest::CloseBenchContext(context); }
    bool Run(const char* code) {
        if (luaL_dostring(L, code) == 0) return true;
        std::printf("script: %s\n", lua_tostring(L, -1));
        return false;
    }
    // Leaves the Lua stack as it found it. Use the pointer only while the global still names the
    // object.
    template <class T>
    T* Global(const char* name) {
        lua_getglobal(L, name);
        T* t = RUDOLuaState(L).GetLuaObject<T>(-1, false);
        lua_pop(L, 1);
        return t;
    }
};

// Seconds per step of the engine's update over n live particles.
double PbEngineStep(int n, int steps, bool program) {
    PbContext c;
    if (!c.Run(kPbProgram)) return -1;
    RUDOParticleSystem* sys = new RUDOParticleSystem;
    // Paired with the LuaRelease below, which must come before c closes the context on return.
    sys->LuaRetain();
    // Untextured, because this measurement steps particles and never draws them.
    sys->SetDeck(new ParticleSparkDeck(false));
    // The 2 is the number of user registers per particle, which the program addresses as
    // packReg(1) and packReg(2).
    sys->ReserveParticles(static_cast<uint32_t>(n), 2);
    sys->ReserveSprites(static_cast<uint32_t>(n));
    sys->ReserveStates(1);
    RUDOParticleState* state = new RUDOParticleState;
    state->mTermMin = state->mTermMax = 1e9f;
    RUDOParticleForce* gravity = new RUDOParticleForce;
    gravity->InitLinear(0, -30, 0);
    gravity->ScheduleUpdate();
    // Runs the scheduled node update here, so the force has had it before the first step and its
    // cost stays out of the timing.
    RUDONodeMgr::Get()->Update();
    state->PushForce(gravity);
    if (program) state->SetRenderScript(c.Global<RUDOParticleScript>("program"));
    sys->SetState(0, state);
    // The same grid and start velocity as the plain loop, 100 particles to a row: i = 250 starts
    // at (50, 2).
    for (int i = 0; i < n; ++i) sys->PushParticle(float(i % 100), float(i / 100), 0, 1, 2, 0, 0);
    sys->OnUpdate(1.0 / 60.0);  // warm
    auto t0 = jbbench::Clock::now();
    for (int s = 0; s < steps; ++s) sys->OnUpdate(1.0 / 60.0);
    double sec = jbbench::Seconds(t0, jbbench::Clock::now());
    // Shows that the render program really ran: the count expected is one sprite per particle for
    // the last step, not a total over all steps. A mismatch is only printed; the time is still
    // returned.
    if (sys->mSpriteCount != (program ? uint32_t(n) : 0u)) std::printf("unexpected sprite count %u\n", sys->mSpriteCount);
    sys->LuaRelease();
    return sec / steps;
}

// The chunk takes n as its argument. A particle lives 2 s and a batch comes every 1/60 s, so 120
// batches are alive at once and each gets n / 120 particles, rounded: 10000 gives 83 (about 9960
// live), 600 gives 5. layer, fountain and emitter are globals because the C++ side looks up the
// last two and clears all three by name. State 1 here is index 0 in C++.
const char* kPbFountain = R"(
    local n = ...
    layer = RUDOPartitionViewLayer.new()
    local vp = RUDOViewport.new()
    vp:setSize(0, 0, 1280, 720)
    vp:setScale(1280, 720)
    layer:setViewport(vp)
    local cam = RUDOCamera.new()
    cam:setLoc(640, 360)
    layer:setCamera(cam)
    local S = RUDOParticleScript
    local program = S.new()
    program:sprite()
    program:set(S.SPRITE_GREEN, S.PARTICLE_TIME)
    program:set(S.SPRITE_BLUE, S.packConst(0))
    local gravity = RUDOParticleForce.new()
    gravity:initLinear(0, -30)
    local state = RUDOParticleState.new()
    state:setTerm(2)
    state:pushForce(gravity)
    state:setRenderScript(program)
    fountain = RUDOParticleSystem.new()
    fountain:setDeck(ParticleSparkDeck.new())
    fountain:reserveParticles(n, 0)
    fountain:reserveSprites(n)
    fountain:reserveStates(1)
    fountain:setState(1, state)
    fountain:setPartition(layer:getLayerPartition())
    emitter = RUDOParticleTimedEmitter.new()
    emitter:setLoc(640, 120)
    emitter:setSystem(fountain)
    emitter:setFrequency(1 / 60)
    emitter:setEmission(math.floor(n / 120 + 0.5))
    emitter:setAngle(60, 120)
    emitter:setMagnitude(25, 35)
    RUDORenderMgr.setRender({layer})
)";

// Milliseconds per frame of the engine's fountain of n particles.
double PbEngineFountain(SDL_Window* window, int n, int warm, int frames, uint32_t* live) {
    PbContext c;
    jbtest::StartGL3Drawing(1280, 720);
    RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::DECK2D_SHADER)->GetProgram()->FinishInit();
    // Loaded and called in two steps, since luaL_dostring could not pass n to the chunk.
    if (luaL_loadstring(c.L, kPbFountain) != 0) return -1;
    lua_pushnumber(c.L, n);
    if (lua_pcall(c.L, 1, 0, 0) != 0) {
        std::printf("scene: %s\n", lua_tostring(c.L, -1));
        return -1;
    }
    RUDONodeMgr::Get()->Update();
    RUDOParticleSystem* fountain = c.Global<RUDOParticleSystem>("fountain");
    RUDOParticleTimedEmitter* emitter = c.Global<RUDOParticleTimedEmitter>("emitter");
    RUDORenderMgr* render = RUDORenderMgr::Get();
    double total = 0;
    // The full run warms up for 150 frames, 2.5 s of simulated time. That is longer than the 2 s
    // term, so births and deaths balance before the first timed frame.
    for (int f = 0; f < warm + frames; ++f) {
        auto t0 = jbbench::Clock::now();
        fountain->OnUpdate(1.0 / 60.0);
        // The emitter only requests its batch here; the node update below turns the request into
        // particles. They are therefore first stepped in the next frame.
        emitter->OnUpdate(1.0 / 60.0);
        RUDONodeMgr::Get()->Update();
        render->Render();
        SDL_GL_SwapWindow(window);
        // Waits until the GL commands are done, so the time covers the drawing and not just its
        // submission.
        glFinish();
        if (f >= warm) total += jbbench::Seconds(t0, jbbench::Clock::now());
    }
    *live = fountain->CountLive();
    // Takes the scene out of the render manager and drops the globals while the context is still
    // open; c closes it on return.
    c.Run("RUDORenderMgr.setRender(nil) layer = nil fountain = nil emitter = nil");
    return total / frames * 1e3;
}

}  // namespace

RUDO_LUA_FACE(ParticleWhiteTexture) {}
RUDO_LUA_FACE(ParticleSparkDeck) {}

int main() {
    // Only the variable's presence counts, so even JB_BENCH_SMOKE=0 selects the short run.
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();  // the window system's and the driver's own allocations
#endif
    const int n = smoke ? 1000 : 100000, steps = smoke ? 3 : 60;
    std::printf("%-22s %12s %14s %14s %8s\n", "update", "particles", "engine /s", "plain loop /s", "ratio");
    // These rows need no window, so they are printed even where the fountain cannot run.
    for (bool program : {false, true}) {
        double engine = PbEngineStep(n, steps, program);
        double plain = PbPlainStep(n, steps, program);
        // Rates are particles divided by seconds per step: 100000 particles in 0.002 s print as
        // 5e+07. A ratio above 1 means the engine is slower than the loop.
        std::printf("%-22s %12d %14.3g %14.3g %7.2fx\n", program ? "10-op program" : "no program", n, n / engine,
                    n / plain, engine / plain);
        std::fflush(stdout);
    }
    std::printf("(ratio = engine time / plain loop time)\n");

    jbtest::GLWindow gl;
    // Without a window the fountain is skipped and the exit code stays 0, as the update rows are
    // already out.
    if (!jbtest::OpenBenchWindow(gl, "particles_bench", "particles", 1280, 720)) return 0;
    const int fountainN = smoke ? 600 : 10000;
    uint32_t live = 0;
    double engine = PbEngineFountain(gl.window, fountainN, smoke ? 2 : 150, smoke ? 3 : 300, &live);
    const char* peerDir = std::getenv("JB_PEER_LOVE_PARTICLES");
    // The peer is left out of smoke runs. A negative time marks it as not run, and the ratio then
    // prints as 0.00.
    double peer = peerDir && !smoke ? PbPeer(peerDir, fountainN) : -1;
    std::printf("%-22s %12s %14s %14s %8s\n", "fountain", "live", "engine ms", "peer ms", "ratio");
    std::printf("%-22s %12u %14.3f %14.3f %7.2fx\n", "1280x720, 2x2 sprites", live, engine, peer,
                peer > 0 ? engine / peer : 0.0);
    if (!peerDir)
        std::printf("(peer not run: set JB_PEER_LOVE_PARTICLES to its bench folder; ratio = engine / peer frame time)\n");
    // The fountain's context was closed when PbEngineFountain returned, so nothing of it outlives
    // the window.
    gl.Close();
    SDL_Quit();
    return 0;
}
