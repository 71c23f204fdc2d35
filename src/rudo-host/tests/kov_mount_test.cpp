// Packed archives as mounts: archives written by the independent Python
// writer of the packed-archive tests, read through the stdio layer.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "driver_support.h"
#include "jb-vfs/JBVfsFileSystem.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-host/KESPKOVArchive.h"
#include "testing/JBTestSupport.h"

namespace {

std::string OracleScript() { return jbtest::SourceRoot() + "/src/jb-kov/tests/kov_oracle.py"; }

// Each byte becomes two lowercase digits, high half first, so "bad" gives "626164". The loop
// variable is unsigned because a negative char would shift to a negative index into the digit
// table.
std::string Hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

// Each test gets its own temporary directory with a freshly packed pack.kov, so a test may mount
// or unmount it without affecting the next.
class KovMount : public ::testing::Test {
protected:
    void SetUp() override {
        JBTEST_REQUIRE_PYTHON("lz4 zstandard");
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so a tree without
        // the writer script reports a skip, not a failure.
        if (jbtest::ReadFileBytes(OracleScript()).empty()) GTEST_SKIP() << "no packed-archive writer";
        jb_vfs_init();
        KESPKOVRegisterArchiveProvider();
        big.assign(300000, 'x');
        // The i / 13 term moves the pattern on by one letter every 13 bytes, so it repeats after
        // 169 bytes, not after 26. Index 0 gives 'a', and index 13 gives (91 + 1) % 26 = 14, 'o'.
        // A read that lands 26 bytes off therefore shows up as wrong text.
        for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
        ASSERT_TRUE(jbtest::WriteFileText(dir.file("big.txt"), big));
        // Twelve entries: eight that the mount must show and four whose names must be refused (two
        // that climb out with "..", one with a backslash, one with a drive letter). The four
        // backslashes shrink twice, to two in the JSON text and to one in the entry name. The
        // large file is passed by path under "src" instead of as hex digits.
        std::string manifest =
            std::string("{\"entries\": [") + "{\"path\": \"scripts/main.lua\", \"kind\": 0, \"hex\": \"" +
            Hex("print('from kov')") + "\"}," + "{\"path\": \"sub/deeper/file.txt\", \"kind\": 1, \"hex\": \"" +
            Hex("lz4 content here") + "\"}," + "{\"path\": \"only/dirs/\", \"kind\": 0, \"hex\": \"\"}," +
            "{\"path\": \"empty.bin\", \"kind\": 0, \"hex\": \"\"}," +
            "{\"path\": \"failed.lz4\", \"kind\": 1, \"hex\": \"\", \"stored\": 0}," +
            "{\"path\": \"sub/Case.txt\", \"kind\": 0, \"hex\": \"" + Hex("upper") + "\"}," +
            "{\"path\": \"sub/case.txt\", \"kind\": 0, \"hex\": \"" + Hex("lower") + "\"}," +
            "{\"path\": \"../escape.lua\", \"kind\": 0, \"hex\": \"" + Hex("bad") + "\"}," +
            "{\"path\": \"sub/../../up.lua\", \"kind\": 0, \"hex\": \"" + Hex("bad") + "\"}," +
            "{\"path\": \"back\\\\slash.lua\", \"kind\": 0, \"hex\": \"" + Hex("bad") + "\"}," +
            "{\"path\": \"C:/drive.lua\", \"kind\": 0, \"hex\": \"" + Hex("bad") + "\"}," +
            "{\"path\": \"big/zstd.txt\", \"kind\": 2, \"src\": \"" + dir.file("big.txt") + "\"}" + "]}";
        ASSERT_TRUE(jbtest::WriteFileText(dir.file("manifest.json"), manifest));
        ASSERT_EQ(jbtest::RunPython(OracleScript(), {"pack", dir.file("pack.kov"), dir.file("manifest.json")}), 0);
    }

    // Reads a whole file through the stdio layer. A failed open gives "<no file>", which keeps a
    // missing file apart from an empty one, whose result is "". The 300000 bytes of the large file
    // need at least 74 rounds of the 4096-byte buffer.
    std::string ReadVirtual(const std::string& path) {
        JBVfsFile* f = jb_fopen(path.c_str(), "rb");
        if (!f) return "<no file>";
        std::string out;
        char chunk[4096];
        size_t n;
        while ((n = jb_fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
        jb_fclose(f);
        return out;
    }

    jbtest::TempDir dir;
    // Kept after SetUp because the tests compare the decompressed bytes with it.
    std::string big;
};

// Walks the tree depth first. Directory names carry their own trailing slash, so joining prefix
// and name is enough: "sub/" + "deeper/" + "file.txt". Directories are inserted themselves, or one
// without files would leave no trace in the result; the root is not inserted.
void CollectNames(JBVfsArchiveDirEntry* d, const std::string& prefix, std::set<std::string>& out) {
    for (JBVfsArchiveFileEntry* f = d->firstFile; f; f = f->next) out.insert(prefix + f->name);
    for (JBVfsArchiveDirEntry* c = d->firstChild; c; c = c->next) {
        out.insert(prefix + c->name);
        CollectNames(c, prefix + c->name, out);
    }
}

}  // namespace

TEST_F(KovMount, TreeListsEveryDirectoryAndLeavesOutUnsafeNames) {
    KESPKOVArchiveProvider provider;
    // Opened through the provider directly, with no mount involved, so the test holds the archive
    // itself and deletes it at the end.
    JBVfsArchive* archive = provider.Open(dir.file("pack.kov").c_str(), 0);
    ASSERT_NE(archive, nullptr);
    std::set<std::string> names;
    CollectNames(archive->GetRoot(), "", names);
    // Parents such as "scripts/", "sub/" and "only/" have no entry of their own in the manifest;
    // the tree has to derive them from the paths below them.
    std::set<std::string> expected = {
        "scripts/",  "scripts/main.lua", "sub/",         "sub/deeper/", "sub/deeper/file.txt", "only/", "only/dirs/",
        "empty.bin", "failed.lz4", "sub/Case.txt",     "sub/case.txt", "big/",        "big/zstd.txt"};
    EXPECT_EQ(names, expected);
    // The four are ../escape.lua, sub/../../up.lua, back\slash.lua and C:/drive.lua.
    EXPECT_EQ(static_cast<KESPKOVArchive*>(archive)->GetSkippedCount(), 4u);
    // A directory lookup uses the path up to its last slash and ignores case, so both spellings
    // must give the same entry pointer. "a/b" asks for a directory "a/" that does not exist, while
    // "" and "/" have no directory part and mean the root.
    EXPECT_EQ(archive->FindDirectory("sub/deeper/whatever"), archive->FindDirectory("SUB/Deeper/"));
    EXPECT_EQ(archive->FindDirectory("a/b"), nullptr);
    EXPECT_EQ(archive->FindDirectory(""), archive->GetRoot());
    EXPECT_EQ(archive->FindDirectory("/"), archive->GetRoot());
    EXPECT_NE(archive->FindFile("sub/deeper/file.txt"), nullptr);
    EXPECT_EQ(archive->FindFile("sub/deeper/FILE.txt"), nullptr) << "file lookups keep case";
    EXPECT_EQ(archive->FindFile("../escape.lua"), nullptr) << "unsafe entries are no files of the mount";
    EXPECT_EQ(archive->OpenStream("../escape.lua"), nullptr);
    EXPECT_NE(archive->FindFile("empty.bin"), nullptr);
    JBVfsArchiveStream* empty = archive->OpenStream("empty.bin");
    EXPECT_NE(empty, nullptr) << "an empty file opens as empty";
    delete empty;
    EXPECT_NE(archive->FindFile("failed.lz4"), nullptr);
    // The refusal prints a message, captured here only to keep it out of the test output; the test
    // of the stdio layer checks its text.
    testing::internal::CaptureStdout();
    EXPECT_EQ(archive->OpenStream("failed.lz4"), nullptr) << "a failed compression is listed but not opened";
    testing::internal::GetCapturedStdout();
    delete archive;
}

TEST_F(KovMount, MountedFilesReadThroughTheStdioLayer) {
    // No directory of this name is created on disk; it exists only as a mount point.
    std::string mount = dir.file("mnt");
    ASSERT_EQ(jb_mount_virtual(mount.c_str(), dir.file("pack.kov").c_str()), 0);
    EXPECT_EQ(ReadVirtual(mount + "/scripts/main.lua"), "print('from kov')");
    EXPECT_EQ(ReadVirtual(mount + "/sub/deeper/file.txt"), "lz4 content here");
    // Opening looks the whole entry path up exactly, directories included.
    EXPECT_EQ(ReadVirtual(mount + "/SUB/deeper/file.txt"), "<no file>");
    EXPECT_EQ(ReadVirtual(mount + "/sub/Case.txt"), "upper");
    EXPECT_EQ(ReadVirtual(mount + "/sub/case.txt"), "lower");
    EXPECT_EQ(ReadVirtual(mount + "/big/zstd.txt"), big);

    JBVfsFile* f = jb_fopen((mount + "/big/zstd.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // A fresh handle jumps deep into the compressed entry without having read what comes before.
    // Four bytes from 200000 must then leave the position at 200004.
    EXPECT_EQ(jb_fseek(f, 200000, 0), 0);
    char b[4];
    ASSERT_EQ(jb_fread(b, 1, 4, f), 4u);
    EXPECT_EQ(std::string(b, 4), big.substr(200000, 4));
    EXPECT_EQ(jb_ftell(f), 200004);
    jb_ungetc(b[3], f);
    // The read returns the pushed-back character as an int, hence the comparison as unsigned char.
    EXPECT_EQ(jb_fgetc(f), static_cast<unsigned char>(b[3]));
    jb_fclose(f);

    JBVfsStat st;
    // Asked for without the trailing slash that the entry name has in the archive.
    ASSERT_EQ(jb_stat((mount + "/only/dirs").c_str(), &st), 0);
    EXPECT_TRUE(st.exists && st.isDirectory);
    EXPECT_EQ(ReadVirtual(mount + "/empty.bin"), "");
    // Listed but not openable: the refusal says why, and the error code is
    // not "No such file or directory".
    JBVfsFile* failed = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(jb_fopen_s(&failed, (mount + "/failed.lz4").c_str(), "rb"), ENODATA);
    EXPECT_NE(
        testing::internal::GetCapturedStdout().find("failed.lz4 of " + dir.file("pack.kov") + " has no stored bytes"),
        std::string::npos);
    EXPECT_EQ(failed, nullptr);
    // Nothing can answer this path either way: with ".." resolved it names an escape.lua beside
    // the mount that no one wrote, and taken literally it names an entry the archive left out.
    EXPECT_EQ(jb_fopen((mount + "/../escape.lua").c_str(), "rb"), nullptr);
}

TEST_F(KovMount, SystemPackageAsPackedArchiveStartsTheScript) {
    std::string manifest = std::string("{\"entries\": [{\"path\": \"main_package.lua\", \"kind\": 1, \"hex\": \"") +
                           Hex("print('kov package started')") + "\"}]}";
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("sys.json"), manifest));
    // The archive is written as _system.g, so the test passes only if a packed archive also mounts
    // under a name without the .kov ending.
    ASSERT_EQ(jbtest::RunPython(OracleScript(), {"pack", dir.file("_system.g"), dir.file("sys.json")}), 0);
    // The mount command has to come before the run command, whose script path lies inside the
    // mount.
    DriverRun r = RunDriver(dir.path(), {"mount", "_system", "_system.g", "run", "_system/main_package.lua"});
    EXPECT_TRUE(r.Has("RESULT mount 0")) << r.out;
    EXPECT_TRUE(r.Has("kov package started")) << r.out;
}

// Files and listings opened through a mount keep the packed archive alive:
// replacing or removing the mount under them neither frees what they read
// (AddressSanitizer would stop here) nor changes what they deliver. Covers a
// chunked zstd entry (own handle, reader's entry row), a whole LZ4 entry, a
// listing inside the archive and a listing of the mount points themselves.
TEST_F(KovMount, OpenFilesAndListingsOutliveTheirMount) {
    std::string mount = dir.file("mnt");
    ASSERT_EQ(jb_mount_virtual(mount.c_str(), dir.file("pack.kov").c_str()), 0);
    JBVfsFile* zstd = jb_fopen((mount + "/big/zstd.txt").c_str(), "rb");
    JBVfsFile* lz4 = jb_fopen((mount + "/sub/deeper/file.txt").c_str(), "rb");
    ASSERT_NE(zstd, nullptr);
    ASSERT_NE(lz4, nullptr);
    // Sized for the whole file up front: 1000 bytes are read before the mount goes and the other
    // 299000 after it, into the same buffer, so a gap or repeat at the seam breaks the comparison.
    std::string got(big.size(), '\0');
    ASSERT_EQ(jb_fread(&got[0], 1, 1000, zstd), 1000u);

    // jb_dir_open takes no path and lists the working directory, so the test changes directory
    // before each listing. The old directory is put back at the end for the tests that follow.
    std::string saved = JBVfsFileSystem::Get()->GetWorkingDirectory();
    ASSERT_EQ(jb_chdir((mount + "/sub").c_str()), 0);
    JBVfsDirectory* inside = jb_dir_open();
    ASSERT_EQ(jb_chdir(dir.path().c_str()), 0);
    JBVfsDirectory* mounts = jb_dir_open();

    // Another archive over the same directory, then no mount at all.
    ASSERT_EQ(jb_mount_virtual(mount.c_str(), dir.file("pack.kov").c_str()), 0);
    // A null archive removes the mount. The failing open that follows proves it is gone, so the
    // reads after it can only be served by what the open handles kept.
    ASSERT_EQ(jb_mount_virtual(mount.c_str(), nullptr), 0);
    EXPECT_EQ(jb_fopen((mount + "/big/zstd.txt").c_str(), "rb"), nullptr);

    ASSERT_EQ(jb_fread(&got[1000], 1, big.size() - 1000, zstd), big.size() - 1000);
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 300000
    // characters.
    EXPECT_TRUE(got == big);
    ASSERT_EQ(jb_fseek(zstd, 10, 0), 0) << "a rewind reopens the frame on the kept archive";
    char back[8];
    ASSERT_EQ(jb_fread(back, 1, 8, zstd), 8u);
    EXPECT_EQ(std::string(back, 8), big.substr(10, 8));
    char small[64];
    // This handle has not been read before, so its very first read comes after the mount was
    // removed.
    size_t n = jb_fread(small, 1, sizeof small, lz4);
    EXPECT_EQ(std::string(small, n), "lz4 content here");

    std::set<std::string> names;
    while (jb_dir_read(inside)) names.insert(jb_dir_entry_name(inside));
    // Names are relative to the listed directory, and directories inside the archive keep their
    // slash.
    EXPECT_EQ(names, (std::set<std::string>{"deeper/", "Case.txt", "case.txt"}));
    bool sawMount = false;
    while (jb_dir_read(mounts)) sawMount |= std::string(jb_dir_entry_name(mounts)) == "mnt";
    EXPECT_TRUE(sawMount) << "the listing shows the mount points there were when it opened";
    jb_dir_close(inside);
    jb_dir_close(mounts);
    jb_fclose(zstd);
    jb_fclose(lz4);
    jb_chdir(saved.c_str());
}
