// Path rules, path references, the mount prefix rule, mount precedence and
// the working directory.
#include <sys/stat.h>
#include <unistd.h>

#include "FakeArchive.h"
#include "VfsTestUtil.h"

using vfstest::VfsTest;

namespace {

// Every call goes through the one static Get(), so a mount, a path reference or a working
// directory set by one statement is what the following statements meet. The order of lines within
// a test therefore matters.
JBVfsFileSystem* FS() { return JBVfsFileSystem::Get(); }

// Gives the directory the operating system holds for the process, without a closing '/', or an
// empty string when getcwd fails. The tests compare it with GetWorkingDirectory(), which is kept
// separately and does end in '/'.
std::string ProcessCwd() {
    char buf[4096];
    return getcwd(buf, sizeof(buf)) ? std::string(buf) : std::string();
}

}  // namespace

// In the first row backslashes turn into '/', the double separator shrinks to one, "data/.."
// cancels out and "." disappears, leaving "C:/game/img/a.png". The root or drive is never removed:
// "/a/b/../../../x" has one ".." more than it has directories and still gives "/x". A final "." or
// ".." names a directory, so the result keeps a closing '/'.
TEST(VfsPathRules, NormalizeTable) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\game//data/../img/./a.png", "C:/game/img/a.png"},
        {"/a/b/../../../x", "/x"},
        {"C:/../x", "C:/x"},
        {"/a/b/..", "/a/"},
        {"/a/b/../c/d/../e", "/a/c/e"},
        {"/a/b/.", "/a/b/"},
        {"/a/./", "/a/"},
        {"/a//b\\\\c/", "/a/b/c/"},
        {"/", "/"},
        {"", ""},
        // Dots only count as whole components.
        {"/g/v1./x", "/g/v1./x"},
        {"/a/b../c", "/a/b../c"},
        {"/a/..b/c", "/a/..b/c"},
        {"/a/.hidden/x", "/a/.hidden/x"},
        {"/.../x", "/.../x"},
        {"/a/b.", "/a/b."},
        // Relative paths: a ".." with nothing to remove is dropped.
        {"x/../y", "y"},
        {"../y", "y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JBVfsFileSystem::NormalizePath(c.in), c.out) << "input: " << c.in;
    }
}

// Collapsing works on separators alone and leaves "." and ".." standing, unlike NormalizePath. A
// null path gives an empty string.
TEST(VfsPathRules, CollapseAndDirectory) {
    EXPECT_EQ(JBVfsFileSystem::CollapseSeparators("a\\\\b//c/\\d"), "a/b/c/d");
    EXPECT_EQ(JBVfsFileSystem::CollapseSeparators("/./x/../"), "/./x/../");
    EXPECT_EQ(JBVfsFileSystem::CollapseSeparators(nullptr), "");
    // The directory is everything up to and including the last separator, so a bare file name has
    // none and "/x/" is its own directory.
    EXPECT_EQ(JBVfsFileSystem::GetPathDirectory("a\\b//c.txt"), "a/b/");
    EXPECT_EQ(JBVfsFileSystem::GetPathDirectory("c.txt"), "");
    EXPECT_EQ(JBVfsFileSystem::GetPathDirectory("/x/"), "/x/");
}

// The result is the length of the leading directories both sides share, ignoring case and counting
// whole components only. "/game/pack/" has 11 characters; against "/game/packs/x" the match breaks
// at the 's' and falls back to "/game/", which is 6. In the second row the answer 11 is one more
// than the path's own 10 characters, so code that uses the result as an offset into the path has
// to allow for that.
TEST(VfsPathRules, PrefixRule) {
    struct Case {
        const char* dir;
        const char* path;
        size_t expected;
    } cases[] = {
        {"/game/pack/", "/game/pack/a.png", 11},
        {"/game/pack/", "/game/pack", 11},  // the mount point without its '/'
        {"/game/pack/", "/game/packs/x", 6},
        {"/Game/PACK/", "/game/pack/a", 11},
        {"/game/pack/", "/other", 1},
        {"C:/x/", "D:/x/", 0},
        {"/", "/anything", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JBVfsDirPrefixLength(c.dir, c.path), c.expected) << c.dir << " vs " << c.path;
    }
}

TEST_F(VfsTest, AbsolutePathsAgainstWorkingDirectory) {
    // The relative cases below are resolved against this directory, so the change has to succeed
    // before they mean anything.
    ASSERT_EQ(jb_chdir(tmp_.path().c_str()), 0);
    std::string wd = FS()->GetWorkingDirectory();
    EXPECT_EQ(wd, tmp_.path() + "/");
    EXPECT_EQ(ProcessCwd(), tmp_.path());
    EXPECT_EQ(FS()->GetAbsoluteFilePath(""), wd);
    EXPECT_EQ(FS()->GetAbsoluteFilePath("x/../y"), wd + "y");
    EXPECT_EQ(FS()->GetAbsoluteFilePath("./a\\b"), wd + "a/b");
    // Null and empty differ: an empty path is the working directory itself, while null gives an
    // empty string for a file and "/" for a directory.
    EXPECT_EQ(FS()->GetAbsoluteFilePath(nullptr), "");
    EXPECT_EQ(FS()->GetAbsoluteDirPath(nullptr), "/");
    EXPECT_EQ(FS()->GetAbsoluteDirPath("sub"), wd + "sub/");
    // A drive letter or a leading backslash makes a path absolute, so the working directory is not
    // put in front of it.
    EXPECT_EQ(FS()->GetAbsoluteFilePath("C:\\x\\..\\y"), "C:/y");
    EXPECT_EQ(FS()->GetAbsoluteFilePath("\\x"), "/x");
    // Surplus ".." components are dropped at the root. This holds only while the temporary
    // directory is nested no deeper than the number of ".." written here.
    EXPECT_EQ(FS()->GetAbsoluteFilePath("../../../../../../../.."), "/");
}

TEST_F(VfsTest, PathReferences) {
    ASSERT_EQ(jb_chdir(tmp_.path().c_str()), 0);
    std::string wd = FS()->GetWorkingDirectory();
    // "data" has to be defined before "sub", because "<data>" inside a value is replaced when the
    // value is stored and not when it is used.
    FS()->SetPathRef("data", "/g/data");
    FS()->SetPathRef("sub", "<data>/sub/");
    FS()->SetPathRef("rel", "rel/dir");
    // A reference counts only at the start of a path, so "plain/<data>" stays as it is. Its value
    // is put in as plain text with no separator added, which is why "<data>x" becomes "/g/datax".
    // An unknown name or a missing '>' gives an empty string.
    struct Case {
        const char* in;
        std::string expanded;
    } cases[] = {
        {"<data>/x.png", "/g/data/x.png"}, {"<data>x", "/g/datax"},          {"<nope>/x", ""}, {"<data", ""},
        {"<sub>a", "/g/data/sub/a"},  // expanded when it was stored
        {"<rel>/f", wd + "rel/dir/f"},     {"plain/<data>", "plain/<data>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FS()->ExpandPathRef(c.in), c.expanded) << c.in;
        EXPECT_EQ(JBFileSys::PathFromRef(c.in), c.expanded) << c.in;
    }
    // An undefined reference resolves to the working directory.
    EXPECT_EQ(FS()->GetAbsoluteFilePath("<nope>/x"), wd);
    // The reference is expanded first and the result normalized after: "/g/data/a/../b" becomes
    // "/g/data/b".
    EXPECT_EQ(FS()->GetAbsoluteFilePath("<data>/a/../b"), "/g/data/b");

    // The way back compares text and not components, so "/g/data" also matches the start of
    // "/g/database/x". The answer still expands to the same path, since expansion adds no
    // separator either.
    EXPECT_EQ(FS()->PathToRef("/g/database/x"), "<data>base/x");
    EXPECT_EQ(FS()->PathToRef("/elsewhere/x"), "/elsewhere/x");

    // A null value removes a reference. Afterwards expanding it gives an empty string, and
    // PathToRef hands the path back unchanged.
    FS()->SetPathRef("data", nullptr);
    FS()->SetPathRef("sub", nullptr);
    FS()->SetPathRef("rel", nullptr);
    EXPECT_EQ(FS()->ExpandPathRef("<data>/x"), "");
    EXPECT_EQ(FS()->PathToRef("/g/database/x"), "/g/database/x");
}

// From "/g/levels/one/" the shared part is "/g/", two levels up, hence "../../data/x.png". Paths
// on different roots share nothing, so the normalized absolute path comes back instead. A null
// base stands for the working directory.
TEST_F(VfsTest, RelativePaths) {
    EXPECT_EQ(FS()->GetRelativePath("/g/data/x.png", "/g/levels/one/"), "../../data/x.png");
    EXPECT_EQ(FS()->GetRelativePath("/g/levels/one/x", "/g/levels/one/"), "x");
    EXPECT_EQ(FS()->GetRelativePath("D:\\other\\\\x", "/g/levels/"), "D:/other/x");
    EXPECT_EQ(FS()->GetRelativePath(nullptr, "/g/"), "");
    ASSERT_EQ(jb_chdir(tmp_.path().c_str()), 0);
    EXPECT_EQ(FS()->GetRelativePath((tmp_.path() + "/a/b").c_str(), nullptr), "a/b");
}

TEST_F(VfsTest, MountPrecedence) {
    // The provider answers for the type name "fake" and knows only declared archives, so both
    // steps come before the mounts. The reads below show that an entry's content is its own
    // declared name, which tells which archive and entry was really opened.
    vfstest::RegisterFakeProvider();
    vfstest::DeclareFakeArchive("/fake/outer", {"b.png", "pack/inner.png", "d/e.txt"});
    vfstest::DeclareFakeArchive("/fake/inner", {"a.png", "Sub/Deep/x.txt"});
    vfstest::DeclareFakeArchive("/fake/other", {"other.png"});
    ASSERT_EQ(Mount("/g", "/fake/outer", "fake"), 0);
    ASSERT_EQ(Mount("/g/pack", "/fake/inner", "fake"), 0);

    // When several mounts cover a path, the one with the longest directory wins: "/g/pack/a.png"
    // lies under both "/g/" and "/g/pack/" and goes to the second. "/g/packs/x" shares only "/g/"
    // as a whole component, and "/gg/x" shares no mount at all.
    struct Case {
        const char* path;
        const char* mountDir;  // null: not covered
    } cases[] = {
        {"/g/pack/a.png", "/g/pack/"},
        {"/G/PACK/a.png", "/g/pack/"},
        {"/g/pack", "/g/pack/"},
        {"/g/b.png", "/g/"},
        {"/g/packs/x", "/g/"},
        {"/g", "/g/"},
        {"/gg/x", nullptr},
        {"/other/x", nullptr},
    };
    for (const Case& c : cases) {
        JBVfsMount* m = FS()->FindMount(c.path);
        if (!c.mountDir) {
            EXPECT_EQ(m, nullptr) << c.path;
        } else {
            ASSERT_NE(m, nullptr) << c.path;
            EXPECT_EQ(m->directory, c.mountDir) << c.path;
        }
    }

    // The inner mount hides the outer archive's "pack/" directory.
    std::vector<uint8_t> data;
    ASSERT_TRUE(vfstest::ReadAllVfs("/g/pack/A.PNG", &data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "a.png");
    // A miss in the covering mount is final. The lookup does not go on to the outer archive,
    // although that one declares "pack/inner.png".
    EXPECT_FALSE(vfstest::ReadAllVfs("/g/pack/inner.png", &data));
    ASSERT_TRUE(vfstest::ReadAllVfs("/g/d/../b.png", &data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "b.png");

    // The path in the archive keeps the spelling that was asked for, here lower case, not the
    // declared "Sub/Deep/x.txt".
    JBVfsPathInfo info = FS()->GetVirtualPathInfo("/g/pack/sub/deep/x.txt");
    EXPECT_EQ(info.isVirtual, 1);
    EXPECT_EQ(info.archivePath, "/fake/inner");
    EXPECT_EQ(info.pathInArchive, "sub/deep/x.txt");
    EXPECT_EQ(info.found, 1);
    // isVirtual says only that a mount covers the path. When nothing is found the path in the
    // archive is empty, so callers need to look at found as well.
    info = FS()->GetVirtualPathInfo("/g/pack/nodir/x.txt");
    EXPECT_EQ(info.isVirtual, 1);
    EXPECT_EQ(info.found, 0);
    EXPECT_EQ(info.pathInArchive, "");
    info = FS()->GetVirtualPathInfo("/elsewhere");
    EXPECT_EQ(info.isVirtual, 0);

    // A later mount at the same directory in another case replaces it.
    ASSERT_EQ(Mount("/g/Pack", "/fake/other", "fake"), 0);
    ASSERT_TRUE(vfstest::ReadAllVfs("/g/pack/other.png", &data));
    EXPECT_FALSE(vfstest::ReadAllVfs("/g/pack/a.png", &data));
    // The walk starts with null and passes the last mount back in to get the next. The mount at
    // "/g/" itself is not among those below it, and the survivor carries the newer spelling
    // "Pack".
    int mountsAtPack = 0;
    for (JBVfsMount* m = FS()->FindMountBelow("/g/", nullptr); m; m = FS()->FindMountBelow("/g/", m)) {
        ++mountsAtPack;
        EXPECT_EQ(m->name, "Pack");
    }
    EXPECT_EQ(mountsAtPack, 1);

    // A failed mount at an existing mount's directory leaves it unmounted.
    EXPECT_EQ(Mount("/g/pack", "/fake/missing", "fake"), -1);
    // With the inner mount gone, the same path falls to the outer one.
    EXPECT_EQ(FS()->FindMount("/g/pack/other.png")->directory, "/g/");
    // An unknown type name asks nobody.
    EXPECT_EQ(Mount("/h", "/fake/outer", "nosuchtype"), -1);
    // Unmounting.
    EXPECT_EQ(FS()->MountVirtual("/g", nullptr, nullptr, 0), 0);
    EXPECT_EQ(FS()->FindMount("/g/b.png"), nullptr);
    EXPECT_EQ(FS()->MountVirtual(nullptr, "/fake/outer", "fake", 0), -1);
}

TEST_F(VfsTest, WorkingDirectoryInsideMount) {
    vfstest::RegisterFakeProvider();
    vfstest::DeclareFakeArchive("/fake/wd", {"levels/one/map.txt", "top.txt"});
    std::string mountDir = tmp_.path() + "/m";
    ASSERT_EQ(Mount(mountDir, "/fake/wd", "fake"), 0);
    // This makes "m/levels" below resolve to the mount. The real directory stays here while the
    // virtual one moves.
    ASSERT_EQ(jb_chdir(tmp_.path().c_str()), 0);
    std::string cwdBefore = ProcessCwd();

    EXPECT_EQ(jb_chdir("m/levels"), 0);
    EXPECT_EQ(FS()->GetWorkingDirectory(), mountDir + "/levels/");
    EXPECT_EQ(ProcessCwd(), cwdBefore);  // the process directory stays
    std::vector<uint8_t> data;
    // Relative names follow the virtual directory: "one/map.txt" becomes "levels/one/map.txt" in
    // the archive.
    ASSERT_TRUE(vfstest::ReadAllVfs("one/map.txt", &data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "levels/one/map.txt");
    ASSERT_TRUE(vfstest::ReadAllVfs("../top.txt", &data));

    // Into a directory the archive lacks: -1, and nothing changes.
    EXPECT_EQ(jb_chdir("missing"), -1);
    EXPECT_EQ(FS()->GetWorkingDirectory(), mountDir + "/levels/");
    EXPECT_EQ(jb_chdir(mountDir.c_str()), 0);  // the mount point itself
    // The operating system refuses a directory that does not exist.
    EXPECT_EQ(jb_chdir((tmp_.path() + "/nothere").c_str()), 1);
    // The two refusals have different codes, -1 inside a mount and 1 from the operating system,
    // and both leave the directory as it was.
    EXPECT_EQ(FS()->GetWorkingDirectory(), mountDir + "/");

    char buf[512];
    std::string wd = FS()->GetWorkingDirectory();
    EXPECT_EQ(jb_getcwd(buf, wd.size()), nullptr);  // no room for the terminator
    ASSERT_EQ(jb_getcwd(buf, wd.size() + 1), buf);
    EXPECT_EQ(std::string(buf), wd);
    // A null buffer is refused; nothing is allocated for the caller.
    EXPECT_EQ(jb_getcwd(nullptr, 100), nullptr);
}

TEST_F(VfsTest, AffirmPathAndRefusalsInsideMounts) {
    std::string base = tmp_.path() + "/a/b/c";
    // None of a, b and c exists yet, so one call has to make all three levels.
    EXPECT_EQ(jb_affirm_path(base.c_str()), 0);
    struct stat st;
    EXPECT_EQ(stat(base.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(jb_affirm_path((tmp_.path() + "/a/b/c/d/").c_str()), 0);  // existing parts are fine
    EXPECT_EQ(stat((tmp_.path() + "/a/b/c/d").c_str(), &st), 0);
    EXPECT_EQ(jb_affirm_path(nullptr), -1);
    EXPECT_TRUE(JBFileSys::AffirmPath((tmp_.path() + "/z").c_str()));

    vfstest::RegisterFakeProvider();
    vfstest::DeclareFakeArchive("/fake/ro", {"f.txt", "dir/g.txt"});
    std::string m = tmp_.path() + "/ro";
    ASSERT_EQ(Mount(m, "/fake/ro", "fake"), 0);
    EXPECT_EQ(jb_affirm_path((m + "/new").c_str()), -1);
    EXPECT_EQ(jb_mkdir((m + "/new").c_str()), -1);
    EXPECT_EQ(jb_rmdir((m + "/dir").c_str()), -1);
    EXPECT_EQ(jb_remove((m + "/f.txt").c_str()), -1);
    // A rename is tried with the mount at either end, once as the source and once as the
    // destination.
    EXPECT_EQ(jb_rename((m + "/f.txt").c_str(), (tmp_.path() + "/f.txt").c_str()), -1);
    EXPECT_EQ(jb_rename((tmp_.path() + "/x").c_str(), (m + "/x").c_str()), -1);
    EXPECT_EQ(jb_fopen((m + "/f.txt").c_str(), "wb"), nullptr);
    EXPECT_EQ(jb_fopen((m + "/f.txt").c_str(), "a"), nullptr);
    EXPECT_EQ(jb_fopen((m + "/new.txt").c_str(), "w"), nullptr);
    JBVfsFile* f = jb_fopen((m + "/f.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->isVirtual, 1);
    jb_fclose(f);

    // The same calls succeed beside the mount.
    EXPECT_EQ(jb_mkdir((tmp_.path() + "/made").c_str()), 0);
    EXPECT_EQ(jb_rmdir((tmp_.path() + "/made").c_str()), 0);
    EXPECT_EQ(jb_mkdir(nullptr), -1);
}

TEST_F(VfsTest, OverLongPathsAreRefusedAndLogged) {
    // Each round adds 11 characters, so the path ends at 300 or a little more.
    std::string deep = tmp_.path();
    while (deep.size() < 300) deep += "/abcdefghij";
    vfstest::Logged().clear();
    EXPECT_EQ(jb_affirm_path(deep.c_str()), -1);
    EXPECT_FALSE(vfstest::Logged().empty());

    std::string huge = "/" + std::string(5000, 'q');
    vfstest::Logged().clear();
    std::string wd = FS()->GetWorkingDirectory();
    EXPECT_EQ(jb_chdir(huge.c_str()), 1);
    EXPECT_FALSE(vfstest::Logged().empty());
    EXPECT_EQ(FS()->GetWorkingDirectory(), wd);

    std::wstring wide(300, L'w');
    vfstest::Logged().clear();
    EXPECT_EQ(jb_wfopen(wide.c_str(), L"rb"), nullptr);
    EXPECT_FALSE(vfstest::Logged().empty());

    // Long paths through the other functions fail plainly.
    std::string longFile = "/" + std::string(100000, 'x') + "/f";
    EXPECT_EQ(jb_fopen(longFile.c_str(), "rb"), nullptr);
    JBVfsStat st;
    EXPECT_EQ(jb_stat(longFile.c_str(), &st), -1);
    // The structure is filled in even when the call fails.
    EXPECT_EQ(st.exists, 0u);
    EXPECT_EQ(FS()->GetAbsoluteFilePath(longFile.c_str()), longFile);
}

TEST_F(VfsTest, WideOpenConvertsToUtf8) {
    std::string name = tmp_.path() + "/\xc3\xa9t\xc3\xa9.txt";  // "été.txt"
    ASSERT_TRUE(jbtest::WriteFileText(name, "wide"));
    // Widening character by character is right only for an ASCII temporary path; the accented part
    // is added as wide text.
    std::wstring wpath(tmp_.path().begin(), tmp_.path().end());
    wpath += L"/\u00e9t\u00e9.txt";
    JBVfsFile* f = jb_wfopen(wpath.c_str(), L"rb");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(jb_fread(buf, 1, 8, f), 4u);
    EXPECT_STREQ(buf, "wide");
    jb_fclose(f);
}
