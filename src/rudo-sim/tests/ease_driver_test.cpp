// Ease drivers: exact sums of plain links, composition of drivers on one
// attribute, follow links, reservation, zero-length spans, and clipped
// overshoots given back at the last step.
#include "SimTestSupport.h"
#include "XformLuaSupport.h"
#include "jb-math/JBInterpolate.h"

namespace {

// Steps ease drivers by hand and checks the attributes they move. A test gets a driver of a given
// length from Driver, reserves its links, fills them by index and then calls OnUpdate with time
// steps; links must be reserved first, since setting one beyond the reserved count does nothing. A
// link adds its share of the change to the attribute at each step instead of writing an absolute
// value, so several drivers can work on one attribute. The script tests do the same through Lua
// and move time with step().
class EaseDriverTest : public XformLuaTest {
protected:
    void SetUp() override {
        XformLuaTest::SetUp();
        node = new SimTestNode("n");
        node->Retain();
        source = new SimTestNode("s");
        source->Retain();
    }
    void TearDown() override {
        // Balances the Retain in Driver. A driver holds references to the nodes it links, and
        // releasing it first lets those go before the fixture's own.
        for (RUDOEaseDriver* d : drivers) d->Release();
        node->Release();
        source->Release();
        XformLuaTest::TearDown();
    }
    RUDOEaseDriver* Driver(float length) {
        RUDOEaseDriver* d = RUDOEaseDriver::Create();
        d->Retain();
        d->SetSpan(length);
        drivers.push_back(d);
        return d;
    }
    static uint32_t X() { return SimTestNode::Attr(SimTestNode::ATTR_X); }
    static uint32_t Y() { return SimTestNode::Attr(SimTestNode::ATTR_Y); }

    SimTestNode* node = nullptr;
    SimTestNode* source = nullptr;
    std::vector<RUDOEaseDriver*> drivers;
};

}  // namespace

TEST_F(EaseDriverTest, LinearQuartersAddExactly) {
    RUDOEaseDriver* d = Driver(1.0f);
    d->ReserveLinks(1);
    d->SetLink(0, node, X(), 10.0f, JBInterpolate::LINEAR);
    for (int i = 1; i <= 4; ++i) {
        d->OnUpdate(0.25);
        // Exact equality holds because a quarter of 10 is 2.5, and its multiples have exact binary
        // forms.
        EXPECT_EQ(node->x, 2.5f * i) << "pass " << i;
    }
    EXPECT_EQ(d->GetCycle(), 1.0f);
    EXPECT_TRUE(d->IsDone());
    // A zero step changes nothing and does not advance the timer.
    float time = d->GetTime();
    d->OnUpdate(0.0);
    EXPECT_EQ(node->x, 10.0f);
    EXPECT_EQ(d->GetTime(), time);
}

// Each quarter adds 2.5 from up and -1 from down. When up ends, the value is 10 - 2 = 8, and
// down's last two quarters bring it to 6, the sum of both deltas.
TEST_F(EaseDriverTest, TwoDriversOnOneAttributeAddUp) {
    RUDOEaseDriver* up = Driver(1.0f);
    RUDOEaseDriver* down = Driver(1.0f);
    up->ReserveLinks(1);
    up->SetLink(0, node, X(), 10.0f, JBInterpolate::LINEAR);
    down->ReserveLinks(1);
    down->SetLink(0, node, X(), -4.0f, JBInterpolate::LINEAR);
    // Overlapping: the second starts half way through the first.
    up->OnUpdate(0.25);
    up->OnUpdate(0.25);
    for (int i = 0; i < 2; ++i) {
        up->OnUpdate(0.25);
        down->OnUpdate(0.25);
    }
    down->OnUpdate(0.25);
    down->OnUpdate(0.25);
    EXPECT_EQ(node->x, 6.0f);
}

TEST_F(EaseDriverTest, SmoothRunEndsOnItsDeltaWithAnyStep) {
    RUDOEaseDriver* d = Driver(2.0f);
    d->ReserveLinks(2);
    d->SetLink(0, node, X(), 3.0f, JBInterpolate::SMOOTH);
    // This curve swings past its target before it settles, and sixtieths do not add up exactly in
    // binary. The small tolerance allows for rounding in the many added parts.
    d->SetLink(1, node, Y(), -7.0f, JBInterpolate::ELASTIC_OUT);
    while (!d->IsDone()) d->OnUpdate(1.0 / 60.0);
    EXPECT_NEAR(node->x, 3.0f, 1e-5);
    EXPECT_NEAR(node->y, -7.0f, 1e-5);
}

TEST_F(EaseDriverTest, ZeroLengthSpanCompletesInOneStep) {
    RUDOEaseDriver* d = Driver(0.0f);
    d->ReserveLinks(1);
    d->SetLink(0, node, X(), 5.0f, JBInterpolate::SMOOTH);
    // With no length, progress cannot be worked out by dividing by the span. The first step must
    // deliver the whole 5 and the second must add nothing. In the script below, seekAttr with
    // length 0 likewise sets the value at once and returns no driver, while moveAttr is relative:
    // 8 + (-8) = 0.
    d->OnUpdate(1.0 / 60.0);
    EXPECT_EQ(node->x, 5.0f);
    d->OnUpdate(1.0 / 60.0);
    EXPECT_EQ(node->x, 5.0f);
    // Through the node's seekAttr: no NaN, the target at once.
    Expect(
        "local t = RUDOTransform.new()\n"
        "assert(t:seekAttr(RUDOTransform.ATTR_X_LOC, 4, 0) == nil)\n"
        "assert(t:getLocX() == 4)\n"
        "local d = t:seekAttr(RUDOTransform.ATTR_X_LOC, 8, 0.5)\n"
        "assert(d, 'a length gives a driver')\n"
        "step(31)\n"
        "assert(math.abs(t:getLocX() - 8) < 1e-5)\n"
        "d = t:moveAttr(RUDOTransform.ATTR_X_LOC, -8, 1, 7)\n"
        "step(61)\n"
        "assert(math.abs(t:getLocX()) < 1e-5, t:getLocX())\n");
}

TEST_F(EaseDriverTest, ReservingFewerLinksReleasesTheirNodes) {
    RUDOEaseDriver* d = Driver(1.0f);
    SimTestNode* extra = new SimTestNode("extra");
    extra->Retain();
    d->ReserveLinks(3);
    d->SetLink(0, node, X(), 1, 7);
    d->SetLink(1, node, Y(), 2, 7);
    d->SetLink(2, extra, X(), 3, 7);
    // Read after the third link is set, so the count includes the driver's reference; dropping
    // that link must lower it by exactly one.
    int held = extra->GetRefCount();
    d->ReserveLinks(2);
    EXPECT_EQ(d->GetLinkCount(), 2u);
    EXPECT_EQ(extra->GetRefCount(), held - 1);
    // Links below the new count keep their settings.
    EXPECT_EQ(d->GetLink(1).mTarget, 2.0f);
    // Out of range indices change nothing.
    d->SetLink(2, extra, X(), 3, 7);
    // The largest index is tried as well because a check that added 1 to it would wrap round to 0
    // and let it through.
    d->SetLink(0xFFFFFFFFu, extra, X(), 3, 7);
    EXPECT_EQ(extra->GetRefCount(), held - 1);
    extra->Release();
}

TEST_F(EaseDriverTest, FollowLinkTracksItsSource) {
    RUDOEaseDriver* d = Driver(1.0f);
    node->x = 1.0f;
    source->x = 5.0f;
    d->ReserveLinks(2);
    d->SetLinkToNode(0, node, X(), source, X(), JBInterpolate::LINEAR);
    d->SetLink(1, node, Y(), 4.0f, JBInterpolate::LINEAR);
    d->OnUpdate(0.25);
    // A quarter of the way from 1 to 5: 1 + 0.25 * 4 = 2.
    EXPECT_FLOAT_EQ(node->x, 2.0f);
    source->x = 9.0f;  // re-aimed: from 1 towards 9
    d->OnUpdate(0.25);
    d->OnUpdate(0.25);
    d->OnUpdate(0.25);
    // At full progress the value meets the source's present 9, not the 5 it had at the start. The
    // plain link on Y is unaffected by the move and ends on its 4.
    EXPECT_FLOAT_EQ(node->x, 9.0f);
    EXPECT_EQ(node->y, 4.0f);
}

// Alpha is clamped at 1, so whatever the curve adds above that is lost. If it rose to 1.1 and came
// back by 0.1, alpha would end at 0.9 unless the clipped part were made good in the last step.
TEST_F(EaseDriverTest, ColourOvershootLandsOnTheTarget) {
    RUDOColor* color = new RUDOColor;
    color->Retain();
    color->mA = 0.0f;
    RUDOEaseDriver* d = Driver(1.0f);
    d->ReserveLinks(1);
    d->SetLink(0, color, RUDOColor::Attr(RUDOColor::ATTR_A_COL), 1.0f, JBInterpolate::BACK_EASE_OUT);
    float highest = 0.0f;
    while (!d->IsDone()) {
        d->OnUpdate(1.0 / 60.0);
        highest = std::max(highest, color->mA);
    }
    EXPECT_EQ(highest, 1.0f);  // clipped on the way
    EXPECT_EQ(color->mA, 1.0f);
    color->Release();
}

// Script indices start at 1, so with two links reserved only 1 and 2 are valid. Y reaches 6
// through link 2, X stays 0 because the calls naming it are ignored, and Z follows the time of a
// timer that is never started. The last call passes a class where a node belongs; the chunk must
// still run to its end, and the capture takes up anything logged.
TEST_F(EaseDriverTest, ScriptFacesReserveAndSetLinks) {
    BeginCapture();
    Expect(
        "local t = RUDOTransform.new()\n"
        "local d = RUDOEaseDriver.new()\n"
        "d:setLink(1, t, RUDOTransform.ATTR_X_LOC, 5, 7)\n"  // no reservation: nothing
        "d:reserveLinks(2)\n"
        "d:setLink(0, t, RUDOTransform.ATTR_X_LOC, 5, 7)\n"  // index 0: nothing
        "d:setLink(3, t, RUDOTransform.ATTR_X_LOC, 5, 7)\n"  // beyond the count: nothing
        "d:setLink(2, t, RUDOTransform.ATTR_Y_LOC, 6, 7)\n"
        "d:setLink(1, t, RUDOTransform.ATTR_Z_LOC, RUDOTimer.new(), RUDOTimer.ATTR_TIME, 7)\n"
        "d:setSpan(1)\n"
        "d:start()\n"
        "step(61)\n"
        "local x, y, z = t:getLoc()\n"
        "assert(x == 0 and math.abs(y - 6) < 1e-5 and z == 0, x .. ' ' .. y .. ' ' .. z)\n"
        "d:setLink(1, RUDOEaseDriver, 0)\n");
    EndCapture();
}
