// One transform of 4096 points through the Fourier class (samples read from
// a memory stream, the window applied, amplitudes written to another),
// beside KISS FFT called directly on the same samples, and their ratio
// (reference time / engine time: 1.00 = as fast).
//
//   rudo-datautil_fft [points=4096] [transforms=2000]
//   (JB_BENCH_SMOKE set: defaults 256 points, 20 transforms)
#include <kiss_fft.h>
#include <kiss_fftr.h>

#include <cmath>
#include <vector>

#include "BenchRuntime.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBMemStream.h"
#include "jb-stream/JBSample.h"
#include "rudo-datautil/RUDOFourier.h"
#include "testing/JBBenchTiming.h"

// Takes one generated signal through two cases, real input to amplitudes and complex input to
// complex bins. For each case it sets up one RUDOFourier object and one set of KISS FFT plans,
// lets BestPair time a batch of count transforms on either side, and prints the time per
// transform. The reference's plans, buffers and window values are made before the timing starts,
// so its lambda holds just the repeated work.
int main(int argc, char** argv) {
    const bool smoke = dubench::Smoke();
    const int N = argc > 1 ? std::atoi(argv[1]) : smoke ? 256 : 4096;
    const int count = argc > 2 ? std::atoi(argv[2]) : smoke ? 20 : 2000;
    std::vector<float> samples(N);
    for (int i = 0; i < N; ++i) samples[i] = static_cast<float>(std::sin(0.01 * i) + 0.3 * std::sin(0.7 * i));

    struct Path {
        const char* name;
        bool complexInput;
        uint32_t output;
    } const paths[] = {{"real, amplitudes", false, RUDOFourier::OUTPUT_AMPLITUDE},
                       {"complex, complex bins", true, RUDOFourier::OUTPUT_COMPLEX}};
    for (const Path& path : paths) {
        std::vector<float> input;
        for (int i = 0; i < N; ++i) {
            input.push_back(samples[i]);
            // Complex input is interleaved real and imaginary parts, so 4096 points become 8192
            // floats, with every imaginary part zero.
            if (path.complexInput) input.push_back(0);
        }
        RUDOFourier* f = new RUDOFourier;
        // The object is reference counted: this hold keeps it alive through both lambdas, and the
        // Release below gives it up.
        f->Retain();
        f->Init(N, false);
        f->SetOutputType(path.output, 1, 44100, 0);
        f->SetWindowFunction(RUDOFourier::HANN, 0);
        JBMemStream out;
        double te = 0, tr = 0;
        kiss_fft_cfg ccfg = kiss_fft_alloc(N, 0, nullptr, nullptr);
        kiss_fftr_cfg rcfg = kiss_fftr_alloc(N, 0, nullptr, nullptr);
        std::vector<kiss_fft_cpx> cin(N), cout(N);
        std::vector<float> win(N), rin(N), amp(N);
        // The reference takes its window values from the engine's own Window function, so both
        // sides transform the same windowed samples.
        for (int i = 0; i < N; ++i) win[i] = RUDOFourier::Window(RUDOFourier::HANN, i, N, 0);
        jbbench::BestPair(
            5,
            [&] {
                for (int k = 0; k < count; ++k) {
                    // A new stream for each transform starts at the first sample again. Its sizes
                    // are in bytes, 4 per float.
                    JBByteStream in(static_cast<const void*>(input.data()), input.size() * 4, input.size() * 4);
                    // The output stream is shared by all the transforms, so it is emptied and
                    // rewound; otherwise each result would be added after the last.
                    out.SetLength(0);
                    out.SetCursor(0);
                    f->Transform(in, JB_SAMPLE_FLOAT, path.complexInput, out, JB_SAMPLE_FLOAT, 1, 1);
                }
            },
            [&] {
                // The library's own share: the window multiplied in, the
                // transform, the same output values computed.
                for (int k = 0; k < count; ++k) {
                    if (path.complexInput) {
                        for (int i = 0; i < N; ++i) cin[i] = {win[i] * samples[i], 0};
                        kiss_fft(ccfg, cin.data(), cout.data());
                    } else {
                        for (int i = 0; i < N; ++i) rin[i] = win[i] * samples[i];
                        kiss_fftr(rcfg, rin.data(), cout.data());
                        // A real transform of N points has N / 2 + 1 distinct bins, 2049 for 4096,
                        // hence the inclusive bound.
                        for (int i = 0; i <= N / 2; ++i)
                            amp[i] = std::sqrt(cout[i].r * cout[i].r + cout[i].i * cout[i].i);
                    }
                }
            },
            &te, &tr);
        kiss_fft_free(ccfg);
        kiss_fft_free(rcfg);
        f->Release();
        std::printf("%-22s N=%d  RUDOFourier %8.2f us   KISS FFT directly %8.2f us   ratio %.2f\n", path.name, N,
                    te / count * 1e6, tr / count * 1e6, tr / te);
    }
    return 0;
}
