// Navigation mesh: loading and linking faces, the lookup quadtree, point
// location, face-to-face expansion and the funnel scan.
#include "rudo-path/KESPNavMesh.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "rudo-path/KESPPolyPath.h"
#include "rudo-path/RUDOPathFinder.h"

namespace {

// A quadrant this deep no longer splits: faces that cannot be told apart
// by position (copies of one polygon) would otherwise divide it forever.
constexpr uint32_t kNavMaxDepth = 24;

// The z part of the 2D cross product: above 0 when b lies counter-clockwise from a, below 0 when
// clockwise, 0 when they are in line. (1, 0) with (0, 1) gives 1. The point test and the funnel
// both depend on this sign.
float NavCross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// All four borders count as inside, so a point on the line between two quadrants is held by both.
bool NavRectHolds(const JBMetaRect<float>& r, float x, float y) {
    return r.xMin <= x && x <= r.xMax && r.yMin <= y && y <= r.yMax;
}

}  // namespace

// Must run again after the vertices change: the tree places faces by these bounds and the search
// measures from this centroid. The centroid is the mean of the corners, not the centre of area.
void KESPNavMeshFace::UpdateBounds() {
    bounds = JBMetaRect<float>{3.4028235e38f, -3.4028235e38f, 3.4028235e38f, -3.4028235e38f};
    // Without vertices the inverted bounds stay, and the division by the count below is avoided.
    if (vertices.empty()) return;
    const float inv = float(1.0 / double(vertices.size()));
    JBMetaVec3D<float> sum{0, 0, 0};
    for (const JBMetaVec3D<float>& v : vertices) {
        sum.x += v.x;
        sum.y += v.y;
        sum.z += v.z;
        bounds.xMin = std::min(bounds.xMin, v.x);
        bounds.xMax = std::max(bounds.xMax, v.x);
        bounds.yMin = std::min(bounds.yMin, v.y);
        bounds.yMax = std::max(bounds.yMax, v.y);
    }
    centroid = JBMetaVec3D<float>{sum.x * inv, sum.y * inv, sum.z * inv};
}

// The point must be on the left of, or exactly on, each side in turn, which works only for convex
// counter-clockwise faces. Height is ignored. A point on a shared side is in both faces.
bool KESPNavMeshFace::Contains(float x, float y) const {
    const size_t n = vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const JBMetaVec3D<float>& a = vertices[i];
        const JBMetaVec3D<float>& b = vertices[(i + 1) % n];
        if (NavCross(b.x - a.x, b.y - a.y, x - a.x, y - a.y) < 0) return false;
    }
    return true;
}

// The stored bounds reject most misfits before the vertices are walked. The walk also refuses a
// NaN coordinate, which std::min and std::max pass over when the bounds are made.
bool KESPNavMeshTreeNode::ContainsFace(const KESPNavMeshFace& f) const {
    if (!(rect.xMin <= f.bounds.xMin && f.bounds.xMax <= rect.xMax && rect.yMin <= f.bounds.yMin &&
          f.bounds.yMax <= rect.yMax))
        return false;
    for (const JBMetaVec3D<float>& v : f.vertices)
        if (!NavRectHolds(rect, v.x, v.y)) return false;
    return true;
}

// Goes down to the first quadrant that holds the whole face. A face that straddles a dividing line
// fits in none and stays in the inner node, which is why lookups read the faces of inner nodes
// too.
void KESPNavMeshTreeNode::Insert(KESPNavMeshFace* f) {
    KESPNavMeshTreeNode* node = this;
    while (!node->IsLeaf()) {
        KESPNavMeshTreeNode* into = nullptr;
        for (int c = 0; c < 4 && !into; ++c)
            if (node->children[c].ContainsFace(*f)) into = &node->children[c];
        if (!into) {
            node->faces.push_back(f);
            return;
        }
        node = into;
    }
    node->faces.push_back(f);
    // Faces arrive one at a time, so testing for equality is enough: with a capacity of 4, the
    // fourth face splits the leaf. At the depth limit the list simply grows.
    if (node->faces.size() == node->capacity && node->depth < kNavMaxDepth) {
        node->Split();
        node->Redistribute();
    }
}

// Only makes the quadrants; Redistribute must follow to move the faces down. A rect of 0 to 8 by 0
// to 4 is cut at x = 4 and y = 2, and neighbouring quadrants share those lines.
void KESPNavMeshTreeNode::Split() {
    const float xm = (rect.xMin + rect.xMax) * 0.5f, ym = (rect.yMin + rect.yMax) * 0.5f;
    children.reset(new KESPNavMeshTreeNode[4]);
    const JBMetaRect<float> r[4] = {{rect.xMin, xm, rect.yMin, ym},
                                    {xm, rect.xMax, rect.yMin, ym},
                                    {rect.xMin, xm, ym, rect.yMax},
                                    {xm, rect.xMax, ym, rect.yMax}};
    for (int c = 0; c < 4; ++c) {
        children[c].rect = r[c];
        children[c].capacity = capacity;
        children[c].depth = depth + 1;
    }
}

void KESPNavMeshTreeNode::Redistribute() {
    for (int c = 0; c < 4; ++c)
        for (size_t i = 0; i < faces.size();) {
            if (children[c].ContainsFace(*faces[i])) {
                // May split the child in its turn, when many faces crowd into one quadrant.
                children[c].Insert(faces[i]);
                // The next face slides into slot i, so i must not advance here.
                faces.erase(faces.begin() + long(i));
            } else {
                ++i;
            }
        }
}

// Collects candidates only: being listed in a visited node does not mean that a face holds the
// point. The stamp marks a face as already listed for this query.
void KESPNavMeshTreeNode::GatherFaces(float x, float y, uint32_t stamp, std::vector<KESPNavMeshFace*>& out) const {
    for (KESPNavMeshFace* f : faces)
        if (f->stamp != stamp) {
            f->stamp = stamp;
            out.push_back(f);
        }
    if (IsLeaf()) return;
    // Every quadrant that holds the point: one on a quadrant boundary is in several.
    for (int c = 0; c < 4; ++c)
        if (NavRectHolds(children[c].rect, x, y)) children[c].GatherFaces(x, y, stamp, out);
}

size_t KESPNavMesh::PosHash::operator()(const std::pair<float, float>& p) const {
    // 0 and -0 are one position: hash them alike.
    const float x = p.first == 0 ? 0.0f : p.first, y = p.second == 0 ? 0.0f : p.second;
    uint32_t bx, by;
    std::memcpy(&bx, &x, 4);
    std::memcpy(&by, &y, 4);
    // The bit patterns of x and y fill the high and low halves of one 64-bit value, so different
    // positions stay distinct until the final hash.
    return std::hash<uint64_t>()((uint64_t(bx) << 32) | by);
}

// Positions match exactly, with no tolerance: corners that differ in the last bit get different
// numbers, and their faces are not linked there.
uint32_t KESPNavMesh::AffirmVertex(float x, float y) {
    auto it = mVertices.find({x, y});
    if (it != mVertices.end()) return it->second;
    mVertices.emplace(std::make_pair(x, y), mNextVertex);
    return mNextVertex++;
}

KESPNavMesh::Edge& KESPNavMesh::AffirmEdge(uint32_t a, uint32_t b) {
    // The larger number goes in the high half, so 3 to 7 and 7 to 3 find the same edge.
    // Neighbouring counter-clockwise faces walk their common side in opposite directions.
    const uint64_t key = (uint64_t(std::max(a, b)) << 32) | std::min(a, b);
    auto it = mEdges.find(key);
    if (it == mEdges.end()) {
        Edge e;
        e.a = a;
        e.b = b;
        it = mEdges.emplace(key, e).first;
    }
    return it->second;
}

void KESPNavMesh::ClearVertices() {
    mVertices.clear();
    mNextVertex = 0;
}

bool KESPNavMesh::PathsAreFinite(const std::vector<KESPPolyPath*>& paths, std::string* why) {
    for (size_t entry = 0; entry < paths.size(); ++entry) {
        uint32_t v;
        if (!paths[entry]->FindNonFiniteVert(v)) continue;
        if (why) {
            const JBMetaVec3D<float>& at = paths[entry]->GetVert(v);
            char text[160];
            std::snprintf(text, sizeof text, "vertex %u of entry %d is not finite (%g, %g)", v + 1,
                          static_cast<int>(entry + 1), static_cast<double>(at.x), static_cast<double>(at.y));
            *why = text;
        }
        return false;
    }
    return true;
}

bool KESPNavMesh::BuildFromPaths(const std::vector<KESPPolyPath*>& paths, std::string* why) {
    // An empty list succeeds and leaves the present mesh as it is.
    if (paths.empty()) return true;
    for (size_t k = 0; k < paths.size(); ++k) {
        const KESPPolyPath& p = *paths[k];
        const uint32_t n = p.GetVertCount();
        double area = 0;
        // Positions seen so far, by hash: one pass however large the face.
        std::unordered_set<std::pair<float, float>, PosHash, PosEq> seen;
        seen.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            const JBMetaVec3D<float>&a = p.GetVert(i), &b = p.GetVert((i + 1) % n);
            // The shoelace sum, which is twice the signed area: a 2 by 2 square gives 8
            // counter-clockwise and -8 clockwise. Only its being zero matters here.
            area += double(a.x) * b.y - double(a.y) * b.x;
            seen.insert({a.x, a.y});
        }
        const uint32_t distinct = uint32_t(seen.size());
        if (distinct < 3 || area == 0) {
            if (why)
                *why = "polygon " + std::to_string(k + 1) + " is degenerate: " + std::to_string(distinct) +
                       " distinct vertices" + (distinct >= 3 ? ", no area" : "");
            return false;
        }
    }
    // Every path has passed by now, so a refusal above cannot leave a half-replaced mesh.
    ClearVertices();
    mFaces.clear();
    for (size_t k = 0; k < paths.size(); ++k) {
        std::unique_ptr<KESPNavMeshFace> f(new KESPNavMeshFace());
        // The id is the index in mFaces, and serves as the node number in the path search and in
        // the face lists given to FindNavigationPath.
        f->id = uint32_t(k);
        const uint32_t n = paths[k]->GetVertCount();
        for (uint32_t i = 0; i < n; ++i) f->vertices.push_back(paths[k]->GetVert(i));
        f->vertexNumbers.assign(n, -1);
        // Slot s belongs to the side from vertex s to vertex s + 1, the last side closing back to
        // vertex 0. Null means nothing lies across it.
        f->neighbours.assign(n, nullptr);
        f->UpdateBounds();
        mFaces.push_back(std::move(f));
    }
    Build();
    return true;
}

// Must follow any change to mFaces: the edges and the tree hold plain pointers to faces, and both
// are thrown away and made again here.
void KESPNavMesh::Build() {
    mEdges.clear();
    mRoot = KESPNavMeshTreeNode();
    for (auto& fp : mFaces) {
        KESPNavMeshFace& f = *fp;
        // Starting from the last vertex makes the closing side the first edge visited.
        uint32_t prev = AffirmVertex(f.vertices.back().x, f.vertices.back().y);
        for (uint32_t j = 0; j < f.VertexCount(); ++j) {
            const uint32_t cur = AffirmVertex(f.vertices[j].x, f.vertices[j].y);
            f.vertexNumbers[j] = int32_t(cur);
            Edge& e = AffirmEdge(prev, cur);
            // An edge takes two different faces at most. A third face on it finds both places
            // filled and gets no link across it.
            if (e.first != &f && e.second != &f) {
                if (!e.first) e.first = &f;
                else if (!e.second) e.second = &f;
            }
            prev = cur;
        }
    }
    auto link = [](KESPNavMeshFace& from, KESPNavMeshFace* to, const Edge& e) {
        const uint32_t n = from.VertexCount();
        for (uint32_t s = 0; s < n; ++s) {
            const uint32_t va = uint32_t(from.vertexNumbers[s]), vb = uint32_t(from.vertexNumbers[(s + 1) % n]);
            // Either direction matches, because the edge keeps the order of the face that made it.
            if ((va == e.a || va == e.b) && (vb == e.a || vb == e.b)) {
                from.neighbours[s] = to;
                return;
            }
        }
    };
    for (auto& [key, e] : mEdges)
        if (e.first && e.second) {
            link(*e.first, e.second, e);
            link(*e.second, e.first, e);
        }
    if (mFaces.empty()) {
        mRoot.rect = JBMetaRect<float>{3.4028235e38f, -3.4028235e38f, 3.4028235e38f, -3.4028235e38f};
    } else {
        // The root must span all faces before the first Insert, since each split takes its
        // dividing lines from this rect.
        mRoot.rect = mFaces[0]->bounds;
        for (auto& f : mFaces) {
            mRoot.rect.xMin = std::min(mRoot.rect.xMin, f->bounds.xMin);
            mRoot.rect.xMax = std::max(mRoot.rect.xMax, f->bounds.xMax);
            mRoot.rect.yMin = std::min(mRoot.rect.yMin, f->bounds.yMin);
            mRoot.rect.yMax = std::max(mRoot.rect.yMax, f->bounds.yMax);
        }
    }
    for (auto& f : mFaces) mRoot.Insert(f.get());
}

// Where faces overlap or touch at the point, the first one gathered wins, and inner nodes are
// gathered before their quadrants. Each lookup writes stamps into the faces, so lookups on one
// mesh must not run at the same time.
KESPNavMeshFace* KESPNavMesh::FindFaceAtPoint(float x, float y) {
    ++mQueryStamp;
    std::vector<KESPNavMeshFace*> candidates;
    mRoot.GatherFaces(x, y, mQueryStamp, candidates);
    for (KESPNavMeshFace* f : candidates)
        if (f->Contains(x, y)) return f;
    return nullptr;
}

void KESPNavMesh::ExpandNode(RUDOPathFinder& finder, int32_t node) {
    if (node < 0 || size_t(node) >= mFaces.size()) return;
    const KESPNavMeshFace& f = *mFaces[size_t(node)];
    const int32_t target = finder.GetTargetNode();
    // A target that names no face gives no estimate.
    const KESPNavMeshFace* t = target >= 0 && size_t(target) < mFaces.size() ? mFaces[size_t(target)].get() : nullptr;
    auto dist2 = [](const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b) {
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        // Squared length, with height included: centres 3 apart in x and 4 in y cost 25, not 5,
        // before the weight.
        return dx * dx + dy * dy + dz * dz;
    };
    for (KESPNavMeshFace* n : f.neighbours) {
        if (!n || finder.WasReached(int32_t(n->id))) continue;
        finder.AddCandidate(int32_t(n->id), dist2(n->centroid, f.centroid) * finder.GetGWeight(),
                            t ? dist2(n->centroid, t->centroid) * finder.GetHWeight() : 0.0f);
    }
}

// The funnel scan: from the apex it keeps the narrowest left and right limits through the portals
// passed so far, and adds a corner whenever one limit crosses the other. Each id must be a
// neighbour of the one before. A single id gives just start and end.
bool KESPNavMesh::FindNavigationPath(const JBMetaVec3D<float>& start, const JBMetaVec3D<float>& end,
                                     const std::vector<uint32_t>& ids, std::vector<JBMetaVec3D<float>>& out) const {
    const size_t n = ids.size();
    if (n == 0) return false;
    std::vector<JBMetaVec3D<float>> left(n), right(n);
    for (size_t i = 0; i + 1 < n; ++i) {
        if (ids[i] >= mFaces.size() || ids[i + 1] >= mFaces.size()) return false;
        const KESPNavMeshFace& a = *mFaces[ids[i]];
        const KESPNavMeshFace* b = mFaces[ids[i + 1]].get();
        uint32_t k = 0;
        while (k < a.VertexCount() && a.neighbours[k] != b) ++k;
        if (k == a.VertexCount()) return false;
        // Seen from inside a counter-clockwise face, looking out through side k, vertex k is on
        // the right and the next one on the left.
        right[i] = a.vertices[k];
        left[i] = a.GetVertex(k + 1);
    }
    // The loop checks ids in pairs, so a list of one id is checked only here.
    if (ids[n - 1] >= mFaces.size()) return false;
    // The end acts as a last portal of no width, which forces out any corner still needed to reach
    // it.
    left[n - 1] = right[n - 1] = end;
    out.clear();
    out.push_back(start);
    JBMetaVec3D<float> apex = start, l = start, r = start;
    size_t li = 0, ri = 0, i = 0;
    auto cross = [](const JBMetaVec3D<float>& o, const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b) {
        return NavCross(a.x - o.x, a.y - o.y, b.x - o.x, b.y - o.y);
    };
    // Every restart moves the apex onto a later portal point or stays; the
    // bound only stops portals that coincide from cycling.
    size_t guard = 4 * n * n + 64;
    while (i < n) {
        // At this point `out` already holds part of a path, so callers must go by the result.
        if (--guard == 0) return false;
        const JBMetaVec3D<float>& q = left[i];
        const float cl = cross(apex, l, q);
        // Also the case just after a restart, when the limit equals the apex: the portal's point
        // is taken as it is.
        if (cl == 0) {
            l = q;
            li = i;
        } else if (cl < 0) {
            // Looking along y from apex (0, 0) with l (-1, 2) and r (1, 2): q (0, 4) gives 4 and
            // narrows the funnel, while q (3, 4) gives -2, past the right limit, so r becomes a
            // corner.
            if (cross(apex, r, q) >= 0) {
                l = q;
                li = i;
            } else {
                out.push_back(r);
                apex = l = r;
                li = ri;
                // The scan resumes at the portal that gave the corner, because later portals were
                // judged from the old apex.
                i = ri;
                continue;
            }
        }
        const JBMetaVec3D<float>& p = right[i];
        const float cr = cross(apex, r, p);
        if (cr == 0) {
            r = p;
            ri = i;
        } else if (cr > 0) {
            // The mirror of the left side: the signs are reversed, and crossing over makes l the
            // corner.
            if (cross(apex, l, p) <= 0) {
                r = p;
                ri = i;
            } else {
                out.push_back(l);
                apex = r = l;
                ri = li;
                i = li;
                continue;
            }
        }
        ++i;
    }
    out.push_back(end);
    return true;
}
