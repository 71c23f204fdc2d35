// Race test (ThreadSanitizer build): whole reads of one archive from several
// threads share its one input stream under the reader's lock, while chunked
// streams of the same archive are read on their own threads.
#include "jb-kov/KOVArchive.h"
#include "jb-kov/KOVArchiveStream.h"
#include "jb-kov/KOVCodec.h"
#include "jb-kov/KOVFormat.h"
#include "jb-kov/KOVSystem.h"

#include "testing/JBTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// A linear congruential generator reduced to the eleven letters 'a' to 'k', which leaves the data
// compressible. Bits from 16 upwards are used because the low bits of such a generator repeat
// quickly. Equal seeds give equal bytes.
std::vector<uint8_t> Content(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    uint32_t x = seed * 2654435761u + 7;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = static_cast<uint8_t>((x >> 16) % 11 + 'a');
    }
    return v;
}

// Appends v with its lowest byte first, whatever the host's byte order: 6 becomes 06 00 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

TEST(KOVRaces, WholeReadsAndStreamsOnManyThreads) {
    jb_vfs_init();
    // kinds and sizes are parallel arrays: entry i is compressed with kinds[i] and decodes to
    // sizes[i] bytes.
    const uint32_t kinds[] = {1, 1, 2, 0, 2, 1};
    const size_t sizes[] = {30000, 40000, 300000, 20000, 5000, 9000};
    const int n = 6;
    std::vector<std::vector<uint8_t>> content, stored;
    for (int i = 0; i < n; ++i) {
        content.push_back(Content(sizes[i], i));
        uint8_t* block = static_cast<uint8_t*>(jb_malloc(sizes[i]));
        std::memcpy(block, content[i].data(), sizes[i]);
        uint32_t storedSize = 0;
        ASSERT_TRUE(KOV::Compress(kinds[i], block, uint32_t(sizes[i]), storedSize));
        // The encoded bytes are copied out before the block is freed, because the table below
        // needs all stored sizes before any payload is written.
        stored.emplace_back(block, block + storedSize);
        jb_free(block);
    }
    // The archive is built by hand: four leading bytes, the entry count, the entry table, then the
    // payloads.
    std::vector<uint8_t> file = {0x37, 0x6A, 0, 0};
    PutU32(file, n);
    // The first payload follows 8 header bytes and n rows of 3 name bytes (letter, digit,
    // terminator) plus four 32-bit fields: 8 + 6 * 19 = 122.
    uint32_t offset = 8 + n * (3 + 16);
    for (int i = 0; i < n; ++i) {
        file.push_back('e');
        file.push_back(static_cast<uint8_t>('0' + i));
        file.push_back(0);
        PutU32(file, offset);
        PutU32(file, kinds[i]);
        PutU32(file, uint32_t(sizes[i]));
        PutU32(file, uint32_t(stored[i].size()));
        // Payloads are packed without gaps in table order, so the next one starts after the stored
        // size, not the decoded size.
        offset += uint32_t(stored[i].size());
    }
    for (const auto& s : stored) file.insert(file.end(), s.begin(), s.end());
    jbtest::TempDir dir;
    ASSERT_TRUE(jbtest::WriteFileBytes(dir.file("r.kov"), file));

    KOV::Archive archive;
    ASSERT_TRUE(archive.Open(dir.file("r.kov").c_str()));
    // Workers only count mismatches; the single check runs on the main thread after the joins.
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 300; ++round) {
                // Starting at t staggers the threads over entries 0 to 3, and 300 rounds take each
                // thread through all six entries 50 times.
                int i = (t + round) % n;
                char name[3] = {'e', char('0' + i), 0};
                uint8_t* data = nullptr;
                uint32_t size = 0;
                // The size is compared before memcmp, so a wrong size cannot make the comparison
                // run past content[i].
                if (!archive.ReadEntry(archive.FindEntry(name), data, size) || size != sizes[i] ||
                    std::memcmp(data, content[i].data(), size) != 0)
                    ++bad;
                if (data) jb_free(data);
            }
        });
    // Streams are opened on this thread, one after the other, then each is
    // read on its own thread.
    std::vector<KOV::ArchiveStream*> streams;
    for (int i : {2, 3}) {
        char name[3] = {'e', char('0' + i), 0};
        streams.push_back(archive.OpenStream(name));
        ASSERT_NE(nullptr, streams.back());
    }
    for (size_t k = 0; k < streams.size(); ++k)
        threads.emplace_back([&, k] {
            // Maps the stream's position back to its entry; it must agree with the list {2, 3}
            // used when opening.
            int i = k == 0 ? 2 : 3;
            std::vector<uint8_t> got(sizes[i]);
            if (streams[k]->Read(got.data(), got.size()) != got.size() || got != content[i]) ++bad;
        });
    // The threads hold references to the archive, the streams and the expected content, so all
    // must finish before the streams are deleted and the locals go away.
    for (std::thread& th : threads) th.join();
    for (KOV::ArchiveStream* s : streams) delete s;
    EXPECT_EQ(0, bad.load());
}
