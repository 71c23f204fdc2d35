// RUDOFourier: a windowed FFT over samples read from one stream, written in
// one of six output forms to another (complex bins, real or imaginary parts,
// amplitudes, amplitudes averaged into bands or grouped into octaves). The
// transforms are the complex and real FFTs of the KISS FFT library; this
// class gathers the samples, applies the window and shapes the output.
//
// Two inputs that would never end are bounded: "getFastSize" of a size
// below 1 answers 1, and the octave count stops at 1 when the sample rate
// gives no positive octave width.
#pragma once

#include <cstdint>
#include <vector>

#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class JBStream;
struct kiss_fft_state;
struct kiss_fftr_state;

class RUDOFourier : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOFourier)
    RUDOFourier() { JB_RTTI_INIT(RUDOLuaObject); }
    ~RUDOFourier() override;

    enum Output : uint32_t {
        OUTPUT_COMPLEX = 0,
        OUTPUT_REAL = 1,
        OUTPUT_IMAGINARY = 2,
        OUTPUT_AMPLITUDE = 3,
        OUTPUT_AVERAGE = 4,
        OUTPUT_OCTAVES = 5
    };
    enum Window : uint32_t {
        BARTLETT = 0,
        BARTLETT_HANN = 1,
        BLACKMAN = 2,
        COSINE = 3,
        GAUSS = 4,
        HAMMING = 5,
        HANN = 6,
        LANCZOS = 7,
        RECTANGULAR = 8,
        WELCH = 9
    };

    // Sizes a transform may have: its configuration and buffers take about
    // 8 bytes a sample each (128 MiB apiece at this size).
    static constexpr uint32_t kMaxSize = 1u << 24;
    void Init(uint64_t size, bool inverse);
    void SetOutputType(uint32_t type, uint64_t bands, uint32_t sampleRate, float minOctaveWidth);
    void SetWindowFunction(uint32_t kind, float parameter) {
        mWindowKind = kind;
        mWindowParameter = parameter;
    }
    void Transform(JBStream& input, uint32_t inputFormat, bool complexInput, JBStream& output, uint32_t outputFormat,
                   uint32_t stride, uint32_t average);

    static float Window(uint32_t kind, double n, uint64_t size, float parameter);
    static float DefaultWindowParameter(uint32_t kind);
    static int32_t GetFastSize(int32_t n);

    uint64_t GetBinForFrequency(float frequency) const;
    float GetWidthOfOctave(int64_t octave) const;
    float GetWidthOfBand(int64_t band) const;
    float GetFrequencyForIndex(double index) const;  // 0-based
    float GetWidth() const;
    uint64_t CountBands() const { return mBands; }
    uint64_t CountOctaves() const { return mOctaves; }
    uint64_t GetSize() const { return mSize; }

private:
    void FreeConfigurations();

    uint64_t mSize = 0;
    bool mInverse = false;
    kiss_fft_state* mComplexConfig = nullptr;
    kiss_fftr_state* mRealConfig = nullptr;
    uint32_t mSampleRate = 44100;
    uint32_t mOutputType = OUTPUT_COMPLEX;
    uint64_t mBands = 0;
    uint64_t mOctaves = 0;
    uint64_t mBandsPerOctave = 0;
    uint32_t mWindowKind = RECTANGULAR;
    float mWindowParameter = 0;

    // The window's values for the last size: they depend on nothing else.
    const float* WindowValues(uint64_t size);
    std::vector<float> mWindowCache;
    uint32_t mWindowCacheKind = ~0u;
    float mWindowCacheParameter = 0;
};
