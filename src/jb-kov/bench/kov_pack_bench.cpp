// Packing a directory tree into a packed archive, per kind, beside the
// command-line tools packing the same tree in the same run.
//
//   jb-kov_kov_pack_bench [MiB=200] [runs=2]
//   (JB_BENCH_SMOKE set: defaults 2 MiB, 1 run, a run check only)
//
// Writes a temporary tree of about MiB mebibytes (files from 1 KiB to 4 MiB
// in nested directories, text-like content with some noise), then times,
// best of the runs each: KOV::BuildArchive stored, LZ4 (high compression,
// level 9) and zstd (level 1), beside "tar -cf" (stored), "tar -cf - | lz4 -9"
// and "tar -cf - | zstd -1" of the same tree. MB/s are of the tree's bytes;
// the ratio is the tool's time over the engine's (above 1: the engine is
// faster).
#include "jb-kov/KOVArchiveWriter.h"
#include "jb-kov/KOVFormat.h"
#include "jb-vfs/JBVfsStdio.h"
#include "KOVBenchSupport.h"
#include "testing/JBBenchTiming.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using jbbench::BestSeconds;
using kovbench::MakeContent;

uint64_t FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : smoke ? 2 : 200;
    int runs = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 2;
    if (mib == 0 || mib > 2000 || runs < 1) {
        std::fprintf(stderr, "usage: %s [MiB 1..2000] [runs]\n", argv[0]);
        return 2;
    }
    jb_vfs_init();
    char tmpl[] = "/tmp/kov-pack-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = tmpl;
    const std::string tree = dir + "/tree";

    // The tree: sizes cycle from 1 KiB to 4 MiB, 16 files per directory.
    const uint64_t total = uint64_t(mib) << 20;
    static const size_t sizes[] = {1024, 6000, 30000, 100000, 400000, 1 << 20, 4 << 20};
    uint64_t written = 0;
    for (uint32_t i = 0; written < total; ++i) {
        std::string sub = tree + "/d" + std::to_string(i / 64) + "/e" + std::to_string((i / 16) % 4);
        std::system(("mkdir -p " + sub).c_str());
        size_t n = std::min<uint64_t>(sizes[i % 7], total - written);
        std::vector<uint8_t> content = MakeContent(n, i);
        FILE* f = std::fopen((sub + "/f" + std::to_string(i) + ".bin").c_str(), "wb");
        if (!f || std::fwrite(content.data(), 1, n, f) != n) {
            std::fprintf(stderr, "cannot write the tree in %s\n", dir.c_str());
            return 1;
        }
        std::fclose(f);
        written += n;
    }
    const double mb = double(written) / 1e6;

    struct Row {
        const char* name;
        uint32_t kind;
        const char* tool;
        std::string command, output;
    };
    const Row rows[] = {
        {"stored", KOV::kKindStored, "tar -cf", "tar -C " + dir + " -cf " + dir + "/t.tar tree", dir + "/t.tar"},
        {"lz4", KOV::kKindLZ4, "tar | lz4 -9", "tar -C " + dir + " -cf - tree | lz4 -9 -q -f - " + dir + "/t.tar.lz4",
         dir + "/t.tar.lz4"},
        {"zstd", KOV::kKindZSTD, "tar | zstd -1",
         "tar -C " + dir + " -cf - tree | zstd -1 -q -f -o " + dir + "/t.tar.zst", dir + "/t.tar.zst"},
    };
    std::printf("tree of %.1f MB, best of %d runs\n", mb, runs);
    std::printf("%-8s %12s %8s %14s %12s %8s %7s\n", "kind", "engine MB/s", "size", "tool", "tool MB/s", "size",
                "ratio");
    for (const Row& r : rows) {
        const std::string out = dir + "/t" + std::to_string(r.kind) + ".kov";
        double tEngine = BestSeconds(runs, [&] { return KOV::BuildArchive(tree, out, r.kind); });
        double tTool = BestSeconds(runs, [&] { return std::system(r.command.c_str()) == 0; });
        std::printf("%-8s %12.1f %7.3f %14s %12.1f %7.3f %7.2f\n", r.name, tEngine > 0 ? mb / tEngine : 0.0,
                    double(FileSize(out)) / double(written), r.tool, tTool > 0 ? mb / tTool : 0.0,
                    double(FileSize(r.output)) / double(written), tEngine > 0 && tTool > 0 ? tTool / tEngine : 0.0);
    }
    std::printf("(size: output bytes over tree bytes; the tree is in the page cache after it is written)\n");
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
