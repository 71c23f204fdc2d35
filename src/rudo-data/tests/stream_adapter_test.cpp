/*
 * Drives a stream adapter over a memory stream with a base64 writer, a deflate writer and a ring,
 * and once with nothing open. The tests write through the adapter, then look at the returned sizes
 * and codes, at the target's reference count or at the bytes that reached the target.
 */
#include <gtest/gtest.h>

#include <string>

#include "jb-stream/JBBase64.h"
#include "jb-stream/JBDeflate.h"
#include "jb-stream/JBRingAdapter.h"
#include "rudo-data/RUDOStreamAdapter.h"
#include "rudo-data/RUDOStreams.h"
#include "rudo-data/tests/HeldObject.h"

namespace {

// Rewinds before reading, so the stream's cursor is moved by the call.
std::string Content(RUDOMemStream* m) {
    std::string s(m->GetLength(), '\0');
    m->SetCursor(0);
    if (!s.empty()) m->ReadBytes(&s[0], s.size());
    return s;
}

TEST(StreamAdapter, WithNothingOpenWritesAndReadsFail) {
    Held<RUDOStreamAdapter> adapter;
    JBStreamResult w = adapter->WriteBytes("0123456789", 10);
    EXPECT_EQ(w.size, 0u);
    EXPECT_EQ(w.code, JB_STREAM_ERROR);
    char buf[5];
    JBStreamResult r = adapter->ReadBytes(buf, 5);
    EXPECT_EQ(r.size, 0u);
    EXPECT_NE(r.code, 0u);
    adapter->Close();  // nothing open: nothing happens
}

TEST(StreamAdapter, Base64WriterFlushesOnCloseAndTheTargetIsHeldWhileOpen) {
    Held<RUDOStreamAdapter> adapter;
    RUDOMemStream* target = new RUDOMemStream;  // only the adapter holds it
    ASSERT_TRUE(adapter->Open(new JBBase64Writer, target));
    EXPECT_EQ(target->GetRefCount(), 2);  // the Lua-side hold and the native one
    // Two bytes do not fill a three-byte base64 group, so they wait until Close pads them to YWI=.
    adapter->WriteBytes("ab", 2);
    EXPECT_EQ(target->GetLength(), 0u);
    // This extra hold keeps the target alive once Close has dropped the adapter's two.
    target->Retain();
    adapter->Close();
    EXPECT_EQ(Content(target), "YWI=");
    EXPECT_EQ(target->GetRefCount(), 1);        // the adapter let go
    EXPECT_NE(adapter->GetAdapter(), nullptr);  // the closed adapter object stays
    target->Release();
}

TEST(StreamAdapter, ARefusedOpenLeavesTheStreamClosed) {
    Held<RUDOStreamAdapter> adapter;
    Held<RUDOMemStream> target;
    JBDeflateWriter* writer = new JBDeflateWriter;
    writer->SetLevel(42);  // zlib refuses it
    EXPECT_FALSE(adapter->Open(writer, target.p));
    EXPECT_EQ(adapter->GetTargetStream(), nullptr);
    EXPECT_EQ(adapter->WriteBytes("x", 1).size, 0u);  // not open: the write fails
    EXPECT_EQ(target->GetLength(), 0u);
}

TEST(StreamAdapter, RingOverAMemoryStream) {
    Held<RUDOStreamAdapter> adapter;
    Held<RUDOMemStream> target;
    target->WriteBytes("....", 4);
    target->SetCursor(0);
    ASSERT_TRUE(adapter->Open(new JBRingAdapter, target.p));
    adapter->SetLength(4);
    // With a ring of 4, abcd fills it and ef goes round over ab, which leaves the cursor at 6 - 4
    // = 2.
    EXPECT_EQ(adapter->WriteBytes("abcdef", 6).size, 6u);
    EXPECT_EQ(adapter->GetCursor(), 2u);
    EXPECT_EQ(Content(target.p), "efcd");
}

}  // namespace
