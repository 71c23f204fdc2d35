// A region's polygons copied from any bytes, as a script fills a region
// from streams: the convex hull of a stream's points (`convexHull`) and
// polygons from a vertex stream and a stream of counts (the form the clips
// read back), then the region's questions and the edits that read its
// polygons (clips by a line and by another region, culls, snaps,
// transforms, winding). The tesselating operations are left out: the
// polygon tesselator library is covered by the mesh and shape targets.
//
// Input: a 4-byte header, then the bytes of the two streams.
//   0     bits 0-1 which reads (hull, polygons, both), bits 2-7 the query
//         point in eighths about the origin
//   1-2   hull point count (u16; 0: as many as the bytes hold)
//   3     the share of the rest that is counts (in 256ths); the counts
//         stream is u64 per polygon, the vertex stream two floats a vertex
#include <cstdint>

#include "jb-core/JBStrongPtr.h"
#include "jb-geometry/JBPlane.h"
#include "jb-math/JBMetaAffine2D.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-vector/RUDORegion.h"
#include "testing/JBFuzzLua.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint32_t reads = data[0] & 3;
    const float q = (int(data[0] >> 2) - 32) / 8.0f;
    const uint64_t rest = size - 4;
    const uint8_t* body = data + 4;
    {
        JBStrongPtr<RUDORegion> region(new RUDORegion());
        JBStrongPtr<RUDORegion> other(new RUDORegion());
        if (reads != 1) {
            uint64_t count = uint64_t(data[1] | data[2] << 8);
            if (count == 0) count = rest / 8;
            JBByteStream points(body, rest, rest);
            if (count) region->ConvexHull(points, count);
        }
        if (reads != 0) {
            const uint64_t countBytes = rest * data[3] / 256;
            JBByteStream counts(body, countBytes, countBytes);
            JBByteStream vertices(body + countBytes, rest - countBytes, rest - countBytes);
            RUDORegion& target = reads == 1 ? *region : *other;
            target.ReadPolygons(vertices, counts);
        }
        const JBMetaVec2D<float> p{q, -q};
        region->PointInside(p, 0.0f);
        region->PointInside(p, 0.25f);
        JBMetaVec2D<float> v;
        region->FindExtremity({1.0f, q}, v);
        float distance = 0;
        region->GetDistance(p, distance, v);
        JBMemStream out;
        region->GetVertices(out);
        other->GetVertices(out);

        JBStrongPtr<RUDORegion> result(new RUDORegion());
        JBPlane2D plane;
        plane.Init(1.0f, 0.5f, q);
        result->Clip(*region, plane);
        result->Clip(*other, *region, nullptr);
        JBMetaAffine3D<float> mtx;
        mtx.Ident();
        result->Clip(*region, *other, &mtx);
        result->Cull(*other, JBPolygon2D::IS_CLOCKWISE, true, 0.5f);
        result->Snap(*other, 0.5f, 0.0f);
        JBMetaAffine2D<float> flip;
        flip.Scale(-1.0f, 2.0f);
        result->Transform(*other, flip);
        result->ReverseWinding(*region);
        result->SetWinding(RUDORegion::WINDING_CLOCKWISE);
        result->Append(*region, *other);
        result->Bless();
    }
    JBFuzzLua::Collect();
    return 0;
}
