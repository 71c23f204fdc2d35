// Reading state of one opened entry of a packed archive.
//
// Small entries (at most one chunk) are decoded once at open and served from
// memory without a file handle ("whole mode"); LZ4 entries are always whole.
// Larger stored and zstd entries keep their own handle on the archive file and
// are read through two chunk buffers chosen by the parity of the chunk number
// ("chunk mode"): 64 KiB chunks for stored entries, 131072 for zstd, whose
// frame is decoded forward only (going back restarts at the frame's start).
// Reads of stored entries of a chunk or more that the chunks do not hold go
// straight from the file into the caller's buffer.
//
// Buffers come from the archive's block pool and go back to it on Release,
// so a stream must be released while its archive lives (a stream opened
// through a mount keeps the mount's archive alive).
//
// The operations match an archive stream of the virtual file system: Read,
// Seek, Tell, IsAtEnd, Unget (up to 32 bytes pushed back) and Release.
#pragma once

#include "jb-kov/KOVSystem.h"

#include <cstdint>

namespace KOV {

class Archive;
struct ArchiveEntry;
class ArchiveStreamInternal;

class ArchiveStream {
public:
    static constexpr int kMaxUnget = 32;

    struct ChunkSlot {
        int32_t chunk = -1;  // chunk number held, -1 for none
        uint64_t base = 0;   // chunk number x chunk size
        uint64_t count = 0;  // valid bytes in buffer
        uint8_t* buffer = nullptr;
    };

    ArchiveStream() = default;
    ~ArchiveStream();
    ArchiveStream(const ArchiveStream&) = delete;
    ArchiveStream& operator=(const ArchiveStream&) = delete;

    // Prepares reading of entry (which belongs to archive). False for an
    // unknown kind, stored bytes past the end of the file, a handle or decoder
    // that cannot be made, or (whole mode) data that does not decode to the
    // entry's size. A failed stream must still be released or deleted.
    bool Open(Archive* archive, const ArchiveEntry* entry);

    // Bytes delivered, pushed-back bytes first (most recent first).
    uint64_t Read(void* destination, uint64_t n);
    // origin 0 set, 1 current, 2 end (any other: position 0). 0, or -1 when
    // the target lies outside 0..size (state unchanged).
    int Seek(int32_t offset, int origin);
    uint64_t Tell() const { return cursor_; }
    bool IsAtEnd() const;
    // 0, or -1 at position 0 or with 32 bytes already pushed back.
    int Unget(int byte);
    // Frees codec, handle and buffers; releasing twice does nothing more.
    void Release();

    bool IsWhole() const { return whole_; }
    uint64_t GetChunkSize() const { return chunkSize_; }
    uint64_t GetSize() const;

    // Used by the codecs.
    const Archive* GetArchive() const { return archive_; }
    const ArchiveEntry* GetEntry() const { return entry_; }
    JBVfsFile* GetHandle() const { return handle_; }
    uint64_t GetDataOffset() const { return dataOffset_; }
    ChunkSlot& GetSlot(int i) { return slots_[i]; }
    uint8_t* GetInputArea() const { return inputArea_; }
    uint64_t GetInputSize() const { return inputSize_; }

private:
    bool LoadWhole();
    bool PrepareChunks();

    Archive* archive_ = nullptr;
    const ArchiveEntry* entry_ = nullptr;
    ArchiveStreamInternal* codec_ = nullptr;
    JBVfsFile* handle_ = nullptr;
    uint64_t dataOffset_ = 0;
    uint64_t cursor_ = 0;
    bool whole_ = false;

    uint8_t* buffer_ = nullptr;  // whole content, or input area + 2 chunks
    uint64_t bufferSize_ = 0;
    uint64_t bufferCapacity_ = 0;  // of the archive's block behind buffer_
    const uint8_t* wholeData_ = nullptr;
    uint64_t wholeSize_ = 0;
    uint8_t* inputArea_ = nullptr;
    uint64_t inputSize_ = 0;
    uint8_t* oneShotData_ = nullptr;  // a kind-1 entry decoded by the reader
    uint64_t oneShotCapacity_ = 0;
    uint8_t* chunkArea_ = nullptr;
    ChunkSlot slots_[2];
    uint64_t chunkSize_ = 0;

    uint8_t unget_[kMaxUnget] = {};
    int ungetCount_ = 0;
};

}  // namespace KOV
