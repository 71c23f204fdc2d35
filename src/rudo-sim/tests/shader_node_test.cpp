// The shader as scripts see it: one class "RUDOShader" with the node's rows
// and the shader's, whose uniform attribute ids take part in attribute
// links, "setAttr" and scheduling like any node's attributes; without a
// program it handles none. The engine's own shaders are of that class once
// the simulation area installs its maker. Values are read back raw from the
// shader's own values at the uniform's place.
#include <cstring>
#include <string>

#include "SimTestSupport.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDOShaderNode.h"
#include "rudo-sim/RUDOTransform.h"

namespace {

class ShaderNodeTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORegisterLuaClasses<RUDOLogMgr, RUDONode, RUDONodeMgr, RUDOColor, RUDOTransform, RUDOShaderProgram,
                               RUDOShaderNode>();
        // A vec4, a float, an integer and a 4x4 matrix as default uniforms.
        ASSERT_EQ(Run("p = RUDOShaderProgram.new()\n"
                      "p:reserveUniforms(4)\n"
                      "p:declareUniform(1, 'tint', RUDOShaderProgram.UNIFORM_TYPE_FLOAT, 4)\n"
                      "p:declareUniform(2, 'alpha', RUDOShaderProgram.UNIFORM_TYPE_FLOAT, 1)\n"
                      "p:declareUniform(3, 'count', RUDOShaderProgram.UNIFORM_TYPE_INT, 1)\n"
                      "p:declareUniform(4, 'world', RUDOShaderProgram.UNIFORM_TYPE_FLOAT, 16)\n"
                      "s = RUDOShader.new()\n"),
                  0);
        lua_getglobal(L, "s");
        shader = RUDOLuaState(L).GetLuaObject<RUDOShaderNode>(-1, false);
        lua_pop(L, 1);
        ASSERT_NE(shader, nullptr);
    }
    void TearDown() override {
        RUDOShader::SetMaker(nullptr);
        RudoLuaTest::TearDown();
    }
    float FloatAt(uint32_t uniform, int k = 0) {
        float v = 0;
        std::memcpy(&v, shader->GetUniformHandle(0, uniform, 0).mData + 4 * k, 4);
        return v;
    }
    int32_t IntAt(uint32_t uniform) {
        int32_t v = 0;
        std::memcpy(&v, shader->GetUniformHandle(0, uniform, 0).mData, 4);
        return v;
    }
    RUDOShaderNode* shader = nullptr;
};

}  // namespace

TEST_F(ShaderNodeTest, OneClassWithTheNodeRowsAndTheShaderRows) {
    EXPECT_EQ(String("return s:getClassName()"), "RUDOShader");
    EXPECT_EQ(String("return RUDOShader.getClassName()"), "RUDOShader");
    for (const char* row : {"setAttrLink", "scheduleUpdate", "getAttr", "setAttr", "seekAttr", "setNodeLink",
                            "setListener", "setProgram", "setUniform", "setUniformArrayItem", "getAttributeID",
                            "affirmUniformBuffer", "getUniformBuffer", "setUniformBuffer"}) {
        EXPECT_TRUE(Bool((std::string("return type(s.") + row + ") == 'function'").c_str())) << row;
    }
    // The class table holds the node's constants.
    EXPECT_EQ(Number("return RUDOShader.STATE_SCHEDULED"), RUDONode::STATE_SCHEDULED);
    EXPECT_EQ(Number("return RUDOShader.EVENT_NODE_POST_UPDATE"), RUDONode::EVENT_NODE_POST_UPDATE);
    // Both bases read the same object: the shader the caches draw, the node links reach.
    lua_getglobal(L, "s");
    RUDOLuaState state(L);
    EXPECT_EQ(state.GetLuaObject<RUDOShader>(-1, false), static_cast<RUDOShader*>(shader));
    EXPECT_EQ(state.GetLuaObject<RUDONode>(-1, false), static_cast<RUDONode*>(shader));
    EXPECT_EQ(state.GetShader(-1), static_cast<RUDOShader*>(shader));
    lua_pop(L, 1);
}

TEST_F(ShaderNodeTest, WithoutAProgramNoAttributeIsHandled) {
    RUDOAttribute attr;
    attr.SetFloat(2);
    for (uint32_t op : {RUDOAttribute::ADD, RUDOAttribute::CHECK, RUDOAttribute::SET, RUDOAttribute::GET})
        EXPECT_FALSE(shader->ApplyAttrOp(RUDOShaderUniformSchema::GetAttributeID(0, 1, 0), attr, op)) << op;
    BeginCapture();
    ASSERT_EQ(Run("s:setAttr(s:getAttributeID(0, 2, 1), 1.5)"), 0);
    EXPECT_NE(EndCapture().find("No such attribute"), std::string::npos);
}

TEST_F(ShaderNodeTest, SetAttrWritesTheUniformAndGetAttrFindsNothingToRead) {
    ASSERT_EQ(Run("s:setProgram(p)"), 0);
    shader->GetOwnValues().SetDirty(false);
    ASSERT_EQ(Run("s:setAttr(s:getAttributeID(0, 2, 1), 1.5)\n"
                  "s:setAttr(s:getAttributeID(0, 3, 1), -2.7)\n"),
              0);
    EXPECT_EQ(FloatAt(1), 1.5f);
    EXPECT_EQ(IntAt(2), -2);  // toward zero
    EXPECT_TRUE(shader->IsDirty());
    // Uniforms are never read back: "getAttr" answers nothing and says so.
    BeginCapture();
    EXPECT_TRUE(Bool("return s:getAttr(s:getAttributeID(0, 2, 1)) == nil"));
    EXPECT_NE(EndCapture().find("No such attribute"), std::string::npos);
    // "setProgram" (nil) keeps the own values; the node then handles nothing.
    ASSERT_EQ(Run("s:setProgram(nil)"), 0);
    EXPECT_EQ(FloatAt(1), 1.5f);
    BeginCapture();
    ASSERT_EQ(Run("s:setAttr(s:getAttributeID(0, 2, 1), 4)"), 0);
    EXPECT_NE(EndCapture().find("No such attribute"), std::string::npos);
    EXPECT_EQ(FloatAt(1), 1.5f);
}

TEST_F(ShaderNodeTest, AttributeLinksDriveTheUniformsAtEachUpdate) {
    ASSERT_EQ(Run("s:setProgram(p)\n"
                  "c = RUDOColor.new() c:setColor(0.25, 0.5, 0.75, 1)\n"
                  "x = RUDOTransform.new() x:setLoc(3, -4, 5)\n"
                  "s:setAttrLink(s:getAttributeID(0, 1, 1), c, RUDOColor.COLOR_TRAIT)\n"
                  "s:setAttrLink(s:getAttributeID(0, 2, 1), c, RUDOColor.ATTR_G_COL)\n"
                  "s:setAttrLink(s:getAttributeID(0, 4, 1), x, RUDOTransform.TRANSFORM_TRAIT)\n"
                  "s:scheduleUpdate()\n"
                  "RUDONodeMgr.update()\n"),
              0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(FloatAt(0, k), 0.25f * float(k + 1)) << k;
    EXPECT_EQ(FloatAt(1), 0.5f);
    // The world matrix column by column: the location is the last column.
    EXPECT_EQ(FloatAt(3, 0), 1.0f);
    EXPECT_EQ(FloatAt(3, 5), 1.0f);
    EXPECT_EQ(FloatAt(3, 12), 3.0f);
    EXPECT_EQ(FloatAt(3, 13), -4.0f);
    EXPECT_EQ(FloatAt(3, 14), 5.0f);
    EXPECT_EQ(FloatAt(3, 15), 1.0f);
    EXPECT_TRUE(Bool("return s:getAttrLink(s:getAttributeID(0, 2, 1)) == c"));

    // A change of the source reaches the uniform at the next update, and
    // marks the values for upload.
    shader->GetOwnValues().SetDirty(false);
    ASSERT_EQ(Run("c:setColor(1, 0.125, 0, 0.5) x:setLoc(-1, 2, 0) RUDONodeMgr.update()"), 0);
    EXPECT_EQ(FloatAt(0, 0), 1.0f);
    EXPECT_EQ(FloatAt(0, 3), 0.5f);
    EXPECT_EQ(FloatAt(1), 0.125f);
    EXPECT_EQ(FloatAt(3, 12), -1.0f);
    EXPECT_EQ(FloatAt(3, 13), 2.0f);
    EXPECT_TRUE(shader->IsDirty());

    // "setAttr" cuts the link: the uniform keeps the set value afterwards.
    ASSERT_EQ(Run("s:setAttr(s:getAttributeID(0, 2, 1), 9) c:setColor(0, 0.75, 0, 1) RUDONodeMgr.update()"), 0);
    EXPECT_EQ(FloatAt(1), 9.0f);
    EXPECT_EQ(FloatAt(0, 1), 0.75f);  // the colour link still follows
}

TEST_F(ShaderNodeTest, TheEngineOwnShadersAreNodesOnceTheMakerIsInstalled) {
    RUDOShaderMgr* mgr = RUDOShaderMgr::Affirm();
    // Without the maker (the graphics area alone) a built-in is a plain shader.
    RUDOShader* plain = mgr->GetShader(RUDOShaderMgr::LINE_SHADER);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(AsType<RUDONode>(plain), nullptr);
    RUDOShaderNode::InstallAsShaderMaker();
    RUDOShader* made = mgr->GetShader(RUDOShaderMgr::MESH_SHADER);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(AsType<RUDONode>(made), nullptr);
    EXPECT_STREQ(made->TypeName(), "RUDOShader");
}
