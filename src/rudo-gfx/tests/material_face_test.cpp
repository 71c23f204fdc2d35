// The script faces of material batches, switches, the batch holder and
// light formats (lights, nodes of the simulation area, are tested there):
// the setter forms with their leading material index, the
// getters wrapping their index, the defaults, objects of the wrong class
// (a texture where a batch is expected) refused with the bad-cast report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GfxStateTestSupport.h"
#include "rudo-gfx/shaders/RUDOLightFormat.h"
#include "rudo-gfx/materials/RUDOMaterialBatchHolder.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// Drives the script faces with short Lua chunks and checks the outcome from two sides: in Lua,
// where show joins the results into one text, and natively, where Global fetches the object behind
// a script variable. The fixture registers the classes and then runs a prelude that defines show,
// the constants and tex, a texture used both as a valid value and as an object of the wrong class.
// Objects live in script globals, so a statement often builds on the ones before it in the same
// test. The larger tests are tables of rows, each pairing a Lua statement with a getter and the
// text it must give.
class MatFaceTexture : public RUDOTextureBase {
public:
    RUDO_LUA_FACTORY_CLASS(MatFaceTexture)
    MatFaceTexture() { JB_RTTI_INIT(RUDOTextureBase); }
    // Virtual calls made from here still reach this class's overrides; from the base destructor
    // they no longer would.
    ~MatFaceTexture() override { Destroy(); }
    bool OnCPUCreate() override { return true; }
    void OnCPUDestroy() override {}
    // Reports success without making a GPU texture, because these tests only pass the object
    // around and compare its identity.
    bool OnGPUCreate() override { return true; }
};

// Results as text: numbers from the engine enumeration in hex, others as
// Lua prints them, separated by spaces; nothing gives "".
const char* kMatFaceLua = R"(
function show(...)
    local out = {}
    for i = 1, select('#', ...) do
        local v = select(i, ...)
        if type(v) == 'number' and v >= 0x70000000 then out[#out + 1] = string.format('0x%X', v)
        else out[#out + 1] = tostring(v) end
    end
    return table.concat(out, ' ')
end
GL_FUNC_ADD, GL_FUNC_REVERSE_SUBTRACT = 0x7000000B, 0x7000000E
GL_ONE, GL_ZERO, GL_SRC_ALPHA = 0x70000002, 0x7000000A, 0x70000007
CULL_BACK, CULL_FRONT = 0x70000020, 0x70000021
DEPTH_TEST_LESS = 0x70000024
STENCIL_TEST_EQUAL, STENCIL_TEST_LESS = 0x700000B2, 0x700000B3
STENCIL_OP_KEEP, STENCIL_OP_INCR, STENCIL_OP_ZERO, STENCIL_OP_REPLACE = 0x700000AE, 0x700000AB, 0x700000B0, 0x700000AF
tex = MatFaceTexture.new()
)";

class MaterialFaceTest : public gfxtest::GfxStateTest {
protected:
    void SetUp() override {
        GfxStateTest::SetUp();
        // SwitchFromLua later fetches this manager with Get and changes its switch mask.
        RUDOMaterialMgr::Affirm();
        RUDORegisterLuaClass<RUDOShaderMgr>();
        RUDORegisterLuaClass<RUDOMaterialBatch>();
        RUDORegisterLuaClass<RUDOMaterialBatchSwitch>();
        RUDORegisterLuaClass<RUDOMaterialBatchHolder>();
        RUDORegisterLuaClass<RUDOLightFormat>();
        RUDORegisterLuaClass<MatFaceTexture>();
        // Runs last, since the prelude itself calls MatFaceTexture.new() and so needs that class
        // registered. A fatal failure here makes the test framework skip the test body.
        ASSERT_EQ(Run(kMatFaceLua), 0);
    }
};

}  // namespace

// The face is empty because the scripts call no methods on the texture, apart from creating it
// with new.
RUDO_LUA_FACE(MatFaceTexture) {}

// Each row runs on a fresh batch b: the materials the batch then has, the
// set mask of each, and what a getter answers.
TEST_F(MaterialFaceTest, SetterFormsTable) {
    // Bits used in the masks: 0x1 blend mode, 0x2 cull mode, 0x4 depth mask, 0x8 depth test, 0x10
    // stencil, 0x20 colour mask, 0x40 shader, 0x80 texture, 0x100 draw enabled. Clearing a cull
    // mode with nil drops the bit but keeps the value: after CULL_FRONT and then nil the mask is
    // 0, yet the getter still answers 0x70000021. A cleared shader or texture is let go instead.
    struct Row {
        const char* lua;
        // The length counts too: setCullMode(2, CULL_BACK) on an empty batch grows it to two
        // materials, the first with mask 0, while setCullMode(3, nil) clears nothing and does not
        // grow it.
        std::vector<uint32_t> masks;  // one per material
        // Pasted in as the argument list of show, so one row can query several getters separated
        // by commas.
        const char* getter;
        // A getter that returns no value adds nothing to the text, whereas a returned nil is
        // printed as "nil"; the rows tell the two apart.
        const char* expect;
    } const rows[] = {
        {"b:setCullMode(0)", {0x2}, "b:getCullMode()", "0"},
        {"b:setCullMode(2, CULL_BACK)", {0, 0x2}, "b:getCullMode(2), b:getCullMode(1)", "0x70000020 0"},
        {"b:setCullMode(CULL_FRONT); b:setCullMode(nil)", {0}, "b:getCullMode()", "0x70000021"},
        {"b:setCullMode(3, nil)", {}, "b:getCullMode()", ""},
        {"b:setColorMask(false, true, false); b:setColorMask(true)", {0}, "b:getColorMask()", "false true false true"},
        {"b:setColorMask(2, false, false, false, false)", {0, 0x20}, "b:getColorMask(2)", "false false false false"},
        {"b:setBlendMode()", {0x1}, "b:getBlendMode()", "0x7000000B 0x70000002 0x70000005"},
        {"b:setBlendMode(GL_FUNC_REVERSE_SUBTRACT, GL_ZERO)",
         {0x1},
         "b:getBlendMode(1)",
         "0x7000000E 0x7000000A 0x70000005"},
        // Getters wrap: with three materials 5 is the second, 4 the first.
        {"b:reserveMaterials(3); b:setBlendMode(2, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE)",
         {0, 0x1, 0},
         "b:getBlendMode(5)",
         "0x7000000B 0x70000007 0x70000002"},
        {"b:reserveMaterials(3); b:setBlendMode(1, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE)",
         {0x1, 0, 0},
         "b:getBlendMode(4)",
         "0x7000000B 0x70000007 0x70000002"},
        {"b:reserveMaterials(2); b:setBlendMode(GL_FUNC_ADD); b:setBlendMode(nil)",
         {0, 0},
         "b:getBlendMode(0)",
         "0x7000000B 0x70000002 0x70000005"},
        {"b:setDepthMask(2)", {0, 0x4}, "b:getDepthMask(2)", "false"},
        {"b:setDepthMask(true)", {0x4}, "b:getDepthMask()", "true"},
        {"b:setDrawEnabled(false); b:setDrawEnabled(nil)", {0}, "b:getDrawEnabled()", "false"},
        {"b:setDrawEnabled()", {0x100}, "b:getDrawEnabled()", "true"},
        {"b:setDepthTest(DEPTH_TEST_LESS)", {0x8}, "b:getDepthTest()", "0x70000024"},
        {"b:setShader(2)", {0x40}, "b:getShader() == RUDOShaderMgr.getShader(2)", "true"},
        {"b:setShader(2, 3)", {0, 0x40}, "b:getShader(2) == RUDOShaderMgr.getShader(3)", "true"},
        {"b:setShader(1); b:setShader(nil)", {0}, "select('#', b:getShader())", "0"},
        {"b:setShader(tex)", {}, "select('#', b:getShader())", "0"},
        {"b:setStencilMode(7, STENCIL_TEST_EQUAL, 3, 15, STENCIL_OP_KEEP, STENCIL_OP_INCR, STENCIL_OP_ZERO)",
         {0x10},
         "b:getStencilMode()",
         "7 0x700000B2 3 15 0x700000AE 0x700000AB 0x700000B0"},
        {"b:setStencilMode(2, 1, STENCIL_TEST_LESS, 0, 255, STENCIL_OP_KEEP, STENCIL_OP_KEEP, STENCIL_OP_REPLACE)",
         {0, 0x10},
         "b:getStencilMode(2)",
         "1 0x700000B3 0 255 0x700000AE 0x700000AE 0x700000AF"},
        {"b:setStencilMode(1, 2, 3, 4, 5, 6, 7); b:setStencilMode(1)", {0}, "b:getStencilMode()", "1 2 3 4 5 6 7"},
        {"b:setTexture(tex)",
         {0x80},
         "b:getTexture() == tex, b:getTexture(1, 1) == tex, b:getTexture(1, 2)",
         "true true nil"},
        {"b:setTexture(1, 3, tex)",
         {0},
         "b:getTexture(1, 3) == tex, b:getTexture(1, 2), b:getTexture()",
         "true nil nil"},
        {"b:setTexture(tex); b:setTexture(nil)", {0}, "b:getTexture()", "nil"},
        // Indices a setter cannot grow to are refused (0, and past the limit).
        {"b:setColorMask(0, true, true, true)", {}, "b:getColorMask()", ""},
        {"b:setCullMode(65537, CULL_BACK)", {}, "b:getCullMode()", ""},
        {"b:reserveMaterials(4); b:reserveMaterials()", {}, "b:getCullMode()", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lua);
        ASSERT_EQ(Run("b = RUDOMaterialBatch.new()"), 0);
        ASSERT_EQ(Run(row.lua), 0);
        RUDOMaterialBatch* b = Global<RUDOMaterialBatch>("b");
        ASSERT_NE(b, nullptr);
        // Must be fatal, because the loop below indexes row.masks by the batch's size and would
        // read past its end if the batch were larger.
        ASSERT_EQ(b->Size(), row.masks.size());
        // Native indices start at 0 and script indices at 1, hence i + 1 in the message.
        for (uint32_t i = 0; i < b->Size(); ++i) EXPECT_EQ(b->At(i)->mSetMask, row.masks[i]) << "material " << i + 1;
        // Lua cuts every call in a list except the last to one result, so a getter with several
        // results has to stand last in its row.
        EXPECT_EQ(String((std::string("return show(") + row.getter + ")").c_str()), row.expect);
    }
}

TEST_F(MaterialFaceTest, HolderMethods) {
    // Getters answer nothing before a batch; setters make it.
    EXPECT_EQ(String("h = RUDOMaterialBatchHolder.new(); return show(h:getBlendMode())"), "");
    // One nil comes back here, unlike the blend mode getter above, which returns no value at all.
    EXPECT_EQ(String("return show(h:getMaterialBatch())"), "nil");
    EXPECT_EQ(String("h:setBlendMode(); return show(h:getBlendMode())"), "0x7000000B 0x70000002 0x70000005");
    // Once the setter has made the own batch, affirming returns that same batch and does not make
    // another.
    EXPECT_TRUE(Bool("return h:getMaterialBatch() == h:affirmMaterialBatch()"));
    EXPECT_EQ(String("h:setCullMode(2, CULL_BACK); return show(h:getCullMode(2))"), "0x70000020");
    // Without a count the batch shrinks to no materials, so the getter has nothing to wrap its
    // index onto.
    EXPECT_EQ(String("h:reserveMaterials(); return show(h:getCullMode())"), "");
    // A switch is a parent; a new own batch takes the parent; nil removes the own batch.
    ASSERT_EQ(Run("sw = RUDOMaterialBatchSwitch.new()\n"
                  "h:setParentMaterialBatch(sw)\n"
                  "mine = RUDOMaterialBatch.new()\n"
                  "h:setMaterialBatch(mine)\n"),
              0);
    EXPECT_TRUE(Bool("return mine:getParent() == sw"));
    RUDOMaterialBatchHolder* h = Global<RUDOMaterialBatchHolder>("h");
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Run("p = RUDOMaterialBatch.new(); p:setCullMode(CULL_FRONT); h:setParentMaterialBatch(p)\n"
                  "h:setMaterialBatch(nil)"),
              0);
    EXPECT_EQ(String("return show(h:getMaterialBatch())"), "nil");
    // With the own batch gone, the lookup falls through to the parent p, whose first material has
    // the front cull mode.
    ASSERT_NE(h->GetMaterial(0), nullptr);
    EXPECT_EQ(h->GetMaterial(0)->mCullMode, JGL_CULL_FRONT);
    // The holder's methods on an object of another class: a bad cast for argument 1.
    BeginCapture();
    // The dot call passes the light format explicitly as self, which the report counts as position
    // 1.
    EXPECT_EQ(String("return show(h.getBlendMode(RUDOLightFormat.new()))"), "");
    EXPECT_NE(EndCapture().find("Bad cast at position 1: unexpected 'RUDOLightFormat'"), std::string::npos);
}

// A texture (or another wrong object) where a batch is expected: the report
// names the position and the class given, and nothing is stored.
TEST_F(MaterialFaceTest, ATextureWhereABatchIsExpectedIsRefused) {
    // Real batches are stored first, so that an empty answer after a refused call shows the old
    // batch was dropped as well.
    ASSERT_EQ(Run("b = RUDOMaterialBatch.new(); b:setParent(RUDOMaterialBatch.new())\n"
                  "h = RUDOMaterialBatchHolder.new(); h:setParentMaterialBatch(b); h:affirmMaterialBatch()\n"
                  "sw = RUDOMaterialBatchSwitch.new(); sw:reserveSubBatches(1); sw:setSubBatch(1, b)\n"
                  "sw:setDefaultSubBatch(b)"),
              0);
    struct Row {
        const char* lua;
        const char* after;
        const char* expect;
        // Self is position 1, so the first written argument is 2; in b:setLight(1, 1, tex) the
        // texture is therefore at 4.
        int position;
    } const rows[] = {
        {"b:setParent(tex)", "b:getParent()", "", 2},
        {"h:setParentMaterialBatch(tex)", "h:getMaterialBatch():getParent()", "", 2},
        {"h:setMaterialBatch(tex)", "h:getMaterialBatch()", "nil", 2},
        {"sw:setSubBatch(1, tex)", "sw:getSubBatch(1)", "", 3},
        {"sw:setDefaultSubBatch(tex)", "", "", 2},
        {"b:setLight(1, 1, tex)", "b:getLight(1, 1)", "nil", 4},
    };
    // Row order matters: the second row reads the parent through h's own batch, which the third
    // row then removes.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lua);
        // Capturing anew for each row keeps an earlier row's report from satisfying this one's
        // search.
        BeginCapture();
        // A bad cast is reported but does not abort the chunk, so Run still returns 0.
        ASSERT_EQ(Run(row.lua), 0);
        const std::string log = EndCapture();
        EXPECT_NE(log.find("Bad cast at position " + std::to_string(row.position) + ": unexpected 'MatFaceTexture'"),
                  std::string::npos)
            << log;
        EXPECT_EQ(String((std::string("return show(") + row.after + ")").c_str()), row.expect) << "still stored";
    }
    RUDOMaterialBatchSwitch* sw = Global<RUDOMaterialBatchSwitch>("sw");
    ASSERT_NE(sw, nullptr);
    // This slot held b before the loop; the refused texture emptied it.
    EXPECT_EQ(sw->GetDefaultSubBatch(), nullptr);
    // With type checking on, nil is no batch for these two.
    BeginCapture();
    ASSERT_EQ(Run("sw:setDefaultSubBatch(b); sw:setDefaultSubBatch(nil)"), 0);
    EndCapture();
    // Unlike the texture, which cleared the default, nil leaves b in place.
    EXPECT_NE(sw->GetDefaultSubBatch(), nullptr);
    // A parent that leads back is refused with its own message.
    BeginCapture();
    // The first link, c to b, is accepted; the second would close the loop b to c to b.
    ASSERT_EQ(Run("c = RUDOMaterialBatch.new(); c:setParent(b); b:setParent(c)"), 0);
    EXPECT_NE(EndCapture().find("a parent batch whose parents lead back to it is refused"), std::string::npos);
    EXPECT_FALSE(Bool("return b:getParent() == c"));
}

// The script getter answers no value for an empty or out-of-range entry, so the tests count
// results with select('#') instead of comparing with nil.
TEST_F(MaterialFaceTest, SwitchFromLua) {
    ASSERT_EQ(Run("sw = RUDOMaterialBatchSwitch.new(); a = RUDOMaterialBatch.new(); d = RUDOMaterialBatch.new()\n"
                  "sw:reserveSubBatches(2)\n"
                  "sw:setSubBatch(2, a, 4)\n"
                  "sw:setSubBatch(3, d, 1)\n"  // past the count
                  "sw:setDefaultSubBatch(d)\n"),
              0);
    EXPECT_TRUE(Bool("return sw:getSubBatch(2) == a"));
    EXPECT_EQ(Number("return select('#', sw:getSubBatch(1))"), 0);  // an empty entry
    EXPECT_EQ(Number("return select('#', sw:getSubBatch(3))"), 0);  // past the count
    EXPECT_EQ(Number("return select('#', sw:getSubBatch(0))"), 0);
    RUDOMaterialBatchSwitch* sw = Global<RUDOMaterialBatchSwitch>("sw");
    ASSERT_NE(sw, nullptr);
    // An entry is chosen when its mask shares a bit with the switch mask. Entry 1 is empty, and
    // entry 2 has mask 4, which all ones includes.
    EXPECT_EQ(sw->GetActiveSubBatch(), Global<RUDOMaterialBatch>("a"));  // global mask 0xFFFFFFFF
    ASSERT_EQ(Run("sw:setSwitchMask(3)"), 0);
    // The switch's own mask 3 (binary 011) shares no bit with 4 (100), so the default d answers
    // although the global mask has every bit set.
    EXPECT_EQ(sw->GetActiveSubBatch(), Global<RUDOMaterialBatch>("d"));
    ASSERT_EQ(Run("sw:setSwitchMask()"), 0);
    // Global mask 2 (binary 010) has no bit in common with 4 either, so d is expected again.
    RUDOMaterialMgr::Get()->SetSwitchMask(2);
    EXPECT_EQ(sw->GetActiveSubBatch(), Global<RUDOMaterialBatch>("d"));
    // Puts back all bits, the value the first selection in this test counts on.
    RUDOMaterialMgr::Get()->SetSwitchMask(0xFFFFFFFFu);
    ASSERT_EQ(Run("sw:reserveSubBatches(1)"), 0);
    // Entry 2 held a until the count shrank to one; now it lies past the end.
    EXPECT_EQ(String("return show(sw:getSubBatch(2))"), "");
}

TEST_F(MaterialFaceTest, LightFormats) {
    // Script indices start at 1, so only setUniform(3, 1, 4) lands, in native entry 2. Index 4 is
    // past the reserved three and does not grow the format, and index 0 is ignored.
    ASSERT_EQ(Run("f = RUDOLightFormat.new()\n"
                  "f:reserveTextures(2); f:reserveUniform(3); f:setUniform(3, 1, 4); f:setUniform(4, 1, 9)\n"
                  "f:setUniform(0, 1, 9)"),
              0);
    RUDOLightFormat* f = Global<RUDOLightFormat>("f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetTextureCount(), 2u);
    // Fatal, since the checks below dereference entries 0 to 2.
    ASSERT_EQ(f->GetUniformCount(), 3u);
    // Entries reserved but never set keep their defaults; they also show that the call with index
    // 0 wrote to neither of them.
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(f->GetUniform(i)->mType, 0u);
        EXPECT_EQ(f->GetUniform(i)->mWidth, 1u);
        EXPECT_EQ(f->GetUniform(i)->mRows, 1u);
        EXPECT_EQ(f->GetUniform(i)->mRowSize, 4u);
    }
    // The two values after the index are the type and the width, here 1 and 4.
    EXPECT_EQ(f->GetUniform(2)->mType, 1u);
    EXPECT_EQ(f->GetUniform(2)->mWidth, 4u);
    // Shrinking keeps the first entries.
    ASSERT_EQ(Run("f:reserveUniform(1)"), 0);
    EXPECT_EQ(f->GetUniformCount(), 1u);
}
