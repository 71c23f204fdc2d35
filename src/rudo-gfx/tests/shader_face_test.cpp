// The script faces of the uniform format, the shader program and the
// shader: 1-based indices, ignored out-of-range indices, constants, and
// values written through "setUniform".
#include <gtest/gtest.h>

#include <cstring>

#include "GfxStateTestSupport.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// Each test runs Lua chunks against registered classes, then checks the outcome either by
// evaluating a Lua expression or by fetching the C++ object behind a script global and reading its
// state directly. Globals set by one chunk stay visible to later ones in the same test, so the
// order of the calls matters. Going through both sides shows how script positions map to native
// ones: uniforms and blocks count from 1 in scripts and from 0 in C++. A second fixture builds on
// the first with a ready program and shader for the uniform buffer tests.
class ShaderFaceTest : public gfxtest::GfxStateTest {
protected:
    void SetUp() override {
        GfxStateTest::SetUp();
        RUDORegisterLuaClass<RUDOShaderUniformFormat>();
        RUDORegisterLuaClass<RUDOShaderProgram>();
        RUDORegisterLuaClass<RUDOShader>();
        RUDORegisterLuaClass<RUDOShaderMgr>();
    }
};

TEST_F(ShaderFaceTest, ConstantsAndIds) {
    EXPECT_EQ(Number("return RUDOShaderProgram.GLOBAL_NORMAL_WINDOW_TO_CLIP_MTX"), 36);
    EXPECT_EQ(Number("return RUDOShaderProgram.GLOBAL_CLIP_TO_WORLD_MTX"), 23);
    EXPECT_EQ(Number("return RUDOShaderProgram.GLOBAL_VIEW_WIDTH"), 53);
    EXPECT_EQ(Number("return RUDOShaderProgram.MEMORY_LAYOUT_STD140"), 0x70000048);
    EXPECT_EQ(Number("return RUDOShaderProgram.ATTRIBUTE_TYPE_RGBA8"), 0x700000e3);
    // The same arguments must give the same id from both classes. Both objects are fresh, so the
    // answer cannot depend on declared attributes or on a shader having a program.
    EXPECT_EQ(Number("return RUDOShaderProgram.new():getAttributeID(1, 3, 4)"), 0x1083);
    EXPECT_EQ(Number("return RUDOShader.new():getAttributeID(1, 3, 4)"), 0x1083);
}

TEST_F(ShaderFaceTest, FormatAndProgramDeclarations) {
    // Two uniforms are reserved, so indices 0 and 3 fall outside and must leave the count and the
    // neighbours untouched. In the setter calls the first argument 0 selects the shader's own
    // values rather than a block; the next is the uniform, and for the array call the item after
    // it, both from 1.
    ASSERT_EQ(Run("p = RUDOShaderProgram.new()\n"
                  "noFormat = p:getUniformFormat() == nil\n"
                  "f = p:affirmUniformFormat()\n"
                  "same = p:getUniformFormat() == f\n"
                  "p:reserveUniforms(2)\n"
                  "p:declareUniform(1, 'a', 0, 4, 1)\n"
                  "p:declareUniform(0, 'zero', 0, 1, 1)\n"
                  "p:declareUniform(3, 'past', 0, 1, 1)\n"
                  "p:declareUniform(2, 'b', 1, 1, 3)\n"
                  "g = RUDOShaderUniformFormat.new()\n"
                  "g:reserveUniforms(1)\n"
                  "g:setMemoryLayout(RUDOShaderProgram.MEMORY_LAYOUT_PACKED)\n"
                  "g:declareUniform(1, 'm', 0, 9, 1)\n"
                  "p:reserveUniformBlocks(2)\n"
                  "p:setUniformBlockBindingPoint(2, 5)\n"
                  "p:setUniformBlockBindingPoint(3, 7)\n"
                  "s = RUDOShader.new()\n"
                  "s:setProgram(p)\n"
                  "s:setUniform(0, 1, 1, 2, 3, 4)\n"
                  "s:setUniformArrayItem(0, 2, 3, 2.7)\n"),
              0);
    EXPECT_TRUE(Bool("return noFormat"));
    EXPECT_TRUE(Bool("return same"));
    lua_getglobal(L, "p");
    // The raw pointer stays usable after the pop because the global p still refers to the object.
    RUDOShaderProgram* p = RUDOLuaState(L).GetLuaObject<RUDOShaderProgram>(-1, true);
    lua_pop(L, 1);
    ASSERT_NE(p, nullptr);
    RUDOShaderUniformFormat* f = p->GetUniformFormat();
    ASSERT_EQ(f->GetUniformCount(), 2u);
    EXPECT_EQ(f->GetUniform(0)->mName, "a");
    EXPECT_EQ(f->GetUniform(1)->mName, "b");
    EXPECT_EQ(f->GetUniform(1)->mCount, 3u);
    // Script block 2 is native block 1. The call for block 3 is past the two reserved and changes
    // nothing, and block 0, never given a point, keeps -1.
    EXPECT_EQ(p->GetUniformBlock(1)->mBindingPoint, 5);
    EXPECT_EQ(p->GetUniformBlock(0)->mBindingPoint, -1);
    lua_getglobal(L, "s");
    RUDOShader* s = RUDOLuaState(L).GetLuaObject<RUDOShader>(-1, true);
    lua_pop(L, 1);
    ASSERT_NE(s, nullptr);
    const uint8_t* m = s->GetOwnValues().GetMemory();
    float v[4];
    std::memcpy(v, m, 16);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[3], 4.0f);
    int32_t item;
    // Script item 3 is native item 2, so it starts 2 * 16 = 32 bytes into the array. The 2.7
    // passed by the script is stored as the integer 2.
    std::memcpy(&item, m + f->GetUniform(1)->mOffset + 2 * 16, 4);  // std140 int array: 16-byte stride
    EXPECT_EQ(item, 2);
}

TEST_F(ShaderFaceTest, BuiltinsByIdReadAndReplaced) {
    // Counting with select tells an empty return from a returned nil, which would count as 1.
    // Unknown and omitted ids must return nothing at all.
    EXPECT_EQ(Number("return select('#', RUDOShaderMgr.getShader(9))"), 0);
    EXPECT_EQ(Number("return select('#', RUDOShaderMgr.getShader())"), 0);
    EXPECT_EQ(Number("return select('#', RUDOShaderMgr.getProgram(9))"), 0);
    EXPECT_TRUE(Bool("return RUDOShaderMgr.getShader(3) == RUDOShaderMgr.getShader(3)"));
    EXPECT_TRUE(Bool("return RUDOShaderMgr.getProgram(8) == RUDOShaderMgr.getProgram(8)"));
    // The first setProgram swaps the program inside the built-in shader. The second passes a
    // shader where a program is expected and must leave p in place.
    ASSERT_EQ(Run("first = RUDOShaderMgr.getShader(RUDOShaderMgr.LINE_SHADER)\n"
                  "p = RUDOShaderProgram.new()\n"
                  "RUDOShaderMgr.setProgram(RUDOShaderMgr.LINE_SHADER, p)\n"
                  "RUDOShaderMgr.setProgram(RUDOShaderMgr.LINE_SHADER, RUDOShader.new())\n"),
              0);
    EXPECT_TRUE(Bool("return RUDOShaderMgr.getProgram(RUDOShaderMgr.LINE_SHADER) == p"));
    // Replacing the program keeps the shader object, so references scripts already hold remain the
    // current one.
    EXPECT_TRUE(Bool("return RUDOShaderMgr.getShader(RUDOShaderMgr.LINE_SHADER) == first"));
    // The built-in snapping program declares its two uniforms and globals.
    RUDOShaderProgram* snap = RUDOShaderMgr::Get()->GetProgram(RUDOShaderMgr::DECK2D_SNAPPING_SHADER);
    ASSERT_NE(snap, nullptr);
    ASSERT_EQ(snap->GetUniformFormat()->GetUniformCount(), 2u);
    EXPECT_EQ(snap->GetUniformFormat()->GetUniform(1)->mName, "ySnap");
}

}  // namespace

namespace {

class ShaderBufferFaceTest : public ShaderFaceTest {
protected:
    // The base set-up runs first, since it registers the format, program and shader classes the
    // script uses. The buffer class must also be registered before the script, which reads a usage
    // constant from it.
    void SetUp() override {
        ShaderFaceTest::SetUp();
        RUDORegisterLuaClass<RUDOShaderUniformBuffer>();
        // A program with two blocks: block 1 laid out by f (a vec4 and a
        // float), block 2 without a format.
        ASSERT_EQ(Run("f = RUDOShaderUniformFormat.new()\n"
                      "f:reserveUniforms(2)\n"
                      "f:declareUniform(1, 'v', 0, 4, 1)\n"
                      "f:declareUniform(2, 'x', 0, 1, 1)\n"
                      "p = RUDOShaderProgram.new()\n"
                      "p:reserveUniformBlocks(2)\n"
                      "p:declareUniformBlock(1, 'Main', f, 3, RUDOShaderUniformBuffer.BUFFER_USAGE_STATIC_DRAW)\n"
                      "p:declareUniformBlock(2, 'Other', 'not a format')\n"
                      "p:declareUniformBlock(3, 'Past', f)\n"
                      "s = RUDOShader.new()\n"
                      "s:setProgram(p)\n"),
                  0);
    }
};

// Blocks from scripts, buffers made once per block, slots, dirtiness and
// the values in the buffer's own bytes.
TEST_F(ShaderBufferFaceTest, BlocksBuffersAndSlots) {
    lua_getglobal(L, "p");
    RUDOShaderProgram* p = RUDOLuaState(L).GetLuaObject<RUDOShaderProgram>(-1, false);
    lua_pop(L, 1);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetUniformBlockCount(), 2u);
    EXPECT_EQ(p->GetUniformBlock(0)->mName, "Main");
    EXPECT_EQ(p->GetUniformBlock(0)->mBindingPoint, 3);
    EXPECT_EQ(p->GetUniformBlock(0)->mUsage, uint32_t(RUDOGfxBuffer::BUFFER_USAGE_STATIC_DRAW));
    EXPECT_EQ(p->GetUniformBlock(1)->mName, "");  // not a format: nothing declared
    EXPECT_EQ(p->GetUniformBlock(1)->GetFormat(), nullptr);

    // The getter does not create a buffer; only affirm does, and a second affirm returns the first
    // one. The chunk on the next line also sets the global b that later checks use.
    EXPECT_TRUE(Bool("return s:getUniformBuffer(1) == nil"));
    EXPECT_TRUE(Bool("b = s:affirmUniformBuffer(1) return b ~= nil and s:affirmUniformBuffer(1) == b"));
    EXPECT_TRUE(Bool("return s:getUniformBuffer(1) == b"));
    EXPECT_TRUE(Bool("return b:getFormat() == f"));
    EXPECT_TRUE(Bool("return s:affirmUniformBuffer(2) == nil"));  // a block without a format
    // Index 0 means the shader's own values in setUniform, so it has no buffer slot.
    EXPECT_TRUE(Bool("return s:affirmUniformBuffer(0) == nil and s:getUniformBuffer(0) == nil"));

    lua_getglobal(L, "s");
    RUDOShader* s = RUDOLuaState(L).GetLuaObject<RUDOShader>(-1, false);
    lua_pop(L, 1);
    ASSERT_NE(s, nullptr);
    // Buffer slots count from 1 in C++ too, because 0 is taken by the own values: slot 1 belongs
    // to GetUniformBlock(0).
    RUDOShaderUniformBuffer* b = s->GetUniformBuffer(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetUsage(), uint32_t(RUDOGfxBuffer::BUFFER_USAGE_STATIC_DRAW));
    // 16 bytes for the vec4 plus 4 for the float make 20, rounded up to 32.
    EXPECT_EQ(b->GetLength(), 32u);  // vec4 then a float, padded to 16 by the STD140 default
    EXPECT_FALSE(s->IsDirty());
    // With block 1 as first argument the values go into that block's buffer, and the shader
    // reports dirty through it.
    ASSERT_EQ(Run("s:setUniform(1, 1, 0.5, 0.25, 2, 4)  s:setUniform(1, 2, 7)"), 0);
    EXPECT_TRUE(b->IsDirty());
    EXPECT_TRUE(s->IsDirty());
    // The float sits at byte 16, right behind the vec4, so five consecutive floats cover both
    // uniforms without the padding.
    float values[5];
    std::memcpy(values, b->GetBuffer(), sizeof values);
    const float want[5] = {0.5f, 0.25f, 2.0f, 4.0f, 7.0f};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(values[i], want[i]) << i;
    b->SetDirty(false);
    // Clearing the buffer's flag alone is enough, so the shader keeps no separate flag that would
    // stay set here.
    EXPECT_FALSE(s->IsDirty());
    ASSERT_EQ(Run("b:setUniform(2, 9)"), 0);  // through the buffer itself
    EXPECT_TRUE(s->IsDirty());
    std::memcpy(values, b->GetBuffer(), sizeof values);
    EXPECT_EQ(values[4], 9.0f);

    // Slot 3 stored by hand leaves slot 2 empty; dirtiness skips it.
    b->SetDirty(false);
    // The program has only two blocks, yet slot 3 is accepted. The new buffer has a format but no
    // values written, so it does not make the shader dirty either.
    ASSERT_EQ(Run("c = RUDOShaderUniformBuffer.new() c:setFormat(f) s:setUniformBuffer(3, c)"), 0);
    EXPECT_TRUE(Bool("return s:getUniformBuffer(3) == c and s:getUniformBuffer(2) == nil"));
    EXPECT_FALSE(s->IsDirty());
    EXPECT_EQ(s->GetUniformBuffer(3)->GetLength(), 32u);
    // Storing nil empties a slot, and storing to index 0 must pass without a script error.
    ASSERT_EQ(Run("s:setUniformBuffer(3, nil) s:setUniformBuffer(0, c)"), 0);
    EXPECT_TRUE(Bool("return s:getUniformBuffer(3) == nil"));
}

// A shader argument: a built-in id or a shader; nothing else.
TEST_F(ShaderBufferFaceTest, ShaderArgumentsByIdOrObject) {
    RUDOShaderMgr* mgr = RUDOShaderMgr::Affirm();
    RUDOLuaState state(L);
    lua_pushnumber(L, RUDOShaderMgr::FONT_SHADER);
    EXPECT_EQ(state.GetShader(-1), mgr->GetShader(RUDOShaderMgr::FONT_SHADER));
    lua_pop(L, 1);
    // Ids above the built-in range and a negative one must give null rather than index outside the
    // table.
    for (double bad : {42.0, 9.0, -1.0}) {
        lua_pushnumber(L, bad);
        EXPECT_EQ(state.GetShader(-1), nullptr) << bad;
        lua_pop(L, 1);
    }
    lua_getglobal(L, "s");
    RUDOShader* s = state.GetLuaObject<RUDOShader>(-1, false);
    // Checked first, because two null pointers would satisfy the next comparison.
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(state.GetShader(-1), s);
    lua_pop(L, 1);
    lua_getglobal(L, "p");  // another class: null
    EXPECT_EQ(state.GetShader(-1), nullptr);
    lua_pop(L, 1);
    // Lua's own lua_isnumber accepts numeric strings, so this holds only if the argument's actual
    // type is tested: "3" is not taken as id 3.
    lua_pushstring(L, "3");
    EXPECT_EQ(state.GetShader(-1), nullptr);
    lua_pop(L, 1);
}

}  // namespace
