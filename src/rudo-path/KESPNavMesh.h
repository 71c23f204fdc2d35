// A walking surface of convex faces (counter-clockwise, y up), one per
// polygon path; faces sharing an edge whose two end positions are exactly
// equal are neighbours. As a path graph it is searched face to face from
// centre to centre; a quadtree finds the face under a point, and a funnel
// scan turns a face path into the turning points of a smoothed polyline.
//
// Edges are keyed by both 32-bit vertex numbers, so any number of vertices
// links correctly; the lookup descends into every quadrant that holds the
// point, so points on a quadrant boundary find their face; polygons with
// fewer than three distinct vertices or no area are refused with a report.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "jb-math/JBMetaRect.h"
#include "jb-math/JBMetaVec3D.h"
#include "rudo-path/RUDOPathGraph.h"

class KESPPolyPath;

struct KESPNavMeshFace {
    uint32_t stamp = 0;
    uint32_t id = 0;
    std::vector<JBMetaVec3D<float>> vertices;
    std::vector<int32_t> vertexNumbers;
    std::vector<KESPNavMeshFace*> neighbours;
    JBMetaVec3D<float> centroid{0, 0, 0};
    JBMetaRect<float> bounds{3.4028235e38f, -3.4028235e38f, 3.4028235e38f, -3.4028235e38f};

    uint32_t VertexCount() const { return uint32_t(vertices.size()); }
    const JBMetaVec3D<float>& GetVertex(uint32_t i) const { return vertices[i % vertices.size()]; }
    void UpdateBounds();
    bool Contains(float x, float y) const;
};

struct KESPNavMeshTreeNode {
    JBMetaRect<float> rect{0, 0, 0, 0};
    uint32_t capacity = 4;
    uint32_t depth = 0;
    std::vector<KESPNavMeshFace*> faces;
    std::unique_ptr<KESPNavMeshTreeNode[]> children;

    bool IsLeaf() const { return !children; }
    bool ContainsFace(const KESPNavMeshFace& f) const;
    void Insert(KESPNavMeshFace* f);
    void Split();
    void Redistribute();
    void GatherFaces(float x, float y, uint32_t stamp, std::vector<KESPNavMeshFace*>& out) const;
};

class KESPNavMesh : public virtual RUDOPathGraph {
public:
    RUDO_LUA_FACTORY_CLASS(KESPNavMesh)
    KESPNavMesh() { JB_RTTI_INIT(RUDOPathGraph); }

    // One face per path (its vertices as stored, untransformed). False,
    // with the mesh unchanged, when a path has fewer than three distinct
    // vertices or encloses no area; `why` says which.
    bool BuildFromPaths(const std::vector<KESPPolyPath*>& paths, std::string* why);
    // Whether every vertex of the paths has a finite x and y, as a mesh
    // needs; if not, `why` names the first that has not ("vertex 2 of entry
    // 1 is not finite (nan, 0)", both 1-based).
    static bool PathsAreFinite(const std::vector<KESPPolyPath*>& paths, std::string* why);
    void ClearVertices();
    KESPNavMeshFace* FindFaceAtPoint(float x, float y);
    bool FindNavigationPath(const JBMetaVec3D<float>& start, const JBMetaVec3D<float>& end,
                            const std::vector<uint32_t>& ids, std::vector<JBMetaVec3D<float>>& out) const;
    void ExpandNode(RUDOPathFinder& finder, int32_t node) override;
    bool HasNode(int32_t node) const override { return node >= 0 && size_t(node) < mFaces.size(); }

    uint32_t GetFaceCount() const { return uint32_t(mFaces.size()); }
    const KESPNavMeshFace& GetFace(uint32_t i) const { return *mFaces[i]; }

private:
    struct Edge {
        uint32_t a = 0, b = 0;
        KESPNavMeshFace* first = nullptr;
        KESPNavMeshFace* second = nullptr;
    };
    struct PosHash {
        size_t operator()(const std::pair<float, float>& p) const;
    };
    struct PosEq {
        bool operator()(const std::pair<float, float>& a, const std::pair<float, float>& b) const {
            return a.first == b.first && a.second == b.second;
        }
    };
    uint32_t AffirmVertex(float x, float y);
    Edge& AffirmEdge(uint32_t a, uint32_t b);
    void Build();

    uint32_t mQueryStamp = 0;
    std::vector<std::unique_ptr<KESPNavMeshFace>> mFaces;
    std::unordered_map<std::pair<float, float>, uint32_t, PosHash, PosEq> mVertices;
    std::map<uint64_t, Edge> mEdges;
    uint32_t mNextVertex = 0;
    KESPNavMeshTreeNode mRoot;
};
