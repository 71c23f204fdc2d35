// 1000 bodies (boxes and circles) falling on a floor, 600 steps of 1/60 s:
// the scene built by a script and stepped through the binding (the world
// started as an action, each step the simulation's: Box2D's step, then the
// bodies published to their nodes and the nodes updated) beside the same
// scene built and stepped by raw Box2D in C++. Best of three rounds each,
// interleaved; also the binding with Lua handlers on BEGIN|END.
// With JB_PEER_LOVE_PHYSICS naming the folder love_physics/ beside this
// file, the same scene also runs in LÖVE 11.4's love.physics (program
// JB_PEER_PROGRAM, default love), started from here in the same run.
// Usage: rudo-box2d_physics_step_bench [bodies, default 1000] [steps, default 600]
// (JB_BENCH_SMOKE set: 60 bodies, 30 steps, a run check only)
//
// A component figure: it times one part, not the game. How the engine
// compares with the peer as a game runs is the peer suite's (bench/peer,
// the same game on both engines); no figure here says a goal is met.
#include <box2d/box2d.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rudo-box2d/RUDOBox2DArbiter.h"
#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DFixture.h"
#include "rudo-box2d/RUDOBox2DWorld.h"
#include "rudo-lua/bench/RUDOBenchMachine.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"

namespace {

// Body i of the scene: a grid of 40 columns above the floor, boxes and
// circles alternating, half size 0.4 m.
void Place(int i, float& x, float& y) {
    x = static_cast<float>(i % 40) * 1.0f - 20.0f + 0.05f * static_cast<float>((i / 40) % 3);
    y = 1.0f + static_cast<float>(i / 40) * 1.0f;
}

double RawSeconds(int bodies, int steps) {
    b2World world(b2Vec2(0, -10));
    world.SetAllowSleeping(true);
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2PolygonShape floor;
    floor.SetAsBox(30, 0.5f, b2Vec2(0, -0.5f), 0);
    b2FixtureDef fd;
    fd.shape = &floor;
    ground->CreateFixture(&fd);
    for (int i = 0; i < bodies; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        Place(i, def.position.x, def.position.y);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.4f, 0.4f, b2Vec2(0, 0), 0);
        b2CircleShape circle;
        circle.m_radius = 0.4f;
        b2FixtureDef bfd;
        bfd.shape = i % 2 ? static_cast<b2Shape*>(&circle) : &box;
        bfd.density = 1;
        body->CreateFixture(&bfd);
    }
    double start = rudobench::Seconds();
    for (int s = 0; s < steps; ++s) world.Step(1.0f / 60.0f, 10, 10);
    return rudobench::Seconds() - start;
}

std::string SceneScript(int bodies, bool handlers) {
    char head[256];
    snprintf(head, sizeof head, "local n, handlers = %d, %s\n", bodies, handlers ? "true" : "false");
    return std::string(head) + R"(
        world = RUDOBox2DWorld.new()
        world:setGravity(0, -10)
        local ground = world:addBody(RUDOBox2DBody.STATIC)
        ground:addRect(-30, -1, 30, 0)
        contacts = 0
        local function count() contacts = contacts + 1 end
        for i = 0, n - 1 do
            local x = (i % 40) * 1.0 - 20.0 + 0.05 * (math.floor(i / 40) % 3)
            local y = 1.0 + math.floor(i / 40) * 1.0
            local b = world:addBody(RUDOBox2DBody.DYNAMIC, x, y)
            local f = i % 2 == 1 and b:addCircle(0, 0, 0.4) or b:addRect(-0.4, -0.4, 0.4, 0.4)
            f:setDensity(1)
            b:resetMassData()
            probe, probeY = b, y
            if handlers then f:setCollisionHandler(count, RUDOBox2DArbiter.BEGIN + RUDOBox2DArbiter.END) end
        end
        world:start()
    )";
}

double EngineSeconds(int bodies, int steps, bool handlers) {
    rudobench::Machine machine;
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();
    RUDOSim* sim = RUDOSim::Affirm();
    RUDORegisterLuaClasses<RUDOBox2DArbiter, RUDOBox2DBody, RUDOBox2DFixture, RUDOBox2DWorld, RUDOAction, RUDOSim>();
    std::string script = SceneScript(bodies, handlers);
    rudobench::Check(machine.L, luaL_dostring(machine.L, script.c_str()));
    double start = rudobench::Seconds();
    for (int s = 0; s < steps; ++s) sim->StepSimulation(1.0 / 60.0, 1);
    double seconds = rudobench::Seconds() - start;
    // The script's world really stepped (the bodies fell).
    rudobench::Check(machine.L, luaL_dostring(machine.L, "assert(select(2, probe:getPosition()) < probeY)"));
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    int bodies = argc > 1 ? std::atoi(argv[1]) : smoke ? 60 : 1000;
    int steps = argc > 2 ? std::atoi(argv[2]) : smoke ? 30 : 600;
    if (bodies < 1) bodies = 1;
    if (steps < 1) steps = 1;
    double raw = 1e30, engine = 1e30, handlers = 1e30;
    for (int round = 0; round < 3; ++round) {
        raw = std::min(raw, RawSeconds(bodies, steps));
        engine = std::min(engine, EngineSeconds(bodies, steps, false));
        handlers = std::min(handlers, EngineSeconds(bodies, steps, true));
    }
    printf("physics step: %d bodies, %d steps of 1/60 s (best of 3)\n", bodies, steps);
    printf("  raw Box2D 2.4.1 (C++)          %9.2f ms  %8.1f us/step\n", raw * 1e3, raw * 1e6 / steps);
    printf("  binding, stepped from Lua      %9.2f ms  %8.1f us/step  ratio %.3f\n", engine * 1e3,
           engine * 1e6 / steps, engine / raw);
    printf("  binding, BEGIN|END handlers    %9.2f ms  %8.1f us/step  ratio %.3f\n", handlers * 1e3,
           handlers * 1e6 / steps, handlers / raw);
    if (const char* peer = std::getenv("JB_PEER_LOVE_PHYSICS")) {
        const char* program = std::getenv("JB_PEER_PROGRAM") ? std::getenv("JB_PEER_PROGRAM") : "love";
        char command[1024];
        snprintf(command, sizeof command, "%s '%s' %d %d 2>/dev/null", program, peer, bodies, steps);
        double peerMs = -1;
        if (FILE* out = popen(command, "r")) {
            char line[256];
            while (fgets(line, sizeof line, out))
                if (sscanf(line, "ms %lf", &peerMs) == 1) break;
            pclose(out);
        }
        if (peerMs > 0)
            printf("  LOVE 11.4 love.physics         %9.2f ms  %8.1f us/step  binding/peer %.3f\n", peerMs,
                   peerMs * 1e3 / steps, engine * 1e3 / peerMs);
        else
            printf("  LOVE 11.4 love.physics: no figure (peer did not run)\n");
    }
    return 0;
}
