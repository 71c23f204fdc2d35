// Vertex formats: declarations and their layout from scripts, packing and
// unpacking of every component type, bounds, vertex comparison and the
// debug print, all over plain memory streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GfxStateTestSupport.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBColorVec.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBMemStream.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"

using namespace gfxtest;

namespace {

// Checks a vertex format from declaration to use: attributes are declared from Lua or C++, laid
// out in a vertex, then used to write, read, measure, compare and print raw vertex bytes. The
// fixture registers the format classes with the Lua state, so a script can build a format in a
// global that the C++ side then fetches and inspects. Most checks are tables of cases whose
// expected bytes, offsets and sizes are worked out by hand. The stream calls share one rule: the
// cursor marks the start of the current vertex, attribute reads and writes put it back there,
// while bounds and printing advance it past the vertices they used.
class VertexFormatTest : public GfxStateTest {
protected:
    // The base set-up runs first, and both classes must be registered before a test runs a script
    // that names them.
    void SetUp() override {
        GfxStateTest::SetUp();
        RUDORegisterLuaClass<RUDOVertexFormat>();
        RUDORegisterLuaClass<RUDOVertexFormatMgr>();
    }
    // Popping the value keeps the Lua stack balanced. The returned pointer is used after the pop
    // because the global still refers to the object, so fetch it again once a script has assigned
    // a new format to that name.
    RUDOVertexFormat* Global(const char* name) {
        lua_getglobal(L, name);
        RUDOVertexFormat* f = RUDOLuaState(L).GetLuaObject<RUDOVertexFormat>(-1, false);
        lua_pop(L, 1);
        return f;
    }
};

// Location, type, size, normalised, use, offset, byte size of attribute i.
std::string VertexFormatDescribe(const RUDOVertexFormat& f, uint32_t i) {
    const RUDOVertexAttribute& a = f.mAttributes[i];
    return std::to_string(a.mIndex) + " " + H(a.mType) + " " + std::to_string(a.mSize) + " " +
           std::to_string(a.mNormalized) + " " + std::to_string(a.mUse) + " " + std::to_string(a.mOffset) + " " +
           std::to_string(a.mSizeInBytes);
}

}  // namespace

// Scripts count locations from 1: declareCoord(2) gives location 1. With no location, or 0 as in
// the bone weights case, the attribute takes its place in declaration order. Offsets are running
// sums of byte sizes with no alignment: normal 12, bone indices 4, two shorts 4 and one count byte
// end at 21.
TEST_F(VertexFormatTest, ScriptDeclarationsLayOutAttributesWithoutGaps) {
    struct Case {
        const char* script;
        std::vector<std::string> attributes;
        uint32_t vertexSize;
    } const cases[] = {
        {"f:declareCoord() f:declareColor()", {"0 0x700000D4 3 0 4 0 12", "1 0x700000D8 4 1 3 12 4"}, 16},
        {"f:declareCoord(2)", {"1 0x700000D4 3 0 4 0 12"}, 12},
        {"f:declareAttribute(1, RUDOVertexFormat.GL_FLOAT, 2)", {"0 0x700000D4 2 0 7 0 8"}, 8},
        {"f:declareAttribute(1, RUDOVertexFormat.GL_FLOAT, 2, false, 9)", {"0 0x700000D4 2 0 9 0 8"}, 8},
        // An unknown type takes no bytes: the next attribute starts where it did.
        {"f:declareAttribute(1, 12345, 4) f:declareUV()", {"0 0x3039 4 0 7 0 0", "1 0x700000D4 2 0 6 0 8"}, 8},
        {"f:declareNormal() f:declareBoneIndices() f:declareBoneWeights(0, RUDOVertexFormat.GL_SHORT, 2) "
         "f:declareBoneCount()",
         {"0 0x700000D4 3 0 5 0 12", "1 0x700000D8 4 0 0 12 4", "2 0x700000D7 2 0 1 16 4", "3 0x700000D8 1 0 2 20 1"},
         21},
        {"f:declareCoord() f:declareColor() f:clear() f:declareUV()", {"0 0x700000D4 2 0 6 0 8"}, 8},
    };
    for (const Case& c : cases) {
        // The script assigns a global, not a local, because Global and the later getVertexSize
        // script both look the format up by name.
        ASSERT_EQ(Run((std::string("f = RUDOVertexFormat.new() ") + c.script).c_str()), 0) << c.script;
        RUDOVertexFormat* f = Global("f");
        ASSERT_NE(f, nullptr);
        std::vector<std::string> got;
        for (uint32_t i = 0; i < f->mTotalAttributes; ++i) got.push_back(VertexFormatDescribe(*f, i));
        EXPECT_EQ(got, c.attributes) << c.script;
        EXPECT_EQ(Number("return f:getVertexSize()"), c.vertexSize) << c.script;
    }
    // The user attribute of use 7 counts for its use and for "all"; use 9 for none.
    ASSERT_EQ(Run("f = RUDOVertexFormat.new() f:declareAttribute(1, RUDOVertexFormat.GL_FLOAT, 2) "
                  "f:declareAttribute(2, RUDOVertexFormat.GL_FLOAT, 2, false, 9)"),
              0);
    RUDOVertexFormat* f = Global("f");
    EXPECT_EQ(f->CountAttributesByUse(7), 1u);
    // Use 8 is the count for "all", so it includes the attribute declared with use 9, which a
    // count for use 9 itself does not find.
    EXPECT_EQ(f->CountAttributesByUse(8), 2u);
    EXPECT_EQ(f->CountAttributesByUse(9), 0u);
    // The second argument is an index from 0 among the attributes of that use, so 1 asks for a
    // second one and gets null.
    EXPECT_EQ(f->GetAttributeByUse(7, 1), nullptr);
    // Two formats made one after the other have consecutive ids.
    RUDOVertexFormat a, b;
    // This holds only while no other format is constructed between the two declarations.
    EXPECT_EQ(b.mId, a.mId + 1);
}

// Values are truncated toward zero after scaling: 0.5 * 255 = 127.5 is stored as 127, and -0.5 *
// 32767 = -16383.5 as -16383, which is 0xC001 or bytes 01 C0. Without normalisation, integers wrap
// instead of clamping: 40000 is 0x9C40 and reads back as a signed short as 40000 - 65536 = -25536.
TEST_F(VertexFormatTest, PackingAndUnpackingByComponentType) {
    struct Case {
        const char* what;
        uint32_t type, size;
        bool normalized;
        // Inputs left out of a row are zero. The 9s in the byte case must not show up, since a
        // one-component attribute stores only x.
        float in[4];
        std::vector<uint8_t> bytes;  // as stored (little-endian)
        float out[4];                // read back with defaults y 0, z 0, w 1
    } const cases[] = {
        {"colour", JGL_TYPE_UNSIGNED_BYTE, 4, true, {1, 0.5f, 0, 1}, {255, 127, 0, 255}, {1, 127 / 255.0f, 0, 1}},
        {"normalised byte -1", JGL_TYPE_BYTE, 1, true, {-1, 9, 9, 9}, {0x81}, {-1, 0, 0, 1}},
        {"short 3.9", JGL_TYPE_SHORT, 1, false, {3.9f}, {3, 0}, {3, 0, 0, 1}},
        {"short -3.9", JGL_TYPE_SHORT, 2, false, {-3.9f, 40000}, {0xFD, 0xFF, 0x40, 0x9C}, {-3, -25536, 0, 1}},
        {"normalised unsigned short",
         JGL_TYPE_UNSIGNED_SHORT,
         2,
         true,
         {1, 0.5f},
         {0xFF, 0xFF, 0xFF, 0x7F},
         {1, 32767 / 65535.0f, 0, 1}},
        {"normalised short", JGL_TYPE_SHORT, 1, true, {-0.5f}, {0x01, 0xC0}, {-16383 / 32767.0f, 0, 0, 1}},
        {"unsigned byte keeps low bits", JGL_TYPE_UNSIGNED_BYTE, 3, false, {256, 257, -1}, {0, 1, 255}, {0, 1, 255, 1}},
        {"float", JGL_TYPE_FLOAT, 2, false, {1.25f, -2}, {0, 0, 0xA0, 0x3F, 0, 0, 0, 0xC0}, {1.25f, -2, 0, 1}},
        {"unknown type", 0x1234, 4, false, {1, 2, 3, 4}, {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        RUDOVertexFormat f;
        // A four-byte attribute in front gives the tested one a non-zero offset, so the checks
        // cover cursor plus offset, 8 + 4 = 12, and not just the cursor.
        f.DeclareAttribute(-1, JGL_TYPE_FLOAT, 1, RUDOVertexFormat::ATTRIBUTE_USER, false);  // offset 4
        f.DeclareAttribute(-1, c.type, c.size, RUDOVertexFormat::ATTRIBUTE_USER, c.normalized);
        uint8_t vertex[32];
        // The fill value makes untouched bytes recognisable on both sides of the attribute.
        std::memset(vertex, 0xEE, sizeof vertex);
        JBByteStream s(vertex, sizeof vertex, sizeof vertex);
        s.SetCursor(8);  // the vertex starts at 8: attribute 1 at 12
        f.WriteAttribute(s, 1, c.in[0], c.in[1], c.in[2], c.in[3]);
        // The cursor has to be back at the vertex start, because the read below finds the
        // attribute relative to it without seeking again.
        EXPECT_EQ(s.GetCursor(), 8u) << c.what;
        std::vector<uint8_t> stored(vertex + 12, vertex + 12 + c.bytes.size());
        EXPECT_EQ(stored, c.bytes) << c.what;
        EXPECT_EQ(vertex[12 + c.bytes.size()], 0xEE) << c.what << ": nothing written past the attribute";
        EXPECT_EQ(vertex[11], 0xEE) << c.what;
        // Defaults replace only components the attribute lacks. The unknown type was declared with
        // four components, so it gives zeros throughout, even for w, where the default is 1.
        const RUDOVertexValue v = f.ReadAttribute(s, 1, 0, 0, 1);
        EXPECT_EQ(s.GetCursor(), 8u) << c.what;
        EXPECT_FLOAT_EQ(v.x, c.out[0]) << c.what;
        EXPECT_FLOAT_EQ(v.y, c.out[1]) << c.what;
        EXPECT_FLOAT_EQ(v.z, c.out[2]) << c.what;
        EXPECT_FLOAT_EQ(v.w, c.out[3]) << c.what;
    }
}

// The layout is two floats at 0, four floats at 8 and four colour bytes at 24, which makes a
// 28-byte vertex.
TEST_F(VertexFormatTest, ReadsAndWritesByUse) {
    RUDOVertexFormat f;
    f.DeclareAttribute(-1, JGL_TYPE_FLOAT, 2, RUDOVertexFormat::ATTRIBUTE_COORD, false);
    f.DeclareAttribute(-1, JGL_TYPE_FLOAT, 4, RUDOVertexFormat::ATTRIBUTE_NORMAL, false);
    f.DeclareAttribute(-1, JGL_TYPE_UNSIGNED_BYTE, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);
    JBMemStream s;
    // Clearing an empty memory stream grows it by one whole vertex and returns to its start, so
    // the writes below have room.
    f.ClearVertex(s);
    EXPECT_EQ(s.GetLength(), 28u);
    EXPECT_EQ(s.GetCursor(), 0u);
    // The attribute holds two components, so 7 and 8 are dropped and the read fills in z = 0 and w
    // = 1.
    f.WriteCoord(s, 0, 5, 6, 7, 8);
    f.WriteNormal(s, 0, 0, 1, 0);
    f.WriteColor(s, 0, 0x80FF4000u);  // red 0, green 0x40, blue 0xFF, alpha 0x80
    f.WriteCoord(s, 1, 9, 9, 9, 9);   // no second coordinate: nothing
    const RUDOVertexValue c = f.ReadCoord(s, 0);
    EXPECT_EQ(std::vector<float>({c.x, c.y, c.z, c.w}), std::vector<float>({5, 6, 0, 1}));
    // Defaults of 7 would be visible in the result, so this shows that all four components, w
    // included, come from the stream.
    const RUDOVertexValue n = f.ReadAttribute(s, 1, 7, 7, 7);
    EXPECT_EQ(std::vector<float>({n.x, n.y, n.z, n.w}), std::vector<float>({0, 1, 0, 0}));  // w = 0
    const JBColorVec col = f.ReadColor(s, 0);
    EXPECT_FLOAT_EQ(col.mG, 64 / 255.0f);
    EXPECT_FLOAT_EQ(col.mB, 1.0f);
    EXPECT_FLOAT_EQ(col.mA, 128 / 255.0f);
    // Past the attributes: the defaults.
    const RUDOVertexValue none = f.ReadAttribute(s, 3, 2, 3, 4);
    // The format has attributes 0 to 2. For index 3 the given defaults come back as y, z and w,
    // while x, which has no default parameter, is 0.
    EXPECT_EQ(std::vector<float>({none.x, none.y, none.z, none.w}), std::vector<float>({0, 2, 3, 4}));
    RUDOVertexFormat noNormals;
    noNormals.DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_COORD, false);
    s.SetCursor(0);
    const RUDOVertexValue nn = noNormals.ReadNormal(s, 0);
    EXPECT_EQ(std::vector<float>({nn.x, nn.y, nn.z}), std::vector<float>({0, 0, 0}));
    // One vertex of 28 bytes from base 0 gives position 28, which the call returns.
    EXPECT_EQ(f.SeekVertex(s, 0, 1), 28u);
    // A read past the stream's end gives zeros, not stale bytes.
    uint8_t two[2] = {0x11, 0x22};
    JBByteStream shortStream(two, 2, 2);
    // The coordinate needs eight bytes and the stream has two.
    const RUDOVertexValue cut = f.ReadCoord(shortStream, 0);
    EXPECT_EQ(cut.x, 0.0f);
}

TEST_F(VertexFormatTest, BoundsComparisonAndPrint) {
    RUDOVertexFormat f;  // XYZC: 16 bytes
    f.DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_COORD, false);
    f.DeclareAttribute(-1, JGL_TYPE_UNSIGNED_BYTE, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);
    struct V {
        float x, y, z;
        uint8_t c[4];
    };
    // The structs are handed over as raw vertex memory, so padding inside them would shift every
    // attribute after it.
    static_assert(sizeof(V) == 16, "packed like the format");
    const V one[2] = {{1, 2, 3, {1, 2, 3, 4}}, {-5, 10, 0.5f, {0, 0, 0, 0}}};

    // Bounds: one vertex is padded by 1e-7 on every face (float arithmetic);
    // 1.5 vertices use one and leave the cursor after it; none, or no
    // coordinate attribute, fail and leave the box alone.
    struct BoundsCase {
        const char* what;
        // Bytes offered to ComputeBounds, of which only whole vertices count: 24 / 16 gives one
        // and 15 / 16 gives none. The stream itself holds both vertices in each case.
        uint64_t length;
        bool ok;
        // Only the first vertex is padded; the second merely extends the box, hence the exact -5,
        // 10 and 0.5 in the "two" case. Floats near 3 lie about 2.4e-7 apart, so 3 + 1e-7f rounds
        // back to 3, while 1 + 1e-7f becomes the next float above 1.
        float min[3], max[3];
        uint64_t cursor;
    } const boundsCases[] = {
        {"one vertex", 16, true, {1 - 1e-7f, 2 - 1e-7f, 3 - 1e-7f}, {1 + 1e-7f, 2 + 1e-7f, 3 + 1e-7f}, 16},
        {"one and a half", 24, true, {1 - 1e-7f, 2 - 1e-7f, 3 - 1e-7f}, {1 + 1e-7f, 2 + 1e-7f, 3 + 1e-7f}, 16},
        {"two", 32, true, {-5, 2 - 1e-7f, 0.5f}, {1 + 1e-7f, 10, 3 + 1e-7f}, 32},
        {"less than one", 15, false, {}, {}, 0},
    };
    for (const BoundsCase& c : boundsCases) {
        JBByteStream s(one, sizeof one, sizeof one);
        JBBox box;
        JBMetaVec3D<float> far;
        // A value no vertex has, so a failed call that still touched the box would be noticed.
        far.Init(99, 99, 99);
        box.Init(far);
        EXPECT_EQ(f.ComputeBounds(box, s, c.length), c.ok) << c.what;
        EXPECT_EQ(s.GetCursor(), c.cursor) << c.what;
        if (!c.ok) {
            EXPECT_EQ(box.mMin.x, 99.0f) << c.what;
            continue;
        }
        // Exact equality works because the expected values go through the same float rounding as
        // the computed ones.
        EXPECT_EQ(std::vector<float>({box.mMin.x, box.mMin.y, box.mMin.z}),
                  std::vector<float>({c.min[0], c.min[1], c.min[2]}))
            << c.what;
        EXPECT_EQ(std::vector<float>({box.mMax.x, box.mMax.y, box.mMax.z}),
                  std::vector<float>({c.max[0], c.max[1], c.max[2]}))
            << c.what;
    }
    RUDOVertexFormat colourOnly;
    colourOnly.DeclareAttribute(-1, JGL_TYPE_UNSIGNED_BYTE, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);
    JBBox box;
    EXPECT_FALSE(colourOnly.ComputeBounds(box, one, sizeof one));
    // A format without attributes has no coordinate and a vertex size of zero, and must fail as
    // well.
    EXPECT_FALSE(RUDOVertexFormat().ComputeBounds(box, one, sizeof one));

    // Comparison: floats within the tolerance are equal, bytes must match,
    // normals within the angle tolerance are equal.
    RUDOVertexFormat withNormal;
    // Declaration order must match the members of N, and it is also the order of comparison: the
    // first attribute that differs decides the result.
    withNormal.DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_COORD, false);
    withNormal.DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_NORMAL, false);
    withNormal.DeclareAttribute(-1, JGL_TYPE_UNSIGNED_BYTE, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);
    struct N {
        float p[3], n[3];
        uint8_t c[4];
    };
    const float deg = 3.14159265f / 180.0f;
    struct CompareCase {
        const char* what;
        N a, b;
        // The normal cases fit a measure of one minus the cosine: one degree gives about 0.00015,
        // below 0.001, and ten degrees about 0.015, above it. In radians one degree is already
        // 0.017 and would not pass.
        float tolerance, normalTolerance;
        // Negative when a sorts first, positive when b does, zero when equal. In "y decides after
        // equal x", 5 against 4 gives 1 although a's z is the smaller.
        int want;
    } const compareCases[] = {
        {"same", {{1, 2, 3}, {0, 0, 1}, {1, 1, 1, 1}}, {{1, 2, 3}, {0, 0, 1}, {1, 1, 1, 1}}, 0.001f, 0.001f, 0},
        {"within tolerance", {{1, 0, 0}, {1, 0, 0}, {}}, {{1.0005f, 0, 0}, {1, 0, 0}, {}}, 0.001f, 0.001f, 0},
        {"smaller first", {{1, 0, 0}, {1, 0, 0}, {}}, {{1.002f, 0, 0}, {1, 0, 0}, {}}, 0.001f, 0.001f, -1},
        {"larger first", {{1.002f, 0, 0}, {1, 0, 0}, {}}, {{1, 0, 0}, {1, 0, 0}, {}}, 0.001f, 0.001f, 1},
        {"y decides after equal x", {{1, 5, 0}, {1, 0, 0}, {}}, {{1, 4, 9}, {1, 0, 0}, {}}, 0, 0, 1},
        {"normals one degree apart",
         {{0, 0, 0}, {1, 0, 0}, {}},
         {{0, 0, 0}, {std::cos(deg), std::sin(deg), 0}, {}},
         0,
         0.001f,
         0},
        {"normals ten degrees apart",
         {{0, 0, 0}, {1, 0, 0}, {}},
         {{0, 0, 0}, {std::cos(10 * deg), std::sin(10 * deg), 0}, {}},
         0,
         0.001f,
         1},
        {"colour bytes have no tolerance",
         {{0, 0, 0}, {1, 0, 0}, {9, 0, 0, 0}},
         {{0, 0, 0}, {1, 0, 0}, {10, 0, 0, 0}},
         1,
         1,
         -1},
        {"colour alpha decides last",
         {{0, 0, 0}, {1, 0, 0}, {0, 0, 0, 2}},
         {{0, 0, 0}, {1, 0, 0}, {0, 0, 0, 1}},
         0,
         0,
         1},
    };
    static_assert(sizeof(N) == 28, "packed like the format");
    // A tolerance of 1 still separates colour bytes 9 and 10, since byte attributes ignore it.
    for (const CompareCase& c : compareCases)
        EXPECT_EQ(withNormal.CompareVertices(&c.a, &c.b, c.tolerance, c.normalTolerance), c.want) << c.what;

    testing::internal::CaptureStdout();
    JBByteStream s(one, sizeof one, sizeof one);
    // The second argument is a length in bytes, so 16 prints one of the two vertices. Colour bytes
    // are printed as stored integers although the attribute is normalised.
    f.PrintVertices(s, 16);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "vertex 0:\n  0: 1.000000, 2.000000, 3.000000\n  1: 1, 2, 3, 4\n");
    EXPECT_EQ(s.GetCursor(), 16u);
}

TEST_F(VertexFormatTest, PredefinedFormats) {
    struct Case {
        uint32_t id;
        uint32_t vertexSize;
        // Offsets follow from the component sizes: for XYZWNNNUVC, four floats end at 16, three
        // more at 28, two more at 36, and the four colour bytes at 40.
        std::vector<uint32_t> offsets;
    } const cases[] = {
        {RUDOVertexFormatMgr::XYZC, 16, {0, 12}},
        {RUDOVertexFormatMgr::XYZWC, 20, {0, 16}},
        {RUDOVertexFormatMgr::XYZWUVC, 28, {0, 16, 24}},
        {RUDOVertexFormatMgr::XYZWNNNC, 32, {0, 16, 28}},
        {RUDOVertexFormatMgr::XYZWNNNUVC, 40, {0, 16, 28, 36}},
    };
    RUDOVertexFormatMgr* formats = RUDOVertexFormatMgr::Affirm();
    for (const Case& c : cases) {
        RUDOVertexFormat* f = formats->GetFormat(c.id);
        ASSERT_NE(f, nullptr);
        // Asking twice must give the same object. Predefined formats are therefore shared, and a
        // change made through one pointer is seen by every other user of that id.
        EXPECT_EQ(f, formats->GetFormat(c.id));
        EXPECT_EQ(f->mVertexSize, c.vertexSize);
        std::vector<uint32_t> offsets;
        for (uint32_t i = 0; i < f->mTotalAttributes; ++i) {
            offsets.push_back(f->mAttributes[i].mOffset);
            EXPECT_EQ(f->mAttributes[i].mIndex, i);
            // Only the colour is normalised, so its bytes read back as 0 to 1; the float
            // attributes are taken as they are.
            EXPECT_EQ(f->mAttributes[i].mNormalized, f->mAttributes[i].mUse == RUDOVertexFormat::ATTRIBUTE_COLOR);
        }
        EXPECT_EQ(offsets, c.offsets);
    }
    // Scripts must see the same ids and the same shared objects: XYZWUVC is id 2, and both lookups
    // compare equal.
    EXPECT_TRUE(
        Bool("local f = RUDOVertexFormatMgr.getFormat(RUDOVertexFormatMgr.XYZWUVC) "
             "return f:getVertexSize() == 28 and f == RUDOVertexFormatMgr.getFormat(2)"));
    // An id without a format, a missing id and a call with a colon, which passes the class table
    // as the first argument, each give nil instead of a script error.
    EXPECT_TRUE(
        Bool("return RUDOVertexFormatMgr.getFormat(5) == nil and RUDOVertexFormatMgr.getFormat() == nil "
             "and RUDOVertexFormatMgr:getFormat() == nil"));
}
