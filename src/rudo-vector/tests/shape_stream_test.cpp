#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "jb-stream/JBMemStream.h"
#include "rudo-vector/RUDOVectorTesselator.h"
#include "rudo-vector/RUDOVectorTesselatorWriter.h"
#include "testing/JBTestSupport.h"

namespace {

using Vec = JBMetaVec2D<float>;

std::vector<uint8_t> Bytes(JBMemStream& s) {
    std::vector<uint8_t> b(s.GetLength());
    s.SetCursor(0);
    if (!b.empty()) s.ReadBytes(b.data(), b.size());
    return b;
}

void Load(JBMemStream& s, const std::vector<uint8_t>& b) {
    s.Clear();
    if (!b.empty()) s.WriteBytes(b.data(), b.size());
    s.SetCursor(0);
}

std::vector<std::string> Decode(const std::vector<uint8_t>& bytes) {
    jbtest::TempDir tmp;
    EXPECT_TRUE(jbtest::WriteFileBytes(tmp.file("s.bin"), bytes));
    std::string out;
    EXPECT_EQ(0, jbtest::RunPython(std::string(JB_TEST_DIR) + "/oracle_shape_stream.py", {"decode", tmp.file("s.bin")},
                                   &out));
    std::vector<std::string> lines;
    std::istringstream s(out);
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    return lines;
}

void StreamRect(RUDOVectorTesselator& t, float x0, float y0, float x1, float y1) {
    static_cast<RUDOVectorRect*>(t.PushShape(RUDOVectorShape::TYPE_RECT))->Init(x0, y0, x1, y1);
}

std::vector<uint8_t> Write(RUDOVectorTesselator& t, RUDOVectorTesselatorWriter& w) {
    JBMemStream s;
    t.WriteShapes(s, w);
    return Bytes(s);
}

// A random drawing of every shape kind and varied styles.
void RandomDrawing(RUDOVectorTesselator& t, std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-10, 10);
    const int n = 1 + int(rng() % 6);
    for (int i = 0; i < n; ++i) {
        if (rng() % 3 == 0) t.mStyle.mFillColor.SetRGBA(uint32_t(rng()));
        if (rng() % 4 == 0) t.mStyle.mStrokeWidth = u(rng);
        if (rng() % 5 == 0) t.mStyle.mCircleResolution = uint16_t(rng());
        if (rng() % 5 == 0) {
            JBMetaAffine2D<float> m;
            m.Init(u(rng), u(rng), u(rng), u(rng), u(rng), u(rng));
            t.PushTransformStep(m);
        }
        if (rng() % 6 == 0) t.mStyle.mLightVec[int(rng() % 3)] = u(rng);
        switch (rng() % 4) {
            case 0: StreamRect(t, u(rng), u(rng), u(rng), u(rng)); break;
            case 1: static_cast<RUDOVectorEllipse*>(t.PushShape(1))->Init(u(rng), u(rng), u(rng), u(rng)); break;
            case 2: {
                std::vector<Vec> pts(rng() % 7);
                for (Vec& p : pts) p = {u(rng), u(rng)};
                t.PushShape(2)->SetVertices(pts.data(), uint32_t(pts.size()), rng() % 2 == 0);
                break;
            }
            default:
                t.PushShape(0);
                StreamRect(t, u(rng), u(rng), u(rng), u(rng));
                t.mStyle.mStrokeStyle = uint8_t(rng() % 4);
                static_cast<RUDOVectorEllipse*>(t.PushShape(1))->Init(u(rng), u(rng), u(rng), u(rng));
                t.Finish();
                break;
        }
    }
}

}  // namespace

// One default rectangle through a fresh writer: every style record, the
// shape, the end: 25 code bytes, 102 value bytes, 18 shape bytes, 1 end.
TEST(ShapeStream, DefaultRectangle) {
    JBTEST_REQUIRE_PYTHON("struct");
    RUDOVectorTesselator t;
    StreamRect(t, 0, 0, 10, 10);
    RUDOVectorTesselatorWriter w;
    const std::vector<uint8_t> b = Write(t, w);
    EXPECT_EQ(b.size(), 146u);
    const std::vector<std::string> expect = {
        "S 0 1",
        "S 1 4294967295",
        "S 2 0",
        "S 3 4294967295",
        "S 4 1.0",
        "S 5 0",
        "S 6 4294967295",
        "S 7 1.0",
        "S 8 0.0",
        "S 9 1",
        "S 10 0",
        "S 11 5.0",
        "S 12 0",
        "S 13 32",
        "S 14 0.0",
        "S 15 0.0",
        "S 16 0.0 0.0 0.0",
        "S 17 4294967295",
        "S 18 7",
        "S 19 4278190080",
        "S 20 7",
        "S 21 1.0 0.0 0.0 1.0 0.0 0.0",
        "S 22 0",
        "S 23 0",
        "S 24 0.0",
        "H 3 0.0 10.0 0.0 10.0",
        "E",
    };
    EXPECT_EQ(Decode(b), expect);
}

TEST(ShapeStream, DeltasOnlyWhatChanged) {
    JBTEST_REQUIRE_PYTHON("struct");
    RUDOVectorTesselator t;
    StreamRect(t, 0, 0, 1, 1);
    t.mStyle.mFillColor.Set(1, 0, 0, 1);
    StreamRect(t, 2, 2, 3, 3);
    RUDOVectorTesselatorWriter w;
    std::vector<std::string> lines = Decode(Write(t, w));
    ASSERT_EQ(lines.size(), 25u + 1 + 2 + 1);
    EXPECT_EQ(lines[26], "S 1 4278190335");  // red, opaque: 0xFF0000FF
    EXPECT_EQ(lines[27], "H 3 2.0 3.0 2.0 3.0");
    // The same writer again: the deltas run on from the last shape written.
    lines = Decode(Write(t, w));
    EXPECT_EQ(lines, (std::vector<std::string>{"S 1 4294967295", "H 3 0.0 1.0 0.0 1.0", "S 1 4278190335",
                                               "H 3 2.0 3.0 2.0 3.0", "E"}));
    // A rectangle run in one style costs 18 bytes each; written again
    // through the same writer, only the shapes.
    RUDOVectorTesselator run;
    for (int i = 0; i < 10; ++i) StreamRect(run, 0, 0, 1, 1);
    RUDOVectorTesselatorWriter w2;
    EXPECT_EQ(Write(run, w2).size(), 146u + 9 * 18);
    EXPECT_EQ(Write(run, w2).size(), 10u * 18 + 1);
}

TEST(ShapeStream, ComboChildrenContinueTheChain) {
    JBTEST_REQUIRE_PYTHON("struct");
    RUDOVectorTesselator t;
    t.PushShape(0);
    StreamRect(t, 0, 0, 1, 1);
    t.mStyle.mStrokeWidth = 3;
    static_cast<RUDOVectorEllipse*>(t.PushShape(1))->Init(1, 2, 3, 4);
    t.Finish();
    RUDOVectorTesselatorWriter w;
    const std::vector<std::string> lines = Decode(Write(t, w));
    ASSERT_GE(lines.size(), 30u);
    EXPECT_EQ(lines[25], "H 0 2");
    EXPECT_EQ(lines[26], "H 3 0.0 1.0 0.0 1.0");
    EXPECT_EQ(lines[27], "S 7 3.0");
    EXPECT_EQ(lines[28], "H 1 1.0 2.0 3.0 4.0");
    EXPECT_EQ(lines[29], "E");
}

// Random drawings: the independent codec re-encodes the bytes unchanged,
// and reading them back and writing again through a fresh writer gives the
// same bytes.
TEST(ShapeStream, RoundTrips) {
    JBTEST_REQUIRE_PYTHON("struct");
    std::mt19937 rng(104);
    jbtest::TempDir tmp;
    for (int i = 0; i < 40; ++i) {
        RUDOVectorTesselator t;
        RandomDrawing(t, rng);
        RUDOVectorTesselatorWriter w;
        const std::vector<uint8_t> b = Write(t, w);
        ASSERT_TRUE(jbtest::WriteFileBytes(tmp.file("in.bin"), b));
        ASSERT_EQ(0, jbtest::RunPython(std::string(JB_TEST_DIR) + "/oracle_shape_stream.py",
                                       {"roundtrip", tmp.file("in.bin"), tmp.file("out.bin")}));
        EXPECT_EQ(jbtest::ReadFileBytes(tmp.file("out.bin")), b) << i;

        RUDOVectorTesselator back;
        JBMemStream s;
        Load(s, b);
        back.ReadShapes(s);
        EXPECT_EQ(back.mShapes.size(), t.mShapes.size());
        RUDOVectorTesselatorWriter w2;
        EXPECT_EQ(Write(back, w2), b) << i;
    }
}

TEST(ShapeStream, ReadingKeepsTheTesselatorsStyleWhereTheStreamIsSilent) {
    RUDOVectorTesselator t;
    StreamRect(t, 0, 0, 1, 1);
    RUDOVectorTesselatorWriter w;
    Write(t, w);
    // Through the used writer only the shape is written.
    JBMemStream s;
    t.WriteShapes(s, w);
    RUDOVectorTesselator r;
    r.mStyle.mStrokeWidth = 7;
    s.SetCursor(0);
    r.ReadShapes(s);
    ASSERT_EQ(r.mShapes.size(), 1u);
    EXPECT_EQ(r.mShapes[0]->mStyle.mStrokeWidth, 7.0f);
    // Only the end code, or nothing at all: no shapes, the style untouched.
    for (const std::vector<uint8_t>& b :
         {std::vector<uint8_t>{26}, std::vector<uint8_t>{}, std::vector<uint8_t>{200, 26}}) {
        Load(s, b);
        r.ReadShapes(s);
        EXPECT_TRUE(r.mShapes.empty());
        EXPECT_EQ(r.mStyle.mStrokeWidth, 7.0f);
    }
}

// Every cut of a valid stream, and shape records that claim more than the
// stream holds, read without reading past the data (the sanitizers watch)
// and give only whole shapes; a bad record stops the reading with an error.
TEST(ShapeStream, CutAndMalformedStreams) {
    std::mt19937 rng(9);
    RUDOVectorTesselator t;
    RandomDrawing(t, rng);
    RandomDrawing(t, rng);
    RUDOVectorTesselatorWriter w;
    const std::vector<uint8_t> b = Write(t, w);
    JBMemStream s;
    for (size_t cut = 0; cut < b.size(); ++cut) {
        Load(s, std::vector<uint8_t>(b.begin(), b.begin() + long(cut)));
        RUDOVectorTesselator r;
        r.ReadShapes(s);
        EXPECT_LE(r.mShapes.size(), t.mShapes.size());
    }
    const struct {
        std::vector<uint8_t> bytes;
        bool last;  // the record ends the stream (it would take what follows)
    } bad[] = {
        {{25}, true},                           // type cut off
        {{25, 9}, false},                       // no such type
        {{25, 2, 0x60, 0xEA, 1, 2, 3}, false},  // a polygon of 60,000 vertices in 3 bytes
        {{25, 3, 0, 0, 128}, true},             // a rectangle cut short
        {{25, 0, 2, 0, 25, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},  // a combo missing a child
    };
    for (const auto& c : bad) {
        const std::vector<uint8_t>& bytes = c.bytes;
        std::vector<uint8_t> stream = {25, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // one good ellipse
        stream.insert(stream.end(), bytes.begin(), bytes.end());
        if (!c.last) {
            stream.push_back(25);  // a shape after the bad one is not read
            stream.push_back(1);
            stream.resize(stream.size() + 16, 0);
        }
        Load(s, stream);
        RUDOVectorTesselator r;
        r.ReadShapes(s);
        EXPECT_EQ(r.mShapes.size(), 1u) << int(bytes.size());
    }
}
