#include "jb-kov/KOVArchive.h"

#include "jb-kov/KOVArchiveStream.h"
#include "jb-kov/KOVCodec.h"
#include "jb-kov/KOVFormat.h"
#include "jb-kov/KOVSystem.h"

#include <cerrno>
#include <sys/types.h>

#include "jb-vfs/JBVfsArchive.h"

namespace KOV {

namespace {

bool ReadU32(std::FILE* f, uint32_t& value) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

}  // namespace

Archive::~Archive() {
    Close();
    FreePool();
}

bool Archive::Open(const char* path) {
    Close();
    if (!path) return false;
    path_ = path;

    // A plain binary input file: every chunked entry stream opens its own
    // further handle on the same file.
    input_ = std::fopen(path, "rb");
    if (!input_) return false;

    if (fseeko(input_, 0, SEEK_END) != 0) {
        Close();
        return false;
    }
    off_t end = ftello(input_);
    fileSize_ = end > 0 ? static_cast<uint64_t>(end) : 0;

    if (!CheckHeader()) {
        Close();
        return false;
    }
    if (!ReadTable()) {
        jb_printf("KOVError: entry table of %s is cut short\n", path_.c_str());
        Close();
        return false;
    }
    return true;
}

bool Archive::CheckHeader() {
    uint8_t head[3];
    if (fseeko(input_, 0, SEEK_SET) != 0 || std::fread(head, 1, 3, input_) != 3) return false;
    signature_ = static_cast<uint16_t>(head[0] | head[1] << 8);
    version_ = head[2];
    if (signature_ != kSignature) return false;  // not ours: other archive providers may be asked next
    if (version_ != kVersion) {
        jb_printf("KOVError: %s has unsupported version %u\n", path_.c_str(), unsigned(version_));
        return false;
    }
    return true;
}

bool Archive::ReadTable() {
    entries_.clear();
    skipped_ = 0;
    uint32_t count = 0;
    if (fseeko(input_, 4, SEEK_SET) != 0 || !ReadU32(input_, count)) return false;

    // Every row takes at least its zero byte and four u32 fields, so a count
    // the file cannot hold is known to be cut short without reading it all;
    // the reservation never trusts the count further than the file size.
    uint64_t roomForRows = fileSize_ > kHeaderSize ? (fileSize_ - kHeaderSize) / (kRowFixedSize + 1) : 0;
    if (count > roomForRows) return false;
    entries_.reserve(count);

    std::string rowPath;
    for (uint32_t i = 0; i < count; ++i) {
        rowPath.clear();
        for (;;) {
            int c = std::fgetc(input_);
            if (c == EOF) return false;  // a path without its zero byte
            if (c == 0) break;
            rowPath.push_back(static_cast<char>(c));
        }
        ArchiveEntry e;
        e.index = i;
        if (!ReadU32(input_, e.dataOffset) || !ReadU32(input_, e.kind) || !ReadU32(input_, e.size) ||
            !ReadU32(input_, e.storedSize))
            return false;
        // Names with "." or ".." components, backslashes or drive prefixes
        // are not indexed, so nothing unpacked through the reader can land
        // outside the directory it is unpacked into.
        if (!JBVfsIsSafeEntryName(rowPath.data(), rowPath.size())) {
            ++skipped_;
            continue;
        }
        e.path = rowPath;
        // A repeated path keeps its first row.
        entries_.emplace(rowPath, std::move(e));
    }
    return true;
}

void Archive::Close() {
    if (input_) {
        std::fclose(input_);
        input_ = nullptr;
    }
    signature_ = 0;
    version_ = 0;
    fileSize_ = 0;
    entries_.clear();
}

const ArchiveEntry* Archive::FindEntry(const char* path) const {
    if (!input_ || !path) return nullptr;
    auto it = entries_.find(path);
    return it == entries_.end() ? nullptr : &it->second;
}

bool Archive::HoldsStoredBytes(const ArchiveEntry& entry) const {
    return uint64_t(entry.dataOffset) + entry.storedSize <= fileSize_;
}

bool Archive::IsReadable(const ArchiveEntry* entry) const {
    if (!entry) return false;
    if (entry->kind != kKindStored && entry->kind != kKindLZ4 && !IsZSTDKind(entry->kind))
        return false;  // found, but not readable by this reader
    // Every size below comes from the row: before anything is allocated for
    // the entry, its stored bytes must lie inside the file, so a row cannot
    // claim a large decode from bytes the file does not hold.
    if (!HoldsStoredBytes(*entry)) {
        jb_printf("KOVError: entry %s lies past the end of %s\n", entry->path.c_str(), path_.c_str());
        return false;
    }
    if (entry->storedSize == 0 && entry->kind != kKindStored) {
        // The writer leaves a compressed entry without stored bytes when its
        // compression failed; an empty file compresses to a few bytes.
        jb_printf("KOVError: entry %s of %s has no stored bytes and cannot be opened\n", entry->path.c_str(),
                  path_.c_str());
        errno = ENODATA;
        return false;
    }
    if (entry->kind == kKindLZ4 && !LZ4SizeIsPossible(entry->storedSize, entry->size)) {
        jb_printf("KOVError: entry %s of %s claims %u bytes from %u stored LZ4 bytes\n", entry->path.c_str(),
                  path_.c_str(), unsigned(entry->size), unsigned(entry->storedSize));
        return false;
    }
    if (IsZSTDKind(entry->kind) && !ZSTDSizeIsPossible(entry->storedSize, entry->size)) {
        jb_printf("KOVError: entry %s of %s claims %u bytes from %u stored zstd bytes\n", entry->path.c_str(),
                  path_.c_str(), unsigned(entry->size), unsigned(entry->storedSize));
        return false;
    }
    if (entry->kind == kKindStored && entry->storedSize != entry->size) {
        jb_printf("KOVError: entry %s of %s does not decode to %u bytes: %u stored bytes for %u\n",
                  entry->path.c_str(), path_.c_str(), unsigned(entry->size), unsigned(entry->storedSize),
                  unsigned(entry->size));
        return false;
    }
    return true;
}

bool Archive::ReadEntry(const ArchiveEntry* entry, uint8_t*& data, uint32_t& size) {
    if (!IsReadable(entry)) return false;
    // An empty entry still gets a block of its own, so success always hands
    // the caller something to free.
    uint8_t* out = static_cast<uint8_t*>(jb_malloc(entry->size > 0 ? entry->size : 1));
    if (!out) return false;
    if (!ReadEntryInto(entry, out)) {
        jb_free(out);
        return false;
    }
    data = out;
    size = entry->size;
    return true;
}

bool Archive::ReadEntryInto(const ArchiveEntry* entry, uint8_t* destination) {
    if (!IsReadable(entry) || !destination) return false;

    std::lock_guard<std::mutex> guard(readLock_);
    if (!input_) return false;
    if (entry->storedSize == 0) return true;  // an empty stored entry: nothing to read

    // Stored bytes go straight to the destination; compressed ones through
    // a pooled block.
    const bool stored = entry->kind == kKindStored;
    uint64_t capacity = 0;
    uint8_t* input = stored ? destination : TakeBlock(entry->storedSize, capacity);
    if (!input) return false;
    bool ok = fseeko(input_, static_cast<off_t>(entry->dataOffset), SEEK_SET) == 0 &&
              std::fread(input, 1, entry->storedSize, input_) == entry->storedSize;
    if (!ok) {
        jb_printf("KOVError: cannot read entry %s of %s\n", entry->path.c_str(), path_.c_str());
    } else if (!stored && !DecompressInto(entry->kind, input, entry->storedSize, destination, entry->size)) {
        jb_printf("KOVError: entry %s of %s does not decode to %u bytes\n", entry->path.c_str(), path_.c_str(),
                  unsigned(entry->size));
        ok = false;
    }
    if (!stored) GiveBackBlock(input, capacity);
    return ok;
}

uint8_t* Archive::TakeBlock(uint64_t size, uint64_t& capacity) {
    {
        // The smallest kept block that fits.
        std::lock_guard<std::mutex> guard(poolLock_);
        size_t best = pool_.size();
        for (size_t i = 0; i < pool_.size(); ++i) {
            if (pool_[i].capacity >= size && (best == pool_.size() || pool_[i].capacity < pool_[best].capacity))
                best = i;
        }
        if (best < pool_.size()) {
            Block b = pool_[best];
            pool_.erase(pool_.begin() + static_cast<ptrdiff_t>(best));
            capacity = b.capacity;
            return b.data;
        }
    }
    uint8_t* block = static_cast<uint8_t*>(jb_malloc(size > 0 ? size : 1));
    capacity = block ? (size > 0 ? size : 1) : 0;
    return block;
}

void Archive::GiveBackBlock(uint8_t* block, uint64_t capacity) {
    if (!block) return;
    if (capacity <= kPoolBytes) {
        std::lock_guard<std::mutex> guard(poolLock_);
        uint64_t kept = 0;
        for (const Block& b : pool_) kept += b.capacity;
        // Room is made by dropping the smallest kept blocks first: the large
        // ones are the ones worth keeping warm.
        while (!pool_.empty() && (pool_.size() >= kPoolBlocks || kept + capacity > kPoolBytes)) {
            size_t smallest = 0;
            for (size_t i = 1; i < pool_.size(); ++i)
                if (pool_[i].capacity < pool_[smallest].capacity) smallest = i;
            if (pool_[smallest].capacity > capacity) break;
            kept -= pool_[smallest].capacity;
            jb_free(pool_[smallest].data);
            pool_.erase(pool_.begin() + static_cast<ptrdiff_t>(smallest));
        }
        if (pool_.size() < kPoolBlocks && kept + capacity <= kPoolBytes) {
            pool_.push_back({block, capacity});
            return;
        }
    }
    jb_free(block);
}

uint64_t Archive::GetPooledBytes() {
    std::lock_guard<std::mutex> guard(poolLock_);
    uint64_t kept = 0;
    for (const Block& b : pool_) kept += b.capacity;
    return kept;
}

void Archive::FreePool() {
    std::lock_guard<std::mutex> guard(poolLock_);
    for (const Block& b : pool_) jb_free(b.data);
    pool_.clear();
}

void Archive::CollectEntries(std::vector<const ArchiveEntry*>& out) const {
    out.reserve(out.size() + entries_.size());
    for (const auto& kv : entries_) out.push_back(&kv.second);
}

ArchiveStream* Archive::OpenStream(const char* path) {
    const ArchiveEntry* entry = FindEntry(path);
    if (!entry) return nullptr;
    ArchiveStream* stream = new ArchiveStream();
    if (!stream->Open(this, entry)) {
        delete stream;
        return nullptr;
    }
    return stream;
}

}  // namespace KOV
