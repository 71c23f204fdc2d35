// Selection sets of a mesh: the worked cases, random add / clear / merge
// sequences against a brute-force owner per element (with the list
// invariants checked after every step), set numbering, printing and the
// items each set draws.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "rudo-vector/RUDOSelectionMesh.h"
#include "rudo-vector/tests/MeshTestSupport.h"

namespace {

using Spans = std::vector<std::pair<uint64_t, uint64_t>>;

// A set's chain as it is drawn.
Spans ChainOf(const RUDOSelectionMesh& m, uint32_t set) {
    Spans out;
    // With no mesh set the result is an empty list, the same as for a set that holds no spans.
    const RUDOMeshSpan* s = m.GetMesh() ? m.GetSetSpans(set) : nullptr;
    for (; s; s = s->mNext) out.push_back({s->mBase, s->mTop});
    return out;
}

// The ordered list sorted and without overlaps, every span on the chain of
// its set, every chain span in the ordered list; the owner of each element
// (-1 for none) read from the spans.
std::vector<int> Owners(const RUDOSelectionMesh& m, uint64_t n) {
    std::vector<int> owner(n, -1);
    // Keyed by the RUDOMeshSpan pointer, so that the links met on the set chains below can be
    // looked up directly.
    std::map<const RUDOMeshSpan*, uint32_t> inOrder;
    uint64_t lastTop = 0;
    const RUDOSelectionSpan* prev = nullptr;
    for (const RUDOSelectionSpan* s = m.GetOrderedSpans(); s; prev = s, s = s->mNextInOrder) {
        EXPECT_EQ(s->mPrevInOrder, prev);
        EXPECT_LE(s->mBase, s->mTop);
        // Spans are half-open, so equality is allowed: [0,4) followed by [4,6) touches without
        // sharing an element.
        if (prev) EXPECT_LE(lastTop, s->mBase) << "overlap or out of order";
        lastTop = s->mTop;
        inOrder[s] = s->mSet;
        // Elements at n or beyond are left out of the result, which keeps the write inside the
        // vector; the list checks still cover such spans.
        for (uint64_t e = s->mBase; e < s->mTop && e < n; ++e) owner[e] = int(s->mSet);
    }
    size_t onChains = 0;
    for (uint32_t set = 0; set < m.GetSetCount(); ++set) {
        // Starting from null for each set also checks that the head of each chain has no
        // predecessor.
        const RUDOMeshSpan* p = nullptr;
        for (const RUDOMeshSpan* s = m.GetSetSpans(set); s; p = s, s = s->mNext) {
            EXPECT_EQ(s->mPrev, p);
            auto it = inOrder.find(s);
            EXPECT_TRUE(it != inOrder.end() && it->second == set) << "a chain span not in order or of another set";
            ++onChains;
        }
    }
    // Each chain span was looked up in the ordered list under its own set, so equal counts mean
    // that no ordered span is missing from the chains.
    EXPECT_EQ(onChains, inOrder.size()) << "a span on no chain";
    return owner;
}

// Gives each test a fresh selection with a small mesh attached. The ranges used run well past that
// mesh, up to 64, so the expected results rely on them not being cut to its size.
class SelectionMeshTest : public meshtest::MeshTest {
protected:
    void SetUp() override {
        MeshTest::SetUp();
        mesh = meshtest::MakeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, nullptr, JGL_PRIM_TRIANGLES, 3);
        sel = JBStrongPtr<RUDOSelectionMesh>(new RUDOSelectionMesh());
        sel->SetMesh(mesh);
    }
    JBStrongPtr<RUDOMesh> mesh;
    JBStrongPtr<RUDOSelectionMesh> sel;
};

}  // namespace

TEST_F(SelectionMeshTest, WorkedCases) {
    struct Op {
        char kind;  // 'a' add, 'c' clear range, 's' clear set, 'm' merge (set = target, base = source)
        uint32_t set;
        uint64_t base, top;
    };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        // The expected chain of each set, by index. Emptied sets still count: "merge joins" lists
        // an empty set 1 after its spans moved to set 0.
        std::vector<Spans> sets;
    };
    // In "split", set 0 takes [0,10) and set 1 then takes [4,6), which leaves set 0 with [0,4) and
    // [6,10): the latest add wins.
    const Case cases[] = {
        {"split", {{'a', 0, 0, 10}, {'a', 1, 4, 6}}, {{{0, 4}, {6, 10}}, {{4, 6}}}},
        {"inside its own", {{'a', 0, 0, 10}, {'a', 0, 4, 6}}, {{{0, 10}}}},
        {"touching grows", {{'a', 0, 0, 5}, {'a', 0, 5, 8}}, {{{0, 8}}}},
        {"swallowed", {{'a', 0, 5, 8}, {'a', 1, 0, 20}}, {{}, {{0, 20}}}},
        {"merge joins", {{'a', 0, 0, 4}, {'a', 0, 6, 8}, {'a', 1, 4, 6}, {'m', 0, 1, 0}}, {{{0, 8}}, {}}},
        {"clear inside", {{'a', 0, 0, 10}, {'c', 0, 2, 3}}, {{{0, 2}, {3, 10}}}},
        {"clear all", {{'a', 0, 5, 8}, {'a', 0, 10, 12}, {'c', 0, 0, 20}}, {{}}},
        {"clear set", {{'a', 0, 5, 8}, {'a', 1, 1, 3}, {'a', 0, 10, 12}, {'s', 0, 0, 0}}, {{}, {{1, 3}}}},
        {"merge into itself", {{'a', 0, 0, 4}, {'m', 0, 0, 0}}, {{{0, 4}}}},
        {"top below base", {{'a', 0, 0, 4}, {'a', 0, 9, 2}}, {{{0, 4}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one selection, so the sets of the case before must go first, or the set
        // count below would be wrong.
        sel->ReserveSets(0);
        for (const Op& op : c.ops) {
            if (op.kind == 'a') sel->AddSelection(op.set, op.base, op.top);
            if (op.kind == 'c') sel->ClearRange(op.set, op.base, op.top);
            if (op.kind == 's') sel->ClearSet(op.set);
            if (op.kind == 'm') sel->MergeSets(op.set, uint32_t(op.base));
        }
        ASSERT_EQ(sel->GetSetCount(), c.sets.size());
        for (uint32_t s = 0; s < c.sets.size(); ++s) EXPECT_EQ(ChainOf(*sel, s), c.sets[s]) << "set " << s;
        // Called only for its list checks; the owners are not used.
        Owners(*sel, 32);
    }
}

TEST_F(SelectionMeshTest, RandomOperationsMatchBruteForce) {
    constexpr uint64_t N = 64;
    constexpr uint32_t SETS = 4;
    // Fixed seeds make each sequence repeatable, so the seed and step in a failure message are
    // enough to replay it.
    for (uint32_t seed = 0; seed < 40; ++seed) {
        std::mt19937 rng(seed);
        sel->ReserveSets(0);
        std::vector<int> owner(N, -1);
        for (int step = 0; step < 80; ++step) {
            // Of ten kinds, six add, two clear a range, one merges and one clears a set, so the
            // sets tend to stay populated.
            const uint32_t kind = rng() % 10, set = rng() % SETS;
            // Drawing from N + 1 values lets a range end at N exactly, and lets a equal b, an
            // empty range that must change nothing.
            uint64_t a = rng() % (N + 1), b = rng() % (N + 1);
            if (a > b) std::swap(a, b);
            if (kind < 6) {
                sel->AddSelection(set, a, b);
                for (uint64_t e = a; e < b; ++e) owner[e] = int(set);
            } else if (kind < 8) {
                sel->ClearRange(set, a, b);
                for (uint64_t e = a; e < b; ++e)
                    if (owner[e] == int(set)) owner[e] = -1;
            } else if (kind < 9) {
                const uint32_t source = rng() % SETS;
                sel->MergeSets(set, source);
                // Merging a set into itself, or from a number past the last set, must leave the
                // owners as they were.
                if (source < sel->GetSetCount() && source != set)
                    for (int& o : owner)
                        if (o == int(source)) o = int(set);
            } else {
                sel->ClearSet(set);
                for (int& o : owner)
                    if (o == int(set)) o = -1;
            }
            // Stops at the first mismatch, since each later step builds on this state.
            ASSERT_EQ(Owners(*sel, N), owner) << "seed " << seed << " step " << step << " kind " << kind;
        }
    }
}

TEST_F(SelectionMeshTest, FreeSetsItemsAndPrinting) {
    sel->AddSelection(0, 0, 2);
    sel->AddSelection(2, 5, 7);
    // Adding to set 2 brought the count to three and left set 1 empty, so the lowest empty set is
    // found.
    EXPECT_EQ(sel->FindFreeSet(), 1u);
    sel->AddSelection(sel->FindFreeSet(), 2, 6);
    EXPECT_EQ(ChainOf(*sel, 1), (Spans{{2, 6}}));
    // Set 1 took [5,6) from set 2, which still keeps [6,7). With no set empty, the answer is the
    // count, one past the last set.
    EXPECT_EQ(sel->FindFreeSet(), 3u);
    // Three sets: items 0, 3 and 6 all draw set 0.
    for (uint32_t item : {0u, 3u, 6u}) EXPECT_EQ(sel->GetSetSpans(item), sel->GetSetSpans(0));
    // Shows that the equality above does not come from one answer being given for every item.
    EXPECT_NE(sel->GetSetSpans(1), sel->GetSetSpans(0));

    sel->ReserveSets(0);
    sel->AddSelection(0, 0, 4);
    testing::internal::CaptureStdout();
    sel->PrintSet(0);
    sel->PrintSet(5);
    // Spans are labelled with the set number plus one, while the "set 0" heading is zero-based.
    // Set 5 does not exist and prints nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "set 0 - 1:[0-4]\n");
    sel->AddSelection(1, 6, 9);
    sel->AddSelection(0, 10, 12);
    testing::internal::CaptureStdout();
    sel->PrintAll();
    sel->PrintSet(0);
    // PrintAll follows element order across the sets, so [6-9] of set 1 comes between the two
    // spans of set 0.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1:[0-4], 2:[6-9], 1:[10-12]\nset 0 - 1:[0-4], 1:[10-12]\n");

    // No mesh: nothing to draw.
    sel->SetMesh(nullptr);
    EXPECT_EQ(sel->GetSetSpans(0), nullptr);
    // Nothing is compared here; the call only has to return without a mesh.
    sel->Draw(0);
}
