// per-context singletons and contexts.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-core/jb_alloc.h"
#include "testing/JBTestSupport.h"

namespace {

// Runs one test of this binary in a fresh process (class ids are drawn once
// per process, so tests about exact ids need a process of their own).
void RunInChild(const std::string& test) {
    std::string out;
    // The pid is written out because /proc/self inside the command would name the shell that runs
    // it, not this test program. The variable in front lets CHILD_ONLY tests run.
    std::string cmd = "JB_CORE_CONTEXT_CHILD=1 /proc/" + std::to_string(getpid()) +
                      "/exe --gtest_filter=" + jbtest::ShellQuote(test) + " 2>&1";
    int status = jbtest::RunCommand(cmd, &out);
    EXPECT_EQ(status, 0) << out;
    // Exit status 0 is not enough: a filter that matches nothing and a test that is skipped also
    // end with 0, but neither reports one passed test.
    EXPECT_THAT(out, ::testing::HasSubstr("[  PASSED  ] 1 test")) << out;
}

// GTEST_SKIP returns from the function it stands in, so this must be used directly in the test
// body and before anything that draws an id.
#define CHILD_ONLY()                                                                          \
    do {                                                                                      \
        if (!std::getenv("JB_CORE_CONTEXT_CHILD")) GTEST_SKIP() << "runs in a child process"; \
    } while (0)

// Draws raw ids until the next class touched gets `id`.
void AdvanceClassIdsTo(uint32_t id) {
    // Ids come in sequence, so for id 31 the loop stops once 30 has been drawn. At least one id is
    // drawn, so the target must lie above the next free one. A failure here only leaves this
    // helper, which is why the callers check the id of their class again.
    uint32_t drawn = JBDrawContextClassID();
    ASSERT_LE(drawn, id);
    while (drawn + 1 < id) drawn = JBDrawContextClassID();
    if (drawn == id) FAIL() << "overshot";
}

// A family of independent singleton classes.
template <int N>
struct Single : public JBContextClass<Single<N>> {
    Single() {
        JB_RTTI_INIT(RTTIBase);
        ++constructed;
    }
    ~Single() override { ++destroyed; }
    // Each N has its own pair of counters. They run on across contexts and tests, so tests compare
    // them with a value read beforehand.
    static int constructed;
    static int destroyed;
};
template <int N>
int Single<N>::constructed = 0;
template <int N>
int Single<N>::destroyed = 0;

// Singletons that log the teardown and check reachability.
std::vector<std::string> g_log;
// One getter for each tracked class. GetAny returns void* so that the different Track classes
// share one function type and fit in one list.
std::vector<void* (*)()> g_trackedGets;

template <int N>
struct Track : public JBContextClass<Track<N>> {
    Track() { JB_RTTI_INIT(RTTIBase); }
    void OnGlobalsInitialize() override { g_log.push_back("init " + std::to_string(N)); }
    // Counts how many of the tracked singletons, itself included, can still be looked up at this
    // moment. The destructor does the same count, and the two together show when the lookups stop
    // answering.
    void OnGlobalsFinalize() override {
        int reachable = 0;
        for (auto get : g_trackedGets) reachable += get() != nullptr;
        g_log.push_back("finalize " + std::to_string(N) + " sees " + std::to_string(reachable));
    }
    ~Track() override {
        int reachable = 0;
        for (auto get : g_trackedGets) reachable += get() != nullptr;
        g_log.push_back("delete " + std::to_string(N) + " sees " + std::to_string(reachable));
    }
    static void* GetAny() { return Track<N>::Get(); }
};

// A Lua-style singleton with another engine base.
struct EngineBase : public virtual RTTIBase {
    EngineBase() { JB_RTTI_INIT(RTTIBase); }
    // The value is read back through the singleton to show that the other base was really
    // constructed.
    int engine = 7;
};
// The second template argument replaces the default base, so the object holds both an EngineBase
// and a JBContextClassBase part, which may lie at different addresses.
struct OnOtherBase : public JBContextClass<OnOtherBase, EngineBase> {
    OnOtherBase() { JB_RTTI_INIT(EngineBase); }
};

// A singleton whose constructor affirms another one (the table may grow).
struct Dependent : public JBContextClass<Dependent> {
    Dependent() {
        JB_RTTI_INIT(RTTIBase);
        // This runs inside the outer Affirm, before Dependent has been handed out. If the table
        // moves while growing, a slot address taken before the constructor ran no longer holds
        // afterwards.
        other = Single<900>::Affirm();
    }
    Single<900>* other;
};

// A singleton that withdraws itself.
struct Withdrawing : public JBContextClass<Withdrawing> {
    Withdrawing() { JB_RTTI_INIT(RTTIBase); }
    // This hook runs as part of Affirm, so even the first Affirm finds the object inactive and
    // answers null.
    void OnGlobalsInitialize() override { Deactivate(); }
    ~Withdrawing() override { ++destroyed; }
    static int destroyed;
};
int Withdrawing::destroyed = 0;

// Destructor and finaliser of a singleton try to create others.
struct Greedy : public JBContextClass<Greedy> {
    Greedy() { JB_RTTI_INIT(RTTIBase); }
    // Finalisers run while the context still works, so this Affirm is expected to succeed; the one
    // in the destructor below is expected to fail.
    void OnGlobalsFinalize() override { fromFinalize = Single<950>::Affirm() != nullptr; }
    ~Greedy() override { fromDestructor = Single<951>::Affirm() != nullptr; }
    static bool fromFinalize;
    static bool fromDestructor;
};
// Both flags start at the opposite of the expected result, so a callback that does not run shows
// up as a failure.
bool Greedy::fromFinalize = false;
bool Greedy::fromDestructor = true;

// Create also makes the new context current, so a test can call Affirm and Get without naming it.
// Deleting it at the end of the scope deletes the singletons made in it.
struct ScopedContext {
    ScopedContext() : context(JBContextMgr::Create()) {}
    ~ScopedContext() { JBContextMgr::Delete(context); }
    JBContext* context;
};

}  // namespace

// ---------------------------------------------------------------------------
// Class ids (each in a fresh process).

TEST(ContextChild, FirstClassGetsZero) {
    CHILD_ONLY();
    // The id is drawn by the first call for a class, and no context has to exist for that.
    EXPECT_EQ(Single<1>::GetClassID(), 0u);
    EXPECT_EQ(Single<2>::GetClassID(), 1u);
    EXPECT_EQ(Single<1>::GetClassID(), 0u);
    JBContext* a = JBContextMgr::Create();
    JBContext* b = JBContextMgr::Create();
    // The next id is 2, so creating the two contexts drew none.
    EXPECT_EQ(Single<3>::GetClassID(), 2u);
    EXPECT_EQ(Single<1>::GetClassID(), 0u) << "ids are the same in every context";
    EXPECT_EQ(Single<2>::GetClassID(), 1u);
    JBContextMgr::Delete(b);
    JBContextMgr::Delete(a);
}
TEST(Context, ClassIdsInFirstTouchOrder) { RunInChild("ContextChild.FirstClassGetsZero"); }

TEST(ContextChild, GrowthId31) {
    CHILD_ONLY();
    AdvanceClassIdsTo(31);
    ASSERT_EQ(Single<31>::GetClassID(), 31u);
    ScopedContext c;
    // A new context starts without any slots; the first Affirm makes the table.
    EXPECT_EQ(c.context->GetSize(), 0u);
    ASSERT_NE(Single<31>::Affirm(), nullptr);
    // The table grows in steps of 32 to hold the slot: id 31 needs 32 slots, which is exactly one
    // step.
    EXPECT_EQ(c.context->GetSize(), 32u);
}
TEST(Context, AffirmId31GrowsTo32) { RunInChild("ContextChild.GrowthId31"); }

TEST(ContextChild, GrowthId32) {
    CHILD_ONLY();
    AdvanceClassIdsTo(32);
    ASSERT_EQ(Single<32>::GetClassID(), 32u);
    ScopedContext c;
    ASSERT_NE(Single<32>::Affirm(), nullptr);
    // Id 32 needs 33 slots, one more than a single step holds, so the size becomes 64.
    EXPECT_EQ(c.context->GetSize(), 64u);
}
TEST(Context, AffirmId32GrowsTo64) { RunInChild("ContextChild.GrowthId32"); }

TEST(ContextChild, GrowthId40) {
    CHILD_ONLY();
    AdvanceClassIdsTo(40);
    ASSERT_EQ(Single<40>::GetClassID(), 40u);
    ScopedContext c;
    ASSERT_NE(Single<40>::Affirm(), nullptr);
    EXPECT_EQ(c.context->GetSize(), 64u);
    // Slots below stay empty.
    for (uint32_t i = 0; i < 64; ++i) {
        if (i == 40) continue;
        // Growing for id 40 also creates the slots for ids that were merely drawn. They have to be
        // empty, or a lookup would return a garbage pointer.
        EXPECT_EQ(c.context->GetPair(i)->object, nullptr);
        EXPECT_FALSE(c.context->GetPair(i)->active.load());
    }
    // A later class with id 70 grows to 96, keeping the old slots.
    AdvanceClassIdsTo(70);
    ASSERT_EQ(Single<70>::GetClassID(), 70u);
    // Fetched before the table grows again, to show that the singleton itself stays at its address
    // and is not built anew.
    Single<40>* s40 = Single<40>::Get();
    ASSERT_NE(Single<70>::Affirm(), nullptr);
    // Id 70 needs 71 slots, so the size goes up to 96, three steps, and is not doubled to 128.
    EXPECT_EQ(c.context->GetSize(), 96u);
    EXPECT_EQ(Single<40>::Get(), s40);
}
TEST(Context, AffirmId40GrowsTo64) { RunInChild("ContextChild.GrowthId40"); }

// ---------------------------------------------------------------------------
// Lookups and affirming.

TEST(Context, GetBeforeAffirmIsNullAndCreatesNothing) {
    ScopedContext c;
    int before = Single<100>::constructed;
    EXPECT_EQ(Single<100>::Get(), nullptr);
    EXPECT_EQ(Single<100>::constructed, before);
    // The class already has its id by now, and that id may lie beyond the table; Get has to answer
    // null then instead of making room.
    uint64_t size = c.context->GetSize();
    EXPECT_EQ(Single<100>::Get(), nullptr);
    EXPECT_EQ(c.context->GetSize(), size) << "Get never grows the table";
    Single<100>* s = Single<100>::Affirm();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Single<100>::constructed, before + 1);
    EXPECT_EQ(Single<100>::Get(), s);
    EXPECT_EQ(Single<100>::Affirm(), s);
    EXPECT_EQ(JBContextClass<Single<100>>::Get(), s);
    EXPECT_EQ(Single<100>::constructed, before + 1);
    // Ids in this process depend on which tests ran before, so only the step of 32 can be checked
    // here, not an exact size.
    EXPECT_EQ(c.context->GetSize() % 32, 0u);
}

TEST(Context, NoCurrentContextAnswersNull) {
    // SetCurrent returns the context it replaces, which is put back at the end.
    JBContext* previous = JBContextMgr::SetCurrent(nullptr);
    EXPECT_EQ(Single<101>::Get(), nullptr);
    EXPECT_EQ(Single<101>::Affirm(), nullptr);
    JBContextMgr::SetCurrent(previous);
}

TEST(Context, SingletonOnAnotherBase) {
    ScopedContext c;
    OnOtherBase* s = OnOtherBase::Affirm();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->engine, 7);
    // RTTIBase is a virtual base of EngineBase, and static_cast cannot go down from a virtual
    // base, so the way back needs AsType.
    EXPECT_EQ(AsType<EngineBase>(static_cast<RTTIBase*>(s)), static_cast<EngineBase*>(s));
    EXPECT_EQ(AsType<OnOtherBase>(static_cast<EngineBase*>(s)), s);
    // The slot keeps two pointers to one object, one to its JBContextClassBase part and one to the
    // whole singleton. The two addresses can differ, so one must not be used in place of the
    // other.
    JBContextPair* pair = c.context->GetPair(OnOtherBase::GetClassID());
    EXPECT_EQ(pair->classBase, static_cast<JBContextClassBase*>(s));
    EXPECT_EQ(pair->object, static_cast<void*>(s));
}

TEST(Context, ConstructorAffirmingOthers) {
    ScopedContext c;
    Dependent* d = Dependent::Affirm();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->other, Single<900>::Get());
    EXPECT_EQ(Dependent::Get(), d);
}

TEST(Context, DeactivatedSingletonIsNotRecreated) {
    Withdrawing::destroyed = 0;
    {
        ScopedContext c;
        EXPECT_EQ(Withdrawing::Affirm(), nullptr);
        EXPECT_EQ(Withdrawing::Get(), nullptr);
        // The second Affirm finds the slot taken by an inactive object and answers null without
        // building another. The single destruction counted at the end confirms it.
        EXPECT_EQ(Withdrawing::Affirm(), nullptr);
        JBContextPair* pair = c.context->GetPair(Withdrawing::GetClassID());
        ASSERT_NE(pair, nullptr);
        EXPECT_NE(pair->object, nullptr) << "still in its slot";
        EXPECT_EQ(Withdrawing::destroyed, 0);
    }
    EXPECT_EQ(Withdrawing::destroyed, 1) << "still deleted with the context";
}

TEST(Context, ContextsAreIndependent) {
    JBContext* a = JBContextMgr::Create();
    Single<200>* inA = Single<200>::Affirm();
    JBContext* b = JBContextMgr::Create();
    EXPECT_EQ(JBContextMgr::GetCurrent(), b);
    // The class has the same id in both contexts, but the slot belongs to the context, so b has
    // nothing there yet.
    EXPECT_EQ(Single<200>::Get(), nullptr);
    Single<200>* inB = Single<200>::Affirm();
    EXPECT_NE(inA, inB);
    EXPECT_EQ(JBContextMgr::SetCurrent(a), b);
    EXPECT_EQ(Single<200>::Get(), inA);
    JBContextMgr::Delete(b);
    JBContextMgr::Delete(a);
}

// ---------------------------------------------------------------------------
// Teardown.

TEST(Context, TeardownFinalizesAllThenDeletesAllTopFirst) {
    g_log.clear();
    // Taking the addresses calls none of the getters, so no ids are drawn here and the Affirm
    // calls below set the order.
    g_trackedGets = {&Track<1>::GetAny, &Track<2>::GetAny, &Track<3>::GetAny};
    int destroyedBefore = Single<300>::destroyed;
    JBContext* c = JBContextMgr::Create();
    // First touched: 2, then 3, then 1 (ids follow touch order, not N).
    Track<2>::Affirm();
    Track<3>::Affirm();
    Track<1>::Affirm();
    // Affirmed last and not part of the log; it only serves to count its destruction.
    Single<300>::Affirm();
    ASSERT_LT(Track<2>::GetClassID(), Track<3>::GetClassID());
    ASSERT_LT(Track<3>::GetClassID(), Track<1>::GetClassID());
    JBContextMgr::Delete(c);
    // Teardown makes two passes, each from the highest id down. In the first all three singletons
    // still answer. In the second none does, not even those waiting for deletion: 1 goes first,
    // while 3 and 2 still exist, and already sees 0.
    std::vector<std::string> expected = {
        "init 2",
        "init 3",
        "init 1",
        "finalize 1 sees 3",
        "finalize 3 sees 3",
        "finalize 2 sees 3",
        "delete 1 sees 0",
        "delete 3 sees 0",
        "delete 2 sees 0",
    };
    EXPECT_EQ(g_log, expected);
    EXPECT_EQ(Single<300>::destroyed, destroyedBefore + 1) << "every singleton deleted exactly once";
    g_trackedGets.clear();
}

TEST(Context, EverySingletonFinalizedAndDeletedExactlyOnce) {
    // A local class cannot have static data members, so the counters live inside static functions
    // and are reached by reference.
    struct Counts {
        static int& Finalized() {
            static int n = 0;
            return n;
        }
        static int& Deleted() {
            static int n = 0;
            return n;
        }
    };
    struct CountA : public JBContextClass<CountA> {
        CountA() { JB_RTTI_INIT(RTTIBase); }
        void OnGlobalsFinalize() override { ++Counts::Finalized(); }
        ~CountA() override { ++Counts::Deleted(); }
    };
    struct CountB : public JBContextClass<CountB> {
        CountB() { JB_RTTI_INIT(RTTIBase); }
        void OnGlobalsFinalize() override { ++Counts::Finalized(); }
        ~CountB() override { ++Counts::Deleted(); }
    };
    JBContext* c = JBContextMgr::Create();
    CountA::Affirm();
    CountB::Affirm();
    // Finds the existing instance, so the totals below are 2 and not 3.
    CountA::Affirm();
    JBContextMgr::Delete(c);
    EXPECT_EQ(Counts::Finalized(), 2);
    EXPECT_EQ(Counts::Deleted(), 2);
    JBContextMgr::Delete(c);  // no longer live: nothing happens
    EXPECT_EQ(Counts::Deleted(), 2);
}

TEST(Context, NothingIsCreatedFromDestructors) {
    Greedy::fromFinalize = false;
    Greedy::fromDestructor = true;
    int created951 = Single<951>::constructed;
    int destroyed950 = Single<950>::destroyed;
    JBContext* c = JBContextMgr::Create();
    Greedy::Affirm();
    // The finaliser adds Single<950> while the teardown is already under way, and the deleting
    // pass still has to reach it. By the time Greedy's destructor runs, Affirm answers null and
    // Single<951> is not built.
    JBContextMgr::Delete(c);
    EXPECT_TRUE(Greedy::fromFinalize) << "finalisers run while the context is whole";
    EXPECT_FALSE(Greedy::fromDestructor);
    EXPECT_EQ(Single<951>::constructed, created951);
    EXPECT_EQ(Single<950>::destroyed, destroyed950 + 1) << "made during finalise, still deleted";
}

TEST(Context, DeletedContextIsCurrentDuringTeardown) {
    struct SeesCurrent : public JBContextClass<SeesCurrent> {
        SeesCurrent() { JB_RTTI_INIT(RTTIBase); }
        void OnGlobalsFinalize() override { Seen() = JBContextMgr::GetCurrent(); }
        static JBContext*& Seen() {
            static JBContext* c = nullptr;
            return c;
        }
    };
    JBContext* keep = JBContextMgr::Create();
    JBContext* dying = JBContextMgr::Create();
    SeesCurrent::Affirm();
    // Makes the context about to be deleted a non-current one. Delete has to switch to it for the
    // finalisers and then back to keep.
    JBContextMgr::SetCurrent(keep);
    JBContextMgr::Delete(dying);
    EXPECT_EQ(SeesCurrent::Seen(), dying);
    EXPECT_EQ(JBContextMgr::GetCurrent(), keep) << "deleting a non-current context keeps the current one";
    JBContextMgr::Delete(keep);
    EXPECT_EQ(JBContextMgr::GetCurrent(), nullptr) << "deleting the current one leaves none";
}

// ---------------------------------------------------------------------------
// The manager.

TEST(ContextMgr, SetIsCreatedAndFreed) {
    // Relies on the tests before it having deleted their contexts; one left over would keep the
    // set alive and upset the checks below.
    ASSERT_EQ(JBContextMgr::LiveCount(), 0u);
    EXPECT_FALSE(JBContextMgr::HasContextSet());
    JBContext* a = JBContextMgr::Create();
    EXPECT_TRUE(JBContextMgr::HasContextSet());
    EXPECT_TRUE(JBContextMgr::IsLive(a));
    JBContext* b = JBContextMgr::Create();
    EXPECT_EQ(JBContextMgr::LiveCount(), 2u);
    JBContextMgr::Delete(a);
    EXPECT_TRUE(JBContextMgr::HasContextSet());
    EXPECT_FALSE(JBContextMgr::IsLive(a));
    EXPECT_EQ(JBContextMgr::GetCurrent(), b);
    JBContextMgr::Delete(b);
    EXPECT_FALSE(JBContextMgr::HasContextSet()) << "deleting the last context frees the set";
    // The set is built again on demand after having been freed.
    JBContext* c = JBContextMgr::Create();
    EXPECT_TRUE(JBContextMgr::HasContextSet());
    EXPECT_EQ(JBContextMgr::LiveCount(), 1u);
    JBContextMgr::Delete(c);
}

TEST(ContextMgr, DeletingUnknownPointerDoesNothing) {
    JBContext* a = JBContextMgr::Create();
    // Only an int lies behind this pointer, so Delete must look the address up among the live
    // contexts before reading anything through it.
    int bogus = 0;
    JBContextMgr::Delete(reinterpret_cast<JBContext*>(&bogus));
    JBContextMgr::Delete(nullptr);
    EXPECT_EQ(JBContextMgr::GetCurrent(), a);
    EXPECT_EQ(JBContextMgr::LiveCount(), 1u);
    JBContextMgr::Delete(a);
}

TEST(ContextMgr, CreateHookRunsOnNewCurrentContext) {
    static JBContext* seen = nullptr;
    static Single<400>* made = nullptr;
    // The hook is called inside Create, after the context has become current and before Create
    // returns. It is a plain function pointer, so what it records goes into static variables.
    auto previous = JBContextMgr::SetCreateHook([](JBContext* c) {
        seen = c;
        EXPECT_EQ(JBContextMgr::GetCurrent(), c);
        made = Single<400>::Affirm();  // as the log Part affirms JBLog first
    });
    JBContext* c = JBContextMgr::Create();
    EXPECT_EQ(seen, c);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(Single<400>::Get(), made);
    JBContextMgr::Delete(c);
    // Without this, each context created later would start with a Single<400> in it.
    JBContextMgr::SetCreateHook(previous);
}

TEST(Context, AffirmAnswersNullWhenTableCannotGrow) {
    static bool failing = false;
    static JBAllocHooks hooks = {
        [](size_t n) -> void* { return failing ? nullptr : std::malloc(n); },
        [](size_t a, size_t b) -> void* { return failing ? nullptr : std::calloc(a, b); },
        [](void* p, size_t n) -> void* { return failing ? nullptr : std::realloc(p, n); },
        [](void* p) { std::free(p); },
    };
    ScopedContext c;
    // For example, with a size of 32 the loop below draws until it gets 32 or more, and the class
    // touched next gets a still higher id. With a size of 0 a single id is enough.
    uint64_t size = c.context->GetSize();
    // Touch enough fresh ids that the next class lies beyond the table.
    uint32_t id = Single<500>::GetClassID();
    while (id < size) id = JBDrawContextClassID();
    (void)id;
    const JBAllocHooks* old = jb_set_alloc_hooks(&hooks);
    failing = true;
    // This must be the first touch of the class, so that its id is drawn after the ones used up
    // above.
    uint32_t beyond = Single<501>::GetClassID();
    EXPECT_GE(beyond, c.context->GetSize());
    EXPECT_EQ(Single<501>::Affirm(), nullptr);
    failing = false;
    jb_set_alloc_hooks(old);
    // The failed attempt has left nothing behind, and the next Affirm, with memory available,
    // starts afresh and succeeds.
    EXPECT_EQ(Single<501>::Get(), nullptr);
    EXPECT_NE(Single<501>::Affirm(), nullptr);
}

TEST(LuaTypeId, DrawnOncePerClassFromOne) {
    uint32_t a = JBLuaTypeID<Single<600>>::Get();
    uint32_t b = JBLuaTypeID<Single<601>>::Get();
    EXPECT_GE(a, 1u);
    // Other tests may have drawn ids already, so only the step from one class to the next is
    // certain here. The exact start is checked in a child process.
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(JBLuaTypeID<Single<600>>::Get(), a);
}

TEST(ContextChild, LuaTypeIdStartsAtOne) {
    CHILD_ONLY();
    EXPECT_EQ(JBLuaTypeID<Single<700>>::Get(), 1u);
    EXPECT_EQ(JBLuaTypeID<Single<701>>::Get(), 2u);
}
TEST(LuaTypeId, FirstIsOne) { RunInChild("ContextChild.LuaTypeIdStartsAtOne"); }
