// Float curve: wrap modes on the worked examples, key search, easing,
// value ranges, deltas, attributes, and curves without usable keys.
#include <cmath>
#include <limits>

#include "AnimTestSupport.h"

namespace {

struct WrapCase {
    const char* name;
    uint32_t mode;
    float t0, v0, t1, v1;  // two linear keys
    float time;
    float value;
    uint32_t keyIndex;  // 0-based
};

TEST_F(AnimTest, WrapModesOnTheWorkedExamples) {
    const WrapCase cases[] = {
        {"WRAP at the length folds onto the first key", RUDOAnimCurveBase::WRAP, 0, 0, 2, 10, 2.0f, 0.0f, 0},
        {"WRAP past the length", RUDOAnimCurveBase::WRAP, 0, 0, 2, 10, 2.5f, 2.5f, 0},
        {"WRAP before the first key", RUDOAnimCurveBase::WRAP, 0, 0, 2, 10, -0.5f, 7.5f, 0},
        {"MIRROR 3 reads 1", RUDOAnimCurveBase::MIRROR, 0, 0, 2, 10, 3.0f, 5.0f, 0},
        {"MIRROR 4 reads 0", RUDOAnimCurveBase::MIRROR, 0, 0, 2, 10, 4.0f, 0.0f, 0},
        {"MIRROR -0.5 reads 0.5", RUDOAnimCurveBase::MIRROR, 0, 0, 2, 10, -0.5f, 2.5f, 0},
        {"MIRROR 5 reads 1 again", RUDOAnimCurveBase::MIRROR, 0, 0, 2, 10, 5.0f, 5.0f, 0},
        {"APPEND adds last - first per cycle", RUDOAnimCurveBase::APPEND, 0, 0, 1, 10, 2.5f, 25.0f, 0},
        {"APPEND before the first key", RUDOAnimCurveBase::APPEND, 0, 0, 1, 10, -0.5f, -5.0f, 0},
        {"APPEND on a shifted curve", RUDOAnimCurveBase::APPEND, 1, 2, 3, 6, 6.0f, 12.0f, 0},
        {"CLAMP before", RUDOAnimCurveBase::CLAMP, 0, 0, 2, 10, -3.0f, 0.0f, 0},
        {"CLAMP after", RUDOAnimCurveBase::CLAMP, 0, 0, 2, 10, 7.0f, 10.0f, 1},
        {"CLAMP inside keeps the exact time", RUDOAnimCurveBase::CLAMP, 0, 0, 2, 10, 0.3f, 1.5f, 0},
        {"an unknown mode reads the first key", 7, 0, 3, 2, 10, 1.5f, 3.0f, 0},
        {"an unknown mode far away", 7, 0, 3, 2, 10, -40.0f, 3.0f, 0},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Owned<RUDOAnimCurve> curve;
        Fill(*curve, {K(c.t0, c.v0), K(c.t1, c.v1)});
        curve->mWrapMode = c.mode;
        RUDOAnimKeySpan span = curve->GetSpan(c.time);
        EXPECT_NEAR(curve->GetSpanValue(span), c.value, 1e-4f);
        EXPECT_EQ(span.mKeyID, c.keyIndex);
    }
}

TEST_F(AnimTest, OneKeyReadsItsValueEverywhereInEveryMode) {
    for (uint32_t mode : {0u, 1u, 2u, 3u, 7u}) {
        Owned<RUDOAnimCurve> curve;
        Fill(*curve, {K(3, 7)});
        curve->mWrapMode = mode;
        for (float t : {-10.0f, 0.0f, 3.0f, 3.5f, 100.0f}) {
            RUDOAnimKeySpan span = curve->GetSpan(t);
            EXPECT_EQ(span.mKeyID, 0u) << mode << " " << t;
            EXPECT_EQ(span.mCycle, 0.0f);
            EXPECT_EQ(curve->GetSpanValue(span), 7.0f);
        }
    }
}

TEST_F(AnimTest, KeysEasesAndFlatSpans) {
    Owned<RUDOAnimCurve> curve;
    // A FLAT span, a SMOOTH span at weight 0 (plain linear), a full SMOOTH span.
    Fill(*curve, {K(0, 1, JBInterpolate::FLAT), K(1, 5, JBInterpolate::SMOOTH, 0.0f), K(3, 9, JBInterpolate::SMOOTH),
                  K(4, 13)});
    EXPECT_EQ(curve->GetValueAtTime(0.0f), 1.0f);
    EXPECT_EQ(curve->GetValueAtTime(0.999f), 1.0f) << "FLAT holds up to the next key";
    EXPECT_EQ(curve->GetValueAtTime(1.0f), 5.0f) << "a key's own time gives its value";
    EXPECT_NEAR(curve->GetValueAtTime(1.5f), 6.0f, 1e-5f) << "weight 0 is linear";
    EXPECT_EQ(curve->GetValueAtTime(3.0f), 9.0f);
    EXPECT_NEAR(curve->GetValueAtTime(3.5f), JBInterpolate::Interpolate(JBInterpolate::SMOOTH, 9, 13, 0.5f, 1.0f),
                1e-5f);
    // The ease of the earlier key applies: a quarter into the SMOOTH span is
    // not a quarter of the way.
    EXPECT_GT(std::fabs(curve->GetValueAtTime(3.25f) - 10.0f), 0.05f);
    EXPECT_EQ(curve->GetValueAtTime(4.0f), 13.0f);

    // The key search: exact hits, between keys, outside.
    EXPECT_EQ(curve->FindKeyID(1.0f), 1u);
    EXPECT_EQ(curve->FindKeyID(2.9f), 1u);
    EXPECT_EQ(curve->FindKeyID(4.0f), 3u);
    EXPECT_EQ(curve->FindKeyID(-0.1f), RUDOAnimCurveBase::NO_KEY);
    EXPECT_EQ(curve->FindKeyID(4.1f), RUDOAnimCurveBase::NO_KEY);
    // The timer reaches the same keys through its interface.
    RUDOTimerCurve* keys = curve.p;
    EXPECT_EQ(keys->GetKeyCount(), 4u);
    EXPECT_EQ(keys->GetKeyTime(2), 3.0f);
    EXPECT_EQ(keys->GetKeyValue(3), 13.0f);
    EXPECT_EQ(keys->GetKeyValue(4), 0.0f);
    EXPECT_EQ(keys->FindKeyFrame(3.5f), 2u);
}

TEST_F(AnimTest, ValueRanges) {
    Owned<RUDOAnimCurve> curve;
    Fill(*curve, {K(0, 0), K(1, 10), K(2, -5), K(3, 3)});
    struct {
        float t0, t1, min, max;
    } cases[] = {
        {0.2f, 0.4f, 2.0f, 4.0f},      // inside one span
        {0.5f, 1.5f, 2.5f, 10.0f},     // over key 1
        {0.5f, 2.5f, -5.0f, 10.0f},    // over keys 1 and 2
        {-1.0f, 10.0f, -5.0f, 10.0f},  // longer than the curve: every key after the first
        {2.5f, 2.5f, -1.0f, -1.0f},
    };
    for (const auto& c : cases) {
        float min = 99, max = -99;
        curve->GetValueRange(c.t0, c.t1, min, max);
        EXPECT_NEAR(min, c.min, 1e-5f) << c.t0 << ".." << c.t1;
        EXPECT_NEAR(max, c.max, 1e-5f) << c.t0 << ".." << c.t1;
    }
    // With WRAP, an interval longer than the curve considers every key even
    // though its ends wrap into one span.
    curve->mWrapMode = RUDOAnimCurveBase::WRAP;
    float min, max;
    curve->GetValueRange(0.1f, 3.2f, min, max);
    EXPECT_NEAR(min, -5.0f, 1e-5f);
    EXPECT_NEAR(max, 10.0f, 1e-5f);
}

TEST_F(AnimTest, DeltasAndAttributes) {
    Owned<RUDOAnimCurve> curve;
    Fill(*curve, {K(0, 0), K(2, 10)});
    RUDOAttribute attr;
    attr.Clear();
    curve->RUDOAnimCurveBase::GetDelta(attr, 0.5f, 1.5f);
    EXPECT_EQ(attr.mKind, RUDOAttribute::KIND_FLOAT);
    EXPECT_NEAR(attr.GetFloat(-1), 5.0f, 1e-5f);
    attr.Clear();
    curve->RUDOAnimCurveBase::GetDelta(attr, 1.0f, 1.0f);
    EXPECT_EQ(attr.mKind, RUDOAttribute::KIND_FLOAT);
    EXPECT_EQ(attr.GetFloat(-1), 0.0f);

    // ATTR_TIME is read-write; ATTR_VALUE follows the time at the node update.
    attr.SetFloat(1.0f);
    EXPECT_TRUE(curve->ApplyAttrOp(RUDOAnimCurveBase::AttrTime(), attr, RUDOAttribute::SET));
    EXPECT_EQ(curve->mTime, 1.0f);
    curve->Update();
    attr.Clear();
    EXPECT_TRUE(curve->ApplyAttrOp(RUDOAnimCurveBase::AttrValue(), attr, RUDOAttribute::GET));
    EXPECT_EQ(attr.GetFloat(-1), 5.0f);
    EXPECT_EQ(attr.mFlags, RUDOAttribute::ATTR_READ_WRITE);
    EXPECT_FALSE(curve->ApplyAttrOp(RUDOAttribute::Pack(RUDOAnimCurveBase::GetTypeID(), 2), attr, RUDOAttribute::GET));
    // Every kind answers the base's ids, not ids of its own class.
    EXPECT_FALSE(curve->ApplyAttrOp(RUDOAttribute::Pack(RUDOAnimCurve::GetTypeID(), 1), attr, RUDOAttribute::GET));

    // One key: the change is always zero.
    Owned<RUDOAnimCurve> single;
    Fill(*single, {K(0, 4)});
    attr.SetFloat(3.0f);
    single->RUDOAnimCurveBase::GetDelta(attr, 0.0f, 1.0f);
    EXPECT_EQ(attr.GetFloat(-1), 0.0f);
}

TEST_F(AnimTest, CurvesWithoutUsableKeysGiveTheirDefault) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Owned<RUDOAnimCurve> empty;
    for (uint32_t mode : {0u, 1u, 2u, 3u, 9u}) {
        empty->mWrapMode = mode;
        EXPECT_EQ(empty->GetValueAtTime(1.0f), 0.0f);
        EXPECT_EQ(empty->GetSpan(nan).mKeyID, RUDOAnimCurveBase::NO_KEY);
    }
    float min = 1, max = 1;
    empty->GetValueRange(0, 5, min, max);
    EXPECT_EQ(min, 0.0f);
    EXPECT_EQ(max, 0.0f);
    empty->mValue = 3;
    empty->SetTime(2.0f);
    mgr->Update();
    EXPECT_EQ(empty->mValue, 0.0f);
    EXPECT_EQ(empty->GetLength(), 0.0f);

    // Keys out of time order: the wrapped time may find no key.
    Owned<RUDOAnimCurve> shuffled;
    Fill(*shuffled, {K(0, 1), K(5, 2), K(2, 3)});
    for (float t : {-1.0f, 1.0f, 3.0f, 4.0f, 6.0f, nan}) {
        float v = shuffled->GetValueAtTime(t);
        EXPECT_TRUE(v == 0.0f || v == 1.0f || v == 2.0f || v == 3.0f || (v > 1.0f && v < 3.0f)) << t << " " << v;
    }
    shuffled->GetValueRange(0.0f, 1.0f, min, max);

    // A time that is not a number still lands on a key.
    Owned<RUDOAnimCurve> curve;
    Fill(*curve, {K(0, 1), K(1, 2), K(2, 3)});
    EXPECT_NE(curve->GetSpan(nan).mKeyID, RUDOAnimCurveBase::NO_KEY);

    // A curve reserved but never set: keys at 0 with zero values.
    Owned<RUDOAnimCurve> reserved;
    reserved->ReserveKeys(3);
    EXPECT_EQ(reserved->GetValueAtTime(0.5f), 0.0f);
}

}  // namespace
