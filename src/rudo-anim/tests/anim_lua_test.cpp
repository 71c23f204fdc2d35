// The animation classes as scripts see them: results and their counts, the
// index and cast reports, links set from script, paths and steppers, and a
// timer reading a float curve's keys.
#include <string>

#include "AnimTestSupport.h"
#include "rudo-anim/RUDOAnimLuaClasses.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-anim/RUDOAnim.h"
#include "rudo-anim/RUDOAnimCurveEX.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOTimer.h"

namespace {

// Builds on the Lua fixture instead of AnimTest, so it sets up the node manager and the action
// stack manager itself.
class AnimLuaTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDORegisterLuaClasses<RUDOLogMgr, RUDONode, RUDONodeMgr, RUDOTimer>();
        RUDOAnimRegisterLuaClasses();
        RUDORegisterLuaClasses<AnimTestNode>();
        // The test node's script face has no rows, so the packed attribute ids reach scripts as
        // the globals F and G.
        lua_pushnumber(L, AnimTestNode::Attr(AnimTestNode::ATTR_F));
        lua_setglobal(L, "F");
        lua_pushnumber(L, AnimTestNode::Attr(AnimTestNode::ATTR_G));
        lua_setglobal(L, "G");
    }
    // Runs a chunk and returns what the log printed meanwhile.
    std::string Logged(const char* code) {
        BeginCapture();
        // The chunk must finish without an error even when it makes a bad call: the tests expect
        // refused arguments to be logged, not raised.
        EXPECT_EQ(Run(code), 0) << code;
        return EndCapture();
    }
};

// Globals such as c outlive a chunk, so the later chunks here work on the curve, and the wrap
// mode, that the first one set up.
TEST_F(AnimLuaTest, FloatCurveResultsAndIndexReports) {
    // The keys are 0 at time 0 and 10 at time 2, so time 1 gives 5 and key index 1, counted from 1
    // as scripts do. The range call passes its times in reverse and still gets 2.5 and 7.5, the
    // values at 0.5 and 1.5. Under WRAP, time 2 is a whole span and reads as time 0, hence 0. The
    // time set with setTime shows up in ATTR_VALUE after a manager update.
    ASSERT_EQ(Run("c = RUDOAnimCurve.new()\n"
                  "assert(select('#', c:getValueAtTime(1)) == 0, 'no keys: nothing')\n"
                  "assert(RUDOAnimCurve.CLAMP == 0 and RUDOAnimCurve.WRAP == 1 and RUDOAnimCurve.MIRROR == 2)\n"
                  "assert(RUDOAnimCurve.APPEND == 3 and RUDOAnimCurveVec.ATTR_TIME == RUDOAnimCurve.ATTR_TIME)\n"
                  "assert(RUDOAnimCurveEX.ATTR_VALUE == RUDOAnimCurve.ATTR_VALUE)\n"
                  "c:reserveKeys(2)\n"
                  "c:setKey(1, 0, 0, RUDOAnimCurve.LINEAR or 7)\n"
                  "c:setKey(2, 2, 10)\n"
                  "local v, k = c:getValueAtTime(1)\n"
                  "assert(math.abs(v - 5) < 1e-6 and k == 1, v)\n"
                  "v, k = c:getValueAtTime(2)\n"
                  "assert(v == 10 and k == 2)\n"
                  "local lo, hi = c:getValueRange(1.5, 0.5)\n"
                  "assert(math.abs(lo - 2.5) < 1e-6 and math.abs(hi - 7.5) < 1e-6)\n"
                  "assert(c:getLength() == 2)\n"
                  "c:setWrapMode(RUDOAnimCurve.WRAP)\n"
                  "assert(c:getValueAtTime(2) == 0)\n"
                  "c:setTime(0.5)\n"
                  "RUDONodeMgr:update()\n"
                  "assert(math.abs(c:getAttr(RUDOAnimCurve.ATTR_VALUE) - 2.5) < 1e-6)\n"),
              0);
    // Two keys are reserved, so scripts may use indexes 1 and 2; the next two calls go one below
    // and one above.
    EXPECT_NE(Logged("c:setKey(0, 1, 1)").find("Index 0 is out of acceptable range [1, 2]"), std::string::npos);
    EXPECT_NE(Logged("c:setKey(3, 1, 1)").find("Index 3 is out of acceptable range [1, 2]"), std::string::npos);
    // A curve with no keys has no range to quote, so it gets a report of its own.
    EXPECT_NE(Logged("RUDOAnimCurveVec.new():setKey(1, 1, 1, 2, 3)").find("Nothing reserved"), std::string::npos);
    // WRAP is still on, but time 1 lies inside the span and reads 5 as before, which shows that
    // neither refused call altered a key.
    ASSERT_EQ(Run("local v = c:getValueAtTime(1) assert(math.abs(v - 5) < 1e-6, 'unchanged by refused keys')"), 0);
    // The dot call passes a node as self, and self counts as position 1 in the report.
    EXPECT_NE(Logged("c.getLength(RUDONode.new())").find("Bad cast at position 1"), std::string::npos);
}

// Checks how many values each curve kind returns: three and a key index for quaternions and
// vectors, twelve matrix numbers for bones.
TEST_F(AnimLuaTest, VectorQuaternionAndBoneFaces) {
    // Quaternion keys go in and come back as Euler angles. The vector curve runs from (0, 0, 0) to
    // (1, 2, 3) over one unit; under APPEND, time 2.5 is two whole spans plus half of one, so (2,
    // 4, 6) + (0.5, 1, 1.5) = (2.5, 5, 7.5). A bone key given only a time is the identity. With
    // translation (1, 2, 3), no rotation and scale 2, the rows are (2, 0, 0, 1), (0, 2, 0, 2) and
    // (0, 0, 2, 3), so elements 4, 8 and 12 hold the translation.
    ASSERT_EQ(Run("local q = RUDOAnimCurveQuat.new()\n"
                  "q:reserveKeys(2)\n"
                  "q:setKey(1, 0, 10, 20, 30)\n"
                  "q:setKey(2, 1, 0, 0, 0)\n"
                  "local x, y, z, k = q:getValueAtTime(0)\n"
                  "assert(math.abs(x - 10) < 1e-3 and math.abs(y - 20) < 1e-3 and math.abs(z - 30) < 1e-3, x)\n"
                  "assert(k == 1)\n"
                  "local v = RUDOAnimCurveVec.new()\n"
                  "v:reserveKeys(2)\n"
                  "v:setKey(1, 0, 0, 0, 0, 7)\n"
                  "v:setKey(2, 1, 1, 2, 3, 7)\n"
                  "v:setWrapMode(RUDOAnimCurveVec.APPEND)\n"
                  "local a, b, c, i = v:getValueAtTime(2.5)\n"
                  "assert(math.abs(a - 2.5) < 1e-5 and math.abs(b - 5) < 1e-5 and math.abs(c - 7.5) < 1e-5)\n"
                  "assert(i == 1)\n"
                  "local bone = RUDOAnimCurveBone.new()\n"
                  "bone:reserveKeys(1)\n"
                  "bone:setKey(1, 0)\n"
                  "local m = {bone:getValueAtTime(0)}\n"
                  "assert(#m == 12)\n"
                  "local id = {1,0,0,0, 0,1,0,0, 0,0,1,0}\n"
                  "for n = 1, 12 do assert(m[n] == id[n], n) end\n"
                  "bone:setKey(1, 0, 1, 2, 3, 0, 0, 0, 1, 2, 2, 2)\n"
                  "m = {bone:getValueAtTime(5)}\n"
                  "assert(m[1] == 2 and m[4] == 1 and m[8] == 2 and m[12] == 3, 'rows: scale then translation')\n"),
              0);
}

// The extended curve returns only the value, without the key index that the plain float curve
// adds.
TEST_F(AnimLuaTest, ExtendedCurveFace) {
    // Halfway between 2 and 4 the linear span gives 3. The mode of key 1 governs the span that
    // follows it, so switching that key alone to CONSTANT holds its value of 2. Under BEZIER the
    // parameters of both keys lift the middle above 3.5, which a straight line could not reach.
    // Getters with an index out of range return no values at all, and the closing setKeyParam on
    // key 9 must not raise an error.
    ASSERT_EQ(Run("local c = RUDOAnimCurveEX.new()\n"
                  "local X = RUDOAnimCurveEX\n"
                  "assert(X.SPAN_MODE_LINEAR == 0 and X.SPAN_MODE_CONSTANT == 1 and X.SPAN_MODE_BEZIER == 2)\n"
                  "c:reserveKeys(2)\n"
                  "local a, b, d, e = c:getKeyParam(1)\n"
                  "assert(a == 0 and b == 0 and d == 0 and e == 0)\n"
                  "assert(select('#', c:getKeyMode(3)) == 0 and select('#', c:getKeyParam(0)) == 0)\n"
                  "c:setKey(1, 0, 2)\n"
                  "c:setKey(2, 1, 4)\n"
                  "assert(c:getKeyMode(1) == X.SPAN_MODE_LINEAR)\n"
                  "assert(select('#', c:getValueAtTime(0.5)) == 1 and c:getValueAtTime(0.5) == 3)\n"
                  "c:setKeyMode(1, X.SPAN_MODE_CONSTANT)\n"
                  "assert(c:getValueAtTime(0.5) == 2)\n"
                  "c:setKeyMode(1, X.SPAN_MODE_BEZIER)\n"
                  "c:setKeyParam(1, 0, 0, 0, 1)\n"
                  "c:setKeyParam(2, 0, 1, 0, 0)\n"
                  "local p1, p2, p3, p4 = c:getKeyParam(2)\n"
                  "assert(p1 == 0 and p2 == 1 and p3 == 0 and p4 == 0)\n"
                  "assert(c:getValueAtTime(0.5) > 3.5)\n"
                  "c:setKeyParam(9, 1, 1, 1, 1)\n"),
              0);
}

// Covers absolute and relative links, the emptying of links by reserveLinks, and links given
// objects of the wrong class.
TEST_F(AnimLuaTest, AnimationLinksFromScript) {
    // The curve climbs 2 per time unit, from 0 to 8 over 4. With the number 1 as its flag, link 2
    // stays absolute and G ends at 6; a relative link would have added nothing in apply(1) and 6 -
    // 2 = 4 in apply(1, 3), leaving 4. Once the flag is true, the same step adds that 4 to 6 and
    // gives 10. After reserveLinks(1) the length is still 4 but the link is empty, so apply(0)
    // does not write 0 over F.
    ASSERT_EQ(Run("n = AnimTestNode.new()\n"
                  "c = RUDOAnimCurve.new()\n"
                  "c:reserveKeys(2) c:setKey(1, 0, 0, 7) c:setKey(2, 4, 8)\n"
                  "a = RUDOAnim.new()\n"
                  "a:reserveLinks(3)\n"
                  "a:setLink(1, c, n, F)\n"
                  "a:setLink(2, c, n, G, 1)\n"
                  "assert(a:getLength() == 4)\n"
                  "a:apply(1)\n"
                  "assert(n:getAttr(F) == 2)\n"
                  "a:apply(1, 3)\n"
                  "assert(n:getAttr(F) == 6 and n:getAttr(G) == 6, 'a number is no relative flag')\n"
                  "a:setLink(2, c, n, G, true)\n"
                  "a:apply(1, 3)\n"
                  "assert(n:getAttr(G) == 10)\n"
                  "a:reserveLinks(1)\n"
                  "assert(a:getLength() == 4)\n"
                  "a:apply(0)\n"
                  "assert(n:getAttr(F) == 6, 'emptied links write nothing')\n"),
              0);
    // The target is argument 4 because self is 1, the index 2 and the curve 3. Had the link been
    // set, apply(2) would have written 4 to F.
    std::string log = Logged(
        "a:reserveLinks(1)\n"
        "a:setLink(1, c, RUDOPath.new(), F)\n"
        "a:apply(2)\n"
        "assert(n:getAttr(F) == 6)\n");
    EXPECT_NE(log.find("Bad cast at position 4"), std::string::npos) << log;
    // Here the target is good and the curve is the wrong class, so the report names position 3 and
    // F again keeps its 6.
    log = Logged(
        "a:setLink(1, RUDOPath.new(), n, F)\n"
        "a:apply(2)\n"
        "assert(n:getAttr(F) == 6, 'a link without a curve is skipped')\n");
    EXPECT_NE(log.find("Bad cast at position 3"), std::string::npos) << log;
}

// Follows a path from its points to its measured length and then to the stepper's points.
TEST_F(AnimLuaTest, PathsAndSteppers) {
    // The handles sit at thirds of a straight line, so the length is 10. Point 5 falls outside the
    // four reserved and is dropped. The length reads 0 until bless measures it. A step of 3 gives
    // a step count of 3, and since more holds for steps 0 to 3, the x values are 0, 3, 6 and 9. A
    // step of 0 sets the count to 0, which leaves one point. The coarse thresholds at the end only
    // have to get through bless.
    ASSERT_EQ(Run("p = RUDOPath.new()\n"
                  "p:reserve(4)\n"
                  "p:setPoint(1, 0, 0) p:setPoint(2, 10 / 3, 0) p:setPoint(3, 20 / 3, 0) p:setPoint(4, 10, 0)\n"
                  "p:setPoint(5, 99, 99)\n"
                  "local x, y = p:evaluate(1)\n"
                  "assert(x == 10 and y == 0)\n"
                  "assert(p:getLength() == 0)\n"
                  "p:bless()\n"
                  "assert(math.abs(p:getLength() - 10) < 1e-4)\n"
                  "s = RUDOPathStepper.new()\n"
                  "s:start(p, 3)\n"
                  "assert(s:getLength() == p:getLength())\n"
                  "local xs = {}\n"
                  "while s:more() do xs[#xs + 1] = s:next() end\n"
                  "assert(#xs == 4 and math.abs(xs[4] - 9) < 1e-4, #xs)\n"
                  "s:start(p, 0)\n"
                  "local n = 0 while s:more() do s:next() n = n + 1 end\n"
                  "assert(n == 1)\n"
                  "p:setThresholds(50, 90)\n"
                  "p:bless()\n"),
              0);
    // Self is position 1, so the path is position 2. The face calls Start only when it has a path,
    // so the stepper keeps the state of its last start.
    std::string log = Logged("s:start(RUDOAnimCurve.new(), 1)\nassert(s:getLength() - 10 < 1e-4)\n");
    EXPECT_NE(log.find("Bad cast at position 2"), std::string::npos) << log;
}

TEST_F(AnimLuaTest, TimerReadsKeyframesOfAFloatCurve) {
    // The fixture's list holds RUDOTimer but not this class, which the script needs in order to
    // step time by hand.
    RUDORegisterLuaClasses<RUDOManualTimer>();
    // One step of 0.75 passes the key at 0.5 but not the one at 1. Each event is stored as key *
    // 10 + value, so the last entry must be 2 * 10 + 2 = 22. The test leaves open whether the key
    // at time 0 also fires.
    ASSERT_EQ(Run("c = RUDOAnimCurve.new()\n"
                  "c:reserveKeys(3) c:setKey(1, 0, 1) c:setKey(2, 0.5, 2) c:setKey(3, 1, 3)\n"
                  "t = RUDOManualTimer.new()\n"
                  "t:setCurve(c)\n"
                  "t:setSpan(1)\n"
                  "seen = {}\n"
                  "t:setListener(RUDOTimer.EVENT_TIMER_KEYFRAME, function(_, key, _, _, value)\n"
                  "  seen[#seen + 1] = key * 10 + value end)\n"
                  "t:doStep(0.75)\n"
                  "assert(#seen >= 1 and seen[#seen] == 22, table.concat(seen, ' '))\n"),
              0);
}

// Run by an action tree: each step advances the timer and writes the links;
// CONTINUE hands the curves a time that keeps growing past the span.
TEST_F(AnimLuaTest, AnimationsRunInAnActionTree) {
    RUDOActionTree* tree = new RUDOActionTree;
    tree->Retain();
    Owned<RUDOAnimCurve> ramp;
    AnimTest::Fill(*ramp, {AnimTest::K(0, 0), AnimTest::K(2, 10)});
    Owned<RUDOAnimCurveEX> stairs;  // counts as a float curve, samples its own values
    stairs->ReserveKeys(2);
    stairs->SetKey(0, 0, RUDOAnimCurveEX::SPAN_MODE_LINEAR, 1);
    stairs->SetKey(1, 1, RUDOAnimCurveEX::SPAN_MODE_LINEAR, 1);
    // Only the second key gets a sample; the first keeps its default of 0, so the curve rises from
    // 0 to 10 over one unit.
    stairs->SetSampleEX(1, 10);
    stairs->mWrapMode = RUDOAnimCurveBase::APPEND;
    // The cast starts from the RTTI base, so it is the run-time type that must answer as a
    // RUDOAnimCurve, not the compiler's view of the pointer.
    EXPECT_NE(AsType<RUDOAnimCurve>(static_cast<RTTIBase*>(stairs.p)), nullptr);
    Owned<AnimTestNode> node;
    Owned<RUDOAnim> anim;
    anim->ReserveLinks(1);
    anim->SetLink(0, ramp.p, node.p, AnimTestNode::Attr(AnimTestNode::ATTR_F), false);
    anim->Start(tree->AffirmRoot(), false);
    // Three steps of 0.5 reach time 1.5, where the ramp of 5 per unit gives 7.5.
    for (int i = 0; i < 3; ++i) tree->Update(0.5);
    EXPECT_NEAR(node->f, 7.5f, 1e-5f);
    // The first of these steps reaches the span's end at 2, and the second checks that the value
    // then stays at 10.
    tree->Update(0.5);
    tree->Update(0.5);
    EXPECT_NEAR(node->f, 10.0f, 1e-5f);
    EXPECT_FALSE(anim->IsBusy()) << "a NORMAL timer stops at the span's end";

    Owned<RUDOAnim> endless;
    endless->ReserveLinks(1);
    endless->SetLink(0, stairs.p, node.p, AnimTestNode::Attr(AnimTestNode::ATTR_G), false);
    endless->SetMode(RUDOTimer::CONTINUE);
    endless->Start(tree->AffirmRoot(), false);
    // Five steps reach time 2.5 on a curve one unit long. APPEND adds 10 for each of the two whole
    // spans and the remaining half gives 5, so G is 25.
    for (int i = 0; i < 5; ++i) tree->Update(0.5);
    EXPECT_NEAR(node->g, 25.0f, 1e-4f);
    // In CONTINUE mode the animation does not end by itself, so it is stopped before the tree is
    // released. The Owned objects are released after the tree, when the scope closes.
    endless->Stop();
    tree->Release();
}

}  // namespace
