// The icosahedron's corners and faces, the midpoint subdivision and the
// angle-about-y UVs.
#include "kesp-miasma/DQIcoSphere.h"

#include <cmath>
#include <map>
#include <utility>

namespace {

// The 20 faces of level 0, in order.
constexpr uint32_t kIcoFaces[20][3] = {{0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},
                                       {8, 10, 1}, {8, 3, 10}, {5, 3, 8},  {5, 2, 3},  {2, 7, 3},
                                       {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6}, {0, 1, 6},
                                       {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11}};

}  // namespace

// The twelve corners are the points (±x, 0, ±z) and their rotations onto the other axes. Since x
// is about 0.526 and z about 0.851, x² + z² is 1 and they already lie on the unit sphere. Level 0
// is built whatever levelCount is, so 0 and 1 give the same sphere.
DQIcoSphere::DQIcoSphere(uint32_t levelCount) {
    const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
    const float x = static_cast<float>(1.0 / std::sqrt(1.0 + phi * phi));
    const float z = static_cast<float>(phi / std::sqrt(1.0 + phi * phi));
    mVertices = {{-x, 0, z}, {x, 0, z},  {-x, 0, -z}, {x, 0, -z}, {0, z, x},  {0, z, -x},
                 {0, -z, x}, {0, -z, -x}, {z, x, 0},  {-z, x, 0}, {z, -x, 0}, {-z, -x, 0}};
    std::unique_ptr<std::vector<uint32_t>> level0(new std::vector<uint32_t>());
    for (const auto& f : kIcoFaces) level0->insert(level0->end(), f, f + 3);
    mLevels.push_back(std::move(level0));
    while (mLevels.size() < levelCount) Subdivide();
    // Runs after the subdivisions because mVertices grows during them; mUVs then has one entry for
    // each vertex at the same index.
    mUVs.reserve(mVertices.size());
    for (const JBMetaVec3D<float>& p : mVertices) mUVs.push_back(ComputeUV(p));
}

void DQIcoSphere::Subdivide() {
    std::unique_ptr<std::vector<uint32_t>> next(new std::vector<uint32_t>());
    const std::vector<uint32_t>& last = *mLevels.back();
    next->reserve(last.size() * 4);
    // Keyed by the edge's two indices, smaller first, because neighbouring triangles may walk a
    // shared edge in opposite directions. Without it, level 1 would get 60 new vertices instead of
    // 30.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;  // this pass only
    auto midpoint = [&](uint32_t a, uint32_t b) {
        const std::pair<uint32_t, uint32_t> key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
        auto it = midpoints.find(key);
        if (it != midpoints.end()) return it->second;
        const JBMetaVec3D<float>& p = mVertices[a];
        const JBMetaVec3D<float>& q = mVertices[b];
        // Worked out before the push_back below, which may reallocate mVertices and leave p and q
        // dangling.
        JBMetaVec3D<float> m{p.x + q.x, p.y + q.y, p.z + q.z};
        const float length = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
        // Pushes the midpoint out to the unit sphere; the test avoids a division by zero when the
        // two ends are opposite points.
        if (length > 0.0f) m = {m.x / length, m.y / length, m.z / length};
        const uint32_t index = static_cast<uint32_t>(mVertices.size());
        mVertices.push_back(m);
        midpoints.emplace(key, index);
        return index;
    };
    for (size_t i = 0; i + 2 < last.size(); i += 3) {
        const uint32_t a = last[i], b = last[i + 1], c = last[i + 2];
        const uint32_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
        // Three corner triangles and the middle one, each wound like its parent. The first face
        // {0, 4, 1} gets midpoints 12, 13 and 14 and becomes {0, 12, 14}, {4, 13, 12}, {1, 14, 13}
        // and {12, 13, 14}.
        const uint32_t tris[12] = {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca};
        next->insert(next->end(), tris, tris + 12);
    }
    mLevels.push_back(std::move(next));
}

const std::vector<uint32_t>& DQIcoSphere::GetLevel(uint32_t k) {
    while (mLevels.size() <= k) Subdivide();
    return *mLevels[k];
}

JBMetaVec2D<float> DQIcoSphere::ComputeUV(const JBMetaVec3D<float>& p) {
    const double pi = 3.14159265358979323846;
    const double x = p.x, y = p.y, z = p.z;
    const double r = std::sqrt(x * x + z * z);
    // These starting values serve the poles, where r is 0: the arctangent is then 0 and the
    // negative g adds pi, which gives u 0.5.
    double h = 0.0, g = -1.0;
    if (r > 0.0) {
        h = std::copysign(std::sqrt(x * x / (r * r)), x);
        g = std::copysign(std::sqrt(z * z / (r * r)), z);
    }
    double theta;
    if (g == 0.0) {
        theta = h * pi / 2.0;
    } else {
        theta = std::atan(h / g);
        if (h < 0.0) theta = pi - theta;
        if (g < 0.0) theta += pi;
    }
    if (theta < 0.0) theta += 2.0 * pi;
    return {static_cast<float>(theta / (2.0 * pi)), static_cast<float>((1.0 - y) / 2.0)};
}
