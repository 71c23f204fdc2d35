// lean containers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "jb-core/JBLeanArray.h"
#include "jb-core/JBLeanList.h"
#include "jb-core/JBLeanStack.h"
#include "jb-core/jb_alloc.h"

namespace {

// An allocator that fails on demand, installed through the alloc layer.
struct FailingAllocator {
    // Shared state sits in static functions because the hooks are plain function pointers and
    // receive no object.
    static bool& Failing() {
        static bool f = false;
        return f;
    }
    // Counts refused Malloc calls only; a refused Calloc or Realloc leaves it as it is.
    static int& Failures() {
        static int n = 0;
        return n;
    }
    static void* Malloc(size_t n) {
        if (Failing()) {
            ++Failures();
            return nullptr;
        }
        return std::malloc(n);
    }
    static void* Calloc(size_t a, size_t b) { return Failing() ? nullptr : std::calloc(a, b); }
    static void* Realloc(void* p, size_t n) { return Failing() ? nullptr : std::realloc(p, n); }
    static void Free(void* p) { std::free(p); }

    FailingAllocator() {
        Failing() = false;
        Failures() = 0;
        // The core is given the address of a member, so this object must stay in place until its
        // destructor has put the old hooks back.
        previousHooks = jb_set_alloc_hooks(&hooks);
        previousHandler = jb_get_out_of_memory_func();
        // The stack allocates through jb_malloc, which runs the handler on
        // failure: a handler that returns makes jb_malloc answer null.
        jb_set_out_of_memory_func([] { ++OomCalls(); });
        OomCalls() = 0;
    }
    ~FailingAllocator() {
        Failing() = false;
        jb_set_alloc_hooks(previousHooks);
        jb_set_out_of_memory_func(previousHandler);
    }
    // Number of times the out-of-memory handler ran. It tells the containers apart: the stack's
    // failures reach the handler, the array's do not.
    static int& OomCalls() {
        static int n = 0;
        return n;
    }

    JBAllocHooks hooks = {&Malloc, &Calloc, &Realloc, &Free};
    const JBAllocHooks* previousHooks;
    JBOutOfMemoryFunc previousHandler;
};

// A list element with its link built in. The link is given the address of its owner, so an Item
// must remain where it was constructed.
struct Item {
    explicit Item(int v = 0) : value(v) {}
    int value;
    JBLeanLink<Item> link{this};
};

// A non-trivial element type: copies and destructions are counted.
struct Tracked {
    // Number of instances alive in the whole process. Tests read it first and compare differences.
    static int& Live() {
        static int n = 0;
        return n;
    }
    Tracked() : text("default") { ++Live(); }
    Tracked(const Tracked& o) : text(o.text) { ++Live(); }
    // Assignment creates no object, so the count stays the same.
    Tracked& operator=(const Tracked& o) {
        text = o.text;
        return *this;
    }
    ~Tracked() { --Live(); }
    // A string owns resources, so elements have to be properly constructed, copied and destroyed.
    // The text from the default constructor marks elements that the container added itself.
    std::string text;
};

}  // namespace

// ---------------------------------------------------------------------------
// JBLeanArray

TEST(LeanArray, StartsEmpty) {
    JBLeanArray<int> a;
    EXPECT_EQ(a.size, 0u);
    EXPECT_EQ(a.data, nullptr);
}

TEST(LeanArray, ResizeCopiesAndIsExact) {
    JBLeanArray<int> a;
    ASSERT_EQ(a.Resize(3), 0u);
    EXPECT_EQ(a.size, 3u);
    for (int i = 0; i < 3; ++i) a[i] = i + 10;
    ASSERT_EQ(a.Resize(5), 0u);
    EXPECT_EQ(a.Size(), 5u);
    EXPECT_EQ(a[0], 10);
    EXPECT_EQ(a[2], 12);
    // Shrinking cuts off the end: 10 and 11 stay, 12 goes.
    ASSERT_EQ(a.Resize(2), 0u);
    EXPECT_EQ(a.size, 2u);
    EXPECT_EQ(a[1], 11);
}

TEST(LeanArray, ResizeToSameSizeKeepsBlock) {
    JBLeanArray<int> a;
    a.Resize(4);
    int* block = a.data;
    EXPECT_EQ(a.Resize(4), 0u);
    EXPECT_EQ(a.data, block);
}

TEST(LeanArray, ResizeToZeroFrees) {
    JBLeanArray<int> a;
    a.Resize(4);
    EXPECT_EQ(a.Resize(0), 0u);
    EXPECT_EQ(a.size, 0u);
    EXPECT_EQ(a.data, nullptr);
}

TEST(LeanArray, AllocationFailureReturns2AndKeepsContents) {
    JBLeanArray<int> a;
    ASSERT_EQ(a.Resize(3), 0u);
    a[0] = 1;
    a[1] = 2;
    a[2] = 3;
    int* block = a.data;
    {
        // Installed after the first Resize, and gone again before the array is destroyed.
        FailingAllocator failing;
        FailingAllocator::Failing() = true;
        EXPECT_EQ(a.Resize(100), 2u);
        // One refused Malloc and no more: the array asks once and gives up. It has to ask before
        // releasing the old block, since that block must survive the failure.
        EXPECT_EQ(FailingAllocator::Failures(), 1);
        EXPECT_EQ(FailingAllocator::OomCalls(), 0) << "the array does not run the OOM handler";
    }
    EXPECT_EQ(a.size, 3u);
    EXPECT_EQ(a.data, block);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[2], 3);
}

TEST(LeanArray, OverflowingRequestFails) {
    JBLeanArray<uint64_t> a;
    a.Resize(1);
    // This asks for 2^62 - 1 elements of 8 bytes, or 2^65 - 8 bytes, which does not fit in 64
    // bits. It has to end as a failed allocation with the old element kept.
    EXPECT_EQ(a.Resize(UINT64_MAX / 4), 2u);
    EXPECT_EQ(a.size, 1u);
}

TEST(LeanArray, TakeMovesStorage) {
    JBLeanArray<int> a, b;
    a.Resize(2);
    b.Resize(5);
    int* block = b.data;
    // The block itself changes hands without a copy. The source is left empty, so the block has
    // one owner and is freed once.
    a.Take(b);
    EXPECT_EQ(a.size, 5u);
    EXPECT_EQ(a.data, block);
    EXPECT_EQ(b.size, 0u);
    EXPECT_EQ(b.data, nullptr);
}

TEST(LeanArray, TakeOfSharedBlockDoesNothing) {
    JBLeanArray<int> a, b;
    a.Resize(3);
    b.data = a.data;  // share one block
    b.size = a.size;
    // Releasing the old block of a here would free the very block it is about to take, so Take has
    // to notice that both are the same.
    a.Take(b);
    EXPECT_EQ(a.size, 3u);
    EXPECT_EQ(b.size, 3u);
    EXPECT_EQ(a.data, b.data);
    b.data = nullptr;  // undo the sharing before the destructors run
    b.size = 0;
    a.Take(a);
    EXPECT_EQ(a.size, 3u);
}

TEST(LeanArray, ResizeAndFill) {
    JBLeanArray<void*> a;
    // Only the address of x is used, never its value.
    int x;
    ASSERT_EQ(a.ResizeAndFill(2, &x), 0u);
    EXPECT_EQ(a[0], &x);
    EXPECT_EQ(a[1], &x);
    a[0] = nullptr;
    // The fill value goes into the added elements 2 and 3 only; what was in 0 and 1 stays.
    ASSERT_EQ(a.ResizeAndFill(4, nullptr), 0u);
    EXPECT_EQ(a[1], &x);
    EXPECT_EQ(a[2], nullptr);
    EXPECT_EQ(a[3], nullptr);
    FailingAllocator failing;
    FailingAllocator::Failing() = true;
    EXPECT_EQ(a.ResizeAndFill(8, &x), 2u);
    EXPECT_EQ(a.size, 4u);
}

TEST(LeanArray, NonTrivialElementsConstructedAndDestroyed) {
    int live = Tracked::Live();
    {
        JBLeanArray<Tracked> a;
        a.Resize(3);
        EXPECT_EQ(Tracked::Live(), live + 3);
        a[1].text = "one";
        a.Resize(5);
        // Moving to the larger block may make copies for a while, but the old elements must be
        // gone afterwards: 5 alive, not 8.
        EXPECT_EQ(Tracked::Live(), live + 5);
        EXPECT_EQ(a[1].text, "one");
        EXPECT_EQ(a[4].text, "default");
        a.Resize(1);
        // The four elements cut off were destroyed at once, not left for the array's own
        // destructor.
        EXPECT_EQ(Tracked::Live(), live + 1);
    }
    EXPECT_EQ(Tracked::Live(), live);
}

// ---------------------------------------------------------------------------
// JBLeanStack

TEST(LeanStack, GrowthSteps) {
    JBLeanStack<int, 64> s64;
    // Push returns a reference to the new slot, and the value is written through it.
    s64.Push() = 1;
    EXPECT_EQ(s64.size, 64u);
    // Brings the total to 64, which fills the first block without growing it.
    for (int i = 1; i < 64; ++i) s64.Push() = i + 1;
    EXPECT_EQ(s64.size, 64u);
    EXPECT_EQ(s64.top, 64u);
    s64.Push() = 65;
    EXPECT_EQ(s64.size, 128u) << "the 65th element grows to 128";
    EXPECT_EQ(s64.top, 65u);
    EXPECT_EQ(s64.data[0], 1);
    EXPECT_EQ(s64.data[64], 65);

    JBLeanStack<int, 8> s8;
    s8.Push();
    EXPECT_EQ(s8.size, 8u);
    JBLeanStack<int, 1> s1;
    s1.Push();
    EXPECT_EQ(s1.size, 1u);
    // With a step of 1 the capacity still goes from 1 to 2 here.
    s1.Push();
    EXPECT_EQ(s1.size, 2u);
    JBLeanStack<int, 16> s16;
    for (int i = 0; i < 17; ++i) s16.Push();
    EXPECT_EQ(s16.size, 32u);
    JBLeanStack<int, 32> s32;
    s32.Push();
    EXPECT_EQ(s32.size, 32u);
}

// Pushing one element at a time copies each element a bounded number of
// times on average: the capacity doubles, so n pushes take about log2(n / N)
// resizes, not n / N (a text of 100,000 glyphs laid out through a stack of
// step 64 would copy it 1,500 times).
TEST(LeanStack, GrowsGeometrically) {
    JBLeanStack<int, 64> s;
    int resizes = 0;
    uint64_t copied = 0;
    for (int i = 0; i < 100000; ++i) {
        const uint64_t before = s.size;
        s.Push() = i;
        if (s.size != before) {
            ++resizes;
            // The new element is already counted in top, so top - 1 is the number that had to be
            // carried over.
            copied += s.top - 1;
            EXPECT_EQ(s.size % 64, 0u) << "the capacity stays a multiple of the step";
        }
    }
    // The limit is met exactly: one first allocation of 64 and 11 doublings up to 131,072.
    EXPECT_LE(resizes, 12) << "64 doubled up to 100,000";
    // The sum is 64 + 128 + ... + 65,536 = 131,008 copies, little more than one for each element.
    EXPECT_LE(copied, 2u * 100000u);
    for (int i = 0; i < 100000; i += 9999) ASSERT_EQ(s.data[i], i);
}

TEST(LeanStack, PushZeroesPopTopReset) {
    JBLeanStack<int, 8> s;
    s.Push() = 5;
    s.Push() = 6;
    EXPECT_EQ(s.Top(), 6);
    EXPECT_EQ(s.Pop(), 6);
    EXPECT_EQ(s.top, 1u);
    // The popped slot is zeroed again when pushed.
    int& again = s.Push();
    // The slot held 6 before the pop, so the 0 shows that Push clears it and does not hand out the
    // old value.
    EXPECT_EQ(again, 0);
    s.Reset();
    EXPECT_EQ(s.top, 0u);
    EXPECT_EQ(s.size, 8u) << "reset keeps the storage";
    int* block = s.data;
    for (int i = 0; i < 8; ++i) s.Push() = i;
    EXPECT_EQ(s.data, block) << "refilling to the old peak allocates nothing";
    // The ninth element, so this one grows the stack. This form takes the value and reports
    // success.
    EXPECT_TRUE(s.Push(42));
    EXPECT_EQ(s.Top(), 42);
    EXPECT_EQ(s.Count(), 9u);
}

TEST(LeanStack, ResizeKeepsOnlyTop) {
    JBLeanStack<int, 8> s;
    for (int i = 0; i < 10; ++i) s.Push() = i;
    // Ten pushes have made the capacity 16. Resize sets it to exactly 4, without rounding to the
    // step of 8, and top comes down with it so that it never exceeds the size.
    ASSERT_EQ(s.Resize(4), 0u);
    EXPECT_EQ(s.top, 4u);
    EXPECT_EQ(s.size, 4u);
    EXPECT_EQ(s.data[3], 3);
    ASSERT_EQ(s.Resize(0), 0u);
    EXPECT_EQ(s.top, 0u);
    EXPECT_EQ(s.data, nullptr);
}

TEST(LeanStack, FailedPushReturnsDummyAndKeepsTop) {
    JBLeanStack<int, 8> s;
    // Fills the first block completely, so the next push has to allocate.
    for (int i = 0; i < 8; ++i) s.Push() = i;
    int* block = s.data;
    {
        FailingAllocator failing;
        FailingAllocator::Failing() = true;
        // Push returns a reference and so cannot answer null. On failure it hands out a shared
        // dummy element, and writing to that leaves the stack's own data alone.
        int& dummy = s.Push();
        using Stack8 = JBLeanStack<int, 8>;
        EXPECT_EQ(&dummy, &Stack8::Dummy());
        EXPECT_EQ(dummy, 0);
        dummy = 1234;  // harmless
        EXPECT_EQ(s.top, 8u);
        EXPECT_EQ(s.size, 8u);
        EXPECT_EQ(s.data, block);
        EXPECT_EQ(FailingAllocator::OomCalls(), 1) << "the stack allocates through jb_malloc";
        // The form with a value can report the failure, and Resize does so with 2.
        EXPECT_FALSE(s.Push(5));
        EXPECT_EQ(s.Resize(64), 2u);
    }
    EXPECT_EQ(s.data[7], 7);
    // After the failure the stack is still usable: the same push now grows it from 8 to 16.
    s.Push() = 8;
    EXPECT_EQ(s.top, 9u);
    EXPECT_EQ(s.size, 16u);
}

TEST(LeanStack, TakeStack) {
    JBLeanStack<int, 8> a, b;
    b.Push() = 3;
    // The fill level moves along with the storage, and the source ends up without a block.
    a.TakeStack(b);
    EXPECT_EQ(a.top, 1u);
    EXPECT_EQ(a.Top(), 3);
    EXPECT_EQ(b.top, 0u);
    EXPECT_EQ(b.data, nullptr);
}

TEST(LeanStack, NonTrivialElements) {
    int live = Tracked::Live();
    {
        JBLeanStack<Tracked, 4> s;
        s.Push().text = "a";
        s.Push().text = "b";
        // Two elements are pushed but four are alive, because the whole capacity is constructed
        // when it is allocated.
        EXPECT_EQ(Tracked::Live(), live + 4);
        for (int i = 0; i < 3; ++i) s.Push().text = "c";
        // The fifth element doubled the capacity to 8, and again each slot holds a live object.
        EXPECT_EQ(Tracked::Live(), live + 8);
        EXPECT_EQ(s.data[1].text, "b");
        EXPECT_EQ(s.Pop().text, "c");
    }
    EXPECT_EQ(Tracked::Live(), live);
}

// ---------------------------------------------------------------------------
// JBLeanList

TEST(LeanList, PushBackAndWalk) {
    JBLeanList<Item> list;
    Item a(1), b(2), c(3);
    EXPECT_EQ(list.PushBack(&a.link), &a.link);
    list.PushBack(&b.link);
    list.PushBack(&c.link);
    EXPECT_EQ(list.count, 3u);
    EXPECT_EQ(list.head, &a.link);
    EXPECT_EQ(list.tail, &c.link);
    EXPECT_EQ(a.link.prev, nullptr);
    EXPECT_EQ(c.link.next, nullptr);
    int sum = 0, order = 0;
    // Builds a number from the values, 1, 12, 123, so the sum also proves the order of the walk.
    for (JBLeanLink<Item>* l = list.head; l; l = l->next) sum = sum * 10 + l->owner->value, ++order;
    EXPECT_EQ(sum, 123);
    EXPECT_EQ(a.link.list, &list);
}

TEST(LeanList, RemoveMiddleHeadTail) {
    JBLeanList<Item> list;
    Item a(1), b(2), c(3);
    list.PushBack(&a.link);
    list.PushBack(&b.link);
    list.PushBack(&c.link);
    // The link knows its list, so it can be taken out without naming the list, which still gets
    // its count and ends corrected.
    b.link.Remove();
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(a.link.next, &c.link);
    EXPECT_EQ(c.link.prev, &a.link);
    // The removed link is fully reset, so it counts as unlinked and can be pushed again.
    EXPECT_EQ(b.link.list, nullptr);
    EXPECT_EQ(b.link.next, nullptr);
    EXPECT_EQ(b.link.prev, nullptr);
    a.link.Remove();
    EXPECT_EQ(list.head, &c.link);
    EXPECT_EQ(c.link.prev, nullptr);
    c.link.Remove();
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.count, 0u);
}

TEST(LeanList, RemovingUnlinkedChangesNothing) {
    JBLeanList<Item> list;
    Item a(1), loose(9);
    list.PushBack(&a.link);
    // This link belongs to no list, so there is nothing to correct, and the other list must not
    // notice.
    loose.link.Remove();
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(list.head, &a.link);
    EXPECT_FALSE(loose.link.IsLinked());
}

TEST(LeanList, PushingMovesBetweenLists) {
    JBLeanList<Item> one, two;
    Item a(1), b(2);
    one.PushBack(&a.link);
    one.PushBack(&b.link);
    // A link can be in one list at a time, so pushing first takes it out of its old list, whose
    // count drops and whose head moves to b.
    two.PushBack(&a.link);
    EXPECT_EQ(one.count, 1u);
    EXPECT_EQ(two.count, 1u);
    EXPECT_EQ(one.head, &b.link);
    EXPECT_EQ(b.link.prev, nullptr);
    EXPECT_EQ(a.link.list, &two);
    // Pushing a link already in this list moves it to the back.
    two.PushBack(&b.link);
    // The list goes from a, b to b, a. The link is removed before it is added, so the count stays
    // at 2.
    two.PushBack(&a.link);
    EXPECT_EQ(two.count, 2u);
    EXPECT_EQ(two.head, &b.link);
    EXPECT_EQ(two.tail, &a.link);
    EXPECT_EQ(one.count, 0u);
}

TEST(LeanList, ClearUnlinksKeepingOwners) {
    JBLeanList<Item> list;
    Item a(1), b(2);
    list.PushBack(&a.link);
    list.PushBack(&b.link);
    list.Clear();
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    for (Item* item : {&a, &b}) {
        EXPECT_EQ(item->link.list, nullptr);
        EXPECT_EQ(item->link.prev, nullptr);
        EXPECT_EQ(item->link.next, nullptr);
        // Clear resets the place in the list but not the owner, so the links can be used again.
        EXPECT_EQ(item->link.owner, item);
    }
}

TEST(LeanList, WalkerMayRemoveCurrent) {
    JBLeanList<Item> list;
    Item items[5] = {Item(0), Item(1), Item(2), Item(3), Item(4)};
    for (Item& i : items) list.PushBack(&i.link);
    for (JBLeanLink<Item>* l = list.head; l;) {
        // The next link must be read before the removal, since Remove sets it to null and the walk
        // would stop there.
        JBLeanLink<Item>* next = l->next;
        if (l->owner->value % 2 == 0) l->Remove();
        l = next;
    }
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(list.head->owner->value, 1);
    EXPECT_EQ(list.tail->owner->value, 3);
}

TEST(LeanList, DyingObjectAndListUnlink) {
    JBLeanList<Item> list;
    Item keep(1);
    list.PushBack(&keep.link);
    {
        Item dying(2);
        // At the end of the scope the item's link takes itself out, or the list would keep a
        // pointer to a dead object.
        list.PushBack(&dying.link);
        EXPECT_EQ(list.count, 2u);
    }
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(list.tail, &keep.link);
    Item outlives(3);
    {
        JBLeanList<Item> shortList;
        // Here the list dies first and must detach its links, or the item's own destructor would
        // later reach into a list that is gone.
        shortList.PushBack(&outlives.link);
    }
    EXPECT_FALSE(outlives.link.IsLinked());
}
