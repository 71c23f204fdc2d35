// Reading one large packed-archive entry through the entry stream layer, per
// kind, beside the command-line decoders on the same data, so the layer's
// overhead over the raw codec shows.
//
//   jb-kov_kov_stream_bench [MiB=64] [read size=65536]
//   (JB_BENCH_SMOKE set: defaults 1 MiB, a run check only)
//
// Writes a temporary archive holding the same content stored, as one LZ4
// block and as one zstd frame, then times: sequential reads through
// KOV::ArchiveStream, a whole read with KOV::Archive::ReadEntry, and
// "zstd -d" / "lz4 -d" / "cat" on files of the same content (the lz4 tool
// needs its frame format, so its input is made by "lz4 -9").
#include "jb-kov/KOVArchive.h"
#include "jb-kov/KOVArchiveStream.h"
#include "jb-kov/KOVCodec.h"
#include "jb-kov/KOVFormat.h"
#include "jb-kov/KOVSystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::vector<uint8_t> MakeContent(size_t n) {
    static const char* words[] = {"tile ", "sprite ", "deck ", "layer ", "prop ", "\n", "0123 ", "physics "};
    std::vector<uint8_t> out;
    out.reserve(n);
    uint32_t x = 2463534242u;
    while (out.size() < n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        if ((x & 7) == 0) out.push_back(uint8_t(x >> 8));
        else
            for (const char* w = words[(x >> 4) & 7]; *w && out.size() < n; ++w) out.push_back(uint8_t(*w));
    }
    return out;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t n) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, n, f) == n;
    return std::fclose(f) == 0 && ok;
}

double TimeCommand(const std::string& cmd) {
    auto t0 = Clock::now();
    int rc = std::system(cmd.c_str());
    double s = Seconds(t0);
    return rc == 0 ? s : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : smoke ? 1 : 64;
    size_t piece = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 65536;
    if (mib == 0 || mib > 2000 || piece == 0) {
        std::fprintf(stderr, "usage: %s [MiB 1..2000] [read size]\n", argv[0]);
        return 2;
    }
    jb_vfs_init();
    const size_t size = mib << 20;
    const double mb = double(size) / 1e6;
    std::vector<uint8_t> content = MakeContent(size);

    char tmpl[] = "/tmp/kov-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = tmpl;
    const std::string archivePath = dir + "/bench.kov";

    // The three entries, compressed with the archive's own codecs.
    const char* names[] = {"stored.bin", "lz4.bin", "zstd.bin"};
    const uint32_t kinds[] = {KOV::kKindStored, KOV::kKindLZ4, KOV::kKindZSTD};
    std::vector<std::vector<uint8_t>> stored(3);
    for (int i = 0; i < 3; ++i) {
        uint8_t* block = static_cast<uint8_t*>(jb_malloc(size));
        std::memcpy(block, content.data(), size);
        uint32_t storedSize = 0;
        auto t0 = Clock::now();
        if (!KOV::Compress(kinds[i], block, uint32_t(size), storedSize)) {
            std::fprintf(stderr, "compressing %s failed\n", names[i]);
            return 1;
        }
        if (i > 0)
            std::printf("compress %-10s %8.1f MB/s, ratio %.3f\n", names[i], mb / Seconds(t0),
                        double(storedSize) / double(size));
        stored[i].assign(block, block + storedSize);
        jb_free(block);
    }

    std::vector<uint8_t> file = {0x37, 0x6A, 0, 0};
    PutU32(file, 3);
    uint32_t offset = 8;
    for (const char* n : names) offset += uint32_t(std::strlen(n) + 1 + 16);
    for (int i = 0; i < 3; ++i) {
        file.insert(file.end(), names[i], names[i] + std::strlen(names[i]) + 1);
        PutU32(file, offset);
        PutU32(file, kinds[i]);
        PutU32(file, uint32_t(size));
        PutU32(file, uint32_t(stored[i].size()));
        offset += uint32_t(stored[i].size());
    }
    for (const auto& s : stored) file.insert(file.end(), s.begin(), s.end());
    if (!WriteFile(archivePath, file.data(), file.size()) || !WriteFile(dir + "/raw.bin", content.data(), size) ||
        !WriteFile(dir + "/raw.zst", stored[2].data(), stored[2].size())) {
        std::fprintf(stderr, "cannot write the bench files in %s\n", dir.c_str());
        return 1;
    }
    file.clear();
    file.shrink_to_fit();

    KOV::Archive archive;
    if (!archive.Open(archivePath.c_str())) {
        std::fprintf(stderr, "cannot open %s\n", archivePath.c_str());
        return 1;
    }

    std::printf("entry of %zu MiB, stream reads of %zu bytes\n", mib, piece);
    std::printf("%-10s %14s %14s %14s   %s\n", "kind", "stream MB/s", "ReadEntry MB/s", "tool MB/s", "tool");
    std::vector<uint8_t> buf(piece);
    const char* tools[] = {"cat", "lz4 -d", "zstd -d"};
    std::system(("lz4 -q -9 -f " + dir + "/raw.bin " + dir + "/raw.lz4").c_str());
    const std::string toolCmd[] = {
        "cat " + dir + "/raw.bin > /dev/null",
        "lz4 -d -q -f " + dir + "/raw.lz4 /dev/null",
        "zstd -d -q -f " + dir + "/raw.zst -o /dev/null",
    };
    for (int i = 0; i < 3; ++i) {
        // Sequential reads through the stream layer.
        auto t0 = Clock::now();
        KOV::ArchiveStream* s = archive.OpenStream(names[i]);
        uint64_t total = 0;
        bool same = s != nullptr;
        while (s) {
            uint64_t got = s->Read(buf.data(), piece);
            if (got && std::memcmp(buf.data(), content.data() + total, got) != 0) same = false;
            total += got;
            if (got < piece) break;
        }
        double tStream = Seconds(t0);
        delete s;

        t0 = Clock::now();
        uint8_t* data = nullptr;
        uint32_t n = 0;
        bool whole = archive.ReadEntry(archive.FindEntry(names[i]), data, n);
        double tWhole = Seconds(t0);
        if (whole) jb_free(data);

        double tTool = TimeCommand(toolCmd[i]);
        std::printf("%-10s %14.1f %14.1f %14.1f   %s%s\n", names[i], mb / tStream, whole ? mb / tWhole : 0.0,
                    tTool > 0 ? mb / tTool : 0.0, tools[i], (same && total == size) ? "" : "  (CONTENT MISMATCH)");
    }
    std::printf(
        "(the stream check compares every byte, which costs a memcmp per read; the tools write to "
        "/dev/null and include process start-up)\n");

    archive.Close();
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
