// Partition rect queries against the number of props: the partition (one
// level of cells sized to the props, so each prop sits in one cell) beside a
// brute-force scan of every prop's box and Box2D's dynamic AABB tree
// (b2DynamicTree::Query), all three answering the same rectangles of 1 %
// and 10 % of the world's width. The counts found are compared.
//
//   rudo-scene_partition_query_bench [queries]   (default 2000; JB_BENCH_SMOKE: N up to 2000, 20 queries)
#include <box2d/b2_dynamic_tree.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-scene/RUDOPartition.h"
#include "rudo-scene/RUDOPartitionResult.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBBenchTiming.h"

namespace {

// A minimal prop for the partition: a flat box with no drawing. The base class calls the overrides
// below to fetch the model box and to report the prop to a query.
class QbHull : public RUDOPartitionHull {
public:
    QbHull() { JB_RTTI_INIT(RUDOPartitionHull); }
    // Pushes the box held in mWorldBounds, so a query sees the prop where its last Update left it.
    void AddToSortBuffer(RUDOPartitionResultBuffer& b, uint32_t key) override {
        b.PushResult(this, key, 0xFFFFFFFFu, mPriority, GetWorldLoc(), mWorldBounds.mBox);
    }
    uint32_t AffirmInterfaceMask(RUDOPartition& p) override { return p.AffirmInterfaceMask(1); }
    JBBounds GetModelBounds() override { return mModel; }
    // The transform's own update goes first, so that the world bounds are worked out from the new
    // location and not the previous one.
    void Update() override {
        RUDOTransform::Update();
        UpdateWorldBounds();
    }
    JBBounds mModel;
};

// Callback object for b2DynamicTree::Query, which calls QueryCallback once per overlapping proxy.
// Returning true keeps the traversal going; false would end it at the first hit and spoil the
// count.
struct QbCounter {
    int count = 0;
    bool QueryCallback(int32_t) {
        ++count;
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    // A count on the command line wins over the smoke default, but smoke mode still limits the
    // prop numbers below.
    int queries = argc > 1 ? std::atoi(argv[1]) : (smoke ? 20 : 2000);
    std::vector<int> sizes = smoke ? std::vector<int>{1000, 2000} : std::vector<int>{1000, 10000, 100000};
    jb_vfs_init();
    JBContext* context = JBContextMgr::Create();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::Affirm();
    {
        RUDOScopedLuaState opened;
        runtime->Open(opened);
    }
    RUDONodeMgr::Affirm();
    std::printf("%-8s %-6s %12s %12s %12s %10s %10s\n", "props", "rect", "partition", "brute", "b2tree", "vs brute",
                "vs b2tree");
    for (int n : sizes) {
        // Props of 2..16 units in a world whose area grows with n (constant density).
        float world = 4.0f * std::sqrt(static_cast<float>(n)) * 4.0f;
        // Seeding with n gives each size the same props and rectangles on every run, so timings of
        // two builds can be compared.
        std::mt19937 rng(n);
        std::uniform_real_distribution<float> pos(0, world), size(2, 16);
        RUDOPartition* partition = new RUDOPartition;
        partition->Retain();
        partition->ReserveLevels(1);
        // The extra cell covers the remainder of the division: at n = 10000 the world is 1600
        // wide, giving 101 cells that span 1616 units.
        uint32_t cells = static_cast<uint32_t>(world / 16) + 1;
        partition->SetLevel(1, 16, cells, cells);
        std::vector<QbHull*> hulls;
        std::vector<JBBox> boxes;
        b2DynamicTree tree;
        for (int i = 0; i < n; ++i) {
            QbHull* h = new QbHull;
            h->Retain();
            float w = size(rng), hh = size(rng);
            // The box is centred on the origin, so the location is the prop's middle: w = 10 at x
            // = 100 spans 95 to 105.
            h->mModel.Init(JBBox{{-w / 2, -hh / 2, 0}, {w / 2, hh / 2, 0}});
            h->SetLoc(pos(rng), pos(rng), 0);
            h->SetPartition(partition);
            h->ScheduleUpdate();
            hulls.push_back(h);
        }
        // Runs the scheduled updates before any bounds are read; the boxes copied below feed both
        // reference methods, so they must be the final ones.
        RUDONodeMgr::Get()->Update();
        for (QbHull* h : hulls) {
            boxes.push_back(h->GetWorldBounds().mBox);
            b2AABB aabb;
            aabb.lowerBound.Set(boxes.back().mMin.x, boxes.back().mMin.y);
            aabb.upperBound.Set(boxes.back().mMax.x, boxes.back().mMax.y);
            tree.CreateProxy(aabb, nullptr);
        }
        for (float fraction : {0.01f, 0.1f}) {
            std::vector<JBMetaRect<float>> rects;
            float side = world * fraction;
            for (int q = 0; q < queries; ++q) {
                // Only the lower corner is sure to lie within the world: with world 1600 and side
                // 160, a rectangle may reach nearly 1760.
                float x = pos(rng), y = pos(rng);
                rects.push_back({x, x + side, y, y + side});
            }
            RUDOPartitionResultBuffer buffer;
            // Index 0 is the partition, 1 the brute-force scan and 2 the tree, here and in t and
            // per.
            long found[3] = {0, 0, 0};
            double t[3];
            t[0] = jbbench::BestSeconds(3, [&] {
                // The body is run repeatedly for the best time, so each count restarts at zero to
                // cover one pass only.
                found[0] = 0;
                for (const auto& r : rects) found[0] += partition->GatherHullsInRect(buffer, r, ~0u, ~0u);
            });
            t[1] = jbbench::BestSeconds(3, [&] {
                found[1] = 0;
                // Boxes that merely touch the rectangle's edge count as hits, since only a strict
                // gap on some axis rules one out.
                for (const auto& r : rects)
                    for (const JBBox& b : boxes)
                        if (!(b.mMin.x > r.xMax || r.xMin > b.mMax.x || b.mMin.y > r.yMax || r.yMin > b.mMax.y))
                            ++found[1];
            });
            t[2] = jbbench::BestSeconds(3, [&] {
                found[2] = 0;
                for (const auto& r : rects) {
                    QbCounter counter;
                    b2AABB aabb;
                    aabb.lowerBound.Set(r.xMin, r.yMin);
                    aabb.upperBound.Set(r.xMax, r.yMax);
                    tree.Query(&counter, aabb);
                    found[2] += counter.count;
                }
            });
            // b2DynamicTree fattens its boxes, so it may report a few more.
            if (found[0] != found[1]) std::printf("MISMATCH: partition found %ld, brute force %ld\n", found[0], found[1]);
            double per[3];
            // Seconds for the whole batch become microseconds per query: 0.01 s over 2000 queries
            // is 5 us.
            for (int k = 0; k < 3; ++k) per[k] = t[k] / queries * 1e6;
            std::printf("%-8d %4.0f%%  %9.2f us %9.2f us %9.2f us %9.2fx %9.2fx\n", n, fraction * 100, per[0], per[1],
                        per[2], per[0] / per[1], per[0] / per[2]);
        }
        // The partition is emptied while the bench still holds its references to the hulls and to
        // the partition; the releases after it balance the Retain calls made at creation.
        partition->Clear();
        for (QbHull* h : hulls) h->Release();
        partition->Release();
    }
    std::printf("(us per query; ratio = partition time / reference time, below 1 is faster)\n");
    runtime->Close();
    JBContextMgr::Delete(context);
    return 0;
}
