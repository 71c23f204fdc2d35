// Stored entries: chunks are read straight from the archive file, and large
// reads go from the file into the caller's buffer.
#include "jb-kov/KOVArchive.h"
#include "jb-kov/KOVArchiveStreamInternal.h"

#include <cstdio>

namespace KOV {

bool ArchiveStreamFile::Begin() {
    // Every read of this codec already asks for a chunk or more, straight
    // into its destination: a stdio buffer would only split each read in two
    // system calls (after a seek to an unaligned offset the library refills
    // its buffer block by block) and copy part of it once more.
    JBVfsFile* handle = stream->GetHandle();
    if (handle && !handle->isVirtual) std::setvbuf(handle->file, nullptr, _IONBF, 0);
    return true;
}

uint64_t ArchiveStreamFile::ReadAt(uint8_t* destination, uint64_t position, uint64_t n) {
    JBVfsFile* handle = stream->GetHandle();
    if (position != handleAt_) {
        handleAt_ = UINT64_MAX;
        if (!SeekHandle(handle, stream->GetDataOffset() + position)) return 0;
        handleAt_ = position;
    }
    uint64_t got = jb_fread(destination, 1, n, handle);
    handleAt_ = got == n ? position + got : UINT64_MAX;
    if (got < n && !reportedShort_) {
        reportedShort_ = true;
        jb_printf("KOVError: entry %s of %s is cut short\n", stream->GetEntry()->path.c_str(),
                  stream->GetArchive()->GetPath().c_str());
    }
    return got;
}

bool ArchiveStreamFile::ReadWhole(uint8_t* buffer, uint64_t size) {
    handleAt_ = UINT64_MAX;  // the stream has just moved the handle itself
    return ReadAt(buffer, 0, size) == size;
}

void ArchiveStreamFile::ReadChunk(int slotIndex, int32_t c) {
    ArchiveStream::ChunkSlot& slot = stream->GetSlot(slotIndex);
    const uint64_t size = stream->GetSize();
    slot.count = 0;
    if (slot.base >= size) return;
    uint64_t want = size - slot.base;
    if (want > stream->GetChunkSize()) want = stream->GetChunkSize();
    slot.count = ReadAt(slot.buffer, slot.base, want);
}

uint64_t ArchiveStreamFile::ReadDirect(uint8_t* destination, uint64_t position, uint64_t n) {
    if (position >= stream->GetSize()) return 0;
    return ReadAt(destination, position, n);
}

}  // namespace KOV
