// Throughput of every hash writer beside the raw library call on the same
// buffer, and their ratio (writer time / raw time).
//
//   jb-crypto_hash_bench [MiB=16] [repeats=3]
//   (JB_BENCH_SMOKE set: defaults 1 MiB, 1 repeat, a run check only)
//
// The writers are measured once with the whole buffer in one write and once
// in 4 KiB writes. Whirlpool's raw call is the project's own core; CRC-32 in
// table mode is shown against its own table routine and against zlib.
#include "jb-crypto/JBHashWriterChecksum.h"
#include "jb-crypto/JBHashWriterMbedTLS.h"
#include "jb-crypto/JBHashWriterWhirlpool.h"
#include "jb-crypto/JBWhirlpool.h"
#include "testing/JBBenchTiming.h"

#include <mbedtls/md.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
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

std::function<void()> MbedRaw(const char* name, const std::vector<uint8_t>& buf) {
    return [name, &buf] {
        unsigned char out[64];
        mbedtls_md(mbedtls_md_info_from_string(name), buf.data(), buf.size(), out);
        gSink = gSink + out[0];
    };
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
        std::function<void()> raw;
        const char* rawName;
    };
    std::vector<Row> rows = {
        {"Adler-32", [] { return std::unique_ptr<JBHashWriter>(new JBHashWriterAdler32); },
         [&] { gSink = uint32_t(adler32_z(1, buf.data(), buf.size())); }, "zlib adler32"},
        {"CRC-32 (zlib)",
         [] {
             auto* w = new JBHashWriterCRC32;
             w->SetMode(JBHashWriterCRC32::MODE_ZLIB);
             return std::unique_ptr<JBHashWriter>(w);
         },
         [&] { gSink = uint32_t(crc32_z(0, buf.data(), buf.size())); }, "zlib crc32"},
        {"CRC-32 (table)", [] { return std::unique_ptr<JBHashWriter>(new JBHashWriterCRC32); },
         [&] { gSink = uint32_t(crc32_z(0, buf.data(), buf.size())); }, "zlib crc32"},
        {"Whirlpool", [] { return std::unique_ptr<JBHashWriter>(new JBHashWriterWhirlpool); },
         [&] {
             JBWhirlpoolState s;
             uint8_t d[64];
             JBWhirlpoolInit(&s);
             JBWhirlpoolAdd(&s, buf.data(), buf.size());
             JBWhirlpoolFinalize(&s, d);
             gSink = d[0];
         },
         "own core"},
        {"MD5", [] { return std::unique_ptr<JBHashWriter>(new JBHashWriterMD5); }, MbedRaw("MD5", buf), "mbedtls_md"},
        {"SHA-1", [] { return std::unique_ptr<JBHashWriter>(new JBHashWriterSHA1); }, MbedRaw("SHA1", buf),
         "mbedtls_md"},
        {"SHA-224", [] { return std::unique_ptr<JBHashWriter>(new JBHashWriterSHA224); }, MbedRaw("SHA224", buf),
         "mbedtls_md"},
        {"SHA-256", [] { return std::unique_ptr<JBHashWriter>(new JBHashWriterSHA256); }, MbedRaw("SHA256", buf),
         "mbedtls_md"},
        {"SHA-384", [] { return std::unique_ptr<JBHashWriter>(new JBHashWriterSHA384); }, MbedRaw("SHA384", buf),
         "mbedtls_md"},
        {"SHA-512", [] { return std::unique_ptr<JBHashWriter>(new JBHashWriterSHA512); }, MbedRaw("SHA512", buf),
         "mbedtls_md"},
    };

    std::printf("buffer %zu MiB, best of %d\n", mib, repeats);
    std::printf("%-16s %12s %12s %12s %-14s %8s %8s\n", "writer", "MB/s whole", "MB/s 4KiB", "MB/s raw", "raw call",
                "ratio", "ratio4K");
    for (const Row& r : rows) {
        auto w = r.make();
        double tw = BestSeconds(repeats, [&] { HashWith(*w, buf, buf.size()); });
        double tp = BestSeconds(repeats, [&] { HashWith(*w, buf, 4096); });
        double tr = BestSeconds(repeats, r.raw);
        std::printf("%-16s %12.1f %12.1f %12.1f %-14s %8.3f %8.3f\n", r.name, mb / tw, mb / tp, mb / tr, r.rawName,
                    tw / tr, tp / tr);
    }
    return 0;
}
