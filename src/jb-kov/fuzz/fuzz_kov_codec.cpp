// The packed-archive codecs over any block: the first byte picks the kind
// (0 stored, 1 LZ4, 2 and 3 zstd), the next two the decoded size (up to
// 64 KiB), the rest is the stored block. Decodes it both into the caller's
// room and through the replacing form.
#include <cstdint>
#include <cstring>
#include <vector>

#include "jb-core/jb_alloc.h"
#include "jb-kov/KOVCodec.h"
#include "testing/JBFuzzQuiet.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzQuiet::Engine();  // a refused block is reported on standard output
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint32_t kind = data[0] & 7;  // a few unknown kinds too
    const uint32_t decoded = uint32_t(data[1]) | uint32_t(data[2]) << 8;
    const uint8_t* stored = data + 3;
    const uint32_t storedSize = uint32_t(size - 3);

    std::vector<uint8_t> out(decoded + 1);
    KOV::DecompressInto(kind, stored, storedSize, out.data(), decoded);

    uint8_t* buffer = static_cast<uint8_t*>(jb_malloc(storedSize ? storedSize : 1));
    if (storedSize) memcpy(buffer, stored, storedSize);
    KOV::Decompress(kind, buffer, storedSize, decoded);
    jb_free(buffer);
    return 0;
}
