// Entry streams over archives written by the independent Python writer:
// whole and chunk modes of every kind, reads across the chunk boundaries,
// backward seeks (which restart zstd decoding), push-back, and damaged data.
#include "jb-kov/KOVArchive.h"
#include "jb-kov/KOVArchiveStream.h"
#include "jb-kov/KOVSystem.h"

#include "KOVTestUtil.h"

#include <memory>
#include <random>
#include <thread>

using kovtest::Content;
using kovtest::Pack;
using kovtest::Row;

namespace {

struct StreamDeleter {
    void operator()(KOV::ArchiveStream* s) const { delete s; }
};
using StreamPtr = std::unique_ptr<KOV::ArchiveStream, StreamDeleter>;

std::vector<uint8_t> ReadAll(KOV::ArchiveStream& s, size_t piece) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buf(piece);
    for (;;) {
        uint64_t got = s.Read(buf.data(), piece);
        out.insert(out.end(), buf.begin(), buf.begin() + got);
        if (got < piece) break;
    }
    return out;
}

std::vector<uint8_t> ReadAt(KOV::ArchiveStream& s, int32_t pos, size_t n) {
    EXPECT_EQ(0, s.Seek(pos, 0));
    std::vector<uint8_t> buf(n);
    buf.resize(s.Read(buf.data(), n));
    return buf;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t pos, size_t n) {
    if (pos >= v.size()) return {};
    return std::vector<uint8_t>(v.begin() + pos, v.begin() + std::min(v.size(), pos + n));
}

}  // namespace

class KOVStreamTest : public testing::Test {
protected:
    void SetUp() override {
        JBTEST_REQUIRE_PYTHON("lz4 zstandard");
        jb_vfs_init();
    }

    // Packs rows and opens the archive.
    void Make(const std::vector<Row>& rows) {
        rows_ = rows;
        std::string path = Pack(dir, "t.kov", rows);
        ASSERT_TRUE(archive.Open(path.c_str()));
    }

    StreamPtr Open(const char* path) { return StreamPtr(archive.OpenStream(path)); }

    jbtest::TempDir dir;
    KOV::Archive archive;
    std::vector<Row> rows_;
};

// Sequential reads in pieces that do and do not divide the chunk sizes give
// back exactly the content, for every kind, in whole and chunk mode.
TEST_F(KOVStreamTest, SequentialReadsInEveryPieceSize) {
    Make({
        {"small.bin", 0, Content(1000, 1)},
        {"stored.bin", 0, Content(70000, 2)},
        {"stored-big.bin", 0, Content(300001, 3)},
        {"lz4.bin", 1, Content(300000, 4)},
        {"zstd.bin", 2, Content(300000, 5)},
        {"zstd3.bin", 3, Content(400003, 6)},
        {"zstd-small.bin", 2, Content(5000, 7)},
    });
    const bool wholeMode[] = {true, false, false, true, false, false, true};
    for (size_t i = 0; i < rows_.size(); ++i) {
        for (size_t piece : {size_t(100), size_t(4097), size_t(65535), size_t(65537), size_t(131071), size_t(131073),
                             size_t(1000000)}) {
            SCOPED_TRACE(rows_[i].path + " in pieces of " + std::to_string(piece));
            StreamPtr s = Open(rows_[i].path.c_str());
            ASSERT_NE(nullptr, s);
            EXPECT_EQ(wholeMode[i], s->IsWhole());
            EXPECT_EQ(rows_[i].data, ReadAll(*s, piece));
            EXPECT_TRUE(s->IsAtEnd());
            EXPECT_EQ(rows_[i].data.size(), s->Tell());
        }
    }
}

TEST_F(KOVStreamTest, BackwardChunkReadsMatchForwardOnes) {
    Make({
        {"stored.bin", 0, Content(200000, 2)},
        {"zstd.bin", 2, Content(300000, 5)},
    });
    {
        // Stored: read whole chunks from the back to the front (these go
        // straight into the caller's buffer), then small reads around a
        // boundary (these go through the chunks), then both mixed.
        StreamPtr s = Open("stored.bin");
        ASSERT_NE(nullptr, s);
        const std::vector<uint8_t>& c = rows_[0].data;
        EXPECT_EQ(Slice(c, 131072, 65536), ReadAt(*s, 131072, 65536));
        EXPECT_EQ(Slice(c, 65536, 65536), ReadAt(*s, 65536, 65536));
        EXPECT_EQ(Slice(c, 0, 65536), ReadAt(*s, 0, 65536));
        for (int32_t p = 65540; p >= 65530; --p) EXPECT_EQ(Slice(c, p, 9), ReadAt(*s, p, 9)) << p;
        // A small read caches chunk 0; the long read after it takes the rest
        // of that chunk from the cache and the remainder from the file.
        EXPECT_EQ(Slice(c, 100, 10), ReadAt(*s, 100, 10));
        EXPECT_EQ(Slice(c, 110, 150000), ReadAt(*s, 110, 150000));
        EXPECT_EQ(Slice(c, 150110, 49890), ReadAt(*s, 150110, 100000));
    }
    {
        // zstd: going back restarts decoding; the content must not change.
        StreamPtr s = Open("zstd.bin");
        ASSERT_NE(nullptr, s);
        const std::vector<uint8_t>& c = rows_[1].data;
        std::vector<uint8_t> first = ReadAll(*s, 65536);
        EXPECT_EQ(c, first);
        ASSERT_EQ(0, s->Seek(0, 0));
        EXPECT_EQ(c, ReadAll(*s, 7777));
        for (int32_t p : {262144, 131072, 0, 262143, 131071, 200000, 5})
            EXPECT_EQ(Slice(c, p, 70000), ReadAt(*s, p, 70000)) << p;
    }
}

// Random positions and lengths against the content: exercises both slots,
// forward jumps that decode and drop chunks, and rewinds.
TEST_F(KOVStreamTest, RandomAccessAgainstContent) {
    Make({
        {"stored.bin", 0, Content(500000, 8)},
        {"zstd.bin", 2, Content(600000, 9)},
    });
    std::mt19937 rng(1234);
    for (const Row& r : rows_) {
        SCOPED_TRACE(r.path);
        StreamPtr s = Open(r.path.c_str());
        ASSERT_NE(nullptr, s);
        ASSERT_FALSE(s->IsWhole());
        const int rounds = r.kind == 0 ? 300 : 40;
        for (int i = 0; i < rounds; ++i) {
            int32_t pos = int32_t(rng() % (r.data.size() + 1));
            size_t n = 1 + rng() % (r.kind == 0 ? 150000 : 300000);
            ASSERT_EQ(Slice(r.data, pos, n), ReadAt(*s, pos, n)) << "pos " << pos << " n " << n;
        }
    }
}

TEST_F(KOVStreamTest, WholeOrChunkModeAtTheBoundary) {
    Make({
        {"s65536", 0, Content(65536, 1)},
        {"s65537", 0, Content(65537, 2)},
        {"z131072", 2, Content(131072, 3)},
        {"z131073", 2, Content(131073, 4)},
        {"l999999", 1, Content(999999, 5)},
    });
    const bool whole[] = {true, false, true, false, true};
    for (size_t i = 0; i < rows_.size(); ++i) {
        SCOPED_TRACE(rows_[i].path);
        StreamPtr s = Open(rows_[i].path.c_str());
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(whole[i], s->IsWhole());
        EXPECT_EQ(rows_[i].data, ReadAll(*s, 4096));
        EXPECT_EQ(rows_[i].kind == 2 ? 131072u : 65536u, s->GetChunkSize());
    }
}

TEST_F(KOVStreamTest, SeekRules) {
    Make({{"whole", 0, Content(1000, 1)}, {"chunked", 2, Content(200000, 2)}});
    for (const Row& r : rows_) {
        SCOPED_TRACE(r.path);
        StreamPtr s = Open(r.path.c_str());
        ASSERT_NE(nullptr, s);
        const int32_t size = int32_t(r.data.size());
        uint8_t b[16];

        EXPECT_EQ(0, s->Seek(0, 2));
        EXPECT_EQ(uint64_t(size), s->Tell());
        EXPECT_TRUE(s->IsAtEnd());
        EXPECT_EQ(0u, s->Read(b, sizeof b));

        EXPECT_EQ(-1, s->Seek(1, 2));
        EXPECT_EQ(uint64_t(size), s->Tell());
        EXPECT_EQ(-1, s->Seek(-1, 0));
        EXPECT_EQ(-1, s->Seek(size + 1, 0));
        EXPECT_EQ(-1, s->Seek(-size - 1, 1));
        EXPECT_EQ(uint64_t(size), s->Tell());

        EXPECT_EQ(0, s->Seek(-10, 2));
        EXPECT_EQ(10u, s->Read(b, sizeof b));
        EXPECT_EQ(Slice(r.data, size - 10, 10), std::vector<uint8_t>(b, b + 10));

        EXPECT_EQ(0, s->Seek(5, 7));  // any other origin rewinds
        EXPECT_EQ(0u, s->Tell());
        EXPECT_FALSE(s->IsAtEnd());
        EXPECT_EQ(0, s->Seek(3, 1));
        EXPECT_EQ(0, s->Seek(4, 1));
        EXPECT_EQ(7u, s->Tell());
        EXPECT_EQ(0, s->Seek(INT32_MIN, 7));
        EXPECT_EQ(-1, s->Seek(INT32_MAX, 1));
        EXPECT_EQ(-1, s->Seek(INT32_MIN, 2));
    }
}

TEST_F(KOVStreamTest, UngetPushesBackUpToThirtyTwoBytes) {
    Make({{"whole", 0, Content(1000, 1)}, {"chunked", 2, Content(300000, 2)}});
    for (const Row& r : rows_) {
        SCOPED_TRACE(r.path);
        StreamPtr s = Open(r.path.c_str());
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(-1, s->Unget('x'));  // nothing to push back before

        uint8_t b[64];
        ASSERT_EQ(40u, s->Read(b, 40));
        for (int i = 0; i < 32; ++i) EXPECT_EQ(0, s->Unget(100 + i)) << i;
        EXPECT_EQ(-1, s->Unget(99));  // the 33rd
        EXPECT_EQ(8u, s->Tell());

        ASSERT_EQ(40u, s->Read(b, 40));
        for (int i = 0; i < 32; ++i) EXPECT_EQ(uint8_t(131 - i), b[i]) << i;  // most recent first
        // Then the content continues where the cursor stood.
        EXPECT_EQ(Slice(r.data, 40, 8), std::vector<uint8_t>(b + 32, b + 40));
        EXPECT_EQ(48u, s->Tell());

        // A seek drops what was pushed back.
        EXPECT_EQ(0, s->Unget('q'));
        EXPECT_EQ(0, s->Seek(0, 1));
        ASSERT_EQ(1u, s->Read(b, 1));
        EXPECT_EQ(r.data[47], b[0]);

        // Pushing back across a chunk boundary of a chunked stream.
        if (!s->IsWhole()) {
            ASSERT_EQ(0, s->Seek(131073, 0));
            ASSERT_EQ(2u, s->Read(b, 2));
            ASSERT_EQ(0, s->Unget(r.data[131074]));
            ASSERT_EQ(0, s->Unget(r.data[131073]));
            ASSERT_EQ(0, s->Unget(r.data[131072]));
            ASSERT_EQ(0, s->Unget(r.data[131071]));
            EXPECT_EQ(Slice(r.data, 131071, 10), std::vector<uint8_t>(b, b + s->Read(b, 10)));
        }
    }
}

TEST_F(KOVStreamTest, EmptyAndUnreadableEntries) {
    Make({
        {"empty-zstd", 2, {}},                   // size 0, stored above 0
        {"empty-stored", 0, {}},                 // stored size 0
        {"empty-lz4", 1, {}},                    // size 0, one token byte
        {"failed-lz4", 1, {}, "\"stored\": 0"},  // no stored bytes: a failed compression
        {"odd", 9, Content(100, 1)},             // unknown kind
    });
    for (const char* name : {"empty-zstd", "empty-stored", "empty-lz4"}) {
        SCOPED_TRACE(name);
        StreamPtr s = Open(name);
        ASSERT_NE(nullptr, s);
        EXPECT_TRUE(s->IsWhole());
        EXPECT_TRUE(s->IsAtEnd());
        uint8_t b[4];
        EXPECT_EQ(0u, s->Read(b, 4));
        EXPECT_EQ(-1, s->Seek(1, 0));
        EXPECT_EQ(0, s->Seek(0, 2));
    }

    kovtest::StdoutCapture quiet;
    EXPECT_EQ(nullptr, Open("failed-lz4"));
    EXPECT_EQ(nullptr, Open("odd"));
    EXPECT_EQ(nullptr, Open("missing"));
    EXPECT_EQ(nullptr, Open(nullptr));
    archive.Close();
    EXPECT_EQ(nullptr, Open("empty-zstd"));
}

TEST_F(KOVStreamTest, ReleaseTwiceAndReadAfterRelease) {
    Make({{"chunked", 0, Content(20000, 1)}, {"whole", 1, Content(2000, 2)}});
    for (const Row& r : rows_) {
        StreamPtr s = Open(r.path.c_str());
        ASSERT_NE(nullptr, s);
        uint8_t b[8];
        EXPECT_EQ(8u, s->Read(b, 8));
        s->Release();
        s->Release();
        EXPECT_EQ(0u, s->Read(b, 8));
    }
}

// zstd data made elsewhere: frames without a declared size, and frames whose
// blocks end off the chunk boundaries, so the decoder may still hold output
// when every stored byte has been read. Everything must come out.
TEST_F(KOVStreamTest, ZstdFramesMadeElsewhereAreDrained) {
    Make({
        {"undeclared-small", 2, Content(100000, 1), "\"zstd_content_size\": false"},
        {"undeclared-big", 2, Content(500000, 2), "\"zstd_content_size\": false"},
        {"exact-chunks", 3, Content(262144, 3), "\"zstd_content_size\": false"},
        {"blocks-off-chunks", 2, Content(300000, 4), "\"zstd_flush_every\": 100000"},
        {"blocks-off-chunks-undeclared", 2, Content(300000, 5),
         "\"zstd_flush_every\": 70001, \"zstd_content_size\": false"},
        {"small-blocks", 2, Content(140000, 6), "\"zstd_flush_every\": 999"},
    });
    for (const Row& r : rows_) {
        SCOPED_TRACE(r.path);
        for (size_t piece : {size_t(131072), size_t(50000), size_t(1)}) {
            StreamPtr s = Open(r.path.c_str());
            ASSERT_NE(nullptr, s);
            EXPECT_EQ(r.data, ReadAll(*s, piece));
        }
    }
}

// Rows that lie about their data: refused at open where that can be known,
// otherwise the stream delivers no more than the entry holds and says so.
TEST_F(KOVStreamTest, DamagedEntries) {
    std::vector<uint8_t> big = Content(300000, 4);
    Make({
        {"declared-mismatch", 2, big, "\"size\": 300001"},
        {"declared-mismatch-small", 2, Content(1000, 1), "\"size\": 999"},
        {"undeclared-short", 2, big, "\"size\": 400000, \"zstd_content_size\": false"},
        {"undeclared-long", 2, big, "\"size\": 200000, \"zstd_content_size\": false"},
        {"not-zstd", 2, big, "\"codec\": \"stored\""},
        {"stored-lies", 0, big, "\"stored\": 1000"},
    });
    {
        kovtest::StdoutCapture log;
        EXPECT_EQ(nullptr, Open("declared-mismatch"));
        EXPECT_EQ(nullptr, Open("declared-mismatch-small"));
        EXPECT_EQ(nullptr, Open("not-zstd"));
        EXPECT_EQ(nullptr, Open("stored-lies"));
        std::string out = log.Take();
        EXPECT_NE(std::string::npos, out.find("holds 300000 bytes, not 300001")) << out;
        EXPECT_NE(std::string::npos, out.find("not a zstd frame")) << out;
        EXPECT_NE(std::string::npos, out.find("stored bytes for")) << out;
    }
    {
        StreamPtr s = Open("undeclared-short");
        ASSERT_NE(nullptr, s);
        kovtest::StdoutCapture log;
        EXPECT_EQ(big, ReadAll(*s, 65536));
        EXPECT_NE(std::string::npos, log.Take().find("ends after 300000 of 400000 bytes"));
        EXPECT_FALSE(s->IsAtEnd());
    }
    {
        StreamPtr s = Open("undeclared-long");
        ASSERT_NE(nullptr, s);
        kovtest::StdoutCapture log;
        EXPECT_EQ(Slice(big, 0, 200000), ReadAll(*s, 65536));
        EXPECT_NE(std::string::npos, log.Take().find("holds more than"));
        EXPECT_TRUE(s->IsAtEnd());
    }
}

TEST_F(KOVStreamTest, TruncatedArchiveRefusesStreamsPastTheEnd) {
    std::vector<Row> rows = {
        {"a", 0, Content(9000, 1)},
        {"b", 2, Content(200000, 2)},
        {"c", 0, Content(9000, 3)},
    };
    std::string path = Pack(dir, "full.kov", rows);
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(path);
    bytes.resize(bytes.size() - 9000 - 100);  // cut into b's data, c gone
    ASSERT_TRUE(jbtest::WriteFileBytes(path, bytes));
    ASSERT_TRUE(archive.Open(path.c_str()));
    StreamPtr a = Open("a");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(rows[0].data, ReadAll(*a, 1000));
    kovtest::StdoutCapture log;
    EXPECT_EQ(nullptr, Open("b"));
    EXPECT_EQ(nullptr, Open("c"));
    EXPECT_NE(std::string::npos, log.Take().find("past the end"));
}

// Different streams of one archive read from different threads at once.
TEST_F(KOVStreamTest, StreamsReadFromSeveralThreads) {
    Make({{"a", 0, Content(100000, 1)}, {"b", 2, Content(400000, 2)}, {"c", 2, Content(300000, 3)}});
    std::vector<StreamPtr> streams;
    for (const Row& r : rows_) streams.push_back(Open(r.path.c_str()));
    std::vector<std::vector<uint8_t>> got(rows_.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < rows_.size(); ++i)
        threads.emplace_back([&, i] {
            got[i] = ReadAll(*streams[i], 3000);
            streams[i]->Seek(0, 0);
            got[i] = ReadAll(*streams[i], 5000);
        });
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < rows_.size(); ++i) EXPECT_EQ(rows_[i].data, got[i]) << rows_[i].path;
}

// Decode blocks go back to the archive when a stream is released and are
// reused by the next one: a block left by a larger entry serves a smaller
// one with exactly its own bytes, and streams open at once never share one.
TEST_F(KOVStreamTest, ReusedBlocksServeOnlyTheirOwnStream) {
    Make({
        {"big.lz4", 1, Content(300000, 1)},
        {"small.lz4", 1, Content(1000, 2)},
        {"mid.zst", 2, Content(100000, 3)},
        {"stored", 0, Content(50000, 4)},
    });
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        StreamPtr big = Open("big.lz4");
        ASSERT_NE(nullptr, big);
        EXPECT_EQ(rows_[0].data, ReadAll(*big, 65536));
        big.reset();
        // All of these open while the others are open.
        StreamPtr small = Open("small.lz4");
        StreamPtr mid = Open("mid.zst");
        StreamPtr stored = Open("stored");
        StreamPtr big2 = Open("big.lz4");
        ASSERT_TRUE(small && mid && stored && big2);
        EXPECT_EQ(rows_[1].data.size(), small->GetSize());
        EXPECT_EQ(rows_[1].data, ReadAll(*small, 333));
        EXPECT_EQ(rows_[2].data, ReadAll(*mid, 4097));
        EXPECT_EQ(rows_[3].data, ReadAll(*stored, 100));
        EXPECT_EQ(rows_[0].data, ReadAll(*big2, 100000));
    }
}
