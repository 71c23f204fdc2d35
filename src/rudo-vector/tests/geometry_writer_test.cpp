/*
 * Checks the geometry writer's box, colour, gradient, snap, prune and buffer functions against
 * values worked out by hand. A test writes a box or a few raw values into a memory stream, runs an
 * operation over it, and reads the result back through the format or as plain floats. The stream's
 * cursor is shared state: writing leaves it at the end, so the tests rewind before operations that
 * edit vertices or indices in place.
 */
#include "rudo-vector/RUDOGeometryWriter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "jb-gfx/JGLEnum.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-vector/RUDORegion.h"
#include "rudo-vector/tests/VectorTestSupport.h"

namespace {

using Vec3 = JBMetaVec3D<float>;

// Coordinate and normal, 3 floats each, and a float colour: 40 bytes.
struct BoxFormat : RUDOVertexFormat {
    // Without the colour a vertex is six floats, 24 bytes, which the length checks and the raw
    // float offsets below rely on: coordinate at floats 0 to 2, normal at 3 to 5.
    explicit BoxFormat(bool color = true) {
        DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, ATTRIBUTE_COORD, false);
        DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, ATTRIBUTE_NORMAL, false);
        if (color) DeclareAttribute(-1, JGL_TYPE_FLOAT, 4, ATTRIBUTE_COLOR, false);
    }
};

// Reads from the start whatever the cursor was, and leaves it at the end; a tail shorter than one
// float is dropped.
std::vector<float> Floats(JBMemStream& s) {
    std::vector<float> f(s.GetLength() / 4);
    s.SetCursor(0);
    s.ReadBytes(f.data(), f.size() * 4);
    return f;
}

// Sets the colour of every vertex and leaves the other attributes alone by seeking to each vertex
// in turn. The final rewind matters, as callers run the next operation straight from the cursor.
void WriteColors(const RUDOVertexFormat& f, JBMemStream& s, const JBColorVec& c) {
    const uint64_t n = s.GetLength() / f.mVertexSize;
    for (uint64_t i = 0; i < n; ++i) {
        f.SeekVertex(s, 0, i);
        f.WriteColor(s, 0, c.mR, c.mG, c.mB, c.mA);
    }
    s.SetCursor(0);
}

}  // namespace

TEST(GeometryWriter, BoxAndCube) {
    BoxFormat f(false);
    JBMemStream s;
    RUDOGeometryWriter::WriteBox(f, s, {0, 0, 0}, {1, 2, 3});
    ASSERT_EQ(s.GetLength(), 36u * 24);
    const std::vector<float> v = Floats(s);
    // The first vertex is the corner (1, 0, 0) on the face whose normal is (0, 0, -1).
    EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + 6), (std::vector<float>{1, 0, 0, 0, 0, -1}));
    // Every face's normal points away from the box centre, and each face's
    // two triangles cover its whole area (the sum of areas is the surface).
    double area = 0;
    for (int t = 0; t < 12; ++t) {
        // A triangle is 3 vertices * 6 floats = 18, so its corners start at a[0], a[6] and a[12].
        const float* a = &v[size_t(t) * 18];
        const float ux = a[6] - a[0], uy = a[7] - a[1], uz = a[8] - a[2];
        const float wx = a[12] - a[0], wy = a[13] - a[1], wz = a[14] - a[2];
        const float cx = uy * wz - uz * wy, cy = uz * wx - ux * wz, cz = ux * wy - uy * wx;
        area += 0.5 * std::sqrt(double(cx) * cx + double(cy) * cy + double(cz) * cz);
        // Winding: the cross product runs along the face normal.
        EXPECT_GT(cx * a[3] + cy * a[4] + cz * a[5], 0.0f) << t;
    }
    EXPECT_NEAR(area, 2 * (1 * 2 + 2 * 3 + 1 * 3), 1e-5);
}

// The colour modes on a white vertex (and a half-grey one).
TEST(GeometryWriter, ColorModes) {
    // Multiply, add and subtract first work out a result limited to 0..1, then blend towards it by
    // the given colour's alpha, keeping the vertex's own alpha. Subtracting red 1 from 0.5 stops
    // at 0, and half way there is 0.25; green goes from 0.5 half way to 0.25, which is 0.375.
    // Overwrite replaces all four channels without blending, and the unknown mode 9 leaves the
    // vertex as it was.
    const struct {
        uint32_t mode;
        JBColorVec in, c, out;
    } cases[] = {
        {RUDOGeometryWriter::COLOR_MULTIPLY, {1, 1, 1, 1}, {1, 0, 0, 0.5f}, {1, 0.5f, 0.5f, 1}},
        {RUDOGeometryWriter::COLOR_OVERWRITE, {1, 1, 1, 1}, {1, 0, 0, 0.5f}, {1, 0, 0, 0.5f}},
        {RUDOGeometryWriter::COLOR_ADD, {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 0}, {0.5f, 0.5f, 0.5f, 1}},
        {RUDOGeometryWriter::COLOR_ADD, {0.5f, 0.5f, 0.5f, 0.25f}, {1, 0.25f, 0, 1}, {1, 0.75f, 0.5f, 0.25f}},
        {RUDOGeometryWriter::COLOR_SUBTRACT, {0.5f, 0.5f, 0.5f, 1}, {1, 0.25f, 0, 0.5f}, {0.25f, 0.375f, 0.5f, 1}},
        {9, {0.5f, 0.5f, 0.5f, 1}, {1, 0.25f, 0, 1}, {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const auto& c : cases) {
        BoxFormat f;
        JBMemStream s;
        RUDOGeometryWriter::WriteBox(f, s, {0, 0, 0}, {1, 1, 1});
        WriteColors(f, s, c.in);
        // The length is in bytes, and the pass must end with the cursor just after the span.
        RUDOGeometryWriter::ApplyColor(f, s, s.GetLength(), c.mode, c.c);
        EXPECT_EQ(s.GetCursor(), s.GetLength());
        // Vertex 35 is the last of the box, so a pass that stopped early would show here.
        f.SeekVertex(s, 0, 35);
        const JBColorVec out = f.ReadColor(s, 0);
        EXPECT_FLOAT_EQ(out.mR, c.out.mR) << c.mode;
        EXPECT_FLOAT_EQ(out.mG, c.out.mG) << c.mode;
        EXPECT_FLOAT_EQ(out.mB, c.out.mB) << c.mode;
        EXPECT_FLOAT_EQ(out.mA, c.out.mA) << c.mode;
    }
}

TEST(GeometryWriter, ColorInsideARegionAndGradients) {
    BoxFormat f;
    JBMemStream s;
    RUDOGeometryWriter::WriteBox(f, s, {0, 0, 0}, {2, 2, 2});
    WriteColors(f, s, {1, 1, 1, 1});
    RUDORegion r;
    // The square spans -1 to 1 while the box corners have x and y of 0 or 2, so only those at (0,
    // 0) fall inside, at either z.
    vectest::SetRegion(r, {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}});
    RUDOGeometryWriter::ApplyColor(f, s, s.GetLength(), RUDOGeometryWriter::COLOR_OVERWRITE, r, 0.0f, {0, 0, 0, 1});
    for (uint64_t i = 0; i < 36; ++i) {
        f.SeekVertex(s, 0, i);
        const RUDOVertexValue p = f.ReadCoord(s, 0);
        const float expect = (p.x <= 1 && p.y <= 1) ? 0.0f : 1.0f;  // (0, 0) corners are inside the square
        EXPECT_EQ(f.ReadColor(s, 0).mR, expect) << i;
    }
    // Along x from 0 to 2, black to white; clamping the start skips x < 0.
    s.SetCursor(0);
    WriteColors(f, s, {1, 0, 0, 1});
    // The gradient starts at x = 1 and ends at x = 2. Corners at x = 2 get the end colour, green 2
    // - 1 = 1, while those at x = 0 lie before the start.
    RUDOGeometryWriter::ApplyLinearGradient(f, s, s.GetLength(), RUDOGeometryWriter::COLOR_OVERWRITE, {1, 0, 0},
                                            {2, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}, true, false);
    for (uint64_t i = 0; i < 36; ++i) {
        f.SeekVertex(s, 0, i);
        const RUDOVertexValue p = f.ReadCoord(s, 0);
        const JBColorVec c = f.ReadColor(s, 0);
        if (p.x < 1) EXPECT_EQ(c.mG, 0.0f) << "behind the start: untouched red";
        else EXPECT_FLOAT_EQ(c.mG, p.x - 1) << i;
    }
}

TEST(GeometryWriter, SnapTranslateOffset) {
    BoxFormat f(false);
    JBMemStream s;
    RUDOGeometryWriter::WriteBox(f, s, {0.26f, 0.74f, 1.1f}, {1, 1, 1});
    s.SetCursor(0);
    // Each coordinate goes to the nearest multiple of 0.5: 0.26 to 0.5, 0.74 to 0.5 and 1.1 to
    // 1.0.
    RUDOGeometryWriter::SnapCoords(f, s, s.GetLength(), 0.5f, 0.5f, 0.5f);  // the Lua defaults chain x to y to z
    f.SeekVertex(s, 0, 1);                                                  // (x0, y0, z0)
    RUDOVertexValue p = f.ReadCoord(s, 0);
    EXPECT_EQ(p.x, 0.5f);
    EXPECT_EQ(p.y, 0.5f);
    EXPECT_EQ(p.z, 1.0f);
    // Seeking and reading a vertex moved the cursor, so it is rewound for the translation to cover
    // the whole stream.
    s.SetCursor(0);
    RUDOGeometryWriter::TranslateCoords(f, s, s.GetLength(), 1, 2, 3);
    f.SeekVertex(s, 0, 1);
    p = f.ReadCoord(s, 0);
    EXPECT_EQ(p.x, 1.5f);
    EXPECT_EQ(p.z, 4.0f);

    JBMemStream idx;
    const uint32_t v[3] = {0, 5, 0xFFFFFFFFu};
    idx.WriteBytes(v, sizeof v);
    idx.SetCursor(0);
    // The length of 12 bytes covers three 32-bit indices. The sum wraps as unsigned, so 0 becomes
    // 0xFFFFFFFF, and 0xFFFFFFFF is offset like any other index.
    RUDOGeometryWriter::OffsetIndices(idx, 12, -1);
    EXPECT_EQ(idx.GetCursor(), 12u);
    uint32_t out[3];
    idx.SetCursor(0);
    idx.ReadBytes(out, 12);
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    EXPECT_EQ(out[1], 4u);
    EXPECT_EQ(out[2], 0xFFFFFFFEu);
}

TEST(GeometryWriter, PruneVertices) {
    BoxFormat f(false);
    JBMemStream s, idx;
    RUDOGeometryWriter::WriteBox(f, s, {0, 0, 0}, {1, 1, 1});
    s.SetCursor(0);
    RUDOGeometryWriter::PruneVertices(f, s, idx);
    // Vertices merge only when their normals match too, so each of the 6 faces keeps its own 4
    // corners: 24 remain of 36, with still one index per original vertex.
    EXPECT_EQ(s.GetLength(), 24u * 24);
    EXPECT_EQ(idx.GetLength(), 36u * 4);
    // Every index names a kept vertex equal to the one it replaced.
    JBMemStream orig;
    // Pruning rewrites the stream in place, so a second, unpruned box serves as the reference.
    RUDOGeometryWriter::WriteBox(f, orig, {0, 0, 0}, {1, 1, 1});
    const std::vector<float> a = Floats(orig), b = Floats(s);
    idx.SetCursor(0);
    for (int i = 0; i < 36; ++i) {
        uint32_t k;
        idx.ReadBytes(&k, 4);
        ASSERT_LT(k, 24u);
        for (int c = 0; c < 6; ++c) EXPECT_EQ(b[k * 6 + c], a[size_t(i) * 6 + c]);
    }
    // Tolerance: 5e-6 apart is the same vertex, 2e-5 apart is not.
    for (const auto& [d, kept] : {std::pair<float, uint64_t>{5e-6f, 1}, {2e-5f, 2}}) {
        JBMemStream t, ti;
        // Two vertices with the same normal, apart only in x by d.
        const float two[12] = {1, 1, 1, 0, 0, 1, 1 + d, 1, 1, 0, 0, 1};
        t.WriteBytes(two, sizeof two);
        t.SetCursor(0);
        RUDOGeometryWriter::PruneVertices(f, t, ti);
        EXPECT_EQ(t.GetLength() / 24, kept) << d;
    }
}

// The stream-to-buffer copy: sequential indices for an empty index stream,
// whole indices only, and narrow buffers that would lose index bits take
// wide indices.
TEST(GeometryWriter, WriteBuffers) {
    BoxFormat f(false);
    JBMemStream vs, is;
    RUDOGeometryWriter::WriteBox(f, vs, {0, 0, 0}, {1, 1, 1});
    RUDOVertexBuffer vb;
    RUDOIndexBuffer ib;
    // With no index bytes the count comes from the vertices, 36, and the indices fit the 2 bytes
    // asked for.
    EXPECT_EQ(RUDOGeometryWriter::WriteBuffers(f, vs, vs.GetLength(), is, 0, vb, ib, 2), 36u);
    EXPECT_EQ(ib.GetIndexSize(), 2u);
    for (uint32_t i = 0; i < 36; ++i) EXPECT_EQ(ib.GetIndex(i), i);
    EXPECT_EQ(vb.GetLength(), 36u * 24);

    // 70000 is above 65535, the largest 16-bit value, so this one index forces the whole buffer to
    // 4 bytes an index.
    const uint32_t idx[3] = {1, 2, 70000};
    is.WriteBytes(idx, sizeof idx);
    is.WriteBytes("xx", 2);  // a partial index is not copied
    // The stream now holds 12 + 2 = 14 bytes, which make three whole indices.
    EXPECT_EQ(RUDOGeometryWriter::WriteBuffers(f, vs, vs.GetLength(), is, is.GetLength(), vb, ib, 2), 3u);
    EXPECT_EQ(ib.GetIndexSize(), 4u);
    EXPECT_EQ(ib.GetIndex(2), 70000u);
    is.Clear();
    // Only 1 and 2 are written this time. The width is chosen anew on each call, so the buffer
    // goes back to 2 bytes although the last call widened it.
    is.WriteBytes(idx, 8);
    EXPECT_EQ(RUDOGeometryWriter::WriteBuffers(f, vs, vs.GetLength(), is, is.GetLength(), vb, ib, 2), 2u);
    EXPECT_EQ(ib.GetIndexSize(), 2u);
}
