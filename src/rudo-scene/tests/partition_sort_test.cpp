// Result keys and sorts: every sort mode against numpy's stable argsort of
// the same key rule; the radix sort against std::stable_sort (also beyond
// 65,535 records, where 16-bit counters would wrap); the sort paths (no pass
// for sorted keys, one pass for keys differing in one byte); the isometric
// cases; FindBest; the pool; room made ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <vector>

#include "rudo-scene/RUDOPartitionResult.h"
#include "testing/JBTestSupport.h"

namespace {

// Records whose hull pointers are only tags 1..n.
RUDOPartitionHull* PsTag(uintptr_t i) { return reinterpret_cast<RUDOPartitionHull*>(i + 1); }
uintptr_t PsIndex(const RUDOPartitionHull* h) { return reinterpret_cast<uintptr_t>(h) - 1; }

void PsPush(RUDOPartitionResultBuffer& b, uintptr_t i, float x, float y, float z, int32_t p, uint32_t key = 0,
            JBBox box = JBBox{{0, 0, 0}, {0, 0, 0}}) {
    b.PushResult(PsTag(i), key, 0xFFFFFFFFu, p, {x, y, z}, box);
}

std::vector<uintptr_t> PsOrder(const RUDOPartitionResultBuffer& b) {
    std::vector<uintptr_t> out;
    for (uint32_t i = 0; i < b.GetCount(); ++i) out.push_back(PsIndex(b.GetResults()[i].mHull));
    return out;
}

}  // namespace

TEST(PartitionSort, EveryModeMatchesNumpysStableArgsort) {
    if (!jbtest::PythonHas("numpy")) GTEST_SKIP() << "python3-numpy is not installed";
    std::mt19937 rng(38);
    const int n = 700;
    struct Rec {
        float x, y, z;
        int32_t p;
        uint32_t key;
    };
    std::vector<Rec> recs;
    for (int i = 0; i < n; ++i) {
        // Few distinct values, so that ties (and -0.0 against +0.0) are common.
        auto v = [&] { return static_cast<float>(static_cast<int>(rng() % 21) - 10) * 0.5f; };
        Rec r{v(), v(), v(), static_cast<int32_t>(rng() % 9) - 4, static_cast<uint32_t>(rng() % 5) * 0x01010101u};
        if (i % 37 == 0) r.x = -0.0f;
        if (i % 53 == 0) r.p = (i % 2) ? INT32_MIN : INT32_MAX;
        recs.push_back(r);
    }
    struct Mode {
        uint32_t mode;
        float sx, sy, sz, sp;
    };
    const std::vector<Mode> modes = {
        {2, 0, 0, 0, 1},          {0x80000002u, 1, 2, 3, 1}, {3, 0, 0, 0, 1}, {0x80000003u, 0, 0, 0, 1},
        {4, 0, 0, 0, 1},          {0x80000004u, 0, 0, 0, 1}, {5, 0, 0, 0, 1}, {0x80000005u, 0, 0, 0, 1},
        {6, 0, 0, 0, 1},          {0x80000006u, 0, 0, 0, 1}, {7, 0, 0, 0, 1}, {0x80000007u, 0, 0, 0, 1},
        {8, 1, 2, 3, 0.5f},       {0x80000008u, -1, 0.25f, 0, 2},
    };
    jbtest::TempDir dir;
    std::string path = dir.file("records.txt");
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_TRUE(f);
        std::fprintf(f, "%d\n", n);
        for (const Rec& r : recs) std::fprintf(f, "%.9g %.9g %.9g %d %u\n", r.x, r.y, r.z, r.p, r.key);
        for (const Mode& m : modes) std::fprintf(f, "%u %.9g %.9g %.9g %.9g\n", m.mode, m.sx, m.sy, m.sz, m.sp);
        std::fclose(f);
    }
    std::string out;
    ASSERT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/sort_oracle.py", {path}, &out), 0) << out;
    std::istringstream lines(out);
    for (const Mode& m : modes) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream words(line);
        std::vector<uintptr_t> want;
        for (uintptr_t i; words >> i;) want.push_back(i);
        RUDOPartitionResultBuffer buffer;
        buffer.Reset();
        for (int i = 0; i < n; ++i) PsPush(buffer, i, recs[i].x, recs[i].y, recs[i].z, recs[i].p, recs[i].key);
        buffer.GenerateKeys(m.mode, m.sx, m.sy, m.sz, m.sp);
        EXPECT_EQ(buffer.Sort(m.mode), static_cast<uint32_t>(n));
        EXPECT_EQ(PsOrder(buffer), want) << "mode " << std::hex << m.mode;
    }
}

TEST(PartitionSort, WorkedKeyCases) {
    RUDOPartitionResultBuffer b;
    struct Case {
        uint32_t mode;
        std::vector<float> xs;
        std::vector<int32_t> ps;
        std::vector<uintptr_t> order;
    } cases[] = {
        {4, {0, 0, 0}, {0, 1, -1}, {2, 0, 1}},
        {0x80000004u, {0, 0, 0}, {0, 1, -1}, {1, 0, 2}},
        {5, {0.0f, -0.0f, 3, -3}, {0, 0, 0, 0}, {3, 1, 0, 2}},
    };
    for (const Case& c : cases) {
        b.Reset();
        for (size_t i = 0; i < c.xs.size(); ++i) PsPush(b, i, c.xs[i], 0, 0, c.ps[i]);
        b.GenerateKeys(c.mode, 0, 0, 0, 1);
        b.Sort(c.mode);
        EXPECT_EQ(PsOrder(b), c.order) << std::hex << c.mode;
    }
    // Mode 8 with scale (1, 0, 0, 0) orders like mode 5.
    std::vector<uint32_t> keys5, keys8;
    for (uint32_t mode : {5u, 8u}) {
        b.Reset();
        for (int i = 0; i < 9; ++i) PsPush(b, i, static_cast<float>((i * 7) % 9) - 4, 1, 2, i * 3);
        b.GenerateKeys(mode, 1, 0, 0, 0);
        b.Sort(mode);
        (mode == 5 ? keys5 : keys8) = std::vector<uint32_t>();
        for (uintptr_t i : PsOrder(b)) (mode == 5 ? keys5 : keys8).push_back(static_cast<uint32_t>(i));
    }
    EXPECT_EQ(keys5, keys8);
    // FindBest: the first of the greatest keys.
    b.Reset();
    uint32_t ks[] = {5, 9, 9, 2};
    for (int i = 0; i < 4; ++i) PsPush(b, i, 0, 0, 0, 0, ks[i]);
    EXPECT_EQ(PsIndex(b.FindBest()), 1u);
    b.Reset();
    EXPECT_EQ(b.FindBest(), nullptr);
}

TEST(PartitionSort, RadixSortMatchesStableSortAtAnySizeAndTakesItsShortPaths) {
    std::mt19937 rng(7);
    for (uint32_t n : {0u, 1u, 2u, 511u, 513u, 65535u, 65536u, 200000u}) {
        RUDOPartitionResultBuffer b;
        b.Reset();
        std::vector<std::pair<uint32_t, uintptr_t>> want;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t key = (rng() % 3 == 0) ? (rng() & 0xFF00FF00u) : rng() % 1000;
            PsPush(b, i, 0, 0, 0, 0, key);
            want.push_back({key, i});
        }
        std::stable_sort(want.begin(), want.end(),
                         [](const auto& a, const auto& c) { return a.first < c.first; });
        b.Sort(RUDOPartitionResultBuffer::SORT_KEY_ASCENDING);
        ASSERT_EQ(b.GetCount(), n);
        for (uint32_t i = 0; i < n; ++i) {
            ASSERT_EQ(b.GetResults()[i].mKey, want[i].first) << "n " << n << " at " << i;
            ASSERT_EQ(PsIndex(b.GetResults()[i].mHull), want[i].second) << "n " << n << " at " << i;
        }
    }
    // Keys already in order: nothing moves, the same array stays main.
    RUDOPartitionResultBuffer b;
    b.Reset();
    for (int i = 0; i < 1000; ++i) PsPush(b, i, 0, 0, 0, 0, static_cast<uint32_t>(i / 3));
    b.Sort(RUDOPartitionResultBuffer::SORT_KEY_ASCENDING);
    EXPECT_EQ(b.GetMainIndex(), 0u);
    // Keys differing only in their lowest byte: one pass, the swap array ends main.
    b.Reset();
    for (int i = 0; i < 1000; ++i) PsPush(b, i, 0, 0, 0, 0, 0x12345600u | static_cast<uint32_t>((i * 37) % 256));
    b.Sort(RUDOPartitionResultBuffer::SORT_KEY_ASCENDING);
    EXPECT_EQ(b.GetMainIndex(), 1u);
    // Keys differing in two bytes: two passes, back in the first array.
    b.Reset();
    for (int i = 0; i < 1000; ++i) PsPush(b, i, 0, 0, 0, 0, static_cast<uint32_t>((i * 7919) % 65536));
    b.Sort(RUDOPartitionResultBuffer::SORT_KEY_ASCENDING);
    EXPECT_EQ(b.GetMainIndex(), 0u);
    for (uint32_t i = 1; i < b.GetCount(); ++i) EXPECT_LE(b.GetResults()[i - 1].mKey, b.GetResults()[i].mKey);
}

// Room made ahead (as a view's gather makes it for the hulls of its cells)
// keeps the records pushed before, in either array, and takes the records
// pushed after; room that is there already is left as it is.
TEST(PartitionSort, ReservedRoomKeepsTheRecordsPushedBefore) {
    for (bool sorted : {false, true}) {
        RUDOPartitionResultBuffer b;
        b.Reset();
        // Keys differing in their lowest byte: a sort leaves them in the swap array.
        for (int i = 0; i < 700; ++i) PsPush(b, i, 0, 0, 0, 0, static_cast<uint32_t>(i % 256));
        if (sorted) b.Sort(RUDOPartitionResultBuffer::SORT_KEY_ASCENDING);
        const std::vector<uintptr_t> before = PsOrder(b);
        const uint32_t main = b.GetMainIndex();
        b.Reserve(5000);
        b.Reserve(10);
        EXPECT_EQ(b.GetMainIndex(), main);
        EXPECT_EQ(PsOrder(b), before) << (sorted ? "sorted" : "as pushed");
        for (int i = 700; i < 5700; ++i) PsPush(b, i, 0, 0, 0, 0);
        std::vector<uintptr_t> after = PsOrder(b);
        ASSERT_EQ(after.size(), 5700u);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
        for (uintptr_t i = 700; i < 5700; ++i) EXPECT_EQ(after[i], i);
    }
}

TEST(PartitionSort, IsoSortOrdersBoxesThatLieBeyondOneAnother) {
    RUDOPartitionResultBuffer b;
    auto box = [](float x0, float x1) { return JBBox{{x0, 0, 0}, {x1, 1, 1}}; };
    // Overlapping on every axis: the later-pushed one comes first.
    b.Reset();
    PsPush(b, 0, 0, 0, 0, 0, 0, box(0, 2));
    PsPush(b, 1, 0, 0, 0, 0, 0, box(1, 3));
    b.Sort(RUDOPartitionResultBuffer::SORT_ISO);
    EXPECT_EQ(PsOrder(b), (std::vector<uintptr_t>{1, 0}));
    // B beyond A on x: A first, whatever the push order.
    for (bool aFirst : {true, false}) {
        b.Reset();
        if (aFirst) PsPush(b, 0, 0, 0, 0, 0, 0, box(0, 1));
        PsPush(b, 1, 0, 0, 0, 0, 0, box(2, 3));
        if (!aFirst) PsPush(b, 0, 0, 0, 0, 0, 0, box(0, 1));
        b.Sort(RUDOPartitionResultBuffer::SORT_ISO);
        EXPECT_EQ(PsOrder(b), (std::vector<uintptr_t>{0, 1}));
    }
    // A row of boxes pushed in reverse comes out in x order, keys 0..n-1.
    b.Reset();
    for (int i = 9; i >= 0; --i) PsPush(b, i, 0, 0, 0, 0, 0, box(i * 2.0f, i * 2.0f + 1));
    EXPECT_EQ(b.Sort(RUDOPartitionResultBuffer::SORT_ISO), 10u);
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(PsIndex(b.GetResults()[i].mHull), i);
        EXPECT_EQ(b.GetResults()[i].mKey, i);
    }
}

TEST(PartitionSort, TransformResultsMovesLocationsByARowVectorMatrix) {
    RUDOPartitionResultBuffer b;
    b.Reset();
    PsPush(b, 0, 1, 2, 3, 0);
    JBMatrix4x4 m;
    m.Ident();
    m.m[4] = 2;   // row 1, column 0 read as a row-vector matrix: x' gains 2y
    m.m[12] = 10; // the fourth row, the translation: x' gains 10
    m.m[13] = -1;
    b.TransformResults(m, false);
    EXPECT_FLOAT_EQ(b.GetResults()[0].mLoc.x, 1 + 2 * 2 + 10);
    EXPECT_FLOAT_EQ(b.GetResults()[0].mLoc.y, 2 - 1);
    EXPECT_FLOAT_EQ(b.GetResults()[0].mLoc.z, 3);
}

TEST(PartitionSort, ThePoolLendsDistinctBuffersAndTakesThemBack) {
    JBContext* context = JBContextMgr::Create();
    RUDOPartitionResultMgr* mgr = RUDOPartitionResultMgr::Affirm();
    RUDOPartitionResultBuffer* first;
    {
        RUDOPartitionResultHandle a = mgr->Acquire();
        RUDOPartitionResultHandle c = mgr->Acquire();
        EXPECT_NE(a.Get(), c.Get());
    }
    {
        RUDOPartitionResultHandle a = mgr->Acquire();
        first = a.Get();
    }
    {
        RUDOPartitionResultHandle again = mgr->Acquire();
        EXPECT_EQ(again.Get(), first);
    }
    JBContextMgr::Delete(context);
}
