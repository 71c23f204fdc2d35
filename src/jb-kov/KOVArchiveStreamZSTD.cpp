// zstd entries: one frame decoded forward as the stream is read. Going back to
// an earlier chunk than the last decoded one restarts at the frame's start.
#include "jb-kov/KOVArchive.h"
#include "jb-kov/KOVArchiveStreamInternal.h"
#include "jb-kov/KOVCodec.h"
#include "jb-kov/KOVFormat.h"

namespace KOV {

namespace {

// The largest zstd frame header; its content size field lies within it.
constexpr size_t kFrameHeaderMax = 18;

}  // namespace

bool ArchiveStreamZSTD::Begin() {
    dstream_ = ZSTD_createDStream();
    if (!dstream_) return false;
    if (ReportZSTDError(ZSTD_initDStream(dstream_))) return false;
    needInput_ = true;
    inputDone_ = false;
    broken_ = false;
    lastResult_ = 1;
    lastChunk_ = -1;
    consumed_ = 0;
    input_ = {nullptr, 0, 0};
    return CheckFrameHeader();
}

// A frame that declares its content size must declare the entry's size, so a
// mismatch is refused at open rather than found after bytes were handed out.
bool ArchiveStreamZSTD::CheckFrameHeader() {
    const ArchiveEntry* entry = stream->GetEntry();
    uint8_t header[kFrameHeaderMax];
    size_t want = entry->storedSize < kFrameHeaderMax ? entry->storedSize : kFrameHeaderMax;
    if (!SeekHandle(stream->GetHandle(), stream->GetDataOffset()) ||
        jb_fread(header, 1, want, stream->GetHandle()) != want) {
        jb_printf("KOVError: cannot read entry %s\n", entry->path.c_str());
        return false;
    }
    unsigned long long declared = ZSTD_getFrameContentSize(header, want);
    if (declared == ZSTD_CONTENTSIZE_ERROR) {
        jb_printf("KOVError: entry %s is not a zstd frame\n", entry->path.c_str());
        return false;
    }
    if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != entry->size) {
        jb_printf("KOVError: entry %s holds %llu bytes, not %u\n", entry->path.c_str(), declared,
                  unsigned(entry->size));
        return false;
    }
    return SeekHandle(stream->GetHandle(), stream->GetDataOffset());
}

void ArchiveStreamZSTD::End() {
    if (dstream_) {
        ZSTD_freeDStream(dstream_);
        dstream_ = nullptr;
    }
}

uint64_t ArchiveStreamZSTD::GetInputBufferSize() const {
    uint64_t stored = stream->GetEntry()->storedSize;
    return stored < kZSTDInputSize ? stored : kZSTDInputSize;
}

bool ArchiveStreamZSTD::FillInput(uint8_t* input, uint64_t inputCapacity) {
    uint64_t remaining = stream->GetEntry()->storedSize - consumed_;
    if (remaining == 0) {
        inputDone_ = true;
        needInput_ = false;
        input_ = {input, 0, 0};
        return true;
    }
    uint64_t want = remaining < inputCapacity ? remaining : inputCapacity;
    size_t got = jb_fread(input, 1, want, stream->GetHandle());
    if (got == 0) return false;
    consumed_ += got;
    input_ = {input, got, 0};
    needInput_ = false;
    return true;
}

uint64_t ArchiveStreamZSTD::DecodeStep(uint8_t* destination, uint64_t capacity, uint8_t* input,
                                       uint64_t inputCapacity) {
    if (!stream->GetHandle() || !dstream_ || capacity == 0 || broken_) return 0;
    ZSTD_outBuffer out = {destination, capacity, 0};
    while (out.pos < out.size) {
        if (needInput_ && !FillInput(input, inputCapacity)) break;
        size_t outBefore = out.pos;
        size_t inBefore = input_.pos;
        size_t result = ZSTD_decompressStream(dstream_, &out, &input_);
        if (ReportZSTDError(result)) {
            broken_ = true;
            break;
        }
        lastResult_ = result;
        if (input_.pos == input_.size) {
            // With every stored byte read, keep asking until the decoder has
            // nothing more to give: its last bytes may still be inside it.
            if (inputDone_) {
                if (out.pos == outBefore) break;
            } else {
                needInput_ = true;
            }
        } else if (out.pos == outBefore && input_.pos == inBefore) {
            break;  // no progress with room on both sides
        }
    }
    return out.pos;
}

bool ArchiveStreamZSTD::FinishFrame(uint8_t* input, uint64_t inputCapacity) {
    if (!dstream_ || broken_) return false;
    const uint64_t stored = stream->GetEntry()->storedSize;
    for (;;) {
        if (input_.pos == input_.size) {
            if (lastResult_ == 0 && consumed_ == stored) return true;
            if (consumed_ == stored) return false;  // the frame wants bytes the entry does not have
            if (!FillInput(input, inputCapacity)) return false;
        }
        uint8_t extra;
        ZSTD_outBuffer out = {&extra, 1, 0};
        size_t inBefore = input_.pos;
        size_t result = ZSTD_decompressStream(dstream_, &out, &input_);
        if (ReportZSTDError(result)) return false;
        lastResult_ = result;
        if (out.pos > 0) return false;  // more content than the entry's size
        if (input_.pos == inBefore && input_.pos < input_.size) return false;
    }
}

void ArchiveStreamZSTD::ReportShort(uint64_t produced) {
    broken_ = true;
    if (reportedShort_) return;
    reportedShort_ = true;
    jb_printf("KOVError: entry %s ends after %llu of %u bytes\n", stream->GetEntry()->path.c_str(),
              static_cast<unsigned long long>(produced), unsigned(stream->GetEntry()->size));
}

bool ArchiveStreamZSTD::ReadWhole(uint8_t* buffer, uint64_t size) {
    uint8_t input[kZSTDInputSize];
    uint64_t produced = DecodeStep(buffer, size, input, sizeof input);
    bool ok = produced == size && FinishFrame(input, sizeof input);
    End();
    return ok;
}

bool ArchiveStreamZSTD::Rewind() {
    if (!SeekHandle(stream->GetHandle(), stream->GetDataOffset())) return false;
    if (!dstream_ || ReportZSTDError(ZSTD_initDStream(dstream_))) return false;
    consumed_ = 0;
    lastChunk_ = -1;
    needInput_ = true;
    inputDone_ = false;
    broken_ = false;
    lastResult_ = 1;
    input_ = {nullptr, 0, 0};
    return true;
}

void ArchiveStreamZSTD::ReadChunk(int slotIndex, int32_t c) {
    ArchiveStream::ChunkSlot& slot = stream->GetSlot(slotIndex);
    slot.count = 0;
    // A chunk at or before the last decoded one is behind the decoder.
    if (c <= lastChunk_ && !Rewind()) return;

    const uint64_t size = stream->GetSize();
    const uint64_t chunk = stream->GetChunkSize();
    while (lastChunk_ < c) {
        int32_t k = lastChunk_ + 1;
        uint64_t base = uint64_t(k) * chunk;
        // Never decode past the entry's size, whatever the frame holds.
        uint64_t capacity = base < size ? (size - base < chunk ? size - base : chunk) : 0;
        uint64_t got = DecodeStep(slot.buffer, capacity, stream->GetInputArea(), stream->GetInputSize());
        lastChunk_ = k;
        if (got < capacity) {
            ReportShort(base + got);
            slot.count = k == c ? got : 0;
            return;
        }
        slot.count = got;
        if (capacity > 0 && base + got == size && !FinishFrame(stream->GetInputArea(), stream->GetInputSize()))
            jb_printf("KOVError: entry %s holds more than its %u bytes\n", stream->GetEntry()->path.c_str(),
                      unsigned(size));
    }
}

}  // namespace KOV
