// Lights as scene-graph nodes: the node's methods and constants from a
// script, attribute operations that are never handled (with or without a
// format), the format a light holds, and lights kept by materials through
// the material batch (other objects refused with the bad-cast report).
#include <string>

#include "SimTestSupport.h"
#include "rudo-gfx/materials/RUDOMaterialBatch.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDOLight.h"

namespace {

class LightTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORegisterLuaClasses<RUDOLogMgr, RUDONode, RUDONodeGroup, RUDONodeMgr, RUDOLight, RUDOLightFormat,
                               RUDOMaterialBatch>();
        other = new SimTestNode("other");
        other->Retain();
        RUDOLuaState state(L);
        static_cast<RUDOLuaObject*>(other)->PushLuaUserdata(state);
        lua_setglobal(L, "other");
        lua_pushnumber(L, SimTestNode::Attr(SimTestNode::ATTR_X));
        lua_setglobal(L, "X");
        ASSERT_EQ(Run("light = RUDOLight.new(); f = RUDOLightFormat.new()"), 0);
    }
    void TearDown() override {
        other->Release();
        RudoLuaTest::TearDown();
    }
    RUDOLight* GlobalLight(const char* name) {
        lua_getglobal(L, name);
        RUDOLight* light = RUDOLuaState(L).GetLuaObject<RUDOLight>(-1, false);
        lua_pop(L, 1);
        return light;
    }

    SimTestNode* other = nullptr;
};

}  // namespace

TEST_F(LightTest, IsANodeToScripts) {
    // The class constants are the node's.
    EXPECT_TRUE(Bool("return RUDOLight.STATE_SCHEDULED == RUDONode.STATE_SCHEDULED and "
                     "RUDOLight.EVENT_NODE_POST_UPDATE == RUDONode.EVENT_NODE_POST_UPDATE and "
                     "RUDOLight.STATE_IDLE == 0"));
    RUDOLight* light = GlobalLight("light");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(AsType<RUDONode>(static_cast<RTTIBase*>(light)), static_cast<RUDONode*>(light));
    // It takes part in scheduling: linked after another node, it updates
    // when that one does.
    ASSERT_EQ(Run("light:setNodeLink(other)\n"
                  "other:scheduleUpdate()\n"
                  "scheduled = light:getNodeState()\n"
                  "RUDONodeMgr:update()\n"
                  "count = light:getNodeUpdateCount()\n"
                  "light:clearNodeLink(other)\n"
                  "g = RUDONodeGroup.new(); light:setNodeGroup(g); same = light:getNodeGroup() == g"),
              0);
    EXPECT_EQ(Number("return scheduled"), RUDONode::STATE_SCHEDULED);
    EXPECT_EQ(Number("return count"), 1);
    EXPECT_EQ(other->updates, 1);
    EXPECT_TRUE(Bool("return same"));
    EXPECT_EQ(light->FindInputLink(RUDOAttribute::NULL_ATTR), nullptr);
}

// No attribute is offered, with or without a format: the uniform ids a
// format would address find no value on a light.
TEST_F(LightTest, AttributeOperationsAreNotHandled) {
    RUDOLight* light = GlobalLight("light");
    ASSERT_NE(light, nullptr);
    const uint32_t ids[] = {0, RUDOShaderUniformSchema::GetAttributeID(0, 0, 0),
                            RUDOShaderUniformSchema::GetAttributeID(1, 2, 3), SimTestNode::Attr(SimTestNode::ATTR_X),
                            RUDOAttribute::NULL_ATTR};
    const uint32_t ops[] = {RUDOAttribute::ADD, RUDOAttribute::CHECK, RUDOAttribute::GET, RUDOAttribute::SET};
    for (const char* setup : {"light:setFormat()", "f:reserveUniform(4); light:setFormat(f)"}) {
        SCOPED_TRACE(setup);
        ASSERT_EQ(Run(setup), 0);
        for (uint32_t id : ids) {
            for (uint32_t op : ops) {
                RUDOAttribute attr;
                attr.Clear();
                attr.SetFloat(1.5f);
                EXPECT_FALSE(light->ApplyAttrOp(id, attr, op)) << std::hex << id << " op " << op;
                EXPECT_FALSE(light->CheckAttr(id));
            }
        }
        BeginCapture();
        ASSERT_EQ(Run("light:setAttr(0, 2); a = light:getAttr(0); light:setAttrLink(X, other, X)"), 0);
        const std::string log = EndCapture();
        size_t n = 0;
        for (size_t at = log.find("No such attribute"); at != std::string::npos;
             at = log.find("No such attribute", at + 1))
            ++n;
        EXPECT_EQ(n, 2u) << log;  // setAttr and getAttr; the link's source has X
        EXPECT_TRUE(Bool("return a == nil"));
    }
}

TEST_F(LightTest, FormatAndTheSettersThatChangeNothing) {
    EXPECT_TRUE(Bool("return light:getFormat() == nil"));
    ASSERT_EQ(Run("light:setFormat(f)"), 0);
    EXPECT_TRUE(Bool("return light:getFormat() == f"));
    ASSERT_EQ(Run("light:setFormat()"), 0);
    EXPECT_TRUE(Bool("return light:getFormat() == nil"));
    BeginCapture();
    ASSERT_EQ(Run("light:setFormat(f); light:setFormat(other)"), 0);
    EXPECT_NE(EndCapture().find("Bad cast at position 2: unexpected 'RUDONode'"), std::string::npos);
    EXPECT_TRUE(Bool("return light:getFormat() == nil"));
    ASSERT_EQ(Run("light:setTexture(1, f); light:setTransform(1, 2, 3); light:setUniform(1, 2, 3)"), 0);
    RUDOLight* light = GlobalLight("light");
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(light->GetUniformHandle(0, 0).IsValid());
    EXPECT_FALSE(light->GetUniformHandle(1, 2, 3).IsValid());
}

// The batch's setLight and getLight: lights stored under their ids, other
// objects refused, and a light kept alive by its material.
TEST_F(LightTest, MaterialsKeepLights) {
    struct Row {
        const char* lua;
        const char* get;
        const char* expect;
    } const rows[] = {
        {"r = b:setLight(1, 2, light)", "r == light, b:getLight(1, 2) == light, b:getLight(1), b:getLight(1, 1)",
         "true true nil nil"},
        {"r = b:setLight(light)", "r == light, b:getLight(1, 1), b:getLight(1, 0)", "true nil nil"},
        {"r = b:setLight(1, 300, light)", "r == light, b:getLight(1, 300)", "true nil"},
        {"b:setLight(2, 1, light); b:setLight(2, 1, nil)", "b:getLight(2, 1)", "nil"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lua);
        ASSERT_EQ(Run((std::string("b = RUDOMaterialBatch.new(); ") + row.lua).c_str()), 0);
        EXPECT_EQ(String((std::string("local function j(...) local t = {} for i = 1, select('#', ...) do "
                                      "t[i] = tostring((select(i, ...))) end return table.concat(t, ' ') end "
                                      "return j(") +
                          row.get + ")")
                             .c_str()),
                  row.expect);
    }
    // Another node, or a light format, is no light.
    for (const char* wrong : {"other", "f"}) {
        SCOPED_TRACE(wrong);
        ASSERT_EQ(Run("b = RUDOMaterialBatch.new(); b:setLight(1, 1, light)"), 0);
        BeginCapture();
        ASSERT_EQ(Run((std::string("r = b:setLight(1, 1, ") + wrong + ")").c_str()), 0);
        const std::string log = EndCapture();
        EXPECT_NE(log.find("Bad cast at position 4: unexpected '"), std::string::npos) << log;
        EXPECT_TRUE(Bool("return r == nil and b:getLight(1, 1) == nil"));
    }
    // Kept alive after the script drops it.
    ASSERT_EQ(Run("b = RUDOMaterialBatch.new(); b:setLight(1, 1, RUDOLight.new()); collectgarbage(); "
                  "collectgarbage()"),
              0);
    EXPECT_TRUE(Bool("local l = b:getLight(1, 1) return l ~= nil and l:getFormat() == nil and "
                     "l:getNodeState() == RUDONode.STATE_IDLE"));
}
