// Megapixels per second for row conversion from RGBA_8888 into every format
// and back, and for premultiplication.
// Usage: jb-math_color_convert [pixels per row, default 1000000] [rounds, default 20]
// (JB_BENCH_SMOKE set: defaults 10000 pixels, 1 round, a run check only)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "jb-math/JBBitBuffer.h"
#include "jb-math/JBColor.h"

namespace {
// Returns millions of pixels per second over all rounds: 1000000 pixels times 20 rounds in 0.5 s
// is 40. The steady clock is not moved by changes to the system time.
template <typename F>
double Mpix(size_t pixels, int rounds, F f) {
    auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) f();
    auto t1 = std::chrono::steady_clock::now();
    return (double)pixels * rounds / std::chrono::duration<double>(t1 - t0).count() / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    const bool smoke = getenv("JB_BENCH_SMOKE") != nullptr;
    // An argument wins over the smoke default.
    size_t n = argc > 1 ? (size_t)atol(argv[1]) : smoke ? 10000 : 1000000;
    int rounds = argc > 2 ? atoi(argv[2]) : smoke ? 1 : 20;
    // At least one pixel is needed, since back[0] is read at the end.
    if (n == 0) n = 1;
    if (rounds <= 0) rounds = 1;
    std::vector<uint32_t> src(n), back(n);
    for (size_t i = 0; i < n; ++i) src[i] = (uint32_t)(i * 2654435761u);
    // Indexed by format id, so the order must follow the ids.
    static const char* names[] = {"A_1",     "A_4",       "A_8",       "LA_8",     "RGB_888",
                                  "RGB_565", "RGBA_5551", "RGBA_4444", "RGBA_8888"};
    for (uint32_t f = 0; f < JBColorFormat::TOTAL; ++f) {
        // Sized by depth: 1000000 pixels of A_1 take 125000 bytes.
        std::vector<uint8_t> packed(JBBitBuffer::GetRowSize(JBColor::GetDepthInBits(f), n));
        double to =
            Mpix(n, rounds, [&] { JBColor::Convert(packed.data(), f, src.data(), JBColorFormat::RGBA_8888, n); });
        // Reads what the timing above packed, so the order matters.
        double from =
            Mpix(n, rounds, [&] { JBColor::Convert(back.data(), JBColorFormat::RGBA_8888, packed.data(), f, n); });
        printf("%-10s  to %8.1f Mpix/s   from %8.1f Mpix/s\n", names[f], to, from);
    }
    std::vector<uint32_t> work = src;
    // Works in place, so later rounds start from pixels already multiplied.
    double pm = Mpix(n, rounds, [&] { JBColor::PremultiplyAlpha(work.data(), JBColorFormat::RGBA_8888, n); });
    printf("premultiply RGBA_8888  %8.1f Mpix/s\n", pm);
    // Using a result here keeps the conversions from being dropped as dead work.
    return back[0] == 0x12345678u ? 1 : 0;
}
