// The collision world's overlap pass against the number of props: one pass
// with every prop active (the world's partition query for each prop, then
// the quad test of each candidate pair once, keeping a record per pair),
// beside a brute-force loop over all pairs (box test, then the same quad
// test) and beside Box2D's broad-phase tree (b2DynamicTree::Query with
// each prop's box, as the broad phase's pair update does for each moved
// proxy, then the same quad test once per pair), all on the same rotated
// quads. The overlapping pairs found are compared.
//
//   rudo-collision_overlap_bench        (JB_BENCH_SMOKE: 200 and 500 props)
#include <box2d/b2_dynamic_tree.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-collision/RUDOCollisionDeck.h"
#include "rudo-collision/RUDOCollisionProp.h"
#include "rudo-collision/RUDOCollisionWorld.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBBenchTiming.h"

namespace {

// One proxy's query: the candidates after it (each pair once), their
// exact boxes (the tree's are fattened), then the quad test.
struct ObTreeQuery {
    const b2DynamicTree* tree;
    const std::vector<JBQuad>* quads;
    const std::vector<JBBox>* boxes;
    intptr_t self = 0;
    long pairs = 0;
    bool QueryCallback(int32_t proxy) {
        intptr_t other = reinterpret_cast<intptr_t>(tree->GetUserData(proxy));
        if (other > self && (*boxes)[self].Overlap((*boxes)[other]) && JBQuad::Overlap((*quads)[self], (*quads)[other]))
            ++pairs;
        return true;
    }
};

}  // namespace

int main() {
    bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    std::vector<int> sizes = smoke ? std::vector<int>{200, 500} : std::vector<int>{1000, 10000};
    jb_vfs_init();
    JBContext* context = JBContextMgr::Create();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
    {
        RUDOScopedLuaState opened;
        runtime->Open(opened);
    }
    RUDONodeMgr::Affirm();
    std::printf("%-8s %8s %12s %12s %12s %10s %10s\n", "props", "pairs", "world", "brute", "b2tree", "vs brute",
                "vs b2tree");
    for (int n : sizes) {
        // Quads of 1..4 units at a constant density: about two overlaps a prop.
        float side = 3.0f * std::sqrt(static_cast<float>(n));
        std::mt19937 rng(n);
        std::uniform_real_distribution<float> pos(0, side), size(1, 4), angle(0, 360);
        RUDOCollisionWorld* world = new RUDOCollisionWorld;
        world->Retain();
        world->ReserveLevels(1);
        // Cells that hold the largest box (a 4 x 4 quad turned 45 degrees).
        uint32_t cells = static_cast<uint32_t>(side / 6) + 1;
        world->SetLevel(1, 6, cells, cells);
        std::vector<RUDOCollisionProp*> props;
        std::vector<RUDOCollisionDeck*> decks;
        for (int i = 0; i < n; ++i) {
            float w = size(rng) / 2, h = size(rng) / 2;
            RUDOCollisionDeck* deck = new RUDOCollisionDeck;
            deck->Retain();
            deck->ReserveShapes(1);
            JBQuad q;
            q.mV[0].Init(-w, -h);
            q.mV[1].Init(w, -h);
            q.mV[2].Init(w, h);
            q.mV[3].Init(-w, h);
            deck->SetQuad(1, q);
            RUDOCollisionProp* p = new RUDOCollisionProp;
            p->Retain();
            p->SetDeck(deck);
            p->mOverlapFlags = RUDOCollisionProp::OVERLAP_EVENTS_LIFECYCLE;
            p->SetLoc(pos(rng), pos(rng), 0);
            p->SetRot(0, 0, angle(rng));
            p->SetPartition(world);
            p->ScheduleUpdate();
            props.push_back(p);
            decks.push_back(deck);
        }
        RUDONodeMgr::Get()->Update();
        std::vector<JBQuad> quads;
        std::vector<JBBox> boxes;
        b2DynamicTree tree;
        std::vector<b2AABB> aabbs;
        for (int i = 0; i < n; ++i) {
            JBQuad q = props[i]->GetCollisionShape()->GetPrim(0)->mQuad;
            q.Transform(props[i]->GetLocalToWorldMtx());
            quads.push_back(q);
            boxes.push_back(props[i]->GetWorldBounds().mBox);
            b2AABB aabb;
            aabb.lowerBound.Set(boxes.back().mMin.x, boxes.back().mMin.y);
            aabb.upperBound.Set(boxes.back().mMax.x, boxes.back().mMax.y);
            aabbs.push_back(aabb);
            tree.CreateProxy(aabb, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
        }
        world->ProcessOverlaps();  // warm: records made, pool grown
        long found[3] = {0, 0, 0};
        auto pass = [&] {
            for (RUDOCollisionProp* p : props) world->MakeActive(*p);
            world->ProcessOverlaps();
            found[0] = static_cast<long>(world->GetOverlapCount());
        };
        auto brute = [&] {
            found[1] = 0;
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j)
                    if (boxes[i].Overlap(boxes[j]) && JBQuad::Overlap(quads[i], quads[j])) ++found[1];
        };
        auto b2tree = [&] {
            ObTreeQuery query{&tree, &quads, &boxes};
            for (int i = 0; i < n; ++i) {
                query.self = i;
                tree.Query(&query, aabbs[i]);
            }
            found[2] = query.pairs;
        };
        // Taken in turn, each keeping its best: a busy machine slows all
        // three alike instead of skewing their ratios.
        double t[3] = {1e30, 1e30, 1e30};
        for (int round = 0; round < 7; ++round) {
            t[0] = std::min(t[0], jbbench::BestSeconds(1, pass));
            t[1] = std::min(t[1], jbbench::BestSeconds(1, brute));
            t[2] = std::min(t[2], jbbench::BestSeconds(1, b2tree));
        }
        if (found[0] != found[1] || found[0] != found[2])
            std::printf("MISMATCH: world %ld, brute force %ld, Box2D tree %ld pairs\n", found[0], found[1], found[2]);
        std::printf("%-8d %8ld %9.3f ms %9.3f ms %9.3f ms %9.2fx %9.2fx\n", n, found[0], t[0] * 1e3, t[1] * 1e3,
                    t[2] * 1e3, t[0] / t[1], t[0] / t[2]);
        world->Clear();
        for (RUDOCollisionProp* p : props) p->Release();
        for (RUDOCollisionDeck* d : decks) d->Release();
        world->Release();
    }
    std::printf("(ms per pass over every prop; ratio = world time / reference time, below 1 is faster)\n");
    runtime->Close();
    JBContextMgr::Delete(context);
    return 0;
}
