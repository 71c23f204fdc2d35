// One full simulation step as a game runs it: 10k transforms scheduled and
// updated (in parent chains of 10), 1k running
// actions and 1k script coroutines that make a little garbage each, with the
// per-step collector slice. Prints ms per step and the share spent in the
// collector, beside the same coroutines resumed by a bare Lua loop.
// Usage: rudo-sim_sim_frame_bench [steps, default 300]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/bench/RUDOBenchMachine.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOCoroutine.h"
#include "rudo-sim/RUDONode.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"
#include "rudo-sim/RUDOTransform.h"
#include "testing/JBBenchTiming.h"

namespace {

using jbbench::Clock;
using jbbench::Seconds;

// Summed over the calls to TimedCollectorStep. It is set back to zero after the warm-up, so the
// printed share covers only the measured steps.
double gCollectorSeconds = 0;

// Passed to the simulation as its collector step, so the time of each slice can be told apart from
// the rest of the step. Without an active runtime nothing is collected and only the time of the
// lookup is added.
void TimedCollectorStep(uint32_t size) {
    Clock::time_point a = Clock::now();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (runtime) lua_gc(runtime->GetMainState().GetLuaState(), LUA_GCSTEP, static_cast<int>(size));
    gCollectorSeconds += Seconds(a, Clock::now());
}

class WorkAction : public RUDOAction {
public:
    WorkAction() {
        JB_RTTI_INIT(RUDOAction);
        SetAutoStop(false);
    }
    void OnUpdate(double step) override { acc += static_cast<float>(step); }
    float acc = 0;
};

// Schedules the head of every chain each step, as moving objects do.
class Mover : public RUDOAction {
public:
    Mover() {
        JB_RTTI_INIT(RUDOAction);
        SetAutoStop(false);
    }
    void OnUpdate(double) override {
        // Only chain heads are scheduled here; the other nine nodes of a chain hang on their head
        // through SetParent.
        for (RUDONode* n : heads) n->ScheduleUpdate();
    }
    // Plain pointers that the mover doesn't retain: main's own references must outlive the running
    // mover.
    std::vector<RUDONode*> heads;
};

// Takes the coroutine count as its argument. The global `cos` keeps the coroutine objects
// reachable, so the collector can't free them during the run. Each resume builds a two-element
// table and drops the one from the resume before, which is the garbage the slices work on.
const char* kCoroutines = R"(
local n = ...
cos = {}
for i = 1, n do
    local c = RUDOCoroutine.new()
    c:run(function(dt) while true do local t = {dt, i} dt = coroutine.yield() end end)
    cos[i] = c
end
)";

// Takes the coroutine count and the step count. The loop body matches the one in kCoroutines, so
// the allocation per resume is the same and the difference lies in what surrounds it.
const char* kBare = R"(
local n, steps = ...
local threads = {}
for i = 1, n do
    threads[i] = coroutine.create(function(dt) while true do local t = {dt, i} dt = coroutine.yield() end end)
end
for s = 1, steps do
    for i = 1, n do coroutine.resume(threads[i], 1 / 60) end
end
)";

}  // namespace

int main(int argc, char** argv) {
    int steps = argc > 1 ? std::atoi(argv[1]) : 300;
    if (const char* smoke = std::getenv("JB_BENCH_SMOKE")) {
        // A non-empty JB_BENCH_SMOKE wins even over a step count given on the command line.
        if (*smoke) steps = 10;
    }
    const int kNodes = 10000, kActions = 1000, kCoroutineCount = 1000;

    jb_vfs_init();
    rudobench::Machine machine;
    lua_State* L = machine.L;
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();
    RUDOSim* sim = RUDOSim::Affirm();
    RUDORegisterLuaClasses<RUDOAction, RUDOActionTree, RUDOCoroutine, RUDONode, RUDONodeGroup, RUDONodeMgr, RUDOSim>();
    // Set before the first step, so that the warm-up already runs through the timed slice.
    sim->SetCollectorStep(&TimedCollectorStep);

    std::vector<RUDOTransform*> nodes;
    Mover* mover = new Mover;
    mover->Retain();
    for (int i = 0; i < kNodes; ++i) {
        RUDOTransform* n = new RUDOTransform;
        n->SetRot(0, 0, static_cast<float>(i % 7));
        n->SetLoc(1, 0, 0);
        n->Retain();
        // Nodes 0, 10, 20 and so on become heads, 1000 in all. The others take the node created
        // just before them as parent: 11 hangs on 10, 12 on 11, up to 19 on 18.
        if (i % 10 == 0) {
            mover->heads.push_back(n);
        } else {
            n->SetParent(nodes.back());
        }
        nodes.push_back(n);
    }
    mover->Start(sim->GetActionMgr()->GetDefaultParent(), false);
    std::vector<WorkAction*> actions;
    for (int i = 0; i < kActions; ++i) {
        WorkAction* a = new WorkAction;
        a->Retain();
        a->Start(sim->GetActionMgr()->GetDefaultParent(), false);
        actions.push_back(a);
    }
    luaL_loadstring(L, kCoroutines);
    lua_pushnumber(L, kCoroutineCount);
    if (lua_pcall(L, 1, 0, 0) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        return 1;
    }

    // Ten steps outside the clock keep first-use costs out of the figures. Their collector time is
    // then discarded, and the heap size and update count are read only afterwards.
    sim->StepSimulation(1.0 / 60.0, 10);  // warm up
    gCollectorSeconds = 0;
    int kilobytesBefore = lua_gc(L, LUA_GCCOUNT, 0);
    uint32_t updatesBefore = RUDONode::sUpdateCount;
    Clock::time_point a = Clock::now();
    sim->StepSimulation(1.0 / 60.0, static_cast<uint32_t>(steps));
    double total = Seconds(a, Clock::now());
    // Unsigned subtraction gives the right difference even if the counter wraps once during the
    // run.
    uint32_t updates = RUDONode::sUpdateCount - updatesBefore;
    int kilobytesAfter = lua_gc(L, LUA_GCCOUNT, 0);

    // The reference: the same coroutine bodies resumed by plain Lua.
    luaL_loadstring(L, kBare);
    lua_pushnumber(L, kCoroutineCount);
    lua_pushnumber(L, steps);
    // No engine step runs during the bare loop, so no slice is called either; Lua's automatic
    // collection has to be on for its garbage to be collected.
    lua_gc(L, LUA_GCRESTART, 0);
    Clock::time_point b = Clock::now();
    lua_pcall(L, 2, 0, 0);
    double bare = Seconds(b, Clock::now());

    // Seconds for the whole run to milliseconds per step: 0.6 s over 300 steps gives 2 ms.
    double perStep = total / steps * 1000.0;
    std::printf("full step: %d transforms, %d actions, %d coroutines, %d steps\n", kNodes, kActions, kCoroutineCount,
                steps);
    std::printf("engine step                 %8.3f ms/step   collector share %5.1f %%   node updates/step %u\n",
                perStep, 100.0 * gCollectorSeconds / total, updates / static_cast<unsigned>(steps));
    std::printf("Lua heap before and after the steps: %d KiB, %d KiB\n", kilobytesBefore, kilobytesAfter);
    // Both times cover the same number of steps, so the ratio needs no division by it. Its
    // numerator is the full step, transforms and actions included, not the coroutines alone.
    std::printf("bare Lua resume of the coroutines %8.3f ms/step   ratio %6.1f\n", bare / steps * 1000.0,
                bare > 0 ? total / bare : 0.0);

    lua_getglobal(L, "cos");
    lua_pop(L, 1);
    for (WorkAction* w : actions) {
        w->Stop();
        w->Release();
    }
    mover->Stop();
    mover->Release();
    // Released after the mover has stopped, since its list points at the chain heads.
    for (RUDOTransform* n : nodes) n->Release();
    return 0;
}
