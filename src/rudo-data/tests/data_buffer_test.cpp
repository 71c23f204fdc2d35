/*
 * Checks data buffers, the streams that read and write memory, and the parser of stream format
 * texts. The buffer tests put content in, transform or save it in place, and compare the bytes
 * left behind, on failure as well as on success. Python serves as the independent side: it writes
 * the compressed files that are loaded and verifies what the buffer encodes. Buffers and streams
 * live in Held, which keeps one reference until the end of its scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-data/RUDOStreams.h"
#include "rudo-data/tests/HeldObject.h"
#include "testing/JBTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Built from the whole range rather than from a C string, so zero bytes inside the content survive
// the comparison.
std::string S(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The temporary directory is a member, so each test starts with its own and cannot see files
// another one wrote.
class DataBufferTest : public ::testing::Test {
protected:
    void SetUp() override { jb_vfs_init(); }
    jbtest::TempDir dir;
};

// Python writes the compressed forms; the buffer must read them back.
std::string PythonCompress(const std::string& path, const std::string& text, const std::string& kind) {
    std::string out;
    // The three arguments arrive as argv[1] to argv[3]. Any kind other than raw or zlib yields
    // gzip; raw uses window bits -15, which means no header or trailer.
    jbtest::RunPythonCode(
        "import sys,zlib,gzip\n"
        "path,text,kind=sys.argv[1],sys.argv[2].encode(),sys.argv[3]\n"
        "if kind=='raw':\n"
        "  c=zlib.compressobj(9,zlib.DEFLATED,-15); d=c.compress(text)+c.flush()\n"
        "elif kind=='zlib': d=zlib.compress(text)\n"
        "else: d=gzip.compress(text)\n"
        "open(path,'wb').write(d)\n",
        {path, text, kind}, &out);
    return out;
}

TEST_F(DataBufferTest, LoadWithEveryInflationMode) {
    JBTEST_REQUIRE_PYTHON("zlib gzip");
    // The text is 2000 + 7 + 3000 = 5007 bytes of mostly repeated letters, so its compressed form
    // is much shorter and the two cannot be mistaken for each other below.
    const std::string text = std::string(2000, 'a') + "payload" + std::string(3000, 'b');
    PythonCompress(dir.file("DATA.GZ"), text, "raw");
    PythonCompress(dir.file("real.gz"), text, "gzip");
    PythonCompress(dir.file("data.txt"), text, "raw");
    PythonCompress(dir.file("wrapped.bin"), text, "zlib");

    // The result and the content are judged apart: ok is what Load returns, inflated says whether
    // the buffer should hold the text or the file's own bytes. The last case needs both, since
    // Load fails there and yet the bytes read stay in the buffer.
    struct Case {
        const char* file;
        uint32_t mode;
        int32_t windowBits;
        bool ok;
        bool inflated;
    };
    const Case cases[] = {
        {"DATA.GZ", RUDODataBuffer::INFLATE_ON_EXT, -15, true, true},  // raw deflate named .gz
        {"real.gz", RUDODataBuffer::INFLATE_ON_EXT, -15, true, true},  // a real gzip file
        {"real.gz", 3, -15, true, true},                               // other modes act as INFLATE_ON_EXT
        {"data.txt", RUDODataBuffer::INFLATE_ON_EXT, -15, true, false},
        {"data.txt", RUDODataBuffer::FORCE_INFLATE, -15, true, true},
        {"data.txt", RUDODataBuffer::NO_INFLATE, -15, true, false},
        {"wrapped.bin", RUDODataBuffer::FORCE_INFLATE, 15, true, true},
        {"wrapped.bin", RUDODataBuffer::FORCE_INFLATE, -15, false, false},  // wrong window bits: kept as read
    };
    for (const Case& c : cases) {
        // A new buffer for each case, so content left by the one before cannot make a failed load
        // look right.
        Held<RUDODataBuffer> buffer;
        const std::string path = dir.file(c.file);
        EXPECT_EQ(buffer->Load(path.c_str(), c.mode, c.windowBits), c.ok) << c.file << " " << c.mode;
        if (c.inflated) {
            EXPECT_EQ(S(buffer->GetBytes()), text) << c.file;
        } else {
            EXPECT_EQ(buffer->GetBytes(), jbtest::ReadFileBytes(path)) << c.file;
        }
    }
}

TEST_F(DataBufferTest, MissingFileKeepsTheContent) {
    Held<RUDODataBuffer> buffer;
    // Seeds the buffer from memory; both failing loads below must return before they touch these
    // four bytes.
    buffer->Load("keep", 4);
    EXPECT_FALSE(buffer->Load(dir.file("missing.bin").c_str()));
    EXPECT_FALSE(buffer->Load(""));
    EXPECT_EQ(S(buffer->GetBytes()), "keep");
}

TEST_F(DataBufferTest, SaveCreatesDirectoriesAndReplacesTheFile) {
    Held<RUDODataBuffer> buffer;
    const std::string path = dir.file("a/b/out.bin");
    // The old content is 11 bytes and the new one 3, so a save that wrote over the file without
    // shortening it would leave a visible tail.
    jbtest::RunCommand("mkdir -p " + jbtest::ShellQuote(dir.file("a/b")) + " && printf 'old old old' > " +
                       jbtest::ShellQuote(path));
    buffer->Load("new", 3);
    EXPECT_TRUE(buffer->Save(path.c_str()));
    EXPECT_EQ(S(jbtest::ReadFileBytes(path)), "new");
    EXPECT_TRUE(buffer->Save(dir.file("c/d/e.bin").c_str()));
    EXPECT_EQ(S(jbtest::ReadFileBytes(dir.file("c/d/e.bin"))), "new");
    // A directory in the way of the file cannot be opened.
    EXPECT_FALSE(buffer->Save(dir.file("a").c_str()));
}

TEST_F(DataBufferTest, TransformsAgreeWithPython) {
    JBTEST_REQUIRE_PYTHON("base64 binascii zlib");
    // The length 4 is needed because the literal starts with a zero byte, at which a plain C
    // string would end.
    const std::string input = std::string("\x00\x01\xfe\xff", 4) + "some text that repeats, some text that repeats";
    Held<RUDODataBuffer> buffer;
    buffer->Load(input.data(), input.size());
    ASSERT_TRUE(buffer->Base64Encode());
    const std::string b64 = S(buffer->GetBytes());
    // Every transform replaces the buffer's content, so the input is loaded afresh before the next
    // one.
    buffer->Load(input.data(), input.size());
    ASSERT_TRUE(buffer->HexEncode());
    const std::string hex = S(buffer->GetBytes());
    buffer->Load(input.data(), input.size());
    ASSERT_TRUE(buffer->Deflate(9, -15));
    // Deflated bytes may contain zeros, which a command-line argument cannot carry, so they travel
    // as hex. The encoding is done in a second buffer because the first must keep the deflated
    // bytes for the Inflate further down.
    const std::string deflatedHex = [&] {
        Held<RUDODataBuffer> copy;
        Bytes d = buffer->GetBytes();
        copy->Load(d.data(), d.size());
        copy->HexEncode();
        return S(copy->GetBytes());
    }();

    std::string out;
    // Python gets its input back from our hex, then checks base64 against it. A wrong hex text
    // would give a different input and fail there, because the base64 was made from the real one.
    // The deflated data is only decompressed and compared, as two compressors may rightly produce
    // different bytes.
    ASSERT_EQ(jbtest::RunPythonCode("import sys,base64,binascii,zlib\n"
                                    "inp=binascii.unhexlify(sys.argv[1])\n"
                                    "ok=base64.b64encode(inp).decode()==sys.argv[2]\n"
                                    "ok=ok and binascii.hexlify(inp).decode()==sys.argv[3]\n"
                                    "ok=ok and zlib.decompress(binascii.unhexlify(sys.argv[4]),-15)==inp\n"
                                    "print('OK' if ok else 'MISMATCH')\n",
                                    {hex, b64, hex, deflatedHex}, &out),
              0);
    EXPECT_EQ(out, "OK\n");

    // And back.
    ASSERT_TRUE(buffer->Inflate(-15));
    EXPECT_EQ(S(buffer->GetBytes()), input);
    buffer->Load(b64.data(), b64.size());
    ASSERT_TRUE(buffer->Base64Decode());
    EXPECT_EQ(S(buffer->GetBytes()), input);
    buffer->Load(hex.data(), hex.size());
    ASSERT_TRUE(buffer->HexDecode());
    EXPECT_EQ(S(buffer->GetBytes()), input);
}

TEST_F(DataBufferTest, DataThatDoesNotInflateIsKept) {
    Held<RUDODataBuffer> buffer;
    const std::string junk = "this is not deflate data at all";
    buffer->Load(junk.data(), junk.size());
    EXPECT_FALSE(buffer->Inflate(-15));
    EXPECT_EQ(S(buffer->GetBytes()), junk);
    // Truncated deflate data is refused too.
    buffer->Load(std::string(5000, 'z').data(), 5000);
    buffer->Deflate(9, -15);
    Bytes d = buffer->GetBytes();
    // Half of a valid stream has a good beginning but no end, so inflation may produce output
    // before it fails; the buffer must still hold the compressed half.
    d.resize(d.size() / 2);
    buffer->Load(d.data(), d.size());
    EXPECT_FALSE(buffer->Inflate(-15));
    EXPECT_EQ(buffer->GetBytes(), d);
    // An empty buffer stays empty through raw deflate and inflate; a zlib
    // stream of nothing keeps its header and trailer, and inflates back.
    buffer->Clear();
    EXPECT_TRUE(buffer->Deflate(9, -15));
    EXPECT_EQ(buffer->GetSize(), 0u);
    EXPECT_TRUE(buffer->Inflate(-15));
    EXPECT_EQ(buffer->GetSize(), 0u);
    EXPECT_TRUE(buffer->Deflate(9, 15));
    EXPECT_GT(buffer->GetSize(), 0u);
    EXPECT_TRUE(buffer->Inflate(15));
    EXPECT_EQ(buffer->GetSize(), 0u);
}

TEST_F(DataBufferTest, AStreamOpenOnTheBufferFollowsItsBytes) {
    Held<RUDODataBuffer> buffer;
    buffer->Load("abcdefgh", 8);
    Held<RUDODataBufferStream> stream;
    ASSERT_TRUE(stream->Open(buffer.p));
    EXPECT_EQ(stream->GetLength(), 8u);
    // Position 6 is valid in 8 bytes but lies beyond the 2 loaded next, so the cursor has to be
    // pulled back to 2.
    stream->SetCursor(6);
    // The opening thread may still change the buffer (the lock is re-entrant):
    // the stream then works on the new bytes, never on the freed block.
    buffer->Load("xy", 2);
    EXPECT_EQ(stream->GetLength(), 2u);
    EXPECT_EQ(stream->GetCursor(), 2u);
    stream->SetCursor(0);
    EXPECT_EQ(stream->WriteBytes("Q", 1).size, 1u);
    // Growing from 2 to 100 bytes shows that the stream takes over the new size too: position 99
    // becomes reachable, with room for one byte.
    buffer->Load(std::string(100, 'm').data(), 100);
    stream->SetCursor(99);
    EXPECT_EQ(stream->WriteBytes("ZZ", 2).size, 1u);  // only what fits
    stream->Close();
    // The written byte is found in the buffer itself, since the stream works on the buffer's
    // memory and has no copy to write back.
    Bytes b = buffer->GetBytes();
    EXPECT_EQ(b.size(), 100u);
    EXPECT_EQ(b[99], 'Z');
    // After close the stream is not a view any more.
    buffer->Load("12", 2);
    EXPECT_EQ(stream->GetLength(), 0u);
}

TEST_F(DataBufferTest, ByteAndMemoryStreams) {
    Held<RUDOByteStream> bytes;
    ASSERT_TRUE(bytes->Open("abc", 3));
    EXPECT_EQ(bytes->GetLength(), 3u);
    EXPECT_EQ(bytes->WriteBytes("12345", 5).size, 3u);
    // SetCursor returns 0 on success. Position 4 is refused here because the length is 3.
    EXPECT_NE(bytes->SetCursor(4), 0u);
    ASSERT_TRUE(bytes->Open(16));
    EXPECT_EQ(bytes->GetLength(), 0u);
    // The limit is the length, not the capacity: 4 is refused in an empty block of 16 bytes and
    // accepted once 4 bytes have been written.
    EXPECT_NE(bytes->SetCursor(4), 0u);
    bytes->WriteBytes("1234", 4);
    EXPECT_EQ(bytes->SetCursor(4), 0u);
    // A refused open still closes the old block first, which is why the capacity drops from 16 to
    // 0.
    EXPECT_FALSE(bytes->Open(0));
    EXPECT_EQ(bytes->GetCaps(), 0u);

    Held<RUDOMemStream> mem;
    // A memory stream can be written without a call to Open. The refused Open(0, 0) that follows
    // still empties it, as clearing comes before the chunk size check.
    mem->WriteBytes("hello", 5);
    EXPECT_EQ(mem->GetLength(), 5u);
    EXPECT_FALSE(mem->Open(0, 0));
    EXPECT_EQ(mem->GetLength(), 0u);
    EXPECT_TRUE(mem->Open(100, 16));
    EXPECT_EQ(mem->GetChunkSize(), 16u);
}

TEST(StreamFormat, TokensOfTheFormatGrammar) {
    using K = RUDOStreamFormat::Kind;
    struct Case {
        const char* format;
        std::vector<K> kinds;
    };
    // A width without a letter counts as signed, so "16" gives S16. A sign letter without a width
    // gives nothing by itself: "s" yields no token, "usu32" only U32 and "ud" only DOUBLE. Commas,
    // spaces and unknown letters such as "x" are passed over.
    const Case cases[] = {
        {"u8,u16", {K::U8, K::U16}},
        {"u8s16", {K::U8, K::S16}},
        {"u16,,, s8", {K::U16, K::S8}},
        {"16", {K::S16}},
        {"x", {}},
        {"s", {}},
        {"", {}},
        {"usu32", {K::U32}},
        {"ud", {K::DOUBLE}},
        {"f,d,s32,u32", {K::FLOAT, K::DOUBLE, K::S32, K::U32}},
        {"1", {K::S16}},    // the width's second digit is never the end
        {"u1f", {K::U16}},  // the character after "1" is taken unseen
        {"s8 u8", {K::S8, K::U8}},
    };
    for (const Case& c : cases) {
        // Next moves this pointer forward through the text, so each case needs its own, set to the
        // start.
        const char* p = c.format;
        std::vector<K> got;
        K kind;
        while (RUDOStreamFormat::Next(p, kind)) got.push_back(kind);
        EXPECT_EQ(got, c.kinds) << c.format;
    }
    EXPECT_EQ(RUDOStreamFormat::Width(K::S8), 1u);
    EXPECT_EQ(RUDOStreamFormat::Width(K::U16), 2u);
    EXPECT_EQ(RUDOStreamFormat::Width(K::FLOAT), 4u);
    EXPECT_EQ(RUDOStreamFormat::Width(K::DOUBLE), 8u);
}

}  // namespace
