// A context with a Lua runtime, the network classes and the manager, for
// tests that run hosts on 127.0.0.1 and step them as the game loop does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-net/KESPNetworkHost.h"
#include "rudo-net/KESPNetworkMgr.h"
#include "rudo-net/KESPNetworkModule.h"
#include "rudo-sim/RUDONodeGroup.h"

// The test clock: seconds a test sets by hand.
struct NetTestClock {
    static double& Value() {
        static double now = 1000.0;
        return now;
    }
    static double Now() { return Value(); }
};

class NetTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        KESPNetworkContextInitialize();
        mgr = KESPNetworkMgr::Get();
        ASSERT_NE(mgr, nullptr);
        // peerId(p): the id the protocol gave the peer (scripts have no
        // getter for it).
        lua_pushcfunction(L, [](lua_State* s) -> int {
            KESPNetworkPeer* p = RUDOLuaState(s).GetLuaObject<KESPNetworkPeer>(1, false);
            if (!p) return 0;
            lua_pushnumber(s, p->mId);
            return 1;
        });
        lua_setglobal(L, "peerId");
        lua_pushcfunction(L, [](lua_State* s) -> int {
            KESPNetworkHost* h = RUDOLuaState(s).GetLuaObject<KESPNetworkHost>(1, false);
            lua_pushnumber(s, h ? h->GetBoundPort() : 0);
            return 1;
        });
        lua_setglobal(L, "boundPort");
    }
    void TearDown() override {
        KESPNetworkClock::SetSource(nullptr);
        RudoLuaTest::TearDown();
    }

    // One manager step, then a moment for loopback packets.
    void Step(int times = 1) {
        for (int i = 0; i < times; ++i) {
            mgr->Update();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    // Steps until the Lua condition holds (at most `seconds` of wall time:
    // the default only a hang reaches on a busy machine).
    bool StepUntil(const char* condition, double seconds = 300.0) {
        std::string code = std::string("return ") + condition;
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
            Step();
            if (Bool(code.c_str())) return true;
        }
        return false;
    }

    KESPNetworkMgr* mgr = nullptr;
};
