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

RUDO_LUA_FACE(RUDOFourier) {
    face.Constants({
        {"SAMPLE_S8", 0},
        {"SAMPLE_U8", 1},
        {"SAMPLE_S16", 2},
        {"SAMPLE_U16", 3},
        {"SAMPLE_S32", 4},
        {"SAMPLE_U32", 5},
        {"SAMPLE_FLOAT", 6},
        {"OUTPUT_COMPLEX", RUDOFourier::OUTPUT_COMPLEX},
        {"OUTPUT_REAL", RUDOFourier::OUTPUT_REAL},
        {"OUTPUT_IMAGINARY", RUDOFourier::OUTPUT_IMAGINARY},
        {"OUTPUT_AMPLITUDE", RUDOFourier::OUTPUT_AMPLITUDE},
        {"OUTPUT_AVERAGE", RUDOFourier::OUTPUT_AVERAGE},
        {"OUTPUT_OCTAVES", RUDOFourier::OUTPUT_OCTAVES},
        {"BARTLETT", RUDOFourier::BARTLETT},
        {"BARTLETT_HANN", RUDOFourier::BARTLETT_HANN},
        {"BLACKMAN", RUDOFourier::BLACKMAN},
        {"COSINE", RUDOFourier::COSINE},
        {"GAUSS", RUDOFourier::GAUSS},
        {"HAMMING", RUDOFourier::HAMMING},
        {"HANN", RUDOFourier::HANN},
        {"LANCZOS", RUDOFourier::LANCZOS},
        {"RECTANGULAR", RUDOFourier::RECTANGULAR},
        {"WELCH", RUDOFourier::WELCH},
    });
    face.Functions({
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
        {"init", "U**",
         [](RUDOFourier& self, RUDOLuaCall& call) {
             const uint32_t size = call.Next<unsigned int>(0);
             self.Init(size, call.Next(false));
         }},
        {"setOutputType", "U****",
         [](RUDOFourier& self, RUDOLuaCall& call) {
             const uint32_t type = call.Next<unsigned int>(0);
             uint32_t bands;
             int32_t rate;
             if (!call.NextCount(bands, UINT32_MAX, "bands", 1) || !call.NextInt(rate, 1, INT32_MAX, "rate", 44100))
                 return;
             self.SetOutputType(type, bands, static_cast<uint32_t>(rate), call.Next(0.0f));
         }},
        {"setWindowFunction", "U**",
         [](RUDOFourier& self, RUDOLuaCall& call) {
             uint32_t kind;
             float parameter;
             FourierNextWindow(call, kind, parameter);
             self.SetWindowFunction(kind, parameter);
         }},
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
        {"countBands", "U",
         [](RUDOFourier& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.CountBands())); }},
        {"countOctaves", "U",
         [](RUDOFourier& self, RUDOLuaCall& call) { call.Return(static_cast<double>(self.CountOctaves())); }},
        {"getBinForFrequency", "U*",
         [](RUDOFourier& self, RUDOLuaCall& call) {
             float frequency;
             if (call.NextFinite(frequency, "frequency"))
                 call.Return(static_cast<double>(self.GetBinForFrequency(frequency) + 1));
         }},
        {"getFastSize", "U*",
         [](RUDOFourier& self, RUDOLuaCall& call) {
             const double n = call.Next(0.0);
             const int32_t v = !(n > -2147483648.0) ? INT32_MIN
                               : n >= 2147483647.0  ? INT32_MAX
                                                    : static_cast<int32_t>(n);
             call.Return(RUDOFourier::GetFastSize(v));
         }},
        {"getFrequencyForIndex", "U*",
         [](RUDOFourier& self, RUDOLuaCall& call) {
             const double index = call.Next(1.0);
             call.Return(self.GetFrequencyForIndex(index - 1));
         }},
        {"getWidth", "U", [](RUDOFourier& self, RUDOLuaCall& call) { call.Return(self.GetWidth()); }},
        {"getWidthOfBand", "U*",
         [](RUDOFourier& self, RUDOLuaCall& call) { call.Return(self.GetWidthOfBand(FourierIndex(call.Next(1.0)))); }},
        {"getWidthOfOctave", "U*",
         [](RUDOFourier& self, RUDOLuaCall& call) {
             call.Return(self.GetWidthOfOctave(FourierIndex(call.Next(1.0))));
         }},
    });
}
