// DQMarchingCubes: the metaball mesher. Balls (centre and weight) make a
// scalar field over the cube [-1, 1]^3 cut into n cells per axis; a build
// walks the cells the iso-surface (0.5) crosses, starting from each ball's
// own cell and spreading across the faces the surface cuts, and writes one
// triangle mesh of the surface into a vertex and an index buffer:
//
//     DQMarchingCubes mesher;
//     mesher.Setup(10);
//     mesher.AddBall(0.0f, 0.0f, 0.0f, 1.0f);
//     mesher.Build();                       // mesher.GetMesh() draws it
//
// Vertices are 28 bytes (position, normal, RGBA bytes); indices 32-bit. A
// build writes at most MAX_VERTICES vertices and MAX_INDICES indices, and
// only whole triangles whose three vertices were written.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-vector/RUDOMesh.h"

// The mesh a mesher fills: to scripts, a mesh like any other.
class DQMarchingCubesMesh : public RUDOMesh {
public:
    DQMarchingCubesMesh() { JB_RTTI_INIT(RUDOMesh); }
};

class DQMarchingCubes {
public:
    enum : uint32_t { MAX_VERTICES = 20000, MAX_INDICES = 20000, VERTEX_SIZE = 28 };
    // Resolutions outside [1, MAX_RESOLUTION] are taken as the nearest end.
    enum : int32_t { MAX_RESOLUTION = 128 };

    struct Ball {
        float x, y, z, w;
    };
    struct Vertex {
        float pos[3];
        float normal[3];
        uint8_t color[4];
    };

    DQMarchingCubes();
    DQMarchingCubes(const DQMarchingCubes&) = delete;
    DQMarchingCubes& operator=(const DQMarchingCubes&) = delete;

    void Setup(int32_t n);
    void ClearBalls() { mBalls.clear(); }
    void AddBall(float x, float y, float z, float w) { mBalls.push_back({x, y, z, w}); }
    // Polygonises the surface and uploads it; the mesh's element count
    // becomes the number of indices written.
    void Build();
    // Takes the other mesher's last build as its own and uploads it (a
    // copy that drawing reads while the other builds again).
    void CopyMesh(const DQMarchingCubes& other);
    DQMarchingCubesMesh* GetMesh() const { return mMesh.Get(); }

    // The field's value at a point (the sum of every ball's falloff).
    float FieldAt(float x, float y, float z) const;
    // The case table: up to five triangles of edge numbers, -1 after the last.
    static const int8_t* CaseTriangles(uint32_t cubeCase);
    // Bits of the faces whose corners the case puts on both sides of the
    // surface: +x 1, -x 2, +y 4, -y 8, +z 16, -z 32.
    static uint8_t CaseFaces(uint32_t cubeCase);

    int32_t GetResolution() const { return mResolution; }
    float GetInnerRadius() const { return mInnerRadius; }
    float GetOuterRadius() const { return mOuterRadius; }
    const std::vector<Ball>& GetBalls() const { return mBalls; }
    // What the last build wrote (kept until the next build).
    const std::vector<Vertex>& GetVertices() const { return mVertices; }
    const std::vector<uint32_t>& GetIndices() const { return mIndices; }
    // Cells polygonised by the last build.
    uint32_t CountPolygonisedCells() const { return mPolygonised; }

    JBStrongPtr<RUDOVertexBuffer> mVertexBuffer;
    JBStrongPtr<RUDOIndexBuffer> mIndexBuffer;
    JBStrongPtr<RUDOVertexFormat> mFormat;
    JBStrongPtr<DQMarchingCubesMesh> mMesh;

private:
    struct Cell {
        int32_t a, b, c;
    };
    // The staged vertices and indices into the buffers and the mesh.
    void Upload();
    float CornerValue(int32_t a, int32_t b, int32_t c);
    uint32_t Polygonise(int32_t a, int32_t b, int32_t c);
    void QueueNeighbours(const Cell& cell, uint32_t cubeCase);
    size_t CellAt(int32_t a, int32_t b, int32_t c) const {
        return (size_t(c) * size_t(mResolution) + size_t(b)) * size_t(mResolution) + size_t(a);
    }
    size_t CornerAt(int32_t a, int32_t b, int32_t c) const {
        return (size_t(c) * size_t(mStride) + size_t(b)) * size_t(mStride) + size_t(a);
    }

    std::vector<Ball> mBalls;
    float mInnerRadius = 0.0f;
    float mOuterRadius = 0.0f;
    int32_t mResolution = 0;
    int32_t mStride = 0;
    float mCellSize = 0.0f;
    std::vector<float> mCornerValues;
    std::vector<uint8_t> mCornerFlags;
    std::vector<uint8_t> mCellFlags;  // 0 untouched, 2 queued, 1 polygonised
    std::vector<Cell> mQueue;
    // Staging of one build: this mesher's own, so that meshers never share it.
    std::vector<Vertex> mVertices;
    std::vector<uint32_t> mIndices;
    uint32_t mPolygonised = 0;
};
