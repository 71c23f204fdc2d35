// Anti-aliased Euclidean distance transform of a grey-scale coverage image.
//
// Coverage is <= 0 outside the shape, >= 1 inside and fractional on
// anti-aliased edge pixels. Edge pixels get a gradient estimate, from which
// the distance from a pixel centre to the edge crossing that pixel follows;
// repeated eight-neighbour sweeps then carry, for every pixel, the offset to
// the edge pixel nearest to it.
//
// All arrays are row-major, w x h, pixel k = y * w + x.
#pragma once

#include <cstdint>

class JBDistanceField {
public:
    // Offsets to the nearest edge pixel. They are stored wider than 16 bits
    // so that no image size can wrap an offset and send a lookup outside the
    // image.
    using Offset = int32_t;

    static constexpr double kDiagonal = 1.4142136;
    static constexpr double kFar = 1000000.0;
    static constexpr double kMargin = 0.001;

    // Normalised gradient of every interior edge pixel (0 < coverage < 1).
    // Border pixels and non-edge pixels keep what gx and gy held.
    static void ComputeGradient(const double* image, int w, int h, double* gx, double* gy);

    // Distance from a pixel centre to the edge through that pixel, for
    // coverage a and edge gradient (gx, gy).
    static double EdgeDistance(double gx, double gy, double a);

    // Distance from pixel c, whose nearest-edge pixel lies at offset
    // (xc, yc), measured along the candidate offset (xi, yi).
    static double DistanceAA(const double* image, const double* gx, const double* gy, int w, int c, int xc, int yc,
                             int xi, int yi);

    // Fills distx, disty and dist (0 inside, kFar where no edge was reached).
    // Returns h.
    static int Transform(const double* image, const double* gx, const double* gy, int w, int h, Offset* distx,
                         Offset* disty, double* dist);
};
