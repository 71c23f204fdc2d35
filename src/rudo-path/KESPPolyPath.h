// A polygon in the scene graph: a transform node with a list of vertices in
// its own model space (counter-clockwise, y up, for every shape it builds).
// Its vertices go out to the clipper and the partition in world space,
// through the local-to-world matrix, and come back through world-to-local.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-sim/RUDOTransform.h"

namespace ClipperLib {
struct IntPoint;
}
struct KESPPartitionPoly;

class KESPPolyPath : public virtual RUDOTransform {
public:
    RUDO_LUA_FACTORY_CLASS(KESPPolyPath)
    KESPPolyPath() { JB_RTTI_INIT(RUDOTransform); }

    uint32_t GetVertCount() const { return static_cast<uint32_t>(mVerts.Size()); }
    const JBMetaVec3D<float>& GetVert(uint32_t i) const { return mVerts[i]; }
    // The first vertex whose x or y is not finite (a face through it has no
    // inside a point test can find); false when all are.
    bool FindNonFiniteVert(uint32_t& index) const;
    // Every vertex, in the path's own space or through its local-to-world
    // matrix.
    std::vector<JBMetaVec3D<float>> GetVerts(bool world);
    // The most vertices a path holds (192 MiB of them).
    static constexpr uint32_t kMaxVerts = 1u << 24;

    bool Reserve(uint32_t count) { return mVerts.Resize(count) == 0; }
    // Reserve, the vertices it adds put at the origin.
    bool ReserveAtOrigin(uint32_t count);
    void SetVert(uint32_t i, const JBMetaVec3D<float>& v) { mVerts[i] = v; }

    void InitEllipse(float x, float y, float rx, float ry, uint32_t steps);
    void InitRect(float x0, float y0, float x1, float y1, uint32_t steps);
    bool IsInside(const JBMetaVec3D<float>& p) const;
    void Offset(const JBMetaVec3D<float>& d);
    void Clean(float distance);
    void CopyFrom(const KESPPolyPath& source, bool reversed);

    // World-space hand-offs (a pending node update runs first). Clipper
    // points are the world coordinates times the scale, truncated toward
    // zero and saturated to the 32-bit range.
    uint32_t ToClipperPath(float scale, std::vector<ClipperLib::IntPoint>& out);
    uint32_t FromClipperPath(float scale, const std::vector<ClipperLib::IntPoint>& in);
    uint32_t ToPartitionPoly(KESPPartitionPoly& out);
    uint32_t FromPartitionPoly(const KESPPartitionPoly& in);

    JBLeanArray<JBMetaVec3D<float>> mVerts;
};
