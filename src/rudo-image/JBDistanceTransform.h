// JBDistanceTransform: an anti-aliased Euclidean distance transform of a
// coverage image (values 0..1 per pixel). Partly covered pixels place the
// edge inside themselves, at the distance their coverage and the local
// gradient imply, so the distances are finer than whole pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace JBDistanceTransform {

// Unit gradient of the coverage at every partly covered pixel that is not on
// the border; gx and gy stay untouched elsewhere (callers zero them).
void ComputeGradient(const double* coverage, int32_t width, int32_t height, double* gx, double* gy);

// Distance from each pixel centre to the nearest edge of the covered area:
// about 0 for fully covered pixels, the in-pixel edge distance for partly
// covered ones, positive outside. offsetX/offsetY receive, per pixel, the
// offset from the edge pixel its distance was measured to.
void TransformAA(const double* coverage, const double* gx, const double* gy, int32_t width, int32_t height,
                 int16_t* offsetX, int16_t* offsetY, double* distance);

// Signed distance from a pixel centre to an edge crossing the pixel at
// coverage a, with the edge's normal (gx, gy) (any length).
double EdgeDistance(double gx, double gy, double a);

}  // namespace JBDistanceTransform
