// The recording shape: its command stream read by an independent Python
// struct reader (tests/draw_stream.py), the record sizes of a filled and an
// outlined rectangle, and replay through the drawing singleton into a
// primitive recorder: only what was recorded since the last reset, pen
// colours in stream order, points at depth 0.
#include <gtest/gtest.h>

#include "../../rudo-gfx/tests/DrawRecorders.h"
#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "jb-gfx/JGLEnum.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-render/RUDODrawShapeRetained.h"
#include "testing/JBTestSupport.h"

namespace {

// Copies the recording out of the shape's own stream. The cursor marks the end of what is
// recorded, so it is saved, moved to 0 for the read and put back; left elsewhere, it would change
// the recorded size and where the next record lands.
std::string DrStreamBytes(RUDODrawShapeRetained& shape) {
    JBMemStream& s = shape.GetStream();
    const uint64_t end = s.GetCursor();
    std::string bytes(end, '\0');
    s.SetCursor(0);
    s.ReadBytes(&bytes[0], end);
    s.SetCursor(end);
    return bytes;
}

// The Python reader's listing of the recording.
std::string DrPythonListing(RUDODrawShapeRetained& shape, const jbtest::TempDir& dir) {
    // A second call in the same test writes to this same path, so a listing is valid for the
    // moment it was taken.
    const std::string path = dir.file("stream.bin");
    const std::string bytes = DrStreamBytes(shape);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a string.
    EXPECT_TRUE(jbtest::WriteFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end())));
    std::string out;
    // The reader's error output is merged into the listing, so a failed run shows its message in
    // the string comparison of the test.
    const int rc = jbtest::RunCommand("/usr/bin/python3 " +
                                          jbtest::ShellQuote(std::string(JB_TEST_DIR) + "/draw_stream.py") + " " +
                                          jbtest::ShellQuote(path) + " 2>&1",
                                      &out);
    return rc == 0 ? out : "reader failed: " + out;
}

class DrawRetainedTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        gfx = RUDOGfxMgr::Affirm();
        draw = RUDODraw::Affirm();
        gfx->SetVertexCache(&out);
    }
    void TearDown() override {
        // The manager was given the address of a fixture member, so it has to let go of it before
        // the fixture is destroyed.
        gfx->SetVertexCache(nullptr);
        RudoLuaTest::TearDown();
    }
    RUDOGfxMgr* gfx = nullptr;
    RUDODraw* draw = nullptr;
    drawtest::PrimRecorder out;
    jbtest::TempDir dir;
};

}  // namespace

TEST_F(DrawRetainedTest, RecordsReadBackByAnIndependentReader) {
    RUDODrawShapeRetained shape;
    shape.DrawRectFill(0, 0, 2, 1);
    EXPECT_EQ(shape.GetRecordedSize(), 80u);  // two 40-byte triangles
    shape.Reset();
    shape.DrawRectOutline(0, 0, 2, 1);
    EXPECT_EQ(shape.GetRecordedSize(), 112u);  // four 28-byte lines
    // A colour and a width take 8 bytes each (a 4-byte code and one value) and a point 16 (a code
    // and three floats), which gives 112 + 8 + 8 + 16 = 144.
    shape.SetPenColor(0x80FF0001u);
    shape.SetPenWidth(2.5f);
    shape.DrawPoint(1, 2, 5);
    EXPECT_EQ(DrPythonListing(shape, dir),
              "line 0 0 0 2 0 0\n"
              "line 2 0 0 2 1 0\n"
              "line 2 1 0 0 1 0\n"
              "line 0 1 0 0 0 0\n"
              "color 0x80FF0001\n"
              "width 2.5\n"
              "point 1 2 5\n"
              "bytes 144\n");
    shape.Reset();
    shape.DrawRectFill(0, 0, 2, 1);
    // The new recording is shorter than the 144 bytes before it; the listing has to stop at 80 and
    // show none of the older records.
    EXPECT_EQ(DrPythonListing(shape, dir),
              "triangle 0 1 0 2 0 0 0 0 0\n"
              "triangle 0 1 0 2 1 0 2 0 0\n"
              "bytes 80\n");
}

TEST_F(DrawRetainedTest, ReplayPlaysOnlyWhatWasRecordedSinceTheReset) {
    RUDODrawShapeRetained shape;
    shape.Replay();
    EXPECT_TRUE(out.prims.empty());
    shape.DrawLine(0, 0, 1, 1);
    shape.DrawLine(0, 0, 2, 2);
    shape.DrawLine(0, 0, 3, 3);
    shape.Reset();
    EXPECT_EQ(shape.GetRecordedSize(), 0u);
    shape.DrawLine(5, 6, 7, 8);
    shape.Replay();
    ASSERT_EQ(out.prims.size(), 1u);
    // A line is recorded as two points of three floats; the recorder sees four per vertex, with w
    // as 1.
    EXPECT_EQ(out.prims[0].xyzw, (std::vector<float>{5, 6, 0, 1, 7, 8, 0, 1}));
    // Recording after a replay appends.
    EXPECT_EQ(shape.GetRecordedSize(), 28u);
    shape.DrawPoint(1, 1, 5);
    EXPECT_EQ(shape.GetRecordedSize(), 44u);
    out.prims.clear();
    shape.Replay();
    // Two primitives, not one: a replay starts from the beginning of the recording and does not
    // use it up.
    ASSERT_EQ(out.prims.size(), 2u);
    EXPECT_EQ(out.prims[1].type, uint32_t(JGL_PRIM_POINTS));
    EXPECT_EQ(out.prims[1].xyzw, (std::vector<float>{1, 1, 0, 1}));  // depth 0 when drawn
}

TEST_F(DrawRetainedTest, APenColourAffectsOnlyWhatWasRecordedAfterIt) {
    RUDODrawShapeRetained shape;
    shape.SetPenColor(0xFF0000FFu);
    shape.DrawLine(0, 0, 1, 1);
    shape.SetPenColor(0xFF00FF00u);
    shape.DrawTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // Recorded after the last primitive, so it shows that the replay also carries out state
    // changes with nothing drawn after them.
    shape.SetPenWidth(4);
    shape.Replay();
    ASSERT_EQ(out.prims.size(), 2u);
    EXPECT_EQ(out.prims[0].colors, (std::vector<uint32_t>{0xFF0000FFu, 0xFF0000FFu}));
    EXPECT_EQ(out.prims[1].colors, (std::vector<uint32_t>(3, 0xFF00FF00u)));
    EXPECT_EQ(gfx->GetGfxState().GetPending().mPenWidth, 4.0f);  // the last width played stays
}

TEST_F(DrawRetainedTest, AnUnknownCodeOrAShortRecordEndsTheReplayQuietly) {
    RUDODrawShapeRetained shape;
    shape.DrawLine(0, 0, 1, 1);
    // Written where the next record's code is expected. Records carry no length of their own, so
    // the replay cannot step over an unknown one, and the valid line after it is not drawn.
    const uint32_t bad = 9;
    shape.GetStream().WriteBytes(&bad, 4);
    shape.DrawLine(0, 0, 2, 2);
    shape.Replay();
    EXPECT_EQ(out.prims.size(), 1u);
    out.prims.clear();
    // A line record cut short by the end of the recording.
    RUDODrawShapeRetained cut;
    cut.DrawLine(0, 0, 1, 1);
    cut.DrawLine(0, 0, 2, 2);
    // The first line fills bytes 0 to 28; the second then has 20 of its 28 bytes, so its code is
    // whole but its last two floats are missing.
    cut.GetStream().SetCursor(28 + 20);
    cut.Replay();
    EXPECT_EQ(out.prims.size(), 1u);
}
