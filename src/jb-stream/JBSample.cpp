// Sample formats and the sample operations of JBStream.
#include "jb-stream/JBSample.h"

#include <cmath>
#include <cstring>

#include "jb-stream/JBStream.h"

namespace {

// Truncation toward zero that stays defined for values outside the integer
// range (those results are unspecified; they saturate at the int64 range and
// NaN gives 0).
int64_t Truncate(float x) {
    // NaN fails both comparisons below, so it needs its own test before the cast.
    if (std::isnan(x)) return 0;
    // As a float this limit is exactly 2^63, one past INT64_MAX, hence >=; every float below it
    // fits.
    if (x >= 9.2233720368547758e18f) return INT64_MAX;
    if (x <= -9.2233720368547758e18f) return INT64_MIN;
    return int64_t(x);
}

// Copying the bytes lets samples sit at unaligned addresses in a plain byte buffer, which a
// pointer cast would not allow.
template <class T>
T Load(const void* p) {
    T v;
    memcpy(&v, p, sizeof(T));
    return v;
}

template <class T>
void Store(void* p, T v) {
    memcpy(p, &v, sizeof(T));
}

constexpr float kTwoPow31 = 2147483648.0f;
constexpr float kTwoPowMinus31 = 1.0f / 2147483648.0f;

}  // namespace

uint32_t JBSample::GetSize(uint32_t kind) {
    switch (kind) {
        case JB_SAMPLE_S8:
        case JB_SAMPLE_U8: return 1;
        case JB_SAMPLE_S16:
        case JB_SAMPLE_U16: return 2;
        case JB_SAMPLE_S32:
        case JB_SAMPLE_U32:
        case JB_SAMPLE_FLOAT: return 4;
        default: return 0;
    }
}

float JBSample::ToFloat(uint32_t kind, const void* source) {
    switch (kind) {
        case JB_SAMPLE_S8: return float(Load<int8_t>(source)) / 127.0f;
        // Unsigned kinds are centred: 0 gives -1, 127 gives 0 and 254 gives 1, so 255 lies
        // slightly above 1.
        case JB_SAMPLE_U8: return float(Load<uint8_t>(source)) / 127.0f - 1.0f;
        case JB_SAMPLE_S16: return float(Load<int16_t>(source)) / 32767.0f;
        case JB_SAMPLE_U16: return float(Load<uint16_t>(source)) / 32767.0f - 1.0f;
        case JB_SAMPLE_S32: return float(Load<int32_t>(source)) * kTwoPowMinus31;
        case JB_SAMPLE_U32: return float(Load<uint32_t>(source)) * kTwoPowMinus31 - 1.0f;
        case JB_SAMPLE_FLOAT: return Load<float>(source);
        default: return 0.0f;
    }
}

uint32_t JBSample::FromFloat(float x, uint32_t kind, void* destination) {
    switch (kind) {
        // Signed kinds are stored through the unsigned type of the same width, which keeps the low
        // bits: -0.5 * 127 = -63.5 truncates to -63 and is stored as 193, the two's complement
        // byte of -63.
        case JB_SAMPLE_S8: Store(destination, uint8_t(Truncate(x * 127.0f))); return 1;
        case JB_SAMPLE_U8: Store(destination, uint8_t(Truncate((x + 1.0f) * 127.0f))); return 1;
        case JB_SAMPLE_S16: Store(destination, uint16_t(Truncate(x * 32767.0f))); return 2;
        case JB_SAMPLE_U16: Store(destination, uint16_t(Truncate((x + 1.0f) * 32767.0f))); return 2;
        case JB_SAMPLE_S32: Store(destination, uint32_t(Truncate(x * kTwoPow31))); return 4;
        case JB_SAMPLE_U32: Store(destination, uint32_t(Truncate((x + 1.0f) * kTwoPow31))); return 4;
        case JB_SAMPLE_FLOAT: Store(destination, x); return 4;
        default: return 0;
    }
}

uint32_t JBSample::Convert(uint32_t sourceKind, const void* source, uint32_t destinationKind, void* destination) {
    // Equal kinds are copied bit for bit, since the way through a float would round 32-bit
    // integers to 24 significant bits. An unknown kind has size 0 and copies nothing.
    if (sourceKind == destinationKind) {
        const uint32_t size = GetSize(sourceKind);
        memmove(destination, source, size);
        return size;
    }
    // An unknown source kind becomes 0.0 and is still written in the destination format.
    return FromFloat(ToFloat(sourceKind, source), destinationKind, destination);
}

// ---------------------------------------------------------------------------
// Stream operations

uint64_t JBStream::ReadSample(uint32_t kind, void* buffer, uint32_t bufferKind) {
    const uint32_t size = JBSample::GetSize(kind);
    if (size == 0) return 0;
    // The buffer first takes the raw sample and then the converted one, so it must hold the larger
    // of the two: 4 bytes for an S32 read as S8.
    const uint64_t got = ReadBytes(buffer, size).size;
    if (got >= 1) {
        // The raw bytes move to scratch because the conversion overwrites the buffer. Bytes the
        // stream did not deliver count as 0: an S16 cut after the byte 0x34 reads as 52 / 32767.
        unsigned char scratch[4] = {0, 0, 0, 0};
        memcpy(scratch, buffer, size_t(got < size ? got : size));
        JBSample::Convert(kind, scratch, bufferKind, buffer);
    }
    // This counts bytes taken from the stream, not the size of the converted sample.
    return got;
}

uint64_t JBStream::WriteSample(uint32_t streamKind, const void* source, uint32_t sourceKind) {
    if (streamKind == sourceKind) return WriteBytes(source, JBSample::GetSize(streamKind)).size;
    unsigned char scratch[4] = {0, 0, 0, 0};
    const uint32_t size = JBSample::Convert(sourceKind, source, streamKind, scratch);
    // An unknown stream kind converts to no bytes, so nothing is written.
    if (size == 0) return 0;
    return WriteBytes(scratch, size).size;
}

float JBStream::SampleAverage(uint32_t kind, uint64_t count) {
    if (count == 0) return 0.0f;
    const float n = float(count);
    float sum = 0.0f;
    for (uint64_t i = 0; i < count; ++i) {
        // A sample the stream cannot supply contributes 0, and so would every
        // one after it: stop there instead of asking an empty stream on.
        float sample = 0.0f;
        unsigned char buffer[4] = {0, 0, 0, 0};
        if (ReadSample(kind, buffer, JB_SAMPLE_FLOAT) == 0) break;
        memcpy(&sample, buffer, sizeof(sample));
        // Each sample is divided by the full count, so an early end lowers the result: two samples
        // of 0.5 with a count of 4 give 0.25.
        sum += sample / n;
    }
    return sum;
}
