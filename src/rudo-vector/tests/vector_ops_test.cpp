// The decisions the script faces of the region, the vector tesselator and
// the geometry writer leave to their classes: which operation a code names,
// what a zero normal or a non-finite vertex refuses, where a written index
// run starts, what a count of 0 reads and where a cursor is left.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JGLEnum.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-vector/RUDOGeometryWriter.h"
#include "rudo-vector/RUDOMesh.h"
#include "rudo-vector/RUDORegion.h"
#include "rudo-vector/RUDOVectorTesselator.h"
#include "rudo-vector/tests/VectorTestSupport.h"

using namespace vectest;

namespace {

Ring Box(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// x, y, z, w floats and a packed colour.
struct OpsFormat : RUDOVertexFormat {
    OpsFormat() {
        DeclareAttribute(-1, JGL_TYPE_FLOAT, 4, ATTRIBUTE_COORD, false);
        DeclareAttribute(-1, JGL_TYPE_UNSIGNED_BYTE, 4, ATTRIBUTE_COLOR, true);
    }
};

}  // namespace

// Two overlapping unit-area-4 squares: each operation's area, and a code
// that names none refused with the target as it was.
TEST(RegionOps, BooleanByCode) {
    RUDORegion a, b;
    SetRegion(a, {Box(0, 0, 2, 2)});
    SetRegion(b, {Box(1, 1, 3, 3)});
    const struct {
        uint32_t op;
        bool done;
        double area;
    } cases[] = {
        {RUDORegion::BOOLEAN_AND, true, 1},
        {RUDORegion::BOOLEAN_NOT, true, 3},
        {RUDORegion::BOOLEAN_OR, true, 7},
        {RUDORegion::BOOLEAN_XOR, true, 6},
        {4, false, 4},
        {0xFFFFFFFFu, false, 4},
    };
    for (const auto& c : cases) {
        RUDORegion out;
        SetRegion(out, {Box(10, 10, 12, 12)});
        EXPECT_EQ(out.Boolean(a, b, c.op), c.done) << c.op;
        EXPECT_NEAR(RegionArea(out), c.area, 1e-4) << c.op;
    }
}

TEST(RegionOps, ClipToLineRefusesAZeroNormal) {
    RUDORegion square;
    SetRegion(square, {Box(0, 0, 1, 1)});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float nx, ny, d;
        bool done;
        double area;  // of the target, which starts as a 2 x 2 square
    } cases[] = {
        {1, 0, -0.5f, true, 0.5},                           // x >= 0.5
        {0, -2, 0.25f, true, 0.125},                        // y <= 0.125, the normal not unit
        {0, 0, 5, false, 4},                                // no normal: nothing happens
        {nan, 0, 0, false, 4},       {-1, 0, -5, true, 0},  // nothing on the kept side
    };
    for (const auto& c : cases) {
        RUDORegion out;
        SetRegion(out, {Box(0, 0, 2, 2)});
        EXPECT_EQ(out.ClipToLine(square, c.nx, c.ny, c.d), c.done) << c.nx << " " << c.ny << " " << c.d;
        EXPECT_NEAR(RegionArea(out), c.area, 1e-5) << c.nx << " " << c.ny << " " << c.d;
    }
}

TEST(RegionOps, FindNonFiniteNamesTheFirst) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        std::vector<Ring> rings;
        bool found;
        uint64_t polygon, vertex;
    } cases[] = {
        {{}, false, 0, 0},
        {{Box(0, 0, 1, 1), Box(2, 2, 3, 3)}, false, 0, 0},
        {{Box(0, 0, 1, 1), {{0, 0}, {1, 0}, {1, nan}, {inf, 1}}}, true, 1, 2},
        {{{{-inf, 0}, {1, 0}, {1, 1}}}, true, 0, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        RUDORegion r;
        SetRegion(r, cases[i].rings, false);
        uint64_t polygon = 99, vertex = 99;
        Vec v;
        EXPECT_EQ(r.FindNonFinite(polygon, vertex, v), cases[i].found) << i;
        if (!cases[i].found) continue;
        EXPECT_EQ(polygon, cases[i].polygon) << i;
        EXPECT_EQ(vertex, cases[i].vertex) << i;
        EXPECT_FALSE(std::isfinite(v.x) && std::isfinite(v.y)) << i;
    }
}

// Five points, the cursor after the first: a count reads from the cursor,
// 0 the whole stream from its start; a failure leaves the cursor and an
// empty region.
TEST(RegionOps, ConvexHullOfStreamCountsAndCursor) {
    const float pts[] = {9, 9, 0, 0, 2, 0, 2, 2, 0, 2, 1, 1};
    const struct {
        uint32_t count;
        uint32_t read;
        uint64_t polygons;
        uint64_t cursorAfter;  // bytes
    } cases[] = {
        {0, 6, 1, 48},  // all six points, (9, 9) among them
        {5, 5, 1, 48},  // the five after the cursor
        {2, 0, 0, 8},   // too few for a hull
    };
    for (const auto& c : cases) {
        JBMemStream s;
        s.WriteBytes(pts, sizeof pts);
        s.SetCursor(8);
        RUDORegion r;
        SetRegion(r, {Box(0, 0, 1, 1)});
        EXPECT_EQ(r.ConvexHullOfStream(s, c.count), c.read) << c.count;
        EXPECT_EQ(r.GetSize(), c.polygons) << c.count;
        EXPECT_EQ(s.GetCursor(), c.cursorAfter) << c.count;
    }
    // The whole stream's hull reaches the point before the cursor.
    JBMemStream s;
    s.WriteBytes(pts, sizeof pts);
    s.SetCursor(8);
    RUDORegion r;
    ASSERT_EQ(r.ConvexHullOfStream(s, 0), 6u);
    EXPECT_NEAR(RegionArea(r), 18, 1e-4);  // (0, 0), (2, 0), (9, 9), (0, 2)
}

TEST(RegionOps, FindPolygonAndStrokeBy) {
    RUDORegion r;
    SetRegion(r, {Box(0, 0, 1, 1), Box(2, 0, 4, 1)});
    EXPECT_EQ(r.FindPolygon(0), &r.GetPolygon(0));
    EXPECT_EQ(r.FindPolygon(1), &r.GetPolygon(1));
    EXPECT_EQ(r.FindPolygon(2), nullptr);
    EXPECT_EQ(r.FindPolygon(uint64_t(0) - 1), nullptr);

    RUDORegion square;
    SetRegion(square, {Box(0, 0, 2, 2)});
    const struct {
        bool hasA;
        float a;
        bool hasB;
        float b;
        double area;
    } cases[] = {
        {false, 5, false, 5, 4},      // a copy: the numbers are not read
        {false, 5, true, 5, 4},       // no first number: a copy
        {true, 1, false, 0, 16},      // grown by 1, mitred
        {true, -1, true, 1, 16 - 0},  // the band from 1 inside to 1 outside
    };
    for (const auto& c : cases) {
        RUDORegion out;
        out.StrokeBy(square, c.hasA, c.a, c.hasB, c.b);
        EXPECT_NEAR(std::fabs(RegionArea(out)), c.area, 0.05) << c.hasA << c.a << c.hasB << c.b;
    }
}

// The index run starts at the index cursor (in indices of the buffer's
// size, 4 for any size but 2); without a format nothing is written.
TEST(RegionOps, WriteTrianglesRun) {
    RUDORegion r;
    SetRegion(r, {Box(0, 0, 1, 1)});
    OpsFormat format;
    const struct {
        uint32_t indexSize;
        bool withFormat;
        int32_t count;
        uint32_t base;
    } cases[] = {
        {4, true, 6, 3}, {2, true, 6, 6}, {3, true, 6, 3}, {4, false, 0, 3}, {0, false, 0, 3},
    };
    for (const auto& c : cases) {
        RUDOVertexBuffer vb;
        RUDOIndexBuffer ib;
        ib.Reserve(12);
        ib.SetCursor(12);
        const RUDORegion::TriangleRun run = r.WriteTriangles(c.withFormat ? &format : nullptr, vb, ib, c.indexSize);
        EXPECT_EQ(run.count, c.count) << c.indexSize << c.withFormat;
        EXPECT_EQ(run.base, c.base) << c.indexSize << c.withFormat;
    }
    JBMemStream vs, is;
    is.WriteBytes("12345678", 8);
    const RUDORegion::TriangleRun run = r.WriteTriangles(format, vs, is);
    EXPECT_EQ(run.count, 6);
    EXPECT_EQ(run.base, 2u);
    EXPECT_EQ(is.GetLength(), 8u + 6 * 4);
}

TEST(VectorTesselatorOps, PushPolygonAndRegionAndTheRun) {
    OpsFormat format;
    RUDORegion square;
    SetRegion(square, {Box(0, 0, 2, 2), Box(3, 0, 4, 1)});
    const struct {
        const char* what;
        uint32_t indexSize;
        bool withFormat;
        int count;
        uint32_t first;
    } cases[] = {
        {"wide", 4, true, 12, 2},
        {"narrow", 2, true, 12, 4},
        {"odd size", 7, true, 12, 2},
        {"no format", 4, false, 0, 2},
    };
    for (const auto& c : cases) {
        RUDOVectorTesselator t;
        t.PushRegion(square);
        RUDOVertexBuffer vb;
        RUDOIndexBuffer ib;
        ib.Reserve(8);
        ib.SetCursor(8);
        const RUDOVectorTesselator::IndexRun run =
            t.TesselateInto(vb, ib, c.withFormat ? &format : nullptr, c.indexSize, 3);
        EXPECT_EQ(run.count, c.count) << c.what;
        EXPECT_EQ(run.first, c.first) << c.what;
    }
    // A region pushed comes back as its polygons; a polygon as its points.
    RUDOVectorTesselator t;
    t.PushRegion(square);
    RUDORegion back;
    EXPECT_EQ(t.TesselateToRegion(back, 3), 2);
    EXPECT_NEAR(RegionArea(back), 5, 1e-4);

    RUDOVectorTesselator p;
    p.PushPolygon({{0, 0}, {3, 0}, {0, 3}}, true);
    EXPECT_TRUE(p.mPolyClosed);
    JBMemStream vs, is;
    is.WriteBytes("1234", 4);
    const RUDOVectorTesselator::IndexRun run = p.TesselateInto(vs, is, format, 3);
    EXPECT_EQ(run.count, 3);
    EXPECT_EQ(run.first, 1u);
    p.PushPolygon({}, false);
    EXPECT_FALSE(p.mPolyClosed);
}

TEST(GeometryWriterOps, SpansFromTheCursors) {
    const struct { uint64_t length, cursor, rest; } rests[] = {{0, 0, 0}, {10, 0, 10}, {10, 4, 6}, {10, 10, 0}};
    for (const auto& c : rests) {
        JBMemStream s;
        for (uint64_t i = 0; i < c.length; ++i) s.WriteBytes("x", 1);
        s.SetCursor(c.cursor);
        EXPECT_EQ(RUDOGeometryWriter::SpanRest(s), c.rest) << c.length << " " << c.cursor;
    }

    // Three vertices after one that is skipped, and two indices after one.
    OpsFormat format;
    JBMemStream vs, is;
    for (int v = 0; v < 4; ++v) {
        const float xyzw[4] = {float(v), 0, 0, 1};
        vs.WriteBytes(xyzw, sizeof xyzw);
        vs.WriteBytes("\xff\xff\xff\xff", 4);
    }
    const uint32_t idx[3] = {7, 0, 2};
    is.WriteBytes(idx, sizeof idx);
    vs.SetCursor(format.mVertexSize);
    is.SetCursor(4);
    RUDOVertexBuffer vb;
    RUDOIndexBuffer ib;
    EXPECT_EQ(RUDOGeometryWriter::WriteSpansToBuffers(format, vs, RUDOGeometryWriter::SpanRest(vs), is,
                                                      RUDOGeometryWriter::SpanRest(is), vb, ib, 4),
              2u);
    EXPECT_EQ(vb.GetLength(), 3u * format.mVertexSize);
    EXPECT_EQ(ib.GetIndex(0), 0u);
    EXPECT_EQ(ib.GetIndex(1), 2u);
    float x = -1;
    vb.SetCursor(0);
    vb.ReadBytes(&x, 4);
    EXPECT_EQ(x, 1.0f);  // the span's first vertex, not the stream's

    vs.SetCursor(format.mVertexSize);
    is.SetCursor(4);
    // The mesh holds its format.
    JBStrongPtr<OpsFormat> held(new OpsFormat);
    JBStrongPtr<RUDOMesh> mesh(RUDOGeometryWriter::GetMeshOfSpans(*held, vs, 2 * format.mVertexSize, is, 4, 4));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->mTotalElements, 1u);

    JBMemStream colours;
    EXPECT_FALSE(RUDOGeometryWriter::ApplyLightFromImageFile(format, colours, 0, RUDOGeometryWriter::COLOR_MULTIPLY,
                                                             "/nonexistent/light.png", false, 0, 0, {0, 0, 0},
                                                             {0, 0, 0}));
}
