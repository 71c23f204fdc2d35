// DQIcoSphere: the unit sphere as a subdivided icosahedron, made while
// building a mesh and then thrown away. Level 0 is the icosahedron (12
// vertices, 20 triangles); each further level splits every triangle of the
// one before into four, sharing each edge's midpoint between the two
// triangles on that edge, so level 1 has 80 triangles over 42 vertices.
//
//     DQIcoSphere sphere(2);                         // levels 0 and 1, UVs
//     const std::vector<uint32_t>& tris = sphere.GetLevel(1);
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jb-math/JBMetaVec2D.h"
#include "jb-math/JBMetaVec3D.h"

struct DQIcoSphere {
    // Vertices 0-11 are the corners; UVs are made after the constructor's
    // subdivisions, one per vertex.
    explicit DQIcoSphere(uint32_t levelCount);

    // Appends a level made from the last one.
    void Subdivide();
    // Level k, subdividing until it exists (vertices added here get no UV).
    const std::vector<uint32_t>& GetLevel(uint32_t k);

    // u from the angle about y (0.25 at +x), v from 0 at the top to 1 at
    // the bottom; the poles get u 0.5.
    static JBMetaVec2D<float> ComputeUV(const JBMetaVec3D<float>& p);

    std::vector<JBMetaVec3D<float>> mVertices;
    std::vector<JBMetaVec2D<float>> mUVs;
    std::vector<std::unique_ptr<std::vector<uint32_t>>> mLevels;
};
