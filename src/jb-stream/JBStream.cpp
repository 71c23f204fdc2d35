// The virtual defaults of JBStream and the shared operations built on them.
#include "jb-stream/JBStream.h"

#include <cstdio>
#include <cstring>

#include "jb-core/jb_alloc.h"
#include "jb-stream/JBStreamPosition.h"

namespace {

constexpr uint64_t kCopyBlock = 1024;

// A formatter that keeps failing at every size is given up at this size
// rather than growing the buffer until the heap is exhausted.
constexpr size_t kPrintGiveUpSize = size_t(1) << 24;

inline uint64_t Min(uint64_t a, uint64_t b) { return a < b ? a : b; }

}  // namespace

// ---------------------------------------------------------------------------
// Virtual defaults

void JBStream::Compact() {}
void JBStream::Flush() {}
uint64_t JBStream::GetLength() { return JB_STREAM_UNKNOWN_LENGTH; }
bool JBStream::IsAtEnd() { return GetLength() == GetCursor(); }
JBStreamResult JBStream::ReadBytes(void*, uint64_t) { return {JB_STREAM_NOT_SUPPORTED, 0}; }
uint32_t JBStream::SetCursor(uint64_t) { return JB_STREAM_NOT_SUPPORTED; }
JBStreamResult JBStream::SetLength(uint64_t) { return {JB_STREAM_NOT_SUPPORTED, 0}; }
JBStreamResult JBStream::WriteBytes(const void*, uint64_t) { return {JB_STREAM_NOT_SUPPORTED, 0}; }
JBStream::~JBStream() = default;

// ---------------------------------------------------------------------------
// Seek

int JBStream::Seek(int32_t offset, int whence) {
    if (!(GetCaps() & JB_STREAM_CAN_SEEK)) return -1;
    const uint64_t cursor = GetCursor();
    const uint64_t length = GetLength();
    const uint64_t delta = uint64_t(int64_t(offset));
    uint64_t target;
    switch (whence) {
        case JB_SEEK_SET: target = delta; break;
        case JB_SEEK_CUR: target = cursor + delta; break;
        case JB_SEEK_END:
            if (length == JB_STREAM_UNKNOWN_LENGTH) return -1;
            target = length + delta;
            break;
        default: target = 0; break;
    }
    if (target == cursor) return 0;
    return int(SetCursor(target));
}

// ---------------------------------------------------------------------------
// Print

JBStreamResult JBStream::Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    JBStreamResult r = VPrint(format, args);
    va_end(args);
    return r;
}

JBStreamResult JBStream::VPrint(const char* format, va_list args) {
    if (!(GetCaps() & JB_STREAM_CAN_WRITE)) return {JB_STREAM_ERROR, 0};
    if (!format) return {JB_STREAM_OK, 0};

    char stackBuffer[1024];
    char* text = stackBuffer;
    char* heap = nullptr;
    size_t size = sizeof(stackBuffer);
    long len;
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        len = vsnprintf(text, size, format, copy);
        va_end(copy);
        size_t next;
        if (len < 0 || size_t(len) == size || size_t(len) == size - 1) {
            if (len < 0 && size >= kPrintGiveUpSize) {
                jb_free(heap);
                return {JB_STREAM_ERROR, 0};
            }
            next = size * 2;
        } else if (size_t(len) > size) {
            next = size_t(len) + 2;
        } else {
            break;
        }
        char* grown = static_cast<char*>(heap ? jb_realloc(heap, next) : jb_malloc(next));
        if (!grown) {
            jb_free(heap);
            return {JB_STREAM_OUT_OF_MEMORY, 0};
        }
        heap = text = grown;
        size = next;
    }

    JBStreamResult r{JB_STREAM_OK, 0};
    if (len > 0) r = WriteBytes(text, uint64_t(len));
    jb_free(heap);
    return {JB_STREAM_OK, r.size};
}

// ---------------------------------------------------------------------------
// Strings and booleans

JBStringResult JBStream::ReadString(uint64_t size) {
    JBStringResult result{JB_STREAM_OK, std::string()};
    // Read in pieces rather than one block of size + 1 bytes: the same bytes
    // are consumed, but a huge size asked for by a caller cannot demand a
    // huge allocation from a short stream.
    uint64_t done = 0;
    char piece[1024];
    while (done < size) {
        const uint64_t want = Min(sizeof(piece), size - done);
        const uint64_t got = Min(ReadBytes(piece, want).size, want);
        result.text.append(piece, size_t(got));
        done += got;
        if (got < want) break;
    }
    const size_t zero = result.text.find('\0');
    if (zero != std::string::npos) result.text.resize(zero);
    return result;
}

JBBoolResult JBStream::ReadBoolean(bool defaultValue) {
    unsigned char byte = 0;
    if (ReadBytes(&byte, 1).size == 1) return {JB_STREAM_OK, byte != 0};
    return {JB_STREAM_ERROR, defaultValue};
}

JBStreamResult JBStream::WriteBoolean(bool value) {
    const unsigned char byte = value ? 1 : 0;
    return WriteBytes(&byte, 1);
}

// ---------------------------------------------------------------------------
// Stream copies

JBStreamResult JBStream::WriteStream(JBStream& source) {
    if (!(source.GetCaps() & JB_STREAM_CAN_READ) || !(GetCaps() & JB_STREAM_CAN_WRITE)) return {JB_STREAM_ERROR, 0};
    unsigned char block[kCopyBlock];
    uint64_t total = 0;
    for (;;) {
        const uint64_t got = Min(source.ReadBytes(block, kCopyBlock).size, kCopyBlock);
        const uint64_t put = got ? WriteBytes(block, got).size : 0;
        total += put;
        if (put < got || got < kCopyBlock) break;
    }
    return {JB_STREAM_OK, total};
}

JBStreamResult JBStream::WriteStream(JBStream& source, uint64_t size) {
    if (!(source.GetCaps() & JB_STREAM_CAN_READ) || !(GetCaps() & JB_STREAM_CAN_WRITE)) return {JB_STREAM_ERROR, 0};
    if (&source == this) {
        // The cursor moves forward by `size` (as far as the stream allows);
        // a 64-bit move, so a large size cannot wrap into a backward seek.
        const uint64_t before = GetCursor();
        const uint64_t target = size > ~uint64_t(0) - before ? ~uint64_t(0) : before + size;
        if (GetCaps() & JB_STREAM_CAN_SEEK) jbstream::MoveTo(*this, target);
        const uint64_t after = GetCursor();
        return {JB_STREAM_OK, after > before ? after - before : 0};
    }
    unsigned char block[kCopyBlock];
    uint64_t total = 0;
    for (;;) {
        const uint64_t want = Min(kCopyBlock, size - total);
        if (want == 0) break;
        const uint64_t got = Min(source.ReadBytes(block, want).size, want);
        const uint64_t put = got ? WriteBytes(block, got).size : 0;
        total += put;
        // A destination that stops taking bytes ends the copy: reading on
        // would consume source bytes that are never written.
        if (put < got || got != kCopyBlock) break;
    }
    return {JB_STREAM_OK, total};
}

// ---------------------------------------------------------------------------
// Collapse

JBStreamResult JBStream::Collapse(JBStream& source, uint64_t clipBase, uint64_t clipSize, uint64_t chunkSize,
                                  uint64_t size, bool invert) {
    // Clamp the window to the chunk.
    if (clipBase >= chunkSize) return WriteStream(source, size);
    if (clipSize > chunkSize - clipBase) clipSize = chunkSize - clipBase;
    if (clipSize == 0) return WriteStream(source, size);

    // The chunk's buffer grows with the bytes that arrive, not with the
    // chunk size asked for: a chunk of 4 GiB over a short source takes the
    // memory of its bytes only.
    unsigned char stackBuffer[1024];
    unsigned char* buffer = stackBuffer;
    unsigned char* heap = nullptr;
    uint64_t capacity = sizeof(stackBuffer);

    const bool sourceSeeks = (source.GetCaps() & JB_STREAM_CAN_SEEK) != 0;
    const bool selfSeeks = (GetCaps() & JB_STREAM_CAN_SEEK) != 0;
    const uint64_t start = GetCursor();
    uint64_t readPos = source.GetCursor();
    uint64_t writePos = start;
    uint64_t readTotal = 0;
    const uint64_t windowEnd = clipBase + clipSize;

    for (;;) {
        // Positions are restored with 64-bit moves: a wrapped 32-bit seek
        // past 2 GiB would read or write in the wrong place.
        if (sourceSeeks) jbstream::MoveTo(source, readPos);
        const uint64_t want = Min(chunkSize, size - readTotal);
        uint64_t got = 0;
        bool outOfMemory = false;
        while (got < want) {
            if (got == capacity) {
                const uint64_t grown = Min(want, capacity * 2);
                auto* bigger =
                    static_cast<unsigned char*>(heap ? jb_realloc(heap, size_t(grown)) : jb_malloc(size_t(grown)));
                if (!bigger) {
                    outOfMemory = true;
                    break;
                }
                if (!heap) memcpy(bigger, stackBuffer, size_t(got));
                heap = buffer = bigger;
                capacity = grown;
            }
            const uint64_t piece = Min(want, capacity) - got;
            const uint64_t n = Min(source.ReadBytes(buffer + got, piece).size, piece);
            got += n;
            if (n < piece) break;
        }
        if (outOfMemory) {
            jb_free(heap);
            return {JB_STREAM_OUT_OF_MEMORY, writePos - start};
        }
        readPos += got;
        readTotal += got;

        uint64_t keep;
        if (!invert) {
            keep = Min(got, clipBase);
            if (got > windowEnd) {
                memmove(buffer + keep, buffer + windowEnd, size_t(got - windowEnd));
                keep += got - windowEnd;
            }
        } else {
            keep = got > clipBase ? Min(got - clipBase, clipSize) : 0;
            if (keep) memmove(buffer, buffer + clipBase, size_t(keep));
        }

        if (keep == 0) break;
        if (selfSeeks) jbstream::MoveTo(*this, writePos);
        const uint64_t put = WriteBytes(buffer, keep).size;
        writePos += put;
        if (put < keep) break;
        if (got != chunkSize) break;
    }

    jb_free(heap);
    // An in-place collapse moved the cursor for its last read: it belongs
    // after the last byte written, and the count is what was written.
    if (selfSeeks && GetCursor() != writePos) jbstream::MoveTo(*this, writePos);
    return {JB_STREAM_OK, writePos - start};
}
