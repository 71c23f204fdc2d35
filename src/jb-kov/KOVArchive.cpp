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

Archive::~Archive() { Close(); }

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

bool Archive::ReadEntry(const ArchiveEntry* entry, uint8_t*& data, uint32_t& size) {
    if (!entry || entry->storedSize == 0 || entry->size == 0) return false;

    if (entry->kind != kKindStored && entry->kind != kKindLZ4 && !IsZSTDKind(entry->kind))
        return false;  // found, but not readable by this reader
    if (entry->kind == kKindLZ4 && !LZ4SizeIsPossible(entry->storedSize, entry->size)) {
        jb_printf("KOVError: entry %s of %s claims %u bytes from %u stored LZ4 bytes\n", entry->path.c_str(),
                  path_.c_str(), unsigned(entry->size), unsigned(entry->storedSize));
        return false;
    }

    std::lock_guard<std::mutex> guard(readLock_);
    if (!input_) return false;
    if (!HoldsStoredBytes(*entry)) {
        jb_printf("KOVError: entry %s lies past the end of %s\n", entry->path.c_str(), path_.c_str());
        return false;
    }

    uint8_t* buffer = static_cast<uint8_t*>(jb_malloc(entry->storedSize));
    if (!buffer) return false;
    if (fseeko(input_, static_cast<off_t>(entry->dataOffset), SEEK_SET) != 0 ||
        std::fread(buffer, 1, entry->storedSize, input_) != entry->storedSize) {
        jb_printf("KOVError: cannot read entry %s of %s\n", entry->path.c_str(), path_.c_str());
        jb_free(buffer);
        return false;
    }
    if (!Decompress(entry->kind, buffer, entry->storedSize, entry->size)) {
        jb_printf("KOVError: entry %s of %s does not decode to %u bytes\n", entry->path.c_str(), path_.c_str(),
                  unsigned(entry->size));
        jb_free(buffer);
        return false;
    }
    data = buffer;
    size = entry->size;
    return true;
}

void Archive::CollectEntries(std::vector<const ArchiveEntry*>& out) const {
    out.reserve(out.size() + entries_.size());
    for (const auto& kv : entries_) out.push_back(&kv.second);
}

ArchiveStream* Archive::OpenStream(const char* path) {
    const ArchiveEntry* entry = FindEntry(path);
    if (!entry) return nullptr;
    if (entry->storedSize == 0) {
        // The writer leaves an entry without stored bytes when its source
        // could not be read (an empty source looks the same): it is listed,
        // but there is nothing to open.
        jb_printf("KOVError: entry %s of %s has no stored bytes and cannot be opened\n", entry->path.c_str(),
                  path_.c_str());
        errno = ENODATA;
        return nullptr;
    }
    ArchiveStream* stream = new ArchiveStream();
    if (!stream->Open(this, entry)) {
        delete stream;
        return nullptr;
    }
    return stream;
}

}  // namespace KOV
