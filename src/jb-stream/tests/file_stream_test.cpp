// File streams over the virtual file system: operating-system files in each
// open mode, and entries of a zip archive (made by Python's zipfile) mounted
// into the file-name space.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "StreamTestUtil.h"
#include "jb-stream/JBDeflate.h"
#include "jb-stream/JBFileStream.h"
#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsFileSystem.h"
#include "jb-vfs/JBVfsStdio.h"
#include "testing/JBTestSupport.h"

using streamtest::RandomBytes;
using streamtest::ReadAll;
using streamtest::ToString;

namespace {

// Every mount point a test makes is kept in mounts_, because the mount table is reached through
// JBVfsFileSystem::Get() and outlives the fixture. TearDown runs before the members are destroyed,
// so the temporary directory still exists while the mounts are being undone.
class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override { jb_vfs_init(); }
    void TearDown() override {
        for (const auto& m : mounts_) JBVfsFileSystem::Get()->MountVirtual(m.c_str(), nullptr, nullptr, 0);
    }
    bool Mount(const std::string& at, const std::string& archive) {
        // The path is recorded before the mount is tried, so a mount that fails halfway is handed
        // to TearDown as well.
        mounts_.push_back(at);
        return JBFileSys::MountVirtualDirectory(at.c_str(), archive.c_str());
    }
    jbtest::TempDir tmp_;
    std::vector<std::string> mounts_;
};

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

TEST_F(FileStreamTest, ModesLengthsAndCapabilities) {
    const std::string path = tmp_.file("a.bin");
    ASSERT_TRUE(jbtest::WriteFileText(path, "0123456789"));

    JBFileStream f;
    ASSERT_TRUE(f.Open(path.c_str(), JBFileStream::READ));
    // The capability mask shows what each mode grants: 1 for reading, 2 for writing and 4 for
    // seeking. READ gives 5, WRITE gives 6 and READ_WRITE gives 7; a closed stream gives 0.
    EXPECT_EQ(5u, f.GetCaps());
    EXPECT_EQ(10u, f.GetLength());
    EXPECT_EQ("0123456789", ToString(ReadAll(f)));
    EXPECT_TRUE(f.IsAtEnd());
    EXPECT_EQ(0u, f.WriteBytes("x", 1).size);  // read-only handle
    EXPECT_EQ(4u, f.SetLength(3).code);
    f.Close();
    EXPECT_EQ(0u, f.GetCaps());
    EXPECT_EQ(0u, f.GetLength());

    ASSERT_TRUE(f.Open(path.c_str(), JBFileStream::READ_WRITE));
    EXPECT_EQ(7u, f.GetCaps());
    EXPECT_EQ(10u, f.GetLength());
    // Only two bytes follow position 8, so the four written replace "89" and then push the length
    // from 10 to 12. The length is asked before Close and must already count them.
    f.SetCursor(8);
    f.WriteBytes("ABCD", 4);
    EXPECT_EQ(12u, f.GetLength());
    f.Close();
    EXPECT_EQ("01234567ABCD", ToString(jbtest::ReadFileBytes(path)));

    // There is no SetCursor here: append mode itself has to put the bytes behind the existing 12,
    // giving 14.
    ASSERT_TRUE(f.Open(path.c_str(), JBFileStream::APPEND));
    EXPECT_EQ(12u, f.GetLength());
    f.WriteBytes("++", 2);
    EXPECT_EQ(14u, f.GetLength());
    f.Close();
    EXPECT_EQ("01234567ABCD++", ToString(jbtest::ReadFileBytes(path)));

    // Unlike READ_WRITE, this mode drops the old content at open, so the length is 0 before
    // anything is written.
    ASSERT_TRUE(f.Open(path.c_str(), JBFileStream::READ_WRITE_NEW));
    EXPECT_EQ(0u, f.GetLength());
    EXPECT_EQ(7u, f.GetCaps());
    f.Close();
    EXPECT_EQ(0u, jbtest::ReadFileBytes(path).size());

    ASSERT_TRUE(f.Open(path.c_str(), JBFileStream::WRITE));
    EXPECT_EQ(6u, f.GetCaps());
    EXPECT_EQ(3u, f.Print("%03d", 7).size);
    f.Close();
    EXPECT_EQ("007", ToString(jbtest::ReadFileBytes(path)));
}

TEST_F(FileStreamTest, AffirmModeCreatesDirectoriesOrKeepsContent) {
    const std::string path = tmp_.file("x/y/z/new.txt");
    JBFileStream f;
    // None of x, y and z exists yet, so the open has to create the whole chain before it can
    // create the file.
    ASSERT_TRUE(f.Open(path.c_str(), JBFileStream::READ_WRITE_AFFIRM));
    EXPECT_TRUE(IsDirectory(tmp_.file("x/y/z")));
    EXPECT_EQ(0u, f.GetLength());
    f.WriteBytes("kept", 4);
    f.Close();
    // The same mode on an existing file must keep its content; this is where it differs from
    // READ_WRITE_NEW.
    ASSERT_TRUE(f.Open(path.c_str(), JBFileStream::READ_WRITE_AFFIRM));
    EXPECT_EQ(4u, f.GetLength());
    EXPECT_EQ("kept", ToString(ReadAll(f)));
    f.Close();

    // READ_WRITE_NEW creates directories too.
    ASSERT_TRUE(f.OpenWrite(tmp_.file("p/q/w.bin").c_str()));
    f.Close();
    EXPECT_TRUE(IsDirectory(tmp_.file("p/q")));
}

TEST_F(FileStreamTest, OpenFailures) {
    JBFileStream f;
    EXPECT_FALSE(f.Open(nullptr, JBFileStream::READ));
    EXPECT_FALSE(f.Open("", JBFileStream::READ));
    EXPECT_FALSE(f.Open(tmp_.file("a").c_str(), 6));
    EXPECT_FALSE(f.OpenRead(tmp_.file("missing.bin").c_str()));
    EXPECT_FALSE(f.OpenRead(tmp_.path().c_str()));  // a directory
    // A directory that cannot be made: a file stands in its way.
    ASSERT_TRUE(jbtest::WriteFileText(tmp_.file("blocker"), "f"));
    EXPECT_FALSE(f.Open(tmp_.file("blocker/sub/file").c_str(), JBFileStream::READ_WRITE_NEW));
    // One object went through all the refused opens above, so these checks also show that a failed
    // open leaves no handle, length or capability behind.
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(0u, f.GetLength());
    EXPECT_EQ(0u, f.GetCaps());
    // Every operation on a closed stream answers harmlessly.
    char c;
    EXPECT_EQ(0u, f.ReadBytes(&c, 1).size);
    EXPECT_EQ(0u, f.WriteBytes(&c, 1).size);
    // Even position 0 is refused on a closed stream, so a caller cannot take a successful
    // SetCursor for granted.
    EXPECT_NE(0u, f.SetCursor(0));
    f.Flush();
}

TEST_F(FileStreamTest, RandomAccessOnAFileMatchesAForwardRead) {
    auto data = RandomBytes(20000, 71);
    const std::string path = tmp_.file("r.bin");
    ASSERT_TRUE(jbtest::WriteFileBytes(path, data));
    JBFileStream f;
    ASSERT_TRUE(f.OpenRead(path.c_str()));
    ASSERT_EQ(data, ReadAll(f, 999));
    // The random access check takes over the stream that was just read to its end, so it also
    // covers seeking back from there.
    streamtest::CheckRandomAccess(f, data, 4096, 72);
}

TEST_F(FileStreamTest, EntriesOfAMountedZipArchive) {
    JBTEST_REQUIRE_PYTHON("zipfile");
    // Compressible text goes into the deflated entry and random noise into the stored one, so both
    // storage methods are read with content that suits them.
    auto data = streamtest::TextLikeBytes(30000, 73);
    auto noise = RandomBytes(9000, 74);
    ASSERT_TRUE(jbtest::WriteFileBytes(tmp_.file("deflated.bin"), data));
    ASSERT_TRUE(jbtest::WriteFileBytes(tmp_.file("stored.bin"), noise));
    const std::string zipPath = tmp_.file("pack.zip");
    const char* code = R"PY(
import sys, zipfile
src, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w") as z:
    z.write(src + "/deflated.bin", "dir/deflated.bin", compress_type=zipfile.ZIP_DEFLATED)
    z.write(src + "/stored.bin", "stored.bin", compress_type=zipfile.ZIP_STORED)
)PY";
    // The script gets the source directory as argv[1] and the archive path as argv[2], and must
    // exit with 0.
    ASSERT_EQ(0, jbtest::RunPythonCode(code, {tmp_.path(), zipPath}));

    const std::string at = tmp_.file("mnt");
    ASSERT_TRUE(Mount(at, zipPath));
    struct Entry {
        std::string name;
        // The entry only points at the vectors above, which outlive the loop.
        const std::vector<uint8_t>* bytes;
    };
    for (const Entry& e : {Entry{"dir/deflated.bin", &data}, Entry{"stored.bin", &noise}}) {
        JBFileStream f;
        ASSERT_TRUE(f.OpenRead((at + "/" + e.name).c_str())) << e.name;
        // Entries are seekable too, the deflated one included, and the length checked below is
        // that of the unpacked bytes.
        EXPECT_EQ(5u, f.GetCaps());
        EXPECT_EQ(e.bytes->size(), f.GetLength()) << e.name;
        ASSERT_EQ(*e.bytes, ReadAll(f, 1500)) << e.name;
        streamtest::CheckRandomAccess(f, *e.bytes, 2048, 75, 120);
    }
    // Nothing can be written inside the archive.
    JBFileStream w;
    // Either refusal is accepted: the open may fail, or it may succeed and the write then deliver
    // no byte. The && keeps WriteBytes from running after a failed open.
    EXPECT_FALSE(w.OpenWrite((at + "/dir/new.bin").c_str()) && w.WriteBytes("x", 1).size == 1);
}

TEST_F(FileStreamTest, DeflateReaderOverAFileStream) {
    auto data = streamtest::TextLikeBytes(25000, 76);
    JBLeanArray<unsigned char> packed;
    ASSERT_EQ(Z_OK, JBDeflate::CompressBuffer(data.data(), data.size(), packed, 9));
    const std::string path = tmp_.file("d.raw");
    ASSERT_TRUE(jbtest::WriteFileBytes(path, std::vector<uint8_t>(packed.data, packed.data + packed.size)));
    JBFileStream f;
    ASSERT_TRUE(f.OpenRead(path.c_str()));
    // The reader is given a pointer to f, so it is declared after f and destroyed before it.
    JBDeflateReader r;
    ASSERT_EQ(0u, r.Open(&f));
    // Positions here count unpacked bytes, although the file underneath holds the packed ones.
    streamtest::CheckRandomAccess(r, data, JBDeflateReader::PAGE_SIZE, 77, 80);
}
