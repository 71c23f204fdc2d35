// Reading one large packed-archive entry through the entry stream layer, per
// kind, beside the library doing the same work directly, so the layer's
// overhead over the raw codec shows.
//
//   jb-kov_kov_stream_bench [MiB=64] [read size=65536] [runs=5]
//   (JB_BENCH_SMOKE set: defaults 1 MiB, 1 run, a run check only)
//
// Writes a temporary archive holding the same content stored, as one LZ4
// block and as one zstd frame, then times, best of several runs each:
// sequential reads through KOV::ArchiveStream (open, read all, close), a
// whole read with KOV::Archive::ReadEntry, and the reference on the very
// same stored bytes: for the stored entry read(2) of the bytes from the
// archive file in pieces of the read size, for LZ4 LZ4_decompress_safe and for zstd
// ZSTD_decompress, each reading the stored bytes from the file and decoding
// into memory already touched (no process start-up, no frame checksums).
#include "jb-kov/KOVArchive.h"
#include "jb-kov/KOVArchiveStream.h"
#include "jb-kov/KOVCodec.h"
#include "jb-kov/KOVFormat.h"
#include "jb-kov/KOVSystem.h"
#include "KOVBenchSupport.h"
#include "testing/JBBenchTiming.h"

#include <algorithm>
#include <fcntl.h>
#include <lz4.h>
#include <zstd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using jbbench::BestSeconds;
using jbbench::Clock;
using jbbench::Seconds;
using kovbench::MakeContent;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t n) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, n, f) == n;
    return std::fclose(f) == 0 && ok;
}

// Reads n bytes at offset of path with read(2) into out.
bool PRead(const std::string& path, uint64_t offset, uint8_t* out, size_t n) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd, out + done, n - done, off_t(offset + done));
        if (r <= 0) break;
        done += size_t(r);
    }
    ::close(fd);
    return done == n;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : smoke ? 1 : 64;
    size_t piece = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 65536;
    int runs = argc > 3 ? std::atoi(argv[3]) : smoke ? 1 : 5;
    if (runs < 1) runs = 1;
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
    if (!WriteFile(archivePath, file.data(), file.size())) {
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

    std::printf("entry of %zu MiB, stream reads of %zu bytes, best of %d runs\n", mib, piece, runs);
    std::printf("%-10s %12s %14s %14s %7s   %s\n", "kind", "stream MB/s", "ReadEntry MB/s", "library MB/s", "ratio",
                "library call on the same stored bytes");
    std::vector<uint8_t> buf(piece);
    std::vector<uint8_t> out(size);
    std::vector<uint8_t> in(size + (size >> 6) + 65536);
    std::memset(out.data(), 1, out.size());  // touched once, like a reused block
    std::memset(in.data(), 1, in.size());
    const char* refs[] = {"read(2) in pieces of the read size", "LZ4_decompress_safe", "ZSTD_decompress"};
    for (int i = 0; i < 3; ++i) {
        const KOV::ArchiveEntry* entry = archive.FindEntry(names[i]);
        bool same = true;
        double tStream = BestSeconds(runs, [&] {
            KOV::ArchiveStream* s = archive.OpenStream(names[i]);
            uint64_t total = 0;
            while (s) {
                uint64_t got = s->Read(buf.data(), piece);
                total += got;
                if (got < piece) break;
            }
            if (total != size) same = false;
            delete s;
        });
        // One checked pass, outside the timing.
        {
            KOV::ArchiveStream* s = archive.OpenStream(names[i]);
            uint64_t total = 0;
            while (s) {
                uint64_t got = s->Read(out.data() + total, std::min<uint64_t>(piece, size - total));
                total += got;
                if (got == 0 || total == size) break;
            }
            if (total != size || std::memcmp(out.data(), content.data(), size) != 0) same = false;
            delete s;
        }
        double tWhole = BestSeconds(runs, [&] { same &= archive.ReadEntryInto(entry, out.data()); });
        double tRef = BestSeconds(runs, [&] {
            const uint32_t storedSize = entry->storedSize;
            if (i == 0) {
                // The stream's own work: the bytes in pieces into one buffer.
                int fd = ::open(archivePath.c_str(), O_RDONLY);
                uint64_t total = 0;
                if (fd >= 0 && ::lseek(fd, off_t(entry->dataOffset), SEEK_SET) >= 0) {
                    while (total < size) {
                        ssize_t r = ::read(fd, buf.data(), std::min<uint64_t>(piece, size - total));
                        if (r <= 0) break;
                        total += uint64_t(r);
                    }
                }
                if (fd >= 0) ::close(fd);
                same &= total == size;
            } else if (PRead(archivePath, entry->dataOffset, in.data(), storedSize)) {
                if (i == 1)
                    same &= LZ4_decompress_safe(reinterpret_cast<const char*>(in.data()),
                                                reinterpret_cast<char*>(out.data()), int(storedSize),
                                                int(size)) == int(size);
                else same &= ZSTD_decompress(out.data(), size, in.data(), storedSize) == size;
            } else {
                same = false;
            }
        });
        std::printf("%-10s %12.1f %14.1f %14.1f %7.2f   %s%s\n", names[i], mb / tStream, mb / tWhole, mb / tRef,
                    tRef / tStream, refs[i], same ? "" : "  (CONTENT MISMATCH)");
    }
    std::printf("(ratio = stream speed / library speed; the file is in the page cache after the first run)\n");

    archive.Close();
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
