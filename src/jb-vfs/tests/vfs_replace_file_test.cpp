// Whole files written beside their destination and renamed over it: the new
// content in place on success; on every failure the old file byte for byte,
// no temporary file left and the reason answered; temporary files of writers
// that are gone removed by the next save.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VfsTestUtil.h"
#include "jb-vfs/JBVfsReplaceFile.h"

using vfstest::VfsTest;

namespace {

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    JBVfsDirectory* d = jb_dir_open_path(folder.c_str());
    while (d && jb_dir_read(d)) {
        const std::string name = jb_dir_entry_name(d);
        if (name != "." && name != "..") names.push_back(name);
    }
    if (d) jb_dir_close(d);
    return names;
}

std::string Text(const std::string& path) {
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

class ReplaceFileTest : public VfsTest {};

TEST_F(ReplaceFileTest, ANewFileReplacesTheOldOneWholeKeepingItsMode) {
    const std::string file = tmp_.file("save.txt");
    ASSERT_TRUE(jbtest::WriteFileText(file, "old content, longer than the new"));
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    std::string reason, path;
    ASSERT_TRUE(jb_replace_file(file.c_str(), "new", 3, &reason, &path)) << reason;
    EXPECT_EQ(Text(file), "new");
    EXPECT_EQ(path, file);
    EXPECT_EQ(reason, "");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(tmp_.path()), std::vector<std::string>{"save.txt"});
    // A link stays a link: the file it leads to is replaced.
    ASSERT_EQ(symlink(file.c_str(), tmp_.file("link").c_str()), 0);
    ASSERT_TRUE(jb_replace_file(tmp_.file("link").c_str(), "through", 7, &reason)) << reason;
    struct stat link;
    ASSERT_EQ(lstat(tmp_.file("link").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(Text(file), "through");
    ASSERT_EQ(unlink(tmp_.file("link").c_str()), 0);
    // Missing folders are made; a relative path counts from the working folder.
    ASSERT_EQ(jb_chdir(tmp_.path().c_str()), 0);
    ASSERT_TRUE(jb_replace_file("deep/er/slot.bin", "x", 1, &reason)) << reason;
    EXPECT_EQ(Text(tmp_.file("deep/er/slot.bin")), "x");
}

// Each failure leaves the old file as it was and nothing beside it.
TEST_F(ReplaceFileTest, AFailureKeepsTheOldFileAndSaysWhy) {
    ASSERT_TRUE(jbtest::WriteFileText(tmp_.file("old.txt"), "the last good save"));
    ASSERT_EQ(mkdir(tmp_.file("folder").c_str(), 0777), 0);
    ASSERT_TRUE(jbtest::WriteFileText(tmp_.file("blocker"), "a file where a folder should be"));
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"a folder of that name", tmp_.file("folder"), "a folder of that name is there"},
        {"a folder path", tmp_.file("folder") + "/", "the name is a folder's"},
        {"a file where a folder should be", tmp_.file("blocker/old.txt"), "making the temporary file: Not a directory"},
        {"no name", "", "no file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reason;
        EXPECT_FALSE(jb_replace_file(c.path.c_str(), "new", 3, &reason));
        EXPECT_EQ(reason, c.reason);
    }
    JBVfsFileReplacer noted;
    ASSERT_TRUE(noted.Begin(tmp_.file("old.txt").c_str()));
    EXPECT_TRUE(noted.Write("new", 3));
    noted.NoteFailure("reading the source", EIO);
    EXPECT_FALSE(noted.Commit());
    EXPECT_EQ(noted.GetReason(), "reading the source: Input/output error");
    EXPECT_EQ(Text(tmp_.file("old.txt")), "the last good save");
    std::vector<std::string> names = Names(tmp_.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"blocker", "folder", "old.txt"}));
}

// A write past the file-size limit fails as one onto a full disk does: in a
// child with RLIMIT_FSIZE (SIGXFSZ ignored, so write answers EFBIG).
TEST_F(ReplaceFileTest, ADiskTooSmallForTheNewFileKeepsTheOldOne) {
    const std::string file = tmp_.file("state.bin");
    const std::string old(100000, 'o');
    ASSERT_TRUE(jbtest::WriteFileText(file, old));
    const std::string reasonFile = tmp_.file("reason.txt");
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string big(2 << 20, 'n');
        std::string reason;
        const bool ok = jb_replace_file(file.c_str(), big.data(), big.size(), &reason);
        FILE* out = fopen(reasonFile.c_str(), "w");
        if (out) fputs(reason.c_str(), out), fclose(out);
        _exit(ok ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save answered true";
    EXPECT_EQ(Text(reasonFile), "writing: File too large");
    EXPECT_TRUE(Text(file) == old) << "the old file changed";
    std::vector<std::string> names = Names(tmp_.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"reason.txt", "state.bin"}));
}

TEST_F(ReplaceFileTest, ASaveRemovesTheTemporaryFilesOfWritersThatAreGone) {
    const std::string file = tmp_.file("slot");
    // A process that has ended: its id is free until reused.
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string mine = ".slot." + std::to_string(getpid()) + ".7.tmp";
    const std::string orphan = ".slot." + std::to_string(gone) + ".3.tmp";
    const std::string otherFile = ".slot.5." + std::to_string(gone) + ".1.tmp";  // the file "slot.5"'s
    for (const std::string& name : {mine, orphan, otherFile}) ASSERT_TRUE(jbtest::WriteFileText(tmp_.file(name), "x"));
    std::string reason;
    ASSERT_TRUE(jb_replace_file(file.c_str(), "saved", 5, &reason)) << reason;
    std::vector<std::string> names = Names(tmp_.path());
    std::sort(names.begin(), names.end());
    std::vector<std::string> want = {otherFile, mine, "slot"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names, want);
}

TEST_F(ReplaceFileTest, AFileInAMountedArchiveIsRefused) {
    if (vfstest::FixtureDir().empty()) GTEST_SKIP() << "no zip fixtures (Python)";
    ASSERT_EQ(Mount(tmp_.file("mnt"), vfstest::FixtureDir() + "/good.zip"), 0);
    std::string reason, path;
    EXPECT_FALSE(jb_replace_file(tmp_.file("mnt/new.txt").c_str(), "x", 1, &reason, &path));
    EXPECT_EQ(reason, "it lies inside a mounted archive, which is read only");
    EXPECT_EQ(path, tmp_.file("mnt/new.txt"));
}

TEST_F(ReplaceFileTest, TheSameFailureAgainIsCountedNotRepeated) {
    vfstest::Logged().clear();
    for (int i = 0; i < 3; ++i) jb_report_save_failure("Thing.save", "/a/b", "writing: No space left on device");
    jb_report_save_failure("Thing.save", "/a/c", "writing: No space left on device");
    jb_report_save_failure("Thing.save", "/a/c", "writing: No space left on device");
    jb_report_save_success("/a/b");  // another file's: the count goes on
    ASSERT_EQ(vfstest::Logged().size(), 3u);
    EXPECT_EQ(vfstest::Logged()[0], "Thing.save: Cannot save /a/b: writing: No space left on device\n");
    EXPECT_EQ(vfstest::Logged()[1], "(the save failure above happened 2 more times)\n");
    EXPECT_EQ(vfstest::Logged()[2], "Thing.save: Cannot save /a/c: writing: No space left on device\n");
    // The file saved at last: the count is told, and a later failure of it is
    // a line again.
    jb_report_save_success("/a/c");
    jb_report_save_failure("Thing.save", "/a/c", "writing: No space left on device");
    ASSERT_EQ(vfstest::Logged().size(), 5u);
    EXPECT_EQ(vfstest::Logged()[3], "(the save failure above happened 1 more time)\n");
    EXPECT_EQ(vfstest::Logged()[4], "Thing.save: Cannot save /a/c: writing: No space left on device\n");
}

}  // namespace
