// The script call and object churn beside a peer engine running the same
// loops: a checked method pair (set two numbers, get them back) and an
// object created and dropped (not kept) until the collection.
//
//   rudo-host_peer_calls [rounds=5]
//   (JB_BENCH_SMOKE set: 1 round of small loops, no peer, a run check only)
//
// The peer is measured when JB_PEER_CALLS names its calls script directory
// (the peer's own bench: it prints "body:setPosition + getPosition" and
// "newTransform() + collect" in ns/op) and JB_PEER_PROGRAM (default "love")
// runs it; without a display it is started under xvfb-run. Engine and peer
// are run in turn, `rounds` times each, and the min/median/max of each are
// printed with the ratio of the medians (engine / peer). The engine loops
// are the peer's, written for a bench-only class: best of five timed runs
// after a warm-up run of a tenth, 2000000 calls and 200000 objects. Without a peer the figures are printed alone.
//
// A component figure: it times one part, not the game. How the engine
// compares with the peer as a game runs is the peer suite's (bench/peer,
// the same game on both engines); no figure here says a goal is met.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/bench/RUDOBenchMachine.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

class RUDOPeerBenchBody : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOPeerBenchBody)
    RUDOPeerBenchBody() { JB_RTTI_INIT(RUDOLuaObject); }
    double x = 0, y = 0;
};

}  // namespace

RUDO_LUA_FACE(RUDOPeerBenchBody) {
    face.Methods({
        {"setPosition", "UNN",
         [](RUDOPeerBenchBody& self, RUDOLuaCall& call) {
             self.x = call.Next(0.0);
             self.y = call.Next(0.0);
         }},
        {"getPosition", "U", [](RUDOPeerBenchBody& self, RUDOLuaCall& call) { call.Return(self.x, self.y); }},
    });
}

namespace {

// The peer's loops, with the peer's timing: best of five after a warm-up.
const char* kEngineScript = R"(
local scale = ...
local clock = peer_bench_clock
local function bench(n, f)
  f(math.floor(n / 10))
  local best = math.huge
  for _ = 1, 5 do local t0 = clock(); f(n); best = math.min(best, clock() - t0) end
  return best / n * 1e9
end
local b = RUDOPeerBenchBody.new()
local call = bench(2000000 / scale, function(n)
  for i = 1, n do b:setPosition(i, 2); local x, y = b:getPosition() end end)
local new = RUDOPeerBenchBody.new
local object = bench(200000 / scale, function(n)
  for _ = 1, n do local x = new() end collectgarbage() end)
return call, object
)";

// Wall-clock seconds, as the peer's timer gives them.
int BenchClock(lua_State* L) {
    lua_pushnumber(L, std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
    return 1;
}

struct Figures {
    double call = 0, object = 0;
};

bool RunEngine(lua_State* L, double scale, Figures& out) {
    if (luaL_loadstring(L, kEngineScript) != 0) return false;
    lua_pushnumber(L, scale);
    if (lua_pcall(L, 1, 2, 0) != 0) {
        std::fprintf(stderr, "engine loops failed: %s\n", lua_tostring(L, -1));
        return false;
    }
    out.call = lua_tonumber(L, -2);
    out.object = lua_tonumber(L, -1);
    lua_pop(L, 2);
    return true;
}

// The value after `label` on a line of the peer's output, or -1.
double FindFigure(const std::string& text, const char* label) {
    size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    return std::strtod(text.c_str() + at + std::strlen(label), nullptr);
}

bool RunPeer(const std::string& command, Figures& out) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    std::string text;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) text += buf;
    pclose(pipe);
    out.call = FindFigure(text, "body:setPosition + getPosition");
    out.object = FindFigure(text, "newTransform() + collect");
    return out.call > 0 && out.object > 0;
}

struct Spread {
    double min, median, max;
};
Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return {0, 0, 0};
    return {v.front(), v[v.size() / 2], v.back()};
}

void PrintRow(const char* name, const std::vector<double>& engine, const std::vector<double>& peer,
              const char* peerName) {
    Spread e = SpreadOf(engine);
    std::printf("%-34s engine %7.1f / %7.1f / %7.1f ns", name, e.min, e.median, e.max);
    if (!peer.empty()) {
        Spread p = SpreadOf(peer);
        std::printf("   %s %7.1f / %7.1f / %7.1f ns   ratio %5.2f", peerName, p.min, p.median, p.max,
                    e.median / p.median);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    int rounds = argc > 1 ? std::atoi(argv[1]) : smoke ? 1 : 5;
    if (rounds < 1) rounds = 1;
    const double scale = smoke ? 200 : 1;

    std::string peer;
    if (!smoke && std::getenv("JB_PEER_CALLS")) {
        const char* program = std::getenv("JB_PEER_PROGRAM") ? std::getenv("JB_PEER_PROGRAM") : "love";
        peer = std::string(std::getenv("DISPLAY") ? "" : "xvfb-run -a ") + program + " '" +
               std::getenv("JB_PEER_CALLS") + "' 2>/dev/null";
    }

    jb_vfs_init();
    rudobench::Machine machine;
    RUDOLogMgr::Affirm();
    RUDORegisterLuaClass<RUDOPeerBenchBody>();
    lua_register(machine.L, "peer_bench_clock", BenchClock);

    std::vector<double> engineCall, engineObject, peerCall, peerObject;
    for (int round = 0; round < rounds; ++round) {
        Figures e, p;
        if (!RunEngine(machine.L, scale, e)) return 1;
        engineCall.push_back(e.call);
        engineObject.push_back(e.object);
        if (!peer.empty()) {
            if (!RunPeer(peer, p)) {
                std::fprintf(stderr, "the peer printed no figures: %s\n", peer.c_str());
                return 1;
            }
            peerCall.push_back(p.call);
            peerObject.push_back(p.object);
        }
    }
    std::printf("min / median / max of %d rounds%s\n", rounds, peer.empty() ? " (no peer: JB_PEER_CALLS unset)" : "");
    PrintRow("checked call pair, set(x,y) + get", engineCall, peerCall, "peer setPosition+getPosition");
    PrintRow("object created and dropped", engineObject, peerObject, "peer newTransform()");
    return 0;
}
