// The script face of the Fourier analysis: the constants, the window
// function and the transform object's methods.
#include "rudo-data/RUDOStream.h"
#include "rudo-datautil/RUDOFourier.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// A window kind, then its parameter with the kind's default.
void FourierNextWindow(RUDOLuaCall& call, uint32_t& kind, float& parameter) {
    kind = call.Next<unsigned int>(RUDOFourier::RECTANGULAR);
    parameter = call.Next(RUDOFourier::DefaultWindowParameter(kind));
}

RUDOStream* FourierNextStream(RUDOLuaCall& call) {
    if (!call.IsType(call.Position(), LUA_TUSERDATA)) {
        call.Skip();
        return nullptr;
    }
    return call.NextObject<RUDOStream>(false);
}

// A 1-based script index as a 0-based one, kept inside the integers.
int64_t FourierIndex(double index) {
    if (!(index > -9.0e18 && index < 9.0e18)) return 0;
    return static_cast<int64_t>(index) - 1;
}

}  // namespace

/// local samples = RUDOByteStream.new()
/// samples:open(2048)                                              -- 1024 silent 16-bit samples
/// local bars = RUDOMemStream.new()
/// bars:open()
/// local fft = RUDOFourier.new()
/// fft:init(1024)                                                  -- 1024 samples a transform
/// fft:setOutputType(RUDOFourier.OUTPUT_OCTAVES, 3, 22050)         -- 3 bars an octave, samples at 22050 Hz
/// fft:transform(samples, RUDOFourier.SAMPLE_S16, false, bars, RUDOFourier.SAMPLE_FLOAT)   -- fft:countBands() floats
RUDO_LUA_FACE(RUDOFourier) {
    face.Constants({
        // --- sample formats ---
        /// Sample format for `transform`: signed 8-bit.
        {"SAMPLE_S8", 0},
        /// Sample format: unsigned 8-bit.
        {"SAMPLE_U8", 1},
        /// Sample format: signed 16-bit.
        {"SAMPLE_S16", 2},
        /// Sample format: unsigned 16-bit.
        {"SAMPLE_U16", 3},
        /// Sample format: signed 32-bit.
        {"SAMPLE_S32", 4},
        /// Sample format: unsigned 32-bit.
        {"SAMPLE_U32", 5},
        /// Sample format: 32-bit float (the default).
        {"SAMPLE_FLOAT", 6},
        // --- output types ---
        /// Output type: each bin as its real and imaginary part (the default).
        {"OUTPUT_COMPLEX", RUDOFourier::OUTPUT_COMPLEX},
        /// Output type: each bin's real part.
        {"OUTPUT_REAL", RUDOFourier::OUTPUT_REAL},
        /// Output type: each bin's imaginary part.
        {"OUTPUT_IMAGINARY", RUDOFourier::OUTPUT_IMAGINARY},
        /// Output type: each bin's amplitude.
        {"OUTPUT_AMPLITUDE", RUDOFourier::OUTPUT_AMPLITUDE},
        /// Output type: the amplitudes averaged into `bands` equal bands.
        {"OUTPUT_AVERAGE", RUDOFourier::OUTPUT_AVERAGE},
        /// Output type: the amplitudes averaged into octaves, each split into `bands` bands (a spectrum display's bars).
        {"OUTPUT_OCTAVES", RUDOFourier::OUTPUT_OCTAVES},
        // --- window functions ---
        /// Window function: triangular, zero at both ends.
        {"BARTLETT", RUDOFourier::BARTLETT},
        /// Window function: Bartlett and Hann blended.
        {"BARTLETT_HANN", RUDOFourier::BARTLETT_HANN},
        /// Window function: Blackman (its parameter alpha, 0.16 by default).
        {"BLACKMAN", RUDOFourier::BLACKMAN},
        /// Window function: a half sine.
        {"COSINE", RUDOFourier::COSINE},
        /// Window function: Gaussian (its parameter sigma, 0.25 by default).
        {"GAUSS", RUDOFourier::GAUSS},
        /// Window function: Hamming.
        {"HAMMING", RUDOFourier::HAMMING},
        /// Window function: Hann.
        {"HANN", RUDOFourier::HANN},
        /// Window function: Lanczos (a sinc).
        {"LANCZOS", RUDOFourier::LANCZOS},
        /// Window function: none, every sample weighs 1 (the default).
        {"RECTANGULAR", RUDOFourier::RECTANGULAR},
        /// Window function: Welch (a parabola).
        {"WELCH", RUDOFourier::WELCH},
    });
    face.Functions({
        /// (kind: number = RECTANGULAR, index: number [1-based] = 1, size: number = 0, parameter: number = the kind's default) -> weight: number
        /// Class function: the weight of sample `index` of `size` samples under a window function, to shape samples by hand.
        {"window", "NNN*",
         [](RUDOLuaCall& call) {
             const uint32_t kind = call.Next<unsigned int>(RUDOFourier::RECTANGULAR);
             const double index = call.Next(1.0);
             const uint64_t size = call.Next<unsigned long long>(0);
             const float parameter = call.Next(RUDOFourier::DefaultWindowParameter(kind));
             call.Return(RUDOFourier::Window(kind, index - 1, size, parameter));
         }},
    });
    face.Methods({
        /// (size: number = 0 [at most 16777216], inverse: boolean = false) -> nothing
        /// Sets the transform's size in samples (an even size for real input; `getFastSize` gives one that computes quickly) and whether it runs backwards (spectrum to samples). Set it up before `setOutputType` and `transform`; a size out of range is refused (reported, nothing changed).
        {"init", "U**",
         [](RUDOFourier& self, RUDOLuaCall& call) {
             uint32_t size;
             if (call.NextCount(size, RUDOFourier::kMaxSize, "size")) self.Init(size, call.Next(false));
         }},
        /// (type: number = OUTPUT_COMPLEX, bands: number = 1, sampleRate: number [Hz] = 44100, minOctaveWidth: number [Hz] = 0) -> nothing
        /// Says what `transform` writes: one of the OUTPUT_ constants, with the number of bands (per octave for OUTPUT_OCTAVES, at most size / 2 + 1) and the sample rate the frequencies are measured by. A band count or rate out of range is refused (reported, nothing changed).
        {"setOutputType", "U****",
         [](RUDOFourier& self, RUDOLuaCall& call) {
             const uint32_t type = call.Next<unsigned int>(0);
             uint32_t bands;
             int32_t rate;
             if (!call.NextCount(bands, UINT32_MAX, "bands", 1) || !call.NextInt(rate, 1, INT32_MAX, "rate", 44100))
                 return;
             self.SetOutputType(type, bands, static_cast<uint32_t>(rate), call.Next(0.0f));
         }},
        /// (kind: number = RECTANGULAR, parameter: number = the kind's default) -> nothing
        /// Sets the window function laid over the input samples before each transform.
        {"setWindowFunction", "U**",
         [](RUDOFourier& self, RUDOLuaCall& call) {
             uint32_t kind;
             float parameter;
             FourierNextWindow(call, kind, parameter);
             self.SetWindowFunction(kind, parameter);
         }},
        /// (input: RUDOStream, inputFormat: number = SAMPLE_FLOAT, complexInput: boolean = false, output: RUDOStream, outputFormat: number = SAMPLE_FLOAT, stride: number = 1, average: number = 1) -> nothing
        /// Reads `size` samples from the input stream's cursor (every stride-th one, `average` samples averaged into each; pairs when complexInput), transforms them and writes the output type's values to the output stream's cursor. Nothing happens without both streams or before `init` with a size of 2 at least.
        {"transform", "UUNBUN**",
         [](RUDOFourier& self, RUDOLuaCall& call) {
             RUDOStream* input = FourierNextStream(call);
             const uint32_t inputFormat = call.Next<unsigned int>(6);
             const bool complexInput = call.Next(false);
             RUDOStream* output = FourierNextStream(call);
             const uint32_t outputFormat = call.Next<unsigned int>(6);
             const uint32_t stride = call.Next<unsigned int>(1);
             const uint32_t average = call.Next<unsigned int>(1);
             if (!input || !output) return;
             self.Transform(*input, inputFormat, complexInput, *output, outputFormat, stride, average);
         }},
        /// () -> count: number
        /// How many values OUTPUT_AVERAGE or OUTPUT_OCTAVES writes per transform.
        {"countBands", "U",
         [](RUDOFourier& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.CountBands())); }},
        /// () -> count: number
        /// How many octaves OUTPUT_OCTAVES splits the spectrum into (0 for the other types).
        {"countOctaves", "U",
         [](RUDOFourier& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.CountOctaves())); }},
        /// (frequency: number [Hz]) -> bin: number [1-based]
        /// The output bin that holds this frequency at the sample rate of `setOutputType`; a frequency that is no finite number is refused (reported, nothing returned).
        {"getBinForFrequency", "U*",
         [](RUDOFourier& self, RUDOLuaCall& call) {
             float frequency;
             if (call.NextFinite(frequency, "frequency"))
                 call.Return(static_cast<double>(self.GetBinForFrequency(frequency) + 1));
         }},
        /// (n: number = 0) -> size: number
        /// Class-level helper: the smallest size from n up that the transform computes quickly (few prime factors).
        {"getFastSize", "U*",
         [](RUDOFourier& self, RUDOLuaCall& call) {
             const double n = call.Next(0.0);
             const int32_t v = !(n > -2147483648.0) ? INT32_MIN
                               : n >= 2147483647.0  ? INT32_MAX
                                                    : static_cast<int32_t>(n);
             call.Return(RUDOFourier::GetFastSize(v));
         }},
        /// (index: number [1-based] = 1) -> frequency: number [Hz]
        /// The centre frequency of an output bin (or band).
        {"getFrequencyForIndex", "U*",
         [](RUDOFourier& self, RUDOLuaCall& call) {
             const double index = call.Next(1.0);
             call.Return(self.GetFrequencyForIndex(index - 1));
         }},
        /// () -> width: number [Hz]
        /// How wide one output bin is: the sample rate over the size.
        {"getWidth", "U", [](RUDOFourier& self, RUDOLuaCall& call) { call.Return(self.GetWidth()); }},
        /// (band: number [1-based] = 1) -> width: number [Hz]
        /// How wide a band of OUTPUT_AVERAGE or OUTPUT_OCTAVES is.
        {"getWidthOfBand", "U*",
         [](RUDOFourier& self, RUDOLuaCall& call) { call.Return(self.GetWidthOfBand(FourierIndex(call.Next(1.0)))); }},
        /// (octave: number [1-based] = 1) -> width: number [Hz]
        /// How wide an octave of OUTPUT_OCTAVES is.
        {"getWidthOfOctave", "U*",
         [](RUDOFourier& self, RUDOLuaCall& call) {
             call.Return(self.GetWidthOfOctave(FourierIndex(call.Next(1.0))));
         }},
    });
}
