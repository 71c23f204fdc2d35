// Sample formats of audio-like data in streams, and conversion between any
// two of them through a normalised 32-bit float. Integers are little-endian.
// The stream operations are JBStream::ReadSample, WriteSample and
// SampleAverage.
#pragma once

#include <cstdint>

enum : uint32_t {
    JB_SAMPLE_S8 = 0,     // s / 127
    JB_SAMPLE_U8 = 1,     // u / 127 - 1
    JB_SAMPLE_S16 = 2,    // s / 32767
    JB_SAMPLE_U16 = 3,    // u / 32767 - 1
    JB_SAMPLE_S32 = 4,    // s * 2^-31
    JB_SAMPLE_U32 = 5,    // u * 2^-31 - 1
    JB_SAMPLE_FLOAT = 6,  // the value
};

struct JBSample {
    // Size in bytes of one sample of `kind`; 0 for an unknown kind.
    static uint32_t GetSize(uint32_t kind);
    // Converts one sample; returns the bytes written to `destination`.
    static uint32_t Convert(uint32_t sourceKind, const void* source, uint32_t destinationKind, void* destination);
    // One sample as a float (0 for an unknown kind).
    static float ToFloat(uint32_t kind, const void* source);
    // Writes a float as `kind`; returns the bytes written (0 for an unknown kind).
    static uint32_t FromFloat(float value, uint32_t kind, void* destination);
};
