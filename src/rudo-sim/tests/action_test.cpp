// Actions: event order of the walk, passes, pause, blockers, cycles, the
// default parent and the simulation's trees.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"
#include "testing/JBLogCapture.h"
#include "testing/JBTestSupport.h"

namespace {

std::vector<std::string> gLog;

class RecAction : public RUDOAction {
public:
    explicit RecAction(std::string actionName = "") : name(std::move(actionName)) { JB_RTTI_INIT(RUDOAction); }

    void OnStart() override {
        gLog.push_back(name + ":start");
        RUDOAction::OnStart();
    }
    void OnStop() override {
        gLog.push_back(name + ":stop");
        RUDOAction::OnStop();
    }
    void OnUpdate(double step) override {
        gLog.push_back(name + ":update");
        lastStep = step;
        if (onUpdate) onUpdate(this);
    }

    std::string name;
    double lastStep = 0;
    std::function<void(RecAction*)> onUpdate;
};

using Log = std::vector<std::string>;

class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        jb_vfs_init();
        JBLog::InstallContextHook();
        context = JBContextMgr::Create();
        RUDONodeMgr::Affirm();
        stack = RUDOActionStackMgr::Affirm();
        sim = RUDOSim::Affirm();
        tree = new RUDOActionTree;
        tree->Retain();
        gLog.clear();
    }
    void TearDown() override {
        for (RecAction* a : owned) {
            a->Stop();
            a->Release();
        }
        tree->Release();
        JBContextMgr::Delete(context);
    }
    RecAction* Make(const std::string& name) {
        RecAction* a = new RecAction(name);
        a->Retain();
        owned.push_back(a);
        return a;
    }
    // An action that keeps running once its update is done (no auto-stop).
    RecAction* MakeKept(const std::string& name) {
        RecAction* a = Make(name);
        a->SetAutoStop(false);
        return a;
    }
    void Step() { tree->Update(1.0 / 60.0); }

    JBContext* context = nullptr;
    RUDOActionStackMgr* stack = nullptr;
    RUDOSim* sim = nullptr;
    RUDOActionTree* tree = nullptr;
    std::vector<RecAction*> owned;
};

}  // namespace

TEST_F(ActionTest, ChildlessActionUpdatesOnceThenStopsInTheSamePass) {
    RecAction* a = Make("a");
    a->Start(tree->AffirmRoot(), false);
    Step();
    EXPECT_EQ(gLog, (Log{"a:start", "a:update", "a:stop"}));
    EXPECT_FALSE(a->IsActive());

    gLog.clear();
    a->SetAutoStop(false);
    a->Start(tree->AffirmRoot(), false);
    Step();
    Step();
    EXPECT_EQ(gLog, (Log{"a:start", "a:update", "a:update"}));
    EXPECT_TRUE(a->IsBusy());
}

TEST_F(ActionTest, ChildrenRunAfterTheirParentInListOrderAndTheParentStopsWhenTheyAreGone) {
    RecAction* p = Make("p");
    RecAction* c1 = Make("c1");
    RecAction* c2 = Make("c2");
    p->Start(tree->AffirmRoot(), false);
    c1->Attach(p, false);
    c2->Attach(p, false);
    gLog.clear();
    Step();
    EXPECT_EQ(gLog, (Log{"p:update", "c1:update", "c1:stop", "c2:update", "c2:stop", "p:stop"}));
}

TEST_F(ActionTest, AttachDuringTheWalkWithAndWithoutDefer) {
    RecAction* p = MakeKept("p");
    RecAction* c = MakeKept("c");
    RecAction* late = MakeKept("late");
    RecAction* deferred = MakeKept("deferred");
    p->Start(tree->AffirmRoot(), false);
    c->Attach(p, false);
    int round = 0;
    c->onUpdate = [&](RecAction*) {
        if (round++ == 0) {
            late->Attach(p, false);     // after the last child: this pass
            deferred->Attach(p, true);  // next pass
        }
    };
    gLog.clear();
    Step();
    EXPECT_EQ(gLog, (Log{"p:update", "c:update", "late:start", "deferred:start", "late:update"}));
    gLog.clear();
    Step();
    EXPECT_EQ(gLog, (Log{"p:update", "c:update", "late:update", "deferred:update"}));
}

TEST_F(ActionTest, DeferringASiblingTheWalkHasNotReachedSkipsItThisPass) {
    RecAction* p = MakeKept("p");
    RecAction* a = MakeKept("a");
    RecAction* b = MakeKept("b");
    p->Start(tree->AffirmRoot(), false);
    a->Attach(p, false);
    b->Attach(p, false);
    int round = 0;
    // What the script's "defer(true)" does: the pass after the parent's.
    a->onUpdate = [&](RecAction*) {
        if (round++ == 0) b->mPass = b->GetParent()->mPass + 1;
    };
    gLog.clear();
    Step();
    EXPECT_EQ(gLog, (Log{"p:update", "a:update"}));
    gLog.clear();
    Step();
    EXPECT_EQ(gLog, (Log{"p:update", "a:update", "b:update"}));
    // Attaching to the parent it has, deferred or not, changes nothing.
    uint32_t pass = b->mPass;
    b->Attach(p, true);
    EXPECT_EQ(b->mPass, pass);
}

TEST_F(ActionTest, DetachingTheSiblingUnderTheCursorStepsOverIt) {
    RecAction* p = MakeKept("p");
    RecAction* a = MakeKept("a");
    RecAction* b = MakeKept("b");
    RecAction* c = MakeKept("c");
    p->Start(tree->AffirmRoot(), false);
    for (RecAction* x : {a, b, c}) x->Attach(p, false);
    a->onUpdate = [&](RecAction*) { b->Stop(); };
    gLog.clear();
    Step();
    EXPECT_EQ(gLog, (Log{"p:update", "a:update", "b:stop", "c:update"}));
    // A child detaching itself during its own update does not disturb the walk.
    a->onUpdate = [&](RecAction* self) { self->Stop(); };
    gLog.clear();
    Step();
    EXPECT_EQ(gLog, (Log{"p:update", "a:update", "a:stop", "c:update"}));
}

TEST_F(ActionTest, StoppingTheParentFromItsChildKeepsTheWalkInItsOwnList) {
    RecAction* p = MakeKept("p");
    RecAction* a = MakeKept("a");
    RecAction* b = MakeKept("b");
    RecAction* other = MakeKept("other");
    RecAction* elsewhere = MakeKept("elsewhere");
    p->Start(tree->AffirmRoot(), false);
    other->Start(tree->AffirmRoot(), false);
    a->Attach(p, false);
    b->Attach(p, false);
    elsewhere->Attach(other, false);
    // a stops its parent (clearing its iterating flag), then moves the
    // sibling under the cursor to another parent.
    a->onUpdate = [&](RecAction*) {
        p->Stop();
        b->Attach(other, false);
    };
    gLog.clear();
    Step();
    EXPECT_EQ(gLog, (Log{"p:update", "a:update", "p:stop", "other:update", "elsewhere:update", "b:update"}));
}

TEST_F(ActionTest, PauseCoversTheSubtreeAndStartOnlyClearsIt) {
    RecAction* p = MakeKept("p");
    RecAction* c = MakeKept("c");
    p->Start(tree->AffirmRoot(), false);
    c->Attach(p, false);
    p->SetPaused(true);
    EXPECT_TRUE(c->IsPaused());
    gLog.clear();
    Step();
    EXPECT_TRUE(gLog.empty());
    p->Start(tree->AffirmRoot(), false);  // same parent: only the pause is cleared
    EXPECT_FALSE(c->IsPaused());
    Step();
    EXPECT_EQ(gLog, (Log{"p:update", "c:update"}));

    // A paused action attached gets no start event, then or later.
    RecAction* q = Make("q");
    q->SetPaused(true);
    gLog.clear();
    q->Attach(tree->AffirmRoot(), false);
    q->Start(tree->AffirmRoot(), false);
    EXPECT_EQ(gLog, Log{});
    // Stop on a detached action fires nothing and clears the pause.
    RecAction* d = Make("d");
    d->SetPaused(true);
    d->Stop();
    EXPECT_EQ(gLog, Log{});
    EXPECT_FALSE(d->IsPaused());
}

TEST_F(ActionTest, CyclesAreRefused) {
    RecAction* a = MakeKept("a");
    RecAction* b = MakeKept("b");
    RecAction* c = Make("c");
    a->Start(tree->AffirmRoot(), false);
    b->Attach(a, false);
    c->Attach(b, false);
    a->Attach(c, false);
    EXPECT_EQ(a->GetParent(), tree->AffirmRoot());
    a->Attach(a, false);
    EXPECT_EQ(a->GetParent(), tree->AffirmRoot());
    // A tree below c asked to take c's ancestor as its root.
    RUDOActionTree* inner = new RUDOActionTree;
    inner->Retain();
    inner->Attach(c, false);
    inner->SetRoot(a);
    EXPECT_EQ(a->GetParent(), tree->AffirmRoot());
    EXPECT_EQ(inner->mRoot, nullptr);
    inner->Stop();
    inner->Release();
}

TEST_F(ActionTest, DefaultParentOutsideAndInsideAnUpdate) {
    RecAction* outside = MakeKept("outside");
    outside->Start(nullptr, false);
    ASSERT_NE(sim->GetActionMgr(), nullptr);
    EXPECT_EQ(outside->GetParent(), sim->GetActionMgr()->mRoot);
    EXPECT_EQ(sim->GetActionMgr()->GetParent(), sim->GetRootTree()->mRoot);

    RecAction* host = MakeKept("host");
    RecAction* inside = MakeKept("inside");
    host->Start(tree->AffirmRoot(), false);
    host->onUpdate = [&](RecAction*) {
        if (!inside->IsActive()) inside->Start(nullptr, false);
    };
    Step();
    EXPECT_EQ(inside->GetParent(), tree->mRoot) << "the innermost tree being updated";
    EXPECT_EQ(stack->GetCurrent(), nullptr);

    // The simulation's step reaches actions under its action manager.
    gLog.clear();
    sim->StepSimulation(sim->mStep, 1);
    EXPECT_EQ(gLog, (Log{"outside:update"}));
}

TEST_F(ActionTest, TreeRootIsMadeOnceAndAgainAfterItLeaves) {
    RUDOAction* root = tree->AffirmRoot();
    EXPECT_EQ(tree->AffirmRoot(), root);
    root->Detach();
    EXPECT_EQ(tree->mRoot, nullptr);
    EXPECT_NE(tree->AffirmRoot(), nullptr);
    // A tree is never done, however empty.
    RecAction* p = MakeKept("p");
    p->Start(tree->AffirmRoot(), false);
    RUDOActionTree* inner = new RUDOActionTree;
    inner->Start(p, false);
    Step();
    EXPECT_TRUE(inner->IsActive());
    inner->Stop();
}

TEST_F(ActionTest, ThrottlesMultiplyDownTheTree) {
    RecAction* p = MakeKept("p");
    RecAction* c = MakeKept("c");
    p->Start(tree->AffirmRoot(), false);
    c->Attach(p, false);
    p->mThrottle = 2.0f;
    c->mThrottle = 0.25f;
    tree->Update(1.0);
    EXPECT_EQ(p->lastStep, 2.0);
    EXPECT_EQ(c->lastStep, 0.5);
}

TEST_F(ActionTest, PassCounterRestartsAtZeroAndEveryoneKeepsUpdating) {
    RecAction* p = MakeKept("p");
    RecAction* c = MakeKept("c");
    p->Start(tree->AffirmRoot(), false);
    c->Attach(p, false);
    Step();
    tree->mPass = 0xFFFFFFFEu;
    gLog.clear();
    Step();
    EXPECT_EQ(tree->mPass, 0u);
    EXPECT_EQ(gLog, (Log{"p:update", "c:update"}));
    EXPECT_EQ(c->mPass, 0u);
}

TEST_F(ActionTest, BlockedActionsAreSkippedUntilUnblocked) {
    RecAction* a = MakeKept("a");
    RecAction* b = MakeKept("b");
    RecAction* gate = MakeKept("gate");
    a->Start(tree->AffirmRoot(), false);
    b->Start(tree->AffirmRoot(), false);
    a->SetBlocker(gate);
    b->SetBlocker(gate);
    gLog.clear();
    Step();
    EXPECT_EQ(gLog, Log{});
    a->mPass = 77;
    gate->RemoveBlocked(a);
    EXPECT_EQ(a->mPass, 0u) << "leaving through RemoveBlocked runs OnUnblock";
    b->mPass = 77;
    gate->UnblockAll();
    EXPECT_EQ(b->mPass, 77u) << "UnblockAll calls no OnUnblock";
    EXPECT_FALSE(b->IsBlocked());
    gate->RemoveBlocked(b);  // not waiting: nothing
    EXPECT_EQ(b->mPass, 77u);
    // An action that leaves its parent stops waiting and releases its waiters.
    b->SetBlocker(a);
    a->Stop();
    EXPECT_FALSE(b->IsBlocked());
}

TEST_F(ActionTest, StartWithoutParentMovesAnAttachedActionWithoutAStartEvent) {
    RecAction* a = MakeKept("a");
    a->Start(tree->AffirmRoot(), false);
    gLog.clear();
    a->Start(nullptr, false);
    EXPECT_EQ(a->GetParent(), sim->GetActionMgr()->mRoot);
    EXPECT_EQ(gLog, Log{});
}

TEST_F(ActionTest, ProfilingLogsOnlySlowUpdatesOfTheUpdatingTree) {
    jbtest::TempDir dir;
    JBLogCapture capture;
    RecAction* slow = MakeKept("slow");
    RecAction* quick = MakeKept("quick");
    slow->onUpdate = [](RecAction*) { std::this_thread::sleep_for(std::chrono::milliseconds(7)); };
    slow->Start(tree->AffirmRoot(), false);
    quick->Start(tree->AffirmRoot(), false);
    ASSERT_TRUE(capture.Begin(dir.file("off.txt")));
    Step();  // profiling off
    EXPECT_EQ(capture.End().find("RUDOAction::Update("), std::string::npos);
    tree->mProfilingEnabled = true;
    // The report is of time on the clock, so a busy machine may stop a quick
    // update long enough to be logged in one step or another. The slow action
    // is logged every step; a step that logs it alone shows the others, and
    // the root above it (whose own update is quick) not counting its
    // children, are quick: a root that counted them would be logged each step.
    bool alone = false;
    std::string text;
    for (int attempt = 0; attempt < 20 && !alone; ++attempt) {
        ASSERT_TRUE(capture.Begin(dir.file("log.txt")));
        Step();
        text = capture.End();
        size_t lines = 0;
        for (size_t p = text.find("RUDOAction::Update("); p != std::string::npos;
             p = text.find("RUDOAction::Update(", p + 1))
            ++lines;
        ASSERT_GE(lines, 1u) << text;
        ASSERT_NE(text.find(": RUDOAction [RUDOAction]) step 16.67 ms took"), std::string::npos) << text;
        alone = lines == 1;
    }
    EXPECT_TRUE(alone) << "every profiled step logged more than the slow action:\n" << text;
}

TEST_F(ActionTest, OnlyTheRootTreesProfilingSwitchCountsForTheStep) {
    jbtest::TempDir dir;
    JBLogCapture capture;
    ASSERT_TRUE(capture.Begin(dir.file("log.txt")));
    RecAction* slow = MakeKept("slow");
    slow->onUpdate = [](RecAction*) { std::this_thread::sleep_for(std::chrono::milliseconds(6)); };
    slow->Start(nullptr, false);
    sim->GetActionMgr()->mProfilingEnabled = true;
    sim->StepSimulation(sim->mStep, 1);
    EXPECT_EQ(capture.End().find("RUDOAction::Update("), std::string::npos);

    ASSERT_TRUE(capture.Begin(dir.file("log.txt")));
    sim->GetRootTree()->mProfilingEnabled = true;
    sim->StepSimulation(sim->mStep, 1);
    EXPECT_NE(capture.End().find("RUDOAction::Update("), std::string::npos);
}

// An action that comes back into the tree during the pass it already ran in
// runs again in the next pass, not in the same one (which would never end
// when it comes back each time): restarted from its own update or stop, its
// parent cleared and the children added again, or moved under a parent the
// pass has still to update. The restarts stop after a few rounds, so that a
// walk visiting it without end shows as a count, not a hang.
TEST_F(ActionTest, ActionReattachedInThePassItRanInWaitsForTheNextPass) {
    struct Case {
        const char* what;
        int children;  // of `p`, the parent the restart goes to
        std::function<void(RecAction* self, RecAction* p, std::vector<RecAction*>& kids, RecAction* later)> comeBack;
    };
    const Case cases[] = {
        {"stop and start again", 1,
         [](RecAction* self, RecAction* p, std::vector<RecAction*>&, RecAction*) {
             self->Stop();
             self->Start(p, false);
         }},
        {"parent cleared and children added again", 2,
         [](RecAction*, RecAction* p, std::vector<RecAction*>& kids, RecAction*) {
             while (JBLeanLink<RUDOAction>* link = p->mChildren.Head()) link->Owner()->Detach();
             for (RecAction* k : kids) k->Attach(p, false);
         }},
        {"moved under a parent still to be updated", 1,
         [](RecAction* self, RecAction*, std::vector<RecAction*>&, RecAction* later) { self->Attach(later, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecAction* p = MakeKept("p");
        RecAction* later = MakeKept("later");
        p->Start(tree->AffirmRoot(), false);
        later->Start(tree->AffirmRoot(), false);
        std::vector<RecAction*> kids;
        for (int i = 0; i < c.children; ++i) {
            kids.push_back(MakeKept("k" + std::to_string(i)));
            kids.back()->Attach(p, false);
        }
        int updates = 0;
        kids[0]->onUpdate = [&](RecAction* self) {
            if (++updates < 50) c.comeBack(self, p, kids, later);
        };
        Step();
        EXPECT_EQ(updates, 1) << "once per pass";
        for (RecAction* k : kids) EXPECT_TRUE(k->IsActive());
        if (c.children > 1) EXPECT_EQ(kids[1]->lastStep, 1.0 / 60.0) << "a child not yet run runs in this pass";
        Step();
        EXPECT_EQ(updates, 2) << "and in the next one";
        kids[0]->onUpdate = nullptr;
        for (RecAction* k : kids) k->Stop();
        p->Stop();
        later->Stop();
    }
}
