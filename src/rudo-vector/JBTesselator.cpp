/*
 * Wraps the C tesselation library: contours are checked and handed over, tesselated, and the
 * result is read back or written out as vertices and indices. A contour that fails the check sets
 * mRefused, which Tesselate tests before it calls the library, so such coordinates never reach it.
 * The handle may be null; the methods then add and tesselate nothing and answer null or 0. The
 * output pointers belong to the library handle, so they must not outlive this object.
 */
#include "rudo-vector/JBTesselator.h"

#include <cmath>
#include <cstring>

#include "jb-geometry/JBPolygon2D.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-vector/JBTessApi.h"
#include "rudo-vector/RUDOGeometryWriter.h"

JBTesselator::JBTesselator() : mTess(tessNewTess(nullptr)) {}

JBTesselator::~JBTesselator() {
    if (mTess) tessDeleteTess(mTess);
}

void JBTesselator::AddContour(int size, const void* vertices, int stride, int count) {
    if (!mTess || !vertices || count <= 0) return;
    const char* at = static_cast<const char*>(vertices);
    for (int i = 0; i < count; ++i, at += stride) {
        for (int k = 0; k < size; ++k) {
            float v;
            std::memcpy(&v, at + k * sizeof(float), sizeof v);
            // The negated test also catches NaN, for which every comparison is false. The whole
            // contour is checked before tessAddContour runs, so it goes in complete or not at all.
            if (!(std::fabs(v) <= kMaxCoordinate)) {
                mRefused = true;
                return;
            }
        }
    }
    tessAddContour(mTess, size, vertices, stride, count);
}

void JBTesselator::AddPolygon(const JBPolygon2D& polygon) {
    AddContour(2, polygon.mVertices.data, 8, int(polygon.mVertices.size));
}

int JBTesselator::Tesselate(int windingRule, int elementType, int polySize, int vertexSize, const float* normal) {
    static const float kUp[3] = {0.0f, 0.0f, 1.0f};
    if (mRefused) {
        RUDOLogReporter::LogF(nullptr, LOG_ERROR,
                              "Tesselation refused: a contour has a coordinate that is not finite or beyond +-2^62\n");
        return -1;
    }
    if (mTess) tessTesselate(mTess, windingRule, elementType, polySize, vertexSize, normal ? normal : kUp);
    return 0;
}

void JBTesselator::AddBoundaryContours(const JBTesselator& other) {
    const int n = other.GetElementCount();
    const int* e = other.GetElements();
    const float* v = other.GetVertices();
    // An element pair (4, 3) means three vertices from vertex 4 on: they start at v + 8 floats and
    // lie 8 bytes apart. Without output n is 0 and the null pointers are not read.
    for (int i = 0; i < n; ++i) AddContour(2, v + 2 * e[2 * i], 8, e[2 * i + 1]);
}

// Before a tesselation the library answers no output; its counts start at 0.
int JBTesselator::GetVertexCount() const { return mTess && tessGetVertices(mTess) ? tessGetVertexCount(mTess) : 0; }
const float* JBTesselator::GetVertices() const { return mTess ? tessGetVertices(mTess) : nullptr; }
int JBTesselator::GetElementCount() const { return mTess && tessGetElements(mTess) ? tessGetElementCount(mTess) : 0; }
const int* JBTesselator::GetElements() const { return mTess ? tessGetElements(mTess) : nullptr; }

int JBTesselator::WriteTriangles(const RUDOVertexFormat& format, JBStream& vertices, JBStream& indices) const {
    const uint64_t indexStart = indices.GetCursor();
    const uint64_t vertexStart = vertices.GetCursor();
    const uint32_t size = format.mVertexSize;
    // Vertices already in the stream shift the indices: a cursor at 64 with 16-byte vertices gives
    // base 4, so the library's index 0 is written as 4.
    const uint32_t base = size ? uint32_t(vertexStart / size) : 0;
    const int triangles = GetElementCount();
    const int* e = GetElements();
    for (int k = 0; k < 3 * triangles; ++k) {
        const uint32_t index = base + uint32_t(e[k]);
        indices.WriteBytes(&index, 4);
    }
    const int n = GetVertexCount();
    const float* v = GetVertices();
    for (int i = 0; i < n; ++i) {
        format.ClearVertex(vertices);
        format.WriteCoord(vertices, 0, v[2 * i], v[2 * i + 1], 0.0f, 1.0f);
        format.WriteColor(vertices, 0, 0xFFFFFFFFu);
        // Counted from vertexStart, so the next vertex starts on its exact place wherever the
        // attribute writes left the cursor.
        format.SeekVertex(vertices, vertexStart, uint64_t(i) + 1);
    }
    return int((indices.GetCursor() - indexStart) / 4);
}

uint32_t JBTesselator::WriteTrianglesToBuffers(const RUDOVertexFormat& format, RUDOVertexBuffer& vertexBuffer,
                                               RUDOIndexBuffer& indexBuffer, uint32_t indexSize) const {
    JBMemStream vertices, indices;
    // Both streams are new, so the indices count from 0, as the buffers need.
    WriteTriangles(format, vertices, indices);
    return RUDOGeometryWriter::WriteBuffers(format, vertices, vertices.GetLength(), indices, indices.GetLength(),
                                            vertexBuffer, indexBuffer, indexSize);
}
