// The uniform buffer node: a node that writes a free-standing uniform
// buffer's uniforms when attributes are set, added or linked. The rule of
// the uniform attribute operation, case by case: what SET writes for each
// operand kind, ADD of zero leaving the block clean, CHECK, GET and ids of
// no uniform not handled, and nothing handled without a buffer. Expected
// bytes are the operand values at the uniform's place, read back raw.
#include <cstring>
#include <string>

#include "SimTestSupport.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDOShaderUniformBufferNode.h"
#include "rudo-sim/RUDOUniformAttribute.h"

namespace {

class UniformBufferNodeTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORegisterLuaClasses<RUDOLogMgr, RUDONode, RUDONodeMgr, RUDOShaderUniformFormat, RUDOShaderUniformBuffer,
                               RUDOShaderUniformBufferNode>();
        // A vec4 (bytes 0-15), a float (16), an int (20..: own 16-byte slot
        // under STD140 at 32) and a 4x4 matrix.
        ASSERT_EQ(Run("f = RUDOShaderUniformFormat.new()\n"
                      "f:reserveUniforms(4)\n"
                      "f:declareUniform(1, 'v', 0, 4, 1)\n"
                      "f:declareUniform(2, 'x', 0, 1, 1)\n"
                      "f:declareUniform(3, 'n', 1, 1, 1)\n"
                      "f:declareUniform(4, 'm', 0, 16, 1)\n"
                      "b = RUDOShaderUniformBuffer.new() b:setFormat(f)\n"
                      "node = RUDOShaderUniformBufferNode.new()\n"),
                  0);
        node = Global<RUDOShaderUniformBufferNode>("node");
        buffer = Global<RUDOShaderUniformBuffer>("b");
        ASSERT_TRUE(node && buffer);
    }
    RUDOShaderUniformHandle Handle(uint32_t uniform) { return buffer->GetUniformHandle(0, uniform, 0); }
    float FloatAt(uint32_t uniform, int k = 0) {
        float v;
        std::memcpy(&v, Handle(uniform).mData + 4 * k, 4);
        return v;
    }
    int32_t IntAt(uint32_t uniform) {
        int32_t v;
        std::memcpy(&v, Handle(uniform).mData, 4);
        return v;
    }
    RUDOShaderUniformBufferNode* node = nullptr;
    RUDOShaderUniformBuffer* buffer = nullptr;
};

}  // namespace

TEST_F(UniformBufferNodeTest, WithoutABufferNothingIsHandled) {
    RUDOAttribute attr;
    attr.SetFloat(2);
    for (uint32_t op : {RUDOAttribute::ADD, RUDOAttribute::CHECK, RUDOAttribute::SET, RUDOAttribute::GET})
        EXPECT_FALSE(node->ApplyAttrOp(RUDOShaderUniformSchema::GetAttributeID(0, 1, 0), attr, op)) << op;
    EXPECT_EQ(Number("return node:getAttributeID(2, 1)"), 0);
    EXPECT_TRUE(Bool("return node:getBuffer() == nil"));
}

TEST_F(UniformBufferNodeTest, SetWritesTheOperandByItsKind) {
    ASSERT_EQ(Run("node:setBuffer(b)"), 0);
    EXPECT_TRUE(Bool("return node:getBuffer() == b"));
    EXPECT_EQ(Number("return node:getAttributeID(2, 1)"), 64);  // uniform 1 << 6
    const uint32_t v = RUDOShaderUniformSchema::GetAttributeID(0, 0, 0);
    const uint32_t x = RUDOShaderUniformSchema::GetAttributeID(0, 1, 0);
    const uint32_t n = RUDOShaderUniformSchema::GetAttributeID(0, 2, 0);
    const uint32_t m = RUDOShaderUniformSchema::GetAttributeID(0, 3, 0);
    RUDOAttribute a;

    JBColorVec c;
    c.Set(0.25f, 0.5f, 0.75f, 1.0f);
    a.SetColor(c);
    EXPECT_TRUE(node->ApplyAttrOp(v, a, RUDOAttribute::SET));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(FloatAt(0, k), 0.25f * float(k + 1)) << k;
    EXPECT_TRUE(buffer->IsDirty());
    EXPECT_TRUE(node->ApplyAttrOp(x, a, RUDOAttribute::SET));  // a colour into one float: its alpha
    EXPECT_EQ(FloatAt(1), 1.0f);

    a.SetFloat(-2.7f);
    EXPECT_TRUE(node->ApplyAttrOp(n, a, RUDOAttribute::SET));  // into an integer: toward zero
    EXPECT_EQ(IntAt(2), -2);
    a.SetInt(7);
    EXPECT_TRUE(node->ApplyAttrOp(x, a, RUDOAttribute::SET));
    EXPECT_EQ(FloatAt(1), 7.0f);
    a.SetVec3D({1, 2, 3});
    EXPECT_TRUE(node->ApplyAttrOp(v, a, RUDOAttribute::SET));
    EXPECT_EQ(FloatAt(0, 2), 3.0f);
    EXPECT_EQ(FloatAt(0, 3), 0.0f);

    JBMatrix4x4 mm;
    for (int i = 0; i < 16; ++i) mm.m[i] = float(i);
    a.SetMatrix4x4(mm);
    EXPECT_TRUE(node->ApplyAttrOp(m, a, RUDOAttribute::SET));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(FloatAt(3, i), float(i)) << i;
    // A quaternion writes nothing but is handled.
    a.SetQuaternion(JBQuaternion());
    EXPECT_TRUE(node->ApplyAttrOp(m, a, RUDOAttribute::SET));
    EXPECT_EQ(FloatAt(3, 5), 5.0f);
}

TEST_F(UniformBufferNodeTest, AddCheckGetAndIdsOfNoUniform) {
    ASSERT_EQ(Run("node:setBuffer(b) node:setAttr(node:getAttributeID(2, 1), 1.5)"), 0);
    EXPECT_EQ(FloatAt(1), 1.5f);
    const uint32_t x = RUDOShaderUniformSchema::GetAttributeID(0, 1, 0);
    RUDOAttribute a;
    buffer->SetDirty(false);
    a.SetFloat(0);
    EXPECT_TRUE(node->ApplyAttrOp(x, a, RUDOAttribute::ADD));
    EXPECT_FALSE(buffer->IsDirty());  // adding 0 leaves the block clean
    a.SetFloat(2.25f);
    EXPECT_TRUE(node->ApplyAttrOp(x, a, RUDOAttribute::ADD));
    EXPECT_EQ(FloatAt(1), 3.75f);
    EXPECT_TRUE(buffer->IsDirty());
    // Sums are taken as the declaration stores component 0: an integer
    // operand on a float, a float operand on an integer (truncated back).
    a.SetInt(2);
    EXPECT_TRUE(node->ApplyAttrOp(x, a, RUDOAttribute::ADD));
    EXPECT_EQ(FloatAt(1), 5.75f);
    const uint32_t n = RUDOShaderUniformSchema::GetAttributeID(0, 2, 0);
    a.SetInt(5);
    EXPECT_TRUE(node->ApplyAttrOp(n, a, RUDOAttribute::SET));
    a.SetFloat(2.5f);
    EXPECT_TRUE(node->ApplyAttrOp(n, a, RUDOAttribute::ADD));
    EXPECT_EQ(IntAt(2), 7);

    a.mFlags = 0;
    EXPECT_TRUE(node->ApplyAttrOp(x, a, RUDOAttribute::CHECK));
    EXPECT_EQ(a.mFlags, uint32_t(RUDOAttribute::ATTR_WRITE));
    EXPECT_FALSE(node->ApplyAttrOp(x, a, RUDOAttribute::GET));  // never read back
    // Uniform 5 and array item 2 of a single uniform address nothing.
    EXPECT_FALSE(node->ApplyAttrOp(RUDOShaderUniformSchema::GetAttributeID(0, 4, 0), a, RUDOAttribute::SET));
    EXPECT_FALSE(node->ApplyAttrOp(RUDOShaderUniformSchema::GetAttributeID(0, 1, 1), a, RUDOAttribute::SET));
    // Another class is a bad cast and clears the buffer.
    ASSERT_EQ(Run("node:setBuffer(f)"), 0);
    EXPECT_TRUE(Bool("return node:getBuffer() == nil"));
}
