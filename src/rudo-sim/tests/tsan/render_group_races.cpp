// The render group's hand-off between the update thread and the render
// thread, run under ThreadSanitizer: the update thread queues render-group
// nodes while it steps; the render thread flushes and updates them while the
// update thread waits, pulling from update-group sources there.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "jb-core/JBContext.h"
#include "rudo-sim/RUDONode.h"
#include "rudo-sim/RUDONodeGroup.h"

namespace {

class RaceNode : public RUDONode {
public:
    RaceNode() { JB_RTTI_INIT(RUDONode); }

    static uint32_t AttrX() { return RUDOAttribute::Pack(GetTypeID(), 0); }
    bool ApplyAttrOp(uint32_t id, RUDOAttribute& attr, uint32_t op) override {
        if (RUDOAttribute::IsOwnedBy(id, GetTypeID()) && RUDOAttribute::GetIndex(id) == 0) {
            x = RUDOAttribute::ApplyFloat(attr, x, op, RUDOAttribute::ATTR_READ_WRITE);
            return true;
        }
        return RUDONode::ApplyAttrOp(id, attr, op);
    }
    void Update() override {
        ++updates;
        if (alsoSchedule && rounds++ % 2 == 0) alsoSchedule->ScheduleUpdate();
    }

    float x = 0;
    int updates = 0;
    int rounds = 0;
    RUDONode* alsoSchedule = nullptr;
};

void SetX(RaceNode* n, float v) {
    RUDOAttribute a;
    a.Clear();
    a.SetFloat(v);
    n->ApplyAttrOp(RaceNode::AttrX(), a, RUDOAttribute::SET);
}

// The frame hand-off: the update thread posts a frame and waits until the
// render thread has taken it.
struct HandOff {
    std::mutex mutex;
    std::condition_variable cv;
    bool pending = false;
    bool done = false;

    void PostAndWait() {
        std::unique_lock<std::mutex> lock(mutex);
        pending = true;
        cv.notify_all();
        cv.wait(lock, [this] { return !pending; });
    }
    // Runs `sync` for each posted frame while the poster waits; false once done.
    template <class F>
    bool TakeFrame(F sync) {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [this] { return pending || done; });
        if (!pending) return false;
        sync();
        pending = false;
        cv.notify_all();
        return true;
    }
    void Finish() {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        cv.notify_all();
    }
};

size_t CountListed(RUDONodeGroup* g, size_t limit) {
    size_t n = 0;
    for (RUDONode* node = g->mHead; node && n <= limit; node = node->mNext) ++n;
    return n;
}

}  // namespace

TEST(RenderGroupRaces, TwoThreadHandOffWithPullsAcrossGroupsAndTheIterationLimit) {
    JBContext* context = JBContextMgr::Create();
    RUDONodeMgr* mgr = RUDONodeMgr::Affirm();
    RUDONodeGroup* render = mgr->GetRenderGroup();
    render->mMaxIterations = 1;  // so that some hand-overs end still dirty

    const int kSources = 32;
    std::vector<RaceNode*> sources, drawn;
    for (int i = 0; i < kSources; ++i) {
        RaceNode* s = new RaceNode;
        s->Retain();
        sources.push_back(s);
        RaceNode* d = new RaceNode;
        d->Retain();
        d->SetNodeGroup(render);
        d->SetAttrLink(RaceNode::AttrX(), s, RaceNode::AttrX());
        drawn.push_back(d);
    }
    // Each drawn node (except the first) schedules the one before it, which
    // sits earlier in the list: with a limit of one pass the list is left
    // for the next hand-over while the update thread queues those nodes again.
    for (int i = 1; i < kSources; ++i) {
        drawn[i]->SetNodeLink(drawn[i - 1]);
        drawn[i]->alsoSchedule = drawn[i - 1];
    }

    HandOff handOff;
    const int kFrames = 300;
    bool listIntact = true;
    std::thread renderThread([&] {
        while (handOff.TakeFrame([&] {
            mgr->SyncRenderGroup();
            if (CountListed(render, kSources * 2) > static_cast<size_t>(kSources)) listIntact = false;
        })) {}
    });

    for (int frame = 0; frame < kFrames; ++frame) {
        for (int i = 0; i < kSources; ++i) {
            if ((frame + i) % 3 == 0) {
                SetX(sources[i], static_cast<float>(frame));
                sources[i]->ScheduleUpdate();  // schedules the drawn node: queued
            }
        }
        mgr->Update();
        handOff.PostAndWait();
    }
    handOff.Finish();
    renderThread.join();

    EXPECT_TRUE(listIntact) << "a node was listed twice";
    int total = 0;
    for (RaceNode* d : drawn) total += d->updates;
    EXPECT_GT(total, kFrames);
    render->mMaxIterations = 3;
    mgr->SyncRenderGroup();
    mgr->SyncRenderGroup();
    for (int i = 0; i < kSources; ++i) EXPECT_EQ(drawn[i]->x, sources[i]->x);

    for (RaceNode* n : drawn) n->Release();
    for (RaceNode* n : sources) n->Release();
    JBContextMgr::Delete(context);
}
