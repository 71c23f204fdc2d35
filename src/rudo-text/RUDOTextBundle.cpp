/*
 * Keeps one gettext catalogue as a private byte copy and answers lookups straight from it, without
 * building a table of its own. A file load goes through a data buffer and a buffer load through a
 * byte copy, so LoadFromBytes is where the header is checked and the tables are accepted. Lookup
 * gets an index from FindString, then reads the entry of the same index in the translations table.
 * The loads clear first, so a failed one leaves the bundle empty and Lookup hands back its
 * argument.
 */
#include "rudo-text/RUDOTextBundle.h"

#include <cstring>

#include "rudo-data/RUDODataBuffer.h"

namespace {

constexpr uint32_t kBundleMagic = 0x950412DEu;
constexpr uint32_t kBundleMagicSwapped = 0xDE120495u;
constexpr uint64_t kBundleHeaderSize = 28;

uint32_t BundleSwap(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

}  // namespace

void RUDOTextBundle::Clear() {
    mData.clear();
    mData.shrink_to_fit();
    mSwapped = false;
    mStringCount = mOriginalsOffset = mTranslationsOffset = mHashSize = mHashOffset = 0;
}

// The copy by memcpy allows unaligned offsets. The caller must have checked the range, and
// mSwapped must be set before the first call.
uint32_t RUDOTextBundle::Word(uint64_t offset) const {
    uint32_t v;
    std::memcpy(&v, mData.data() + offset, 4);
    return mSwapped ? BundleSwap(v) : v;
}

bool RUDOTextBundle::LoadFromBuffer(RUDODataBuffer* buffer) {
    Clear();
    if (!buffer) return false;
    uint8_t* bytes = nullptr;
    size_t size = 0;
    buffer->Lock(&bytes, &size);
    std::vector<uint8_t> copy(bytes, bytes + (bytes ? size : 0));
    buffer->Unlock();
    return LoadFromBytes(copy.data(), copy.size());
}

bool RUDOTextBundle::LoadFromFile(const char* path) {
    Clear();
    if (!path) return false;
    JBStrongPtr<RUDODataBuffer> buffer(new RUDODataBuffer());
    if (!buffer->Load(path)) return false;
    return LoadFromBuffer(buffer.Get());
}

bool RUDOTextBundle::LoadFromBytes(const uint8_t* bytes, size_t size) {
    Clear();
    if (!bytes || size < kBundleHeaderSize || size >= 0xFFFFFFFFu) return false;
    mData.assign(bytes, bytes + size);
    mData.push_back(0);  // every string offset below the size ends in the copy
    uint32_t magic;
    std::memcpy(&magic, mData.data(), 4);
    if (magic == kBundleMagic) mSwapped = false;
    else if (magic == kBundleMagicSwapped) mSwapped = true;
    else {
        Clear();
        return false;
    }
    mStringCount = Word(8);
    mOriginalsOffset = Word(12);
    mTranslationsOffset = Word(16);
    mHashSize = Word(20);
    mHashOffset = Word(24);
    // The tables must lie inside the bytes; a catalogue without a hash table
    // is searched in its sorted originals instead.
    const uint64_t tableBytes = uint64_t(mStringCount) * 8;
    // The sums are made in 64 bits: a count of 0x20000000 times 8 would wrap to 0 in 32 bits and
    // pass the test.
    const bool tablesFit = uint64_t(mOriginalsOffset) + tableBytes <= size &&
                           uint64_t(mTranslationsOffset) + tableBytes <= size;
    const bool hashFits = uint64_t(mHashOffset) + uint64_t(mHashSize) * 4 <= size;
    if (!tablesFit || !hashFits) {
        Clear();
        return false;
    }
    return true;
}

uint32_t RUDOTextBundle::Hash(const char* text) {
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        h = (h << 4) + *p;
        // The top four bits are folded into bits 4 to 7 and cleared, so the next shift loses
        // nothing. For "ab", h goes from 0x61 to 0x672.
        const uint32_t g = h & 0xF0000000u;
        if (g) h = h ^ (g >> 24) ^ g;
    }
    return h;
}

const char* RUDOTextBundle::TableString(uint32_t table, uint32_t n) const {
    if (n >= mStringCount) return nullptr;
    const uint32_t offset = Word(uint64_t(table) + uint64_t(n) * 8 + 4);
    // An entry is a length and then an offset; only the offset is used. The size less one leaves
    // out the added 0 byte.
    if (offset >= mData.size() - 1) return nullptr;
    return reinterpret_cast<const char*>(mData.data() + offset);
}

int64_t RUDOTextBundle::FindString(const char* text) const {
    if (mData.empty() || !text) return -1;
    if (mHashSize == 0) {
        // msgfmt writes the originals sorted bytewise.
        uint32_t lo = 0, hi = mStringCount;
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            const char* s = TableString(mOriginalsOffset, mid);
            if (!s) return -1;
            const int c = std::strcmp(reinterpret_cast<const char*>(text), s);
            if (c == 0) return mid;
            if (c < 0) hi = mid;
            else lo = mid + 1;
        }
        return -1;
    }
    const uint32_t h = Hash(text);
    // The hash gives both the first slot and the stride. With h = 1650 and 11 slots, first is 0
    // and step is 1 + 1650 % 9 = 4, so slots 0, 4, 8, 1 follow.
    const uint32_t first = h % mHashSize;
    // Fewer than three slots leave no second hash: probe every slot in turn.
    const uint32_t step = mHashSize > 2 ? 1 + h % (mHashSize - 2) : 1;
    uint32_t slot = first;
    for (uint32_t probes = 0; probes < mHashSize; ++probes) {
        const uint32_t word = Word(uint64_t(mHashOffset) + uint64_t(slot) * 4);
        // A slot holds the string's index plus one, so 0 is left to mean an empty slot, which ends
        // the search.
        if (word == 0) return -1;
        const char* s = TableString(mOriginalsOffset, word - 1);
        if (s && std::strcmp(text, s) == 0) return word - 1;
        slot = static_cast<uint32_t>((uint64_t(slot) + step) % mHashSize);
        if (slot == first) return -1;
    }
    return -1;
}

const char* RUDOTextBundle::Lookup(const char* text) const {
    const int64_t n = FindString(text);
    if (n < 0) return text;
    const char* s = TableString(mTranslationsOffset, static_cast<uint32_t>(n));
    return s ? s : text;
}
