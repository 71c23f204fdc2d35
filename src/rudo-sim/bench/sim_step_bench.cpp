// Per-step cost of the simulation core: node updates in link chains and in a
// tree of depth 10, idle and working actions, and looping timers, each beside
// the same work done by plain loops over plain arrays (the floor the
// engine's bookkeeping adds to).
// Usage: rudo-sim_sim_step_bench [objects, default 10000] [steps, default 200]
// (JB_BENCH_SMOKE set: defaults 200 objects, 5 steps, a run check only)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "jb-core/JBContext.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOTimer.h"
#include "testing/JBBenchTiming.h"

namespace {

using jbbench::Clock;
using jbbench::Seconds;

// A node with one float attribute that its update adds 1 to.
class BenchNode : public RUDONode {
public:
    BenchNode() { JB_RTTI_INIT(RUDONode); }
    // The id joins this type's id with index 0, the pair that ApplyAttrOp tests for.
    static uint32_t AttrX() { return RUDOAttribute::Pack(GetTypeID(), 0); }
    // Handles only index 0 of this type and passes other ids to the base class, so attributes
    // declared by RUDONode keep working. The result of ApplyFloat is stored back into x, which
    // lets the same path serve both ends of a link.
    bool ApplyAttrOp(uint32_t id, RUDOAttribute& attr, uint32_t op) override {
        if (RUDOAttribute::IsOwnedBy(id, GetTypeID()) && RUDOAttribute::GetIndex(id) == 0) {
            x = RUDOAttribute::ApplyFloat(attr, x, op, RUDOAttribute::ATTR_READ_WRITE);
            return true;
        }
        return RUDONode::ApplyAttrOp(id, attr, op);
    }
    // The sum goes to y and leaves x alone, so a link hands on the head's value unchanged however
    // long the chain is. The check in BenchNodes relies on this.
    void Update() override { y = x + 1.0f; }
    float x = 0, y = 0;
};

// An action whose update does a little work.
class WorkAction : public RUDOAction {
public:
    WorkAction() { JB_RTTI_INIT(RUDOAction); }
    void OnUpdate(double step) override { acc += static_cast<float>(step); }
    float acc = 0;
};

// Prints one row. The ratio is engine over reference, or 0 when the reference took no measurable
// time, which avoids a division by zero.
void Report(const char* what, double engineNs, const char* reference, double referenceNs) {
    std::printf("%-34s %9.1f ns   %-34s %7.2f ns   ratio %6.1f\n", what, engineNs, reference, referenceNs,
                referenceNs > 0 ? engineNs / referenceNs : 0.0);
}

// --- nodes: `parent[i]` is the source of node i (-1 for a head), in an order
// where every source comes before its dependents ---------------------------------

void BenchNodes(const char* what, const std::vector<int>& parent, int steps) {
    // `parent` must not be empty, because the checks below read the last node.
    size_t n = parent.size();
    RUDONodeGroup* group = RUDONodeMgr::Get()->GetUpdateGroup();
    std::vector<BenchNode*> nodes(n);
    for (size_t i = 0; i < n; ++i) {
        nodes[i] = new BenchNode;
        nodes[i]->Retain();
    }
    for (size_t i = 0; i < n; ++i) {
        // Each dependent's x is linked to the x of its source; heads get no link and are written
        // by the timed loop instead.
        if (parent[i] >= 0) nodes[i]->SetAttrLink(BenchNode::AttrX(), nodes[parent[i]], BenchNode::AttrX());
    }
    // Flushes updates left pending by the setup before the counter and the clock are read.
    group->Update();
    std::vector<BenchNode*> heads;
    for (size_t i = 0; i < n; ++i)
        if (parent[i] < 0) heads.push_back(nodes[i]);

    uint32_t before = RUDONode::sUpdateCount;
    auto t0 = Clock::now();
    for (int s = 0; s < steps; ++s) {
        for (BenchNode* h : heads) {
            // A head gets a new value in each step, so the last node can show whether the final
            // step reached it.
            h->x = static_cast<float>(s);
            h->ScheduleUpdate();
        }
        group->Update();
    }
    auto t1 = Clock::now();
    // The engine's cost is divided by the updates that really ran, taken from the counter, and not
    // by n * steps. The floor below can use n * steps because its loop visits each element in each
    // step.
    double updates = static_cast<double>(RUDONode::sUpdateCount - before);
    double engine = Seconds(t0, t1) * 1e9 / updates;
    // The last step writes steps - 1 to the heads, so with 200 steps the last node must hold 199
    // if the links carried it all the way.
    bool right = nodes[n - 1]->x == static_cast<float>(steps - 1);

    // The floor: the same copies and updates over arrays in the same order.
    std::vector<float> x(n, 0.0f), y(n, 0.0f);
    auto t2 = Clock::now();
    for (int s = 0; s < steps; ++s) {
        for (size_t i = 0; i < n; ++i) {
            // The source's x already holds this step's value, because sources come before their
            // dependents. In another order the copy would lag a step behind.
            x[i] = parent[i] < 0 ? static_cast<float>(s) : x[static_cast<size_t>(parent[i])];
            y[i] = x[i] + 1.0f;
        }
    }
    auto t3 = Clock::now();
    double floorNs = Seconds(t2, t3) * 1e9 / (static_cast<double>(n) * steps);
    Report(what, engine, "plain loop over parent indices", floorNs);
    // y is x + 1, so after 200 steps the last element is 199 + 1 = 200. The test also uses the
    // results of the plain loop, which otherwise nothing would read.
    if (!right || y[n - 1] != static_cast<float>(steps)) std::printf("  (values differ!)\n");
    for (BenchNode* node : nodes) node->Release();
}

// --- actions -------------------------------------------------------------------------------

void BenchActions(const char* what, size_t n, int steps, bool working) {
    // `working` picks the kind of action on both sides: WorkAction against Work, or the plain
    // RUDOAction against Idle, whose call does nothing.
    RUDOActionTree* tree = new RUDOActionTree;
    tree->Retain();
    RUDOAction* parent = tree->AffirmRoot();
    std::vector<RUDOAction*> actions(n);
    for (size_t i = 0; i < n; ++i) {
        actions[i] = working ? static_cast<RUDOAction*>(new WorkAction) : new RUDOAction;
        actions[i]->Retain();
        actions[i]->SetAutoStop(false);
        actions[i]->Start(parent, false);
    }
    auto t0 = Clock::now();
    // One call per step on the tree reaches the actions started under its root, so the walk over
    // them is part of the figure.
    for (int s = 0; s < steps; ++s) tree->Update(1.0 / 60.0);
    auto t1 = Clock::now();
    double engine = Seconds(t0, t1) * 1e9 / (static_cast<double>(n) * steps);

    // The floor: per action a pause test, the pass copy, the throttle and the
    // update through a virtual call.
    struct Plain {
        // Bit 2 is the pause test in the loop below. Flags start at 1, and 1 & 2 is 0, so no
        // element is skipped and the test is paid for each time.
        uint32_t flags = 1, pass = 0;
        float throttle = 1.0f, acc = 0.0f;
    };
    struct Work {
        // Virtual because the Idle objects are deleted through a Work pointer.
        virtual ~Work() = default;
        virtual void Do(Plain& p, double step) { p.acc += static_cast<float>(step); }
    };
    struct Idle : Work {
        void Do(Plain&, double) override {}
    };
    std::vector<Plain> plain(n);
    std::vector<Work*> work(n);
    for (size_t i = 0; i < n; ++i) work[i] = working ? new Work : new Idle;
    uint32_t rootPass = 0;
    auto t2 = Clock::now();
    for (int s = 0; s < steps; ++s) {
        ++rootPass;
        for (size_t i = 0; i < n; ++i) {
            Plain& p = plain[i];
            if (p.flags & 2) continue;
            p.pass = rootPass;
            work[i]->Do(p, (1.0 / 60.0) * p.throttle);
        }
    }
    auto t3 = Clock::now();
    double floorNs = Seconds(t2, t3) * 1e9 / (static_cast<double>(n) * steps);
    Report(what, engine, "plain loop with a virtual call", floorNs);
    for (Work* w : work) delete w;
    for (RUDOAction* a : actions) {
        // Stopped first, while this function's reference still keeps the action alive, then
        // released; the tree goes last.
        a->Stop();
        a->Release();
    }
    tree->Release();
}

// Starting and stopping many actions under one parent: the parent's holds
// on its children are what grows.
void BenchStartStop(size_t n) {
    RUDOActionTree* tree = new RUDOActionTree;
    tree->Retain();
    RUDOAction* parent = tree->AffirmRoot();
    parent->SetAutoStop(false);
    std::vector<RUDOAction*> actions(n);
    for (size_t i = 0; i < n; ++i) {
        actions[i] = new RUDOAction;
        // This reference keeps each action alive after its Stop, so destruction falls outside the
        // timed span.
        actions[i]->Retain();
    }
    auto t0 = Clock::now();
    // All starts come before the first stop, so the parent holds n children at the peak. The stops
    // then run in starting order, oldest child first.
    for (RUDOAction* a : actions) a->Start(parent, false);
    for (RUDOAction* a : actions) a->Stop();
    auto t1 = Clock::now();
    double engine = Seconds(t0, t1) * 1e9 / static_cast<double>(n);

    struct Item {
        JBLeanLink<Item> link{this};
    };
    // Sized once and never grown: the list refers to links inside the items, which must stay at
    // their addresses.
    std::vector<Item> items(n);
    JBLeanList<Item> list;
    auto t2 = Clock::now();
    for (Item& item : items) list.PushBack(&item.link);
    for (Item& item : items) item.link.Remove();
    auto t3 = Clock::now();
    double floorNs = Seconds(t2, t3) * 1e9 / static_cast<double>(n);
    Report("start+stop under one parent", engine, "intrusive list push+remove", floorNs);
    for (RUDOAction* a : actions) a->Release();
    tree->Release();
}

// --- timers -------------------------------------------------------------------------------

void BenchTimers(size_t n, int steps) {
    RUDOActionTree* tree = new RUDOActionTree;
    tree->Retain();
    RUDOAction* parent = tree->AffirmRoot();
    std::vector<RUDOTimer*> timers(n);
    for (size_t i = 0; i < n; ++i) {
        timers[i] = new RUDOTimer;
        timers[i]->Retain();
        timers[i]->SetMode(RUDOTimer::LOOP);
        // Spans run from 0.5 to 1.1 seconds in seven sizes, so the timers don't all wrap in the
        // same step. Timer 9 has 9 % 7 = 2 and gets 0.7.
        timers[i]->SetSpan(0.5f + static_cast<float>(i % 7) * 0.1f);
        timers[i]->Start(parent, false);
    }
    RUDONodeGroup* group = RUDONodeMgr::Get()->GetUpdateGroup();
    auto t0 = Clock::now();
    for (int s = 0; s < steps; ++s) {
        tree->Update(1.0 / 60.0);
        group->Update();  // each timer schedules its node
    }
    auto t1 = Clock::now();
    double engine = Seconds(t0, t1) * 1e9 / (static_cast<double>(n) * steps);

    std::vector<float> t(n, 0.0f), end(n);
    // The same spans as the timers, so both sides wrap equally often.
    for (size_t i = 0; i < n; ++i) end[i] = 0.5f + static_cast<float>(i % 7) * 0.1f;
    uint64_t wraps = 0;
    auto t2 = Clock::now();
    for (int s = 0; s < steps; ++s) {
        for (size_t i = 0; i < n; ++i) {
            t[i] += 1.0f / 60.0f;
            // Subtracting the span instead of resetting to zero carries the overshoot into the
            // next round, so no time is lost over many loops.
            while (t[i] >= end[i]) {
                t[i] -= end[i];
                ++wraps;
            }
        }
    }
    auto t3 = Clock::now();
    double floorNs = Seconds(t2, t3) * 1e9 / (static_cast<double>(n) * steps);
    Report("10k LOOP timers (per timer)", engine, "plain loop: add, wrap", floorNs);
    // Timer 0 has a span of 0.5: 200 steps add up to about 3.333 s, which is six wraps and 0.333
    // left. The tolerance allows for rounding, as the plain loop sums floats while the tree is
    // given a double step.
    if (std::fabs(timers[0]->mTime - t[0]) > 1e-3f || wraps == 0) std::printf("  (times differ!)\n");
    for (RUDOTimer* timer : timers) {
        timer->Stop();
        timer->Release();
    }
    tree->Release();
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    size_t n = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : smoke ? 200 : 10000;
    int steps = argc > 2 ? std::atoi(argv[2]) : smoke ? 5 : 200;
    // At least one full chain of 100 nodes; this also raises a smaller count given on the command
    // line.
    if (n < 100) n = 100;
    if (steps <= 0) steps = 1;
    JBContext* context = JBContextMgr::Create();
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();

    std::printf("%zu objects, %d steps; figures per object per step\n", n, steps);
    // Chains of 100 nodes each.
    std::vector<int> chains(n);
    // With 10000 nodes this makes 100 chains: node 100 is a head, node 101 follows 100, and node
    // 199 ends that chain.
    for (size_t i = 0; i < n; ++i) chains[i] = (i % 100 == 0) ? -1 : static_cast<int>(i - 1);
    BenchNodes("nodes in chains of 100 (per update)", chains, steps);
    // One chain through all of them.
    std::vector<int> chain(n);
    // The cast comes before the subtraction, so node 0 gets -1 and becomes the only head.
    for (size_t i = 0; i < n; ++i) chain[i] = static_cast<int>(i) - 1;
    BenchNodes("nodes in one chain (per update)", chain, steps);
    // A tree of depth 10: level sizes grow by about n^(1/9) per level.
    std::vector<int> tree(n);
    {
        // For 10000 nodes the factor is about 2.78, and the levels after the root hold 2, 7, 21,
        // 59, 166, 464, 1291 and 3593 nodes.
        double branching = std::pow(static_cast<double>(n), 1.0 / 9.0);
        std::vector<size_t> levelStart = {0};
        size_t filled = 1;
        tree[0] = -1;
        double width = 1;
        for (int level = 1; level < 10 && filled < n; ++level) {
            width *= branching;
            // The last level takes whatever is left, 4396 nodes in that example, since rounding
            // the widths down leaves the sum short of a full progression. The minimum keeps
            // earlier levels from running past n.
            size_t count = level == 9 ? n - filled : std::min(n - filled, static_cast<size_t>(width));
            // Must be read before the new level is recorded: `filled` still marks the end of the
            // previous level here, so the difference is that level's size.
            size_t prevStart = levelStart.back(), prevCount = filled - prevStart;
            levelStart.push_back(filled);
            // Deals the new nodes out to the previous level in turn. Level 2 has seven nodes over
            // sources 1 and 2, which gives 1, 2, 1, 2, 1, 2, 1. Sources always have lower indices,
            // the order BenchNodes needs.
            for (size_t k = 0; k < count; ++k) tree[filled + k] = static_cast<int>(prevStart + k % prevCount);
            filled += count;
        }
        for (; filled < n; ++filled) tree[filled] = static_cast<int>(filled - 1);
    }
    BenchNodes("nodes in a tree of depth 10 (per update)", tree, steps);
    BenchActions("idle actions (per action)", n, steps, false);
    BenchActions("working actions (per action)", n, steps, true);
    BenchTimers(n, steps);
    BenchStartStop(n);
    // Comes last, after each benchmark has released the objects it created.
    JBContextMgr::Delete(context);
    return 0;
}
