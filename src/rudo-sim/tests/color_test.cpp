// Colour nodes: the final colour down a parent chain, the two link-only
// attributes, clamping by attribute operations, and RGBA packing against
// Python's struct.
#include <sstream>

#include "SimTestSupport.h"
#include "XformLuaSupport.h"
#include "testing/JBTestSupport.h"

namespace {

// Tests colour nodes through Lua chunks, whose own asserts carry the checks, and through direct
// C++ calls. A node keeps a stored colour, which setters change at once, and a final colour, which
// is worked out from it in an update. Scripts therefore call step() before they read a final
// colour, while the C++ test calls ScheduleUpdate and ProcessUpdate itself. The packing test
// builds the same cases as Python and Lua source and compares the two results.
class ColorTest : public XformLuaTest {};

}  // namespace

// Grey 0.5 times the child's (1, 0.5, 1) gives (0.5, 0.25, 0.5), and the grandchild's red is then
// 0.5 * 0.5 = 0.25. Swapping the parent for a plain RUDONode leaves nothing to multiply by, so the
// child falls back to its own colour.
TEST_F(ColorTest, ParentChainMultipliesDown) {
    Expect(
        "local function near(a, b) return math.abs(a - b) < 1e-6 end\n"
        "local p, c = RUDOColor.new(), RUDOColor.new()\n"
        "local r, g, b, a = c:getFinalColor()\n"
        "assert(r == 1 and g == 1 and b == 1 and a == 1)\n"
        "p:setColor(0.5, 0.5, 0.5)\n"
        "assert(p:getAlpha() == 1)\n"
        "c:setColor(1, 0.5, 1, 1)\n"
        "c:setParent(p)\n"
        "r, g, b, a = c:getFinalColor()\n"
        "assert(r == 1 and g == 1, 'not updated yet')\n"
        "step()\n"
        "r, g, b, a = c:getFinalColor()\n"
        "assert(near(r, 0.5) and near(g, 0.25) and near(b, 0.5) and a == 1, r .. ' ' .. g .. ' ' .. b)\n"
        // A grandchild multiplies by the child's final colour.
        "local gc = RUDOColor.new()\n"
        "gc:setParent(c)\n"
        "gc:setColor(0.5, 1, 1, 0.5)\n"
        "step()\n"
        "r, g, b, a = gc:getFinalColor()\n"
        "assert(near(r, 0.25) and near(g, 0.25) and near(a, 0.5))\n"
        "c:setParent(RUDONode.new())\n"
        "step()\n"
        "r, g = c:getFinalColor()\n"
        "assert(r == 1 and g == 0.5, 'the parent link is gone')\n");
}

TEST_F(ColorTest, LinkedColoursAndTheirKinds) {
    SimTestNode* source = new SimTestNode;
    source->Retain();
    source->x = 0.5f;
    // The lowest byte is red, so this pattern unpacks to red 1, green 0, blue 0, alpha 1. The cast
    // is there because the attribute field is signed.
    source->i = static_cast<int32_t>(0xFF0000FFu);
    RUDOColor* color = new RUDOColor;
    color->Retain();
    color->Set(0.5f, 0.5f, 0.5f, 0.5f);
    const uint32_t floatAttr = SimTestNode::Attr(SimTestNode::ATTR_X);
    const uint32_t intAttr = SimTestNode::Attr(SimTestNode::ATTR_I);

    // INHERIT_COLOR from a float multiplies by white; ADD_COLOR from an
    // integer adds its RGBA unpacked.
    color->SetAttrLink(RUDOColor::Attr(RUDOColor::INHERIT_COLOR), source, floatAttr);
    color->SetAttrLink(RUDOColor::Attr(RUDOColor::ADD_COLOR), source, intAttr);
    color->ScheduleUpdate();
    color->ProcessUpdate();
    // Red is 0.5 * 1 + 1 = 1.5 and green is 0.5 * 1 + 0 = 0.5. The source's 0.5 is not taken as
    // grey, and the final colour may go above 1.
    JBColorVec c = color->GetFinalColor();
    EXPECT_FLOAT_EQ(c.mR, 1.5f);
    EXPECT_FLOAT_EQ(c.mG, 0.5f);
    EXPECT_FLOAT_EQ(c.mB, 0.5f);
    EXPECT_FLOAT_EQ(c.mA, 1.5f);

    // ADD_COLOR from a source that is no colour adds nothing.
    color->SetAttrLink(RUDOColor::Attr(RUDOColor::ADD_COLOR), source, floatAttr);
    color->ScheduleUpdate();
    color->ProcessUpdate();
    c = color->GetFinalColor();
    // Back at 0.5, because each update starts again from the stored colour and nothing is left of
    // the earlier added red.
    EXPECT_FLOAT_EQ(c.mR, 0.5f);
    EXPECT_FLOAT_EQ(c.mA, 0.5f);
    EXPECT_FALSE(color->IsClear());
    color->Set(0, 0, 0, 0);
    color->ClearAllLinks(true);
    color->ProcessUpdate();
    EXPECT_TRUE(color->IsClear());

    color->Release();
    source->Release();
}

// Reading ATTR_R_COL returns 2 but leaves 1 stored, so here a read changes the node. moveColor
// adds to what is stored: red 0.5 + 1 = 1.5, alpha 0 + 2 = 2. forceUpdate takes the node out of
// the scheduled state, without which the two "not scheduled" asserts could not tell whether the
// calls after it had scheduled anything.
TEST_F(ColorTest, DirectSettersStoreUnclampedAttributesClamp) {
    // Short argument lists, as scripts write them with type checking off.
    JBLog::Current()->SetTypeCheckLuaParams(false);
    Expect(
        "local c = RUDOColor.new()\n"
        "c:setColor(2, 0, 0, 1)\n"
        "assert(c:getColor() == 2)\n"
        "assert(c:getAttr(RUDOColor.ATTR_R_COL) == 2)\n"
        "assert(c:getColor() == 1, 'the attribute operation stored it clamped')\n"
        "c:setAttr(RUDOColor.ATTR_G_COL, -3)\n"
        "local r, g = c:getColor()\n"
        "assert(g == 0)\n"
        "c:seekColor(0.5, 0.5, 0.5)\n"
        "local r, g, b, a = c:getColor()\n"
        "assert(r == 0.5 and a == 0, 'seekColor without a length stores alpha 0')\n"
        "c:moveColor(1, 0, 0, 2)\n"
        "r, g, b, a = c:getColor()\n"
        "assert(r == 1.5 and a == 2)\n"
        "c:forceUpdate()\n"
        "c:moveColor(0, 0, 0, 0)\n"
        "assert(c:getNodeState() ~= RUDONode.STATE_SCHEDULED, 'nothing to move: not scheduled')\n"
        "c:setAlpha()\n"
        "assert(c:getNodeState() ~= RUDONode.STATE_SCHEDULED)\n"
        "c:setAlpha(0.25)\n"
        "assert(c:getAlpha() == 0.25 and c:getNodeState() == RUDONode.STATE_SCHEDULED)\n"
        "assert(c:getAttr(RUDOColor.COLOR_TRAIT) == 0)\n");
}

TEST_F(ColorTest, PackAndUnpackMatchPythonStruct) {
    if (!jbtest::PythonHas("struct")) GTEST_SKIP() << "no python3";
    const float cases[][4] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0.2f, 0.4f, 0.6f, 0.8f}, {1, 1, 1, 1}, {0, 0, 0, 0}};
    std::ostringstream code;
    code << "import struct\nfor c in [";
    for (const auto& c : cases) code << "(" << c[0] << "," << c[1] << "," << c[2] << "," << c[3] << "),";
    // int() truncates, so alpha 0.5 becomes 127, and '<I' reads the first byte as the lowest. (0,
    // 1, 0, 0.5) gives 127 * 2^24 + 255 * 2^8 = 2130771712.
    code << "]:\n    print(struct.unpack('<I', struct.pack('<4B', *[int(x * 255) & 255 for x in c]))[0])\n";
    std::string out;
    ASSERT_EQ(jbtest::RunPythonCode(code.str(), {}, &out), 0);
    std::istringstream expected(out);
    for (const auto& c : cases) {
        // A double holds every unsigned 32-bit value exactly, so the comparison with Lua's number
        // needs no tolerance.
        double want;
        ASSERT_TRUE(expected >> want);
        std::ostringstream lua;
        lua.precision(9);
        lua << "return RUDOColor.packRGBA(" << c[0] << "," << c[1] << "," << c[2] << "," << c[3] << ")";
        EXPECT_EQ(Number(lua.str().c_str()), want) << lua.str();
    }
    // Missing channels count as 1, which sets all 32 bits.
    EXPECT_EQ(Number("return RUDOColor.packRGBA()"), 4294967295.0);
    // In 0x80402010 red is the low byte, 0x10 = 16, and alpha the high byte, 0x80 = 128.
    Expect(
        "local r, g, b, a = RUDOColor.unpackRGBA()\n"
        "assert(r == 1 and g == 1 and b == 1 and a == 1)\n"
        "r, g, b, a = RUDOColor.unpackRGBA(0xFF0000FF)\n"
        "assert(r == 1 and g == 0 and b == 0 and a == 1)\n"
        "r, g, b, a = RUDOColor.unpackRGBA(0x80402010)\n"
        "assert(math.abs(r - 16 / 255) < 1e-7 and math.abs(a - 128 / 255) < 1e-7)\n");
}
