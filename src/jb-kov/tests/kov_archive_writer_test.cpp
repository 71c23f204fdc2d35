// The archive writer and the directory packer, checked by the independent
// Python reader (kov_oracle.py list) and by the engine's own reader.
#include "jb-kov/KOVArchive.h"
#include "jb-kov/KOVArchiveStream.h"
#include "jb-kov/KOVArchiveWriter.h"
#include "jb-kov/KOVFormat.h"
#include "jb-vfs/JBFileSys.h"

#include "KOVTestUtil.h"

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using kovtest::Content;

namespace {

struct ListedRow {
    std::string path;
    uint64_t offset, kind, size, stored;
    std::string hex;
};

struct Listing {
    std::vector<ListedRow> rows;
    uint64_t tableEnd = 0, fileSize = 0;
    bool ok = false;
};

Listing ListWithPython(const std::string& archive) {
    Listing l;
    std::string out;
    if (jbtest::RunPython(kovtest::OracleScript(), {"list", archive}, &out) != 0) return l;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("end ", 0) == 0) {
            std::istringstream w(line.substr(4));
            w >> l.tableEnd >> l.fileSize;
            l.ok = true;
            break;
        }
        std::istringstream w(line);
        ListedRow r;
        std::string field;
        std::getline(w, r.path, '\t');
        w >> r.offset >> r.kind >> r.size >> r.stored;
        w.get();
        std::getline(w, r.hex);
        l.rows.push_back(r);
    }
    return l;
}

std::string Hex(const std::vector<uint8_t>& b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

class KOVWriterTest : public testing::Test {
protected:
    void SetUp() override {
        JBTEST_REQUIRE_PYTHON("lz4 zstandard");
        jb_vfs_init();
    }
    void Put(const std::string& rel, const std::vector<uint8_t>& bytes) {
        std::string full = dir.file(rel);
        JBFileSys::AffirmPath(JBFileSys::GetPathDirectory(full.c_str()).c_str());
        ASSERT_TRUE(jbtest::WriteFileBytes(full, bytes));
    }
    jbtest::TempDir dir;
};

std::vector<uint8_t> AllBytes() {
    std::vector<uint8_t> v;
    for (int r = 0; r < 300; ++r)
        for (int i = 0; i < 256; ++i) v.push_back(uint8_t(i));
    return v;
}

}  // namespace

// A tree packed with each kind reads back with the Python reader: rows in
// byte order of their paths, the first entry's data right after the table,
// every entry right after the one before, the chosen kind on every row and
// every content exact; the engine's reader agrees.
TEST_F(KOVWriterTest, PackedTreeReadsBackWithPython) {
    std::map<std::string, std::vector<uint8_t>> files = {
        {"b.txt", Content(3000, 1)},
        {"a.txt", Content(100, 2)},
        {"sub/c.txt", Content(200000, 3)},
        {"sub/deep/e.bin", AllBytes()},
        {"empty.txt", {}},
        {".hidden", Content(10, 4)},
        {"Upper.txt", Content(5, 5)},
        {"sub/deep/more/f", Content(70000, 6)},
    };
    for (const auto& kv : files) Put("tree/" + kv.first, kv.second);
    mkdir(dir.file("tree/emptydir").c_str(), 0777);

    for (uint32_t kind : {0u, 1u, 2u}) {
        SCOPED_TRACE(kind);
        std::string out = dir.file("tree" + std::to_string(kind) + ".kov");
        ASSERT_TRUE(KOV::BuildArchive(dir.file("tree"), out, kind));
        Listing l = ListWithPython(out);
        ASSERT_TRUE(l.ok);
        ASSERT_EQ(files.size(), l.rows.size());
        uint64_t expectOffset = l.tableEnd;
        auto it = files.begin();  // std::map: byte order, as the rows must be
        for (const ListedRow& r : l.rows) {
            SCOPED_TRACE(r.path);
            EXPECT_EQ(it->first, r.path);
            EXPECT_EQ(expectOffset, r.offset);
            EXPECT_EQ(kind, r.kind);
            EXPECT_EQ(it->second.size(), r.size);
            if (kind == 0) {
                EXPECT_EQ(r.size, r.stored);
            }
            EXPECT_EQ(Hex(it->second), r.hex);
            expectOffset += r.stored;
            ++it;
        }
        EXPECT_EQ(expectOffset, l.fileSize) << "no gap and nothing after the last entry";

        KOV::Archive a;
        ASSERT_TRUE(a.Open(out.c_str()));
        // Every entry opens, the empty file as empty in every kind.
        for (const auto& kv : files) {
            KOV::ArchiveStream* s = a.OpenStream(kv.first.c_str());
            ASSERT_NE(nullptr, s) << kv.first;
            std::vector<uint8_t> got(kv.second.size() + 1);
            got.resize(s->Read(got.data(), got.size()));
            EXPECT_TRUE(got == kv.second) << kv.first;
            delete s;
        }
    }
}

TEST_F(KOVWriterTest, EmptyDirectoryGivesTheEightByteArchive) {
    mkdir(dir.file("empty").c_str(), 0777);
    ASSERT_TRUE(KOV::BuildArchive(dir.file("empty"), dir.file("e.kov"), 2));
    EXPECT_EQ(std::vector<uint8_t>({0x37, 0x6A, 0, 0, 0, 0, 0, 0}), jbtest::ReadFileBytes(dir.file("e.kov")));
}

// dir\, dir/, dir/* and dir\* all pack the tree of dir.
TEST_F(KOVWriterTest, SourceSpellingsPackTheSameTree) {
    Put("src/x.txt", Content(50, 1));
    Put("src/y/z.txt", Content(60, 2));
    ASSERT_TRUE(KOV::BuildArchive(dir.file("src"), dir.file("plain.kov"), 0));
    std::vector<uint8_t> want = jbtest::ReadFileBytes(dir.file("plain.kov"));
    ASSERT_FALSE(want.empty());
    int i = 0;
    for (std::string spelling : {dir.file("src/"), dir.file("src\\"), dir.file("src/*"), dir.file("src\\*")}) {
        std::string out = dir.file("s" + std::to_string(i++) + ".kov");
        ASSERT_TRUE(KOV::BuildArchive(spelling, out, 0)) << spelling;
        EXPECT_TRUE(want == jbtest::ReadFileBytes(out)) << spelling;
    }
}

// A file, a missing path or a link as the source packs nothing; links inside
// the tree are not followed; pipes are left out (and never block the walk).
TEST_F(KOVWriterTest, OnlyRegularFilesOfARealDirectory) {
    Put("outside/secret.txt", Content(40, 1));
    Put("tree/real.txt", Content(30, 2));
    ASSERT_EQ(0, symlink(dir.file("outside/secret.txt").c_str(), dir.file("tree/link.txt").c_str()));
    ASSERT_EQ(0, symlink(dir.file("outside").c_str(), dir.file("tree/linkdir").c_str()));
    ASSERT_EQ(0, mkfifo(dir.file("tree/pipe").c_str(), 0666));
    ASSERT_EQ(0, symlink(dir.file("tree").c_str(), dir.file("treelink").c_str()));

    ASSERT_TRUE(KOV::BuildArchive(dir.file("tree"), dir.file("t.kov"), 0));
    Listing l = ListWithPython(dir.file("t.kov"));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(1u, l.rows.size());
    EXPECT_EQ("real.txt", l.rows[0].path);

    for (std::string bad : {dir.file("tree/real.txt"), dir.file("missing"), dir.file("treelink"), std::string()}) {
        std::string out = dir.file("bad.kov");
        EXPECT_FALSE(KOV::BuildArchive(bad, out, 0)) << bad;
        EXPECT_NE(0, access(out.c_str(), F_OK)) << "nothing written for " << bad;
    }
}

// The result is true only for an archive written whole.
TEST_F(KOVWriterTest, FailuresAreReported) {
    Put("tree/a.txt", Content(30, 1));
    Put("tree/b.txt", Content(0, 1));
    // An unknown compression: every entry written empty with that kind.
    {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(KOV::BuildArchive(dir.file("tree"), dir.file("k7.kov"), 7));
        EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Could not build archive"));
        Listing l = ListWithPython(dir.file("k7.kov"));
        ASSERT_TRUE(l.ok);
        ASSERT_EQ(2u, l.rows.size());
        for (const ListedRow& r : l.rows) {
            EXPECT_EQ(7u, r.kind);
            EXPECT_EQ(0u, r.size);
            EXPECT_EQ(0u, r.stored);
        }
    }
    // An archive that cannot be created.
    {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(KOV::BuildArchive(dir.file("tree"), dir.file("no/such/dir/x.kov"), 0));
        EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Could not build archive"));
    }
    // A disk that is full.
    if (std::FILE* full = std::fopen("/dev/full", "wb")) {
        KOV::ArchiveWriter w;
        w.AddDirectory(dir.file("tree"), dir.file("tree/"), true);
        EXPECT_FALSE(w.Write(full, 0));
        std::fclose(full);
    }
    // A source that disappears between the walk and the write: kind 0,
    // empty, and the archive is not whole.
    {
        KOV::ArchiveWriter w;
        w.AddDirectory(dir.file("tree"), dir.file("tree/"), true);
        ASSERT_EQ(0, unlink(dir.file("tree/a.txt").c_str()));
        EXPECT_FALSE(w.WriteFile(dir.file("gone.kov"), 2));
        EXPECT_EQ(1u, w.GetFailedCount());
        Listing l = ListWithPython(dir.file("gone.kov"));
        ASSERT_TRUE(l.ok);
        ASSERT_EQ(2u, l.rows.size());
        EXPECT_EQ("a.txt", l.rows[0].path);
        EXPECT_EQ(0u, l.rows[0].kind);
        EXPECT_EQ(0u, l.rows[0].stored);
        EXPECT_EQ(2u, l.rows[1].kind);
        EXPECT_GT(l.rows[1].stored, 0u) << "an empty source still gets its zstd frame";
    }
}

TEST_F(KOVWriterTest, FirstEntryOfAPathWinsAndPathsAreRelative) {
    Put("one", Content(10, 1));
    Put("two", Content(20, 2));
    KOV::ArchiveWriter w;
    w.AddEntry(dir.file("one"), "x/same", 0);
    w.AddEntry(dir.file("two"), "x/same", 1);
    w.AddFile(dir.file("two"), dir.path() + "/");
    EXPECT_EQ(2u, w.GetFileCount());
    ASSERT_TRUE(w.WriteFile(dir.file("w.kov"), 2));
    Listing l = ListWithPython(dir.file("w.kov"));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(2u, l.rows.size());
    EXPECT_EQ("two", l.rows[0].path);
    EXPECT_EQ(2u, l.rows[0].kind) << "files added without a kind take the default";
    EXPECT_EQ("x/same", l.rows[1].path);
    EXPECT_EQ(0u, l.rows[1].kind);
    EXPECT_EQ(Hex(Content(10, 1)), l.rows[1].hex);
}

// Packing into the tree itself, twice: the archive never holds itself.
TEST_F(KOVWriterTest, TheArchiveIsNotPackedIntoItself) {
    Put("tree/a.txt", Content(3000, 1));
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(KOV::BuildArchive(dir.file("tree"), dir.file("tree/self.kov"), 0));
        Listing l = ListWithPython(dir.file("tree/self.kov"));
        ASSERT_TRUE(l.ok);
        ASSERT_EQ(1u, l.rows.size()) << round;
        EXPECT_EQ("a.txt", l.rows[0].path);
    }
}
