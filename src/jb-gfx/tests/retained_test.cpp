// The recording command interface: exact bytes for single commands, the
// result records, what it keeps alive, and a whole recording decoded by an
// independent Python reader written from the stream format.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "jb-gfx/JBGfxRetained.h"
#include "jb-stream/JBCopyOnWrite.h"
#include "testing/JBTestSupport.h"

namespace {

// Copies what has been recorded so far into a flat vector sized from the stream's length. Reading
// consumes nothing: a test can record more and call this again, and the earlier commands are still
// at the front.
std::vector<uint8_t> Bytes(JBGfxRetained& r) {
    std::vector<uint8_t> out(r.GetStream().GetLength());
    r.CopyBytes(out.data(), out.size());
    return out;
}

// Counts the events that reach it, so that a test can show that recording a command with a
// listener does not call that listener.
struct CountingListener : JBGfxListener {
    int events = 0;
    void OnGfxEvent(uint32_t, uintptr_t) override { ++events; }
};

// A shared byte block the tests can watch the count of.
struct TestBuffer : JBSharedConstBuffer {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(16, 0xAB);
    const void* GetConstBuffer() override { return bytes.data(); }
    uint64_t GetSize() override { return bytes.size(); }
};

// Each row pairs one call with the exact bytes it must leave: a 4-byte little-endian command
// number, then the arguments. Clear(7) gives 18 and then 7, both as 4 bytes. Text carries an
// 8-byte length and no terminator, so "ab" takes 4 + 8 + 2 = 14 bytes and a null comment reads as
// length 0. Calls that need a listener and get none must leave no bytes at all, not even a command
// number.
TEST(JBGfxRetainedTest, SingleCommandBytes) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; one that
        // captured would not convert.
        void (*record)(JBGfxRetained&);
        std::vector<uint8_t> bytes;
    } const cases[] = {
        {"Clear(7)", [](JBGfxRetained& r) { r.Clear(7); }, {18, 0, 0, 0, 7, 0, 0, 0}},
        {"Comment(null)", [](JBGfxRetained& r) { r.Comment(nullptr); }, {22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Comment(\"ab\")", [](JBGfxRetained& r) { r.Comment("ab"); }, {22, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'}},
        {"DepthMask(true) takes 4 bytes", [](JBGfxRetained& r) { r.DepthMask(true); }, {28, 0, 0, 0, 1, 0, 0, 0}},
        {"ColorMask booleans take 1 byte",
         [](JBGfxRetained& r) { r.ColorMask(true, false, true, false); },
         {21, 0, 0, 0, 1, 0, 1, 0}},
        {"Flush(true)", [](JBGfxRetained& r) { r.Flush(true); }, {39, 0, 0, 0, 1}},
        {"ResetState", [](JBGfxRetained& r) { r.ResetState(); }, {53, 0, 0, 0}},
        {"LineWidth(1.0)", [](JBGfxRetained& r) { r.LineWidth(1.0f); }, {46, 0, 0, 0, 0, 0, 0x80, 0x3F}},
        {"GetUniformLocation without a listener",
         [](JBGfxRetained& r) { r.GetUniformLocation(JBGfxResource::EMPTY, "x", nullptr, 0); },
         {}},
        {"ReadPixels without a listener",
         [](JBGfxRetained& r) {
             r.ReadPixels(0, 0, 1, 1, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, nullptr, 0);
         },
         {}},
        {"Event without a listener", [](JBGfxRetained& r) { r.Event(nullptr, 0, 0); }, {}},
    };
    for (const Case& c : cases) {
        // A fresh recorder for each case, so the expected bytes start at offset 0 and no case sees
        // another's commands.
        JBGfxRetained r;
        c.record(r);
        EXPECT_EQ(Bytes(r), c.bytes) << c.what;
    }
}

TEST(JBGfxRetainedTest, ArrayUniformsKeepEveryElement) {
    JBGfxRetained r;
    std::vector<float> values(32);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i);
    // 16 elements of 2 floats are 32 values, so the size is 4 (command) + 16 (four 4-byte
    // arguments) + 128 = 148 bytes. The last float, at offset 144, must be 31; a recorder that
    // stored a single element would fail on both counts.
    r.UniformFloat(5, 0, 16, 2, values.data());
    std::vector<uint8_t> bytes = Bytes(r);
    ASSERT_EQ(bytes.size(), 4u + 16u + 32u * 4u);
    float last = 0;
    std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(last, 31.0f);

    JBGfxRetained ints;
    const int32_t iv[] = {1, 2, 3, 4, 5, 6};
    // The same layout for integers: 3 elements of 2 make 6 values, 4 + 16 + 24 = 44 bytes.
    ints.UniformInt(1, 0, 3, 2, iv);
    EXPECT_EQ(Bytes(ints).size(), 4u + 16u + 6u * 4u);
}

TEST(JBGfxRetainedTest, ResultRecordsAreIndexedAndFilled) {
    JBGfxRetained r;
    CountingListener* listener = new CountingListener;
    listener->Retain();
    r.Event(listener, 9, 100);
    r.Event(listener, 10, 200);
    std::vector<uint8_t> bytes = Bytes(r);
    // Two events of 12 bytes each, with the record index at offset 8 of each command, hence bytes
    // 8 and 20 below. The user value (100, 200) is not in the stream; it is kept in the result
    // record.
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(bytes[8], 0);   // first record index
    EXPECT_EQ(bytes[20], 1);  // second record index
    ASSERT_EQ(r.GetRecordCount(), 2u);
    EXPECT_EQ(r.GetRecord(1).user, 200u);
    EXPECT_EQ(r.GetRecord(1).kind, (uint32_t)JBGFX_RESULT_NONE);

    // Results delivered back land in their record; an index past the last is ignored.
    r.OnGfxEvent(10, 1);
    // The last argument of a delivery is the record index. The record's kind follows what is
    // delivered, not the command that made it: record 0 came from an Event and still becomes a
    // uniform location here.
    r.OnUniformLocation(42, 0);
    r.OnGfxEvent(3, 7);
    EXPECT_EQ(r.GetRecord(1).kind, (uint32_t)JBGFX_RESULT_EVENT);
    EXPECT_EQ(r.GetRecord(1).event, 10u);
    EXPECT_EQ(r.GetRecord(0).kind, (uint32_t)JBGFX_RESULT_UNIFORM_LOCATION);
    EXPECT_EQ(r.GetRecord(0).uniformLocation, 42u);
    JBCopyOnWrite pixels;
    pixels.Alloc(8, (unsigned char)7);
    r.OnReadPixels(pixels, 0);
    EXPECT_EQ(r.GetRecord(0).pixels.GetBuffer(), pixels.GetBuffer());  // shared, not copied

    // Recording does not call the listener, and a dead listener reads as none.
    EXPECT_EQ(listener->events, 0);
    // The test's own Retain was the one count on the listener, so this release destroys it: the
    // records refer to it through a handle that does not keep it alive. The event count has to be
    // read before this line.
    listener->Release();
    EXPECT_EQ(r.GetRecord(0).listenerHandle->GetObject(), nullptr);
}

TEST(JBGfxRetainedTest, KeepsRecordsAndBuffersAliveUntilDestroyed) {
    TestBuffer* data = new TestBuffer;
    // A new block starts at count 0, so this makes it 1, and the recorder's own hold makes the 2
    // checked below.
    data->Retain();
    JBGfxHandle texture(new JBGfxResource(JBGFX_RESOURCE_TEXTURE, 3, JBGFX_STATUS_ALLOCATED, nullptr));
    {
        JBGfxRetained r;
        r.TexImage2D(0, JGL_PIXEL_FORMAT_RGBA8, 2, 2, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, data);
        // An upload without data is recorded but holds nothing, so the kept count stays at 1 after
        // two uploads. The bound texture is held too, as its count of 2 shows, but is not part of
        // that number.
        r.TexImage2D(0, JGL_PIXEL_FORMAT_RGBA8, 2, 2, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, nullptr);
        r.BindTexture(texture.Resource());
        EXPECT_EQ(data->GetRefCount(), 2);
        EXPECT_EQ(texture->GetRefCount(), 2);
        EXPECT_EQ(r.GetKeptCount(), 1u);
    }
    // The recorder is gone by now and has given back its holds, leaving the counts of the test's
    // own references.
    EXPECT_EQ(data->GetRefCount(), 1);
    EXPECT_EQ(texture->GetRefCount(), 1);
    data->Release();
}

TEST(JBGfxRetainedTest, CreationFunctionsRecordTheAllocation) {
    JBGfxRetained r;
    JBGfxTextureDesc desc;
    desc.width = 64;
    desc.name = "atlas";
    // The handle is usable at once, but its record is pending with a placeholder name, since
    // recording creates no native texture. The stream gets 4 bytes of command number and the
    // record's 8-byte address, 12 in all.
    JBGfxHandle handle = r.CreateTexture(desc);
    EXPECT_EQ(handle->type, (uint32_t)JBGFX_RESOURCE_TEXTURE);
    EXPECT_EQ(handle->status, (uint32_t)JBGFX_STATUS_PENDING);
    EXPECT_EQ(handle->nativeName, JBGFX_PENDING_NAME);
    ASSERT_NE(handle->Desc<JBGfxTextureDesc>(), nullptr);
    EXPECT_EQ(handle->Desc<JBGfxTextureDesc>()->width, 64u);
    EXPECT_EQ(handle->Desc<JBGfxTextureDesc>()->name, "atlas");
    std::vector<uint8_t> bytes = Bytes(r);
    ASSERT_EQ(bytes.size(), 12u);
    EXPECT_EQ(bytes[0], 2);
    uint64_t address = 0;
    std::memcpy(&address, bytes.data() + 4, 8);
    EXPECT_EQ(address, reinterpret_cast<uintptr_t>(handle.Get()));

    // Asking for the current framebuffer is itself a recorded command, so its number, 42, follows
    // the texture's 12 bytes.
    JBGfxHandle fb = r.GetCurrentFramebuffer();
    EXPECT_EQ(fb->type, (uint32_t)JBGFX_RESOURCE_FRAMEBUFFER);
    EXPECT_EQ(fb->status, (uint32_t)JBGFX_STATUS_PENDING);
    EXPECT_EQ(Bytes(r)[12], 42);
}

TEST(JBGfxRetainedTest, NotRecordedOperations) {
    JBGfxRetained r;
    EXPECT_FALSE(r.IsImmediate());
    EXPECT_FALSE(r.SetDrawState(JBGfxResource::EMPTY));
    EXPECT_FALSE(r.SetResourceState(JBGfxResource::EMPTY));
    // Error scopes leave no trace in the stream and report success, as the zero length at the end
    // confirms.
    r.BeginErrorScope();
    EXPECT_TRUE(r.ErrorScopeOK());
    EXPECT_FALSE(r.ErrorScopeFailed());
    r.EndErrorScope();
    EXPECT_EQ(r.GetStream().GetLength(), 0u);
}

// Addresses differ from run to run, so the expected text numbers records in order of first
// appearance: R0 program, R1 shader, R2 the shared empty record, R3 framebuffer. D0 is the data
// block and # marks a result record's index.
TEST(JBGfxRetainedTest, WholeRecordingDecodedByPython) {
    JBGfxRetained r;
    CountingListener* listener = new CountingListener;
    listener->Retain();
    TestBuffer* data = new TestBuffer;
    data->Retain();
    JBGfxHandle program(new JBGfxResource(JBGFX_RESOURCE_PROGRAM, 1, JBGFX_STATUS_ALLOCATED, nullptr));
    JBGfxHandle shader(new JBGfxResource(JBGFX_RESOURCE_SHADER, 2, JBGFX_STATUS_ALLOCATED, nullptr));
    JBGfxHandle fb(new JBGfxResource(JBGFX_RESOURCE_FRAMEBUFFER, 3, JBGFX_STATUS_ALLOCATED, nullptr));
    JBGfxResource& none = JBGfxResource::EMPTY;
    const char source[] = "void main () {}";
    // These values are exact in binary, so their decimal text is exact too.
    const float matrix[4] = {1.5f, -2.0f, 0.25f, 8.0f};
    const JGLEnum attachments[2] = {JGL_FRAMEBUFFER_ATTACHMENT_COLOR0, 0};

    r.ActiveTexture(3);
    r.AttachShaders(program.Resource(), shader.Resource(), none, none, none, none);
    r.BindAttribLocation(program.Resource(), 1, "uv", JGL_ATTRIBUTE_TYPE_VEC2);
    r.BindBufferRange(JGL_BUFFER_TARGET_UNIFORM, 2, none, 256, 64);
    r.BufferData(none, 16, data, 4, JGL_BUFFER_USAGE_STREAM_DRAW);
    r.BufferSubData(none, 8, 4, nullptr, 12);
    r.ClearColor(0.5f, 0.25f, 1.0f, 0.0f);
    r.CompileShader(shader.Resource(), true);
    r.DrawBuffers(fb.Resource(), attachments, 2);
    r.DrawElements(JGL_PRIM_TRIANGLES, 6, JGL_TYPE_UNSIGNED_SHORT, nullptr, 24);
    r.Event(listener, 0, 0);
    r.GetUniformLocation(program.Resource(), "transform", listener, 5);
    r.ReadPixels(1, 2, 3, 4, JGL_PIXEL_FORMAT_RGB, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 3, listener, 0);
    // The length of 4 cuts the source, so the decoded text is "void" and not the whole string.
    r.ShaderSource(shader.Resource(), source, 4);
    r.StencilFunc(JGL_STENCIL_EQUAL, -1, 0xFF);
    r.TexSubImage2D(0, 1, 2, 3, 4, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, data);
    r.UniformFloat(7, 1, 2, 2, matrix);
    r.VertexAttribPointer(2, 4, JGL_TYPE_UNSIGNED_BYTE, true, 28, nullptr, 12);
    r.Viewport(0, 0, 640, 480);

    jbtest::TempDir dir;
    std::vector<uint8_t> bytes = Bytes(r);
    ASSERT_TRUE(jbtest::WriteFileBytes(dir.file("rec.bin"), bytes));
    std::string out;
    std::string script = std::string(JB_TEST_DIR) + "/decode_recording.py";
    // The decoder's output is shown if it exits with an error, which tells where in the stream it
    // stopped making sense.
    ASSERT_EQ(jbtest::RunPython(script, {dir.file("rec.bin")}, &out), 0) << out;
    const std::string expected =
        "ActiveTexture 3\n"
        "AttachShaders R0 R1 R2 R2 R2 R2\n"
        "BindAttribLocation R0 1 \"uv\" 0x700000E0\n"
        "BindBufferRange 0x70000012 2 R2 256 64\n"
        "BufferData R2 16 D0 4 0x7000001C\n"
        "BufferSubData R2 8 4 null 12\n"
        "ClearColor 0.5 0.25 1 0\n"
        "CompileShader R1 1\n"
        "DrawBuffers R3 2 0x70000033 0\n"
        "DrawElements 0x7000008B 6 0x700000DA null 24\n"
        "Event 0 #0\n"
        "GetUniformLocation R0 \"transform\" #1\n"
        "ReadPixels 1 2 3 4 0x7000005C 0x70000076 3 #2\n"
        "ShaderSource R1 \"void\"\n"
        "StencilFunc 0x700000B2 -1 255\n"
        "TexSubImage2D 0 1 2 3 4 0x70000064 0x70000076 D0\n"
        "UniformFloat 7 1 2 2 1.5 -2 0.25 8\n"
        "VertexAttribPointer 2 4 0x700000D8 1 28 null 12\n"
        "Viewport 0 0 640 480\n";
    // Comparing the whole text also catches an extra, missing or misplaced command, not just a
    // wrong argument.
    EXPECT_EQ(out, expected);
    listener->Release();
    data->Release();
}

}  // namespace
