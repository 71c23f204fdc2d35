// 1000 flocking agents (separation, cohesion and alignment blended, one
// radius proximity) steered and stepped per frame: the engine's physics
// controllers in a Box2D world beside a plain C++ loop that computes the
// same forces over arrays (its neighbours from the same kind of Box2D
// query) and writes the same velocities into a raw Box2D world. The
// engine's frame is also set against the 16.7 ms frame budget.
// Usage: rudo-steer_flocking_bench [agents, default 1000] [frames, default 300]
// (JB_BENCH_SMOKE set: 60 agents, 20 frames, a run check only)
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rudo-box2d/RUDOBox2DArbiter.h"
#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DFixture.h"
#include "rudo-box2d/RUDOBox2DWorld.h"
#include "rudo-lua/bench/RUDOBenchMachine.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"
#include "rudo-steer/RUDOSteerBehaviourFlock.h"
#include "rudo-steer/RUDOSteerBehaviourGroup.h"
#include "rudo-steer/RUDOSteerBox2DController.h"
#include "rudo-steer/RUDOSteerLimiter.h"
#include "rudo-steer/RUDOSteerProximity.h"

namespace {

// Both sides read these constants, the engine through the head of its Lua script, so changing a
// value here changes both runs together.
constexpr float kRadius = 3.0f;  // the proximity's
constexpr float kBody = 0.4f;
constexpr float kMaxSpeed = 4.0f, kMaxAcc = 20.0f, kDecay = 1.0f;
constexpr float kWeights[3] = {2.0f, 1.0f, 1.0f};  // separation, cohesion, alignment
constexpr float kStep = 1.0f / 60.0f;

// Agents fill rows of 40, 1.5 apart, and agent i heads i radians round at speed 2. Agent 85 starts
// at x = 5 * 1.5 = 7.5, y = 2 * 1.5 = 3. The Lua script in EngineSeconds repeats this formula, so
// the two must be changed together or the runs no longer start alike.
void Place(int i, float& x, float& y, float& vx, float& vy) {
    x = static_cast<float>(i % 40) * 1.5f;
    y = static_cast<float>(i / 40) * 1.5f;
    vx = std::cos(static_cast<float>(i)) * 2.0f;
    vy = std::sin(static_cast<float>(i)) * 2.0f;
}

// --- the plain loop -----------------------------------------------------------------------

struct PlainAgent {
    b2Body* body;
    // The loop's own velocity, carried from frame to frame and copied into the body; it is never
    // read back from Box2D.
    float vx, vy;
};

struct PlainQuery : b2QueryCallback {
    std::vector<int>* found;
    bool ReportFixture(b2Fixture* f) override {
        // The fixture carries its agent's index plus one, so one comes off here.
        found->push_back(static_cast<int>(f->GetUserData().pointer) - 1);
        // Returning false would end the query at the first fixture found.
        return true;
    }
};

// Builds a fresh world, times only the frame loop and returns its seconds. The sum of the final x
// positions goes out through check, so the caller can compare where the agents ended up with the
// engine's run.
double PlainSeconds(int n, int frames, double& check) {
    b2World world(b2Vec2(0, 0));
    std::vector<PlainAgent> agents(n);
    for (int i = 0; i < n; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        Place(i, def.position.x, def.position.y, agents[i].vx, agents[i].vy);
        agents[i].body = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = kBody;
        b2FixtureDef fd;
        fd.shape = &circle;
        // An empty mask keeps agents from colliding, so only steering changes their velocities.
        // QueryAABB does not apply this filter and still finds them.
        fd.filter.maskBits = 0;
        fd.userData.pointer = static_cast<uintptr_t>(i + 1);
        agents[i].body->CreateFixture(&fd);
    }
    std::vector<int> found;
    PlainQuery query;
    query.found = &found;
    double start = rudobench::Seconds();
    for (int frame = 0; frame < frames; ++frame) {
        for (int i = 0; i < n; ++i) {
            PlainAgent& a = agents[i];
            b2Vec2 p = a.body->GetPosition();
            found.clear();
            b2AABB box;
            box.lowerBound.Set(p.x - kRadius, p.y - kRadius);
            box.upperBound.Set(p.x + kRadius, p.y + kRadius);
            // The query works on bounding boxes, so what it finds are candidates that may lie
            // outside the circle; the distance test below decides.
            world.QueryAABB(&query, box);
            float sx = 0, sy = 0, cx = 0, cy = 0, ax = 0, ay = 0;
            int count = 0;
            for (int j : found) {
                if (j == i) continue;
                // Positions stay still until the world steps, but velocities are updated in place:
                // an agent sees this frame's velocity for lower indices and the last frame's for
                // higher ones.
                b2Vec2 q = agents[j].body->GetPosition();
                float dx = p.x - q.x, dy = p.y - q.y, d2 = dx * dx + dy * dy;
                if (d2 > kRadius * kRadius) continue;
                // Counted before the zero distance test, so a coincident neighbour still weighs in
                // cohesion and alignment and is left out of separation alone, where it would
                // divide by zero.
                ++count;
                cx += q.x;
                cy += q.y;
                ax += agents[j].vx;
                ay += agents[j].vy;
                if (d2 == 0) continue;
                // The division by the distance turns dx, dy into a unit direction. At distance 2
                // the push is min(1 / 4, 1) * 20 = 5; from distance 1 inwards it stays at 20.
                float strength = std::min(kDecay / d2, 1.0f) * kMaxAcc / std::sqrt(d2);
                sx += dx * strength;
                sy += dy * strength;
            }
            // An agent without neighbours keeps its velocity and skips the speed limit too, which
            // is harmless as nothing was added to it.
            if (count == 0) continue;
            // cohesion at full acceleration toward the centre
            float hx = cx / count - p.x, hy = cy / count - p.y, hl = std::sqrt(hx * hx + hy * hy);
            if (hl > 0) hx *= kMaxAcc / hl, hy *= kMaxAcc / hl;
            float w = kWeights[0] + kWeights[1] + kWeights[2];
            // Alignment adds the neighbours' mean velocity as it is, without taking off the
            // agent's own. The division by w, here 4, makes this a weighted mean and not a sum.
            float fx = (sx * kWeights[0] + hx * kWeights[1] + ax / count * kWeights[2]) / w;
            float fy = (sy * kWeights[0] + hy * kWeights[1] + ay / count * kWeights[2]) / w;
            float fl = std::sqrt(fx * fx + fy * fy);
            if (fl > kMaxAcc) fx *= kMaxAcc / fl, fy *= kMaxAcc / fl;
            a.vx += fx * kStep;
            a.vy += fy * kStep;
            float vl = std::sqrt(a.vx * a.vx + a.vy * a.vy);
            if (vl > kMaxSpeed) {
                // Braking takes off at most 20 / 60, about 0.33, per frame and stops at the limit:
                // 4.2 drops to 4, while 4.5 would drop to about 4.17.
                float s = std::max(kMaxSpeed, vl - kStep * kMaxAcc) / vl;
                a.vx *= s, a.vy *= s;
            }
        }
        // Velocities reach the bodies only after the last agent is steered, and before the step
        // that moves them.
        for (PlainAgent& a : agents) a.body->SetLinearVelocity(b2Vec2(a.vx, a.vy));
        world.Step(kStep, 8, 3);
    }
    double seconds = rudobench::Seconds() - start;
    check = 0;
    for (PlainAgent& a : agents) check += a.body->GetPosition().x;
    return seconds;
}

// --- the engine ---------------------------------------------------------------------------

double EngineSeconds(int n, int frames, double& check) {
    rudobench::Machine machine;
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();
    RUDOSim::Affirm();
    RUDOSteerBox2DControllerMgr::Affirm();
    RUDORegisterLuaClasses<RUDOBox2DArbiter, RUDOBox2DBody, RUDOBox2DFixture, RUDOBox2DWorld, RUDOAction,
                           RUDOSteerController, RUDOSteerBehaviour, RUDOSteerBehaviourGroup, RUDOSteerLimiter,
                           RUDOSteerBox2DController, RUDOSteerBox2DRadiusProximity, RUDOSteerBehaviourSeparation,
                           RUDOSteerBehaviourCohesion, RUDOSteerBehaviourAlignment>();
    char head[512];
    // Nine significant digits bring a float back exactly, so Lua starts from the same constants as
    // the plain loop.
    snprintf(head, sizeof head,
             "local n, radius, body, speed, acc, decay, ws, wc, wa = %d, %.9g, %.9g, %.9g, %.9g, %.9g, %.9g, %.9g, %.9g\n",
             n, kRadius, kBody, kMaxSpeed, kMaxAcc, kDecay, kWeights[0], kWeights[1], kWeights[2]);
    // The names world and agents are left global on purpose: the C++ below looks them up by name,
    // and the globals keep the objects reachable while bare pointers to them are in use. One
    // proximity and one limiter serve all the agents.
    std::string script = std::string(head) + R"(
        world = RUDOBox2DWorld.new()
        agents = {}
        local proximity = RUDOSteerBox2DRadiusProximity.new()
        proximity:setRadius(radius)
        proximity:setCollisionMask(1)
        local limiter = RUDOSteerLimiter.new()
        limiter:setMaxLinearSpeed(speed) limiter:setMaxLinearAcceleration(acc)
        for i = 0, n - 1 do
            local b = world:addBody(RUDOBox2DBody.DYNAMIC, (i % 40) * 1.5, math.floor(i / 40) * 1.5)
            b:addCircle(0, 0, body):setFilter(1, 0)
            local c = RUDOSteerBox2DController.new()
            c:setBody(b)
            c:setLimiter(limiter)
            c:setLinearVelocity(math.cos(i) * 2, math.sin(i) * 2, 0)
            local s = RUDOSteerBehaviourSeparation.new() s:setup(proximity, decay)
            local h = RUDOSteerBehaviourCohesion.new() h:setup(proximity)
            local a = RUDOSteerBehaviourAlignment.new() a:setup(proximity)
            c:pushBehaviour(s, ws) c:pushBehaviour(h, wc) c:pushBehaviour(a, wa)
            agents[#agents + 1] = c
        end
    )";
    rudobench::Check(machine.L, luaL_dostring(machine.L, script.c_str()));
    lua_State* L = machine.L;
    RUDOLuaState state(L);
    lua_getglobal(L, "world");
    RUDOBox2DWorld* world = state.GetLuaObject<RUDOBox2DWorld>(-1, false);
    lua_pop(L, 1);
    std::vector<RUDOSteerBox2DController*> agents;
    lua_getglobal(L, "agents");
    // Lua counts from 1, so entry i holds agent i - 1 and the update order matches the plain
    // loop's.
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, -1, i);
        agents.push_back(state.GetLuaObject<RUDOSteerBox2DController>(-1, false));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // The same iteration counts as the plain world's Step call; different ones would skew the
    // comparison.
    world->mVelocityIterations = 8;
    world->mPositionIterations = 3;
    double start = rudobench::Seconds();
    for (int frame = 0; frame < frames; ++frame) {
        // Steering runs for all the agents before the world moves any of them, as in the plain
        // loop.
        for (RUDOSteerBox2DController* c : agents) c->OnUpdate(kStep);
        world->OnUpdate(kStep);
    }
    double seconds = rudobench::Seconds() - start;
    check = 0;
    for (RUDOSteerBox2DController* c : agents) check += c->GetB2Body()->GetPosition().x;
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    // An argument on the command line wins over the smoke sizes. Text that is not a number reads
    // as 0 and is raised to 1 below, which also keeps the later divisions by n and frames away
    // from zero.
    int n = argc > 1 ? std::atoi(argv[1]) : smoke ? 60 : 1000;
    int frames = argc > 2 ? std::atoi(argv[2]) : smoke ? 20 : 300;
    if (n < 1) n = 1;
    if (frames < 1) frames = 1;
    double plain = 1e30, engine = 1e30, plainCheck = 0, engineCheck = 0;
    // The sides take turns and each keeps its fastest round, which damps noise from the rest of
    // the machine. The check sums are overwritten, so the last round's are printed.
    for (int round = 0; round < 3; ++round) {
        plain = std::min(plain, PlainSeconds(n, frames, plainCheck));
        engine = std::min(engine, EngineSeconds(n, frames, engineCheck));
    }
    double plainMs = plain * 1e3 / frames, engineMs = engine * 1e3 / frames;
    printf("flocking: %d agents, %d frames of 1/60 s, steering and physics step (best of 3)\n", n, frames);
    printf("  plain C++ loop over arrays      %8.3f ms/frame\n", plainMs);
    // A ratio above 1 means the controllers took longer than the plain loop.
    printf("  steering controllers            %8.3f ms/frame  ratio %.3f\n", engineMs, engine / plain);
    printf("  frame budget 16.7 ms            engine uses %.1f%%\n", engineMs / 16.7 * 100.0);
    // The means are printed for a reader to compare; nothing fails when they differ.
    printf("  (mean x after the run: plain %.4f, engine %.4f)\n", plainCheck / n, engineCheck / n);
    return 0;
}
