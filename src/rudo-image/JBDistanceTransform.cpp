// The anti-aliased distance transform: seeds at every covered pixel, offsets
// to the nearest seed carried by repeated sweeps of the 8-neighbourhood until
// nothing improves, the distance of a seed's edge measured with its coverage.
#include "rudo-image/JBDistanceTransform.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double DT_FAR = 1.0e30;

}  // namespace

namespace JBDistanceTransform {

void ComputeGradient(const double* coverage, int32_t width, int32_t height, double* gx, double* gy) {
    const double k = std::sqrt(2.0);
    for (int32_t y = 1; y + 1 < height; ++y)
        for (int32_t x = 1; x + 1 < width; ++x) {
            const size_t i = size_t(y) * width + x;
            const double a = coverage[i];
            if (!(a > 0.0 && a < 1.0)) continue;
            auto c = [&](int32_t dx, int32_t dy) { return coverage[i + ptrdiff_t(dy) * width + dx]; };
            double u = -c(-1, -1) - k * c(-1, 0) - c(-1, 1) + c(1, -1) + k * c(1, 0) + c(1, 1);
            double v = -c(-1, -1) - k * c(0, -1) - c(1, -1) + c(-1, 1) + k * c(0, 1) + c(1, 1);
            double len = std::sqrt(u * u + v * v);
            if (len > 0.0) {
                gx[i] = u / len;
                gy[i] = v / len;
            }
        }
}

double EdgeDistance(double gx, double gy, double a) {
    a = std::clamp(a, 0.0, 1.0);
    if (gx == 0.0 || gy == 0.0) return 0.5 - a;
    double len = std::sqrt(gx * gx + gy * gy);
    gx = std::fabs(gx) / len;
    gy = std::fabs(gy) / len;
    if (gx < gy) std::swap(gx, gy);
    // The edge cuts a unit square at right angles to (gx, gy): a corner
    // triangle below coverage a1, a band across the middle, a corner above.
    const double a1 = 0.5 * gy / gx;
    if (a < a1) return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1) return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

void TransformAA(const double* coverage, const double* gx, const double* gy, int32_t width, int32_t height,
                 int16_t* offsetX, int16_t* offsetY, double* distance) {
    const size_t n = size_t(width) * height;
    for (size_t i = 0; i < n; ++i) {
        offsetX[i] = offsetY[i] = 0;
        const double a = coverage[i];
        if (a <= 0.0) distance[i] = DT_FAR;
        else if (a >= 1.0) distance[i] = 0.0;
        else distance[i] = EdgeDistance(gx[i], gy[i], a);
    }
    // Distance from pixel (x, y) to the edge of the seed at offset (ox, oy).
    auto measure = [&](int32_t x, int32_t y, int32_t ox, int32_t oy) {
        const size_t seed = size_t(y - oy) * width + (x - ox);
        if (ox == 0 && oy == 0) return distance[seed];
        return std::sqrt(double(ox) * ox + double(oy) * oy) + EdgeDistance(ox, oy, coverage[seed]);
    };
    auto consider = [&](int32_t x, int32_t y, int32_t dx, int32_t dy) -> bool {
        const int32_t nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) return false;
        const size_t q = size_t(ny) * width + nx;
        if (distance[q] >= DT_FAR) return false;
        const int32_t ox = offsetX[q] - dx, oy = offsetY[q] - dy;
        if (ox < INT16_MIN || ox > INT16_MAX || oy < INT16_MIN || oy > INT16_MAX) return false;
        const size_t p = size_t(y) * width + x;
        const double d = measure(x, y, ox, oy);
        if (d >= distance[p] - 1e-5) return false;
        distance[p] = d;
        offsetX[p] = int16_t(ox);
        offsetY[p] = int16_t(oy);
        return true;
    };
    // Sweeps until a whole round changes nothing: the edge term may let a
    // farther seed win, which one pair of passes does not always settle.
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                changed |= consider(x, y, -1, 0);
                changed |= consider(x, y, 0, -1);
                changed |= consider(x, y, -1, -1);
                changed |= consider(x, y, 1, -1);
            }
            for (int32_t x = width - 1; x >= 0; --x) changed |= consider(x, y, 1, 0);
        }
        for (int32_t y = height - 1; y >= 0; --y) {
            for (int32_t x = width - 1; x >= 0; --x) {
                changed |= consider(x, y, 1, 0);
                changed |= consider(x, y, 0, 1);
                changed |= consider(x, y, -1, 1);
                changed |= consider(x, y, 1, 1);
            }
            for (int32_t x = 0; x < width; ++x) changed |= consider(x, y, -1, 0);
        }
    }
}

}  // namespace JBDistanceTransform
