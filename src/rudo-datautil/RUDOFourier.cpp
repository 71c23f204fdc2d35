/*
 * Reads a run of samples from one stream, multiplies them by a window, runs a forward or inverse
 * KISS FFT and writes the result to another stream as raw values, amplitudes, or means over bands
 * or octaves. Init sets the size and direction, and SetOutputType derives the band counts from
 * that size, so they are called in that order before Transform. The FFT configuration and the
 * window table are kept between transforms and rebuilt when what they depend on changes. The
 * frequency helpers use the same size, sample rate and octave layout.
 */
#include "rudo-datautil/RUDOFourier.h"

#include <kiss_fft.h>
#include <kiss_fftr.h>

#include <cmath>
#include <vector>

#include "jb-stream/JBSample.h"
#include "jb-stream/JBStream.h"

RUDOFourier::~RUDOFourier() { FreeConfigurations(); }

// Null marks a configuration as not yet made; Transform then allocates it on demand.
void RUDOFourier::FreeConfigurations() {
    kiss_fft_free(mComplexConfig);
    kiss_fft_free(mRealConfig);
    mComplexConfig = nullptr;
    mRealConfig = nullptr;
}

// A configuration is tied to its size and direction, so the old ones cannot be kept. The band
// counts are left as they were: call SetOutputType again after a change of size.
void RUDOFourier::Init(uint64_t size, bool inverse) {
    FreeConfigurations();
    mSize = size;
    mInverse = inverse;
}

void RUDOFourier::SetOutputType(uint32_t type, uint64_t bands, uint32_t sampleRate, float minOctaveWidth) {
    mOutputType = type;
    mSampleRate = sampleRate;
    // A transform has size / 2 + 1 bins: more bands than that only split
    // bins into empty pieces.
    const uint64_t bins = mSize / 2 + 1;
    if (bands > bins) bands = bins;
    if (type != OUTPUT_OCTAVES) {
        mBands = bands;
        mOctaves = 0;
        mBandsPerOctave = 0;
        return;
    }
    // Counts how often a quarter of the sample rate can be halved before it falls below the width
    // of one bin, or minOctaveWidth if that is larger. At 44100 Hz and size 1024 the bin width is
    // 43.07 Hz and f starts at 11025, 256 times as much, so nine halvings give 10 octaves.
    mOctaves = 1;
    float f = sampleRate * 0.5f * 0.5f;
    float g = static_cast<float>(sampleRate) / static_cast<float>(mSize);
    if (minOctaveWidth > g || std::isnan(g)) g = minOctaveWidth;
    // Without a positive width the halving would never pass it.
    while (g > 0 && f >= g) {
        f *= 0.5f;
        ++mOctaves;
    }
    // At least one band, since the octave widths are divided by this count. With 3 bands and 10
    // octaves mBands is 30.
    mBandsPerOctave = bands ? bands : 1;
    mBands = mBandsPerOctave * mOctaves;
}

float RUDOFourier::DefaultWindowParameter(uint32_t kind) {
    if (kind == BLACKMAN) return 0.16f;
    if (kind == GAUSS) return 0.25f;
    return 0;
}

// n runs from 0 to size - 1. Only BARTLETT, BLACKMAN and GAUSS read the parameter. Apart from
// BARTLETT, the shaped windows divide by size - 1, so size must be at least 2.
float RUDOFourier::Window(uint32_t kind, double n, uint64_t size, float parameter) {
    const double N = static_cast<double>(size), a = parameter, M = N - 1;
    const double pi = 3.14159265358979323846;
    switch (kind) {
        case BARTLETT: return static_cast<float>(1 - std::fabs((n - (N - 2) / 2) / ((N + a) / 2)));
        case BARTLETT_HANN:
            return static_cast<float>(0.62 - 0.48 * std::fabs(n / M - 0.5) - 0.38 * std::cos(2 * pi * n / M));
        case BLACKMAN:
            return static_cast<float>((1 - a) / 2 - 0.5 * std::cos(2 * pi * n / M) +
                                      (a / 2) * std::cos(4 * pi * n / M));
        case COSINE: return static_cast<float>(std::cos(pi * n / M - pi / 2));
        case GAUSS: {
            // The parameter is the deviation as a share of half the window, and must not be 0.
            // With 0.25 the ends lie at q = -4 and 4, where the value is exp(-8), about 0.0003.
            const double q = (n - M / 2) / (a * M / 2);
            return static_cast<float>(std::exp(-0.5 * q * q));
        }
        case HAMMING: return static_cast<float>(0.54 - 0.46 * std::cos(2 * pi * n / M));
        case HANN: return static_cast<float>(0.5 * (1 - std::cos(2 * pi * n / M)));
        case LANCZOS: {
            const double x = pi * (2 * n / M - 1);
            // The middle of an odd-sized window gives x = 0, where the quotient would be 0 / 0;
            // its limit is 1.
            return x == 0 ? 1.0f : static_cast<float>(std::sin(x) / x);
        }
        case WELCH: {
            const double q = (n - M / 2) / (M / 2);
            return static_cast<float>(1 - q * q);
        }
        default: return 1;
    }
}

int32_t RUDOFourier::GetFastSize(int32_t n) {
    // The library's search never ends below 1, and would pass the largest
    // integer near the top of the range.
    if (n < 1) return 1;
    if (n <= (1 << 30)) return kiss_fft_next_fast_size(n);
    // Looks for the next number with no prime factor but 2, 3 and 5. The 64-bit counter can pass
    // INT32_MAX, and the search ends at 2^31 at the latest, which is returned as INT32_MAX.
    for (int64_t m = n;; ++m) {
        int64_t r = m;
        for (int64_t p : {2, 3, 5})
            while (r % p == 0) r /= p;
        if (r == 1) return m > INT32_MAX ? INT32_MAX : static_cast<int32_t>(m);
    }
}

// Rounds to the nearest bin; h is half a bin width, and frequencies within h of either end go to
// the first or last bin. At 44100 Hz and size 1024, 440 Hz gives 10.2 and so bin 10.
uint64_t RUDOFourier::GetBinForFrequency(float frequency) const {
    const float N = static_cast<float>(mSize);
    const float h = (2.0f / N) * (mSampleRate * 0.5f) * 0.5f;
    const float S = static_cast<float>(mSampleRate / 2);
    if (frequency < h) return 0;
    if (frequency > S - h) return mSize / 2;
    return static_cast<uint64_t>(std::floor(frequency / static_cast<float>(mSampleRate) * N + 0.5f));
}

// Each octave ends at twice the frequency where it starts, and the last ends at half the sample
// rate. Octave 0 starts at 0 instead, which makes it as wide as octave 1: with 10 octaves at 44100
// Hz both are 43.07 Hz wide.
float RUDOFourier::GetWidthOfOctave(int64_t octave) const {
    const float nyquist = static_cast<float>(mSampleRate / 2);
    const double O = static_cast<double>(mOctaves), o = static_cast<double>(octave);
    const float lo = octave == 0 ? 0.0f : static_cast<float>(nyquist / std::pow(2.0, O - o));
    return static_cast<float>(nyquist / std::pow(2.0, O - o - 1)) - lo;
}

float RUDOFourier::GetWidthOfBand(int64_t band) const {
    if (mOutputType == OUTPUT_OCTAVES) {
        if (!mBandsPerOctave) return 0;
        // Bands are numbered through all octaves: with 3 per octave, band 7 lies in octave 2.
        return GetWidthOfOctave(band / static_cast<int64_t>(mBandsPerOctave)) / static_cast<float>(mBandsPerOctave);
    }
    return (2.0f / static_cast<float>(mSize)) * (mSampleRate * 0.5f) / static_cast<float>(mBands);
}

float RUDOFourier::GetFrequencyForIndex(double index) const {
    return static_cast<float>(mSampleRate) * static_cast<float>(index) / static_cast<float>(mSize);
}

float RUDOFourier::GetWidth() const { return (2.0f / static_cast<float>(mSize)) * (mSampleRate * 0.5f); }

// The pointer holds until a call with another size, kind or parameter rebuilds the table.
const float* RUDOFourier::WindowValues(uint64_t size) {
    if (mWindowCache.size() != size || mWindowCacheKind != mWindowKind || mWindowCacheParameter != mWindowParameter) {
        mWindowCache.resize(size);
        for (uint64_t i = 0; i < size; ++i)
            mWindowCache[i] = Window(mWindowKind, static_cast<double>(i), size, mWindowParameter);
        mWindowCacheKind = mWindowKind;
        mWindowCacheParameter = mWindowParameter;
    }
    return mWindowCache.data();
}

namespace {

// One input value: a sample read as float, 0 when it cannot be read.
float FourierReadValue(JBStream& input, uint32_t format) {
    float buffer[2] = {0, 0};
    if (input.ReadSample(format, buffer, JB_SAMPLE_FLOAT) == 0) return 0;
    return buffer[0];
}

// Collects the output values; floats go out in one write at the end, other
// formats one sample at a time as they come.
class FourierOutput {
public:
    FourierOutput(JBStream& output, uint32_t format) : mOutput(output), mFormat(format) {}
    // Runs as Transform returns, after the band means have been added, so output must still be
    // alive then.
    ~FourierOutput() {
        if (!mPending.empty()) mOutput.WriteBytes(mPending.data(), mPending.size() * sizeof(float));
    }
    void Write(float value) {
        if (mFormat == JB_SAMPLE_FLOAT) mPending.push_back(value);
        else mOutput.WriteSample(mFormat, &value, JB_SAMPLE_FLOAT);
    }

private:
    JBStream& mOutput;
    uint32_t mFormat;
    std::vector<float> mPending;
};

}  // namespace

void RUDOFourier::Transform(JBStream& input, uint32_t inputFormat, bool complexInput, JBStream& output,
                            uint32_t outputFormat, uint32_t stride, uint32_t average) {
    const uint64_t N = mSize;
    if (N < 2) return;
    enum { COMPLEX, REAL, COMPLEX_INVERSE, REAL_INVERSE } kind;
    if (!mInverse) {
        kind = complexInput ? COMPLEX : REAL;
    } else {
        // Only these two output types need the imaginary part of an inverse transform; the others
        // take the real one, which reads just half a spectrum.
        kind = mOutputType == OUTPUT_COMPLEX || mOutputType == OUTPUT_IMAGINARY ? COMPLEX_INVERSE : REAL_INVERSE;
    }
    const bool complexTransform = kind == COMPLEX || kind == COMPLEX_INVERSE;
    if (complexTransform) {
        // One configuration is kept at a time: switching between complex and real frees the other.
        if (!mComplexConfig) {
            FreeConfigurations();
            mComplexConfig = kiss_fft_alloc(static_cast<int>(N), mInverse ? 1 : 0, nullptr, nullptr);
        }
        if (!mComplexConfig) return;
    } else {
        if (!mRealConfig) {
            FreeConfigurations();
            mRealConfig = kiss_fftr_alloc(static_cast<int>(N), mInverse ? 1 : 0, nullptr, nullptr);
        }
        if (!mRealConfig) return;  // an odd size: the library has said why
    }

    const bool transformInputComplex = kind != REAL;
    std::vector<kiss_fft_cpx> cin, cout;
    std::vector<float> rin, rout;
    if (transformInputComplex) cin.assign(N, kiss_fft_cpx{0, 0});
    else rin.assign(N, 0.0f);

    // Bytes from one item to the next; a complex item is two samples. Real floats with a stride of
    // 2 give 8.
    const uint64_t step = static_cast<uint64_t>(stride) * JBSample::GetSize(inputFormat) * (complexInput ? 2 : 1);
    // The real inverse uses N / 2 + 1 bins, and the input is read one item further unless N is 2.
    // Entries of cin that are not read stay 0.
    const uint64_t count = kind == REAL_INVERSE ? std::min<uint64_t>(N / 2 + 2, N) : N;
    const bool canSeek = (input.GetCaps() & JB_STREAM_CAN_SEEK) != 0;
    const float* window = WindowValues(N);
    // Contiguous floats that are all there come in one read: the values and
    // the cursor end up as the sample-by-sample walk leaves them.
    uint64_t i = 0;
    const uint64_t perItem = complexInput ? 2 : 1;
    const uint64_t start = input.GetCursor(), length = input.GetLength();
    // step equals the item size only for a stride of 1. length >= start is tested first because
    // the unsigned subtraction would otherwise wrap. For 1024 real floats, 4096 bytes must remain.
    if (inputFormat == JB_SAMPLE_FLOAT && average <= 1 && step == perItem * 4 && length != JB_STREAM_UNKNOWN_LENGTH &&
        length >= start && length - start >= count * step) {
        std::vector<float> block(count * perItem);
        if (input.ReadBytes(block.data(), block.size() * 4).size == block.size() * 4) {
            for (; i < count; ++i) {
                const float re = block[i * perItem], im = complexInput ? block[i * perItem + 1] : 0.0f;
                if (transformInputComplex) {
                    cin[i].r = window[i] * re;
                    cin[i].i = window[i] * im;
                } else {
                    rin[i] = window[i] * re;
                }
            }
        } else if (canSeek) {
            // After a short read i is still 0, so the loop below starts again from the first item.
            input.SetCursor(start);
        }
    }
    for (; i < count; ++i) {
        const uint64_t p = input.GetCursor();
        float re = 0, im = 0;
        if (average <= 1) {
            re = FourierReadValue(input, inputFormat);
            if (complexInput) im = FourierReadValue(input, inputFormat);
        } else {
            const float k = 1.0f / static_cast<float>(average);
            for (uint32_t j = 0; j < average; ++j) {
                re += FourierReadValue(input, inputFormat) * k;
                if (complexInput) im += FourierReadValue(input, inputFormat) * k;
            }
        }
        const float w = window[i];
        if (transformInputComplex) {
            cin[i].r = w * re;
            cin[i].i = w * im;
        } else {
            rin[i] = w * re;
        }
        // Samples read for the average do not change the spacing: the next item starts at p +
        // step. With a stride of 2 and an average of 2, real floats are read in pairs, the cursor
        // is already there and no seek is needed.
        if (input.GetCursor() != p + step && canSeek) input.SetCursor(p + step);
    }

    // KISS FFT does not scale its results: a forward transform followed by an inverse one gives N
    // times the input.
    switch (kind) {
        case COMPLEX:
        case COMPLEX_INVERSE:
            cout.assign(N, kiss_fft_cpx{0, 0});
            kiss_fft(mComplexConfig, cin.data(), cout.data());
            break;
        case REAL:
            cout.assign(N / 2 + 1, kiss_fft_cpx{0, 0});
            kiss_fftr(mRealConfig, rin.data(), cout.data());
            break;
        case REAL_INVERSE:
            rout.assign(N, 0.0f);
            kiss_fftri(mRealConfig, cin.data(), rout.data());
            break;
    }

    const bool grouped = mOutputType == OUTPUT_AVERAGE || mOutputType == OUTPUT_OCTAVES;
    FourierOutput sink(output, outputFormat);
    std::vector<float> amplitudes;
    if (grouped) amplitudes.assign(N, 0.0f);
    const uint64_t half = N / 2;
    for (uint64_t i = 0; i < N; ++i) {
        float re, im;
        if (kind == REAL) {
            // The real transform yields only N / 2 + 1 bins, so the upper half reads them
            // backwards to fill N outputs. For N = 8, i = 4 to 7 take bins 4, 3, 2 and 1.
            const kiss_fft_cpx& bin = cout[i < half ? i : half - (i % half)];
            re = bin.r;
            im = bin.i;
        } else if (kind == REAL_INVERSE) {
            re = rout[i];
            im = 0;
        } else {
            re = cout[i].r;
            im = cout[i].i;
        }
        const float amplitude = kind == REAL_INVERSE ? std::fabs(re) : std::sqrt(re * re + im * im);
        switch (mOutputType) {
            case OUTPUT_COMPLEX:
                sink.Write(re);
                sink.Write(im);
                break;
            case OUTPUT_REAL: sink.Write(re); break;
            case OUTPUT_IMAGINARY: sink.Write(im); break;
            case OUTPUT_AMPLITUDE: sink.Write(amplitude); break;
            default:
                if (grouped) amplitudes[i] = amplitude;
                break;
        }
    }

    if (mOutputType == OUTPUT_AVERAGE) {
        // The division drops the remainder: 8 amplitudes in 3 bands give k = 2, and the last two
        // belong to no band.
        const uint64_t k = mBands ? N / mBands : 0;
        for (uint64_t j = 0; j < mBands; ++j) {
            float sum = 0;
            if (k) {
                const float scale = 1.0f / static_cast<float>(k);
                for (uint64_t b = j * k; b < j * k + k; ++b) sum += amplitudes[b] * scale;
            }
            sink.Write(sum);
        }
    } else if (mOutputType == OUTPUT_OCTAVES) {
        const float nyquist = static_cast<float>(mSampleRate / 2);
        const double O = static_cast<double>(mOctaves);
        for (uint64_t o = 0; o < mOctaves; ++o) {
            float lo = o == 0 ? 0.0f : static_cast<float>(nyquist / std::pow(2.0, O - o));
            const float hi = static_cast<float>(nyquist / std::pow(2.0, O - o - 1));
            const float width = (hi - lo) / static_cast<float>(mBandsPerOctave);
            for (uint64_t b = 0; b < mBandsPerOctave; ++b) {
                // Both end bins are included, so a band narrower than a bin still gets a value and
                // neighbours can share a bin. At 44100 Hz, size 1024 and one band per octave,
                // octave 0 averages bins 0 and 1, and octave 1 bins 1 and 2.
                const uint64_t first = GetBinForFrequency(lo);
                lo += width;
                const uint64_t last = GetBinForFrequency(lo);
                float mean = 0;
                if (last >= first) {
                    const float scale = 1.0f / static_cast<float>(last - first + 1);
                    for (uint64_t bin = first; bin <= last && bin < N; ++bin) mean += amplitudes[bin] * scale;
                }
                sink.Write(mean);
            }
        }
    }
}
