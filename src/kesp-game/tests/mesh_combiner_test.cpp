// The mesh combiner: every output vertex against the conversion written out
// by hand (transform, copies, tint), the combined stream equal to the union
// of its pieces (vertex count, byte count, bounds), the worked cases through
// the script face, and the combined buffer drawn as one mesh on a real
// OpenGL 3.3 context under Xvfb against the frame combiner_golden.py
// computes from the pieces' numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "jb-gfx/JGLEnum.h"
#include "jb-math/JBBox.h"
#include "kesp-game/KESPMeshCombiner.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-render/tests/DrawGolden.h"
#include "rudo-render/tests/RenderGLTest.h"
#include "rudo-sim/RUDOTransform.h"
#include "rudo-vector/RUDOSelectionMesh.h"
#include "rudo-vector/tests/MeshTestSupport.h"
#include "testing/JBTestSupport.h"
#include "kesp-game/tests/GameTestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using VF = RUDOVertexFormat;

// Formats by their attributes: coordinate floats, then optional normal,
// texture coordinate and colour.
JBStrongPtr<VF> MakeFormat(uint32_t coords, bool normal, bool uv, uint32_t colorType) {
    // The order of the calls fixes the layout, since each attribute follows the one before. With
    // three coordinates, normal, texture coordinate and byte colour the offsets are 0, 12, 24 and
    // 32 and the vertex has 36 bytes, which the tests below rely on. A colour type of 0 leaves the
    // colour out.
    JBStrongPtr<VF> f(new VF());
    f->DeclareAttribute(-1, JGL_TYPE_FLOAT, coords, VF::ATTRIBUTE_COORD, false);
    if (normal) f->DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, VF::ATTRIBUTE_NORMAL, false);
    if (uv) f->DeclareAttribute(-1, JGL_TYPE_FLOAT, 2, VF::ATTRIBUTE_TEX_COORD, false);
    if (colorType) f->DeclareAttribute(-1, colorType, 4, VF::ATTRIBUTE_COLOR, colorType != JGL_TYPE_FLOAT);
    return f;
}

// A vertex record of `format` from plain values.
struct Plain {
    // Three numbers are always given here. A format with two coordinate floats takes the first two
    // and drops z.
    float xyz[3];
    float normal[3];
    float uv[2];
    float color[4];  // 0..1
};

// The format decides what is written: an attribute it does not declare is skipped, whatever the
// plain value holds. The records start as zeros.
std::vector<uint8_t> Pack(const VF& f, const std::vector<Plain>& verts) {
    std::vector<uint8_t> bytes(verts.size() * f.mVertexSize, 0);
    for (size_t i = 0; i < verts.size(); ++i) {
        uint8_t* v = &bytes[i * f.mVertexSize];
        const Plain& p = verts[i];
        if (const RUDOVertexAttribute* a = f.GetAttributeByUse(VF::ATTRIBUTE_COORD, 0))
            std::memcpy(v + a->mOffset, p.xyz, 4 * a->mSize);
        if (const RUDOVertexAttribute* a = f.GetAttributeByUse(VF::ATTRIBUTE_NORMAL, 0))
            std::memcpy(v + a->mOffset, p.normal, 12);
        if (const RUDOVertexAttribute* a = f.GetAttributeByUse(VF::ATTRIBUTE_TEX_COORD, 0))
            std::memcpy(v + a->mOffset, p.uv, 8);
        if (const RUDOVertexAttribute* a = f.GetAttributeByUse(VF::ATTRIBUTE_COLOR, 0)) {
            // Float colours go in unchanged, while byte colours are rounded to the nearest step:
            // 0.5 * 255 = 127.5 becomes 128. The expected values in the tests must use the same
            // rounding.
            if (a->mType == JGL_TYPE_FLOAT) std::memcpy(v + a->mOffset, p.color, 16);
            else
                for (int c = 0; c < 4; ++c) v[a->mOffset + c] = uint8_t(std::lround(p.color[c] * 255));
        }
    }
    return bytes;
}

// The helper behind this takes floats, so the bytes are moved over unchanged, colours included.
// The byte count must be a multiple of 4, or the tail would be lost. The vertex count follows from
// the format's vertex size.
JBStrongPtr<RUDOMesh> MeshOf(VF* format, const std::vector<uint8_t>& bytes) {
    std::vector<float> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return meshtest::MakeMesh(words, nullptr, JGL_PRIM_TRIANGLES, uint32_t(bytes.size() / format->mVertexSize), 4,
                              format);
}

// The cursor goes back to the start first, because the read begins there and earlier use may have
// moved it. This changes the cursor, so the buffer cannot be const. An empty buffer is not read.
std::vector<uint8_t> BufferBytes(RUDOVertexBuffer& buffer) {
    std::vector<uint8_t> bytes(buffer.GetLength());
    buffer.SetCursor(0);
    if (!bytes.empty()) buffer.ReadBytes(bytes.data(), bytes.size());
    return bytes;
}

// Copied byte by byte because a float inside a vertex record need not lie at an aligned address.
float FloatAt(const std::vector<uint8_t>& bytes, size_t at) {
    float v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
}

class CombinerTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDOGfxMgr::Affirm();
        RUDONodeMgr::Affirm();
        RUDORegisterLuaClasses<KESPMeshCombiner, RUDOVertexFormat, RUDOVertexBuffer, RUDOMesh, RUDOSelectionMesh,
                               RUDOTransform, RUDOLogMgr, RUDONode>();
    }
    // Scripts and C++ then work on the same object, so a test can build a mesh here and append it
    // from Lua.
    void SetGlobal(const char* name, RUDOLuaObject* object) { gametest::SetGlobal(L, name, object); }
};

// Three sources of different formats into one output: every output vertex
// is the conversion worked out here from the plain values.
TEST_F(CombinerTest, EveryVertexIsItsSourceConverted) {
    // One piece to append, with the transform and tint that must apply to it alone.
    struct Source {
        JBStrongPtr<VF> format;
        std::vector<Plain> verts;
        JBMetaAffine3D<float> mtx;
        JBColorVec tint;
    };
    std::vector<Source> sources(3);
    sources[0].format = MakeFormat(3, false, true, JGL_TYPE_UNSIGNED_BYTE);
    sources[0].verts = {{{1, 2, 3}, {}, {0.25f, 0.5f}, {1, 1, 1, 1}}, {{-4, 0, 1}, {}, {1, 0}, {1, 0.5f, 0, 1}}};
    sources[1].format = MakeFormat(2, false, false, JGL_TYPE_UNSIGNED_BYTE);  // no z, no uv
    sources[1].verts = {{{5, 6, 0}, {}, {}, {0.2f, 0.4f, 0.6f, 0.8f}},
                        {{0, 0, 0}, {}, {}, {1, 1, 1, 1}},
                        {{-1, 7, 0}, {}, {}, {0, 0, 0, 1}}};
    sources[2].format = MakeFormat(3, true, true, JGL_TYPE_FLOAT);  // float colour: not the output's type
    sources[2].verts = {{{9, -9, 2}, {0, 0, 1}, {0.75f, 0.125f}, {0.5f, 0.5f, 0.5f, 0.5f}}};
    for (int i = 0; i < 3; ++i) {
        // Each piece gets its own numbers, so a transform carried over from the piece before would
        // show in the coordinates.
        sources[i].mtx.ScaleRotateTranslate(1 + i, 1, 2, 0.1f * i, 0.2f, 0.3f * i, 10.0f * i, -3, 1);
        // The tint stays at or below 1 in each channel, so no product passes 255 and the test
        // needs no rule for capping.
        sources[i].tint.Set(0.5f + 0.2f * i, 1, 0.25f, 0.9f);
    }
    // The output declares all four attributes. The first two sources have no normal and the second
    // has no texture coordinate either, which leaves the combiner something to fill in.
    JBStrongPtr<VF> out = MakeFormat(3, true, true, JGL_TYPE_UNSIGNED_BYTE);
    JBStrongPtr<KESPMeshCombiner> combiner(new KESPMeshCombiner());
    combiner->SetVertexFormat(out);
    JBBox expectedBox;
    size_t total = 0;
    for (Source& s : sources) {
        JBStrongPtr<RUDOMesh> mesh = MeshOf(s.format, Pack(*s.format, s.verts));
        // Transform and tint are state of the combiner and must be set before the append they are
        // meant for. The mesh is released at the end of each turn, so the combiner has to hold
        // whatever it still needs when the buffer is written.
        combiner->mTransform = s.mtx;
        combiner->mColor = s.tint;
        // Start 0 and count -1 take the whole mesh. The start counts from 0 here, but from 1 in
        // the script function.
        combiner->AppendMesh(*mesh, 0, 0, -1);
        total += s.verts.size();
    }
    JBStrongPtr<RUDOVertexBuffer> buffer(new RUDOVertexBuffer());
    // The result is a byte count: 2 + 3 + 1 = 6 vertices of 36 bytes make 216.
    ASSERT_EQ(combiner->WriteVertexBuffer(*buffer), total * out->mVertexSize);
    const std::vector<uint8_t> bytes = BufferBytes(*buffer);
    ASSERT_EQ(bytes.size(), total * out->mVertexSize);
    // Counts output vertices across all sources, which works because the pieces lie in the buffer
    // in the order they were appended.
    size_t k = 0;
    bool first = true;
    for (const Source& s : sources) {
        for (const Plain& p : s.verts) {
            SCOPED_TRACE(k);
            const size_t base = k * out->mVertexSize;
            // A source with two coordinate floats counts as lying at z = 0 before the transform.
            const bool has3 = s.format->GetAttributeByUse(VF::ATTRIBUTE_COORD, 0)->mSize == 3;
            const float x = p.xyz[0], y = p.xyz[1], z = has3 ? p.xyz[2] : 0.0f;
            const float* m = s.mtx.m;
            // The matrix is stored column by column, with the move in the last three numbers: x
            // becomes m[0] * x + m[3] * y + m[6] * z + m[9].
            const float want[3] = {m[0] * x + m[3] * y + m[6] * z + m[9], m[1] * x + m[4] * y + m[7] * z + m[10],
                                   m[2] * x + m[5] * y + m[8] * z + m[11]};
            for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(FloatAt(bytes, base + 4 * c), want[c]);
            // The flag is true for the very first vertex only, so that the box starts at that
            // point and not from what it held before.
            expectedBox.Grow(JBMetaVec3D<float>{want[0], want[1], want[2]}, first);
            first = false;
            // The normal and uv copied when the source has them, else zero.
            const bool normal = s.format->GetAttributeByUse(VF::ATTRIBUTE_NORMAL, 0) != nullptr;
            const bool uv = s.format->GetAttributeByUse(VF::ATTRIBUTE_TEX_COORD, 0) != nullptr;
            // Offset 12 is the normal and 24 the texture coordinate in the output format. Both are
            // compared exactly, as the transform must not touch them.
            for (int c = 0; c < 3; ++c) EXPECT_EQ(FloatAt(bytes, base + 12 + 4 * c), normal ? p.normal[c] : 0.0f);
            for (int c = 0; c < 2; ++c) EXPECT_EQ(FloatAt(bytes, base + 24 + 4 * c), uv ? p.uv[c] : 0.0f);
            // Byte colours tinted: byte / 255 * tint * 255, cut toward zero.
            const float tint[4] = {s.tint.mR, s.tint.mG, s.tint.mB, s.tint.mA};
            // A source colour of another type than the output's is not converted, and its bytes in
            // the output stay 0.
            const bool bytesIn = s.format->GetAttributeByUse(VF::ATTRIBUTE_COLOR, 0)->mType == JGL_TYPE_UNSIGNED_BYTE;
            for (int c = 0; c < 4; ++c) {
                const int source = int(std::lround(p.color[c] * 255));
                // For the second source's first vertex red is 0.2 * 255 = 51, and the tint 0.7
                // gives 35.7, cut to 35. The float steps must stay in this order: the cut can turn
                // a difference in the last bit into a whole step.
                const int want8 = bytesIn ? int(float(source) / 255.0f * tint[c] * 255.0f) : 0;
                EXPECT_EQ(bytes[base + 32 + c], want8) << "channel " << c;
            }
            ++k;
        }
    }
    // The union of the pieces: their vertex count and the box of their
    // transformed coordinates.
    JBBox box;
    // The box is computed from the bytes as written and not from the expected values, so it checks
    // the finished stream.
    ASSERT_TRUE(out->ComputeBounds(box, bytes.data(), bytes.size()));
    // Steps through x, y and z as three floats in a row, starting at x.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR((&box.mMin.x)[c], (&expectedBox.mMin.x)[c], 1e-5);
        EXPECT_NEAR((&box.mMax.x)[c], (&expectedBox.mMax.x)[c], 1e-5);
    }
}

TEST_F(CombinerTest, WorkedCasesThroughTheScriptFace) {
    JBStrongPtr<VF> xyzc = MakeFormat(3, false, false, JGL_TYPE_UNSIGNED_BYTE);
    JBStrongPtr<VF> xyc = MakeFormat(2, false, false, JGL_TYPE_UNSIGNED_BYTE);
    std::vector<Plain> ten;
    // The x coordinate is the vertex's own index, so a vertex can be told by its position.
    for (int i = 0; i < 10; ++i) ten.push_back({{float(i), 0, 0}, {}, {}, {1, 1, 1, 1}});
    JBStrongPtr<RUDOMesh> mesh3 = MeshOf(xyzc, Pack(*xyzc, ten));
    JBStrongPtr<RUDOMesh> mesh2 = MeshOf(xyc, Pack(*xyc, {{{1, 0, 0}, {}, {}, {1, 1, 1, 1}}}));
    SetGlobal("out", xyzc);
    SetGlobal("mesh3", mesh3);
    SetGlobal("mesh2", mesh2);
    // Start positions count from 1 in scripts and the last argument is a count. From 3 with -1 the
    // rest of ten vertices is 8; a count of 0 adds none; from 9 with 5 only 2 are left, which
    // makes 10. Writing does not empty the combiner, so these counts add up until clear.
    ASSERT_EQ(Run(R"(
        c = KESPMeshCombiner.new()
        c:setVertexFormat(out)
        size = out:getVertexSize()
        local function count(b) return b:getLength() / size end
        c:setColor(0.5, 1, 1, 1)
        c:appendMesh(mesh3, 0, 1, 1)
        one = c:writeVertexBuffer()
        c:clear() c:setColor()
        c:appendMesh(mesh3, 0, 3, -1)  assert(count(c:writeVertexBuffer()) == 8)
        c:appendMesh(mesh3, 0, 3, 0)   assert(count(c:writeVertexBuffer()) == 8)
        c:appendMesh(mesh3, 0, 9, 5)   assert(count(c:writeVertexBuffer()) == 10)
        -- Twice the same bytes; after clear an empty buffer.
        a = c:writeVertexBuffer() b = c:writeVertexBuffer()
        given = RUDOVertexBuffer.new()
        assert(c:writeVertexBuffer(given) == given)
        c:clear() empty = c:writeVertexBuffer()
        assert(empty:getLength() == 0)
        -- z from the location of the transform for a two-float source.
        t = RUDOTransform.new() t:setLoc(0, 0, 5)
        c:initTransform(t) c:appendMesh(mesh2) lifted = c:writeVertexBuffer()
        -- A rotation of 90 degrees about z, then a move by (1, 0, 0).
        c:clear()
        r = RUDOTransform.new() r:setRot(0, 0, 90)
        m = RUDOTransform.new() m:setLoc(1, 0, 0)
        c:initTransform(r) c:appendTransform(m) c:appendMesh(mesh2) turned = c:writeVertexBuffer()
        c:initTransform() c:clear() c:appendMesh(mesh2) plain = c:writeVertexBuffer()
    )"),
              0);
    std::vector<uint8_t> one = BufferBytes(*Global<RUDOVertexBuffer>("one"));
    // One vertex of three floats and four colour bytes: 12 + 4 = 16.
    ASSERT_EQ(one.size(), 16u);
    EXPECT_EQ(one[12], 127);  // 255 * 0.5, cut
    EXPECT_EQ(one[13], 255);
    EXPECT_EQ(BufferBytes(*Global<RUDOVertexBuffer>("a")), BufferBytes(*Global<RUDOVertexBuffer>("b")));
    // A buffer passed in is filled and handed back, with the same bytes as a new one.
    EXPECT_EQ(BufferBytes(*Global<RUDOVertexBuffer>("given")), BufferBytes(*Global<RUDOVertexBuffer>("a")));
    // A new buffer also carries the combiner's format.
    EXPECT_EQ(Global<RUDOVertexBuffer>("a")->GetVertexFormat(), xyzc.Get());
    const std::vector<uint8_t> lifted = BufferBytes(*Global<RUDOVertexBuffer>("lifted"));
    ASSERT_EQ(lifted.size(), 16u);
    EXPECT_FLOAT_EQ(FloatAt(lifted, 0), 1);
    // Byte 8 is z. The source has none, so the 5 comes from the transform alone.
    EXPECT_FLOAT_EQ(FloatAt(lifted, 8), 5);
    const std::vector<uint8_t> turned = BufferBytes(*Global<RUDOVertexBuffer>("turned"));
    ASSERT_EQ(turned.size(), 16u);
    // The rotation takes (1, 0) to (0, 1) and the move then gives (1, 1). In the other order the
    // point would go to (2, 0) and end at (0, 2), so this fixes that an appended transform applies
    // after those already there.
    EXPECT_NEAR(FloatAt(turned, 0), 1, 1e-6);
    EXPECT_NEAR(FloatAt(turned, 4), 1, 1e-6);
    EXPECT_FLOAT_EQ(FloatAt(BufferBytes(*Global<RUDOVertexBuffer>("plain")), 0), 1);
}

TEST_F(CombinerTest, SelectionsFormatsAndBadCasts) {
    JBStrongPtr<VF> xyzc = MakeFormat(3, false, false, JGL_TYPE_UNSIGNED_BYTE);
    std::vector<Plain> six;
    for (int i = 0; i < 6; ++i) six.push_back({{float(i), 0, 0}, {}, {}, {1, 1, 1, 1}});
    JBStrongPtr<RUDOMesh> mesh = MeshOf(xyzc, Pack(*xyzc, six));
    JBStrongPtr<RUDOSelectionMesh> sel(new RUDOSelectionMesh());
    sel->SetMesh(mesh);
    // A span runs from its first vertex up to, but not including, its end: 1 to 3 takes vertices 1
    // and 2.
    sel->AddSelection(0, 1, 3);
    sel->AddSelection(0, 4, 6);  // a second span of set 1: not appended
    sel->AddSelection(1, 5, 6);
    SetGlobal("out", xyzc);
    SetGlobal("sel", sel);
    SetGlobal("mesh", mesh);
    // The first append comes before a format is set and must leave no trace in the later result.
    // Set 3 of 2 wraps round to the first: (3 - 1) % 2 = 0.
    ASSERT_EQ(Run(R"(
        c = KESPMeshCombiner.new()
        -- Without a format nothing is appended and a new buffer has none.
        c:appendMesh(mesh)
        none = c:writeVertexBuffer()
        c:setVertexFormat(out)
        c:appendSelectionMesh(sel, 3)  -- wraps to set 1
        picked = c:writeVertexBuffer()
    )"),
              0);
    EXPECT_EQ(Global<RUDOVertexBuffer>("none")->GetLength(), 0u);
    EXPECT_EQ(Global<RUDOVertexBuffer>("none")->GetVertexFormat(), nullptr);
    const std::vector<uint8_t> picked = BufferBytes(*Global<RUDOVertexBuffer>("picked"));
    // Two vertices of 16 bytes. The second span of the set would have brought two more, 64 bytes
    // in all.
    ASSERT_EQ(picked.size(), 32u);
    EXPECT_EQ(FloatAt(picked, 0), 1.0f);
    EXPECT_EQ(FloatAt(picked, 16), 2.0f);
    BeginCapture();
    // Both calls get a node where a mesh and a format belong. The object before the colon is
    // argument 1, so the bad one is reported at position 2.
    ASSERT_EQ(Run("c:appendMesh(RUDONode.new()) c:setVertexFormat(RUDONode.new())"), 0);
    const std::string log = EndCapture();
    EXPECT_NE(log.find("Bad cast at position 2"), std::string::npos) << log;
    // The failed call must keep the earlier format and not clear it.
    EXPECT_EQ(Global<KESPMeshCombiner>("c")->mVertexFormat.Get(), xyzc.Get());
}

// A colour of two bytes at the end of the vertex: tinting four components
// would read and write past the vertex record; it is copied as it is.
TEST_F(CombinerTest, ShortColoursAreCopiedInsideTheirVertex) {
    JBStrongPtr<VF> format(new VF());
    format->DeclareAttribute(-1, JGL_TYPE_FLOAT, 2, VF::ATTRIBUTE_COORD, false);
    format->DeclareAttribute(-1, JGL_TYPE_UNSIGNED_BYTE, 2, VF::ATTRIBUTE_COLOR, true);
    // Two floats and two colour bytes: 8 + 2 = 10. The byte positions below depend on this size.
    ASSERT_EQ(format->mVertexSize, 10u);
    std::vector<uint8_t> bytes(20, 0);
    const float xy[4] = {1, 2, 3, 4};
    std::memcpy(&bytes[0], &xy[0], 8);
    // The second vertex starts at byte 10, so its coordinates lie at 10 to 17 and its colour at 18
    // and 19.
    std::memcpy(&bytes[10], &xy[2], 8);
    bytes[8] = 200, bytes[9] = 100, bytes[18] = 50, bytes[19] = 25;
    JBStrongPtr<RUDOVertexBuffer> vb(new RUDOVertexBuffer());
    meshtest::FillBuffer(*vb, bytes.data(), bytes.size());
    JBStrongPtr<RUDOMesh> mesh(new RUDOMesh());
    mesh->SetVertexBuffer(0, vb, format);
    JBStrongPtr<KESPMeshCombiner> combiner(new KESPMeshCombiner());
    combiner->SetVertexFormat(format);
    // A tint that would show if it were applied: 200 would drop to 100.
    combiner->mColor.Set(0.5f, 0.5f, 0.5f, 0.5f);
    combiner->AppendMesh(*mesh, 0, 0, -1);
    JBStrongPtr<RUDOVertexBuffer> out(new RUDOVertexBuffer());
    ASSERT_EQ(combiner->WriteVertexBuffer(*out), 20u);
    // The input comes back byte for byte. This also needs the transform of a new combiner to leave
    // coordinates as they are.
    EXPECT_EQ(BufferBytes(*out), bytes);
}

class CombinerPixelsTest : public RenderGLTest {
protected:
    void SetUp() override {
        OpenRenderGL("mesh combiner", drawgolden::kSize, drawgolden::kSize);
        // After a skip or a fatal failure the test body does not run, but TearDown still does,
        // which is why it asks for the context first.
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw, RUDOMesh, RUDOVertexFormat, RUDOVertexBuffer, RUDOTransform,
                               KESPMeshCombiner>();
        // The mesh shader multiplies by the texture: a white one stands in for none.
        texture = jbtest::WhiteTexture();
        ASSERT_TRUE(texture);
        mgr->GetGfxState().SetDefaultTexture(texture);
        // Defines the script function pixelScene, which the render function of the test calls
        // before it draws.
        ASSERT_EQ(Run(gametest::kPixelScene), 0);
    }
    void TearDown() override {
        if (glContext) {
            // The render function and the combined mesh are let go while the OpenGL context still
            // exists. The default texture is taken out of the graphics state before the fixture
            // drops its own reference, and the base class comes last.
            Run("RUDORenderMgr.setRender(nil) combined = nil");
            mgr->GetGfxState().SetDefaultTexture(nullptr);
            texture = JBStrongPtr<RUDOTexture>();
        }
        RenderGLTest::TearDown();
    }
    void SetGlobal(const char* name, RUDOLuaObject* object) { gametest::SetGlobal(L, name, object); }
    JBStrongPtr<RUDOTexture> texture;
};

}  // namespace

// The same pieces as combiner_golden.py's.
TEST_F(CombinerPixelsTest, TheCombinedMeshMatchesThePieces) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    JBTEST_REQUIRE_PYTHON("numpy");
    // Sources in the engine's XYZWUVC format; the output drops w (a
    // three-float coordinate: the shader reads w as 1).
    VF* xyzwuvc = RUDOVertexFormatMgr::Get()->GetFormat(RUDOVertexFormatMgr::XYZWUVC);
    // The output vertex has 12 + 8 + 4 = 24 bytes, and its format is also the one the combined
    // mesh is drawn with.
    JBStrongPtr<VF> out = MakeFormat(3, false, true, JGL_TYPE_UNSIGNED_BYTE);
    const std::vector<Plain> corner = {{{0, 0, 0}, {}, {0.5f, 0.5f}, {1, 1, 1, 1}},
                                       {{20, 0, 0}, {}, {0.5f, 0.5f}, {1, 1, 1, 1}},
                                       {{0, 20, 0}, {}, {0.5f, 0.5f}, {1, 1, 1, 1}}};
    // Chosen so that packing gives the byte 128 exactly.
    const float pink = 128.0f / 255.0f;
    const std::vector<Plain> peak = {{{-10, -6, 0}, {}, {0.5f, 0.5f}, {1, pink, 1, 1}},
                                     {{10, -6, 0}, {}, {0.5f, 0.5f}, {1, pink, 1, 1}},
                                     {{0, 12, 0}, {}, {0.5f, 0.5f}, {1, pink, 1, 1}}};
    // XYZW: the fourth coordinate is 1.
    auto withW = [&](std::vector<uint8_t> bytes) {
        // Overwrites the fourth coordinate float, at byte 12 behind x, y and z. The lambda takes
        // the bytes by value, so it changes its own copy and returns that.
        for (size_t v = 0; v < bytes.size() / xyzwuvc->mVertexSize; ++v) {
            const float one = 1.0f;
            std::memcpy(&bytes[v * xyzwuvc->mVertexSize + 12], &one, 4);
        }
        return bytes;
    };
    JBStrongPtr<RUDOMesh> a = MeshOf(xyzwuvc, withW(Pack(*xyzwuvc, corner)));
    JBStrongPtr<RUDOMesh> b = MeshOf(xyzwuvc, withW(Pack(*xyzwuvc, peak)));
    SetGlobal("out", out);
    SetGlobal("a", a);
    SetGlobal("b", b);
    // Each piece sets transform and colour anew before its append, and the first mesh is used
    // twice. The turn by 90 degrees takes (20, 0) to (0, 20) and (0, 20) to (-20, 0), so the
    // second piece spans x from 38.25 to 58.25. Three triangles give the 9 elements, drawn in one
    // call. The numbers must stay equal to those in the Python script.
    ASSERT_EQ(Run(R"(
        local c = KESPMeshCombiner.new()
        c:setVertexFormat(out)
        local function piece(mesh, rot, x, y, r, g, bl)
            local t = RUDOTransform.new() t:setRot(0, 0, rot) t:setLoc(x, y, 0)
            c:initTransform(t) c:setColor(r, g, bl, 1) c:appendMesh(mesh)
        end
        piece(a, 0, 6.25, 6.3, 1, 0, 0)
        piece(a, 90, 58.25, 6.3, 0, 1, 0)
        piece(b, 0, 32.25, 44.3, 0.5, 1, 1)
        combined = RUDOMesh.new()
        combined:setVertexBuffer(c:writeVertexBuffer(), out)
        combined:setPrimType(RUDOMesh.GL_TRIANGLES)
        combined:setTotalElements(9)
        combined:setBounds(-100, -100, -100, 100, 100, 100)
        RUDORenderMgr.setRender(function()
            pixelScene()
            combined:draw(1)
        end)
    )"),
              0);
    // Runs the function set above, so the window can be read only after this.
    render->Render();
    const drawgolden::Rgb frame = drawgolden::ReadWindow(mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE));
    const std::string golden = dir.file("combined.ppm");
    std::string log;
    ASSERT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/src/kesp-game/tests/combiner_golden.py", {golden}, &log), 0)
        << log;
    // The triangles cover 200 + 200 + 180 = 580 square units of the scene. The lower limit keeps
    // two empty frames from passing as a match.
    EXPECT_GT(drawgolden::Lit(frame), 400);
    drawgolden::ExpectGolden(frame, golden);
    // The picture alone would not show an OpenGL error raised on the way, so the count of logged
    // errors is checked as well.
    EXPECT_EQ(mgr->LogErrors(), 0u);
}
