// The stateless polygon partitioner, in double precision on world
// coordinates: holes are merged into their outer polygons through bridge
// edges, the result is triangulated by ear clipping, and for the convex
// partition triangles are glued back together along every diagonal whose
// removal keeps both end corners convex.
#pragma once

#include <cstdint>
#include <cstddef>
#include <list>
#include <vector>

struct KESPPartitionPoint {
    double x = 0, y = 0;
    bool operator==(const KESPPartitionPoint& o) const { return x == o.x && y == o.y; }
};

struct KESPPartitionPoly {
    std::vector<KESPPartitionPoint> points;
    bool hole = false;

    void Reset(uint32_t count) {
        points.assign(count, KESPPartitionPoint{});
        hole = false;
    }
    int32_t Count() const { return int32_t(points.size()); }
    // Index taken modulo the count (negative ones too).
    const KESPPartitionPoint& At(int64_t i) const {
        const int64_t n = int64_t(points.size());
        return points[size_t(((i % n) + n) % n)];
    }
    // 1 counter-clockwise, -1 clockwise, 0 neither.
    int Orientation() const;
};

using KESPPartitionPolyList = std::list<KESPPartitionPoly>;

struct KESPPartitioner {
    static bool MergeHoles(const KESPPartitionPolyList& in, KESPPartitionPolyList& out);
    static bool Triangulate(const KESPPartitionPolyList& in, KESPPartitionPolyList& out);
    static bool TriangulateByEars(const KESPPartitionPoly& poly, KESPPartitionPolyList& out);
    static bool PartitionConvex(const KESPPartitionPolyList& in, KESPPartitionPolyList& out);
    static bool PartitionConvexPoly(const KESPPartitionPoly& poly, KESPPartitionPolyList& out);

    static bool IsInCone(const KESPPartitionPoint& p1, const KESPPartitionPoint& p2, const KESPPartitionPoint& p3,
                         const KESPPartitionPoint& p);
    static bool SegmentsCross(const KESPPartitionPoint& a1, const KESPPartitionPoint& a2, const KESPPartitionPoint& b1,
                              const KESPPartitionPoint& b2);
    static bool TriangleContains(const KESPPartitionPoint& p1, const KESPPartitionPoint& p2,
                                 const KESPPartitionPoint& p3, const KESPPartitionPoint& p);
};
