// reference counting and handles.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "jb-core/JBRTTI.h"
#include "jb-core/JBRefCounted.h"
#include "jb-core/JBStrongPtr.h"

namespace {

// Destructors on this page bump this, so a test can tell that an object died without touching its
// memory. The tests share it, so each test that checks it sets it to 0 first. It is atomic because
// the last release may run on a worker thread.
std::atomic<int> g_deleted{0};
// Null means no logging. When set, it points at a vector local to one test, which must put null
// back before that vector dies, or later destructors would write into freed memory.
std::vector<std::string>* g_events = nullptr;

struct Counted : public JBRefCountedObject {
    explicit Counted(const char* n = "") : name(n) {}
    ~Counted() override {
        ++g_deleted;
        if (g_events) g_events->push_back(std::string("delete ") + name);
    }
    void OnRetain(uint32_t count) override {
        if (g_events) g_events->push_back(std::string("retain ") + name + " " + std::to_string(count));
        JBRefCountedObject::OnRetain(count);
    }
    std::string name;
};

// Keeps itself alive at zero and records what the hooks were given.
struct Keeper : public JBRefCountedObject {
    // Leaving out the base class hook is what keeps a Keeper alive: the default hook deletes at
    // zero, which would be fatal for the stack objects the tests use.
    void OnRelease(uint32_t count) override { releases.push_back(count); }
    void OnRetain(uint32_t count) override { retains.push_back(count); }
    std::vector<uint32_t> releases;
    std::vector<uint32_t> retains;
};

// A counted engine-typed object (the usual combination).
struct Typed : public JBRefCountedObject, public virtual RTTIBase {
    Typed() { JB_RTTI_INIT(RTTIBase); }
    ~Typed() override { ++g_deleted; }
};

}  // namespace

TEST(RefCount, NewObjectStartsAtZero) {
    Keeper k;
    EXPECT_EQ(k.GetRefCount(), 0);
    EXPECT_EQ(k.handle, nullptr);
}

TEST(RefCount, ReleaseWithoutRetainDeletes) {
    g_deleted = 0;
    Counted* c = new Counted;
    // The count is already 0 and stays there, but a release that leaves 0 still runs the hook, so
    // an object that was never retained can be disposed of this way.
    c->Release();
    EXPECT_EQ(g_deleted, 1);
}

TEST(RefCount, DefaultHookDeletesAtZeroOnly) {
    g_deleted = 0;
    Counted* c = new Counted;
    c->Retain();
    c->Retain();
    EXPECT_EQ(c->GetRefCount(), 2);
    c->Release();
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(c->GetRefCount(), 1);
    c->Release();
    EXPECT_EQ(g_deleted, 1);
}

TEST(RefCount, HooksGetTheCountsTheyProduced) {
    Keeper k;
    k.Retain();
    k.Retain();
    // 2 -> 1 leaves no 0, so the hook stays silent. The next goes 1 -> 0 and the last two stay at
    // 0: four releases, three recorded zeros.
    k.Release();
    k.Release();
    k.Release();  // already 0: decrement-if-positive leaves 0
    k.Release();
    EXPECT_EQ(k.GetRefCount(), 0);
    EXPECT_EQ(k.retains, (std::vector<uint32_t>{1, 2}));
    // Only releases that leave 0 call the hook (see the note in JBRefCounted.h).
    EXPECT_EQ(k.releases, (std::vector<uint32_t>{0, 0, 0}));
    // Had the two surplus releases taken the count to -2, this retain would not report 1.
    k.Retain();
    EXPECT_EQ(k.retains.back(), 1u) << "the count never went negative";
}

TEST(RefCount, NullSafeHelpers) {
    JBRetain(nullptr);
    JBRelease(nullptr);
    Keeper k;
    JBRetain(&k);
    EXPECT_EQ(k.GetRefCount(), 1);
    JBRelease(&k);
    EXPECT_EQ(k.GetRefCount(), 0);
}

TEST(RefCount, TypedObjectDeletesThroughVirtualDestructor) {
    g_deleted = 0;
    Typed* t = new Typed;
    RTTIBase* asBase = t;
    // A static_cast cannot go down from a virtual base, so the way back to Typed needs the type
    // record.
    EXPECT_EQ(AsType<Typed>(asBase), t);
    t->Retain();
    // Released through the counting base: the hook that deletes knows nothing of Typed, so ~Typed
    // runs only because the destructor is virtual.
    static_cast<JBRefCountedObjectBase*>(t)->Release();
    EXPECT_EQ(g_deleted, 1);
}

TEST(RefCount, TwoThreadsReleasingLastTwoDeleteOnce) {
    for (int round = 0; round < 500; ++round) {
        g_deleted = 0;
        Counted* c = new Counted;
        c->Retain();
        c->Retain();
        // Start gate: each worker adds 1 and spins until it reads 2, so that the two releases fall
        // as close together as possible. One must see 2 -> 1 and the other 1 -> 0; only the second
        // may delete.
        std::atomic<int> go{0};
        auto work = [&] {
            go.fetch_add(1);
            while (go.load() < 2) {}
            c->Release();
        };
        std::thread a(work), b(work);
        a.join();
        b.join();
        ASSERT_EQ(g_deleted, 1) << "round " << round;
    }
}

TEST(RefCount, ManyThreadsBalancedCounts) {
    struct Quiet : public JBRefCountedObject {
        // The object is on the stack, so the deleting default hook must be replaced.
        void OnRelease(uint32_t) override {}
    } k;
    k.Retain();  // keep above 0 throughout
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                k.Retain();
                k.Release();
            }
        });
    for (auto& t : threads) t.join();
    // 1 + 4 * 10000 retains - 4 * 10000 releases = 1. A lost update in either direction would show
    // here.
    EXPECT_EQ(k.GetRefCount(), 1);
}

TEST(Handle, FirstAskerTakesHandleWithoutReference) {
    Counted* c = new Counted;
    c->Retain();
    JBRefCountedObjectHandle* h = c->GetHandle();
    ASSERT_NE(h, nullptr);
    // The call that creates the handle does not count its caller; a later call, as below, retains
    // the handle before returning it. So the first asker must retain for itself if it wants to
    // keep the handle.
    EXPECT_EQ(h->GetRefCount(), 0);
    EXPECT_EQ(h->GetObject(), c);
    EXPECT_EQ(c->handle, h);

    JBRefCountedObjectHandle* again = c->GetHandle();
    EXPECT_EQ(again, h);
    EXPECT_EQ(h->GetRefCount(), 1);

    h->Release();  // 1 -> 0: deleted by the default hook
    EXPECT_EQ(c->handle, nullptr) << "a dying handle clears the object's pointer";
    JBRefCountedObjectHandle* fresh = c->GetHandle();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(c->handle, fresh);
    // With the pointer cleared, this asker is the first again and gets an uncounted handle.
    EXPECT_EQ(fresh->GetRefCount(), 0);

    // Takes the handle from 0 to 1, so that it can outlive the object; the last release then
    // brings it back to 0 and deletes it.
    fresh->Retain();
    c->Release();  // the object dies; the handle lives on
    EXPECT_EQ(fresh->GetObject(), nullptr);
    fresh->Release();
}

TEST(Handle, HandleTurnsNullWhenObjectDies) {
    g_deleted = 0;
    Counted* c = new Counted;
    JBRefCountedObjectHandle* h = c->GetHandle();
    h->Retain();
    c->Release();
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(h->GetObject(), nullptr);
    EXPECT_EQ(h->object, nullptr);
    h->Release();
}

TEST(StrongPtr, HoldsOneReference) {
    g_deleted = 0;
    Counted* c = new Counted;
    {
        // The pointer takes a reference of its own, 0 -> 1, rather than adopting one the caller
        // already has.
        JBStrongPtr<Counted> p(c);
        EXPECT_EQ(c->GetRefCount(), 1);
        EXPECT_EQ(p.Get(), c);
        EXPECT_EQ(p->name, "");
        JBStrongPtr<Counted> q = p;
        EXPECT_EQ(c->GetRefCount(), 2);
        // A move hands q's reference to r: the count stays 2 and q is left null, so at the closing
        // brace only r and p release, 2 -> 1 -> 0.
        JBStrongPtr<Counted> r = std::move(q);
        EXPECT_EQ(c->GetRefCount(), 2);
        EXPECT_EQ(q.Get(), nullptr);
    }
    EXPECT_EQ(g_deleted, 1);
}

TEST(StrongPtr, SetSamePointerLeavesCount) {
    Counted* c = new Counted;
    JBStrongPtr<Counted> p;
    p.Set(c);
    // The count is 1 here, so releasing the old pointer first would delete the very object being
    // set. The same goes for the two assignments below.
    p.Set(c);
    p = c;
    EXPECT_EQ(c->GetRefCount(), 1);
    p = p;  // self-assignment
    EXPECT_EQ(c->GetRefCount(), 1);
    p.Release();
    EXPECT_EQ(p.Get(), nullptr);
}

TEST(StrongPtr, NewRetainedBeforeOldReleased) {
    std::vector<std::string> events;
    g_events = &events;
    Counted* a = new Counted("A");
    Counted* b = new Counted("B");
    JBStrongPtr<Counted> p(a);
    p.Set(b);
    // Stops the log before p's destructor deletes B, and before the vector goes away.
    g_events = nullptr;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "retain A 1");
    EXPECT_EQ(events[1], "retain B 1");
    EXPECT_EQ(events[2], "delete A");
    EXPECT_EQ(p.Get(), b);
}

// A holder moved on to an object that only the old one keeps alive: the
// usual walk down a chain (p = p->next). Under AddressSanitizer a release
// before the retain is a use after free.
TEST(StrongPtr, SetToObjectHeldOnlyByTheOld) {
    struct Link : public JBRefCountedObject {
        ~Link() override { ++g_deleted; }
        JBStrongPtr<Link> next;
    };
    g_deleted = 0;
    JBStrongPtr<Link> p(new Link);
    p->next = new Link;
    p->next->next = new Link;
    // The second link has one reference, held by the first link's next. Retaining it gives 2; the
    // first link then dies and its next lets go, which gives 1.
    p.Set(p->next.Get());
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(p->GetRefCount(), 1);
    p = p->next.Get();
    EXPECT_EQ(g_deleted, 2);
    JBStrongPtr<Link> q(new Link);
    q->next = new Link;
    q = std::move(q->next);  // move-assign from a member of the old object
    EXPECT_EQ(g_deleted, 3);
    EXPECT_TRUE(q);
    // p holds the last link of its chain and q the last of the other, so these two releases take
    // the total from 3 to 5.
    p.Release();
    q.Release();
    EXPECT_EQ(g_deleted, 5);
}

TEST(StrongPtr, NullIsFine) {
    JBStrongPtr<Counted> p(nullptr);
    EXPECT_FALSE(p);
    p.Set(nullptr);
    p.Release();
    Keeper k;
    JBStrongPtr<Keeper> q(&k);
    EXPECT_TRUE(q);
    q = nullptr;
    EXPECT_EQ(k.retains, (std::vector<uint32_t>{1}));
    EXPECT_EQ(k.releases, (std::vector<uint32_t>{0}));
}
