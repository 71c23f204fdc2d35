// The pixel coordinates the image faces read from scripts.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "rudo-image/RUDOImage.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

// One pixel coordinate of a rectangle, toward zero as the integer reads
// have it: within the shapes' extent, so that widths, heights and the
// corners derived from them stay 32-bit integers; false (reported) for one
// beyond it or no number at all.
inline bool ImageNextCoord(RUDOLuaCall& call, int32_t& out, const char* what, int32_t def = 0) {
    double v;
    if (!call.NextFinite(v, what, static_cast<double>(def))) return false;
    const double most = RUDOImage::kMaxShapeExtent;
    if (!(v >= -most && v <= most)) {
        RUDOLogReporter::LogF(&call, LOG_ERROR, "%s: %s %.17g refused: a number from %.17g to %.17g expected\n",
                              call.CalledName(), what, v, -most, most);
        return false;
    }
    out = static_cast<int32_t>(v);
    return true;
}

// The next four arguments as a rectangle (x0, y0, x1, y1); false (reported)
// for a corner beyond the extent.
inline bool ImageNextRect(RUDOLuaCall& call, RUDOImage::Rect& r) {
    int32_t x0, y0, x1, y1;
    if (!ImageNextCoord(call, x0, "x0") || !ImageNextCoord(call, y0, "y0") || !ImageNextCoord(call, x1, "x1") ||
        !ImageNextCoord(call, y1, "y1"))
        return false;
    r.Init(x0, y0, x1, y1);
    return true;
}

// The next four arguments as a copy's destination (dx0, dy0, dx1, dy1),
// the far corner by default the source rectangle's size from the near one
// (within the extent twice over: no overflow); false (reported) for a
// corner beyond the extent.
inline bool ImageNextDestRect(RUDOLuaCall& call, const RUDOImage::Rect& source, RUDOImage::Rect& r) {
    int32_t x0, y0, x1, y1;
    if (!ImageNextCoord(call, x0, "dx0") || !ImageNextCoord(call, y0, "dy0") ||
        !ImageNextCoord(call, x1, "dx1", x0 + std::abs(source.xMax - source.xMin)) ||
        !ImageNextCoord(call, y1, "dy1", y0 + std::abs(source.yMax - source.yMin)))
        return false;
    r.Init(x0, y0, x1, y1);
    return true;
}
