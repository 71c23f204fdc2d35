// The node's script face, on a node class with float, integer and
// quaternion attributes, as a script sees it.
#include <string>

#include "SimTestSupport.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDOSim.h"

namespace {

class NodeLuaTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDORegisterLuaClasses<RUDOLogMgr, RUDONode, RUDONodeGroup, RUDONodeMgr>();
        a = Push("a");
        b = Push("b");
        // Scripts name the attributes through these globals, which hold the full ids and not the
        // bare indexes.
        lua_pushnumber(L, SimTestNode::Attr(SimTestNode::ATTR_X));
        lua_setglobal(L, "X");
        lua_pushnumber(L, SimTestNode::Attr(SimTestNode::ATTR_I));
        lua_setglobal(L, "I");
        lua_pushnumber(L, SimTestNode::Attr(SimTestNode::ATTR_Q));
        lua_setglobal(L, "Q");
    }
    void TearDown() override {
        a->Release();
        b->Release();
        RudoLuaTest::TearDown();
    }
    // A node retained by the test and published as a global.
    SimTestNode* Push(const char* name) {
        SimTestNode* n = new SimTestNode(name);
        // This reference keeps the node alive for the C++ side whatever the script's collector
        // does; TearDown gives it back.
        n->Retain();
        RUDOLuaState state(L);
        static_cast<RUDOLuaObject*>(n)->PushLuaUserdata(state);
        lua_setglobal(L, name);
        return n;
    }

    SimTestNode* a = nullptr;
    SimTestNode* b = nullptr;
};

}  // namespace

TEST_F(NodeLuaTest, SetAttrLeavesItsLinkWhereSetAttrUnsafeKeepsIt) {
    // The two setters can be told apart only after an update: the link kept by the unsafe set
    // pulls b's 4 over the 9, while setAttr removes the link, so its 9 stays.
    ASSERT_EQ(Run("b:setAttr(X, 4)\n"
                  "a:setAttrLink(X, b)\n"
                  "RUDONodeMgr:update()\n"
                  "assert(a:getAttr(X) == 4)\n"
                  "a:setAttrUnsafe(X, 9)\n"
                  "RUDONodeMgr:update()\n"
                  "assert(a:getAttr(X) == 4, 'the link pulled over the unsafe set')\n"
                  "a:setAttr(X, 9)\n"
                  "RUDONodeMgr:update()\n"
                  "assert(a:getAttr(X) == 9 and a:getAttrLink(X) == nil)\n"),
              0);
}

TEST_F(NodeLuaTest, AttributeReadsAndLinkQueries) {
    a->i = -7;
    EXPECT_EQ(Number("return a:getAttr(I)"), -7.0);
    EXPECT_EQ(Number("return a:getAttr(Q)"), 0.0) << "a value that is not a number reads 0";
    // An attribute link answers with the node and the source id, flag bits 0xC0000000 included; a
    // plain node link, asked for with 0x3fffffff, answers with the node alone. After setNodeGroup
    // no script variable holds the new group, so the node's own hold has to bring it through the
    // two collections.
    ASSERT_EQ(Run("a:setAttrLink(I, b, X)\n"
                  "local n, id = a:getAttrLink(I)\n"
                  "assert(n == b and id == X + 0xC0000000)\n"
                  "assert(a:getNodeUpdateCount() == 0)\n"
                  "a:setNodeLink(b)\n"
                  "assert(select('#', a:getAttrLink(0x3fffffff)) == 1)\n"
                  "a:clearNodeLink(b)\n"
                  "assert(a:getAttrLink(0x3fffffff) == nil)\n"
                  "a:setNodeGroup(RUDONodeGroup.new())\n"
                  "collectgarbage() collectgarbage()\n"
                  "a:scheduleUpdate()\n"
                  "local state = a:getNodeState()\n"
                  "assert(state == RUDONode.STATE_SCHEDULED)\n"
                  "a:getNodeGroup():update()\n"
                  "assert(a:getNodeState() == RUDONode.STATE_IDLE)\n"
                  "a:flushUpdate()\n"),
              0);
    BeginCapture();
    // Each of the three calls names an attribute that the nodes do not have. Each is logged once
    // and none raises a script error, so Run still returns 0.
    EXPECT_EQ(Run("assert(select('#', a:getAttr(0x7ffe0000)) == 0)\n"
                  "a:setAttrLink(X, b, 0x7ffe0000)\n"
                  "a:seekAttr(0x7ffe0000, 1, 0)\n"),
              0);
    std::string log = EndCapture();
    size_t reports = 0;
    for (size_t p = log.find("No such attribute"); p != std::string::npos; p = log.find("No such attribute", p + 1))
        ++reports;
    EXPECT_EQ(reports, 3u) << log;
    EXPECT_NE(log.find("stack traceback"), std::string::npos) << log;
}

TEST_F(NodeLuaTest, SeekAndMoveWithoutLengthApplyAtOnce) {
    a->x = 2;
    // seekAttr sets the value, so 2 becomes 10; moveAttr adds to it, so 10 becomes 15. Lengths of
    // 0 and -1 both finish within the call, with no update in between.
    ASSERT_EQ(Run("assert(select('#', a:seekAttr(X, 10, 0)) == 0)\n"
                  "assert(a:getAttr(X) == 10)\n"
                  "a:moveAttr(X, 5, -1)\n"
                  "assert(a:getAttr(X) == 15)\n"
                  "a:moveAttr(I, 3, 0)\n"
                  "assert(a:getAttr(I) == 3)\n"),
              0);
    // Applying the value at once still schedules the node, so an update can follow.
    EXPECT_EQ(a->mState, RUDONode::STATE_SCHEDULED);
    EXPECT_FALSE(std::isnan(a->x));
}

TEST_F(NodeLuaTest, ListenersAndQuietRefusals) {
    // With the parameter checks off, a nil event, a NaN event, a missing attribute and a class
    // that is not a node are passed over without an error, and no link is made.
    ASSERT_EQ(
        Run("seen = 0\n"
            "a:setListener(RUDONode.EVENT_NODE_POST_UPDATE, function(self) assert(self == a) seen = seen + 1 end)\n"
            "a:forceUpdate()\n"
            "assert(seen == 1)\n"
            "RUDOLogMgr.setTypeCheckLuaParams(false)\n"
            "a:setListener(nil, print)\n"
            "a:setListener(0/0, print)\n"
            "a:clearAttrLink()\n"
            "a:setNodeLink(RUDOLogMgr)\n"
            "RUDOLogMgr.setTypeCheckLuaParams(true)\n"),
        0);
    EXPECT_EQ(a->mInputs, nullptr);
}
