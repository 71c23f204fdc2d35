// The archive reader over archives written by the independent Python writer:
// header checks, the entry index, whole-entry reads of every kind, and
// damaged or hostile files.
#include "jb-kov/KOVArchive.h"
#include "jb-kov/KOVArchiveStream.h"
#include "jb-kov/KOVSystem.h"

#include "KOVTestUtil.h"

#include <algorithm>
#include <atomic>
#include <malloc.h>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <thread>

using kovtest::Content;
using kovtest::Pack;
using kovtest::Row;

namespace {

std::vector<uint8_t> ReadWhole(KOV::Archive& a, const char* path, bool* ok = nullptr) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    bool r = a.ReadEntry(a.FindEntry(path), data, size);
    if (ok) *ok = r;
    if (!r) return {};
    std::vector<uint8_t> v(data, data + size);
    jb_free(data);
    return v;
}

void WriteBytes(const std::string& path, std::vector<uint8_t> bytes) {
    ASSERT_TRUE(jbtest::WriteFileBytes(path, bytes));
}

}  // namespace

class KOVArchiveTest : public testing::Test {
protected:
    void SetUp() override { JBTEST_REQUIRE_PYTHON("lz4 zstandard"); }
    jbtest::TempDir dir;
};

TEST_F(KOVArchiveTest, ReadsEveryKindBackEntryByEntry) {
    std::vector<Row> rows = {
        {"a.txt", 0, Content(1000, 1)},
        {"data/level1.lua", 1, Content(70000, 2)},
        {"data/level2.lua", 2, Content(200000, 3)},
        {"data/same-as-2.lua", 3, Content(200000, 3)},
        {"ui/button.png", 0, Content(5, 4)},
        {"ui/deep/er/x.bin", 2, Content(1, 5)},
    };
    std::string path = Pack(dir, "all.kov", rows);

    KOV::Archive a;
    ASSERT_TRUE(a.Open(path.c_str()));
    EXPECT_TRUE(a.IsOpen());
    EXPECT_EQ(0x6A37, a.GetSignature());
    EXPECT_EQ(0, a.GetVersion());
    EXPECT_EQ(rows.size(), a.GetEntryCount());

    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].path);
        const KOV::ArchiveEntry* e = a.FindEntry(rows[i].path.c_str());
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(rows[i].path, e->path);
        EXPECT_EQ(i, e->index);
        EXPECT_EQ(rows[i].kind, e->kind);
        EXPECT_EQ(rows[i].data.size(), e->size);
        bool ok = false;
        EXPECT_EQ(rows[i].data, ReadWhole(a, rows[i].path.c_str(), &ok));
        EXPECT_TRUE(ok);
    }

    std::vector<const KOV::ArchiveEntry*> all;
    a.CollectEntries(all);
    ASSERT_EQ(rows.size(), all.size());
    std::set<uint32_t> indices;
    for (const KOV::ArchiveEntry* e : all) indices.insert(e->index);
    EXPECT_EQ(rows.size(), indices.size());

    a.Close();
    EXPECT_FALSE(a.IsOpen());
    EXPECT_EQ(0, a.GetSignature());
    EXPECT_EQ(nullptr, a.FindEntry("a.txt"));
    EXPECT_EQ(path, a.GetPath());
    // Reopening after Close works from the kept path.
    ASSERT_TRUE(a.Open(a.GetPath().c_str()));
    EXPECT_NE(nullptr, a.FindEntry("a.txt"));
}

TEST_F(KOVArchiveTest, IndexRules) {
    std::vector<Row> rows = {
        {"data/a.txt", 0, Content(10, 1)},
        {"data/a.txt", 0, Content(20, 2)},  // repeated path: first row wins
        {"empty.txt", 0, {}},               // size 0, stored 0
        {"odd.bin", 7, Content(30, 3)},     // unknown kind
        {"zero-zstd", 2, {}},               // size 0, stored > 0
    };
    std::string path = Pack(dir, "rules.kov", rows);
    KOV::Archive a;
    ASSERT_TRUE(a.Open(path.c_str()));
    EXPECT_EQ(4u, a.GetEntryCount());

    const KOV::ArchiveEntry* e = a.FindEntry("data/a.txt");
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(0u, e->index);
    EXPECT_EQ(rows[0].data, ReadWhole(a, "data/a.txt"));

    // Whole paths, byte for byte and case-sensitive.
    EXPECT_EQ(nullptr, a.FindEntry("Data/a.txt"));
    EXPECT_EQ(nullptr, a.FindEntry("/data/a.txt"));
    EXPECT_EQ(nullptr, a.FindEntry("data/"));
    EXPECT_EQ(nullptr, a.FindEntry("data/a.tx"));
    EXPECT_EQ(nullptr, a.FindEntry(nullptr));

    // Found, never read.
    {
        EXPECT_NE(nullptr, a.FindEntry("odd.bin"));
        bool ok = true;
        kovtest::StdoutCapture quiet;
        ReadWhole(a, "odd.bin", &ok);
        EXPECT_FALSE(ok);
    }
    // Empty entries read back as empty, stored or compressed.
    for (const char* p : {"empty.txt", "zero-zstd"}) {
        SCOPED_TRACE(p);
        bool ok = false;
        EXPECT_TRUE(ReadWhole(a, p, &ok).empty());
        EXPECT_TRUE(ok);
    }
    uint8_t* data = reinterpret_cast<uint8_t*>(0x1);
    uint32_t size = 77;
    EXPECT_FALSE(a.ReadEntry(nullptr, data, size));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(0x1), data);
    EXPECT_EQ(77u, size);
}

TEST_F(KOVArchiveTest, HeaderChecks) {
    // Eight bytes: "7j", version 0, reserved 0, count 0.
    WriteBytes(dir.file("empty.kov"), {0x37, 0x6A, 0, 0, 0, 0, 0, 0});
    KOV::Archive a;
    ASSERT_TRUE(a.Open(dir.file("empty.kov").c_str()));
    EXPECT_EQ(0u, a.GetEntryCount());
    std::vector<const KOV::ArchiveEntry*> all;
    a.CollectEntries(all);
    EXPECT_TRUE(all.empty());

    // The reserved byte is never read.
    std::string reserved = Pack(dir, "reserved.kov", {{"x", 0, Content(9, 1)}}, "\"reserved\": 200");
    ASSERT_TRUE(a.Open(reserved.c_str()));
    EXPECT_NE(nullptr, a.FindEntry("x"));

    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Bad bad[] = {
        {"version1", {0x37, 0x6A, 1, 0, 0, 0, 0, 0}},
        {"version255", {0x37, 0x6A, 255, 0, 0, 0, 0, 0}},
        {"swapped", {0x6A, 0x37, 0, 0, 0, 0, 0, 0}},
        {"zip", {'P', 'K', 3, 4, 20, 0, 0, 0}},
        {"short", {0x37, 0x6A}},
        {"nothing", {}},
        {"no-count", {0x37, 0x6A, 0, 0, 0, 0}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        WriteBytes(dir.file(b.name), b.bytes);
        kovtest::StdoutCapture quiet;
        EXPECT_FALSE(a.Open(dir.file(b.name).c_str()));
        EXPECT_FALSE(a.IsOpen());
        EXPECT_EQ(0, a.GetSignature());
        EXPECT_EQ(0, a.GetVersion());
        EXPECT_EQ(nullptr, a.FindEntry("x"));
    }
    EXPECT_FALSE(a.Open(dir.file("does-not-exist.kov").c_str()));
    EXPECT_FALSE(a.Open(nullptr));

    kovtest::StdoutCapture log;
    EXPECT_FALSE(a.Open(dir.file("version1").c_str()));
    EXPECT_NE(std::string::npos, log.Take().find("unsupported version 1"));
}

// A file cut anywhere inside its table fails to open (never loops, never reads
// past the end); cut inside the data area it opens, and only the entries whose
// bytes are missing fail to read, with a report.
TEST_F(KOVArchiveTest, TruncatedArchives) {
    std::vector<Row> rows = {
        {"one", 0, Content(300, 1)},
        {"two", 1, Content(3000, 2)},
        {"three", 2, Content(30000, 3)},
    };
    std::string full = Pack(dir, "full.kov", rows);
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(full);
    const size_t tableEnd = 8 + (4 + 16) + (4 + 16) + (6 + 16);

    KOV::Archive a;
    for (size_t cut : {size_t(9), size_t(11), size_t(12), size_t(20), size_t(27), tableEnd - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        WriteBytes(dir.file("cut"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
        kovtest::StdoutCapture log;
        EXPECT_FALSE(a.Open(dir.file("cut").c_str()));
        EXPECT_NE(std::string::npos, log.Take().find("cut short"));
        EXPECT_FALSE(a.IsOpen());
    }

    // Cut inside the last entry's data.
    WriteBytes(dir.file("cut"), std::vector<uint8_t>(bytes.begin(), bytes.end() - 10));
    ASSERT_TRUE(a.Open(dir.file("cut").c_str()));
    EXPECT_EQ(rows[0].data, ReadWhole(a, "one"));
    EXPECT_EQ(rows[1].data, ReadWhole(a, "two"));
    kovtest::StdoutCapture log;
    bool ok = true;
    ReadWhole(a, "three", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(nullptr, a.OpenStream("three"));
    EXPECT_NE(std::string::npos, log.Take().find("past the end"));
}

TEST_F(KOVArchiveTest, HostileRows) {
    std::vector<uint8_t> c = Content(5000, 9);
    // An entry count far beyond what the file can hold.
    std::string countPastEnd = Pack(dir, "count.kov", {{"x", 0, c}}, "\"count\": 4000000000");
    KOV::Archive a;
    {
        kovtest::StdoutCapture log;
        EXPECT_FALSE(a.Open(countPastEnd.c_str()));
        EXPECT_NE(std::string::npos, log.Take().find("cut short"));
    }
    std::string countOneMore = Pack(dir, "count1.kov", {{"x", 0, c}}, "\"count\": 2");
    {
        kovtest::StdoutCapture quiet;
        EXPECT_FALSE(a.Open(countOneMore.c_str()));
    }

    struct Case {
        const char* name;
        uint32_t kind;
        std::string extra;
        const char* message;
    };
    const Case cases[] = {
        {"offset-past-end", 0, "\"offset\": 4000000000", "past the end"},
        {"offset-near-end", 2, "\"offset\": 5000", "past the end"},
        {"stored-past-end", 1, "\"stored\": 90000", "past the end"},
        {"stored-size-lies", 0, "\"size\": 6000", "decode"},
        {"lz4-size-long", 1, "\"size\": 5001", "decode"},
        {"lz4-size-short", 1, "\"size\": 4999", "decode"},
        {"zstd-size-long", 2, "\"size\": 5001", "decode"},
        {"zstd-size-short", 3, "\"size\": 4999", "ZSTDError"},
        {"zstd-undeclared-long", 2, "\"size\": 6000, \"zstd_content_size\": false", "decode"},
        {"zstd-undeclared-short", 2, "\"size\": 4000, \"zstd_content_size\": false", "ZSTDError"},
        {"lz4-as-zstd", 2, "\"codec\": \"lz4\"", "ZSTDError"},
        {"zstd-as-lz4", 1, "\"codec\": \"zstd\"", "decode"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string path =
            Pack(dir, std::string(k.name) + ".kov", {{"pad", 0, Content(100, 1)}, {"x", k.kind, c, k.extra}});
        ASSERT_TRUE(a.Open(path.c_str()));
        EXPECT_EQ(Content(100, 1), ReadWhole(a, "pad"));
        kovtest::StdoutCapture log;
        bool ok = true;
        ReadWhole(a, "x", &ok);
        EXPECT_FALSE(ok);
        EXPECT_NE(std::string::npos, log.Take().find(k.message));
        // The stream refuses the same rows.
        kovtest::StdoutCapture quiet;
        KOV::ArchiveStream* s = a.OpenStream("x");
        EXPECT_EQ(nullptr, s);
        delete s;
    }
}

// ReadEntry serialises the shared input stream: entries read from several
// threads at once all come back whole.
TEST_F(KOVArchiveTest, ConcurrentWholeReads) {
    std::vector<Row> rows;
    for (int i = 0; i < 8; ++i)
        rows.push_back({"e" + std::to_string(i), uint32_t(i % 3), Content(20000 + i * 1000, i)});
    std::string path = Pack(dir, "mt.kov", rows);
    KOV::Archive a;
    ASSERT_TRUE(a.Open(path.c_str()));
    std::vector<std::thread> threads;
    std::vector<int> good(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 100; ++round) {
                const Row& r = rows[(t + round) % 8];
                if (ReadWhole(a, r.path.c_str()) == r.data) ++good[t];
            }
        });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(100, good[t]);
}

namespace {

// The largest block asked of the engine allocator while installed.
size_t gLargestAllocation = 0;
void* RecordMalloc(size_t n) {
    gLargestAllocation = std::max(gLargestAllocation, n);
    return malloc(n);
}
void* RecordCalloc(size_t c, size_t n) {
    gLargestAllocation = std::max(gLargestAllocation, c * n);
    return calloc(c, n);
}
void* RecordRealloc(void* p, size_t n) {
    gLargestAllocation = std::max(gLargestAllocation, n);
    return realloc(p, n);
}
const JBAllocHooks kRecordingHooks = {RecordMalloc, RecordCalloc, RecordRealloc, free};

}  // namespace

// An LZ4 or zstd row claiming a decoded size its stored bytes cannot produce
// (an LZ4 block expands at most about 255 times, a zstd frame 32768 times)
// is refused before anything is allocated for it, by the reader and by the
// stream; a claim within reach still goes through the ordinary decode check.
TEST_F(KOVArchiveTest, ImpossibleCompressedSizesAllocateNothing) {
    std::vector<uint8_t> c = Content(5000, 4);
    struct Case {
        uint32_t kind;
        const char* size;
        bool refusedEarly;
    };
    for (const Case& k : {Case{1, "4026531840", true}, Case{1, "2147483648", true}, Case{1, "400000000", true},
                          Case{1, "6000", false}, Case{2, "4026531840", true}, Case{2, "400000000", true},
                          Case{3, "400000000", true}, Case{2, "6000", false}}) {
        SCOPED_TRACE(std::to_string(k.kind) + " " + k.size);
        std::string path = Pack(dir, "huge" + std::to_string(k.kind) + "-" + k.size + ".kov",
                                {{"x", k.kind, c, "\"size\": " + std::string(k.size)}});
        KOV::Archive a;
        ASSERT_TRUE(a.Open(path.c_str()));
        gLargestAllocation = 0;
        const JBAllocHooks* previous = jb_set_alloc_hooks(&kRecordingHooks);
        kovtest::StdoutCapture log;
        bool ok = true;
        ReadWhole(a, "x", &ok);
        KOV::ArchiveStream* s = a.OpenStream("x");
        std::string text = log.Take();
        jb_set_alloc_hooks(previous);
        EXPECT_FALSE(ok);
        EXPECT_EQ(nullptr, s);
        delete s;
        if (k.refusedEarly) {
            EXPECT_NE(std::string::npos, text.find("claims")) << text;
            EXPECT_EQ(0u, gLargestAllocation);
        } else {
            EXPECT_EQ(std::string::npos, text.find("claims")) << text;
            EXPECT_LE(gLargestAllocation, 1u << 20);
        }
    }
}

// Rows whose names could lead outside an unpacking directory are not
// indexed; their neighbours are.
TEST_F(KOVArchiveTest, UnsafeNamesAreNotIndexed) {
    std::vector<Row> rows = {
        {"../escape.txt", 0, Content(10, 1)},
        {"a/../../up.txt", 0, Content(10, 2)},
        {"a/./here.txt", 0, Content(10, 3)},
        {"back\\slash.txt", 0, Content(10, 4)},
        {"C:/drive.txt", 0, Content(10, 5)},
        {"a//double.txt", 0, Content(10, 6)},
        {"..", 0, Content(10, 7)},
        {"ok/..name.txt", 0, Content(10, 8)},
        {"/lead.txt", 0, Content(10, 9)},
        {"ok/file.txt", 0, Content(10, 10)},
    };
    std::string path = Pack(dir, "unsafe.kov", rows);
    KOV::Archive a;
    ASSERT_TRUE(a.Open(path.c_str()));
    std::vector<const KOV::ArchiveEntry*> all;
    a.CollectEntries(all);
    std::set<std::string> names;
    for (const KOV::ArchiveEntry* e : all) names.insert(e->path);
    EXPECT_EQ(names, (std::set<std::string>{"ok/..name.txt", "/lead.txt", "ok/file.txt"}));
    EXPECT_EQ(7u, a.GetSkippedCount());
    EXPECT_EQ(rows[9].data, ReadWhole(a, "ok/file.txt"));
    EXPECT_EQ(nullptr, a.FindEntry("../escape.txt"));
}

// A compressed entry without stored bytes (the writer's mark of a failed
// compression) is found but cannot be opened; the refusal says why, and
// errno tells it apart from a missing file.
TEST_F(KOVArchiveTest, CompressedEntryWithoutStoredBytesSaysWhy) {
    for (uint32_t kind : {1u, 2u, 3u}) {
        SCOPED_TRACE(kind);
        std::string path =
            Pack(dir, "nostored" + std::to_string(kind) + ".kov", {{"failed.txt", kind, {}, "\"stored\": 0"}});
        KOV::Archive a;
        ASSERT_TRUE(a.Open(path.c_str()));
        ASSERT_NE(nullptr, a.FindEntry("failed.txt"));
        kovtest::StdoutCapture log;
        errno = 0;
        KOV::ArchiveStream* s = a.OpenStream("failed.txt");
        int err = errno;
        bool ok = true;
        ReadWhole(a, "failed.txt", &ok);
        std::string text = log.Take();
        EXPECT_EQ(nullptr, s);
        EXPECT_FALSE(ok);
        EXPECT_EQ(ENODATA, err);
        EXPECT_NE(std::string::npos, text.find("failed.txt")) << text;
        EXPECT_NE(std::string::npos, text.find("no stored bytes")) << text;
    }
}

// An empty file packed in any kind (by the Python writer: a stored entry of
// no bytes, an LZ4 block of one token byte, a zstd frame of no content)
// reads and streams back as empty.
TEST_F(KOVArchiveTest, EmptyEntriesOpenAsEmptyInEveryKind) {
    std::string path =
        Pack(dir, "empties.kov",
             {{"e0", 0, {}}, {"e1", 1, {}}, {"e2", 2, {}}, {"e3", 3, {}}, {"after", 1, Content(300, 2)}});
    KOV::Archive a;
    ASSERT_TRUE(a.Open(path.c_str()));
    for (const char* p : {"e0", "e1", "e2", "e3"}) {
        SCOPED_TRACE(p);
        kovtest::StdoutCapture log;
        bool ok = false;
        EXPECT_TRUE(ReadWhole(a, p, &ok).empty());
        EXPECT_TRUE(ok);
        KOV::ArchiveStream* s = a.OpenStream(p);
        ASSERT_NE(nullptr, s);
        uint8_t b[8];
        EXPECT_TRUE(s->IsAtEnd());
        EXPECT_EQ(0u, s->Read(b, sizeof b));
        EXPECT_EQ(0u, s->GetSize());
        delete s;
        EXPECT_EQ("", log.Take());
    }
    EXPECT_EQ(Content(300, 2), ReadWhole(a, "after"));
}

namespace {

// A memory limit for the engine allocator: requests above it fail, as they
// would in a process run under a limit, and the out-of-memory handler
// (which aborts the host) is replaced by a counter.
constexpr size_t kLimitBytes = size_t(64) << 20;
int gOutOfMemoryCalls = 0;
void* LimitedMalloc(size_t n) {
    gLargestAllocation = std::max(gLargestAllocation, n);
    return n > kLimitBytes ? nullptr : malloc(n);
}
void* LimitedCalloc(size_t c, size_t n) {
    gLargestAllocation = std::max(gLargestAllocation, c * n);
    return c * n > kLimitBytes ? nullptr : calloc(c, n);
}
void* LimitedRealloc(void* p, size_t n) {
    gLargestAllocation = std::max(gLargestAllocation, n);
    return n > kLimitBytes ? nullptr : realloc(p, n);
}
const JBAllocHooks kLimitedHooks = {LimitedMalloc, LimitedCalloc, LimitedRealloc, free};
void CountOutOfMemory() { ++gOutOfMemoryCalls; }

}  // namespace

// A tiny archive whose row claims a huge decode from stored bytes it does
// not hold (the stored size is faked as well, so the LZ4 expansion bound
// alone lets it through) is refused before anything is allocated, by the
// reader and by the stream, in every kind.
TEST_F(KOVArchiveTest, StoredBytesOutsideTheFileAreRefusedBeforeAllocating) {
    struct Case {
        const char* name;
        uint32_t kind;
        const char* extra;
    };
    const Case cases[] = {
        {"lz4", 1, "\"size\": 4026531840, \"stored\": 16777216, \"codec\": \"stored\""},
        {"zstd", 2, "\"size\": 4026531840, \"stored\": 16777216"},
        {"stored", 0, "\"size\": 4026531840, \"stored\": 4026531840"},
        {"lz4-offset", 1, "\"size\": 200000000, \"stored\": 1000000, \"offset\": 20"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string path = Pack(dir, std::string(k.name) + ".kov",
                                {{"x", k.kind, {0, 1, 2, 3, 4, 5, 6, 7}, std::string(k.extra)}});
        if (std::string(k.name) == "lz4") {
            EXPECT_EQ(34u, jbtest::ReadFileBytes(path).size());
        }
        KOV::Archive a;
        ASSERT_TRUE(a.Open(path.c_str()));
        gLargestAllocation = 0;
        gOutOfMemoryCalls = 0;
        JBOutOfMemoryFunc previousHandler = jb_get_out_of_memory_func();
        jb_set_out_of_memory_func(&CountOutOfMemory);
        const JBAllocHooks* previous = jb_set_alloc_hooks(&kLimitedHooks);
        kovtest::StdoutCapture log;
        bool ok = true;
        ReadWhole(a, "x", &ok);
        KOV::ArchiveStream* s = a.OpenStream("x");
        std::string text = log.Take();
        jb_set_alloc_hooks(previous);
        jb_set_out_of_memory_func(previousHandler);
        EXPECT_FALSE(ok);
        EXPECT_EQ(nullptr, s);
        delete s;
        EXPECT_EQ(0, gOutOfMemoryCalls);
        EXPECT_LT(gLargestAllocation, size_t(1) << 20);
        EXPECT_NE(std::string::npos, text.find("past the end")) << text;
    }
}

namespace {

// Live bytes of the engine allocator while installed (blocks allocated
// before and freed meanwhile count negative, so only differences matter).
std::atomic<int64_t> gLiveBytes{0};
void* CountingMalloc(size_t n) {
    void* p = malloc(n);
    if (p) gLiveBytes += int64_t(malloc_usable_size(p));
    return p;
}
void* CountingCalloc(size_t c, size_t n) {
    void* p = calloc(c, n);
    if (p) gLiveBytes += int64_t(malloc_usable_size(p));
    return p;
}
void* CountingRealloc(void* p, size_t n) {
    int64_t before = p ? int64_t(malloc_usable_size(p)) : 0;
    void* q = realloc(p, n);
    if (q) gLiveBytes += int64_t(malloc_usable_size(q)) - before;
    return q;
}
void CountingFree(void* p) {
    if (p) gLiveBytes -= int64_t(malloc_usable_size(p));
    free(p);
}
const JBAllocHooks kCountingHooks = {CountingMalloc, CountingCalloc, CountingRealloc, CountingFree};

}  // namespace

// After a large entry has been read and its stream released, the archive
// keeps no more than a few chunk buffers: its largest load is not kept
// resident for the life of the mount.
TEST_F(KOVArchiveTest, TheBlockPoolDoesNotKeepLargeLoads) {
    // Large enough that half of it is still more than the pool may keep, so
    // the bounds below hold only if no whole large load stays pooled.
    const size_t big = size_t(2 * KOV::Archive::kPoolBytes) + (size_t(2) << 20);
    std::vector<uint8_t> content = Content(big, 11);
    std::string path = Pack(dir, "big.kov", {{"big.lz4", 1, content, "\"codec\": \"lz4_fast\""}, {"big.zst", 2, content}, {"small", 0, Content(1000, 3)}});
    content = std::vector<uint8_t>();
    KOV::Archive a;
    ASSERT_TRUE(a.Open(path.c_str()));
    gLiveBytes = 0;
    const JBAllocHooks* previous = jb_set_alloc_hooks(&kCountingHooks);
    std::vector<uint8_t> piece(1 << 16);
    for (const char* name : {"big.lz4", "big.zst", "small"}) {
        KOV::ArchiveStream* s = a.OpenStream(name);
        ASSERT_NE(nullptr, s) << name;
        uint64_t total = 0;
        while (uint64_t n = s->Read(piece.data(), piece.size())) total += n;
        EXPECT_EQ(std::string(name) == "small" ? 1000u : big, total) << name;
        delete s;
    }
    bool ok = false;
    EXPECT_EQ(big, ReadWhole(a, "big.lz4", &ok).size());
    const int64_t live = gLiveBytes.load();
    jb_set_alloc_hooks(previous);
    // Measured against the load, not against the pool's own constant: what
    // stays must be well below one large entry.
    EXPECT_LE(a.GetPooledBytes(), big / 2) << live;
    EXPECT_LT(live, int64_t(big / 2)) << "bytes the archive still holds after every stream was released";
    EXPECT_LE(a.GetPooledBytes(), KOV::Archive::kPoolBytes);
}
