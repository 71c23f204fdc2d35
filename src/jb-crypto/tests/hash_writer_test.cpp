// Hash writers against published vectors and independent references:
// Python's hashlib, hmac and zlib, and the rhash tool for Whirlpool.
#include "jb-crypto/JBHashWriterChecksum.h"
#include "jb-crypto/JBHashWriterMbedTLS.h"
#include "jb-crypto/JBHashWriterWhirlpool.h"
#include "jb-crypto/JBWhirlpool.h"

#include "jb-core/jb_alloc.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBMemStream.h"
#include "testing/JBTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <zlib.h>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Gives the same bytes for the same n and seed, so a failing case can be repeated. The state is a
// 32-bit xorshift, which would stay at zero for good if it started there; the added constant makes
// seed 0 start at 2891336453 instead.
Bytes Random(size_t n, uint32_t seed) {
    Bytes out(n);
    uint32_t x = seed * 747796405u + 2891336453u;
    for (uint8_t& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x >> 11);
    }
    return out;
}

std::string Hex(const uint8_t* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// The label tells cases apart in failure messages, while two entries may share one oracle name, as
// both CRC-32 modes do. Each call of make yields a fresh, unopened writer that the caller owns.
struct Algo {
    std::string label;
    std::string oracle;  // name understood by hash_oracle.py
    std::function<std::unique_ptr<JBHashWriter>()> make;
};

template <class T>
std::unique_ptr<JBHashWriter> Make() {
    return std::make_unique<T>();
}

// The mode is set before the writer is handed out, and so before any test opens it.
// Make<JBHashWriterCRC32> covers the writer with its mode left untouched.
std::unique_ptr<JBHashWriter> MakeCRC32Zlib() {
    auto w = std::make_unique<JBHashWriterCRC32>();
    w->SetMode(JBHashWriterCRC32::MODE_ZLIB);
    return w;
}

// The order matters: the published vector tables below pick a writer by its index here (0 adler32,
// 3 md5, 6 sha256, 9 whirlpool). Add new entries at the end, or renumber those tables.
const std::vector<Algo>& Algos() {
    static const std::vector<Algo> algos = {
        {"adler32", "adler32", Make<JBHashWriterAdler32>},
        {"crc32-table", "crc32", Make<JBHashWriterCRC32>},
        {"crc32-zlib", "crc32", MakeCRC32Zlib},
        {"md5", "md5", Make<JBHashWriterMD5>},
        {"sha1", "sha1", Make<JBHashWriterSHA1>},
        {"sha224", "sha224", Make<JBHashWriterSHA224>},
        {"sha256", "sha256", Make<JBHashWriterSHA256>},
        {"sha384", "sha384", Make<JBHashWriterSHA384>},
        {"sha512", "sha512", Make<JBHashWriterSHA512>},
        {"whirlpool", "whirlpool", Make<JBHashWriterWhirlpool>},
    };
    return algos;
}

// Writes data in pieces of the given sizes (cycled; empty: one write) and
// closes the writer; returns the digest as hex.
std::string HashAll(JBHashWriter& w, const Bytes& data, const std::vector<size_t>& pieces = {},
                    const Bytes* key = nullptr) {
    // Each call opens the writer again, so one writer can serve many messages in a row, and its
    // digest must not depend on the message before.
    EXPECT_EQ(0u, w.Open(nullptr));
    // The key has to follow Open, because a closed writer ignores it. The test is on the pointer,
    // not on the size, so an empty key still asks for an HMAC.
    if (key) w.SetHMACKey(key->data(), key->size());
    size_t pos = 0, i = 0;
    while (pos < data.size()) {
        // The last piece is cut to what is left: 1000 bytes with kOddPieces go out as 1, 7, 63,
        // 64, 65, 127, 128, 129 and then 416. A piece size of 0 would keep pos where it is and
        // loop for ever. Empty data makes no write at all, so its digest comes from Open and Close
        // alone.
        size_t n = pieces.empty() ? data.size() : std::min(pieces[i++ % pieces.size()], data.size() - pos);
        JBStreamResult r = w.WriteBytes(data.data() + pos, n);
        EXPECT_EQ(0u, r.code);
        EXPECT_EQ(n, r.size);
        pos += n;
    }
    w.Close();
    return Hex(w.GetHash(), w.GetHashSize());
}

// Asks the Python oracle for a batch of answers.
class Oracle {
public:
    // Keeps only a reference, so the directory must outlive the oracle.
    explicit Oracle(const jbtest::TempDir& dir) : dir_(dir) {}

    // Only queues the request; nothing runs until Answers.
    void Digest(const std::string& algo, const Bytes& data) { Ask("digest " + algo + " " + Put(data)); }
    void HMAC(const std::string& algo, const Bytes& key, const Bytes& data) {
        Ask("hmac " + algo + " " + Put(key) + " " + Put(data));
    }

    // Runs Python once for the whole queue instead of once per digest. The answers come back one
    // per line in the order of asking, so callers must walk their loops in the same order as when
    // they asked.
    std::vector<std::string> Answers() {
        std::string list = dir_.file("requests");
        EXPECT_TRUE(jbtest::WriteFileText(list, requests_));
        std::string out;
        EXPECT_EQ(0, jbtest::RunPython(std::string(JB_TEST_DIR) + "/hash_oracle.py", {"batch", list}, &out));
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // A missing or extra line would shift the answers after it and blame the wrong cases.
        EXPECT_EQ(count_, lines.size());
        return lines;
    }

private:
    // Stores each distinct content once and returns its path, so the 17 messages asked of ten
    // algorithms need 17 files, not 170. The number in the name is the map's size before
    // insertion, which keeps names unique as entries are not removed.
    std::string Put(const Bytes& data) {
        auto it = files_.find(data);
        if (it != files_.end()) return it->second;
        std::string path = dir_.file("blob" + std::to_string(files_.size()));
        EXPECT_TRUE(jbtest::WriteFileBytes(path, data));
        files_[data] = path;
        return path;
    }
    void Ask(const std::string& line) {
        requests_ += line + "\n";
        ++count_;
    }

    const jbtest::TempDir& dir_;
    std::map<Bytes, std::string> files_;
    std::string requests_;
    size_t count_ = 0;
};

// The lengths sit around the points where padding spills into another block. With 64-byte blocks,
// 55 bytes + 1 marker byte + 8 length bytes fill one block exactly, and 56 need a second; with
// 128-byte blocks and 16 length bytes the same happens between 111 and 112.
std::vector<Bytes> Messages() {
    return {
        {},
        B("a"),
        B("abc"),
        B("message digest"),
        B("abcdefghijklmnopqrstuvwxyz"),
        B("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
        B("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopq"
          "rstu"),
        Random(55, 1),
        Random(56, 2),
        Random(63, 3),
        Random(64, 4),
        Random(65, 5),
        Random(111, 6),
        Random(112, 7),
        Random(128, 8),
        Random(1000, 9),
        Random(100003, 10),
    };
}

// Sizes just below, at and above the 64 and 128-byte blocks make writes end inside, on and past a
// block boundary, so partly filled buffers are carried from one write to the next. One cycle is
// 1587 bytes; the 100003-byte message takes 63 cycles and then 1, 7 and 14 bytes.
const std::vector<size_t> kOddPieces = {1, 7, 63, 64, 65, 127, 128, 129, 1000, 3};

}  // namespace

// ---------------------------------------------------------------------------
// Published vectors (no oracle needed)

TEST(JBHashWriter, PublishedVectors) {
    // The field algo is an index into Algos().
    struct V {
        size_t algo;
        std::string message;
        const char* hex;
    };
    const V vectors[] = {
        {0, "", "00000001"},
        {0, "Wikipedia", "11e60398"},
        {1, "123456789", "cbf43926"},
        {2, "123456789", "cbf43926"},
        {3, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {3, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {4, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {6, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {9, "",
         "19fa61d75522a4669b44e39c1d2e1726c530232130d407f89afee0964997f7a7"
         "3e83be698b288febcf88e3e03c4f0757ea8964e59b63d93708b138cc42a66eb3"},
        {9, "abc",
         "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c"
         "7181eebdb6c57e277d0e34957114cbd6c797fc9d95d8b582d225292076d4eef5"},
    };
    for (const V& v : vectors) {
        SCOPED_TRACE(Algos()[v.algo].label + " of \"" + v.message + "\"");
        auto w = Algos()[v.algo].make();
        EXPECT_EQ(v.hex, HashAll(*w, B(v.message)));
        // One byte per write on the same writer, which also shows that it can be reopened after a
        // finished digest.
        EXPECT_EQ(v.hex, HashAll(*w, B(v.message), {1}));
    }

    JBHashWriterAdler32 adler;
    adler.Open(nullptr);
    adler.Close();
    EXPECT_EQ(1u, adler.GetChecksum());
    // The digest bytes are the checksum with its high byte first; the Adler-32 of no data is 1,
    // not 0.
    const uint8_t one[4] = {0, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(one, adler.GetHash(), 4));
    JBHashWriterCRC32 crc;
    HashAll(crc, B("123456789"));
    EXPECT_EQ(0xCBF43926u, crc.GetChecksum());
}

TEST(JBHashWriter, PublishedHMACVectors) {
    struct V {
        size_t algo;
        Bytes key;
        std::string data;
        const char* hex;
    };
    // HMAC hashes a key longer than the block before using it. The 80-byte keys exceed the 64-byte
    // block of MD5 and SHA-1, and the 131-byte keys also exceed the 128-byte block of SHA-384 and
    // SHA-512.
    const std::string large = "Test Using Larger Than Block-Size Key - Hash Key First";
    const V vectors[] = {
        {3, Bytes(16, 0x0b), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
        {3, Bytes(80, 0xaa), large, "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {4, Bytes(20, 0x0b), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {4, Bytes(80, 0xaa), large, "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {5, Bytes(131, 0xaa), large, "95e9a0db962095adaebe9b2d6f0dbce2d499f112f2d2b7273fa6870e"},
        {6, Bytes(20, 0x0b), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {6, Bytes(131, 0xaa), large, "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {7, Bytes(131, 0xaa), large,
         "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952"},
        {8, Bytes(131, 0xaa), large,
         "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f352"
         "6b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8b915a985d786598"},
    };
    for (const V& v : vectors) {
        SCOPED_TRACE(Algos()[v.algo].label + " key of " + std::to_string(v.key.size()));
        auto w = Algos()[v.algo].make();
        EXPECT_EQ(v.hex, HashAll(*w, B(v.data), {}, &v.key));
        // A writer opened again after an HMAC is a plain digest.
        auto plain = Algos()[v.algo].make();
        EXPECT_EQ(HashAll(*plain, B(v.data)), HashAll(*w, B(v.data)));
    }
}

// ---------------------------------------------------------------------------
// Against the independent references

TEST(JBHashWriter, DigestsMatchReferences) {
    JBTEST_REQUIRE_PYTHON("hashlib zlib");
    if (jbtest::RunCommand("rhash --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "rhash not installed";
    jbtest::TempDir dir;
    Oracle oracle(dir);
    std::vector<Bytes> messages = Messages();
    for (const Algo& a : Algos())
        for (const Bytes& m : messages) oracle.Digest(a.oracle, m);
    std::vector<std::string> expected = oracle.Answers();
    // Fatal, because the loops below index expected without a further check.
    ASSERT_EQ(Algos().size() * messages.size(), expected.size());

    // Runs on across both loops and is not reset per algorithm: sha256 (index 6) with "abc" (index
    // 2) reads answer 6 * 17 + 2 = 104.
    size_t k = 0;
    for (const Algo& a : Algos()) {
        auto w = a.make();
        for (size_t i = 0; i < messages.size(); ++i, ++k) {
            SCOPED_TRACE(a.label + " message " + std::to_string(i) + " of " + std::to_string(messages[i].size()));
            EXPECT_EQ(expected[k], HashAll(*w, messages[i]));
            EXPECT_EQ(expected[k], HashAll(*w, messages[i], kOddPieces));
        }
    }
}

TEST(JBHashWriter, HMACMatchesReferences) {
    JBTEST_REQUIRE_PYTHON("hashlib hmac zlib");
    if (jbtest::RunCommand("rhash --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "rhash not installed";
    jbtest::TempDir dir;
    Oracle oracle(dir);
    // Keys around both block sizes (64 and 128): shorter, equal, longer.
    std::vector<Bytes> keys;
    // The seed depends on the length, so no key is merely the start of a longer one.
    for (size_t n : {0, 1, 3, 20, 63, 64, 65, 100, 127, 128, 129, 200}) keys.push_back(Random(n, uint32_t(n) + 100));
    keys.push_back(Bytes(100, 0x11));  // two long keys that must not collide
    keys.push_back(Bytes(100, 0x22));
    const std::vector<Bytes> data = {B("Hi There"), Random(5000, 77)};

    for (const Algo& a : Algos())
        for (const Bytes& key : keys)
            for (const Bytes& d : data) oracle.HMAC(a.oracle, key, d);
    std::vector<std::string> expected = oracle.Answers();
    ASSERT_EQ(Algos().size() * keys.size() * data.size(), expected.size());

    // Advances in the order of asking: algorithm, then key, then data. With 14 keys and 2 data
    // blocks each algorithm owns 28 consecutive answers.
    size_t k = 0;
    for (const Algo& a : Algos()) {
        auto w = a.make();
        for (const Bytes& key : keys)
            for (const Bytes& d : data) {
                SCOPED_TRACE(a.label + " key of " + std::to_string(key.size()) + " data of " +
                             std::to_string(d.size()));
                EXPECT_EQ(expected[k], HashAll(*w, d, kOddPieces, &key));
                ++k;
            }
    }
}

// ---------------------------------------------------------------------------
// Stream behaviour

TEST(JBHashWriter, PassesBytesToItsTarget) {
    for (const Algo& a : Algos()) {
        SCOPED_TRACE(a.label);
        auto w = a.make();
        Bytes data = Random(3000, 5);
        JBMemStream target;
        ASSERT_EQ(0u, w->Open(&target));
        // With a target the writer reports the target's capabilities plus writing; without one, as
        // checked at the end, writing alone.
        EXPECT_EQ(target.GetCaps() | JB_STREAM_CAN_WRITE, w->GetCaps());
        JBStreamResult r = w->WriteBytes(data.data(), 1000);
        EXPECT_EQ(0u, r.code);
        EXPECT_EQ(1000u, r.size);
        r = w->WriteBytes(data.data() + 1000, 2000);
        EXPECT_EQ(2000u, r.size);
        EXPECT_EQ(3000u, w->GetCursor());
        EXPECT_EQ(3000u, w->GetLength());
        w->Close();
        std::string withTarget = Hex(w->GetHash(), w->GetHashSize());

        ASSERT_EQ(3000u, target.GetLength());
        Bytes copy(3000);
        // The target's cursor has moved with the writes, so it goes back to the start before
        // reading.
        target.SetCursor(0);
        ASSERT_EQ(3000u, target.ReadBytes(copy.data(), 3000).size);
        EXPECT_EQ(data, copy);

        auto sink = a.make();
        EXPECT_EQ(withTarget, HashAll(*sink, data));
        EXPECT_EQ(uint32_t(JB_STREAM_CAN_WRITE), sink->GetCaps());
    }
}

TEST(JBHashWriter, HashesOnlyWhatTheTargetTook) {
    for (const Algo& a : Algos()) {
        SCOPED_TRACE(a.label);
        Bytes data = Random(100, 6);
        uint8_t room[10];
        JBByteStream target(static_cast<void*>(room), sizeof room, 0);
        auto w = a.make();
        ASSERT_EQ(0u, w->Open(&target));
        JBStreamResult r = w->WriteBytes(data.data(), data.size());
        EXPECT_EQ(0u, r.code);
        // A short write is not an error: 100 bytes are offered, 10 fit and the code stays 0.
        // Callers have to look at the size. The digest must cover those 10 bytes, or it would not
        // describe what the target holds.
        ASSERT_EQ(10u, r.size);
        EXPECT_EQ(0u, w->WriteBytes(data.data() + 10, 5).size);
        EXPECT_EQ(10u, w->GetCursor());
        w->Close();
        auto ref = a.make();
        EXPECT_EQ(HashAll(*ref, Bytes(data.begin(), data.begin() + 10)), Hex(w->GetHash(), w->GetHashSize()));
    }
}

TEST(JBHashWriter, OpenCloseRules) {
    for (const Algo& a : Algos()) {
        SCOPED_TRACE(a.label);
        auto w = a.make();
        Bytes data = Random(500, 8);
        std::string once = HashAll(*w, data);
        // Closing again finalises nothing more.
        w->Close();
        EXPECT_EQ(once, Hex(w->GetHash(), w->GetHashSize()));
        // A key on a closed writer is ignored.
        Bytes key = Random(10, 9);
        w->SetHMACKey(key.data(), key.size());
        EXPECT_FALSE(w->HasHMACKey());
        // Opening starts afresh, also when the writer was left open.
        w->Open(nullptr);
        // These 17 bytes are left unfinished on purpose; if the next Open kept them, the digest
        // would differ from the first one.
        w->WriteBytes(data.data(), 17);
        EXPECT_EQ(once, HashAll(*w, data));
        // Destroying an open keyed writer is clean.
        auto open = a.make();
        open->Open(nullptr);
        open->SetHMACKey(key.data(), key.size());
        open->WriteBytes(data.data(), data.size());
    }
}

// Both CRC-32 modes give zlib's value (reflected 0xEDB88320), also when the
// bytes come in pieces.
TEST(JBHashWriter, BothCRC32ModesGiveZlibsValue) {
    for (int32_t mode : {int32_t(JBHashWriterCRC32::MODE_TABLE), int32_t(JBHashWriterCRC32::MODE_ZLIB)}) {
        for (size_t n : {0, 1, 2, 3, 15, 16, 17, 1000, 65537}) {
            Bytes d = Random(n, uint32_t(n));
            // For n = 0 the vector's data may be null, for which zlib returns its initial value 0,
            // also the CRC of no bytes.
            uint32_t z = uint32_t(crc32(0, d.data(), uInt(d.size())));
            JBHashWriterCRC32 w;
            w.SetMode(mode);
            w.Open(nullptr);
            // Halves rounded down, then the rest: 17 splits into 8 and 9, and 1 into 0 and 1, so
            // empty writes are covered too.
            w.WriteBytes(d.data(), d.size() / 2);
            w.WriteBytes(d.data() + d.size() / 2, d.size() - d.size() / 2);
            w.Close();
            EXPECT_EQ(z, w.GetChecksum()) << mode << " " << n;
        }
    }
}

// Whirlpool keeps the bit count as a 256-bit big-endian number, fed in one
// 64-bit byte count per call (no 2^29-byte limit per write).
TEST(JBHashWriter, WhirlpoolBitCount) {
    JBWhirlpoolState s;
    JBWhirlpoolInit(&s);
    Bytes d = Random(100003, 4);
    JBWhirlpoolAdd(&s, d.data(), 50000);
    // 50000 = 781 * 64 + 16, so the first call leaves 16 bytes buffered and the second starts in
    // the middle of a block.
    JBWhirlpoolAdd(&s, d.data() + 50000, 50003);
    // 800024 bits = 0x0C3518.
    EXPECT_EQ(0x0C, s.bitLength[29]);
    EXPECT_EQ(0x35, s.bitLength[30]);
    EXPECT_EQ(0x18, s.bitLength[31]);
    for (int i = 0; i < 29; ++i) EXPECT_EQ(0, s.bitLength[i]) << i;
    // 1562 whole blocks are consumed and 35 bytes wait in the buffer.
    EXPECT_EQ(int32_t(100003 % 64), s.bufferPos);
}

// ---------------------------------------------------------------------------
// Key material is wiped before it goes back to the allocator.

namespace {

// Address and size of the live blocks handed out by HookCalloc; null while no test is tracking.
// Blocks from malloc are not recorded, so their contents are not checked on release.
std::map<void*, size_t>* gCallocBlocks = nullptr;
int gDirtyFrees = 0;

void* HookMalloc(size_t n) { return std::malloc(n); }
void* HookCalloc(size_t c, size_t n) {
    void* p = std::calloc(c, n);
    if (p && gCallocBlocks) (*gCallocBlocks)[p] = c * n;
    return p;
}
void* HookRealloc(void* p, size_t n) { return std::realloc(p, n); }
// Looks at the block before releasing it, since its bytes may not be read afterwards. A block with
// any non-zero byte counts once, whatever its number of such bytes. The entry is erased so that a
// later block at the same address is not judged by the old size.
void HookFree(void* p) {
    if (p && gCallocBlocks) {
        auto it = gCallocBlocks->find(p);
        if (it != gCallocBlocks->end()) {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            for (size_t i = 0; i < it->second; ++i)
                if (b[i]) {
                    ++gDirtyFrees;
                    break;
                }
            gCallocBlocks->erase(it);
        }
    }
    std::free(p);
}

}  // namespace

TEST(JBHashWriter, KeyBlocksAreWipedBeforeTheyAreFreed) {
    static const JBAllocHooks hooks = {HookMalloc, HookCalloc, HookRealloc, HookFree};
    std::map<void*, size_t> blocks;
    gCallocBlocks = &blocks;
    gDirtyFrees = 0;
    // Tracking is set up before the hooks go in, and below the hooks come out before the map
    // pointer is cleared, so the hooks do not see a half-prepared state.
    const JBAllocHooks* old = jb_set_alloc_hooks(&hooks);
    {
        // The inner scope ends the life of the writers and buffers while the hooks are still
        // installed. The 300-byte key is longer than any block size here, so it takes the path
        // where the key is hashed first.
        Bytes key = Random(40, 1), longKey = Random(300, 2), data = Random(100, 3);
        for (const Algo& a : Algos()) {
            auto w = a.make();
            HashAll(*w, data, {}, &key);
            HashAll(*w, data, {}, &longKey);
            // Keyed and then reopened: the first key is dropped.
            w->Open(nullptr);
            w->SetHMACKey(key.data(), key.size());
            w->Open(nullptr);
            w->Close();
        }
    }
    jb_set_alloc_hooks(old);
    gCallocBlocks = nullptr;
    EXPECT_EQ(0, gDirtyFrees);
    // Every recorded block must also have been freed; one left here is a leak.
    EXPECT_TRUE(blocks.empty());
}

TEST(JBHashWriter, UnknownDigestNameIsAnAssertion) {
    // The assertion prints to stdout and lets execution continue, so the test can go on to use the
    // writer: it still accepts bytes but yields an empty digest.
    testing::internal::CaptureStdout();
    {
        JBHashWriterMbedTLS w("NOPE");
        EXPECT_FALSE(w.IsValid());
        w.Open(nullptr);
        Bytes d = Random(10, 1);
        EXPECT_EQ(10u, w.WriteBytes(d.data(), d.size()).size);
        w.Close();
        EXPECT_EQ(0u, w.GetHashSize());
    }
    std::string out = testing::internal::GetCapturedStdout();
    // The match stops at the opening parenthesis, so the test does not depend on what the message
    // prints after it.
    EXPECT_NE(std::string::npos, out.find("Assertion (md) failed in function JBHashWriterMbedTLS::JBHashWriterMbedTLS, "
                                          "src/jb-crypto/JBHashWriterMbedTLS ("))
        << out;
}
