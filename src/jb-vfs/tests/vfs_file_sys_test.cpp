// Whole-file and directory operations: delete and copy of trees (links
// inside are not followed), copies out of archives, the merged listing.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "FakeArchive.h"
#include "VfsTestUtil.h"

using vfstest::VfsTest;

namespace {

// Uses lstat, so a link counts as existing even when its target is missing. It asks the operating
// system directly and does not see entries of mounted archives.
bool Exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// A small tree: t/a.txt, t/sub/b.txt, t/sub/deeper/c.bin, t/empty/, plus
// links to a directory and a file outside the tree.
void MakeTree(const std::string& root, const std::string& outside) {
    mkdir(outside.c_str(), 0777);
    jbtest::WriteFileText(outside + "/precious.txt", "keep me");
    mkdir(root.c_str(), 0777);
    mkdir((root + "/sub").c_str(), 0777);
    mkdir((root + "/sub/deeper").c_str(), 0777);
    mkdir((root + "/empty").c_str(), 0777);
    jbtest::WriteFileText(root + "/a.txt", "alpha");
    jbtest::WriteFileText(root + "/sub/b.txt", "beta");
    jbtest::WriteFileBytes(root + "/sub/deeper/c.bin", std::vector<uint8_t>(70000, 0xC3));
    symlink(outside.c_str(), (root + "/sub/linkdir").c_str());
    symlink((outside + "/precious.txt").c_str(), (root + "/linkfile").c_str());
    // The target is not created, so this link leads nowhere.
    symlink((root + "/nowhere").c_str(), (root + "/dangling").c_str());
}

// Lists the current working directory, since jb_dir_open takes no path; callers set that directory
// first. The set makes the comparison independent of listing order, and the suffix [d] or [f] lets
// one comparison check names and kinds together.
std::set<std::string> ListWorkingDirectory(bool withKinds = true) {
    std::set<std::string> names;
    JBVfsDirectory* d = jb_dir_open();
    while (jb_dir_read(d)) {
        std::string n = jb_dir_entry_name(d);
        if (withKinds) n += jb_dir_entry_is_dir(d) ? "[d]" : "[f]";
        names.insert(n);
    }
    jb_dir_close(d);
    return names;
}

}  // namespace

TEST_F(VfsTest, DeleteFileAndRename) {
    std::string f = tmp_.file("f.txt");
    ASSERT_TRUE(jbtest::WriteFileText(f, "x"));
    // Deleting a missing file counts as success, and so does the call on a directory below, which
    // removes nothing. A true result therefore does not prove that something was deleted.
    EXPECT_TRUE(JBFileSys::DeleteFile(tmp_.file("missing").c_str()));
    EXPECT_TRUE(JBFileSys::DeleteFile(tmp_.path().c_str()));  // a directory stays
    EXPECT_TRUE(Exists(tmp_.path()));
    // Rename refuses a directory as its source, even though the target name is free.
    EXPECT_FALSE(JBFileSys::Rename(tmp_.path().c_str(), tmp_.file("moved").c_str()));
    EXPECT_TRUE(JBFileSys::Rename(f.c_str(), tmp_.file("g.txt").c_str()));
    EXPECT_FALSE(Exists(f));
    EXPECT_TRUE(JBFileSys::DeleteFile(tmp_.file("g.txt").c_str()));
    EXPECT_FALSE(Exists(tmp_.file("g.txt")));
    // jb_remove takes files only.
    mkdir(tmp_.file("d").c_str(), 0777);
    EXPECT_EQ(jb_remove(tmp_.file("d").c_str()), -1);
    EXPECT_TRUE(Exists(tmp_.file("d")));
}

TEST_F(VfsTest, DeleteDirectoryTreeDoesNotFollowLinks) {
    std::string root = tmp_.file("t");
    std::string outside = tmp_.file("outside");
    MakeTree(root, outside);
    // Compared after each larger step, to show that walking the tree leaves the process in the
    // folder where it started.
    std::string wd = JBFileSys::GetCurrentPath();

    // With both flags off, a directory that has content is refused before anything in it is
    // removed.
    EXPECT_FALSE(JBFileSys::DeleteDirectory(root.c_str(), false, false));
    EXPECT_TRUE(Exists(root + "/a.txt"));
    // Files only: the subdirectories keep the directory.
    EXPECT_FALSE(JBFileSys::DeleteDirectory(root.c_str(), true, false));
    // The call returned false and still removed the files at the top level, so a failure can leave
    // the tree partly deleted. Links there are removed as files, including the one without a
    // target.
    EXPECT_FALSE(Exists(root + "/a.txt"));
    EXPECT_FALSE(Exists(root + "/linkfile"));
    EXPECT_FALSE(Exists(root + "/dangling"));
    EXPECT_TRUE(Exists(root + "/sub/b.txt"));
    EXPECT_EQ(JBFileSys::GetCurrentPath(), wd);

    // Finishes the tree that the previous call left behind. It still holds sub/linkdir, a link to
    // the outside folder, so following links here would delete precious.txt.
    EXPECT_TRUE(JBFileSys::DeleteDirectory(root.c_str(), true, true));
    EXPECT_FALSE(Exists(root));
    EXPECT_EQ(JBFileSys::GetCurrentPath(), wd);
    // What the links pointed to is untouched.
    EXPECT_TRUE(Exists(outside + "/precious.txt"));
    // A directory that does not exist counts as deleted.
    EXPECT_TRUE(JBFileSys::DeleteDirectory(tmp_.file("never").c_str(), true, true));
    // An empty directory goes at once, whatever the flags.
    mkdir(tmp_.file("e").c_str(), 0777);
    EXPECT_TRUE(JBFileSys::DeleteDirectory(tmp_.file("e").c_str(), false, false));
    EXPECT_FALSE(Exists(tmp_.file("e")));
}

TEST_F(VfsTest, CopyDirectoryTreeLeavesLinksOut) {
    std::string root = tmp_.file("t");
    std::string outside = tmp_.file("outside");
    MakeTree(root, outside);
    // Neither new nor new/deep exists yet, so Copy has to create the parents of the destination.
    std::string dest = tmp_.file("new/deep/copy");
    std::string wd = JBFileSys::GetCurrentPath();
    ASSERT_TRUE(JBFileSys::Copy(root.c_str(), dest.c_str()));
    EXPECT_EQ(JBFileSys::GetCurrentPath(), wd);
    EXPECT_TRUE(jbtest::ReadFileBytes(dest + "/a.txt") == jbtest::ReadFileBytes(root + "/a.txt"));
    EXPECT_TRUE(jbtest::ReadFileBytes(dest + "/sub/b.txt") == jbtest::ReadFileBytes(root + "/sub/b.txt"));
    EXPECT_TRUE(jbtest::ReadFileBytes(dest + "/sub/deeper/c.bin") == jbtest::ReadFileBytes(root + "/sub/deeper/c.bin"));
    // Directories are copied even when there is no file in them to require it.
    EXPECT_TRUE(JBFileSys::CheckPathExists((dest + "/empty").c_str()));
    // Links are left out whether they point to a directory, to a file or to nothing, and Copy
    // still reports success.
    EXPECT_FALSE(Exists(dest + "/sub/linkdir"));
    EXPECT_FALSE(Exists(dest + "/linkfile"));
    EXPECT_FALSE(Exists(dest + "/dangling"));

    // A single file, into directories that do not exist yet.
    ASSERT_TRUE(JBFileSys::Copy((root + "/a.txt").c_str(), tmp_.file("x/y/a2.txt").c_str()));
    // The 5 bytes are the text "alpha" that MakeTree wrote.
    EXPECT_EQ(jbtest::ReadFileBytes(tmp_.file("x/y/a2.txt")).size(), 5u);
    EXPECT_FALSE(JBFileSys::Copy(tmp_.file("none").c_str(), tmp_.file("n2").c_str()));
}

TEST_F(VfsTest, CopyReportsShortWrites) {
    if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::string src = tmp_.file("big.bin");
    ASSERT_TRUE(jbtest::WriteFileBytes(src, std::vector<uint8_t>(200000, 7)));
    std::string wd = JBFileSys::GetCurrentPath();
    // Opening /dev/full works, but writing to it fails for lack of space. The false result must
    // therefore come from noticing the failed write, not from a failed open.
    EXPECT_FALSE(JBFileSys::Copy(src.c_str(), "/dev/full"));
    EXPECT_EQ(JBFileSys::GetCurrentPath(), wd);
}

TEST_F(VfsTest, CopyOutOfZipArchive) {
    if (vfstest::FixtureDir().empty()) GTEST_SKIP() << "python3 zipfile fixtures unavailable";
    std::string m = tmp_.file("m");
    ASSERT_EQ(Mount(m, vfstest::FixtureDir() + "/good.zip"), 0);
    // The fixture folder also holds the plain files that the archive's entries should match, under
    // the same relative names.
    std::string expected = vfstest::FixtureDir() + "/expected/";
    ASSERT_TRUE(JBFileSys::Copy((m + "/data/big.bin").c_str(), tmp_.file("big.bin").c_str()));
    EXPECT_TRUE(jbtest::ReadFileBytes(tmp_.file("big.bin")) == jbtest::ReadFileBytes(expected + "data/big.bin"));

    // The source is the mount point itself, so the whole archive is copied out as a directory
    // tree.
    ASSERT_TRUE(JBFileSys::Copy(m.c_str(), tmp_.file("all").c_str()));
    for (const char* name : {"readme.txt", "img/icons/ff.bin", "data/over16385.bin", "a/b/c.txt", "data/empty.txt"}) {
        EXPECT_TRUE(jbtest::ReadFileBytes(tmp_.file("all/") + name) == jbtest::ReadFileBytes(expected + name)) << name;
    }
    EXPECT_TRUE(JBFileSys::CheckPathExists(tmp_.file("all/a/b").c_str()));

    // An archive with unsafe names: nothing lands outside the destination.
    std::string s = tmp_.file("s");
    ASSERT_EQ(Mount(s, vfstest::FixtureDir() + "/hostile/slip.zip"), 0);
    mkdir(tmp_.file("inner").c_str(), 0777);
    // The destination lies two levels below the temporary folder. A name that climbs one level
    // would land in inner, and one that climbs two levels in the temporary folder itself, so the
    // list below looks in both places. Copy succeeds with the unsafe entries left out.
    ASSERT_TRUE(JBFileSys::Copy(s.c_str(), tmp_.file("inner/dest").c_str()));
    EXPECT_TRUE(Exists(tmp_.file("inner/dest/safe/kept.txt")));
    EXPECT_TRUE(Exists(tmp_.file("inner/dest/abs.txt")));
    for (const char* evil :
         {"inner/evil.txt", "evil.txt", "evil2.txt", "inner/evil2.txt", "inner/dest/evil5.txt", "inner/dest/a"}) {
        EXPECT_FALSE(Exists(tmp_.file(evil))) << evil;
    }
}

TEST_F(VfsTest, ListingMergesMountPoints) {
    vfstest::RegisterFakeProvider();
    // This path need not exist on disk, because the fake provider only looks it up among the
    // declared archives.
    vfstest::DeclareFakeArchive("/fake/list", {"inside.txt", "dir/x.txt"});
    std::string base = tmp_.file("list");
    mkdir(base.c_str(), 0777);
    mkdir((base + "/real").c_str(), 0777);
    jbtest::WriteFileText(base + "/f.txt", "f");
    symlink((base + "/real").c_str(), (base + "/link").c_str());
    ASSERT_EQ(Mount(base + "/x/y", "/fake/list", "fake"), 0);  // two levels down

    ASSERT_TRUE(JBFileSys::SetWorkingDirectory(base.c_str()));
    // The mount at x/y shows up under its last part, y, while x, which is not on disk, is not
    // listed. The link to a directory is listed as a file, in line with links not being followed.
    std::set<std::string> want = {"y[d]", ".[d]", "..[d]", "f.txt[f]", "real[d]", "link[f]"};
    EXPECT_EQ(ListWorkingDirectory(), want);

    JBDirectoryItr it;
    // One iterator serves both passes: Start is called again before the directories are read.
    // Current gives null once NextFile has run out, and during the second pass it matches the name
    // just returned.
    it.Start();
    std::vector<std::string> files, dirs;
    while (const char* n = it.NextFile()) files.push_back(n);
    EXPECT_EQ(it.Current(), nullptr);
    it.Start();
    while (const char* n = it.NextDirectory()) {
        dirs.push_back(n);
        EXPECT_STREQ(it.Current(), n);
    }
    // The order of entries is not part of what is tested, so both lists are sorted before they are
    // compared.
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
    EXPECT_EQ(files, (std::vector<std::string>{"f.txt", "link"}));
    // NextDirectory leaves out "." and "..", which the plain listing above includes.
    EXPECT_EQ(dirs, (std::vector<std::string>{"real", "y"}));

    // Inside the mount only the archive answers.
    ASSERT_TRUE(JBFileSys::SetWorkingDirectory((base + "/x/y").c_str()));
    // Directory names from an archive keep their trailing slash, and there are no "." or ".."
    // entries, unlike in a listing from disk.
    EXPECT_EQ(ListWorkingDirectory(), (std::set<std::string>{"dir/[d]", "inside.txt[f]"}));

    // The mount replaced by an archive that lacks the working directory:
    // the listing is empty.
    ASSERT_TRUE(JBFileSys::SetWorkingDirectory((base + "/x/y/dir").c_str()));
    vfstest::DeclareFakeArchive("/fake/list2", {"other.txt"});
    ASSERT_EQ(Mount(base + "/x/y", "/fake/list2", "fake"), 0);
    EXPECT_TRUE(ListWorkingDirectory().empty());
    // A null handle is accepted throughout: reading reports no entry, the name is null, the kind
    // is 0 and closing does nothing.
    EXPECT_EQ(jb_dir_read(nullptr), 0);
    EXPECT_EQ(jb_dir_entry_name(nullptr), nullptr);
    EXPECT_EQ(jb_dir_entry_is_dir(nullptr), 0);
    jb_dir_close(nullptr);
}

TEST_F(VfsTest, FileSysForwarders) {
    ASSERT_TRUE(JBFileSys::SetWorkingDirectory(tmp_.path().c_str()));
    // Directory results end in a slash and file results do not. The relative names in the next
    // lines are resolved against this working directory.
    EXPECT_EQ(JBFileSys::GetCurrentPath(), tmp_.path() + "/");
    EXPECT_EQ(JBFileSys::GetAbsoluteFilePath("a/../b"), tmp_.path() + "/b");
    EXPECT_EQ(JBFileSys::GetAbsoluteDirectoryPath("a"), tmp_.path() + "/a/");
    EXPECT_EQ(JBFileSys::GetRelativePath((tmp_.path() + "/q/r").c_str()), "q/r");
    EXPECT_EQ(JBFileSys::GetPathDirectory("x/y.z"), "x/");
    JBFileSys::SetPathRef("here", tmp_.path().c_str());
    EXPECT_EQ(JBFileSys::PathToRef((tmp_.path() + "/k").c_str()), "<here>/k");
    EXPECT_EQ(JBFileSys::PathFromRef("<here>/k"), tmp_.path() + "/k");
    // An unknown reference gives an empty string, not the path unchanged.
    EXPECT_EQ(JBFileSys::PathFromRef("<nope>/k"), "");
    ASSERT_TRUE(jbtest::WriteFileText(tmp_.file("k"), "k"));
    EXPECT_TRUE(JBFileSys::CheckFileExists("<here>/k"));
    // TearDown does not clear path references, so the test removes its own before later tests run.
    JBFileSys::SetPathRef("here", nullptr);
    EXPECT_FALSE(JBFileSys::SetWorkingDirectory(tmp_.file("nothere").c_str()));
    // The file k exists but holds only the letter k, which is not an archive, so the mount fails.
    // Unmounting the same path then still reports success, although nothing was mounted there.
    EXPECT_FALSE(JBFileSys::MountVirtualDirectory(tmp_.file("mm").c_str(), tmp_.file("k").c_str()));
    EXPECT_TRUE(JBFileSys::MountVirtualDirectory(tmp_.file("mm").c_str(), nullptr));
}
