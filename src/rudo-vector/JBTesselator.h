// JBTesselator: one tesselation library handle for the span of a single
// operation. Callers make one on the stack, add contours, tesselate once and
// read the output vertices (x, y pairs) and elements (triangles of three
// vertex indices, or boundary contours as (first vertex, vertex count)).
// Tesselation never reports failure: a failed or empty tesselation reads
// back as no vertices and no elements, so empty shapes pass through.
#pragma once

#include <cstdint>

class JBPolygon2D;
class JBStream;
class RUDOIndexBuffer;
class RUDOVertexBuffer;
class RUDOVertexFormat;
struct TESStesselator;

class JBTesselator {
public:
    enum : int {
        WINDING_ODD = 0,
        WINDING_NONZERO = 1,
        WINDING_POSITIVE = 2,
        WINDING_NEGATIVE = 3,
        WINDING_ABS_GEQ_TWO = 4,
    };
    enum : int {
        ELEMENT_POLYGONS = 0,
        ELEMENT_BOUNDARY_CONTOURS = 2,
    };

    JBTesselator();
    ~JBTesselator();
    JBTesselator(const JBTesselator&) = delete;
    JBTesselator& operator=(const JBTesselator&) = delete;

    // A contour with a coordinate the library cannot order (not finite, or
    // so large that the products of its predicates overflow a float) is
    // not added, and the next tesselation is refused.
    static constexpr float kMaxCoordinate = 4611686018427387904.0f;  // 2^62
    void AddContour(int size, const void* vertices, int stride, int count);
    void AddPolygon(const JBPolygon2D& polygon);
    // 0; -1 (reported, nothing tesselated) after a contour was refused.
    // `normal` null means (0, 0, 1).
    int Tesselate(int windingRule, int elementType, int polySize, int vertexSize, const float* normal = nullptr);
    // Triangles (rule, polygons of 3, 2D) and boundary contours (rule, 2D).
    int TesselateTriangles(int windingRule) { return Tesselate(windingRule, ELEMENT_POLYGONS, 3, 2); }
    int TesselateBoundaries(int windingRule) { return Tesselate(windingRule, ELEMENT_BOUNDARY_CONTOURS, 0, 0); }
    // Adds every boundary contour of another, boundary-tesselated, tesselator.
    void AddBoundaryContours(const JBTesselator& other);

    int GetVertexCount() const;
    const float* GetVertices() const;
    int GetElementCount() const;
    const int* GetElements() const;

    // Triangles as vertices (coordinate (x, y, 0, 1), colour opaque white) and
    // 32-bit indices counted from the vertex stream's first vertex. Returns
    // the number of indices written.
    int WriteTriangles(const RUDOVertexFormat& format, JBStream& vertices, JBStream& indices) const;
    // The same through memory streams into the buffers; the buffer's index
    // count afterwards.
    uint32_t WriteTrianglesToBuffers(const RUDOVertexFormat& format, RUDOVertexBuffer& vertexBuffer,
                                     RUDOIndexBuffer& indexBuffer, uint32_t indexSize) const;

private:
    TESStesselator* mTess;
    bool mRefused = false;
};
