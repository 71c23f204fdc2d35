/*
 * Reads, writes, copies and clears values packed at 1 to 32 bits in plain byte arrays. Single
 * values are assembled byte by byte, so the layout depends on neither the host's byte order nor
 * alignment. Runs at depths of 8 and more are whole bytes and go to memmove or memset. Runs at 1
 * and 4 bits are turned into bit positions and handled by helpers that treat partial bytes apart
 * from whole ones. No state is kept and no length is checked: the caller must supply a buffer that
 * covers the run.
 */
#include "jb-math/JBBitBuffer.h"

#include <cstring>

bool JBBitBuffer::IsValidDepth(uint32_t depth) {
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// Rounding up counts a partly used last byte: 9 values at depth 1 need (9 + 7) / 8 = 2 bytes, 3
// values at depth 4 need (3 + 1) / 2 = 2.
size_t JBBitBuffer::GetRowSize(uint32_t depth, size_t count) {
    if (depth == 1) return (count + 7) / 8;
    if (depth == 4) return (count + 1) / 2;
    return count * (depth / 8);
}

// At depth 1 index 10 is byte 1, bit 2; at depth 4 index 3 is the high nibble of byte 1.
uint32_t JBBitBuffer::GetValue(const void* buffer, size_t index, uint32_t depth) {
    const uint8_t* b = (const uint8_t*)buffer;
    switch (depth) {
        case 1: return (b[index >> 3] >> (index & 7)) & 1u;
        case 4: return (b[index >> 1] >> ((index & 1) * 4)) & 0xfu;
        case 8: return b[index];
        case 16: {
            const uint8_t* p = b + index * 2;
            return (uint32_t)p[0] | ((uint32_t)p[1] << 8);
        }
        case 24: {
            const uint8_t* p = b + index * 3;
            return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16);
        }
        case 32: {
            const uint8_t* p = b + index * 4;
            return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
        }
        default: return 0;
    }
}

void JBBitBuffer::SetValue(void* buffer, uint32_t value, size_t index, uint32_t depth) {
    uint8_t* b = (uint8_t*)buffer;
    switch (depth) {
        case 1: {
            // Only the bit under the mask is replaced, because the other seven belong to
            // neighbouring values.
            uint8_t mask = (uint8_t)(1u << (index & 7));
            uint8_t& byte = b[index >> 3];
            byte = (uint8_t)((byte & ~mask) | ((value & 1u) ? mask : 0));
            break;
        }
        case 4: {
            unsigned shift = (unsigned)(index & 1) * 4;
            uint8_t& byte = b[index >> 1];
            // Storing 0x1c at an odd index over 0xab keeps the low nibble and drops the excess
            // bits of the value: 0x0b | 0xc0 = 0xcb.
            byte = (uint8_t)((byte & ~(0xfu << shift)) | ((value & 0xfu) << shift));
            break;
        }
        case 8: b[index] = (uint8_t)value; break;
        case 16: {
            uint8_t* p = b + index * 2;
            p[0] = (uint8_t)value;
            p[1] = (uint8_t)(value >> 8);
            break;
        }
        case 24: {
            uint8_t* p = b + index * 3;
            p[0] = (uint8_t)value;
            p[1] = (uint8_t)(value >> 8);
            p[2] = (uint8_t)(value >> 16);
            break;
        }
        case 32: {
            uint8_t* p = b + index * 4;
            p[0] = (uint8_t)value;
            p[1] = (uint8_t)(value >> 8);
            p[2] = (uint8_t)(value >> 16);
            p[3] = (uint8_t)(value >> 24);
            break;
        }
        default: break;
    }
}

namespace {

// Up to 8 bits of src starting at bit position pos, in the low bits of the
// result. Only the bytes holding those bits are read.
inline unsigned ReadBits(const uint8_t* src, size_t pos, unsigned n) {
    size_t byte = pos >> 3;
    unsigned shift = (unsigned)(pos & 7);
    unsigned v = (unsigned)src[byte] >> shift;
    // The next byte is touched only when the run crosses into it, so a run ending in the buffer's
    // last byte does not read beyond it. For pos 6 and n 5, two bits come from the first byte and
    // three from the next, moved up by 2.
    if (shift + n > 8) v |= (unsigned)src[byte + 1] << (8 - shift);
    return v & ((1u << n) - 1u);
}

// Writes the low n bits of v at bit position pos (n <= 8 - pos % 8, i.e.
// within one byte), keeping the other bits of that byte.
inline void WriteBitsInByte(uint8_t* dst, size_t pos, unsigned n, unsigned v) {
    unsigned shift = (unsigned)(pos & 7);
    // For pos 10 and n 3 the shift is 2 and the mask 0x1c, so bits 0, 1 and 5 to 7 of byte 1
    // survive.
    unsigned mask = ((1u << n) - 1u) << shift;
    uint8_t& byte = dst[pos >> 3];
    byte = (uint8_t)((byte & ~mask) | ((v << shift) & mask));
}

// Copies the bit run chunk by chunk, each chunk ending at a destination byte
// boundary. Moving towards higher addresses over an overlapping source runs
// backwards so that no source bit is overwritten before it is read.
void CopyBits(uint8_t* dst, size_t d, const uint8_t* src, size_t s, size_t count) {
    if (count == 0) return;
    // The pointers may differ while the runs overlap, so the order is decided on pointer and bit
    // offset together: bit 8 from p is the same place as bit 0 from p + 1.
    uintptr_t dAddr = (uintptr_t)dst * 8 + d;  // absolute bit addresses
    uintptr_t sAddr = (uintptr_t)src * 8 + s;
    if (dAddr == sAddr) return;

    if ((d & 7) == (s & 7)) {
        // Same phase: partial head, whole bytes, partial tail.
        size_t head = (8 - (d & 7)) & 7;
        if (head > count) head = count;
        size_t body = (count - head) / 8;
        size_t tail = count - head - body * 8;
        bool backwards = dAddr > sAddr;
        uint8_t* db = dst + ((d + head) >> 3);
        const uint8_t* sb = src + ((s + head) >> 3);
        // The three parts run from high to low addresses here and from low to high in the other
        // branch. memmove protects only the body against overlap; the order of the parts protects
        // the head and tail bits.
        if (backwards) {
            if (tail)
                WriteBitsInByte(dst, d + head + body * 8, (unsigned)tail,
                                ReadBits(src, s + head + body * 8, (unsigned)tail));
            if (body) memmove(db, sb, body);
            if (head) WriteBitsInByte(dst, d, (unsigned)head, ReadBits(src, s, (unsigned)head));
        } else {
            if (head) WriteBitsInByte(dst, d, (unsigned)head, ReadBits(src, s, (unsigned)head));
            if (body) memmove(db, sb, body);
            if (tail)
                WriteBitsInByte(dst, d + head + body * 8, (unsigned)tail,
                                ReadBits(src, s + head + body * 8, (unsigned)tail));
        }
        return;
    }

    // With different phases every destination byte draws on up to two source bytes, so memmove
    // cannot be used and the run goes in chunks of at most 8 bits. ReadBits finishes before the
    // write starts, so a chunk cannot disturb itself.
    if (dAddr < sAddr) {
        size_t done = 0;
        while (done < count) {
            size_t pos = d + done;
            // The first chunk fills up the current byte and later ones start on a boundary: d = 5
            // and count = 10 gives chunks of 3 and 7 bits.
            unsigned n = 8 - (unsigned)(pos & 7);
            if (n > count - done) n = (unsigned)(count - done);
            WriteBitsInByte(dst, pos, n, ReadBits(src, s + done, n));
            done += n;
        }
    } else {
        size_t remaining = count;
        while (remaining > 0) {
            size_t end = d + remaining;  // one past the last bit still to copy
            // Going down, a chunk covers the used part of the last byte. With d = 5 and count =
            // 10, end is 15, so 7 bits go to position 8; then end is 8, n becomes 8 and is cut to
            // the 3 bits left, at position 5.
            unsigned n = (unsigned)(end & 7);
            if (n == 0) n = 8;
            if (n > remaining) n = (unsigned)remaining;
            size_t pos = end - n;
            size_t offset = pos - d;
            WriteBitsInByte(dst, pos, n, ReadBits(src, s + offset, n));
            remaining -= n;
        }
    }
}

// Partial first byte, whole bytes, partial last byte. For pos 5 and count 20, 3 bits are cleared,
// then 2 bytes by memset, then 1 bit at position 24.
void ClearBits(uint8_t* b, size_t pos, size_t count) {
    if (count == 0) return;
    unsigned shift = (unsigned)(pos & 7);
    if (shift) {
        unsigned n = 8 - shift;
        // A run that ends inside its first byte must not clear the bits after it.
        if (n > count) n = (unsigned)count;
        WriteBitsInByte(b, pos, n, 0);
        pos += n;
        count -= n;
    }
    if (count >= 8) {
        memset(b + (pos >> 3), 0, count / 8);
        pos += (count / 8) * 8;
        count %= 8;
    }
    if (count) WriteBitsInByte(b, pos, (unsigned)count, 0);
}

}  // namespace

void JBBitBuffer::Copy(void* dst, size_t dstIndex, const void* src, size_t srcIndex, size_t count, uint32_t depth) {
    if (!IsValidDepth(depth) || count == 0) return;
    if (depth >= 8) {
        size_t bytes = depth / 8;
        // memmove rather than memcpy, because source and destination runs may overlap.
        memmove((uint8_t*)dst + dstIndex * bytes, (const uint8_t*)src + srcIndex * bytes, count * bytes);
        return;
    }
    size_t scale = depth;  // 1 or 4 bits per value
    // The first value sits in the lowest bits of a byte, so an index times the depth is its bit
    // position: index 3 at depth 4 is bit 12, the high nibble of byte 1, as in GetValue.
    CopyBits((uint8_t*)dst, dstIndex * scale, (const uint8_t*)src, srcIndex * scale, count * scale);
}

void JBBitBuffer::Clear(void* buffer, size_t index, size_t count, uint32_t depth) {
    if (!IsValidDepth(depth) || count == 0) return;
    if (depth >= 8) {
        size_t bytes = depth / 8;
        memset((uint8_t*)buffer + index * bytes, 0, count * bytes);
        return;
    }
    ClearBits((uint8_t*)buffer, index * depth, count * depth);
}
