// A Lua context with the collision classes published, the node manager and
// helpers that build worlds, decks and props from scripts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-collision/RUDOCollisionDeck.h"
#include "rudo-collision/RUDOCollisionMove.h"
#include "rudo-collision/RUDOCollisionProp.h"
#include "rudo-collision/RUDOCollisionWorld.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-sim/RUDONodeGroup.h"

class CollisionTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORegisterLuaClasses<RUDONode, RUDOTransform, RUDOAction, RUDOPartition, RUDODebugLinesMgr, RUDOCollisionDeck,
                               RUDOCollisionProp, RUDOCollisionWorld>();
        // quad(x0, y0, x1, y1): a prop with an axis-aligned counter-clockwise
        // quad of its own deck, in the world, with the flags given.
        ASSERT_EQ(Run(R"(
            P = RUDOCollisionProp
            W = RUDOCollisionWorld
            world = W.new()
            events = {}
            function record(e, a, b, ...)
                events[#events + 1] = {e = e, a = a, b = b, n = select('#', ...), box = {...}}
            end
            world:setCallback(record)
            function quadDeck(x0, y0, x1, y1)
                local d = RUDOCollisionDeck.new()
                d:reserveShapes(1)
                d:setQuad(1, x0, y0, x1, y0, x1, y1, x0, y1)
                return d
            end
            function quad(x0, y0, x1, y1, flags, w)
                local p = P.new()
                p:setDeck(quadDeck(x0, y0, x1, y1))
                p:setOverlapFlags(flags or 0)
                p:setPartition(w or world)
                return p
            end
            function eventList()
                local t = {}
                for _, ev in ipairs(events) do
                    t[#t + 1] = ev.e .. ":" .. (names[ev.a] or "?") .. "," .. (names[ev.b] or "?") .. "/" .. ev.n
                end
                events = {}
                return table.concat(t, " ")
            end
            names = {}
        )"),
                  0);
    }
    void UpdateNodes() { RUDONodeMgr::Get()->Update(); }
    // Node updates, one pass, and the events of that pass.
    std::string Pass() {
        UpdateNodes();
        EXPECT_EQ(Run("world:processOverlaps()"), 0);
        return String("return eventList()");
    }
};
