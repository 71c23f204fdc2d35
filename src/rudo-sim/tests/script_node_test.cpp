// Script nodes: anonymous and named attributes under the four operations,
// field references copied across a link, the update callback; and the ease
// names.
#include <set>
#include <string>

#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDOEaseType.h"
#include "rudo-sim/RUDONode.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOScriptNode.h"

namespace {

// Checks script node attributes from both sides, writing through native attribute operations and
// reading the result in Lua, or the reverse. SetUp makes the Lua globals a and b with three
// reserved attributes each, and the fixture keeps raw pointers to them, so the globals have to
// stay set while a test uses the pointers. Links and callbacks take effect only once the node
// manager's Update runs, so those tests schedule a node first. The ease name test touches neither
// node and compares a table of constants.
class ScriptNodeTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORegisterLuaClasses<RUDONode, RUDONodeGroup, RUDONodeMgr, RUDOScriptNode, RUDOEaseType>();
        ASSERT_EQ(Run("a = RUDOScriptNode.new() b = RUDOScriptNode.new() a:reserveAttrs(3) b:reserveAttrs(3)"), 0);
        a = Node("a");
        b = Node("b");
    }
    void TearDown() override {
        Run("a, b = nil, nil");
        RudoLuaTest::TearDown();
    }
    // The pointer stays usable after the pop because the Lua global still refers to the userdata.
    RUDOScriptNode* Node(const char* name) {
        lua_getglobal(L, name);
        RUDOScriptNode* n = RUDOLuaState(L).GetLuaObject<RUDOScriptNode>(-1, false);
        lua_pop(L, 1);
        return n;
    }
    // Numbers come back as text, since lua_isstring accepts them, while a table or boolean yields
    // only its type name. A snippet that compares values therefore has to wrap the result in
    // tostring. The text is copied before the pop, as Lua may free the string afterwards.
    std::string Str(const char* code) {
        Eval(code);
        std::string s = lua_isnil(L, -1) ? "nil" : (lua_isstring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1));
        lua_pop(L, 1);
        return s;
    }
    // Attribute indices count from 1 while the node's arrays count from 0, so Id(2) belongs to
    // mValues[1] and mNamed[1].
    static uint32_t Id(uint32_t index) { return RUDOAttribute::Pack(RUDOScriptNode::GetTypeID(), index); }
    // The attribute is taken by value, so a GET result reaches the caller only through the return
    // value. Operations that should be refused call ApplyAttrOp directly, because this helper
    // expects success.
    RUDOAttribute Op(RUDOScriptNode* n, uint32_t index, uint32_t op, RUDOAttribute attr = RUDOAttribute()) {
        EXPECT_TRUE(n->ApplyAttrOp(Id(index), attr, op));
        return attr;
    }

    RUDOScriptNode* a = nullptr;
    RUDOScriptNode* b = nullptr;
};

}  // namespace

TEST_F(ScriptNodeTest, AnonymousAndNamedAttributes) {
    RUDOAttribute got = Op(a, 2, RUDOAttribute::GET);
    EXPECT_EQ(got.mKind, RUDOAttribute::KIND_FLOAT);
    EXPECT_EQ(got.FloatAt(0), 0.0f);
    EXPECT_EQ(got.mFlags, RUDOAttribute::ATTR_READ_WRITE);

    RUDOAttribute set;
    set.SetFloat(2.5f);
    Op(a, 2, RUDOAttribute::SET, set);
    EXPECT_EQ(Op(a, 2, RUDOAttribute::GET).FloatAt(0), 2.5f);
    Op(a, 2, RUDOAttribute::ADD, set);
    EXPECT_EQ(a->mValues[1], 5.0f);

    // Named: the member field.
    ASSERT_EQ(Run("a:setAttrName(2, 'speed') a.speed = 5"), 0);
    // Naming attribute 2 redirects it from its stored 5.0 to the Lua field, and its flags change
    // from ATTR_READ_WRITE to ATTR_WRITE.
    got = Op(a, 2, RUDOAttribute::GET);
    EXPECT_EQ(got.mKind, RUDOAttribute::KIND_FLOAT);
    EXPECT_EQ(got.FloatAt(0), 5.0f);
    EXPECT_EQ(got.mFlags, RUDOAttribute::ATTR_WRITE);
    RUDOAttribute check;
    Op(a, 2, RUDOAttribute::CHECK, check);
    EXPECT_TRUE(a->CheckAttr(Id(2)));

    RUDOAttribute i;
    i.SetInt(7);
    Op(a, 2, RUDOAttribute::SET, i);
    EXPECT_EQ(Str("return a.speed"), "7");

    // ADD to a missing field starts from 0; ADD of 0 leaves it missing.
    ASSERT_EQ(Run("a:setAttrName(3, 'fresh') a:setAttrName(1, 'other')"), 0);
    RUDOAttribute zero;
    zero.SetFloat(0);
    Op(a, 1, RUDOAttribute::ADD, zero);
    EXPECT_EQ(Str("return a.other"), "nil");
    RUDOAttribute half;
    half.SetFloat(0.5f);
    Op(a, 3, RUDOAttribute::ADD, half);
    EXPECT_EQ(Str("return a.fresh"), "0.5");
    RUDOAttribute two;
    two.SetInt(2);
    // The field holds 0.5 before this and 2 after it, not 2.5: the fraction is lost.
    Op(a, 3, RUDOAttribute::ADD, two);
    EXPECT_EQ(Str("return a.fresh"), "2") << "an int ADD writes an int";

    // Beyond the reserved attributes (and attribute 0) nothing is handled.
    RUDOAttribute none;
    EXPECT_FALSE(a->ApplyAttrOp(Id(4), none, RUDOAttribute::GET));
    EXPECT_FALSE(a->ApplyAttrOp(Id(0), none, RUDOAttribute::GET));
    EXPECT_FALSE(a->CheckAttr(Id(4)));

    // Reserving again drops every name and value.
    ASSERT_EQ(Run("a:reserveAttrs(3)"), 0);
    // Attribute 2 was named 'speed' with the field at 7 and had 5.0 stored underneath, so reading
    // 0 shows that both are gone.
    EXPECT_EQ(Op(a, 2, RUDOAttribute::GET).FloatAt(0), 0.0f);
    EXPECT_EQ(a->mNamed[1], 0);
    // A name that is no string clears it; an index outside the reserved ones is ignored.
    ASSERT_EQ(Run("a:setAttrName(1, 'x') a:setAttrName(1, 5) a:setAttrName(9, 'y') a:setAttrName(0, 'z')"), 0);
    EXPECT_EQ(a->mNamed[0], 0);
}

TEST_F(ScriptNodeTest, FieldReferenceCopiesATableAcrossALink) {
    ASSERT_EQ(Run("a:setAttrName(1, 'shape') a.shape = {kind = 'circle'} b:setAttrName(1, 'form')"), 0);
    RUDOAttribute ref = Op(a, 1, RUDOAttribute::GET);
    EXPECT_EQ(ref.mKind, RUDOAttribute::KIND_POINTER);
    EXPECT_EQ(ref.mPointerType, RUDOScriptNode::FieldRefTypeID());

    // The link between the nodes is by reference: b.form becomes the very table a.shape holds, not
    // a copy of its contents.
    Op(b, 1, RUDOAttribute::SET, ref);
    EXPECT_EQ(Str("return b.form.kind"), "circle");
    EXPECT_EQ(Str("return tostring(b.form == a.shape)"), "true");

    // Through an attribute link and the node manager, as a game wires it.
    ASSERT_EQ(Run("a.shape = {kind = 'square'} b:setAttrLink(1, a, 1) a:scheduleUpdate()"), 0);
    // The new table was assigned only to a, so 'square' can reach b.form only through the link
    // during this update.
    RUDONodeMgr::Get()->Update();
    EXPECT_EQ(Str("return b.form.kind"), "square");

    // A reference with no node does nothing; a pointer of another type neither.
    RUDOScriptNode::FieldRef empty{nullptr, nullptr};
    // Kind and pointer type stay valid and only the payload is nulled, so the SET gets as far as
    // the reference itself. Op still expects true: a SET that changes nothing counts as handled.
    std::memcpy(ref.mValue, &empty, sizeof empty);
    Op(b, 1, RUDOAttribute::SET, ref);
    EXPECT_EQ(Str("return b.form.kind"), "square");
    RUDOAttribute other;
    other.SetPointer(a, RUDOScriptNode::FieldRefTypeID() + 1);
    Op(b, 1, RUDOAttribute::SET, other);
    EXPECT_EQ(Str("return b.form.kind"), "square");
}

TEST_F(ScriptNodeTest, CallbackRunsAtUpdateAndErrorsAreReported) {
    ASSERT_EQ(Run("calls = 0 a:setCallback(function(self) calls = calls + 1 assert(self == a) end)"), 0);
    a->ScheduleUpdate();
    RUDONodeMgr::Get()->Update();
    EXPECT_EQ(Str("return calls"), "1");

    ASSERT_EQ(Run("a:setCallback(function() error('callback failed') end)"), 0);
    // The error is raised inside Update, so capturing has to start before it. It ends up in the
    // log and does not stop the test.
    BeginCapture();
    a->ScheduleUpdate();
    RUDONodeMgr::Get()->Update();
    std::string log = EndCapture();
    EXPECT_NE(log.find("callback failed"), std::string::npos) << log;

    ASSERT_EQ(Run("a:setCallback(nil) calls = 0"), 0);
    a->ScheduleUpdate();
    RUDONodeMgr::Get()->Update();
    EXPECT_EQ(Str("return calls"), "0");
}

TEST_F(ScriptNodeTest, EaseNames) {
    // Sorting is needed because pairs has no fixed order. Joining everything into one string makes
    // a missing, added or renumbered name show up.
    ASSERT_EQ(Run("names = {} for k, v in pairs(RUDOEaseType) do "
                  "if type(v) == 'number' and k:match('^[A-Z_]+$') then names[#names + 1] = k .. '=' .. v end end "
                  "table.sort(names) names = table.concat(names, ' ')"),
              0);
    // Several names may share a value, as BACK_IN and BACK_EASE_IN do with 30, and the numbers
    // have gaps, such as 2 to 5.
    EXPECT_EQ(Str("return names"),
              "BACK_EASE_IN=30 BACK_EASE_OUT=31 BACK_EASE_SMOOTH=32 BACK_IN=30 BACK_OUT=31 BOUNCE_IN=24 "
              "BOUNCE_OUT=25 BOUNCE_SMOOTH=26 CIRC_EASE_IN=21 CIRC_EASE_OUT=22 CIRC_SMOOTH=23 EASE_IN=0 EASE_OUT=1 "
              "ELASTIC_IN=27 ELASTIC_OUT=28 ELASTIC_SMOOTH=29 FLAT=6 LINEAR=7 SHARP_EASE_IN=8 SHARP_EASE_OUT=9 "
              "SHARP_SMOOTH=10 SINE_EASE_IN=18 SINE_EASE_OUT=19 SINE_SMOOTH=20 SMOOTH=12 SOFT_EASE_IN=14 "
              "SOFT_EASE_OUT=15 SOFT_SMOOTH=16 SOFT_SMOOTH_EASE_OUT=17");
}
