/*
 * Turns a block of bytes into its stored form and back for each entry kind, choosing the codec by
 * the kind number. Compress and Decompress own the exchange of blocks: they work into a fresh
 * allocation and swap it for the caller's only after the codec succeeds. Decompress leaves the
 * decoding itself to DecompressInto, which allocates nothing. No state is kept between calls.
 */
#include "jb-kov/KOVCodec.h"

#include "jb-kov/KOVFormat.h"
#include "jb-kov/KOVSystem.h"

#include <climits>
#include <cstring>
#include <lz4.h>
#include <lz4hc.h>
#include <zstd.h>

namespace KOV {

bool ReportZSTDError(size_t code) {
    if (!ZSTD_isError(code)) return false;
    jb_printf("ZSTDError: %s\n", ZSTD_getErrorName(code));
    return true;
}

// On failure the caller still owns buffer and must free it, as PackOne does; storedSize is written
// only on success.
bool Compress(uint32_t kind, uint8_t*& buffer, uint32_t size, uint32_t& storedSize) {
    if (!buffer) return false;

    if (kind == kKindStored) {
        storedSize = size;
        return true;
    }

    if (kind == kKindLZ4) {
        // The bound is 0 for inputs the block format cannot hold.
        int bound = LZ4_compressBound(size > INT_MAX ? INT_MAX : static_cast<int>(size));
        // The clamp above only keeps the cast to int in range; the size itself is refused here.
        if (size > INT_MAX || bound <= 0) return false;
        uint8_t* out = static_cast<uint8_t*>(jb_malloc(static_cast<size_t>(bound)));
        if (!out) return false;
        int n = LZ4_compress_HC(reinterpret_cast<const char*>(buffer), reinterpret_cast<char*>(out),
                                static_cast<int>(size), bound, kLZ4Level);
        if (n <= 0) {
            jb_free(out);
            return false;
        }
        jb_free(buffer);
        buffer = out;
        storedSize = static_cast<uint32_t>(n);
        return true;
    }

    if (IsZSTDKind(kind)) {
        size_t bound = ZSTD_compressBound(size);
        // storedSize has 32 bits, so a bound beyond them is refused even if the real output might
        // fit: 4294967295 input bytes give a bound of 4311744510. That case prints nothing, since
        // the bound is not an error code.
        if (ZSTD_isError(bound) || bound > UINT32_MAX) {
            ReportZSTDError(bound);
            return false;
        }
        uint8_t* out = static_cast<uint8_t*>(jb_malloc(bound));
        if (!out) return false;
        size_t n = ZSTD_compress(out, bound, buffer, size, kZSTDLevel);
        if (ReportZSTDError(n)) {
            jb_free(out);
            return false;
        }
        jb_free(buffer);
        buffer = out;
        storedSize = static_cast<uint32_t>(n);
        return true;
    }

    return false;
}

bool DecompressInto(uint32_t kind, const uint8_t* in, uint32_t storedSize, uint8_t* out, uint32_t size) {
    // A null input passes only with zero stored bytes, for which the size checks below admit no
    // size but 0.
    if (!in && storedSize > 0) return false;
    if (kind == kKindStored) {
        if (storedSize != size) return false;
        if (size > 0) std::memcpy(out, in, size);
        return true;
    }
    if (kind == kKindLZ4) {
        // Bounded on both sides; the block must decode to exactly size bytes.
        if (!LZ4SizeIsPossible(storedSize, size) || storedSize > INT_MAX || size > INT_MAX) return false;
        int n = LZ4_decompress_safe(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out),
                                    static_cast<int>(storedSize), static_cast<int>(size));
        return n >= 0 && static_cast<uint32_t>(n) == size;
    }
    if (IsZSTDKind(kind)) {
        if (!ZSTDSizeIsPossible(storedSize, size)) return false;
        size_t n = ZSTD_decompress(out, size, in, storedSize);
        return !ReportZSTDError(n) && n == size;
    }
    return false;
}

bool Decompress(uint32_t kind, uint8_t*& buffer, uint32_t storedSize, uint32_t size) {
    if (kind == kKindStored) {
        // Nothing to decode, but the caller takes the block as size bytes:
        // a row whose sizes disagree would hand out bytes it does not hold.
        return storedSize == size;
    }

    if (kind != kKindLZ4 && !IsZSTDKind(kind)) return false;
    if (!buffer && storedSize > 0) return false;
    // DecompressInto repeats these limits, but here they come before the allocation: 10 stored LZ4
    // bytes can claim at most 2550, so a false size reserves no memory.
    if (kind == kKindLZ4 && !LZ4SizeIsPossible(storedSize, size)) return false;
    if (IsZSTDKind(kind) && !ZSTDSizeIsPossible(storedSize, size)) return false;

    // One byte is requested for an empty entry, so that null can only mean a failed allocation.
    uint8_t* out = static_cast<uint8_t*>(jb_malloc(size > 0 ? size : 1));
    if (!out) return false;
    if (!DecompressInto(kind, buffer, storedSize, out, size)) {
        jb_free(out);
        return false;
    }
    jb_free(buffer);
    buffer = out;
    return true;
}

}  // namespace KOV
