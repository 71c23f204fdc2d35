// The metaball mesher: the field, the corner cache, the seeded flood over
// the cells the surface crosses, per-cell vertex placement with normals
// from the balls' gradient, and the upload into the mesh's buffers.
#include "kesp-fx/DQMarchingCubes.h"

#include <algorithm>
#include <cmath>

#include "jb-gfx/JGLEnum.h"

// Turns a set of weighted balls into a triangle mesh of the surface where their summed field
// crosses 0.5. Setup sizes the grid and must come before a Build that is to give triangles. Build
// seeds from each ball with positive weight, walks to a cell the surface crosses, and floods from
// there through the cut faces, so cells far from the surface are not visited. Polygonise and
// QueueNeighbours drive that flood through shared cell flags, while corner values are cached
// across neighbouring cells. The result is staged in vectors, and Upload moves it into the mesh's
// buffers.
static_assert(sizeof(DQMarchingCubes::Vertex) == DQMarchingCubes::VERTEX_SIZE, "vertices are packed");

namespace {

const int8_t kCubeCases[256][16] = {
#include "kesp-fx/DQMarchingCubesCases.inc"
};

// Corner offsets (x, y, z) and the edges' corner pairs, first corner first.
const int32_t kCornerOffsets[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                      {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
// Each pair runs from the lower corner to the higher along its axis, so cells sharing an edge
// interpolate it in the same direction and place their separate vertices together.
const int32_t kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                                     {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};

// Face masks in the order +x, -x, +y, -y, +z, -z, with the step to the
// neighbour across each face.
const uint8_t kFaceMasks[6] = {0x66, 0x99, 0xF0, 0x0F, 0xCC, 0x33};
const int32_t kFaceSteps[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// For each of the 256 corner cases, the faces with some but not all corners inside. Case 1 has
// only corner 0 inside, which lies on -x, -y and -z, so its bits are 2 + 8 + 32 = 42.
struct CubeFaceTable {
    uint8_t bits[256];
    CubeFaceTable() {
        for (uint32_t i = 0; i < 256; ++i) {
            bits[i] = 0;
            for (uint32_t f = 0; f < 6; ++f) {
                const uint32_t set = i & kFaceMasks[f];
                if (set != 0 && set != kFaceMasks[f]) bits[i] |= uint8_t(1u << f);
            }
        }
    }
};

const CubeFaceTable& CubeFaces() {
    static const CubeFaceTable table;
    return table;
}

// 1 inside r0, 0 beyond r1, a quintic smoothstep down between them.
float BallFalloff(float d, float r0, float r1) {
    // This test comes first so that equal radii, as Setup gives for n = 1, never reach the
    // division by r1 - r0.
    if (d >= r1) return 0.0f;
    if (d <= r0) return 1.0f;
    const float t = (d - r0) / (r1 - r0);
    return 1.0f - t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

}  // namespace

const int8_t* DQMarchingCubes::CaseTriangles(uint32_t cubeCase) { return kCubeCases[cubeCase & 0xFFu]; }

uint8_t DQMarchingCubes::CaseFaces(uint32_t cubeCase) { return CubeFaces().bits[cubeCase & 0xFFu]; }

DQMarchingCubes::DQMarchingCubes() {
    // Builds the shared face table now, so the first flood finds it ready.
    CubeFaces();
    mFormat = JBStrongPtr<RUDOVertexFormat>(new RUDOVertexFormat());
    mFormat->DeclareAttribute(0, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_COORD, false);
    mFormat->DeclareAttribute(1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_NORMAL, false);
    mFormat->DeclareAttribute(2, JGL_TYPE_UNSIGNED_BYTE, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);
    mVertexBuffer = JBStrongPtr<RUDOVertexBuffer>(new RUDOVertexBuffer());
    mVertexBuffer->Reserve(uint64_t(MAX_VERTICES) * VERTEX_SIZE);
    mVertexBuffer->ReserveVBOs(2);
    mIndexBuffer = JBStrongPtr<RUDOIndexBuffer>(new RUDOIndexBuffer());
    mIndexBuffer->SetIndexSize(4);
    mIndexBuffer->Reserve(uint64_t(MAX_INDICES) * 4u);
    mIndexBuffer->ReserveVBOs(2);
    mMesh = JBStrongPtr<DQMarchingCubesMesh>(new DQMarchingCubesMesh());
    mMesh->mPrimType = JGL_PRIM_TRIANGLES;
    mMesh->SetVertexBuffer(0, mVertexBuffer, mFormat);
    mMesh->SetIndexBuffer(mIndexBuffer);
    mVertices.reserve(MAX_VERTICES);
    mIndices.reserve(MAX_INDICES);
    mQueue.reserve(32);
}

// Changes the grid but keeps the balls and the last mesh. For n = 10 cells are 0.2 wide, with 11
// corners per axis, 1331 corner slots and 1000 cell slots.
void DQMarchingCubes::Setup(int32_t n) {
    n = std::clamp<int32_t>(n, 1, MAX_RESOLUTION);
    mResolution = n;
    mCellSize = 2.0f / float(n);
    mStride = n + 1;
    // Radii are derived only while both are still zero, so a later Setup with another resolution
    // keeps the first ones. n = 10 gives 0.1 and 0.3.
    if (mInnerRadius == 0.0f && mOuterRadius == 0.0f) {
        mInnerRadius = std::clamp(1.0f / float(n), 0.0f, 1.0f);
        mOuterRadius = std::min(std::max(3.0f / float(n), 1.0f / float(n)), 1.0f);
    }
    const size_t corners = size_t(mStride) * size_t(mStride) * size_t(mStride);
    mCornerValues.assign(corners, 0.0f);
    mCornerFlags.assign(corners, 0);
    mCellFlags.assign(size_t(n) * size_t(n) * size_t(n), 0);
}

// The falloff takes half the real distance. With radii 0.1 and 0.3, a lone ball of weight 1 is
// full up to distance 0.2, gone from 0.6, and crosses 0.5 at distance 0.4.
float DQMarchingCubes::FieldAt(float x, float y, float z) const {
    float sum = 0.0f;
    for (const Ball& ball : mBalls) {
        const float dx = x - ball.x, dy = y - ball.y, dz = z - ball.z;
        const float d = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
        sum += BallFalloff(d, ball.w * mInnerRadius, ball.w * mOuterRadius);
    }
    return sum;
}

float DQMarchingCubes::CornerValue(int32_t a, int32_t b, int32_t c) {
    const size_t at = CornerAt(a, b, c);
    // The flag, not the value, tells whether a corner is known, so Build resets only the flags and
    // stale values are never read.
    if (mCornerFlags[at]) return mCornerValues[at];
    const int32_t n = mResolution;
    // The two lowest and the highest layers of each axis stay empty, so the
    // surface always closes inside the grid.
    float value = 0.0f;
    // For n = 10 only corners 2 to 9 are sampled; below n = 3 none are, and the mesh is empty.
    if (a > 1 && a < n && b > 1 && b < n && c > 1 && c < n)
        value = FieldAt(float(a) * mCellSize - 1.0f, float(b) * mCellSize - 1.0f, float(c) * mCellSize - 1.0f);
    mCornerValues[at] = value;
    mCornerFlags[at] = 1;
    return value;
}

// Samples the eight corners, marks the cell done and appends its triangles. The returned case
// tells the caller which faces to flood through, and it is returned even when the vertex or index
// limit drops triangles.
uint32_t DQMarchingCubes::Polygonise(int32_t a, int32_t b, int32_t c) {
    float values[8];
    uint32_t cubeCase = 0;
    for (uint32_t k = 0; k < 8; ++k) {
        values[k] = CornerValue(a + kCornerOffsets[k][0], b + kCornerOffsets[k][1], c + kCornerOffsets[k][2]);
        if (values[k] > 0.5f) cubeCase |= 1u << k;
    }
    mCellFlags[CellAt(a, b, c)] = 1;
    ++mPolygonised;
    const int8_t* triangles = kCubeCases[cubeCase];
    // Each cell makes its own vertices: -1 not yet made, -2 past the limit.
    int32_t edgeVertex[12];
    std::fill(edgeVertex, edgeVertex + 12, -1);
    const float base[3] = {float(a) * mCellSize - 1.0f, float(b) * mCellSize - 1.0f, float(c) * mCellSize - 1.0f};
    for (uint32_t t = 0; t < 15 && triangles[t] >= 0; t += 3) {
        bool whole = true;
        for (uint32_t k = 0; k < 3; ++k) {
            const int32_t e = triangles[t + k];
            if (edgeVertex[e] == -1) {
                if (mVertices.size() >= MAX_VERTICES) {
                    edgeVertex[e] = -2;
                } else {
                    const int32_t p = kEdgeCorners[e][0], q = kEdgeCorners[e][1];
                    // A crossed edge has one end above 0.5 and the other not, so the divisor is
                    // not zero and s stays within 0 to 1. Ends of 0.9 and 0.4 give -0.4 / -0.5 =
                    // 0.8 of the way from p to q.
                    const float s = (0.5f - values[p]) / (values[q] - values[p]);
                    Vertex v;
                    for (int i = 0; i < 3; ++i)
                        v.pos[i] = base[i] + (float(kCornerOffsets[p][i]) +
                                              s * float(kCornerOffsets[q][i] - kCornerOffsets[p][i])) *
                                                 mCellSize;
                    float g[3] = {0.0f, 0.0f, 0.0f};
                    for (const Ball& ball : mBalls) {
                        const float d[3] = {v.pos[0] - ball.x, v.pos[1] - ball.y, v.pos[2] - ball.z};
                        const float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                        if (len2 <= 0.0f) continue;  // a vertex on a centre has no direction from it
                        // Multiplied by d, this is a push away from the centre of size 2w / r^3,
                        // so a ball at half the distance counts eight times as much. It follows w
                        // / r^2, not the falloff that shapes the surface.
                        const float f = 2.0f * ball.w / (len2 * len2);
                        for (int i = 0; i < 3; ++i) g[i] += f * d[i];
                    }
                    const float len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
                    // When the pushes cancel out or no ball contributes, the normal stays as it is
                    // rather than being divided by zero.
                    for (int i = 0; i < 3; ++i) v.normal[i] = len > 0.0f ? g[i] / len : g[i];
                    v.color[0] = v.color[1] = v.color[2] = 255;
                    v.color[3] = 0;
                    edgeVertex[e] = int32_t(mVertices.size());
                    mVertices.push_back(v);
                }
            }
            if (edgeVertex[e] < 0) whole = false;
        }
        // Only whole triangles of written vertices reach the index list.
        if (!whole || mIndices.size() + 3 > MAX_INDICES) continue;
        // Indices come in threes, so the list stops at 19998, the last multiple of 3 within
        // MAX_INDICES.
        for (uint32_t k = 0; k < 3; ++k) mIndices.push_back(uint32_t(edgeVertex[triangles[t + k]]));
    }
    return cubeCase;
}

void DQMarchingCubes::QueueNeighbours(const Cell& cell, uint32_t cubeCase) {
    const uint8_t faces = CubeFaces().bits[cubeCase];
    const int32_t n = mResolution;
    for (uint32_t f = 0; f < 6; ++f) {
        if (!(faces & (1u << f))) continue;
        const Cell next{cell.a + kFaceSteps[f][0], cell.b + kFaceSteps[f][1], cell.c + kFaceSteps[f][2]};
        if (next.a < 0 || next.b < 0 || next.c < 0 || next.a >= n || next.b >= n || next.c >= n) continue;
        uint8_t& flag = mCellFlags[CellAt(next.a, next.b, next.c)];
        if (flag != 0) continue;
        // Marking on entry, before the cell is polygonised, keeps a cell reached from several
        // sides from being queued twice.
        flag = 2;
        mQueue.push_back(next);
    }
}

void DQMarchingCubes::Build() {
    mVertices.clear();
    mIndices.clear();
    mPolygonised = 0;
    const int32_t n = mResolution;
    if (n > 0) {
        // Balls may have changed since the last build, so both the corner cache and the visited
        // marks start afresh.
        std::fill(mCornerFlags.begin(), mCornerFlags.end(), uint8_t(0));
        std::fill(mCellFlags.begin(), mCellFlags.end(), uint8_t(0));
        for (const Ball& ball : mBalls) {
            if (!(ball.w > 0.0f)) continue;
            int32_t seed[3];
            bool inside = true;
            const float coords[3] = {ball.x, ball.y, ball.z};
            for (int i = 0; i < 3; ++i) {
                // Truncated toward zero, as the cell of a point just below
                // the grid's start is still cell 0.
                const float f = (coords[i] + 1.0f) / mCellSize + 0.5f;
                // Written as a negated range test so that a NaN coordinate is rejected too, before
                // the cast to an integer. At n = 10 a ball at 0 gives 5.5, hence cell 5.
                if (!(f > -1.0f && f < float(n))) {
                    inside = false;
                    break;
                }
                seed[i] = int32_t(f);
            }
            if (!inside) continue;
            Cell cell{seed[0], seed[1], seed[2]};
            // 255 doubles as "nothing to flood from": it remains if the first cell was already
            // done, if the walk meets a done cell, or if it leaves the grid.
            uint32_t cubeCase = 255;
            // Down through a blob's full inside until a cell the surface
            // crosses; a cell polygonised before ends the seed.
            while (cell.c >= 0 && mCellFlags[CellAt(cell.a, cell.b, cell.c)] != 1) {
                cubeCase = Polygonise(cell.a, cell.b, cell.c);
                if (cubeCase != 255) break;
                --cell.c;
            }
            if (cubeCase == 255) continue;
            mQueue.clear();
            QueueNeighbours(cell, cubeCase);
            while (!mQueue.empty()) {
                // Taken by value, because QueueNeighbours pushes onto the same vector and may move
                // its storage.
                const Cell next = mQueue.back();
                mQueue.pop_back();
                QueueNeighbours(next, Polygonise(next.a, next.b, next.c));
            }
        }
    }
    Upload();
}

// Copies only the staged mesh and the cell count; this mesher's balls, radii and grid stay its
// own.
void DQMarchingCubes::CopyMesh(const DQMarchingCubes& other) {
    mVertices = other.mVertices;
    mIndices = other.mIndices;
    mPolygonised = other.mPolygonised;
    Upload();
}

void DQMarchingCubes::Upload() {
    mVertexBuffer->SetCursor(0);
    // The vertices go over as raw bytes, which is why Vertex must have no padding and match the
    // declared attributes.
    if (!mVertices.empty()) mVertexBuffer->WriteBytes(mVertices.data(), mVertices.size() * VERTEX_SIZE);
    mIndexBuffer->SetCursor(0);
    if (!mIndices.empty()) mIndexBuffer->WriteBytes(mIndices.data(), mIndices.size() * 4u);
    mVertexBuffer->ScheduleForGPUUpdate();
    mIndexBuffer->ScheduleForGPUUpdate();
    // Set on every upload, so an empty build leaves the mesh with 0 elements even though no bytes
    // were written.
    mMesh->mTotalElements = uint32_t(mIndices.size());
}
