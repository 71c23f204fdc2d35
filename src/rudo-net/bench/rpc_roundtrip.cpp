// RPC round trips on loopback: a client calls "ping" on the server, whose
// function calls "pong" back on that client, whose function calls the next
// "ping"; both hosts in one context, stepped by the network manager. The
// reference: two raw ENet hosts (range coder on, as the engine's) sending
// each other packets of exactly the same bytes as the engine's two calls,
// serviced in the same loop, in the same run.
// Prints round trips per second and ENet bytes per call (everything both
// hosts put on the wire, headers and acknowledgements included) for both,
// and the ratios.
// Usage: rudo-net_rpc_roundtrip [round trips, default 20000]
// (JB_BENCH_SMOKE set: default 200, a run check only)
#include <enet/enet.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rudo-lua/bench/RUDOBenchMachine.h"
#include "rudo-net/KESPNetworkBitStream.h"
#include "rudo-net/KESPNetworkHost.h"
#include "rudo-net/KESPNetworkMgr.h"
#include "rudo-net/KESPNetworkModule.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBBenchTiming.h"

namespace {

const char* kBenchScript = R"lua(
local N = ...
local H, R = KESPNetworkHost, KESPNetworkRPC
server = KESPNetworkMgr.createHost()
client = KESPNetworkMgr.createHost()
done = 0
local sping, spong, cping, cpong = R.new(), R.new(), R.new(), R.new()
sping:init("ping", function(a, b, c) server:sendRPCTo((H.getCurrentRPCPeers()), spong, a, b, c) end, R.RPC_MODE_SERVER)
spong:init("pong", function() end, R.RPC_MODE_SERVER)
cping:init("ping", function() end, R.RPC_MODE_SERVER)
cpong:init("pong", function(a, b, c)
    done = done + 1
    if done < N then client:sendRPC(cping, a, b, c) end
end, R.RPC_MODE_SERVER)
server:registerRPC(sping) server:registerRPC(spong)
client:registerRPC(cping) client:registerRPC(cpong)
assert(server:startServer("127.0.0.1", 0))
accepted = false
client:setListener(H.EVENT_CONNECTION_ACCEPTED, function() accepted = true end)
function connect(port) assert(client:connectServer("127.0.0.1", port)) end
function go() client:sendRPC(cping, 7, "hello, world", 1.5) end
)lua";

bool LuaTrue(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    bool v = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return v;
}
double LuaNumber(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}

// The engine's two calls as packets: the client's ping (sender 2, no
// target, id 1) and the server's pong (sender 1, target 2, id 2).
std::vector<uint8_t> CallPacket(uint32_t sender, uint32_t target, uint16_t id) {
    KESPNetworkBitStream payload;
    KESPNetworkPeerRef s, t;
    s.present = s.byId = true;
    s.id = sender;
    t.present = t.byId = target != 0;
    t.id = target;
    auto body = std::unique_ptr<KESPNetworkBitStream>(new KESPNetworkBitStream);
    body->WritePeerRef(s);
    body->WritePeerRef(t);
    body->Write(id);
    body->Write(static_cast<uint8_t>(3));
    body->Write(static_cast<uint8_t>(3));  // the engine sends untyped numbers as ARG_NUMBER
    body->Write(7.0);
    body->Write(static_cast<uint8_t>(4));
    body->WriteString(std::string("hello, world"));
    body->Write(static_cast<uint8_t>(3));
    body->Write(1.5);
    KESPNetworkMessage message(KESPNetworkMessage::MSG_RPC_CALL, nullptr, std::move(body));
    KESPNetworkBitStream packet;
    packet.WriteMessage(message);
    return std::vector<uint8_t>(packet.Data(), packet.Data() + packet.ByteLength());
}

struct RawResult {
    double seconds = -1;
    double bytes = 0;
};

RawResult RawEnet(int roundTrips, const std::vector<uint8_t>& ping, const std::vector<uint8_t>& pong) {
    RawResult r;
    ENetAddress a;
    enet_address_set_host(&a, "127.0.0.1");
    a.port = 0;
    ENetHost* server = enet_host_create(&a, 16, 4, 0, 0);
    ENetHost* client = enet_host_create(nullptr, 2, 4, 0, 0);
    if (!server || !client) return r;
    enet_host_compress_with_range_coder(server);
    enet_host_compress_with_range_coder(client);
    ENetAddress bound;
    enet_socket_get_address(server->socket, &bound);
    enet_address_set_host(&bound, "127.0.0.1");
    ENetPeer* toServer = enet_host_connect(client, &bound, 4, 0);
    bool up = false;
    for (int i = 0; i < 200000 && !up; ++i) {
        ENetEvent e;
        while (enet_host_service(server, &e, 0) > 0) {}
        while (enet_host_service(client, &e, 0) > 0)
            if (e.type == ENET_EVENT_TYPE_CONNECT) up = true;
    }
    if (!up) return r;
    uint32_t sent0 = server->totalSentData + client->totalSentData;
    int done = 0;
    auto t0 = jbbench::Clock::now();
    enet_peer_send(toServer, 0, enet_packet_create(ping.data(), ping.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(client);
    while (done < roundTrips) {
        ENetEvent e;
        while (enet_host_service(server, &e, 0) > 0) {
            if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
            enet_packet_destroy(e.packet);
            enet_peer_send(e.peer, 0, enet_packet_create(pong.data(), pong.size(), ENET_PACKET_FLAG_RELIABLE));
        }
        while (enet_host_service(client, &e, 0) > 0) {
            if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
            enet_packet_destroy(e.packet);
            if (++done < roundTrips)
                enet_peer_send(toServer, 0, enet_packet_create(ping.data(), ping.size(), ENET_PACKET_FLAG_RELIABLE));
        }
    }
    r.seconds = jbbench::Seconds(t0);
    r.bytes = static_cast<double>(server->totalSentData + client->totalSentData - sent0) / (2.0 * roundTrips);
    enet_host_destroy(client);
    enet_host_destroy(server);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    int roundTrips = argc > 1 ? std::atoi(argv[1]) : smoke ? 200 : 20000;
    if (roundTrips <= 0) roundTrips = 1;
    rudobench::Machine machine;
    lua_State* L = machine.L;
    RUDONodeMgr::Affirm();
    KESPNetworkContextInitialize();
    KESPNetworkMgr* mgr = KESPNetworkMgr::Get();
    rudobench::Check(L, luaL_loadstring(L, kBenchScript));
    lua_pushnumber(L, roundTrips);
    rudobench::Check(L, lua_pcall(L, 1, 0, 0));

    lua_getglobal(L, "server");
    KESPNetworkHost* server = RUDOLuaState(L).GetLuaObject<KESPNetworkHost>(-1, false);
    lua_getglobal(L, "client");
    KESPNetworkHost* client = RUDOLuaState(L).GetLuaObject<KESPNetworkHost>(-1, false);
    lua_pop(L, 2);
    lua_getglobal(L, "connect");
    lua_pushnumber(L, server->GetBoundPort());
    rudobench::Check(L, lua_pcall(L, 1, 0, 0));
    for (int i = 0; i < 2000000 && !LuaTrue(L, "accepted"); ++i) mgr->Update();
    if (!LuaTrue(L, "accepted")) {
        std::fprintf(stderr, "the client was not accepted\n");
        return 1;
    }
    for (int i = 0; i < 100; ++i) mgr->Update();  // the last handshake packets

    uint32_t sent0 = server->GetENetHost()->totalSentData + client->GetENetHost()->totalSentData;
    auto t0 = jbbench::Clock::now();
    lua_getglobal(L, "go");
    rudobench::Check(L, lua_pcall(L, 0, 0, 0));
    // A chain that breaks (a call dropped) ends the bench instead of hanging it.
    double last = -1;
    auto progress = jbbench::Clock::now();
    while (LuaNumber(L, "done") < roundTrips) {
        mgr->Update();
        double now = LuaNumber(L, "done");
        if (now != last) {
            last = now;
            progress = jbbench::Clock::now();
        } else if (jbbench::Seconds(progress) > 5.0) {
            std::fprintf(stderr, "the round trips stopped after %.0f\n", now);
            return 1;
        }
    }
    double engineSeconds = jbbench::Seconds(t0);
    double engineBytes =
        static_cast<double>(server->GetENetHost()->totalSentData + client->GetENetHost()->totalSentData - sent0) /
        (2.0 * roundTrips);

    std::vector<uint8_t> ping = CallPacket(2, 0, 1), pong = CallPacket(1, 2, 2);
    RawResult raw = RawEnet(roundTrips, ping, pong);
    if (raw.seconds < 0) {
        std::fprintf(stderr, "the raw ENet pair did not connect\n");
        return 1;
    }
    double engineRate = roundTrips / engineSeconds, rawRate = roundTrips / raw.seconds;
    std::printf("RPC round trips on loopback, %d round trips, message of %zu bytes per call\n", roundTrips,
                ping.size());
    std::printf("  engine (hosts, RPCs, Lua)   %10.0f round trips/s  %7.1f ENet bytes/call\n", engineRate, engineBytes);
    std::printf("  raw ENet, same packets      %10.0f round trips/s  %7.1f ENet bytes/call\n", rawRate, raw.bytes);
    std::printf("  ratio engine/raw            %10.2f (rate)         %7.2f (bytes)\n", engineRate / rawRate,
                engineBytes / raw.bytes);
    return 0;
}
