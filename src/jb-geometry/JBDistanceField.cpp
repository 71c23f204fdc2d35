/*
 * Builds a distance map from a coverage image in two stages that the caller runs in order.
 * ComputeGradient fills gx and gy, then Transform reads them to seed the edge pixels and spreads
 * those seeds with the Sweep helper until a full round changes nothing. Every candidate goes
 * through DistanceAA, which follows a stored offset back to its edge pixel and lets EdgeDistance
 * add the sub-pixel part. The offset and distance arrays are updated in place, so a pixel improved
 * early in a pass already serves the pixels after it.
 */
#include "jb-geometry/JBDistanceField.h"

#include <cmath>

// Border pixels are skipped because the 3 x 3 window would leave the image. Transform still reads
// the gradient of a fractional border pixel, so the caller must fill gx and gy beforehand; zeros
// select the plain 0.5 - a estimate.
void JBDistanceField::ComputeGradient(const double* img, int w, int h, double* gx, double* gy) {
    const double r = kDiagonal;
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const int k = y * w + x;
            // The negated test also skips NaN coverage.
            if (!(img[k] > 0.0 && img[k] < 1.0)) continue;
            const double ul = img[k - w - 1], u = img[k - w], ur = img[k - w + 1];
            const double l = img[k - 1], rt = img[k + 1];
            const double dl = img[k + w - 1], d = img[k + w], dr = img[k + w + 1];
            // Right column minus left column, and below, lower row minus upper row, so the vector
            // points towards rising coverage. With a left column of 0, a right column of 1 and u
            // equal to d, vx is 3.414 and vy is 0, which normalises to (1, 0).
            double vx = -ul - r * l - dl + ur + r * rt + dr;
            double vy = -ul - r * u - ur + dl + r * d + dr;
            const double len2 = vx * vx + vy * vy;
            if (len2 > 0.0) {
                const double len = std::sqrt(len2);
                vx /= len;
                vy /= len;
            }
            gx[k] = vx;
            gy[k] = vy;
        }
    }
}

// Treats the pixel as a unit square cut by a straight edge with covered area a. The result is
// positive while the centre lies outside the shape and negative once it lies inside.
double JBDistanceField::EdgeDistance(double gx, double gy, double a) {
    // The edge runs parallel to a pixel side, or there is no gradient, so area grows linearly with
    // distance. This also keeps a zero length out of the division.
    if (gx == 0.0 || gy == 0.0) return 0.5 - a;
    const double len = std::sqrt(gx * gx + gy * gy);
    gx = std::fabs(gx / len);
    gy = std::fabs(gy / len);
    double g1 = gx, g2 = gy;
    if (g2 > g1) {
        g1 = gy;
        g2 = gx;
    }
    // Area of the corner triangle at which the edge reaches a second pixel corner. For gradient
    // (0.8, 0.6) it is 0.375, and the first two formulas both give 0.1 there.
    const double a1 = 0.5 * g2 / g1;
    if (a < a1) return 0.5 * (g1 + g2) - std::sqrt(2.0 * g1 * g2 * a);
    if (a < 1.0 - a1) return (0.5 - a) * g1;
    return -0.5 * (g1 + g2) + std::sqrt(2.0 * g1 * g2 * (1.0 - a));
}

double JBDistanceField::DistanceAA(const double* img, const double* gx, const double* gy, int w, int c, int xc, int yc,
                                   int xi, int yi) {
    // Offsets run from edge pixel to current pixel, hence the subtraction. With w = 10, c = 25 and
    // offset (2, 1), k is 13.
    const long k = static_cast<long>(c) - xc - static_cast<long>(yc) * w;
    double a = img[k];
    if (a > 1.0) a = 1.0;
    if (a < 0.0) a = 0.0;
    // An empty pixel that still points at itself has no edge to offer, so it must never win a
    // comparison.
    if (a == 0.0) return kFar;
    const double dx = xi, dy = yi;
    const double di = std::sqrt(dx * dx + dy * dy);
    // At zero offset the pixel is its own edge and its gradient is used; otherwise the offset
    // direction stands in for it. Offset (3, 0) with a = 0.25 gives 3.25.
    if (di == 0.0) return EdgeDistance(gx[k], gy[k], a);
    return di + EdgeDistance(dx, dy, a);
}

namespace {

// One sweep step: pixel k looks at neighbour n (whose nearest edge is known)
// and takes its edge when that is closer than the current one.
struct Sweep {
    const double* img;
    const double* gx;
    const double* gy;
    int w;
    JBDistanceField::Offset* distx;
    JBDistanceField::Offset* disty;
    double* dist;
    bool changed;

    // (sx, sy) is the step from the neighbour to the current pixel.
    void Test(int k, int n, int sx, int sy) {
        // The neighbour must lie inside the image; the loops in Transform see to that.
        const int ox = distx[n], oy = disty[n];
        const int cx = ox + sx, cy = oy + sy;
        const double nd = JBDistanceField::DistanceAA(img, gx, gy, w, n, ox, oy, cx, cy);
        // Each accepted change must lower the distance by more than kMargin, so near ties cannot
        // keep the rounds going.
        if (nd < dist[k] - JBDistanceField::kMargin) {
            distx[k] = cx;
            disty[k] = cy;
            dist[k] = nd;
            changed = true;
        }
    }
};

}  // namespace

int JBDistanceField::Transform(const double* img, const double* gx, const double* gy, int w, int h, Offset* distx,
                               Offset* disty, double* dist) {
    if (w <= 0 || h <= 0) return h;
    const long total = static_cast<long>(w) * h;
    for (long k = 0; k < total; ++k) {
        distx[k] = 0;
        disty[k] = 0;
        const double a = img[k];
        // Each pixel starts with offset (0, 0), as its own nearest edge. Full pixels start at 0
        // and still act as sources for their neighbours.
        if (a <= 0.0) dist[k] = kFar;
        else if (a < 1.0) dist[k] = EdgeDistance(gx[k], gy[k], a);
        else dist[k] = 0.0;
    }

    Sweep s{img, gx, gy, w, distx, disty, dist, false};
    // Neighbour directions, written as the step from neighbour to pixel.
    // left: neighbour at x-1, step (+1, 0); up: neighbour at y-1, step (0, +1).
    do {
        s.changed = false;

        // First pass: top to bottom.
        for (int y = 1; y < h; ++y) {
            const int row = y * w;
            for (int x = 0; x < w; ++x) {
                const int k = row + x;
                const bool first = x == 0, last = x == w - 1;
                // Distances at or below zero are final. The check is repeated before each test
                // because the previous one may have lowered the value.
                if (!first && dist[k] > 0) s.Test(k, k - 1, 1, 0);      // left
                if (!first && dist[k] > 0) s.Test(k, k - w - 1, 1, 1);  // up-left
                if (dist[k] > 0) s.Test(k, k - w, 0, 1);                // up
                if (!last && dist[k] > 0) s.Test(k, k - w + 1, -1, 1);  // up-right
            }
            // The forward scan could not carry values leftwards, so this scan does it before the
            // next row reads this one.
            for (int x = w - 2; x >= 0; --x) {
                const int k = row + x;
                if (dist[k] > 0) s.Test(k, k + 1, -1, 0);  // right
            }
        }

        // Second pass: bottom to top.
        for (int y = h - 2; y >= 0; --y) {
            const int row = y * w;
            for (int x = w - 1; x >= 0; --x) {
                const int k = row + x;
                const bool first = x == 0, last = x == w - 1;
                if (!last && dist[k] > 0) s.Test(k, k + 1, -1, 0);       // right
                if (!last && dist[k] > 0) s.Test(k, k + w + 1, -1, -1);  // down-right
                if (dist[k] > 0) s.Test(k, k + w, 0, -1);                // down
                if (!first && dist[k] > 0) s.Test(k, k + w - 1, 1, -1);  // down-left
            }
            for (int x = 1; x < w; ++x) {
                const int k = row + x;
                if (dist[k] > 0) s.Test(k, k - 1, 1, 0);  // left
            }
        }
    } while (s.changed);
    return h;
}
