// Transform listeners: the forced first event, small moves adding up, and
// the probe point catching turns and scales.
#include "XformLuaSupport.h"

namespace {

// Gives each test a script-side transform t and a listener l whose callback adds one to events,
// after checking that it was handed l itself. A test edits t, runs step() and compares events with
// the expected total, so both a missing and a surplus event show up.
class TransformListenerTest : public XformLuaTest {
protected:
    void SetUp() override {
        XformLuaTest::SetUp();
        // These names are Lua globals because the tests use them from later chunks, where a local
        // would be gone. ASSERT in SetUp keeps the test body from running without them.
        ASSERT_EQ(Run("t = RUDOTransform.new()\n"
                      "l = RUDOTransformListener.new()\n"
                      "events = 0\n"
                      "l:setListener(RUDOTransformListener.EVENT_TRANSFORM_CHANGED, function(self)\n"
                      "  assert(self == l)\n"
                      "  events = events + 1\n"
                      "end)\n"),
                  0);
    }
};

}  // namespace

TEST_F(TransformListenerTest, ForcedFirstEventThenOnlyRealMoves) {
    Expect(
        "l:setTargetTransform(t)\n"
        "step()\n"
        "assert(events == 1, 'forced: ' .. events)\n"
        "step()\n"
        "t:scheduleUpdate()\n"
        "step()\n"
        "assert(events == 1, 'nothing moved')\n"
        // 0.2 is under the threshold (0.04 <= 0.1); a second 0.2 passes it (0.16).
        "t:addLoc(0.2, 0, 0)\n"
        "step()\n"
        "assert(events == 1)\n"
        "t:addLoc(0.2, 0, 0)\n"
        "step()\n"
        "assert(events == 2, 'the moves added up')\n"
        // The same target again re-links it and, forced, fires once more.
        "l:setTargetTransform(t, true)\n"
        "step()\n"
        "assert(events == 3)\n");
}

// Unforced, the first step stays silent. The move by 1 then gives a squared distance of 1, over
// the threshold of 0.1.
TEST_F(TransformListenerTest, UnforcedWaitsForAMove) {
    Expect(
        "t:forceUpdate()\n"
        "l:setTargetTransform(t, false)\n"
        "step()\n"
        "assert(events == 0)\n"
        "t:setLoc(1, 0, 0)\n"
        "step()\n"
        "assert(events == 1)\n");
}

// A turn or scale about the origin leaves the location alone, so the watched point has to lie off
// the origin. The quarter turn about z takes (10, 10, 10) to (-10, 10, 10).
TEST_F(TransformListenerTest, TurnsAndScalesMoveTheProbe) {
    RUDOTransform* t = new RUDOTransform;
    t->Retain();
    t->ScheduleUpdate();
    t->ProcessUpdate();
    JBMetaVec3D<float> p = RUDOTransformListener::Probe(*t);
    EXPECT_EQ(p.x, 10);
    t->SetRot(0, 0, 90);
    t->ScheduleUpdate();
    t->ProcessUpdate();
    p = RUDOTransformListener::Probe(*t);
    EXPECT_NEAR(p.x, -10, 1e-4);
    EXPECT_NEAR(p.y, 10, 1e-4);
    EXPECT_NEAR(p.z, 10, 1e-4);
    t->Release();

    // Here t is the fixture's script transform, not the C++ one above. Going from scale 1 to 2
    // shifts the probe by 10 on each axis, a squared distance of 300, which fires by default but
    // stays under 1e9.
    Expect(
        "t:forceUpdate()\n"
        "l:setTargetTransform(t, false)\n"
        "t:setRotZ(90)\n"
        "step()\n"
        "assert(events == 1, 'a turn')\n"
        "t:setScl(2, 2, 2)\n"
        "step()\n"
        "assert(events == 2, 'a scale')\n"
        "l:setEpsilon(1e9)\n"
        "t:setScl(3, 3, 3)\n"
        "step()\n"
        "assert(events == 2, 'under a large threshold')\n"
        "l:setEpsilon()\n"
        "t:setScl(4, 4, 4)\n"
        "step()\n"
        "assert(events == 3, 'the default threshold again')\n");
}

TEST_F(TransformListenerTest, ClearingOrAWrongObjectStopsTheWatching) {
    // Handing over l as a target logs an error, so the output is captured to be searched below.
    BeginCapture();
    Expect(
        "l:setTargetTransform(t)\n"
        "step()\n"
        "l:setTargetTransform(l)\n"  // no transform: reported, and the watch stops
        "t:setLoc(100, 0, 0)\n"
        "step()\n"
        "assert(events == 1)\n"
        "l:setTargetTransform(t)\n"
        "step()\n"
        "l:setTargetTransform()\n"
        "t:setLoc(0, 0, 0)\n"
        "step()\n"
        "assert(events == 2)\n");
    std::string log = EndCapture();
    EXPECT_NE(log.find("Bad cast at position 2"), std::string::npos) << log;
    RUDOTransformListener* l = new RUDOTransformListener;
    l->Retain();
    EXPECT_FALSE(l->CheckAttr(RUDOTransform::Attr(RUDOTransform::ATTR_X_LOC)));
    l->Release();
}
