/*
 * Serves one archive entry as a seekable byte stream. Open picks a codec from the entry's kind,
 * then either decodes the entry whole into a pooled block or sets up two chunk slots that Read
 * fills on demand. Seek and Unget only change the cursor and the push-back stack; the file is next
 * touched by Read. These fields are changed without a lock, so one stream serves one thread at a
 * time. Release returns the blocks to the archive, which must still exist then.
 */
#include "jb-kov/KOVArchiveStream.h"

#include "jb-kov/KOVArchive.h"
#include "jb-kov/KOVArchiveStreamInternal.h"
#include "jb-kov/KOVFormat.h"

#include <cstring>

namespace KOV {

ArchiveStream::~ArchiveStream() { Release(); }

uint64_t ArchiveStream::GetSize() const { return entry_ ? entry_->size : 0; }

bool ArchiveStream::Open(Archive* archive, const ArchiveEntry* entry) {
    // Must run before archive_ is overwritten, because blocks of an earlier entry go back to the
    // archive they came from.
    Release();
    if (!archive || !entry) return false;
    // Rows the reader refuses (stored bytes outside the file, impossible
    // sizes, a compressed entry without stored bytes, an unknown kind) are
    // refused here too, before any buffer, handle or decoder is made.
    if (!archive->IsReadable(entry)) return false;
    archive_ = archive;
    entry_ = entry;
    cursor_ = 0;
    ungetCount_ = 0;
    chunkSize_ = kFileChunkSize;

    if (entry->kind == kKindStored) {
        codec_ = new ArchiveStreamFile();
    } else if (entry->kind == kKindLZ4) {
        codec_ = nullptr;
    } else if (IsZSTDKind(entry->kind)) {
        chunkSize_ = kZSTDChunkSize;
        codec_ = new ArchiveStreamZSTD();
    } else {
        return false;
    }

    // This path opens no handle of its own: ReadEntryInto reads through the archive's shared one
    // under its lock. If decoding fails, the block stays in oneShotData_ until Release hands it
    // back.
    if (entry->kind == kKindLZ4) {
        // Decoded whole, into a block the archive hands back and forth
        // between its streams.
        oneShotData_ = archive->TakeBlock(entry->size, oneShotCapacity_);
        if (!oneShotData_) return false;
        if (!archive->ReadEntryInto(entry, oneShotData_)) return false;
        wholeData_ = oneShotData_;
        wholeSize_ = entry->size;
        whole_ = true;
        return true;
    }

    handle_ = jb_fopen(archive->GetPath().c_str(), "rb");
    if (!handle_) return false;
    // Begin reaches the handle through this pointer, and the stored codec changes the buffering
    // there, which stdio allows only before the first seek or read.
    codec_->stream = this;
    dataOffset_ = entry->dataOffset;
    if (!codec_->Begin()) return false;
    if (!SeekHandle(handle_, dataOffset_)) return false;

    // An entry of exactly one chunk is loaded whole: 65536 stored bytes are, 65537 are not.
    if (codec_->SupportsChunks() && chunkSize_ < entry->size) return PrepareChunks();
    return LoadWhole();
}

bool ArchiveStream::LoadWhole() {
    wholeSize_ = entry_->size;
    bufferSize_ = entry_->size;
    bool ok = true;
    // An empty entry takes no block; wholeData_ stays null and Read never copies from it.
    if (wholeSize_ > 0) {
        buffer_ = archive_->TakeBlock(wholeSize_, bufferCapacity_);
        if (!buffer_) return false;
        wholeData_ = buffer_;
        ok = codec_->ReadWhole(buffer_, wholeSize_);
        if (!ok)
            jb_printf("KOVError: entry %s of %s does not read back as %u bytes\n", entry_->path.c_str(),
                      archive_->GetPath().c_str(), unsigned(entry_->size));
    }
    jb_fclose(handle_);
    handle_ = nullptr;
    whole_ = true;
    return ok;
}

bool ArchiveStream::PrepareChunks() {
    inputSize_ = codec_->GetInputBufferSize();
    // One block holds the codec's input area followed by both chunks. With no input area and
    // 65536-byte chunks it is 131072 bytes, and slot 1 starts at 65536.
    bufferSize_ = inputSize_ + 2 * chunkSize_;
    buffer_ = archive_->TakeBlock(bufferSize_, bufferCapacity_);
    if (!buffer_) return false;
    inputArea_ = buffer_;
    chunkArea_ = buffer_ + inputSize_;
    for (int i = 0; i < 2; ++i) {
        slots_[i].chunk = -1;
        slots_[i].base = 0;
        slots_[i].count = 0;
        slots_[i].buffer = chunkArea_ + i * chunkSize_;
    }
    whole_ = false;
    return true;
}

uint64_t ArchiveStream::Read(void* destination, uint64_t n) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t wanted = n;

    // After Unget(65) and Unget(66) at position 10 the cursor is 8; reading three bytes gives 66,
    // 65, then the content byte at 10.
    while (ungetCount_ > 0 && wanted > 0) {
        *out++ = unget_[--ungetCount_];
        ++cursor_;
        --wanted;
    }
    if (wanted == 0) return n;

    if (whole_) {
        uint64_t left = cursor_ < wholeSize_ ? wholeSize_ - cursor_ : 0;
        uint64_t take = left < wanted ? left : wanted;
        if (take > 0) {
            std::memcpy(out, wholeData_ + cursor_, take);
            cursor_ += take;
            wanted -= take;
        }
        return n - wanted;
    }

    if (!codec_ || !buffer_) return n - wanted;  // released
    const uint64_t size = GetSize();

    while (wanted > 0 && cursor_ < size) {
        // Neighbouring chunks use different slots, so moving back and forth over one boundary
        // keeps both. In a stored entry of 150000 bytes, cursor 140000 gives chunk 2, slot 0, base
        // 131072 and offset 8928, with 10000 of its 18928 bytes left.
        int32_t c = static_cast<int32_t>(cursor_ / chunkSize_);
        ChunkSlot& slot = slots_[c & 1];
        if (slot.chunk != c && wanted >= chunkSize_ && codec_->ReadsDirect()) {
            // A large read of bytes not cached goes straight into the
            // caller's buffer, without passing through a chunk.
            uint64_t left = size - cursor_;
            uint64_t got = codec_->ReadDirect(out, cursor_, left < wanted ? left : wanted);
            if (got == 0) break;
            out += got;
            cursor_ += got;
            wanted -= got;
            continue;
        }
        if (slot.chunk != c) {
            // The codec reads the slot's base, so these fields are set before the call.
            slot.chunk = c;
            slot.base = uint64_t(c) * chunkSize_;
            slot.count = 0;
            codec_->ReadChunk(c & 1, c);
        }
        uint64_t into = cursor_ - slot.base;
        uint64_t available = into < slot.count ? slot.count - into : 0;
        uint64_t take = available < wanted ? available : wanted;
        // The chunk ended before the entry's size; stopping here returns a short count instead of
        // looping forever.
        if (take == 0) break;
        std::memcpy(out, slot.buffer + into, take);
        out += take;
        cursor_ += take;
        wanted -= take;
    }
    return n - wanted;
}

int ArchiveStream::Seek(int32_t offset, int origin) {
    int64_t size = static_cast<int64_t>(GetSize());
    int64_t target;
    switch (origin) {
        case 0: target = offset; break;
        case 1: target = static_cast<int64_t>(cursor_) + offset; break;
        case 2: target = size + offset; break;
        default: target = 0; break;
    }
    if (target < 0 || target > size) return -1;
    cursor_ = static_cast<uint64_t>(target);
    // Pushed-back bytes belong to the old position and would otherwise be delivered at the new
    // one.
    ungetCount_ = 0;
    return 0;
}

bool ArchiveStream::IsAtEnd() const { return cursor_ >= GetSize(); }

int ArchiveStream::Unget(int byte) {
    // Refusing at position 0 keeps the unsigned cursor from wrapping.
    if (cursor_ == 0 || ungetCount_ >= kMaxUnget) return -1;
    --cursor_;
    unget_[ungetCount_++] = static_cast<uint8_t>(byte);
    return 0;
}

void ArchiveStream::Release() {
    if (codec_) {
        codec_->End();
        delete codec_;
        codec_ = nullptr;
    }
    if (handle_) {
        jb_fclose(handle_);
        handle_ = nullptr;
    }
    // Blocks go back to the archive for the next stream to reuse.
    if (buffer_) {
        archive_->GiveBackBlock(buffer_, bufferCapacity_);
        buffer_ = nullptr;
    }
    if (oneShotData_) {
        archive_->GiveBackBlock(oneShotData_, oneShotCapacity_);
        oneShotData_ = nullptr;
    }
    // wholeData_ and the slots only point into the blocks just returned, so they are cleared, not
    // freed.
    whole_ = false;
    wholeData_ = nullptr;
    wholeSize_ = 0;
    inputArea_ = nullptr;
    chunkArea_ = nullptr;
    for (ChunkSlot& s : slots_) s = ChunkSlot();
}

}  // namespace KOV
