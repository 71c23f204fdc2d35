// A polygon's vertices read from any bytes, as a region's convex hull reads
// a script's stream: the points' convex hull by each sort mode (with points
// of any value: NaN, infinities, huge, denormal), then every question a
// polygon answers.
//
// Input: a 4-byte header, then the points (two floats each).
//   0     sort mode (none, radix, quick; other values as given)
//   1-2   point count (u16): more than the bytes hold makes a short read
//   3     the query point, in eighths about the origin (x and y alike)
#include <cstdint>

#include "jb-geometry/JBPolygon2D.h"
#include "jb-math/JBMetaAffine2D.h"
#include "jb-stream/JBByteStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint32_t sortMode = data[0] % 4;
    const uint64_t count = uint64_t(data[1] | data[2] << 8);
    const float q = (int(data[3]) - 128) / 8.0f;
    JBByteStream stream(data + 4, size - 4, size - 4);
    JBPolygon2D polygon;
    const JBStreamResult read = polygon.ReadVertices(stream, count, sortMode);
    if (read.code != 0) return 0;
    polygon.Check(JBPolygon2D::IS_CONVEX);
    polygon.PointInside({q, -q}, 0.0f);
    polygon.PointInside({q, q}, 0.5f);
    float distance = 0;
    JBMetaVec2D<float> nearest;
    polygon.GetDistance({-q, q}, distance, nearest);
    for (uint64_t i = 0; i < polygon.GetSize() + 2; ++i) polygon.GetVertex(i);
    JBPolygon2D copy;
    copy.Copy(polygon);
    copy.ReverseWinding();
    copy.Snap(0.5f, 0.25f);
    JBMetaAffine2D<float> mtx;
    mtx.Scale(-1.0f, 1.0f);
    copy.Transform(mtx);
    copy.Bless();
    return 0;
}
