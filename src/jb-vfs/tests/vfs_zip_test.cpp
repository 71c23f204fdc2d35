// Zip archives made by Python's zipfile, mounted and read back through the
// stdio layer; hostile archives; the timestamp strip checked by unzip and
// zipfile.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "VfsTestUtil.h"
#include "jb-vfs/JBVfsZip.h"

using vfstest::VfsTest;

namespace {

// Gives each test the archive good.zip mounted at "m" in its own temporary directory, together
// with the plain files the entries should equal. Tests reach an entry through In() and its
// reference bytes through Expected().
class ZipTest : public VfsTest {
protected:
    // The base SetUp comes first because the mount point is built from tmp_. GTEST_SKIP returns
    // from here at once and keeps the test body from running, so no test sees an unmounted
    // fixture.
    void SetUp() override {
        VfsTest::SetUp();
        if (vfstest::FixtureDir().empty()) GTEST_SKIP() << "python3 zipfile fixtures unavailable";
        fixtures_ = vfstest::FixtureDir();
        mount_ = tmp_.path() + "/m";
        ASSERT_EQ(Mount(mount_, fixtures_ + "/good.zip"), 0);
    }
    // Reads the reference copy from disk and not through the mount, so a fault in the zip reader
    // cannot hide in both sides of a comparison.
    std::vector<uint8_t> Expected(const std::string& name) {
        return jbtest::ReadFileBytes(fixtures_ + "/expected/" + name);
    }
    std::string In(const std::string& name) { return mount_ + "/" + name; }

    std::string fixtures_;
    std::string mount_;
};

const char* kAllEntries[] = {
    "readme.txt",         "img/logo.png",         "img/icons/ff.bin", "data/exact16384.bin",
    "data/over16385.bin", "data/stored16385.bin", "data/big.bin",     "data/bigstored.bin",
    "data/empty.txt",     "data/numbers.txt",     "lines.txt",        "a/b/c.txt",
};

// One line of hostile/hostile.txt: the archive, whether it mounts, and the
// entries with whether each opens.
struct HostileRow {
    std::string file;
    bool mounts = false;
    std::vector<std::pair<std::string, bool>> entries;
};

// Each line holds an archive name, its verdict and then pairs of entry and verdict. "x.zip ok
// a.txt ok b.txt no" gives mounts = true with a.txt expected to open and b.txt not; any word but
// "ok" counts as no. The directory must end in '/', since the table's name is appended directly. A
// table that cannot be opened yields no rows, which is why the callers check a minimum count.
std::vector<HostileRow> HostileRows(const std::string& dir) {
    std::vector<HostileRow> rows;
    std::ifstream table(dir + "hostile.txt");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream words(line);
        HostileRow row;
        std::string mountExpect, entry, openExpect;
        words >> row.file >> mountExpect;
        if (row.file.empty()) continue;
        row.mounts = mountExpect == "ok";
        while (words >> entry >> openExpect) row.entries.emplace_back(entry, openExpect == "ok");
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST_F(ZipTest, EveryEntryReadsBackByteForByte) {
    for (const char* name : kAllEntries) {
        std::vector<uint8_t> got;
        ASSERT_TRUE(vfstest::ReadAllVfs(In(name), &got)) << name;
        std::vector<uint8_t> want = Expected(name);
        // The sizes are compared first and the bytes through a plain true or false, so a mismatch
        // names the entry without printing whole buffers.
        ASSERT_EQ(got.size(), want.size()) << name;
        EXPECT_TRUE(got == want) << name;
    }
    // Names are found ignoring case, directories too.
    std::vector<uint8_t> got;
    ASSERT_TRUE(vfstest::ReadAllVfs(In("Img/Logo.PNG"), &got));
    EXPECT_TRUE(got == Expected("img/logo.png"));
    EXPECT_FALSE(vfstest::ReadAllVfs(In("img/nothere.png"), &got));
    EXPECT_FALSE(vfstest::ReadAllVfs(In("nodir/x"), &got));
    // A directory exists in the tree but cannot be opened as a file.
    EXPECT_FALSE(vfstest::ReadAllVfs(In("img/"), &got));
    // Asking for a name the archive lacks is an ordinary answer and writes nothing to the log.
    EXPECT_TRUE(vfstest::Logged().empty());
}

// Reads each entry from its end to its start, so nearly every seek goes back behind data already
// delivered. Every block is stored at its own offset, and the assembled buffer has to equal the
// forward data.
TEST_F(ZipTest, BackwardBlockReadsMatchForwardData) {
    const char* names[] = {"data/big.bin", "data/over16385.bin", "data/bigstored.bin", "data/stored16385.bin",
                           "data/exact16384.bin"};
    for (const char* name : names) {
        std::vector<uint8_t> want = Expected(name);
        // 4096 follows the windows; 1000 and 5000 straddle their borders.
        for (int32_t block : {4096, 1000, 5000}) {
            JBVfsFile* f = jb_fopen(In(name).c_str(), "rb");
            ASSERT_NE(f, nullptr) << name;
            std::vector<uint8_t> got(want.size());
            int32_t end = int32_t(want.size());
            while (end > 0) {
                // The last step is cut at 0. For 16385 bytes in blocks of 4096 the starts are
                // 12289, 8193, 4097, 1 and 0, and the final read is a single byte.
                int32_t start = end > block ? end - block : 0;
                ASSERT_EQ(jb_fseek(f, start, SEEK_SET), 0);
                ASSERT_EQ(jb_ftell(f), start);
                ASSERT_EQ(jb_fread(got.data() + start, 1, size_t(end - start), f), size_t(end - start))
                    << name << " block " << block << " at " << start;
                end = start;
            }
            EXPECT_TRUE(got == want) << name << " block " << block;
            jb_fclose(f);
        }
    }
}

TEST_F(ZipTest, RandomSeeksAgainstForwardData) {
    std::vector<uint8_t> want = Expected("data/big.bin");
    JBVfsFile* f = jb_fopen(In("data/big.bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // A fixed seed makes the sequence the same on every run, so a failing position can be
    // reproduced.
    uint32_t state = 7;
    for (int i = 0; i < 60; ++i) {
        state = state * 1103515245u + 12345u;
        int32_t pos = int32_t(state % want.size());
        int32_t len = int32_t((state >> 8) % 9000);
        ASSERT_EQ(jb_fseek(f, pos, SEEK_SET), 0);
        // The extra byte keeps the buffer from being empty when the length comes out as 0.
        std::vector<uint8_t> buf(size_t(len) + 1);
        // A read near the end comes back short. With 100001 bytes, a read of 5000 at position
        // 99000 would deliver 1001.
        size_t expect = std::min<size_t>(size_t(len), want.size() - size_t(pos));
        ASSERT_EQ(jb_fread(buf.data(), 1, size_t(len), f), expect);
        EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + expect, want.begin() + pos)) << pos;
    }
    jb_fclose(f);
}

TEST_F(ZipTest, SeekLimitsAndReadOnlyOperations) {
    // One entry is exactly at the size that is held whole and the other one byte above it, so both
    // ways of reading have to keep the same limits.
    for (const char* name : {"data/exact16384.bin", "data/over16385.bin"}) {
        uint32_t size = uint32_t(Expected(name).size());
        JBVfsFile* f = jb_fopen(In(name).c_str(), "r");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(jb_feof(f), 0);
        EXPECT_EQ(jb_fseek(f, 0, SEEK_END), 0);
        EXPECT_EQ(jb_ftell(f), int32_t(size));
        // Being at the end is enough for end of file here. A C stream differs: its fseek clears
        // the mark, and only a read that runs short sets it again.
        EXPECT_NE(jb_feof(f), 0);
        EXPECT_EQ(jb_fgetc(f), -1);
        EXPECT_EQ(jb_fseek(f, 10, SEEK_SET), 0);
        // The position just behind the last byte is valid and one further is not. From position
        // 10, going back 11 would land at -1 and is refused as well.
        EXPECT_EQ(jb_fseek(f, int32_t(size) + 1, SEEK_SET), -1);
        EXPECT_EQ(jb_fseek(f, 1, SEEK_END), -1);
        EXPECT_EQ(jb_fseek(f, -11, SEEK_CUR), -1);
        EXPECT_EQ(jb_ftell(f), 10);  // refused seeks change nothing
        EXPECT_EQ(jb_fseek(f, -10, SEEK_END), 0);
        EXPECT_EQ(jb_ftell(f), int32_t(size) - 10);
        EXPECT_EQ(jb_fwrite("x", 1, 1, f), 0u);
        char one;
        // The product would wrap around in size_t, so it has to be checked before it is used as a
        // length. The target is one byte.
        EXPECT_EQ(jb_fread(&one, SIZE_MAX / 2, 3, f), 0u);  // size x count overflows
        EXPECT_EQ(jb_fread(&one, 0, 1, f), 0u);
        EXPECT_EQ(jb_ftell(f), int32_t(size) - 10);
        EXPECT_EQ(jb_fputc('x', f), -1);
        EXPECT_EQ(jb_fputs("x", f), -1);
        EXPECT_EQ(jb_fprintf(f, "%d", 1), -1);
        EXPECT_EQ(jb_fflush(f), 0);
        // The refused writes above answer with failure but do not put the stream into an error
        // state.
        EXPECT_EQ(jb_ferror(f), 0);
        // An entry has no descriptor of its own to hand out, even when it reads from the archive
        // on demand.
        EXPECT_EQ(jb_fileno(f), -1);
        EXPECT_EQ(jb_setvbuf(f, nullptr, _IOFBF, 100), 0);
        jb_clearerr(f);
        EXPECT_EQ(jb_fclose(f), 0);
    }
    // Entries up to 16384 bytes are held whole, so a stream outlives the
    // archive file's handle; larger ones keep their own handle.
    EXPECT_EQ(jb_fread(nullptr, 1, 1, nullptr), 0u);
    // Null streams are accepted throughout and answered with each function's failure value; only
    // jb_fclose treats null as nothing to do and answers 0.
    EXPECT_EQ(jb_fseek(nullptr, 0, 0), -1);
    EXPECT_EQ(jb_ftell(nullptr), -1);
    EXPECT_EQ(jb_fgetc(nullptr), -1);
    EXPECT_EQ(jb_fgets(nullptr, 5, nullptr), nullptr);
    EXPECT_EQ(jb_fclose(nullptr), 0);
    EXPECT_EQ(jb_pclose(nullptr), -1);
}

TEST_F(ZipTest, CharacterReadsAndPushBack) {
    // 0xFF comes back as 255, the end as -1.
    JBVfsFile* f = jb_fopen(In("img/icons/ff.bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> want = Expected("img/icons/ff.bin");
    // Comparing as int catches a sign extension: a byte 0xFF read as signed char would be -1 and
    // look like the end.
    for (uint8_t b : want) ASSERT_EQ(jb_fgetc(f), int(b));
    EXPECT_EQ(jb_fgetc(f), -1);
    // Pushing back end-of-file changes nothing.
    EXPECT_EQ(jb_ungetc(EOF, f), -1);
    EXPECT_EQ(jb_fgetc(f), -1);
    // 32 pushed-back bytes, last-in first-out; the 33rd is refused.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(jb_ungetc('a' + (i % 26), f), 0) << i;
    // On an archive entry a successful push-back answers 0, whereas a real file gives the
    // character back. Callers should test for -1 and not for the character.
    EXPECT_EQ(jb_ungetc('z', f), -1);
    // Each pushed-back byte moves the reported position back by one, so after 32 of them from the
    // end it is the size less 32.
    EXPECT_EQ(jb_ftell(f), int32_t(want.size()) - 32);
    // The last byte pushed was for i = 31, and 31 % 26 is 5, so 'f' comes out first.
    for (int i = 31; i >= 0; --i) ASSERT_EQ(jb_fgetc(f), 'a' + (i % 26));
    EXPECT_EQ(jb_fgetc(f), -1);
    // A seek empties the push-back buffer; at cursor 0 it is refused.
    EXPECT_EQ(jb_fseek(f, 0, SEEK_SET), 0);
    EXPECT_EQ(jb_ungetc('q', f), -1);
    EXPECT_EQ(jb_fgetc(f), 0xFF);
    // Once a byte has been read there is room before the cursor and the push-back is accepted. The
    // seek then discards the 'q', so the entry's own first byte comes again.
    EXPECT_EQ(jb_ungetc('q', f), 0);
    EXPECT_EQ(jb_fseek(f, 0, SEEK_SET), 0);
    EXPECT_EQ(jb_fgetc(f), 0xFF);
    jb_fclose(f);

    // Push-back on a windowed entry, across a block border.
    f = jb_fopen(In("data/big.bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    want = Expected("data/big.bin");
    // Position 4095 is the last byte of the first 4096-byte block, so the two reads stand on
    // either side of its border.
    ASSERT_EQ(jb_fseek(f, 4095, SEEK_SET), 0);
    EXPECT_EQ(jb_fgetc(f), want[4095]);
    EXPECT_EQ(jb_fgetc(f), want[4096]);
    EXPECT_EQ(jb_ungetc(want[4096], f), 0);
    // One read takes its first byte from the push-back buffer and its second from the entry, which
    // must go on at 4097 without repeating or skipping a byte.
    uint8_t two[2];
    ASSERT_EQ(jb_fread(two, 1, 2, f), 2u);
    EXPECT_EQ(two[0], want[4096]);
    EXPECT_EQ(two[1], want[4097]);
    jb_fclose(f);
}

TEST_F(ZipTest, LineReads) {
    // lines.txt: "short\n", 100 x's and "\n", "end".
    JBVfsFile* f = jb_fopen(In("lines.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[16];
    ASSERT_EQ(jb_fgets(buf, sizeof(buf), f), buf);
    EXPECT_STREQ(buf, "short\n");
    std::string longLine;
    // A size of 10 leaves room for 9 characters and the terminator. The line has 101 characters
    // with its newline, so it arrives in 12 pieces: 11 of 9 and a last one of 2.
    while (jb_fgets(buf, 10, f)) {
        EXPECT_LE(strlen(buf), 9u);
        longLine += buf;
        // Stopping at the newline keeps the following line "end" out of the collected text.
        if (!longLine.empty() && longLine.back() == '\n') break;
    }
    EXPECT_EQ(longLine, std::string(100, 'x') + "\n");
    // A size of 1 has room for the terminator only. The call answers null and consumes nothing, as
    // the 'e' read next shows.
    EXPECT_EQ(jb_fgets(buf, 1, f), nullptr);
    ASSERT_EQ(jb_fgets(buf, 2, f), buf);
    EXPECT_STREQ(buf, "e");
    // The last line has no newline and is delivered all the same; only the call after it answers
    // null.
    ASSERT_EQ(jb_fgets(buf, sizeof(buf), f), buf);
    EXPECT_STREQ(buf, "nd");
    EXPECT_EQ(jb_fgets(buf, sizeof(buf), f), nullptr);
    jb_fclose(f);
}

TEST_F(ZipTest, FormattedReadsMatchRealFiles) {
    std::string real = tmp_.path() + "/numbers.txt";
    std::vector<uint8_t> bytes = Expected("data/numbers.txt");
    ASSERT_TRUE(jbtest::WriteFileBytes(real, bytes));
    // The same checks run on the entry and on a real copy of it, so both kinds of stream must scan
    // alike.
    for (const std::string& path : {In("data/numbers.txt"), real}) {
        JBVfsFile* f = jb_fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << path;
        int a = 0, b = 0;
        double c = 0;
        unsigned x = 0;
        float e = 0;
        char word[16];
        // Filling the buffer with '#' makes the string comparison fail if the scan leaves out the
        // terminator.
        memset(word, '#', sizeof(word));
        EXPECT_EQ(jb_fscanf(f, "%d %d %lf %x %f %s", &a, &b, &c, &x, &e, word), 6) << path;
        EXPECT_EQ(a, 12);
        EXPECT_EQ(b, -7);
        EXPECT_DOUBLE_EQ(c, 3.25);
        EXPECT_EQ(x, 0x1Fu);
        EXPECT_FLOAT_EQ(e, 1000.0f);
        EXPECT_STREQ(word, "word");
        // The delimiter after the field is left unread.
        EXPECT_EQ(jb_fgetc(f), ' ');
        // A literal that does not match ends the scan; an unknown conversion
        // too, without consuming arguments.
        EXPECT_EQ(jb_fscanf(f, "X%d", &a), 0);
        EXPECT_EQ(jb_fscanf(f, "%q%d", &a), 0);
        // The failed scans above left their character unread, so "%*c" takes that one and "%c" the
        // 'a' behind it. A suppressed field is not counted, hence 1 and not 2.
        EXPECT_EQ(jb_fscanf(f, "%*c%c", word), 1);
        EXPECT_EQ(word[0], 'a');
        // The width stops the field after two characters.
        EXPECT_EQ(jb_fscanf(f, "%2s", word), 1);
        EXPECT_STREQ(word, "il");
        // The end of input answers 0 here, where the C library's fscanf would give EOF. A loop
        // that waits for a negative result would not end.
        EXPECT_EQ(jb_fscanf(f, "%d", &a), 0);  // end of input
        jb_fclose(f);
    }
}

TEST_F(ZipTest, TreeShapeAndStat) {
    std::string archive = fixtures_ + "/good.zip";
    struct stat archiveStat;
    ASSERT_EQ(stat(archive.c_str(), &archiveStat), 0);
    struct Case {
        std::string path;
        uint32_t exists;
        uint32_t isDirectory;
        uint64_t size;
    } cases[] = {
        {In("a"), 1, 1, 0},
        {In("a/"), 1, 1, 0},
        {In("A/B"), 1, 1, 0},
        {In("a/b/"), 1, 1, 0},
        {In("a/b/c.txt"), 1, 0, 6},
        {In("data/big.bin"), 1, 0, 100001},
        {In("data/empty.txt"), 1, 0, 0},
        {mount_, 1, 1, 0},
        {mount_ + "/", 1, 1, 0},
        {In("a/c.txt"), 0, 0, 0},
        {In("nodir/x"), 0, 0, 0},
        {In("img/logo.png/"), 0, 0, 0},
    };
    // Inside a mount the call answers 0 even for a path the archive lacks, and exists tells the
    // difference. For a missing operating-system file it answers -1, so callers have to look at
    // both.
    for (const Case& c : cases) {
        JBVfsStat st;
        ASSERT_EQ(jb_stat(c.path.c_str(), &st), 0) << c.path;
        EXPECT_EQ(st.exists, c.exists) << c.path;
        EXPECT_EQ(st.isDirectory, c.isDirectory) << c.path;
        EXPECT_EQ(st.size, c.size) << c.path;
        if (c.exists) {
            // Entries and directories report the modification time of the archive file, not one of
            // their own.
            EXPECT_EQ(st.mtime, int64_t(archiveStat.st_mtime)) << c.path;
        }
    }
    // CheckPathExists is satisfied by a directory, CheckFileExists only by a file.
    EXPECT_TRUE(JBFileSys::CheckPathExists(In("img/icons").c_str()));
    EXPECT_TRUE(JBFileSys::CheckFileExists(In("img/icons/ff.bin").c_str()));
    EXPECT_FALSE(JBFileSys::CheckFileExists(In("img/icons").c_str()));
    // Deleting inside a mount is refused even with both flags set.
    EXPECT_FALSE(JBFileSys::DeleteDirectory(In("img").c_str(), true, true));

    // a/ holds the child b/ holding c.txt; a listing shows directories first.
    ASSERT_EQ(jb_chdir(In("a").c_str()), 0);
    // The listing is of the working directory, which is why the test changes into it first.
    // Directory names come with a closing '/', and an archive lists neither "." nor "..".
    JBVfsDirectory* d = jb_dir_open();
    ASSERT_EQ(jb_dir_read(d), 1);
    EXPECT_STREQ(jb_dir_entry_name(d), "b/");
    EXPECT_TRUE(jb_dir_entry_is_dir(d));
    EXPECT_EQ(jb_dir_read(d), 0);
    jb_dir_close(d);

    ASSERT_EQ(jb_chdir(In("img").c_str()), 0);
    d = jb_dir_open();
    std::vector<std::pair<std::string, int>> seen;
    while (jb_dir_read(d)) seen.emplace_back(jb_dir_entry_name(d), jb_dir_entry_is_dir(d));
    jb_dir_close(d);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(std::string("icons/"), 1));
    EXPECT_EQ(seen[1], std::make_pair(std::string("logo.png"), 0));
}

TEST_F(ZipTest, StreamsAreIndependentAndThreadSafe) {
    std::vector<uint8_t> want = Expected("data/big.bin");
    JBVfsFile* a = jb_fopen(In("data/big.bin").c_str(), "rb");
    JBVfsFile* b = jb_fopen(In("data/big.bin").c_str(), "rb");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Moving b leaves a at position 0; two opens of one entry share no cursor.
    ASSERT_EQ(jb_fseek(b, 50000, SEEK_SET), 0);
    uint8_t x[100], y[100];
    ASSERT_EQ(jb_fread(x, 1, 100, a), 100u);
    ASSERT_EQ(jb_fread(y, 1, 100, b), 100u);
    EXPECT_TRUE(std::equal(x, x + 100, want.begin()));
    EXPECT_TRUE(std::equal(y, y + 100, want.begin() + 50000));
    jb_fclose(a);
    jb_fclose(b);

    // Worker threads open and read at once (image and data loads do).
    std::vector<std::thread> threads;
    // One int for each thread can be written without a lock. A vector<bool> packs its elements
    // into shared words, so the same writes would race there.
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The loop counter is captured by value because it goes on changing while the threads run.
        threads.emplace_back([&, t] {
            std::vector<uint8_t> got;
            // Two threads read each entry, so the same entry and different ones are open at the
            // same time.
            const char* name = (t % 2) ? "data/bigstored.bin" : "data/over16385.bin";
            ok[t] = vfstest::ReadAllVfs(In(name), &got) && got == Expected(name);
        });
    }
    // The results may be looked at only after every thread has ended.
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_TRUE(ok[t]) << t;
}

TEST_F(VfsTest, HostileArchivesFailCleanly) {
    if (vfstest::FixtureDir().empty()) GTEST_SKIP() << "python3 zipfile fixtures unavailable";
    std::string dir = vfstest::FixtureDir() + "/hostile/";
    std::vector<HostileRow> rows = HostileRows(dir);
    for (const HostileRow& row : rows) {
        const std::string& file = row.file;
        std::string at = tmp_.path() + "/h_" + file;
        // Clearing the log before each mount ties whatever is logged to this one archive.
        vfstest::Logged().clear();
        int r = Mount(at, dir + file, "zip");
        if (!row.mounts) {
            EXPECT_EQ(r, -1) << file;
            // A refusal has to be explained in the log; zero.zip alone is exempt from that here.
            if (file != "zero.zip") {
                EXPECT_FALSE(vfstest::Logged().empty()) << file;
            }
            continue;
        }
        ASSERT_EQ(r, 0) << file;
        // An archive that mounts may still hold bad entries. Each one is judged by itself, and a
        // bad one must not spoil the good ones beside it.
        for (const auto& entry : row.entries) {
            vfstest::Logged().clear();
            std::vector<uint8_t> got;
            bool opened = vfstest::ReadAllVfs(at + "/" + entry.first, &got);
            EXPECT_EQ(opened, entry.second) << file << ": " << entry.first;
        }
        // Walking every directory of what did mount must be safe too.
        ASSERT_EQ(jb_chdir(at.c_str()), 0);
        JBVfsDirectory* d = jb_dir_open();
        while (jb_dir_read(d)) {
            std::string name = jb_dir_entry_name(d);
            // No listed name may contain "..", which could lead out of the mount. "dots..name" is
            // the exception: its dots start at index 4, inside an ordinary name.
            EXPECT_EQ(name.find(".."), name == "dots..name" ? 4u : std::string::npos) << file;
            EXPECT_EQ(name.find('\\'), std::string::npos) << file;
        }
        jb_dir_close(d);
        // Leaves this archive's mount again, so the next round starts from the directory the
        // fixture saved.
        jb_chdir(savedWd_.c_str());
    }
    // Guards against a missing or shortened table, with which the loop would pass without testing
    // much.
    EXPECT_GE(rows.size(), 20u);
}

TEST_F(VfsTest, CorruptEntriesAreLogged) {
    if (vfstest::FixtureDir().empty()) GTEST_SKIP() << "python3 zipfile fixtures unavailable";
    std::string dir = vfstest::FixtureDir() + "/hostile/";
    // Both archives mount, so damage to an entry's data shows up when the entry is opened and not
    // before.
    ASSERT_EQ(Mount(tmp_.path() + "/c", dir + "crc_corrupt.zip"), 0);
    ASSERT_EQ(Mount(tmp_.path() + "/u", dir + "unknown_method.zip"), 0);
    vfstest::Logged().clear();
    EXPECT_EQ(jb_fopen((tmp_.path() + "/c/ok.txt").c_str(), "rb"), nullptr);
    // Exactly one line is logged for a failed open, and it names the entry.
    ASSERT_EQ(vfstest::Logged().size(), 1u);
    EXPECT_NE(vfstest::Logged()[0].find("ok.txt"), std::string::npos);
    vfstest::Logged().clear();
    EXPECT_EQ(jb_fopen((tmp_.path() + "/u/big.bin").c_str(), "rb"), nullptr);
    ASSERT_EQ(vfstest::Logged().size(), 1u);
    EXPECT_NE(vfstest::Logged()[0].find("method 14"), std::string::npos);
    // Skipped unsafe names are reported when the tree is built.
    vfstest::Logged().clear();
    ASSERT_EQ(Mount(tmp_.path() + "/s", dir + "slip.zip"), 0);
    // One line for each skipped name, so this number changes together with the entries of
    // slip.zip. The archive itself still mounts.
    EXPECT_EQ(vfstest::Logged().size(), 7u);
}

TEST_F(VfsTest, StreamingWriterArchiveReads) {
    if (vfstest::FixtureDir().empty()) GTEST_SKIP() << "python3 zipfile fixtures unavailable";
    // Local headers carry zero sizes and a data descriptor follows the data;
    // the central directory's sizes are the ones used.
    std::string m = tmp_.path() + "/st";
    ASSERT_EQ(Mount(m, vfstest::FixtureDir() + "/stream.zip"), 0);
    std::vector<uint8_t> got;
    ASSERT_TRUE(vfstest::ReadAllVfs(m + "/s/one.txt", &got));
    std::string one;
    // Fifty lines of 13 bytes make 650. A reader that trusted the zero sizes would deliver
    // nothing.
    for (int i = 0; i < 50; ++i) one += "streamed one\n";
    EXPECT_EQ(std::string(got.begin(), got.end()), one);
    ASSERT_TRUE(vfstest::ReadAllVfs(m + "/s/two.bin", &got));
    EXPECT_EQ(got.size(), 5000u);
    ASSERT_TRUE(vfstest::ReadAllVfs(m + "/top.txt", &got));
    EXPECT_EQ(std::string(got.begin(), got.end()), "top");
}

TEST_F(VfsTest, TimestampStripPassesIndependentReaders) {
    if (vfstest::FixtureDir().empty()) GTEST_SKIP() << "python3 zipfile fixtures unavailable";
    JBTEST_REQUIRE_PYTHON("zipfile");
    // Compares the source a with the stripped copy b. A DOS date and time of all zero bits reads
    // in zipfile as year 1980, month 0 and day 0, hence the odd tuple. Flag bit 8 announces a data
    // descriptor and has to be gone, so the sizes must stand in the local headers. The copy also
    // has to begin directly with a local header.
    const char* check = R"PY(
import sys, zipfile
src, out = sys.argv[1], sys.argv[2]
a, b = zipfile.ZipFile(src), zipfile.ZipFile(out)
assert b.testzip() is None, "testzip"
assert b.comment == b"", "comment"
assert [i.filename for i in a.infolist()] == [i.filename for i in b.infolist()], "names"
for i in b.infolist():
    assert i.date_time == (1980, 0, 0, 0, 0, 0), (i.filename, i.date_time)
    assert i.extra == b"" and i.comment == b"", i.filename
    assert i.flag_bits & 8 == 0, i.filename
    assert b.read(i.filename) == a.read(i.filename), i.filename
raw = open(out, "rb").read()
assert raw.startswith(b"PK\x03\x04"), "prefix dropped"
print("ok")
)PY";
    // good.zip stands for the ordinary layout and stream.zip for entries that were written with
    // data descriptors.
    for (const char* name : {"good.zip", "stream.zip"}) {
        std::string src = vfstest::FixtureDir() + "/" + name;
        std::string out = tmp_.path() + "/stripped_" + name;
        ASSERT_EQ(jb_zip_strip_timestamps(src.c_str(), out.c_str()), 0) << name;
        std::string answer;
        // A failed assert ends Python with a non-zero code, and its message names the check that
        // failed.
        EXPECT_EQ(jbtest::RunPythonCode(check, {src, out}, &answer), 0) << name;
        EXPECT_EQ(answer, "ok\n") << name;
        std::string unzipOut;
        // The -t option unpacks each entry and checks its CRC without writing files, as a second
        // reader independent of zipfile.
        EXPECT_EQ(jbtest::RunCommand("unzip -tq " + jbtest::ShellQuote(out) + " 2>&1", &unzipOut), 0)
            << name << ": " << unzipOut;
        // Stripping twice changes nothing more.
        std::string again = out + ".again";
        ASSERT_TRUE(JBFileSys::StripPKZipTimestamps(out.c_str(), again.c_str()));
        EXPECT_TRUE(jbtest::ReadFileBytes(out) == jbtest::ReadFileBytes(again)) << name;
        // And it mounts.
        std::string m = tmp_.path() + "/sm_" + name;
        ASSERT_EQ(Mount(m, out), 0);
    }
    std::vector<uint8_t> got;
    ASSERT_TRUE(vfstest::ReadAllVfs(tmp_.path() + "/sm_good.zip/data/big.bin", &got));
    EXPECT_TRUE(got == jbtest::ReadFileBytes(vfstest::FixtureDir() + "/expected/data/big.bin"));

    // Failures: a missing source, and a file that is no zip (the
    // destination is then left empty).
    std::string out = tmp_.path() + "/bad.zip";
    // The functions answer differently: jb_zip_strip_timestamps gives 0 or -1, while
    // StripPKZipTimestamps above gives true or false.
    EXPECT_EQ(jb_zip_strip_timestamps((tmp_.path() + "/none.zip").c_str(), out.c_str()), -1);
    std::string notZip = tmp_.path() + "/plain.txt";
    ASSERT_TRUE(jbtest::WriteFileText(notZip, std::string(1000, 'n')));
    EXPECT_EQ(jb_zip_strip_timestamps(notZip.c_str(), out.c_str()), -1);
    EXPECT_TRUE(jbtest::ReadFileBytes(out).empty());
    EXPECT_EQ(jb_zip_strip_timestamps(nullptr, out.c_str()), -1);
}

// The strip walks the central directory as the reader does, so an archive
// the reader refuses is never rewritten into one that looks sound.
TEST_F(VfsTest, TimestampStripRefusesWhatTheReaderRefuses) {
    if (vfstest::FixtureDir().empty()) GTEST_SKIP() << "python3 zipfile fixtures unavailable";
    std::string dir = vfstest::FixtureDir() + "/hostile/";
    int refused = 0;
    for (const HostileRow& row : HostileRows(dir)) {
        // Only archives refused at mounting matter here. Those that mount with some bad entries
        // are left out.
        if (row.mounts) continue;
        ++refused;
        std::string out = tmp_.path() + "/stripped_" + row.file;
        vfstest::Logged().clear();
        EXPECT_EQ(jb_zip_strip_timestamps((dir + row.file).c_str(), out.c_str()), -1) << row.file;
        // Each refusal has to be logged, and unlike the mount test this one makes no exception for
        // zero.zip.
        EXPECT_FALSE(vfstest::Logged().empty()) << row.file;
    }
    // Makes sure the table really supplied refused archives, since otherwise the loop would check
    // nothing.
    EXPECT_GE(refused, 10);
}

TEST_F(ZipTest, SmallEntriesHoldNoFileHandle) {
    // Counts the open descriptors below 1024; fcntl with F_GETFD fails on a number that is not in
    // use.
    auto openDescriptors = [] {
        int n = 0;
        for (int fd = 0; fd < 1024; ++fd) {
            if (fcntl(fd, F_GETFD) != -1) ++n;
        }
        return n;
    };
    // Taken after the mount, so a descriptor the mount might hold is already in the count and only
    // the streams change it.
    int before = openDescriptors();
    JBVfsFile* whole = jb_fopen(In("data/exact16384.bin").c_str(), "rb");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(openDescriptors(), before);  // loaded whole, file closed
    JBVfsFile* windowed = jb_fopen(In("data/over16385.bin").c_str(), "rb");
    ASSERT_NE(windowed, nullptr);
    EXPECT_EQ(openDescriptors(), before + 1);  // reads on demand
    jb_fclose(whole);
    jb_fclose(windowed);
    // Closing the larger entry has to give its descriptor back.
    EXPECT_EQ(openDescriptors(), before);
}

// Files and listings opened through a mount keep its archive: replacing or
// removing the mount under them neither frees what they read (AddressSanitizer
// would stop here) nor changes what they deliver.
TEST_F(ZipTest, OpenFilesAndListingsOutliveTheirMount) {
    std::vector<uint8_t> want = Expected("data/big.bin");
    std::vector<uint8_t> wantSmall = Expected("readme.txt");
    JBVfsFile* big = jb_fopen(In("data/big.bin").c_str(), "rb");
    JBVfsFile* small = jb_fopen(In("readme.txt").c_str(), "rb");
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    std::vector<uint8_t> got(want.size());
    // The first 1000 bytes are read while the mount still stands, so the later read has to go on
    // from the middle of the entry.
    ASSERT_EQ(jb_fread(got.data(), 1, 1000, big), 1000u);

    ASSERT_EQ(JBFileSys::SetWorkingDirectory(In("img").c_str()), true);
    JBVfsDirectory* listing = jb_dir_open();
    ASSERT_NE(listing, nullptr);
    // The working directory moves out of the mount again, while the open listing goes on referring
    // to it.
    ASSERT_EQ(JBFileSys::SetWorkingDirectory(tmp_.path().c_str()), true);

    // Replace the mount by another archive, then remove it altogether.
    ASSERT_EQ(jb_mount_virtual(mount_.c_str(), (fixtures_ + "/stream.zip").c_str()), 0);
    // A null archive removes the mount. By now the open streams have passed through a replacement
    // and a removal.
    ASSERT_EQ(jb_mount_virtual(mount_.c_str(), nullptr), 0);
    EXPECT_EQ(jb_fopen(In("readme.txt").c_str(), "rb"), nullptr) << "the mount is gone for new opens";

    ASSERT_EQ(jb_fread(got.data() + 1000, 1, want.size() - 1000, big), want.size() - 1000);
    EXPECT_TRUE(got == want);
    // Going back to the start asks for data from behind the cursor, so the entry has to be
    // readable again and not just able to run on to its end.
    ASSERT_EQ(jb_fseek(big, 0, 0), 0);
    uint8_t first[16];
    ASSERT_EQ(jb_fread(first, 1, 16, big), 16u);
    EXPECT_TRUE(std::equal(first, first + 16, want.begin()));
    std::vector<uint8_t> gotSmall(wantSmall.size());
    // Nothing had been read from the small entry before its mount went, so all of its bytes are
    // delivered afterwards.
    ASSERT_EQ(jb_fread(gotSmall.data(), 1, gotSmall.size(), small), gotSmall.size());
    EXPECT_TRUE(gotSmall == wantSmall);

    std::set<std::string> names;
    while (jb_dir_read(listing)) names.insert(jb_dir_entry_name(listing));
    // The names are those of the archive mounted when the listing was opened, not of stream.zip,
    // which replaced it.
    EXPECT_EQ(names, (std::set<std::string>{"icons/", "logo.png"}));
    jb_dir_close(listing);
    jb_fclose(big);
    jb_fclose(small);
}
