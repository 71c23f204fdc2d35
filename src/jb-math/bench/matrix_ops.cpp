// Nanoseconds per matrix multiply, inverse, affine multiply and quaternion slerp.
// Usage: jb-math_matrix_ops [iterations, default 5000000]
// (JB_BENCH_SMOKE set: defaults 10000 iterations, a run check only)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBQuaternion.h"

namespace {
// Passes the loop index to f so the body can vary its input. The printed time includes the loop
// and whatever else f does. n must be positive, as it is the divisor.
template <typename F>
void Time(const char* name, long n, F f) {
    auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < n; ++i) f(i);
    auto t1 = std::chrono::steady_clock::now();
    printf("%-22s %7.2f ns/op\n", name, std::chrono::duration<double, std::nano>(t1 - t0).count() / (double)n);
}
}  // namespace

int main(int argc, char** argv) {
    const bool smoke = getenv("JB_BENCH_SMOKE") != nullptr;
    long n = argc > 1 ? atol(argv[1]) : smoke ? 10000 : 5000000;
    if (n <= 0) n = 1;
    JBMatrix4x4 a, b, out;
    for (int i = 0; i < 16; ++i) {
        a.m[i] = (float)((i * 7) % 5) - 2.0f;
        b.m[i] = (float)((i * 3) % 7) * 0.25f;
    }
    // i * 7 % 5 is 0 at 0, 5, 10 and 15, so the diagonal starts at -2 and becomes 3, above the
    // other entries, which lie within -2..2.
    a.m[0] += 5;
    a.m[5] += 5;
    a.m[10] += 5;
    a.m[15] += 5;
    // Writes to a volatile must take place, so the timed results count as used.
    volatile float sink = 0;
    Time("Matrix4x4::Multiply", n, [&](long i) {
        // A changed input on each pass keeps the product from being computed once and reused.
        b.m[0] = (float)(i & 7);
        JBMatrix4x4::Multiply(out, a, b);
        sink = sink + out.m[5];
    });
    Time("Matrix4x4::Inverse", n, [&](long i) {
        a.m[1] = (float)(i & 7);
        JBMatrix4x4::Inverse(out, a);
        sink = sink + out.m[5];
    });
    JBMetaAffine3D<float> fa, fb, fo;
    fa.ScaleRotateTranslate(1, 2, 3, 0.1f, 0.2f, 0.3f, 4, 5, 6);
    fb.ScaleRotateTranslate(2, 1, 1, 0.5f, -0.2f, 1.3f, -4, 1, 0);
    Time("Affine3D::Multiply", n, [&](long i) {
        fa.m[9] = (float)(i & 7);
        JBMetaAffine3D<float>::Multiply(fo, fa, fb);
        sink = sink + fo.m[5];
    });
    Time("Affine3D::SRT", n, [&](long i) {
        // The first angle runs from 0 to 6.3 in steps of 0.1.
        fo.ScaleRotateTranslate(1, 1, 1, (float)(i & 63) * 0.1f, 0.2f, 0.3f, 0, 0, 0);
        sink = sink + fo.m[4];
    });
    JBQuaternion q0, q1, qo;
    q0.FromEuler(10, 20, 30);
    q1.FromEuler(40, -20, 70);
    Time("Quaternion::Slerp", n, [&](long i) {
        // t runs from 0 to 1 with both ends included. The two keys are far apart, so Slerp does
        // not return early for a small angle.
        JBQuaternion::Slerp(qo, q0, q1, (float)(i & 255) / 255.0f);
        sink = sink + qo.e[1];
    });
    return sink == 1.2345f ? 1 : 0;
}
