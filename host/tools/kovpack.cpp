// kovpack: packs a directory tree into a packed asset archive with the
// engine's own writer (the build packs the system package "_system.g" so).
//
//   kovpack OUTPUT SOURCE_DIRECTORY [KIND]
//
// KIND is 0 stored, 1 LZ4, 2 zstd (the default). Exit status 0 when the
// archive was written whole, 1 otherwise, 2 for a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jb-kov/KOVArchiveWriter.h"
#include "jb-kov/KOVFormat.h"
#include "jb-vfs/JBVfsStdio.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s OUTPUT SOURCE_DIRECTORY [KIND: 0 stored, 1 LZ4, 2 zstd]\n", argv[0]);
        return 2;
    }
    uint32_t kind = KOV::kKindZSTD;
    if (argc == 4) {
        char* end = nullptr;
        unsigned long k = std::strtoul(argv[3], &end, 10);
        if (!end || *end || k > 3) {
            std::fprintf(stderr, "%s: unknown kind '%s'\n", argv[0], argv[3]);
            return 2;
        }
        kind = uint32_t(k);
    }
    jb_vfs_init();
    if (!KOV::BuildArchive(argv[2], argv[1], kind)) {
        std::fprintf(stderr, "%s: could not pack %s into %s\n", argv[0], argv[2], argv[1]);
        return 1;
    }
    return 0;
}
