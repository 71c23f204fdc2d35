// The overlap pass as scripts see it: which events each flag raises and
// when, the arguments they carry, the records behind "getOverlaps", the
// activation rules, and what happens to props that leave the world while a
// pass runs or whose world dies.
#include "CollisionTestFixture.h"

TEST_F(CollisionTest, LifecycleRaisesBeginOnceAndEndWhenApartOrRemoved) {
    ASSERT_EQ(Run("a = quad(0, 0, 1, 1, P.OVERLAP_EVENTS_LIFECYCLE) b = quad(0, 0, 1, 1) b:setLoc(5, 0)"
                  " names[a] = 'a' names[b] = 'b'"),
              0);
    EXPECT_EQ(Pass(), "");
    ASSERT_EQ(Run("a:setLoc(4.5, 0.5)"), 0);
    EXPECT_EQ(Pass(), "0:a,b/0");
    EXPECT_TRUE(Bool("return a:hasOverlaps() and b:hasOverlaps()"));
    EXPECT_TRUE(Bool("return a:getOverlaps() == b and select('#', a:getOverlaps()) == 1"));
    EXPECT_EQ(Pass(), "");  // both still
    EXPECT_EQ(Pass(), "");
    ASSERT_EQ(Run("a:setLoc(4.4, 0.4)"), 0);  // moved but still overlapping
    EXPECT_EQ(Pass(), "");
    ASSERT_EQ(Run("a:setLoc(0, 0)"), 0);
    EXPECT_EQ(Pass(), "1:a,b/0");
    EXPECT_FALSE(Bool("return a:hasOverlaps() or b:hasOverlaps()"));
    // Removal from the world ends the pair before the prop leaves.
    ASSERT_EQ(Run("a:setLoc(4.5, 0.5)"), 0);
    EXPECT_EQ(Pass(), "0:a,b/0");
    ASSERT_EQ(Run("b:setPartition(nil)"), 0);
    EXPECT_EQ(String("return eventList()"), "1:b,a/0");
    EXPECT_FALSE(Bool("return a:hasOverlaps()"));
}

TEST_F(CollisionTest, UpdateAndContinuousEventsByPass) {
    struct Case {
        const char* flags;
        const char* stillPass;  // the events of a pass in which neither moves
    } cases[] = {{"P.OVERLAP_EVENTS_ON_UPDATE", ""}, {"P.OVERLAP_EVENTS_CONTINUOUS", "2:a,b/0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(Run((std::string("a = quad(0, 0, 1, 1, ") + c.flags +
                       ") b = quad(0, 0, 1, 1) b:setLoc(0.5, 0)"
                       " names[a] = 'a' names[b] = 'b'")
                          .c_str()),
                  0);
        EXPECT_EQ(Pass(), "2:a,b/0");
        EXPECT_EQ(Pass(), c.stillPass);
        EXPECT_EQ(Pass(), c.stillPass);
        // No records without LIFECYCLE on either side.
        EXPECT_FALSE(Bool("return a:hasOverlaps()"));
        EXPECT_EQ(Number("return select('#', a:getOverlaps())"), 0);
        ASSERT_EQ(Run("a:setLoc(0.1, 0)"), 0);
        EXPECT_EQ(Pass(), "2:a,b/0");
        ASSERT_EQ(Run("a:setPartition(nil) b:setPartition(nil)"), 0);
        EXPECT_EQ(Pass(), "");
    }
}

TEST_F(CollisionTest, CalculateBoundsPassesTheIntersectionBox) {
    // Two quads overlapping in [0.5, 1] x [0.25, 1]; the flag on either side.
    struct Case {
        const char* flagsA;
        const char* flagsB;
    } cases[] = {{"L + U + B", "0"}, {"L + U", "B"}};
    ASSERT_EQ(Run("L, U, B = P.OVERLAP_EVENTS_LIFECYCLE, P.OVERLAP_EVENTS_ON_UPDATE, P.OVERLAP_CALCULATE_BOUNDS"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flagsB);
        ASSERT_EQ(Run((std::string("a = quad(0, 0, 1, 1, ") + c.flagsA + ") b = quad(0, 0, 1, 1, " + c.flagsB +
                       ") b:setLoc(0.5, 0.25) names[a] = 'a' names[b] = 'b'")
                          .c_str()),
                  0);
        UpdateNodes();
        ASSERT_EQ(Run("world:processOverlaps()"), 0);
        EXPECT_EQ(String("local t = {} for _, ev in ipairs(events) do t[#t + 1] = ev.e .. '/' .. ev.n .. '/' .."
                         " table.concat(ev.box, ',') end events = {} return table.concat(t, ' ')"),
                  "0/6/0.5,0.25,0,1,1,0 2/6/0.5,0.25,0,1,1,0");
        ASSERT_EQ(Run("a:setLoc(3, 0)"), 0);
        EXPECT_EQ(Pass(), "1:a,b/0");  // END carries no box
        ASSERT_EQ(Run("a:setPartition(nil) b:setPartition(nil)"), 0);
    }
}

TEST_F(CollisionTest, APartnerWithoutFlagsRaisesUnderTheActivePropsFlags) {
    ASSERT_EQ(Run("a = quad(0, 0, 1, 1, P.OVERLAP_EVENTS_LIFECYCLE) b = quad(0, 0, 1, 1)"
                  " names[a] = 'a' names[b] = 'b'"),
              0);
    EXPECT_EQ(Pass(), "0:a,b/0");
    ASSERT_EQ(Run("b:setLoc(2, 0)"), 0);  // b has no flags: it is not processed itself
    EXPECT_EQ(Pass(), "");
    ASSERT_EQ(Run("a:setLoc(0.1, 0)"), 0);
    EXPECT_EQ(Pass(), "1:a,b/0");
}

TEST_F(CollisionTest, APairOfActivePropsIsHandledOnceFromTheFirst) {
    ASSERT_EQ(Run("a = quad(0, 0, 1, 1, P.OVERLAP_EVENTS_ON_UPDATE + P.OVERLAP_EVENTS_LIFECYCLE)"
                  " b = quad(0, 0, 1, 1, P.OVERLAP_EVENTS_ON_UPDATE) names[a] = 'a' names[b] = 'b'"),
              0);
    EXPECT_EQ(Pass(), "0:a,b/0 2:a,b/0");
    ASSERT_EQ(Run("b:setLoc(0.2, 0) a:setLoc(0.1, 0)"), 0);
    UpdateNodes();
    RUDOCollisionWorld* world = Global<RUDOCollisionWorld>("world");
    ASSERT_EQ(world->GetActiveCount(), 2u);
    bool aFirst = world->mActiveList.head->owner == Global<RUDOCollisionProp>("a");
    EXPECT_EQ(Pass(), aFirst ? "2:a,b/0" : "2:b,a/0");
}

TEST_F(CollisionTest, FlagsSetAfterInsertionWaitForTheNextNodeUpdate) {
    ASSERT_EQ(Run("a = quad(0, 0, 1, 1) b = quad(0, 0, 1, 1) names[a] = 'a' names[b] = 'b'"), 0);
    EXPECT_EQ(Pass(), "");
    ASSERT_EQ(Run("a:setOverlapFlags(P.OVERLAP_EVENTS_LIFECYCLE)"), 0);
    EXPECT_EQ(Pass(), "");
    ASSERT_EQ(Run("a:scheduleUpdate()"), 0);
    EXPECT_EQ(Pass(), "0:a,b/0");
}

TEST_F(CollisionTest, ACallbackSetToNilStopsEveryCall) {
    ASSERT_EQ(Run("a = quad(0, 0, 1, 1, P.OVERLAP_EVENTS_CONTINUOUS) b = quad(0, 0, 1, 1)"
                  " names[a] = 'a' names[b] = 'b'"),
              0);
    EXPECT_EQ(Pass(), "2:a,b/0");
    ASSERT_EQ(Run("world:setCallback(nil)"), 0);
    EXPECT_EQ(Pass(), "");
    EXPECT_EQ(Pass(), "");
    ASSERT_EQ(Run("world:setCallback(record)"), 0);
    EXPECT_EQ(Pass(), "2:a,b/0");  // nothing of the silent passes is replayed
}

TEST_F(CollisionTest, AnErrorInTheCallbackIsLoggedAndThePassGoesOn) {
    ASSERT_EQ(Run("a = quad(0, 0, 1, 1, P.OVERLAP_EVENTS_LIFECYCLE) b = quad(0, 0, 1, 1)"
                  " c = quad(5, 0, 6, 1, P.OVERLAP_EVENTS_LIFECYCLE) d = quad(5, 0, 6, 1)"
                  " calls = 0 world:setCallback(function() calls = calls + 1 error('boom') end)"),
              0);
    BeginCapture();
    UpdateNodes();
    ASSERT_EQ(Run("world:processOverlaps()"), 0);
    std::string log = EndCapture();
    EXPECT_EQ(Number("return calls"), 2);
    EXPECT_NE(log.find("boom"), std::string::npos) << log;
    EXPECT_TRUE(Bool("return a:hasOverlaps() and c:hasOverlaps()"));
}

TEST_F(CollisionTest, EveryUntouchedPropOfTheActiveListIsProcessedInOnePass) {
    // Three separate pairs, each active prop untouched after its processing:
    // unlinking one must not end the walk of the list.
    ASSERT_EQ(Run(R"(
        for i = 0, 2 do
            local a = quad(0, 0, 1, 1, P.OVERLAP_EVENTS_LIFECYCLE) a:setLoc(10 * i, 0)
            local b = quad(0, 0, 1, 1) b:setLoc(10 * i + 0.5, 0)
            names[a] = 'a' .. i names[b] = 'b' .. i
        end
    )"),
              0);
    EXPECT_EQ(Pass(), "0:a0,b0/0 0:a1,b1/0 0:a2,b2/0");
    EXPECT_EQ(Global<RUDOCollisionWorld>("world")->GetActiveCount(), 0u);
}

TEST_F(CollisionTest, ContinuousPairsKeepBothPropsActive) {
    ASSERT_EQ(Run("a = quad(0, 0, 1, 1, P.OVERLAP_EVENTS_CONTINUOUS) b = quad(0, 0, 1, 1) c = quad(5, 5, 6, 6, 8)"), 0);
    Pass();
    RUDOCollisionWorld* world = Global<RUDOCollisionWorld>("world");
    EXPECT_TRUE(world->IsActive(*Global<RUDOCollisionProp>("a")));
    EXPECT_TRUE(world->IsActive(*Global<RUDOCollisionProp>("b")));
    EXPECT_FALSE(world->IsActive(*Global<RUDOCollisionProp>("c")));
}

TEST_F(CollisionTest, PropsRemovedByTheCallbackDuringAPassTakeNoFurtherPart) {
    // The callback takes the partner and the next active prop out of the
    // world and drops every script reference to them; a collection in the
    // middle of the pass must not free what the pass still walks.
    ASSERT_EQ(Run(R"(
        a = quad(0, 0, 1, 1, P.OVERLAP_EVENTS_LIFECYCLE) b = quad(0, 0, 1, 1)
        c = quad(0, 0, 1, 1, P.OVERLAP_EVENTS_LIFECYCLE) d = quad(0, 0, 1, 1)
        names = setmetatable({}, {__mode = 'k'})
        names[a] = 'a' names[b] = 'b' names[c] = 'c' names[d] = 'd'
        seen = {}
        world:setCallback(function(e, p, q)
            seen[#seen + 1] = e .. ':' .. (names[p] or '?') .. ',' .. (names[q] or '?')
            if e == W.OVERLAP_BEGIN and p == a and b then
                b:setPartition(nil) c:setPartition(nil) d:setPartition(nil)
                b, c, d = nil, nil, nil
                collectgarbage() collectgarbage()
            end
        end)
    )"),
              0);
    UpdateNodes();
    ASSERT_EQ(Run("world:processOverlaps() collectgarbage() collectgarbage()"), 0);
    // a met b (and maybe c and d) first; after the removal nothing more of
    // the removed props is reported, and a keeps no record of them.
    EXPECT_EQ(String("return seen[1]:sub(1, 4)"), "0:a,");
    EXPECT_EQ(String("for i = 2, #seen do if not seen[i]:find('^1:') then return seen[i] end end return 'ok'"), "ok");
    EXPECT_FALSE(Bool("return a:hasOverlaps()"));
    ASSERT_EQ(Run("a:setLoc(0.1, 0)"), 0);
    UpdateNodes();
    EXPECT_EQ(Run("world:processOverlaps()"), 0);
}

TEST_F(CollisionTest, PropsOutliveTheirWorldWithoutRecordsOrWorld) {
    ASSERT_EQ(Run("a = quad(0, 0, 1, 1, P.OVERLAP_EVENTS_LIFECYCLE) b = quad(0, 0, 1, 1)"), 0);
    Pass();
    ASSERT_TRUE(Bool("return a:hasOverlaps()"));
    ASSERT_EQ(Run("world = nil collectgarbage() collectgarbage()"), 0);
    EXPECT_FALSE(Bool("return a:hasOverlaps() or b:hasOverlaps()"));
    EXPECT_TRUE(Bool("return a:getPartition() == nil"));
    EXPECT_EQ(Global<RUDOCollisionProp>("a")->GetWorld(), nullptr);
    // Moving a prop of the dead world reaches nothing of it.
    ASSERT_EQ(Run("a:setLoc(0.5, 0) a:collisionMove(1, 0)"), 0);
    UpdateNodes();
}

TEST_F(CollisionTest, ThePoolHandsOutRecordsInChunksAndRecyclesThem) {
    ASSERT_EQ(
        Run("world:setCallback(nil) for i = 1, 65 do quad(0, 0, 1, 1, P.OVERLAP_EVENTS_LIFECYCLE):setLoc(3 * i, 0)"
            " quad(0, 0, 1, 1):setLoc(3 * i, 0) end"),
        0);
    Pass();
    RUDOCollisionWorld* world = Global<RUDOCollisionWorld>("world");
    EXPECT_EQ(world->GetOverlapCount(), 65u);
    EXPECT_EQ(world->GetChunkCount(), 2u);
    EXPECT_EQ(world->mFree.Count(), 63u);
    ASSERT_EQ(Run("world:clear()"), 0);  // every prop leaves: records back to the free stack
    EXPECT_EQ(world->GetOverlapCount(), 0u);
    EXPECT_EQ(world->mFree.Count(), 128u);
}

TEST_F(CollisionTest, TheWorldIsAnActionThatNeverEnds) {
    ASSERT_EQ(
        Run("a = quad(0, 0, 1, 1, P.OVERLAP_EVENTS_LIFECYCLE) b = quad(0, 0, 1, 1) names[a] = 'a' names[b] = 'b'"), 0);
    RUDOCollisionWorld* world = Global<RUDOCollisionWorld>("world");
    UpdateNodes();
    world->OnUpdate(1.0 / 60);
    EXPECT_FALSE(world->IsDone());
    EXPECT_EQ(String("return eventList()"), "0:a,b/0");
    EXPECT_EQ(world->GetOverlapPass(), 1u);
}

TEST_F(CollisionTest, MethodsOnTheWrongObjectDoNothing) {
    ASSERT_EQ(Run("a = quad(0, 0, 1, 1) world.processOverlaps(a) world.setCallback(a, print)"
                  " r = a.hasOverlaps(world) a.setOverlapFlags(world, 8) a.collisionMove(world, 1, 1)"),
              0);
    EXPECT_TRUE(Bool("return r == nil"));
    EXPECT_EQ(Global<RUDOCollisionWorld>("world")->GetOverlapPass(), 0u);
}

TEST_F(CollisionTest, ClosingTheRuntimeWithRecordsInTheWorld) {
    // The closing runtime drops its holds in any order: props may die
    // before their world while it still keeps records of them.
    ASSERT_EQ(
        Run("world:setCallback(nil) for i = 1, 20 do quad(0, 0, 1, 1, P.OVERLAP_EVENTS_LIFECYCLE):setLoc(3 * i, 0)"
            " quad(0, 0, 1, 1):setLoc(3 * i + 0.5, 0) end"),
        0);
    Pass();
    ASSERT_EQ(Global<RUDOCollisionWorld>("world")->GetOverlapCount(), 20u);
    runtime->Close();
    runtime = nullptr;
}

TEST_F(CollisionTest, PartnersRemovedByAnEndCallbackAreNotReachedAgain) {
    // A prop leaving the world ends its three pairs; the first END takes the
    // other partners out too and lets them be collected before their own
    // ENDs are announced.
    ASSERT_EQ(Run(R"(
        names = setmetatable({}, {__mode = 'k'})
        a = quad(0, 0, 1, 1, P.OVERLAP_EVENTS_LIFECYCLE)
        b = quad(0, 0, 1, 1) c = quad(0, 0, 1, 1) d = quad(0, 0, 1, 1)
        world:processOverlaps()
    )"),
              0);
    UpdateNodes();
    ASSERT_EQ(Run(R"(
        world:processOverlaps()
        ends = 0
        world:setCallback(function(e, p, q)
            if e ~= W.OVERLAP_END then return end
            ends = ends + 1
            if b then
                b:setPartition(nil) c:setPartition(nil) d:setPartition(nil)
                b, c, d = nil, nil, nil
                collectgarbage() collectgarbage()
            end
        end)
        a:setPartition(nil)
        collectgarbage() collectgarbage()
    )"),
              0);
    EXPECT_EQ(Number("return ends"), 3);
    EXPECT_EQ(Global<RUDOCollisionWorld>("world")->GetOverlapCount(), 0u);
    EXPECT_FALSE(Bool("return a:hasOverlaps()"));
}
