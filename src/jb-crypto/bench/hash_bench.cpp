// Throughput of every hash writer beside an independent implementation of the
// same function on the same buffer, and their ratio (reference time / writer
// time: above 1 the writer is quicker).
//
//   jb-crypto_hash_bench [MiB=16] [repeats=3]
//   (JB_BENCH_SMOKE set: defaults 1 MiB, 1 repeat, a run check only)
//
// The writers are measured once with the whole buffer in one write and once
// in 4 KiB writes. No reference is the library the writer wraps: the digests
// (over libcrypto), the CRC-32 modes (over zlib) and Whirlpool (our own core)
// are measured against libgcrypt, Adler-32 (over zlib) against a plain loop
// written here. Each reference's value is checked against the writer's. The
// digest rows also show libcrypto's own one-shot EVP call ("EVP MB/s"), the
// ceiling the writers' wrapping can reach.
#include "jb-crypto/JBHashWriterChecksum.h"
#include "jb-crypto/JBHashWriterMbedTLS.h"
#include "jb-crypto/JBHashWriterWhirlpool.h"
#include "jb-crypto/JBWhirlpool.h"
#include "testing/JBBenchTiming.h"

#include <gcrypt.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using jbbench::BestSeconds;
volatile uint32_t gSink;

void HashWith(JBHashWriter& w, const std::vector<uint8_t>& buf, size_t piece) {
    w.Open(nullptr);
    for (size_t pos = 0; pos < buf.size(); pos += piece)
        w.WriteBytes(buf.data() + pos, std::min(piece, buf.size() - pos));
    w.Close();
    gSink = gSink + w.GetHash()[0];
}

// The reference's result is kept here and compared with the writer's digest.
uint8_t gRefOut[64];
size_t gRefSize = 0;

std::function<void()> Gcrypt(int algo, const std::vector<uint8_t>& buf) {
    return [algo, &buf] {
        gcry_md_hash_buffer(algo, gRefOut, buf.data(), buf.size());
        gRefSize = gcry_md_get_algo_dlen(algo);
    };
}

// Adler-32 as its definition gives it, the sums reduced once every 5552
// bytes (the most that cannot overflow 32 bits).
void PlainAdler32(const std::vector<uint8_t>& buf) {
    uint32_t a = 1, b = 0;
    const uint8_t* p = buf.data();
    size_t left = buf.size();
    while (left > 0) {
        size_t n = left < 5552 ? left : 5552;
        left -= n;
        while (n--) {
            a += *p++;
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    uint32_t v = (b << 16) | a;
    for (int i = 0; i < 4; ++i) gRefOut[i] = uint8_t(v >> (24 - 8 * i));
    gRefSize = 4;
}

double EvpMBs(const char* name, const std::vector<uint8_t>& buf, int repeats, double mb) {
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    if (!md) return 0;
    double t = BestSeconds(repeats, [&] {
        unsigned char out[64];
        unsigned int n = 0;
        EVP_Digest(buf.data(), buf.size(), out, &n, md, nullptr);
        gSink = gSink + out[0];
    });
    EVP_MD_free(md);
    return mb / t;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : smoke ? 1 : 16;
    int repeats = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 3;
    if (mib == 0) mib = 1;
    std::vector<uint8_t> buf(mib << 20);
    uint32_t x = 12345;
    for (uint8_t& b : buf) {
        x = x * 1664525u + 1013904223u;
        b = uint8_t(x >> 24);
    }
    const double mb = double(buf.size()) / 1e6;

    struct Row {
        const char* name;
        std::function<std::unique_ptr<JBHashWriter>()> make;
        std::function<void()> ref;
        const char* refName;
        const char* evpName;  // libcrypto's name, for the EVP column; null: none
    };
    auto writer = [](auto make) { return std::function<std::unique_ptr<JBHashWriter>()>(make); };
    std::vector<Row> rows = {
        {"Adler-32", writer([] { return std::unique_ptr<JBHashWriter>(new JBHashWriterAdler32); }),
         [&] { PlainAdler32(buf); }, "plain loop", nullptr},
        {"CRC-32 (zlib)", writer([] {
             auto* w = new JBHashWriterCRC32;
             w->SetMode(JBHashWriterCRC32::MODE_ZLIB);
             return std::unique_ptr<JBHashWriter>(w);
         }),
         Gcrypt(GCRY_MD_CRC32, buf), "gcrypt CRC32", nullptr},
        {"CRC-32 (table)", writer([] { return std::unique_ptr<JBHashWriter>(new JBHashWriterCRC32); }),
         Gcrypt(GCRY_MD_CRC32, buf), "gcrypt CRC32", nullptr},
        {"Whirlpool", writer([] { return std::unique_ptr<JBHashWriter>(new JBHashWriterWhirlpool); }),
         Gcrypt(GCRY_MD_WHIRLPOOL, buf), "gcrypt", nullptr},
        {"MD5", writer([] { return std::unique_ptr<JBHashWriter>(new JBHashWriterMD5); }), Gcrypt(GCRY_MD_MD5, buf),
         "gcrypt", "MD5"},
        {"SHA-1", writer([] { return std::unique_ptr<JBHashWriter>(new JBHashWriterSHA1); }),
         Gcrypt(GCRY_MD_SHA1, buf), "gcrypt", "SHA1"},
        {"SHA-224", writer([] { return std::unique_ptr<JBHashWriter>(new JBHashWriterSHA224); }),
         Gcrypt(GCRY_MD_SHA224, buf), "gcrypt", "SHA224"},
        {"SHA-256", writer([] { return std::unique_ptr<JBHashWriter>(new JBHashWriterSHA256); }),
         Gcrypt(GCRY_MD_SHA256, buf), "gcrypt", "SHA256"},
        {"SHA-384", writer([] { return std::unique_ptr<JBHashWriter>(new JBHashWriterSHA384); }),
         Gcrypt(GCRY_MD_SHA384, buf), "gcrypt", "SHA384"},
        {"SHA-512", writer([] { return std::unique_ptr<JBHashWriter>(new JBHashWriterSHA512); }),
         Gcrypt(GCRY_MD_SHA512, buf), "gcrypt", "SHA512"},
    };
    if (!gcry_check_version(GCRYPT_VERSION)) {
        std::fprintf(stderr, "libgcrypt version mismatch\n");
        return 1;
    }
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);

    std::printf("buffer %zu MiB, best of %d\n", mib, repeats);
    std::printf("%-16s %12s %12s %12s %-14s %8s %8s %12s\n", "writer", "MB/s whole", "MB/s 4KiB", "MB/s ref",
                "reference", "ratio", "ratio4K", "EVP MB/s");
    int mismatches = 0;
    for (const Row& r : rows) {
        auto w = r.make();
        double tw = 0, tr = 0, tp = 0;
        // Writer and reference in turn, so that a busy moment slows both.
        jbbench::BestPair(repeats, [&] { HashWith(*w, buf, buf.size()); }, r.ref, &tw, &tr);
        tp = BestSeconds(repeats, [&] { HashWith(*w, buf, 4096); });
        bool same = gRefSize == w->GetHashSize() && 0 == std::memcmp(gRefOut, w->GetHash(), gRefSize);
        if (!same) ++mismatches;
        char evp[32] = "-";
        if (r.evpName) std::snprintf(evp, sizeof evp, "%.1f", EvpMBs(r.evpName, buf, repeats, mb));
        std::printf("%-16s %12.1f %12.1f %12.1f %-14s %8.3f %8.3f %12s%s\n", r.name, mb / tw, mb / tp, mb / tr,
                    r.refName, tr / tw, tr / tp, evp, same ? "" : "  VALUE DIFFERS");
    }
    return mismatches == 0 ? 0 : 1;
}
