// Copy-on-write streams over shared byte blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "StreamTestUtil.h"
#include "jb-stream/JBCopyOnWrite.h"

using streamtest::ReadAll;
using streamtest::ToString;

namespace {

// Puts the cursor back afterwards, so a test can look at the contents between two steps without
// changing what it later asserts about the cursor.
std::string Contents(JBCopyOnWrite& s) {
    const uint64_t cursor = s.GetCursor();
    s.SetCursor(0);
    std::string text = ToString(ReadAll(s));
    s.SetCursor(cursor);
    return text;
}

}  // namespace

TEST(CopyOnWrite, AllocVariants) {
    JBCopyOnWrite a;
    // A zero-sized Alloc leaves the stream without a block: writes take nothing and even
    // SetLength(0) fails. The capabilities stay 7 all the same, so they do not tell whether there
    // is storage.
    EXPECT_EQ(nullptr, a.Alloc(0));
    EXPECT_EQ(nullptr, a.GetBuffer());
    EXPECT_EQ(0u, a.GetLength());
    EXPECT_EQ(0u, a.WriteBytes("abc", 3).size);
    EXPECT_EQ(1u, a.SetLength(0).code);
    EXPECT_EQ(7u, a.GetCaps());

    // The casts choose the overload: an unsigned char is a fill value, a const void pointer is a
    // source to copy from.
    ASSERT_NE(nullptr, a.Alloc(5, static_cast<unsigned char>('z')));
    EXPECT_EQ("zzzzz", Contents(a));
    ASSERT_NE(nullptr, a.Alloc(3, static_cast<const void*>("abc")));
    EXPECT_EQ("abc", Contents(a));
    EXPECT_EQ(0u, a.GetCursor());
    // Re-allocating from this stream's own bytes.
    ASSERT_NE(nullptr, a.Alloc(2, a.GetBuffer()));
    EXPECT_EQ("ab", Contents(a));
    // Reserve raises the length along with the capacity, here from 2 to 8.
    a.Reserve(8);
    EXPECT_EQ(8u, a.GetLength());
    EXPECT_EQ(8u, a.GetCapacity());
}

TEST(CopyOnWrite, WriteThroughOneSharerLeavesTheOtherUnchanged) {
    JBCopyOnWrite a;
    a.Alloc(6, static_cast<const void*>("abcdef"));
    a.SetCursor(2);
    // The copy shares the block but has a cursor of its own, which starts at the position of `a`.
    JBCopyOnWrite b(a);
    EXPECT_EQ(a.GetSharedBuffer(), b.GetSharedBuffer());
    EXPECT_EQ(2u, b.GetCursor());
    EXPECT_TRUE(a.IsShared());
    EXPECT_EQ(2u, b.WriteBytes("XY", 2).size);
    EXPECT_NE(a.GetSharedBuffer(), b.GetSharedBuffer());
    // Once `b` has moved to its clone, `a` is the only user of the old block and counts as
    // unshared again.
    EXPECT_FALSE(a.IsShared());
    EXPECT_EQ("abcdef", Contents(a));
    EXPECT_EQ("abXYef", Contents(b));
    // The clone keeps the full capacity of the block and not just its length, so room to grow is
    // not lost by writing.
    EXPECT_EQ(a.GetCapacity(), b.GetCapacity());
}

TEST(CopyOnWrite, WriteAtTheEndOfASharedBlockClonesFirst) {
    JBCopyOnWrite a;
    a.Alloc(10);
    a.SetLength(4);  // shrink: length 4, capacity 10
    memcpy(a.GetBufferMutable(), "wxyz", 4);
    JBCopyOnWrite b;
    b = a;
    // Position 4 lies behind everything `a` can see, but within the shared capacity. The write
    // must clone even so, because `a` has to keep its length of 4.
    b.SetCursor(4);
    EXPECT_EQ(3u, b.WriteBytes("123", 3).size);
    EXPECT_EQ(4u, a.GetLength());
    EXPECT_EQ("wxyz", Contents(a));
    EXPECT_EQ("wxyz123", Contents(b));
    // Only what fits between the cursor and the capacity is written.
    EXPECT_EQ(3u, b.WriteBytes("4567890", 7).size);
    EXPECT_EQ(10u, b.GetLength());
    EXPECT_EQ(0u, b.WriteBytes("!", 1).size);
}

TEST(CopyOnWrite, LengthOnlyShrinksAndCursorRules) {
    JBCopyOnWrite a;
    a.Alloc(6, static_cast<const void*>("abcdef"));
    // Asking for more than the current length is not an error; the result's size gives the length
    // that is really in force.
    JBStreamResult r = a.SetLength(100);
    EXPECT_EQ(0u, r.code);
    EXPECT_EQ(6u, r.size);
    EXPECT_EQ(6u, a.GetLength());
    EXPECT_EQ(0u, a.SetCursor(6));
    EXPECT_TRUE(a.IsAtEnd());
    // The cursor may stand on the length, here 6, but not beyond it.
    EXPECT_EQ(1u, a.SetCursor(7));
    JBCopyOnWrite b(a);
    r = b.SetLength(3);
    EXPECT_EQ(3u, r.size);
    EXPECT_EQ(3u, b.GetCursor());
    EXPECT_EQ("abc", Contents(b));
    EXPECT_EQ("abcdef", Contents(a));  // shrinking a shared block clones too
}

TEST(CopyOnWrite, AssignAndFree) {
    JBCopyOnWrite a;
    a.Alloc(4, static_cast<const void*>("abcd"));
    JBCopyOnWrite b(a);
    // This raw pointer holds no reference. It stays valid because `a` keeps the block to the end
    // of the test.
    JBCopyOnWriteBuffer* block = a.GetSharedBuffer();
    EXPECT_EQ(2, block->GetRefCount());
    a.SetCursor(3);
    b.Assign(a);  // the same block: only the cursor is taken
    EXPECT_EQ(block, b.GetSharedBuffer());
    EXPECT_EQ(2, block->GetRefCount());
    EXPECT_EQ(3u, b.GetCursor());
    // Assigning a stream to itself must not drop its own reference to the block.
    b.Assign(b);
    EXPECT_EQ(3u, b.GetCursor());
    b.Free();
    EXPECT_EQ(1, block->GetRefCount());
    EXPECT_EQ(0u, b.GetCursor());
    EXPECT_EQ(nullptr, b.GetBuffer());
    void* mutableBytes = a.GetBufferMutable();  // private again: no clone
    EXPECT_EQ(block->data, mutableBytes);
}

TEST(CopyOnWrite, SharedAcrossThreadsEachWriterGetsItsOwnBlock) {
    JBCopyOnWrite original;
    original.Alloc(4096, static_cast<unsigned char>(7));
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so no lock is needed. The elements are int because
    // vector<bool> packs its flags together, and neighbouring writes would then race.
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // All threads copy and drop the same block at once, which puts its reference count
                // under contention.
                JBCopyOnWrite mine(original);
                std::vector<uint8_t> bytes(100, uint8_t(t + 1));
                mine.SetCursor(t * 100);
                mine.WriteBytes(bytes.data(), bytes.size());
                // Thread 1 fills bytes 100 to 199 with 2 and expects a 7 at 200. Were the block
                // still shared, thread 2 could have put a 3 there.
                const auto* p = static_cast<const uint8_t*>(mine.GetBuffer());
                ok[t] += p[t * 100] == t + 1 && p[(t + 1) * 100 % 4096] == 7;
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(50, ok[t]);
    const auto* p = static_cast<const uint8_t*>(original.GetBuffer());
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(7, p[i]);
    // Each copy has died with its loop round, so only the reference of `original` may be left.
    EXPECT_EQ(1, original.GetSharedBuffer()->GetRefCount());
}
