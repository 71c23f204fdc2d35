// HMG files: the engine's writer read by a Python reader (struct + lz4), a
// Python-written file read by the engine, and files whose sizes lie.
#include <gtest/gtest.h>

#include "rudo-image/RUDOHmg.h"
#include "rudo-image/tests/ImageTestSupport.h"

namespace {

using imagetest::ImageContextTest;

// A repeatable pattern: each byte is i * 7 XOR i / 8, cut to 8 bits, so byte 9 is 63 ^ 1 = 62. The
// size_t cast comes first so that the whole product is computed in size_t.
std::vector<uint8_t> HmgPixels(int32_t w, int32_t h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((i * 7) ^ (i >> 3));
    return px;
}

// A reader written from the file layout: prints p, q, width, height and
// whether the pixels equal the given raw file.
const char* kPythonReader =
    "import struct,sys,lz4.block\n"
    "d=open(sys.argv[1],'rb').read(); raw=open(sys.argv[2],'rb').read()\n"
    "assert d[:3]==b'PGF'; p=d[3]; total=struct.unpack('<I',d[4:8])[0]; assert total==len(d)\n"
    "c,w,h=struct.unpack('<iii',d[8+p:20+p]); bpp,acc,q,flag=d[20+p:24+p]\n"
    "px=lz4.block.decompress(d[24+p+q:24+p+q+c],uncompressed_size=w*h*4)\n"
    "print(p,q,w,h,bpp,acc,flag,int(px==raw))\n";

TEST_F(ImageContextTest, HmgWrittenFileReadsInPython) {
    JBTEST_REQUIRE_PYTHON("lz4");
    std::vector<uint8_t> px = HmgPixels(2, 2);
    std::string path = dir.file("a.hmg"), raw = dir.file("a.raw");
    ASSERT_EQ(HMGWriteFile(path.c_str(), px.data(), 2, 2), HMG_OK);
    // The same 16 bytes go out uncompressed, for the script to compare with what it unpacks.
    ASSERT_TRUE(jbtest::WriteFileBytes(raw, px));
    std::string out;
    ASSERT_EQ(jbtest::RunPythonCode(kPythonReader, {path, raw}, &out), 0) << out;
    int p, q, w, h, bpp, acc, flag, same;
    // All eight numbers must parse before any is checked, since the variables start uninitialised.
    ASSERT_EQ(sscanf(out.c_str(), "%d %d %d %d %d %d %d %d", &p, &q, &w, &h, &bpp, &acc, &flag, &same), 8) << out;
    // p and q are the lengths of two filler runs: p bytes sit before the block size, width and
    // height, and q bytes before the LZ4 block. Any length from 1 to 4 passes.
    EXPECT_GE(p, 1);
    EXPECT_LE(p, 4);
    EXPECT_GE(q, 1);
    EXPECT_LE(q, 4);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(bpp, 32);
    EXPECT_EQ(acc, 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(same, 1);

    // The same path and pixels give the same file.
    std::vector<uint8_t> first = jbtest::ReadFileBytes(path);
    ASSERT_EQ(HMGWriteFile(path.c_str(), px.data(), 2, 2), HMG_OK);
    EXPECT_EQ(jbtest::ReadFileBytes(path), first);

    // The memory writer decodes to the same pixels.
    std::vector<uint8_t> buffer(HMGGetMaxFileSize(2, 2));
    size_t written = 0;
    ASSERT_EQ(HMGWriteMemory(px.data(), 2, 2, buffer.data(), buffer.size(), &written), HMG_OK);
    // The buffer was sized for the largest possible file. It is cut to the bytes written because
    // the size stored in the header must equal the length loaded.
    buffer.resize(written);
    RUDOImage image;
    ASSERT_TRUE(imagetest::LoadBytes(image, buffer));
    EXPECT_EQ(imagetest::Rows(image, 2, 2, 4), px);

    // 0 x 0 cannot be written.
    EXPECT_EQ(HMGWriteFile(dir.file("z.hmg").c_str(), px.data(), 0, 0), HMG_NO_BOUND);
}

TEST_F(ImageContextTest, PythonWrittenHmgLoadsAndPremultiplies) {
    JBTEST_REQUIRE_PYTHON("lz4");
    std::string path = dir.file("py.hmg");
    // Builds a file with fixed fillers, p = 2 and q = 3, so the block starts at 24 + 2 + 3 = 29
    // and the stored total is 29 plus its length. store_size=False leaves out the length prefix
    // that lz4 would otherwise put before the block. The first pixel is half-transparent red, for
    // the alpha check below.
    ASSERT_EQ(
        jbtest::RunPythonCode("import struct,sys,lz4.block\n"
                              "w,h=3,2\npx=bytes([255,0,0,128]+[i%256 for i in range(4,w*h*4)])\n"
                              "blk=lz4.block.compress(px,store_size=False)\n"
                              "p,q=2,3\nbody=struct.pack('<iiiBBBB',len(blk),w,h,32,1,q,0)\n"
                              "d=b'PGF'+bytes([p])+struct.pack('<I',24+p+q+len(blk))+b'\\x11'*p+body+b'\\x22'*q+blk\n"
                              "open(sys.argv[1],'wb').write(d)\n",
                              {path}),
        0);
    RUDOImage image;
    ASSERT_TRUE(image.Load(path.c_str(), 0));
    EXPECT_EQ(image.GetWidth(), 3u);
    EXPECT_EQ(image.GetHeight(), 2u);
    EXPECT_EQ(image.GetColorFormat(), JBColorFormat::RGBA_8888);
    EXPECT_EQ(image.GetColor(0, 0), JBColor::PackRGBA(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(128)));
    ASSERT_TRUE(image.Load(path.c_str(), RUDOImage::PREMULTIPLY_ALPHA));
    // Red becomes 255 * (128 + 1) >> 8 = 32895 >> 8 = 128, while alpha stays 128.
    EXPECT_EQ(image.GetColor(0, 0), JBColor::PackRGBA(uint8_t(128), uint8_t(0), uint8_t(0), uint8_t(128)));
    // POW_TWO keeps the rows at the image's pitch.
    ASSERT_TRUE(image.Load(path.c_str(), RUDOImage::POW_TWO));
    // Only the width grows, from 3 to 4; a height of 2 is already a power of two.
    EXPECT_EQ(image.GetWidth(), 4u);
    EXPECT_EQ(image.GetHeight(), 2u);
    RUDOImage plain;
    ASSERT_TRUE(plain.Load(path.c_str(), 0));
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(image.GetColor(x, y), plain.GetColor(x, y));
    // Column 3 is the added padding and reads as zero.
    EXPECT_EQ(image.GetColor(3, 0), 0u);
}

// Sizes that lie end with a code and no pixels.
TEST_F(ImageContextTest, HmgSizesThatLie) {
    std::vector<uint8_t> px = HmgPixels(4, 4);
    std::vector<uint8_t> file(HMGGetMaxFileSize(4, 4));
    size_t written = 0;
    ASSERT_EQ(HMGWriteMemory(px.data(), 4, 4, file.data(), file.size(), &written), HMG_OK);
    file.resize(written);
    // The length of the first filler, which shifts every later header field: the block size is at
    // 8 + p, the width at 12 + p, the height at 16 + p and the second filler's length at 22 + p.
    const uint32_t p = file[3];
    // Overwrites four bytes in little-endian order, as the header stores its numbers: 65535
    // becomes FF FF 00 00.
    auto put = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
    };
    // Each case makes one edit to a valid 4 x 4 file and names the code expected from the HMG
    // reader. A height of 5, for instance, asks for 80 bytes from a block that holds 64.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> edit;
        int32_t code;
    } cases[] = {
        {"stored size one larger", [&](std::vector<uint8_t>& f) { put(f, 4, uint32_t(f.size() + 1)); }, HMG_BAD_SIZE},
        {"truncated", [&](std::vector<uint8_t>& f) { f.resize(f.size() - 3); }, HMG_BAD_SIZE},
        {"bad magic", [&](std::vector<uint8_t>& f) { f[1] = 'X'; }, HMG_BAD_MAGIC},
        {"65535 x 65535",
         [&](std::vector<uint8_t>& f) {
             // These sizes ask for 65535 * 65535 * 4 = 17179344900 bytes, more than 32 bits can
             // count, and must already be refused at the header.
             put(f, 12 + p, 65535);
             put(f, 16 + p, 65535);
         },
         HMG_BAD_HEADER},
        {"negative width", [&](std::vector<uint8_t>& f) { put(f, 12 + p, uint32_t(-4)); }, HMG_BAD_HEADER},
        {"block past the end", [&](std::vector<uint8_t>& f) { put(f, 8 + p, 100000); }, HMG_BAD_HEADER},
        {"more pixels than the block holds", [&](std::vector<uint8_t>& f) { put(f, 16 + p, 5); },
         HMG_DECOMPRESS_FAILED},
        {"corrupt block",
         [&](std::vector<uint8_t>& f) {
             // f[22 + p] is the second filler's length, so this hits the first byte of the block.
             // In LZ4 the two FF bytes announce at least 15 + 255 = 270 literals, far more than
             // the 64 bytes of pixels.
             f[24 + p + f[22 + p]] = 0xFF;
             f[25 + p + f[22 + p]] = 0xFF;
         },
         HMG_DECOMPRESS_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy each time, so that edits do not add up and p stays right.
        std::vector<uint8_t> bad = file;
        c.edit(bad);
        RUDOImage image;
        EXPECT_FALSE(imagetest::LoadBytes(image, bad));
        EXPECT_FALSE(image.IsOK());
        EXPECT_EQ(image.GetWidth(), 0u);
        // The bad magic case is left out here: its header no longer leads the registry to the HMG
        // reader, so the last code would not belong to this load.
        if (bad[0] == 'P' && bad[1] == 'G') EXPECT_EQ(RUDOImageFormatHmg::GetLastCode(), c.code);
        int32_t w = 0, h = 0;
        std::vector<uint8_t> out(64);
        // The decoder is also called directly, without the registry, with room for the 64 bytes of
        // the true image; here any code but HMG_OK will do.
        EXPECT_NE(HMGDecode(out.data(), out.size(), bad.data(), bad.size(), &w, &h), HMG_OK);
    }
    // "write" with "hmg" is refused: the plug-in does not write.
    RUDOImage image;
    image.Init(2, 2, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    JBByteStream sink(file.data(), file.size(), 0);
    EXPECT_FALSE(image.Write(sink, "hmg"));
}

}  // namespace
