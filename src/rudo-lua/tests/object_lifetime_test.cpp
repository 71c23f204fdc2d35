// Object lifetime where native reference counts meet the garbage collector.
#include <random>
#include <vector>

#include "object_sample.h"

TEST_F(ObjectTest, NewObjectDiesAtTheCollectionThatFinalizesIt) {
    ASSERT_EQ(Run("finalized = 0\n"
                  "local t = RUDOSampleThing.new()\n"
                  "t:setFinalizer(function() finalized = finalized + 1 end)\n"),
              0);
    EXPECT_EQ(SampleLiveCount(), 1);
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 0);
    EXPECT_EQ(Number("return finalized"), 1);
    FullGC();
    EXPECT_EQ(Number("return finalized"), 1) << "a finalizer runs at most once";
}

TEST_F(ObjectTest, NewLeavesNoHoldAndEachCallGivesANewUserdata) {
    EXPECT_TRUE(Bool("local a, b = RUDOSampleThing.new(1, 2), RUDOSampleThing.new() return a ~= b"));
    // Nothing but the userdata keeps them: a collection ends both.
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 0);
}

// Each binding takes an id of the weak table and the collection of the
// userdata gives it back: objects made and collected step after step reuse
// the same ids instead of growing the table. (The collector is stopped
// while they are made, so that each round has all of them alive at once.)
TEST_F(ObjectTest, CollectedUserdataGiveTheirWeakIdsBack) {
    RUDOLuaRefTable& weak = runtime->GetWeakTable();
    auto round = [&] {
        lua_gc(L, LUA_GCSTOP, 0);
        EXPECT_EQ(Run("for i = 1, 2000 do RUDOSampleThing.new() end"), 0);
        lua_gc(L, LUA_GCRESTART, 0);
        FullGC();
    };
    round();
    const uint64_t issued = weak.GetIssuedCount();
    const uint32_t free = weak.GetFreeCount();
    for (int i = 0; i < 3; ++i) round();
    EXPECT_EQ(weak.GetIssuedCount(), issued) << "the ids are reused";
    EXPECT_EQ(weak.GetFreeCount(), free) << "every id is back";
    EXPECT_EQ(SampleLiveCount(), 0);
}

// Only "new" hands its userdata straight to the script; a push by engine
// code is held by the runtime until the holds are dropped.
TEST_F(ObjectTest, AnEnginePushIsHeldUntilTheHoldsAreDropped) {
    SetGlobal("thing", new RUDOSampleThing);
    ASSERT_EQ(Run("thing = nil"), 0);
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 1) << "held by the runtime";
    runtime->DropUserDataHolds();
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 0);
}

TEST_F(ObjectTest, NativelyRetainedObjectSurvivesUnboundAndDiesAtLastRelease) {
    auto* thing = new RUDOSampleThing;
    thing->Retain();
    SetGlobal("thing", thing);
    runtime->ReleaseUserDataHold(runtime->GetMainState(), -1);  // nothing on the stack: no effect
    ASSERT_EQ(Run("finalized = false; thing:setFinalizer(function() finalized = true end); thing = nil"), 0);
    runtime->DropUserDataHolds();
    FullGC();
    EXPECT_TRUE(Bool("return finalized"));
    EXPECT_EQ(SampleLiveCount(), 1) << "native holder keeps it";
    EXPECT_FALSE(thing->IsBound());
    thing->Release();
    EXPECT_EQ(SampleLiveCount(), 0);
}

TEST_F(ObjectTest, NativeReleaseToZeroOfBoundObjectDoesNotDelete) {
    auto* thing = new RUDOSampleThing;
    thing->Retain();
    SetGlobal("thing", thing);
    thing->Release();
    EXPECT_EQ(SampleLiveCount(), 1);
    EXPECT_TRUE(thing->IsBound());
    ASSERT_EQ(Run("thing = nil"), 0);
    runtime->DropUserDataHolds();
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 0);
}

TEST_F(ObjectTest, PushAfterCollectionBindsAFreshUserdataWithoutOldFields) {
    auto* thing = new RUDOSampleThing;
    thing->Retain();
    SetGlobal("thing", thing);
    ASSERT_EQ(Run("thing.note = 'old'; thing:setListener(3, function() end); thing = nil"), 0);
    runtime->DropUserDataHolds();
    FullGC();
    ASSERT_FALSE(thing->IsBound());
    SetGlobal("thing", thing);
    EXPECT_TRUE(Bool("return thing.note == nil and thing:getListener(3) == nil"));
    EXPECT_EQ(thing->mLiveUserdataCount, 1);
    ASSERT_EQ(Run("thing = nil"), 0);
    thing->Release();  // bound again: left to the collector
    EXPECT_EQ(SampleLiveCount(), 1);
    runtime->DropUserDataHolds();
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 0);
}

TEST_F(ObjectTest, PinKeepsTheOtherAliveWhileTheHolderLives) {
    ASSERT_EQ(Run("a = RUDOSampleThing.new()\n"
                  "local b = RUDOSampleThing.new()\n"
                  "b.tag = 'kept'\n"
                  "a:pin(b)\n"
                  "bref = setmetatable({b}, {__mode = 'v'})\n"),
              0);
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 2);
    EXPECT_EQ(String("return bref[1].tag"), "kept");
    ASSERT_EQ(Run("a = nil"), 0);
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 0);
}

TEST_F(ObjectTest, PinCountsAndUnpinGivesBackOnlyWhatWasPinned) {
    ASSERT_EQ(Run("a = RUDOSampleThing.new(); b = RUDOSampleThing.new(); c = RUDOSampleThing.new()"), 0);
    Eval("return b");
    auto* b = static_cast<RUDOSampleThing*>(RUDOLuaState(L).GetLuaObject<RUDOSampleThing>(-1, false));
    lua_pop(L, 1);
    ASSERT_NE(b, nullptr);

    ASSERT_EQ(Run("a:pin(b); a:pin(b)"), 0);
    EXPECT_EQ(b->GetRefCount(), 2);
    EXPECT_EQ(Number("return a:getRefTable()[b]"), 2);
    ASSERT_EQ(Run("a:unpin(b)"), 0);
    EXPECT_EQ(b->GetRefCount(), 1);
    EXPECT_EQ(Number("return a:getRefTable()[b]"), 1);
    ASSERT_EQ(Run("a:unpin(b); a:unpin(b)"), 0);
    EXPECT_EQ(b->GetRefCount(), 0) << "a second unpin after one pin changes nothing";
    EXPECT_TRUE(Bool("return a:getRefTable()[b] == nil"));
    ASSERT_EQ(Run("c:unpin(b)"), 0);
    EXPECT_EQ(b->GetRefCount(), 0) << "unpin of a never pinned object changes nothing";
    ASSERT_EQ(Run("a, b, c = nil"), 0);
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 0);
}

// A holder's retain list is made at its first retain and kept when it
// empties: a holder that holds again after its list emptied must be known to
// the runtime as a holder once more, or a self-pin (which only the runtime's
// close gives back) would outlive the runtime.
TEST_F(ObjectTest, HolderWhoseRetainsEmptiedAndRefilledIsDroppedAtClose) {
    ASSERT_EQ(Run("local a, b, fresh = RUDOSampleThing.new(), RUDOSampleThing.new(), RUDOSampleThing.new()\n"
                  "a:pin(b); a:unpin(b); a:pin(a)   -- emptied, then held again\n"
                  "fresh:pin(fresh)                 -- a first retain\n"),
              0);
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 2) << "each self-pinned holder lives on unbound";
    runtime->Close();
    EXPECT_EQ(SampleLiveCount(), 0) << "the close gives back every holder's retains";
}

TEST_F(ObjectTest, PinWithNonObjectArgumentDoesNothing) {
    ASSERT_EQ(Run("a = RUDOSampleThing.new(); a:pin(io.stdout); a:pin(newproxy(true)); a:unpin(io.stdout)"), 0);
    EXPECT_EQ(
        Number(
            "local n = 0 for k in pairs(a:getRefTable()) do if type(k) == 'userdata' then n = n + 1 end end return n"),
        0);
}

// A holder whose userdata is collected while it lives natively, and which
// is then pushed again, gives back exactly what it held.
TEST_F(ObjectTest, RebindHolderGivesBackWhatItHeld) {
    auto* holder = new RUDOSampleThing;
    auto* held = new RUDOSampleThing;
    holder->Retain();
    holder->mOther.Set(holder, held);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_TRUE(holder->IsBound());  // LuaRetain bound the holder

    runtime->DropUserDataHolds();
    FullGC();
    EXPECT_FALSE(holder->IsBound());
    EXPECT_EQ(SampleLiveCount(), 2);

    // Bound again: the new ref table carries the entry for what it holds.
    SetGlobal("h", holder);
    EXPECT_EQ(Number("local o = h:getOther() return h:getRefTable()[o]"), 1);
    holder->mOther.Set(holder, nullptr);
    EXPECT_EQ(held->GetRefCount(), 0) << "the retain taken under the old userdata is given back";
    EXPECT_TRUE(
        Bool("for k, v in pairs(h:getRefTable()) do if type(k) == 'userdata' then return false end end return true"));

    ASSERT_EQ(Run("h = nil"), 0);
    holder->Release();
    runtime->DropUserDataHolds();
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 0);
}

TEST_F(ObjectTest, HolderDestroyedWhileHoldingGivesItBack) {
    ASSERT_EQ(Run("local a = RUDOSampleThing.new(); b = RUDOSampleThing.new(); a:pin(b)"), 0);
    FullGC();  // a goes; its pin of b must not leak
    EXPECT_EQ(SampleLiveCount(), 1);
    ASSERT_EQ(Run("b = nil"), 0);
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 0);
}

TEST_F(ObjectTest, DeferredReleasesDrainInBatches) {
    runtime->SetDeferredBatch(2);
    ASSERT_EQ(Run("for i = 1, 5 do RUDOSampleThing.new() end"), 0);
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 5) << "queued, not yet deleted";
    EXPECT_EQ(runtime->GetDeferredCount(), 5u);
    runtime->DrainDeferredReleases(-1);
    EXPECT_EQ(SampleLiveCount(), 3);
    runtime->DrainDeferredReleases(-1);
    EXPECT_EQ(SampleLiveCount(), 1);
    runtime->DrainDeferredReleases(0);
    EXPECT_EQ(SampleLiveCount(), 0);
}

TEST_F(ObjectTest, DeferredObjectPushedAgainBeforeDrainSurvives) {
    runtime->SetDeferredBatch(4);
    auto* thing = new RUDOSampleThing;
    SetGlobal("t", thing);
    runtime->ReleaseUserDataHold(runtime->GetMainState(), -1);
    ASSERT_EQ(Run("t = nil"), 0);
    runtime->DropUserDataHolds();
    FullGC();
    ASSERT_EQ(SampleLiveCount(), 1);
    SetGlobal("t", thing);  // bound again while queued
    runtime->DrainDeferredReleases(0);
    EXPECT_EQ(SampleLiveCount(), 1) << "a bound object is left to the collector";
    ASSERT_EQ(Run("t = nil"), 0);
    runtime->DropUserDataHolds();
    FullGC();
    runtime->DrainDeferredReleases(0);
    EXPECT_EQ(SampleLiveCount(), 0);
}

// The weak reference can lose the userdata before its "__gc" runs: the push
// then yields nil once, the next push a new userdata, and the late "__gc" of
// the old one only lowers the live count.
TEST_F(ObjectTest, WeakReferenceGoneBeforeGcGivesNilOnceThenANewUserdata) {
    auto* thing = new RUDOSampleThing;
    thing->Retain();
    {
        RUDOScopedLuaState s(L);
        s.Push(static_cast<RUDOLuaObject*>(thing));
    }
    lua_gc(L, LUA_GCCOLLECT, 0);  // finish any cycle in progress (the hold keeps it)
    runtime->DropUserDataHolds();
    bool window = false;
    lua_gc(L, LUA_GCSTOP, 0);
    for (int step = 0; step < 100000 && thing->IsBound(); ++step) {
        lua_gc(L, LUA_GCSTEP, 0);
        if (thing->mLiveUserdataCount == 1 && thing->IsBound()) {
            RUDOScopedLuaState s(L);
            if (!thing->PushLuaUserdata(s)) {
                EXPECT_TRUE(lua_isnil(L, -1));
                window = true;
                break;
            }
        }
    }
    lua_gc(L, LUA_GCRESTART, 0);
    if (!window) {
        thing->Release();
        FullGC();
        GTEST_SKIP() << "the collector never exposed the window between weak clearing and __gc";
    }
    EXPECT_FALSE(thing->IsBound());
    {
        RUDOScopedLuaState s(L);
        EXPECT_TRUE(thing->PushLuaUserdata(s));
        EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);
        lua_setfield(L, LUA_GLOBALSINDEX, "fresh");
    }
    EXPECT_EQ(thing->mLiveUserdataCount, 2);
    ASSERT_EQ(Run("fresh.mark = 1"), 0);
    FullGC();  // the old userdata's late __gc
    EXPECT_EQ(thing->mLiveUserdataCount, 1);
    EXPECT_TRUE(thing->IsBound());
    EXPECT_EQ(Number("return fresh.mark"), 1);
    ASSERT_EQ(Run("fresh = nil"), 0);
    thing->Release();
    runtime->DropUserDataHolds();
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 0);
}

TEST_F(ObjectTest, StringFinalizerIsPrintedAndNilClearsIt) {
    testing::internal::CaptureStdout();
    ASSERT_EQ(Run("local a = RUDOSampleThing.new(); a:setFinalizer('bye from a')\n"
                  "local b = RUDOSampleThing.new(); b:setFinalizer('bye from b'); b:setFinalizer(nil)"),
              0);
    FullGC();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("bye from a\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("bye from b"), std::string::npos) << out;
}

// A finaliser and a holder's retains share the part of the object made at
// the first of them: whichever comes second must find the first kept.
TEST_F(ObjectTest, FinalizerAndPinsKeepEachOtherInEitherOrder) {
    const struct {
        const char* where;
        const char* script;
    } cases[] = {
        {"pin, then finaliser", "a:pin(b); a:setFinalizer(function() finalized = true end)"},
        {"finaliser, then pin", "a:setFinalizer(function() finalized = true end); a:pin(b)"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run("finalized = false; a = RUDOSampleThing.new(); b = RUDOSampleThing.new()"), 0) << c.where;
        ASSERT_EQ(Run(c.script), 0) << c.where;
        Eval("return b");
        auto* b = RUDOLuaState(L).GetLuaObject<RUDOSampleThing>(-1, false);
        lua_pop(L, 1);
        ASSERT_NE(b, nullptr) << c.where;
        EXPECT_EQ(b->GetRefCount(), 1) << c.where;
        ASSERT_EQ(Run("a = nil"), 0);
        FullGC();
        EXPECT_TRUE(Bool("return finalized")) << c.where;
        EXPECT_EQ(b->GetRefCount(), 0) << c.where << ": the collected holder gave its pin back";
        ASSERT_EQ(Run("b = nil"), 0);
        FullGC();
        EXPECT_EQ(SampleLiveCount(), 0) << c.where;
    }
}

TEST_F(ObjectTest, ErroringFinalizerIsReportedAndCollectionGoesOn) {
    BeginCapture();
    ASSERT_EQ(
        Run("for i = 1, 3 do local t = RUDOSampleThing.new(); t:setFinalizer(function() error('fin ' .. i) end) end"),
        0);
    FullGC();
    std::string log = EndCapture();
    EXPECT_EQ(SampleLiveCount(), 0);
    EXPECT_NE(log.find("fin 1"), std::string::npos) << log;
    EXPECT_NE(log.find("fin 3"), std::string::npos) << log;
}

TEST_F(ObjectTest, GcReportNamesTheClass) {
    runtime->SetGCReportEnabled(true);
    testing::internal::CaptureStdout();
    ASSERT_EQ(Run("RUDOSampleThing.new()"), 0);
    FullGC();
    std::string out = testing::internal::GetCapturedStdout();
    runtime->SetGCReportEnabled(false);
    EXPECT_NE(out.find("GC RUDOSampleThing <"), std::string::npos) << out;
}

TEST_F(ObjectTest, ObjectsStillAliveWhenTheRuntimeClosesAreDeleted) {
    ASSERT_EQ(Run("keep = {}; for i = 1, 10 do keep[i] = RUDOSampleThing.new(); if i > 1 then keep[i]:pin(keep[i-1]) "
                  "end end"),
              0);
    auto* native = new RUDOSampleThing;
    native->Retain();
    SetGlobal("native", native);
    runtime->Close();
    EXPECT_EQ(SampleLiveCount(), 1) << "only the natively held one is left";
    native->Release();  // no runtime any more: deleted at once
    EXPECT_EQ(SampleLiveCount(), 0);
}

// Random create / pin / unpin / native retain and release / drop / collect;
// everything ends with no live object.
TEST_F(ObjectTest, RandomizedLifetimeStressEndsWithNothingAlive) {
    std::mt19937 rng(12345);
    ASSERT_EQ(Run("pool = {}"), 0);
    std::vector<RUDOSampleThing*> native;  // one native retain each
    uint64_t baseline = runtime->GetLiveObjectCount();
    for (int round = 0; round < 4000; ++round) {
        int op = rng() % 10;
        int i = 1 + rng() % 40, j = 1 + rng() % 40;
        // Holds run from older to younger objects only: counted cycles are
        // never collected (by design), so the stress keeps holds acyclic.
        const char* ordered = "pool[%d] and pool[%d] and pool[%d]:getSerial() < pool[%d]:getSerial()";
        char cond[160];
        std::snprintf(cond, sizeof cond, ordered, i, j, i, j);
        char code[512];
        switch (op) {
            case 0:
            case 1: std::snprintf(code, sizeof code, "pool[%d] = RUDOSampleThing.new()", i); break;
            case 2: std::snprintf(code, sizeof code, "if %s then pool[%d]:pin(pool[%d]) end", cond, i, j); break;
            case 3: std::snprintf(code, sizeof code, "if %s then pool[%d]:unpin(pool[%d]) end", cond, i, j); break;
            case 4: std::snprintf(code, sizeof code, "if %s then pool[%d]:setOther(pool[%d]) end", cond, i, j); break;
            case 5:
                std::snprintf(code, sizeof code, "if pool[%d] then pool[%d]:setOther(nil) end pool[%d] = nil", i, i, i);
                break;
            case 6: {
                std::snprintf(code, sizeof code, "return pool[%d]", i);
                Eval(code);
                if (auto* t = RUDOLuaState(L).GetLuaObject<RUDOSampleThing>(-1, false)) {
                    t->Retain();
                    native.push_back(t);
                }
                lua_pop(L, 1);
                code[0] = 0;
                break;
            }
            case 7:
                if (!native.empty()) {
                    size_t k = rng() % native.size();
                    RUDOSampleThing* t = native[k];
                    native.erase(native.begin() + k);
                    t->Release();
                }
                code[0] = 0;
                break;
            case 8:
                if (!native.empty()) {
                    SetGlobal("back", native[rng() % native.size()]);
                    std::snprintf(code, sizeof code, "pool[%d] = back; back = nil", i);
                } else {
                    code[0] = 0;
                }
                break;
            default:
                if (rng() % 4 == 0) runtime->DropUserDataHolds();
                lua_gc(L, (rng() % 3 == 0) ? LUA_GCCOLLECT : LUA_GCSTEP, 0);
                code[0] = 0;
                break;
        }
        if (code[0]) {
            ASSERT_EQ(Run(code), 0) << code;
        }
        if (round == 2000) runtime->SetDeferredBatch(3);
        if (round % 50 == 0) runtime->DrainDeferredReleases(-1);
    }
    ASSERT_EQ(Run("pool = nil"), 0);
    for (RUDOSampleThing* t : native) t->Release();
    native.clear();
    runtime->DropUserDataHolds();
    for (int k = 0; k < 6; ++k) {
        FullGC();
        runtime->DrainDeferredReleases(0);
    }
    EXPECT_EQ(SampleLiveCount(), 0);
    EXPECT_EQ(runtime->GetLiveObjectCount(), baseline - 0);
}

// A singleton's ref table is its class's, bound or not: releasing through an
// unbound singleton must remove the entry, or the object could never go.
TEST_F(ObjectTest, UnboundSingletonHolderGivesBackItsEntries) {
    RUDOSampleMgr* mgr = RUDOSampleMgr::Get();
    ASSERT_NE(mgr, nullptr);
    auto* thing = new RUDOSampleThing;
    mgr->LuaRetain(thing);
    mgr->LuaRelease(thing);
    EXPECT_TRUE(Bool(
        "for k in pairs(getmetatable(RUDOSampleMgr)) do if type(k) == 'userdata' then\n"
        "  if RUDOSampleThing.getInterfaceTable().getClassName(k) == 'RUDOSampleThing' then return false end end end\n"
        "return true"));
    runtime->DropUserDataHolds();
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 0);
}
