// The packed asset archive reader: opens a "kov" file, indexes its entries by
// path and reads one entry whole into memory. Chunked reading of one entry is
// KOV::ArchiveStream (KOVArchiveStream.h), opened through OpenStream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace KOV {

class ArchiveStream;

// One row of the entry table.
struct ArchiveEntry {
    std::string path;         // without its terminating zero byte
    uint32_t index = 0;       // 0-based row number in the table
    uint32_t dataOffset = 0;  // absolute file position of the stored bytes
    uint32_t kind = 0;        // compression kind (KOVFormat.h)
    uint32_t size = 0;        // decoded size
    uint32_t storedSize = 0;  // bytes stored at dataOffset
};

class Archive {
public:
    Archive() = default;
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Opens the file as a plain operating-system file, checks the header and
    // reads the entry table. Rows with unsafe names ("." or ".." components,
    // backslashes, drive prefixes) are not indexed. False when the file cannot be opened, is not a
    // packed archive of version 0, or its table is cut short (the reader is
    // then closed again).
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return input_ != nullptr; }

    // The entry whose path equals path byte for byte; null when none or closed.
    const ArchiveEntry* FindEntry(const char* path) const;

    // Reads and decodes one entry. On success data is a new jb_malloc block of
    // size bytes (one byte for an empty entry), owned by the caller (free it
    // with jb_free). Fails for an absent entry, an entry IsReadable refuses,
    // and data that does not decode to the entry's size; the outputs are then
    // untouched. Serialised: safe to call from several threads.
    bool ReadEntry(const ArchiveEntry* entry, uint8_t*& data, uint32_t& size);

    // True when ReadEntry could read the entry as far as its row tells: kind
    // known, stored bytes inside the file, sizes possible, and stored bytes
    // present unless the entry is stored (an empty file packed stored has
    // none). Reports what it refuses, except an unknown kind. Callers check it
    // before allocating anything for the entry.
    bool IsReadable(const ArchiveEntry* entry) const;

    // ReadEntry into a block of the caller's with room for entry->size bytes
    // (no allocation for the decoded bytes). Same checks and reports.
    bool ReadEntryInto(const ArchiveEntry* entry, uint8_t* destination);

    // Blocks for decoded bytes and chunk buffers, reused across the streams
    // of this archive: opening and closing entries one after another then
    // decodes into memory already touched. TakeBlock gives a block of at
    // least size bytes (its capacity in capacity), null when out of memory;
    // GiveBackBlock keeps a few blocks and frees the rest.
    uint8_t* TakeBlock(uint64_t size, uint64_t& capacity);
    void GiveBackBlock(uint8_t* block, uint64_t capacity);

    // Appends a pointer to every entry; the order carries no meaning.
    void CollectEntries(std::vector<const ArchiveEntry*>& out) const;

    // Opens a chunked reading stream over the entry at path (exact match).
    // Null when closed, unknown, refused by IsReadable (a compressed entry
    // without stored bytes sets errno ENODATA), or the stream cannot open.
    // An empty entry opens as an empty stream in every kind.
    // The stream must be released (delete) before this reader goes.
    ArchiveStream* OpenStream(const char* path);

    const std::string& GetPath() const { return path_; }
    uint16_t GetSignature() const { return signature_; }
    uint8_t GetVersion() const { return version_; }
    uint64_t GetFileSize() const { return fileSize_; }
    size_t GetEntryCount() const { return entries_.size(); }
    // Rows left out of the index for unsafe names.
    uint32_t GetSkippedCount() const { return skipped_; }

    // True when the entry's stored bytes lie inside the archive file.
    bool HoldsStoredBytes(const ArchiveEntry& entry) const;

    // What the block pool keeps at most: a few blocks, enough for the chunk
    // buffers of several streams and the decode blocks of ordinary entries.
    // Larger blocks (the decode block of a big LZ4 entry) are freed when
    // given back, so a mount does not keep its largest load resident.
    static constexpr size_t kPoolBlocks = 4;
    static constexpr uint64_t kPoolBytes = uint64_t(16) << 20;
    // Bytes the pool keeps now.
    uint64_t GetPooledBytes();

private:
    bool CheckHeader();
    bool ReadTable();
    void FreePool();

    std::FILE* input_ = nullptr;
    std::string path_;
    uint16_t signature_ = 0;
    uint8_t version_ = 0;
    uint64_t fileSize_ = 0;
    uint32_t skipped_ = 0;
    std::unordered_map<std::string, ArchiveEntry> entries_;
    std::mutex readLock_;  // ReadEntry moves the one shared input stream

    struct Block {
        uint8_t* data;
        uint64_t capacity;
    };
    std::mutex poolLock_;
    std::vector<Block> pool_;
};

}  // namespace KOV
