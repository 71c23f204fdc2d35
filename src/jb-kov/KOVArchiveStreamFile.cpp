// Stored entries: chunks are read straight from the archive file.
#include "jb-kov/KOVArchive.h"
#include "jb-kov/KOVArchiveStreamInternal.h"

namespace KOV {

bool ArchiveStreamFile::ReadWhole(uint8_t* buffer, uint64_t size) {
    JBVfsFile* handle = stream->GetHandle();
    if (!SeekHandle(handle, stream->GetDataOffset())) return false;
    return jb_fread(buffer, 1, size, handle) == size;
}

void ArchiveStreamFile::ReadChunk(int slotIndex, int32_t c) {
    ArchiveStream::ChunkSlot& slot = stream->GetSlot(slotIndex);
    const uint64_t size = stream->GetSize();
    slot.count = 0;
    if (slot.base >= size) return;
    if (!SeekHandle(stream->GetHandle(), stream->GetDataOffset() + slot.base)) return;
    uint64_t want = size - slot.base;
    if (want > stream->GetChunkSize()) want = stream->GetChunkSize();
    slot.count = jb_fread(slot.buffer, 1, want, stream->GetHandle());
    if (slot.count < want && !reportedShort_) {
        reportedShort_ = true;
        jb_printf("KOVError: entry %s of %s is cut short\n", stream->GetEntry()->path.c_str(),
                  stream->GetArchive()->GetPath().c_str());
    }
}

}  // namespace KOV
