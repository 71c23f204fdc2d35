// JBStream: the one byte-stream interface of the engine.
//
// Every file, growable buffer, view of caller memory, codec adapter and hash
// writer is a JBStream. Derive from it virtually, so that a class reaching it
// along several paths holds one stream part and one set of overrides.
//
// Sections: result records and capability bits; the virtual interface; the
// shared operations built on it (seek, print, strings, booleans, copies,
// collapse); sample reads and writes (see JBSample.h for the formats).
//
// Errors are reported as result codes and never thrown. A short read is not
// an error: every read answers {0, bytes obtained}.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// Result records and capability bits

// Result codes of every transfer and length change.
enum : uint32_t {
    JB_STREAM_OK = 0,
    JB_STREAM_ERROR = 1,  // out of range, capability missing, transfer failed
    JB_STREAM_OUT_OF_MEMORY = 2,
    JB_STREAM_NOT_SUPPORTED = 4,
};

// Capability bits returned by JBStream::GetCaps.
enum : uint32_t {
    JB_STREAM_CAN_READ = 1,
    JB_STREAM_CAN_WRITE = 2,
    JB_STREAM_CAN_SEEK = 4,
    JB_STREAM_IN_MEMORY = 8,  // reported only by memory and byte streams
};

// Seek origins of JBStream::Seek.
enum : int {
    JB_SEEK_SET = 0,
    JB_SEEK_CUR = 1,
    JB_SEEK_END = 2,
};

// A length (or position) of all bits set means "unknown".
constexpr uint64_t JB_STREAM_UNKNOWN_LENGTH = ~uint64_t(0);

struct JBStreamResult {
    uint32_t code;
    uint64_t size;  // bytes transferred; for a length change, the length asked for
};

struct JBStringResult {
    uint32_t code;
    std::string text;
};

struct JBBoolResult {
    uint32_t code;
    bool value;
};

// ---------------------------------------------------------------------------
// The interface

class JBStream {
public:
    JBStream() = default;
    JBStream(const JBStream&) = default;
    JBStream& operator=(const JBStream&) = default;

    // Virtual operations, in slot order.
    virtual void Compact();  // base: nothing
    virtual void Flush();    // base: nothing
    virtual uint32_t GetCaps() = 0;
    virtual uint64_t GetCursor() = 0;
    virtual uint64_t GetLength();                                          // base: unknown (-1)
    virtual bool IsAtEnd();                                                // base: length == cursor
    virtual JBStreamResult ReadBytes(void* buffer, uint64_t size);         // base: {4, 0}
    virtual uint32_t SetCursor(uint64_t position);                         // base: 4
    virtual JBStreamResult SetLength(uint64_t length);                     // base: {4, 0}
    virtual JBStreamResult WriteBytes(const void* buffer, uint64_t size);  // base: {4, 0}
    virtual ~JBStream();

    // -----------------------------------------------------------------------
    // Shared operations (non-virtual, built only on the operations above)

    // whence: JB_SEEK_SET, JB_SEEK_CUR or JB_SEEK_END (any other value seeks to
    // 0). Returns -1 without the seek capability or when seeking from an
    // unknown end, 0 when already there, else the code of SetCursor.
    int Seek(int32_t offset, int whence);

    // Formats with printf rules and writes the text with one WriteBytes.
    // {1, 0} without the write capability; else {0, bytes written}.
    JBStreamResult Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    JBStreamResult VPrint(const char* format, va_list args);

    // Reads up to `size` bytes; the text ends at the first zero byte read.
    JBStringResult ReadString(uint64_t size);

    // One byte: {0, byte != 0} when read, else {1, defaultValue}.
    JBBoolResult ReadBoolean(bool defaultValue);
    JBStreamResult WriteBoolean(bool value);

    // Copies the rest of `source` into this stream, 1024 bytes at a time.
    JBStreamResult WriteStream(JBStream& source);
    // Copies `size` bytes of `source`; with source == *this only the cursor
    // moves forward.
    JBStreamResult WriteStream(JBStream& source, uint64_t size);

    // Copies `size` bytes of `source`, chunk by chunk, cutting the window
    // [clipBase, clipBase + clipSize) out of every chunk, or keeping only the
    // window when `invert` is set. `source` may be this stream (in place).
    JBStreamResult Collapse(JBStream& source, uint64_t clipBase, uint64_t clipSize, uint64_t chunkSize, uint64_t size,
                            bool invert);

    // -----------------------------------------------------------------------
    // Samples (kinds are the JB_SAMPLE_* values of JBSample.h)

    // Reads one sample of `kind` into `buffer` and converts it in place to
    // `bufferKind`; the buffer must hold the larger of the two sizes. Returns
    // the bytes read from the stream.
    uint64_t ReadSample(uint32_t kind, void* buffer, uint32_t bufferKind);
    // Writes one sample given in `sourceKind` as `streamKind`; returns the
    // bytes the stream accepted.
    uint64_t WriteSample(uint32_t streamKind, const void* source, uint32_t sourceKind);
    // Reads `count` samples of `kind` and returns their mean (32-bit float).
    float SampleAverage(uint32_t kind, uint64_t count);
};
