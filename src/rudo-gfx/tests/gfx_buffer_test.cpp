// GPU buffers with a ring of native buffers, against the recording
// interface: which ring slot each upload lands in and which one is bound,
// prefix and full uploads, rings made at creation, resizing the ring of a
// created buffer, the stored form; and the shader uniform records.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>

#include "GfxStateTestSupport.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-gfx/shaders/RUDOShaderUniform.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"

using namespace gfxtest;

namespace {

// Drives vertex buffers through the resource clerk and checks the text lines that the recording
// interface leaves behind. The usual path is to write bytes, schedule the flush, let the clerk's
// Update() do the GPU work, then Bind(); an upload happens in Update(), not at the write. Take()
// hands over the lines recorded so far, so a test that calls it before its main step sees that
// step alone. SlotOf() turns a resource name in a line back into a ring index, which lets tests
// speak of slots and not of handles. The last two tests leave the ring aside, for the Lua table
// form and for uniforms that send their values on Bind().
class GfxBufferTest : public GfxStateTest {
protected:
    // Writes n bytes of `value` from the start and schedules the flush.
    void Write(RUDOVertexBuffer& b, uint64_t n, uint8_t value) {
        // The cursor goes back to the start first, so n is also the length of the written prefix
        // that the flush has to upload.
        b.SetCursor(0);
        std::string bytes(n, static_cast<char>(value));
        b.WriteBytes(bytes.data(), n);
        b.ScheduleForGPUUpdate();
    }
    // The ring slot a recorded line names (-1 for none).
    int SlotOf(const RUDOGfxBuffer& b, const std::string& line) {
        // Slots with an empty name are skipped, because an empty string would match the end of any
        // line. Inside a line the name must stand between spaces, so it is not found within a
        // longer word; the second check is for a name that closes the line and has no space after
        // it.
        for (uint32_t i = 0; i < b.GetRingSize(); ++i) {
            const std::string r = R(b.GetRingHandle(i).Resource());
            if (!r.empty() && line.find(" " + r + " ") != std::string::npos) return static_cast<int>(i);
            if (!r.empty() && line.size() >= r.size() && line.compare(line.size() - r.size(), r.size(), r) == 0)
                return static_cast<int>(i);
        }
        return -1;
    }
};

}  // namespace

TEST_F(GfxBufferTest, RingOfThreeUploadsToZeroOneTwoZero) {
    JBStrongPtr<RUDOVertexBuffer> b(new RUDOVertexBuffer());
    // Room for 64 bytes while each pass writes 16, so a prefix upload can be told from a full one.
    b->Reserve(64);
    b->ReserveVBOs(3);
    mgr->GetResourceClerk().Update();  // GPU creation: three buffers
    EXPECT_EQ(b->GetState(), STATE_READY_TO_BIND);
    EXPECT_EQ(b->GetUsage(), static_cast<uint32_t>(RUDOGfxBuffer::BUFFER_USAGE_STREAM_DRAW));
    // Drops the lines of the creation, which would otherwise be counted with the first pass.
    Take();
    std::vector<int> uploads, binds;
    for (int i = 0; i < 4; ++i) {
        Write(*b, 16, static_cast<uint8_t>(i));
        mgr->GetResourceClerk().Update();
        b->Bind();
        for (const std::string& l : Take()) {
            if (l.rfind("BufferSubData", 0) == 0) {
                // The vectors are compared whole at the end, so each pass must give exactly one
                // upload and one bind. The first upload goes to slot 0, not 1, and the fourth
                // wraps round to 0.
                uploads.push_back(SlotOf(*b, l));
                EXPECT_NE(l.find(" 0 16 "), std::string::npos) << l;  // only the written prefix
            }
            if (l.rfind("BindBuffer", 0) == 0) binds.push_back(SlotOf(*b, l));
        }
    }
    EXPECT_EQ(uploads, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(binds, (std::vector<int>{0, 1, 2, 0}));

    // A flush with nothing written uploads nothing and keeps the bound slot.
    b->SetCursor(0);
    // With the cursor at 0 there are no bytes to send. The ring must not step on either: slot 0
    // holds the fourth upload, and moving to slot 1 would bind the older bytes of the second pass.
    b->ScheduleForGPUUpdate();
    mgr->GetResourceClerk().Update();
    b->Bind();
    Lines lines = Take();
    for (const std::string& l : lines) EXPECT_EQ(l.find("BufferSubData"), std::string::npos) << l;
    EXPECT_EQ(b->GetCurrent(), 0u);
}

TEST_F(GfxBufferTest, ReserveOnAReadyBufferMakesTheNextUploadFull) {
    JBStrongPtr<RUDOVertexBuffer> b(new RUDOVertexBuffer());
    b->Reserve(32);
    mgr->GetResourceClerk().Update();
    ASSERT_EQ(b->GetState(), STATE_READY_TO_BIND);
    // Growing from 32 to 128 bytes leaves the native buffer too small, so an update in place
    // cannot serve. The next upload has to set the storage anew.
    b->Reserve(128);
    Write(*b, 8, 7);
    mgr->GetResourceClerk().Update();
    Lines lines = Take();
    int full = 0;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("BufferSubData"), std::string::npos) << l;
        // Only 8 bytes were written, yet the size sent must be the whole 128. Looking for 128 also
        // keeps a BufferData line of the 32-byte creation out of the count.
        if (l.rfind("BufferData", 0) == 0 && l.find(" 128 ") != std::string::npos) ++full;
    }
    EXPECT_EQ(full, 1);
}

TEST_F(GfxBufferTest, RingsMadeAtCreationDependOnClientArrays) {
    JBStrongPtr<RUDOVertexBuffer> b(new RUDOVertexBuffer());
    b->Reserve(16);
    mgr->GetResourceClerk().Update();
    // Without a call to ReserveVBOs() the creation makes a ring of one with static usage; the ring
    // of three in the test above reports stream usage.
    EXPECT_EQ(b->GetRingSize(), 1u);
    EXPECT_TRUE(b->UsesRing());
    EXPECT_EQ(b->GetNativeBuffer(), nullptr);
    EXPECT_EQ(b->GetUsage(), static_cast<uint32_t>(RUDOGfxBuffer::BUFFER_USAGE_STATIC_DRAW));

    // Set before the second buffer is created, since the choice between a ring and CPU bytes shows
    // up in the clerk's Update() below.
    device->clientArrays = true;
    JBStrongPtr<RUDOVertexBuffer> c(new RUDOVertexBuffer());
    c->Reserve(16);
    Take();
    mgr->GetResourceClerk().Update();
    // The buffer still becomes ready to bind although no native buffer is allocated for it, so a
    // ring size of 0 does not mean unfinished.
    EXPECT_EQ(c->GetState(), STATE_READY_TO_BIND);
    EXPECT_EQ(c->GetRingSize(), 0u);
    EXPECT_NE(c->GetNativeBuffer(), nullptr);  // drawn from the CPU bytes
    for (const std::string& l : Take()) EXPECT_EQ(l.find("Allocate"), std::string::npos) << l;
}

TEST_F(GfxBufferTest, ResizingTheRingOfACreatedBufferMakesItAgain) {
    JBStrongPtr<RUDOVertexBuffer> b(new RUDOVertexBuffer());
    b->Reserve(16);
    b->ReserveVBOs(2);
    mgr->GetResourceClerk().Update();
    ASSERT_EQ(b->GetState(), STATE_READY_TO_BIND);
    JBGfxHandle old0 = b->GetRingHandle(0), old1 = b->GetRingHandle(1);
    // A smaller ring: the dropped native buffers are deleted, not leaked.
    b->ReserveVBOs(1);
    // Both old handles are queued, not just the one beyond the new size: the ring is made again as
    // a whole. The deletes themselves are recorded later, by Update().
    EXPECT_EQ(mgr->GetResourceClerk().GetQueuedHandleCount(), 2u);
    Write(*b, 16, 1);
    mgr->GetResourceClerk().Update();
    EXPECT_EQ(b->GetState(), STATE_READY_TO_BIND);
    ASSERT_EQ(b->GetRingSize(), 1u);
    EXPECT_TRUE(b->GetRingHandle(0));
    Lines lines = Take();
    int deletes = 0, uploads = 0;
    for (const std::string& l : lines) {
        // Each comparison adds 1 when it holds and 0 otherwise.
        deletes += l.rfind("Delete", 0) == 0;
        uploads += l.rfind("BufferData", 0) == 0 && l.find(" D") != std::string::npos;
    }
    EXPECT_EQ(deletes, 2);
    EXPECT_EQ(uploads, 1);  // the written bytes reach the new buffer
    // A larger ring of a ready buffer: every slot has a buffer afterwards.
    b->ReserveVBOs(3);
    // Nothing is written or scheduled after this resize, so Update() alone has to fill the three
    // slots.
    mgr->GetResourceClerk().Update();
    for (uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(b->GetRingHandle(i)) << i;
}

TEST_F(GfxBufferTest, ZeroVBOsIsRefusedWithoutClientArrays) {
    RUDORegisterLuaClass<RUDOVertexBuffer>();
    BeginCapture();
    // The refused call must not raise a Lua error, or Run() would not give 0; the refusal is seen
    // only in the captured log. The variable is global, so the object stays reachable for the
    // lookup below.
    ASSERT_EQ(Run("b = RUDOVertexBuffer.new(); b:reserve(8); b:reserveVBOs(2); b:reserveVBOs(0); "
                  "assert(RUDOVertexBuffer.VERTEX_BUFFER == 0x70000010 and RUDOVertexBuffer.BUFFER_USAGE_STREAM_DRAW "
                  "== 0x7000001C)"),
              0)
        << EndCapture();
    std::string log = EndCapture();
    EXPECT_NE(log.find("zero VBO is not allowed"), std::string::npos) << log;
    Eval("return b");
    RUDOVertexBuffer* b = RUDOLuaState(L).GetLuaObject<RUDOVertexBuffer>(-1, false);
    lua_pop(L, 1);
    ASSERT_NE(b, nullptr);
    // The refused 0 leaves the earlier request for 2 in place.
    EXPECT_EQ(b->GetRingSize(), 2u);
}

TEST_F(GfxBufferTest, StoredFormRoundTripsAndDeflates) {
    JBStrongPtr<RUDOVertexBuffer> b(new RUDOVertexBuffer());
    b->Reserve(300);
    b->ReserveVBOs(2);
    std::string bytes(300, 0);
    // The values wrap at 256, for example index 37 gives 259, stored as 3, so a shifted or cut
    // copy shows up in the comparison.
    for (int i = 0; i < 300; ++i) bytes[i] = static_cast<char>(i * 7);
    b->WriteBytes(bytes.data(), bytes.size());
    RUDOLuaState s(L);
    lua_newtable(L);
    JBStrongPtr<RUDOSerializer> serializer(new RUDOSerializer());
    b->SerializeOut(s, *serializer);
    lua_getfield(L, -1, "mTotalVBOs");
    EXPECT_EQ(lua_tonumber(L, -1), 2);
    // The table is at -2 here because the first value is still on the stack. Popping two leaves
    // the table on top for the reads below.
    lua_getfield(L, -2, "mSize");
    EXPECT_EQ(lua_tonumber(L, -1), 300);
    lua_pop(L, 2);

    // mData is base64 of raw-deflated bytes: checked with zlib's own
    // inflate after a plain base64 decode.
    lua_getfield(L, -1, "mData");
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    static const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string raw;
    uint32_t acc = 0;
    int bits = 0;
    for (char ch : text) {
        size_t v = abc.find(ch);
        // Characters outside the alphabet, such as padding, carry no bits and are skipped.
        if (v == std::string::npos) continue;
        acc = acc << 6 | static_cast<uint32_t>(v);
        bits += 6;
        // A byte is taken as soon as 8 bits are waiting. For example "TW" is 19 and 22, so acc is
        // 1238 with 12 bits; 4 bits stay behind and 1238 >> 4 gives 77, the letter M. Old bits
        // shifted out at the top of acc are no longer needed.
        if (bits >= 8) {
            bits -= 8;
            raw.push_back(static_cast<char>(acc >> bits & 0xFF));
        }
    }
    std::string inflated(400, 0);
    z_stream z{};
    // Negative window bits tell zlib to expect raw deflate data with no header or checksum; 15 is
    // the largest window.
    ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(inflated.data());
    z.avail_out = static_cast<uInt>(inflated.size());
    // Z_STREAM_END means the stream was complete. The output has room for 400 bytes, so a result
    // longer than 300 would be noticed in total_out.
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    inflated.resize(z.total_out);
    inflateEnd(&z);
    EXPECT_EQ(inflated, bytes);

    JBStrongPtr<RUDOVertexBuffer> c(new RUDOVertexBuffer());
    JBStrongPtr<RUDODeserializer> deserializer(new RUDODeserializer());
    // Reads the same table, which must still be on top of the stack; it is popped only afterwards.
    c->SerializeIn(s, *deserializer);
    lua_pop(L, 1);
    EXPECT_EQ(c->GetRingSize(), 2u);
    EXPECT_EQ(c->GetLength(), 300u);
    EXPECT_EQ(std::memcmp(c->GetBuffer(), bytes.data(), 300), 0);
}

TEST_F(GfxBufferTest, UniformRecordsSizeAndBind) {
    RUDOShaderUniform u;
    EXPECT_EQ(u.GetSize(), 0u);
    EXPECT_EQ(u.mLocation, -1);
    u.Init(RUDOShaderUniform::UNIFORM_TYPE_FLOAT, RUDOShaderUniform::UNIFORM_WIDTH_MATRIX_4X4, 2);
    // The size is rows times row size times count: 4 * 16 * 2 = 128 bytes, which is the 32 floats
    // below.
    u.mRows = 4;
    u.mRowSize = 16;
    EXPECT_EQ(u.GetSize(), 128u);
    float values[32];
    for (int i = 0; i < 32; ++i) values[i] = static_cast<float>(i);
    u.Bind(values);
    EXPECT_EQ(Take(), Lines{});  // no location: nothing sent
    u.mLocation = 3;
    u.Bind(values);
    Lines sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    // Location 3, width 16 and count 2 come before the values. Only the start of the line is
    // compared, so the later values are not checked here.
    EXPECT_EQ(sent[0].rfind("UniformFloat 3 0 16 2 0 1 2", 0), 0u) << sent[0];
    RUDOShaderUniform i;
    i.Init(RUDOShaderUniform::UNIFORM_TYPE_INT, 2, 1);
    i.mLocation = 4;
    const int32_t iv[2] = {7, -1};
    i.Bind(iv);
    EXPECT_EQ(Take(), Lines{"UniformInt 4 0 2 1 7 -1"});
    // The location is still valid, so it is the type alone that stops the send.
    i.mType = 5;  // neither float nor int: nothing
    i.Bind(iv);
    EXPECT_EQ(Take(), Lines{});
    RUDOLightFormatUniform l;
    EXPECT_EQ(l.mWidth, 1u);
    EXPECT_EQ(l.mRowSize, 4u);
    RUDOShaderUniformBlock block;
    EXPECT_EQ(block.mBlockIndex, -1);
    JBStrongPtr<RUDOShaderUniformFormat> f(new RUDOShaderUniformFormat());
    block.SetFormat(f);
    EXPECT_EQ(block.GetFormat(), f.Get());
}
