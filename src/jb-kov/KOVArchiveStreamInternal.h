// The per-kind codecs behind a chunked entry stream: stored bytes read
// straight from the file, and zstd frames decoded as they are read.
#pragma once

#include "jb-kov/KOVArchiveStream.h"

#include <cstdint>
#include <cstdio>
#include <zstd.h>

namespace KOV {

// Moves a stdio-layer handle to an absolute position. The layer's seek takes
// a 32-bit offset, so positions it cannot express fail instead of wrapping.
inline bool SeekHandle(JBVfsFile* handle, uint64_t position) {
    if (position > uint64_t(INT32_MAX)) return false;
    return jb_fseek(handle, static_cast<int32_t>(position), SEEK_SET) == 0;
}

class ArchiveStreamInternal {
public:
    virtual ~ArchiveStreamInternal() = default;
    virtual bool Begin() = 0;
    virtual void End() = 0;
    virtual bool SupportsChunks() const = 0;
    // Fills buffer with exactly size decoded bytes; false when the data is
    // short, long or damaged.
    virtual bool ReadWhole(uint8_t* buffer, uint64_t size) = 0;
    virtual uint64_t GetInputBufferSize() const = 0;
    // Fills the slot (its chunk, base and count already set) with chunk c.
    virtual void ReadChunk(int slot, int32_t c) = 0;
    // Codecs whose content is plain bytes in the file can read any range
    // straight into the caller's memory.
    virtual bool ReadsDirect() const { return false; }
    // Up to n content bytes from position into destination; bytes read.
    virtual uint64_t ReadDirect(uint8_t* destination, uint64_t position, uint64_t n) { return 0; }

    ArchiveStream* stream = nullptr;
};

class ArchiveStreamFile : public ArchiveStreamInternal {
public:
    bool Begin() override;
    void End() override {}
    bool SupportsChunks() const override { return true; }
    bool ReadWhole(uint8_t* buffer, uint64_t size) override;
    uint64_t GetInputBufferSize() const override { return 0; }
    void ReadChunk(int slot, int32_t c) override;
    bool ReadsDirect() const override { return true; }
    uint64_t ReadDirect(uint8_t* destination, uint64_t position, uint64_t n) override;

private:
    // Reads n bytes at content position into destination, seeking only when
    // the handle is not there already.
    uint64_t ReadAt(uint8_t* destination, uint64_t position, uint64_t n);

    bool reportedShort_ = false;
    uint64_t handleAt_ = UINT64_MAX;  // content position of the handle; unknown
};

class ArchiveStreamZSTD : public ArchiveStreamInternal {
public:
    ~ArchiveStreamZSTD() override { End(); }
    bool Begin() override;
    void End() override;
    bool SupportsChunks() const override { return true; }
    bool ReadWhole(uint8_t* buffer, uint64_t size) override;
    uint64_t GetInputBufferSize() const override;
    void ReadChunk(int slot, int32_t c) override;

private:
    bool CheckFrameHeader();
    bool Rewind();
    // One decode step: up to capacity bytes into destination, reading stored
    // bytes through the input buffer as needed and draining the decoder once
    // the stored bytes are all read. Returns the bytes produced.
    uint64_t DecodeStep(uint8_t* destination, uint64_t capacity, uint8_t* input, uint64_t inputCapacity);
    // After the entry's last byte: true when the frame ends there with every
    // stored byte consumed and nothing more inside the decoder.
    bool FinishFrame(uint8_t* input, uint64_t inputCapacity);
    bool FillInput(uint8_t* input, uint64_t inputCapacity);
    void ReportShort(uint64_t produced);

    bool needInput_ = true;
    bool inputDone_ = false;  // every stored byte has been read
    bool broken_ = false;     // the data ended early or failed to decode
    bool reportedShort_ = false;
    size_t lastResult_ = 1;  // last decoder result; 0 at the end of a frame
    int32_t lastChunk_ = -1;
    uint64_t consumed_ = 0;
    ZSTD_DStream* dstream_ = nullptr;
    ZSTD_inBuffer input_ = {nullptr, 0, 0};
};

}  // namespace KOV
