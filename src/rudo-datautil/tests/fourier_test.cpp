// Fourier analysis: the four transform paths in all six output forms
// against numpy, the window functions against numpy's and scipy's, the
// sample gathering (strides, averages, formats), the odd sizes a real
// transform refuses, and the two inputs that used to loop for ever.
#include <cmath>
#include <sstream>

#include "DataUtilTestSupport.h"
#include "jb-stream/JBMemStream.h"
#include "jb-stream/JBSample.h"

namespace {

// Checks RUDOFourier in two ways. The numpy and scipy tests write one line per case to a text
// file, run fft_oracle.py once over all of them, and match its answers to the cases by position,
// so the order of writing must be the order of reading. The script tests drive the class from Lua
// and compare one formatted string with values that can be worked out by hand. The two stream
// helpers move floats in and out as raw 4-byte values.
std::vector<float> ReadFloats(JBMemStream& s) {
    std::vector<float> out(s.GetLength() / 4);
    s.SetCursor(0);
    if (!out.empty()) s.ReadBytes(out.data(), out.size() * 4);
    return out;
}

// The caller owns the returned stream and must delete it. Writing leaves the cursor at the end, so
// it is put back to 0 for the transform to read from the first value.
JBMemStream* FloatStream(const std::vector<float>& values) {
    JBMemStream* s = new JBMemStream;
    s->WriteBytes(values.data(), values.size() * 4);
    s->SetCursor(0);
    return s;
}

TEST(Fourier, FourPathsInSixFormsMatchNumpy) {
    JBTEST_REQUIRE_PYTHON("numpy scipy");
    jbtest::TempDir dir;
    // One transform path: the number of points, the kind of input, the direction and the window.
    // Sizes 60, 48 and 50 are there beside the powers of two, so mixed factors are covered too.
    struct Case {
        uint32_t size;
        bool complexInput, inverse;
        uint32_t window;
    } const paths[] = {
        {64, true, false, RUDOFourier::HANN},   {64, false, false, RUDOFourier::BLACKMAN},
        {64, true, true, RUDOFourier::HAMMING}, {64, true, true, RUDOFourier::RECTANGULAR},
        {60, true, false, RUDOFourier::GAUSS},  {48, false, false, RUDOFourier::LANCZOS},
        {50, false, true, RUDOFourier::WELCH},  {128, true, true, RUDOFourier::BARTLETT_HANN},
    };
    struct Run {
        std::string what;
        std::vector<float> got;
    };
    std::vector<Run> runs;
    std::string cases;
    for (size_t p = 0; p < sizeof paths / sizeof paths[0]; ++p) {
        const Case& c = paths[p];
        // A mix of tones and a ramp, the same bytes for both sides.
        std::vector<float> input;
        // A complex point takes two floats, so 2 * size values are made for every path: 128 for
        // size 64.
        for (uint32_t i = 0; i < 2 * c.size; ++i)
            input.push_back(static_cast<float>(std::sin(0.37 * i) + 0.5 * std::cos(1.3 * i) + 0.01 * i));
        const std::string path = dir.file("in" + std::to_string(p) + ".f32");
        ASSERT_TRUE(jbtest::WriteFileBytes(
            path, std::vector<uint8_t>(reinterpret_cast<uint8_t*>(input.data()),
                                       reinterpret_cast<uint8_t*>(input.data()) + input.size() * 4)));
        // The output constants run from 0 to OUTPUT_OCTAVES without a gap, which gives six forms
        // for each path.
        for (uint32_t output = 0; output <= RUDOFourier::OUTPUT_OCTAVES; ++output) {
            // The inverse path is chosen by the output form: complex and
            // imaginary outputs take the complex inverse, the rest the real.
            const uint64_t bands = output == RUDOFourier::OUTPUT_AVERAGE ? 6 : 2;
            RUDOFourier& f = *new RUDOFourier;
            // Held by reference count for the length of one case; the Release after the transform
            // lets it go. A new object each time keeps settings from leaking between cases.
            f.Retain();
            f.Init(c.size, c.inverse);
            f.SetOutputType(output, bands, 44100, 0);
            const float parameter = RUDOFourier::DefaultWindowParameter(c.window);
            f.SetWindowFunction(c.window, parameter);
            JBMemStream* in = FloatStream(input);
            JBMemStream out;
            f.Transform(*in, JB_SAMPLE_FLOAT, c.complexInput, out, JB_SAMPLE_FLOAT, 1, 1);
            delete in;
            f.Release();
            char line[512];
            // The script must see exactly the parameter the engine used, and nine significant
            // digits are enough to bring a float back unchanged.
            std::snprintf(line, sizeof line, "%s %u %d %d %u %u 44100 %u %.9g\n", path.c_str(), c.size,
                          c.complexInput ? 1 : 0, c.inverse ? 1 : 0, output, static_cast<unsigned>(bands), c.window,
                          parameter);
            cases += line;
            // Runs and case lines are added in step, so block k of the script's output belongs to
            // runs[k].
            runs.push_back({"size " + std::to_string(c.size) + (c.complexInput ? " complex" : " real") +
                                (c.inverse ? " inverse" : " forward") + " output " + std::to_string(output),
                            ReadFloats(out)});
        }
    }
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("cases.txt"), cases));
    std::string text;
    ASSERT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/fft_oracle.py", {"cases", dir.file("cases.txt")}, &text),
              0);
    std::istringstream lines(text);
    size_t k = 0;
    std::vector<double> want;
    for (std::string line; std::getline(lines, line);) {
        // The script prints one value per line and closes each case with "--". Values are gathered
        // until that mark, then compared as a block and cleared for the next one.
        if (line != "--") {
            want.push_back(std::stod(line));
            continue;
        }
        ASSERT_LT(k, runs.size());
        const Run& r = runs[k++];
        // The lengths must agree before the loop below may index both vectors.
        ASSERT_EQ(r.got.size(), want.size()) << r.what;
        // The largest magnitude in the block sets a floor for the tolerance, so bins that should
        // be near zero are not held to a relative error of their own. With a peak of 100, an
        // expected 0 may be off by 1e-4 * 1 + 1e-6, while an expected 100 may be off by about
        // 0.01.
        double scale = 0;
        for (double v : want) scale = std::max(scale, std::fabs(v));
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_LE(std::fabs(r.got[i] - want[i]), 1e-4 * std::max(std::fabs(want[i]), 1e-2 * scale) + 1e-6)
                << r.what << " value " << i << ": " << r.got[i] << " against " << want[i];
        want.clear();
    }
    // Eight paths in six forms. Without this, script output that ended early would pass with the
    // missing cases unchecked.
    EXPECT_EQ(k, 48u);
}

TEST(Fourier, WindowsMatchNumpyAndScipy) {
    JBTEST_REQUIRE_PYTHON("numpy scipy");
    jbtest::TempDir dir;
    struct W {
        uint32_t kind, size;
        float a;
    };
    std::vector<W> all;
    std::string cases;
    // Three sizes, eleven window kinds and two parameters make 66 cases, with each kind tried at
    // its default parameter and at 0.3.
    for (uint32_t size : {5u, 16u, 33u})
        for (uint32_t kind = 0; kind <= 10; ++kind)
            for (float a : {RUDOFourier::DefaultWindowParameter(kind), 0.3f}) {
                all.push_back({kind, size, a});
                char line[64];
                std::snprintf(line, sizeof line, "%u %u %.9g\n", kind, size, a);
                cases += line;
            }
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("w.txt"), cases));
    std::string text;
    ASSERT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/fft_oracle.py", {"windows", dir.file("w.txt")}, &text), 0);
    std::istringstream lines(text);
    size_t k = 0;
    for (std::string line; std::getline(lines, line); ++k) {
        ASSERT_LT(k, all.size());
        const W& w = all[k];
        std::istringstream in(line);
        uint32_t n = 0;
        // Each line holds one whole window, and n counts the values read from it. The check after
        // the loop then catches a line with too few or too many.
        for (double want; in >> want; ++n)
            EXPECT_NEAR(RUDOFourier::Window(w.kind, n, w.size, w.a), want, 1e-6)
                << "kind " << w.kind << " size " << w.size << " index " << n << " parameter " << w.a;
        EXPECT_EQ(n, w.size);
    }
    EXPECT_EQ(k, all.size());
}

}  // namespace

namespace {

// Inherits the Lua runtime and the published classes. It needs a suite name of its own, because
// GoogleTest does not let TEST and TEST_F with different fixtures share one.
class FourierScriptTest : public DataUtilTest {};

// Script positions start at 1, unlike the index of the C++ Window call: Hann position 1 of 5 is
// the first point and gives 0, position 3 is the middle and gives 1. In the same way frequency 0
// falls in bin 1 and 22050 in bin 5 of an 8-point transform.
TEST_F(FourierScriptTest, ScriptFacePointsAndGathering) {
    // In the expected text, 10 octaves of 2 bands give 20 bands, and 44100 / 8 gives the width
    // 5512.5. Size 7 is raised to 8, while 1000, made of twos and fives, stays. The last eight
    // numbers are the transform of eight ones: 8, then seven zeros.
    EXPECT_EQ(String(R"(
local F = RUDOFourier
local out = {}
local function add(...) for _, v in ipairs({...}) do out[#out + 1] = string.format("%.6g", v) end end
add(F.window(F.HANN, 1, 5), F.window(F.HANN, 3, 5), F.window(F.LANCZOS, 4, 7), F.window(F.RECTANGULAR, 2, 4))
local f = F.new(); f:init(1024); f:setOutputType(F.OUTPUT_OCTAVES, 2, 44100)
add(f:countOctaves(), f:countBands())
f:init(8); f:setOutputType(F.OUTPUT_AMPLITUDE)
add(f:getBinForFrequency(0), f:getBinForFrequency(22050), f:getWidth(), f:getFrequencyForIndex(2), f:getFastSize(7), f:getFastSize(1000))
-- A constant through the real transform: bin 0 holds the sum, the mirror the rest.
local i, o = RUDOMemStream.new(), RUDOMemStream.new()
for k = 1, 8 do i:writeFloat(1) end; i:seek(0)
f:transform(i, F.SAMPLE_FLOAT, false, o, F.SAMPLE_FLOAT)
o:seek(0); for k = 1, o:getLength() / 4 do add((o:readFloat())) end
return table.concat(out, " "))"),
              "0 1 1 1 10 20 1 5 5512.5 5512.5 8 1000 8 0 0 0 0 0 0 0");
}

TEST_F(FourierScriptTest, StrideAndAverageGatherTheRightSamples) {
    // Samples 0, 1, 2, ...: with stride 2 the transform sees 0, 2, 4, ...;
    // with average 2 and stride 1 the means of 0,1 then 1,2 ...; the
    // complex transform's real output of bin 0 is then the sum.
    EXPECT_EQ(String(R"(
local F = RUDOFourier
local function run(fmt, stride, average, writer)
  local i, o = RUDOMemStream.new(), RUDOMemStream.new()
  for k = 0, 31 do writer(i, k) end; i:seek(0)
  local f = F.new(); f:init(4); f:setOutputType(F.OUTPUT_REAL)
  f:transform(i, fmt, true, o, F.SAMPLE_FLOAT, stride, average)
  o:seek(0); return (o:readFloat())
end
local s16 = function(s, k) s:write16(k * 100) end
local flt = function(s, k) s:writeFloat(k) end
return string.format("%.5g %.5g %.5g", run(F.SAMPLE_FLOAT, 1, 1, flt), run(F.SAMPLE_FLOAT, 2, 1, flt),
  run(F.SAMPLE_FLOAT, 1, 2, flt)) .. " " .. string.format("%.5g", run(F.SAMPLE_S16, 2, 1, s16) * 32767 / 100))"),
              // complex input reads pairs: re = 0, 2, 4, 6 (stride 1); stride 2 steps 4
              // samples: 0, 4, 8, 12; average 2 of pairs from p, p+2: (0+2)/2, (2+4)/2 ...
              "12 24 16 24");
}

TEST_F(FourierScriptTest, OddRealSizesWriteNothingAndCountsNeverHang) {
    std::string err;
    // The refusal of an odd size is reported on standard error, so capture has to start before the
    // script runs. It is collected before the checks, so that a failing one cannot leave the
    // capture open.
    testing::internal::CaptureStderr();
    const std::string got = String(R"(
local F = RUDOFourier
local i, o = RUDOMemStream.new(), RUDOMemStream.new()
for k = 1, 7 do i:writeFloat(k) end; i:seek(0)
local f = F.new(); f:init(7); f:setOutputType(F.OUTPUT_AMPLITUDE)
f:transform(i, F.SAMPLE_FLOAT, false, o, F.SAMPLE_FLOAT)
local written = o:getLength()
-- Sizes below 1 and a sample rate of 0 once looped for ever; a rate of 0
-- is refused now (the counts stay as they were).
local g = F.new()
local fast = g:getFastSize() .. "," .. g:getFastSize(-5) .. "," .. g:getFastSize(0)
g:init(1024); g:setOutputType(F.OUTPUT_OCTAVES, 2, 0, 0)
local octaves = g:countOctaves() .. "," .. g:countBands()
g:init(0); g:setOutputType(F.OUTPUT_OCTAVES, 2, 0, 0)
return written .. " " .. fast .. " " .. octaves .. " " .. g:countOctaves())");
    err = testing::internal::GetCapturedStderr();
    // Read from the left: no bytes written for 7 real points, a fast size of 1 for the default, -5
    // and 0, no octaves or bands at rate 0, and no octaves at size 0.
    EXPECT_EQ(got, "0 1,1,1 0,0 0");
    EXPECT_NE(err.find("Real FFT optimization must be even."), std::string::npos) << err;
}

}  // namespace
