// Debug drawing of curves: the line strip a float or extended curve writes
// into the graphics manager's vertex cache, what a refused strip writes, and
// the kinds that draw nothing.
#include <vector>

#include "AnimTestSupport.h"
#include "jb-gfx/JGLEnum.h"
#include "rudo-anim/RUDOAnimCurveBone.h"
#include "rudo-anim/RUDOAnimCurveEX.h"
#include "rudo-anim/RUDOAnimCurveQuat.h"
#include "rudo-anim/RUDOAnimCurveVec.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/state/RUDOGfxPrimWriter.h"

namespace {

// Keeps every call in order, as the bytes a vertex cache would get.
class RecordingCache : public RUDOGfxPrimWriter {
public:
    // Colour starts at 0 when the position arrives and is filled in by the WriteColor32 call that
    // follows.
    struct Vertex {
        float x, y, z, w;
        uint32_t color;
    };
    // The call is counted and its arguments are kept before the answer is given, so a refused
    // strip still shows up as one begin.
    bool BeginPrim(uint32_t type, uint32_t vtx, uint32_t idx) override {
        ++begins;
        primType = type;
        vtxCount = vtx;
        idxCount = idx;
        return accept;
    }
    void WriteVtx(float x, float y, float z, float w) override { vertices.push_back({x, y, z, w, 0}); }
    uint32_t GetFinalColor32() const override { return 0x80FF4020u; }
    // The colour goes to the newest vertex, so position must come before colour. On an empty list
    // the assertion returns from this function before back() could read nothing.
    void WriteColor32(uint32_t rgba) override {
        ASSERT_FALSE(vertices.empty()) << "colour before its position";
        vertices.back().color = rgba;
        ++colors;
    }
    void EndPrim() override { ++ends; }

    bool accept = true;
    int begins = 0, ends = 0, colors = 0;
    uint32_t primType = 0, vtxCount = 0, idxCount = 0;
    std::vector<Vertex> vertices;
};

class CurveDrawTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        RUDOGfxMgr::Affirm()->SetVertexCache(&cache);
    }
    // The graphics manager holds this object's address, so a test resets the recording by
    // assigning a fresh value in place and the pointer stays valid.
    RecordingCache cache;
};

struct Point {
    float t, value;
};

// Expects exactly one begin and one end, so a test that draws twice must reset the cache in
// between. The asserted size check stops the helper before the loop could index past the recorded
// vertices.
void ExpectStrip(const RecordingCache& cache, const std::vector<Point>& points) {
    EXPECT_EQ(cache.begins, 1);
    EXPECT_EQ(cache.ends, 1);
    EXPECT_EQ(cache.primType, static_cast<uint32_t>(JGL_PRIM_LINE_STRIP));
    EXPECT_EQ(cache.vtxCount, points.size());
    EXPECT_EQ(cache.idxCount, 0u);
    ASSERT_EQ(cache.vertices.size(), points.size());
    EXPECT_EQ(cache.colors, static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        const RecordingCache::Vertex& v = cache.vertices[i];
        EXPECT_FLOAT_EQ(v.x, points[i].t);
        EXPECT_FLOAT_EQ(v.y, points[i].value);
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.w, 1.0f);
        EXPECT_EQ(v.color, 0x80FF4020u);
    }
}

TEST_F(CurveDrawTest, FloatCurvePlotsFromZeroToItsLengthWrapped) {
    // Keys at 1 and 3: the plot runs over 0..2, and WRAP folds 0..1 onto 2..3.
    Owned<RUDOAnimCurve> curve;
    // Four segments over a length of 2 step by 0.5. Plot time 0.5 folds to 2.5, three quarters of
    // the way from 0 to 10, hence 7.5; plot time 1 folds onto the first key and gives 0.
    Fill(*curve, {K(1, 0), K(3, 10)});
    curve->mWrapMode = RUDOAnimCurveBase::WRAP;
    curve->Draw(4);
    ExpectStrip(cache, {{0, 5}, {0.5f, 7.5f}, {1, 0}, {1.5f, 2.5f}, {2, 5}});
}

TEST_F(CurveDrawTest, ResolutionEdges) {
    Owned<RUDOAnimCurve> curve;
    Fill(*curve, {K(0, 2), K(4, 6)});
    curve->Draw(0);  // no segment: one point at the length
    ExpectStrip(cache, {{4, 6}});

    cache = RecordingCache();
    curve->Draw(1);
    ExpectStrip(cache, {{0, 2}, {4, 6}});

    cache = RecordingCache();
    curve->Draw(UINT32_MAX);  // one point more would not be countable
    // Zero begins means the draw gave up before asking for a strip, unlike a refusal, which counts
    // one.
    EXPECT_EQ(cache.begins, 0);
    EXPECT_TRUE(cache.vertices.empty());
}

TEST_F(CurveDrawTest, ExtendedCurvePlotsItsSpanModes) {
    Owned<RUDOAnimCurveEX> curve;
    curve->ReserveKeys(2);
    // The earlier key's mode rules the span: time 1 still reads -3, and only time 2, on the second
    // key, reads 7.
    curve->SetKey(0, 0, RUDOAnimCurveEX::SPAN_MODE_CONSTANT, 1);
    curve->SetKey(1, 2, RUDOAnimCurveEX::SPAN_MODE_LINEAR, 1);
    curve->SetSampleEX(0, -3);
    curve->SetSampleEX(1, 7);
    curve->Draw(2);
    ExpectStrip(cache, {{0, -3}, {1, -3}, {2, 7}});
}

TEST_F(CurveDrawTest, NothingIsWrittenWhenTheStripIsRefusedOrThereIsNoCache) {
    Owned<RUDOAnimCurve> curve;
    Fill(*curve, {K(0, 0), K(1, 1)});
    cache.accept = false;
    curve->Draw(8);
    EXPECT_EQ(cache.begins, 1);
    EXPECT_EQ(cache.ends, 0);
    EXPECT_TRUE(cache.vertices.empty());

    // The fresh recorder accepts strips again, so the zero begins below comes from the missing
    // cache and not from a refusal.
    cache = RecordingCache();
    RUDOGfxMgr::Get()->SetVertexCache(nullptr);
    curve->Draw(8);
    EXPECT_EQ(cache.begins, 0);
}

TEST_F(CurveDrawTest, CurveWithoutKeysPlotsItsDefaultAtZero) {
    Owned<RUDOAnimCurve> curve;
    curve->Draw(2);
    // The length is 0, so all three points of the two segments fall on time 0.
    ExpectStrip(cache, {{0, 0}, {0, 0}, {0, 0}});
}

TEST_F(CurveDrawTest, VectorQuaternionAndBoneCurvesDrawNothing) {
    Owned<RUDOAnimCurveVec> vec;
    Owned<RUDOAnimCurveQuat> quat;
    Owned<RUDOAnimCurveBone> bone;
    // The casts give the braced list one element type, without which the loop could not deduce it.
    for (RUDOAnimCurveBase* c : {static_cast<RUDOAnimCurveBase*>(vec.p), static_cast<RUDOAnimCurveBase*>(quat.p),
                                 static_cast<RUDOAnimCurveBase*>(bone.p)}) {
        c->ReserveKeys(2);
        c->SetKey(1, 1, 0, 1);
        c->Draw(4);
    }
    EXPECT_EQ(cache.begins, 0);
}

}  // namespace
