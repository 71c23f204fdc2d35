// Uniform formats (layout tables, the script face) and uniform values: the
// handle's conversions, array items, values read from Lua, the dirty flag
// and the upload of a value block to the recording interface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "GfxStateTestSupport.h"
#include "jb-math/JBColorVec.h"
#include "jb-math/JBMatrix4x4.h"
#include "rudo-gfx/shaders/RUDOShaderUniformSchema.h"
#include "rudo-lua/object/RUDOLuaFace.h"

using namespace gfxtest;

namespace {

// Checks where uniforms are placed in a value block and which bytes each kind of write changes.
// The format tests build a declaration list with ValuesFormat, lay it out and read the offsets
// back. The value tests hand such a format to a RUDOShaderProgramUniformBuffer, write through
// handles or from the Lua stack, and read the raw memory with FloatAt and IntAt. They don't call
// ComputeLayout themselves, as the offsets are in place once SetFormat has run. The block starts
// out as 0xFF bytes, which is how untouched memory is told from written memory.
struct ValuesDecl {
    uint32_t type, width, count;
};

// Reserves exactly as many slots as there are declarations and leaves ComputeLayout to the caller,
// so a test can still change the format first. Every uniform has the same name because the tests
// address them by index.
JBStrongPtr<RUDOShaderUniformFormat> ValuesFormat(uint32_t layout, const std::vector<ValuesDecl>& decls) {
    JBStrongPtr<RUDOShaderUniformFormat> f(new RUDOShaderUniformFormat());
    f->SetMemoryLayout(layout);
    f->ReserveUniforms(decls.size());
    for (size_t i = 0; i < decls.size(); ++i) f->DeclareUniform(i, "u", decls[i].type, decls[i].width, decls[i].count);
    return f;
}

// The offsets come in declaration order and mean something only once the format has been laid out.
std::vector<uint64_t> ValuesOffsets(RUDOShaderUniformFormat& f) {
    std::vector<uint64_t> out;
    for (uint64_t i = 0; i < f.GetUniformCount(); ++i) out.push_back(f.GetUniform(i)->mOffset);
    return out;
}

// The offset counts bytes from the start of the block and is not checked, so byte + 4 must stay
// within GetMemorySize(). Copying avoids reading the byte memory through a float pointer.
float FloatAt(const RUDOShaderProgramUniformBuffer& b, uint64_t byte) {
    float x;
    std::memcpy(&x, b.GetMemory() + byte, 4);
    return x;
}
// Also used on float slots that should be untouched: four 0xFF bytes read as -1 here, whereas as a
// float they are a NaN, which compares equal to nothing.
int32_t IntAt(const RUDOShaderProgramUniformBuffer& b, uint64_t byte) {
    int32_t x;
    std::memcpy(&x, b.GetMemory() + byte, 4);
    return x;
}

constexpr uint32_t kStd140 = RUDOShaderUniformFormat::MEMORY_LAYOUT_STD140;
constexpr uint32_t kPacked = RUDOShaderUniformFormat::MEMORY_LAYOUT_PACKED;
constexpr uint32_t F = RUDOShaderUniform::UNIFORM_TYPE_FLOAT;
constexpr uint32_t I = RUDOShaderUniform::UNIFORM_TYPE_INT;

// The std140 rows are those the driver reports (see the GL layout test);
// the packed rows are each declaration right after the one before.
TEST(UniformFormatTest, LayoutTables) {
    struct Case {
        const char* label;
        uint32_t layout;
        std::vector<ValuesDecl> decls;
        std::vector<uint64_t> offsets;
        uint64_t total;
    };
    // Totals are rounded up to 16 bytes: the packed mat4, vec2 and int end at 76 and give 80. In
    // std140 each item of float[3] takes 16 bytes, so the next float is at 48, ends at 52 and
    // gives 64. The vec4 with count 0 takes no room but still moves the position from 4 to 16,
    // where the float after it lands too.
    const std::vector<Case> cases = {
        {"empty", kStd140, {}, {}, 0},
        {"std140 float, vec3", kStd140, {{F, 1, 1}, {F, 3, 1}}, {0, 16}, 32},
        {"packed float, vec3", kPacked, {{F, 1, 1}, {F, 3, 1}}, {0, 4}, 16},
        {"shared lays out as packed",
         RUDOShaderUniformFormat::MEMORY_LAYOUT_SHARED,
         {{F, 1, 1}, {F, 3, 1}},
         {0, 4},
         16},
        {"unknown value lays out as packed", 0, {{F, 1, 1}, {F, 3, 1}}, {0, 4}, 16},
        {"std140 float[3], float", kStd140, {{F, 1, 3}, {F, 1, 1}}, {0, 48}, 64},
        {"std140 float, float", kStd140, {{F, 1, 1}, {F, 1, 1}}, {0, 4}, 16},
        {"std140 mat3, float", kStd140, {{F, 9, 1}, {F, 1, 1}}, {0, 48}, 64},
        {"packed mat3, float", kPacked, {{F, 9, 1}, {F, 1, 1}}, {0, 36}, 48},
        {"std140 float, vec4", kStd140, {{F, 1, 1}, {F, 4, 1}}, {0, 16}, 32},
        {"std140 vec3, float", kStd140, {{F, 3, 1}, {F, 1, 1}}, {0, 12}, 16},
        {"std140 count 0 still aligned", kStd140, {{F, 1, 1}, {F, 4, 0}, {F, 1, 1}}, {0, 16, 16}, 32},
        {"packed mat4, vec2, int", kPacked, {{F, 16, 1}, {F, 2, 1}, {I, 1, 1}}, {0, 64, 72}, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        JBStrongPtr<RUDOShaderUniformFormat> f = ValuesFormat(c.layout, c.decls);
        f->ComputeLayout();
        EXPECT_EQ(ValuesOffsets(*f), c.offsets);
        EXPECT_EQ(f->GetTotalSize(), c.total);
    }
    JBStrongPtr<RUDOShaderUniformFormat> one = ValuesFormat(kStd140, {{F, 1, 1}});
    JBStrongPtr<RUDOShaderUniformFormat> three = ValuesFormat(kStd140, {{F, 1, 3}});
    one->ComputeLayout();
    three->ComputeLayout();
    // A lone float keeps a row of 4 bytes, while the same float as an array item is widened to 16,
    // hence 3 * 16 = 48 for the whole array.
    EXPECT_EQ(one->GetUniform(0)->mRowSize, 4u);
    EXPECT_EQ(three->GetUniform(0)->mRowSize, 16u);
    EXPECT_EQ(three->GetUniform(0)->GetSize(), 48u);
}

TEST(UniformFormatTest, LaidOutOnceAndIndicesOutOfRangeIgnored) {
    JBStrongPtr<RUDOShaderUniformFormat> f = ValuesFormat(kStd140, {{F, 1, 1}, {F, 4, 1}, {F, 1, 1}});
    f->DeclareUniform(3, "past", F, 4, 1);  // beyond the reserved count
    EXPECT_EQ(f->GetUniform(3), nullptr);
    EXPECT_EQ(f->GetUniform(0)->mName, "u");
    f->ComputeLayout();
    EXPECT_EQ(ValuesOffsets(*f), (std::vector<uint64_t>{0, 16, 32}));
    // Neither the new layout nor the second ComputeLayout moves anything. Had it been computed
    // afresh as packed, the mat4 pair would start at 4 and the last float at 4 + 128 = 132.
    f->SetMemoryLayout(kPacked);
    f->DeclareUniform(1, "again", F, 16, 2);
    f->ComputeLayout();
    // The other declarations keep their offsets; the re-declared one is at 0.
    EXPECT_EQ(ValuesOffsets(*f), (std::vector<uint64_t>{0, 0, 32}));
    EXPECT_EQ(f->GetTotalSize(), 48u);
    f->SetUniformLocation(7, 3);  // ignored
    f->SetUniformLocation(2, 5);
    EXPECT_EQ(f->GetUniform(2)->mLocation, 5);
    EXPECT_FALSE(f->GetUniformHandle(nullptr, 0).IsValid());
    // Only addresses into this array are compared, so its contents don't matter; 48 is the
    // format's total size.
    uint8_t memory[48];
    EXPECT_FALSE(f->GetUniformHandle(memory, 3).IsValid());
    EXPECT_EQ(f->GetUniformHandle(memory, 2).mData, memory + 32);
    // Shrinking keeps the entries that stay.
    f->ReserveUniforms(1);
    EXPECT_EQ(f->GetUniformCount(), 1u);
    EXPECT_EQ(f->GetUniform(0)->mName, "u");
}

using gfxtest::Lines;

class UniformValuesTest : public gfxtest::GfxStateTest {};

TEST_F(UniformValuesTest, ConversionTable) {
    // Packed, these start at bytes 0, 4, 8, 12, 20, 24, 28 and 92 and fill 128 bytes. The literal
    // offsets below rely on that, so a changed declaration shifts the ones after it.
    JBStrongPtr<RUDOShaderUniformFormat> f = ValuesFormat(
        kPacked, {{I, 1, 1}, {I, 1, 1}, {F, 1, 1}, {F, 2, 1}, {F, 1, 1}, {F, 1, 1}, {F, 16, 1}, {F, 9, 1}});
    RUDOShaderProgramUniformBuffer b;
    b.SetFormat(f);
    ASSERT_EQ(b.GetMemorySize(), f->GetTotalSize());
    for (uint64_t i = 0; i < b.GetMemorySize(); ++i) ASSERT_EQ(b.GetMemory()[i], 0xFF);
    // Filling the fresh block with 0xFF doesn't count as a change; the first SetValue does.
    EXPECT_FALSE(b.IsDirty());
    b.GetUniformHandle(0, 0).SetValue(2.7f);
    EXPECT_TRUE(b.IsDirty());
    // Conversion to int cuts towards zero, so -2.7 becomes -2 and not -3.
    b.GetUniformHandle(0, 1).SetValue(-2.7f);
    b.GetUniformHandle(0, 2).SetValue(int32_t(3));
    const float v[4] = {1, 2, 3, 4};
    b.GetUniformHandle(0, 3).SetValue(v);
    JBColorVec c;
    c.Set(1.0f, 0.5f, 0.25f, 0.75f);
    b.GetUniformHandle(0, 4).SetValue(c);
    // The same kind of scalar as the one before, but given a plain float array it takes the first
    // element, 1, where the colour gave its alpha.
    b.GetUniformHandle(0, 5).SetValue(v);
    EXPECT_EQ(IntAt(b, 0), 2);
    EXPECT_EQ(IntAt(b, 4), -2);
    EXPECT_EQ(FloatAt(b, 8), 3.0f);
    EXPECT_EQ(FloatAt(b, 12), 1.0f);
    EXPECT_EQ(FloatAt(b, 16), 2.0f);
    EXPECT_EQ(FloatAt(b, 20), 0.75f);  // a scalar takes the colour's alpha
    EXPECT_EQ(FloatAt(b, 24), 1.0f);
    // A matrix into a vector uniform writes nothing.
    JBMatrix4x4 m;
    m.Ident();
    b.GetUniformHandle(0, 3).SetValue(m);
    EXPECT_EQ(FloatAt(b, 12), 1.0f);
    EXPECT_EQ(FloatAt(b, 16), 2.0f);
    // A 4x4 into a 3x3 takes the upper-left block, column by column.
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
    b.GetUniformHandle(0, 7).SetValue(m);
    // Each source column holds four floats, so the 3x3 columns start at 0, 4 and 8. The fourth
    // float of each (3, 7, 11) and the whole last column are left out.
    const float upperLeft[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    const uint64_t mat3 = f->GetUniform(7)->mOffset;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(FloatAt(b, mat3 + 4 * i), upperLeft[i]) << i;
}

TEST_F(UniformValuesTest, VectorLeavesTheBytesAfterItUntouched) {
    JBStrongPtr<RUDOShaderUniformFormat> f = ValuesFormat(kPacked, {{F, 2, 1}, {F, 1, 1}});
    RUDOShaderProgramUniformBuffer b;
    b.SetFormat(f);
    // Four floats are offered to a vec2: 7 and 8 must not spill into the float that starts at byte
    // 8.
    const float v[4] = {5, 6, 7, 8};
    b.GetUniformHandle(0, 0).SetValue(v);
    EXPECT_EQ(FloatAt(b, 0), 5.0f);
    EXPECT_EQ(FloatAt(b, 4), 6.0f);
    EXPECT_EQ(IntAt(b, 8), -1);  // still 0xFF bytes
}

TEST_F(UniformValuesTest, ArrayItemsAndAttributeIds) {
    JBStrongPtr<RUDOShaderUniformFormat> f = ValuesFormat(kStd140, {{F, 1, 3}});
    RUDOShaderProgramUniformBuffer b;
    b.SetFormat(f);
    // Items of a std140 float array are 16 bytes apart, so item 2 is at 2 * 16 = 32.
    EXPECT_EQ(b.GetUniformHandle(0, 0, 2).mData, b.GetMemory() + 32);
    EXPECT_FALSE(b.GetUniformHandle(0, 0, 3).IsValid());  // item past the count
    EXPECT_FALSE(b.GetUniformHandle(0, 1, 0).IsValid());  // no such uniform
    // The expected number equals (1 << 12) + (2 << 6) + 3.
    EXPECT_EQ(RUDOShaderUniformSchema::GetAttributeID(1, 2, 3), 0x1083u);
    RUDOShaderProgramUniformBuffer none;
    EXPECT_FALSE(none.GetUniformHandle(0, 0, 0).IsValid());  // no format yet
}

TEST_F(UniformValuesTest, ValuesFromLua) {
    // In std140 these start at bytes 0, 64 and 80, the bases used in the checks below.
    JBStrongPtr<RUDOShaderUniformFormat> f = ValuesFormat(kStd140, {{F, 16, 1}, {F, 4, 1}, {F, 9, 1}});
    RUDOShaderProgramUniformBuffer b;
    b.SetFormat(f);
    // The stack is emptied first so that the values begin at index 1 and nothing left over adds to
    // their number, which decides how they are read.
    auto set = [&](uint32_t uniform, const std::vector<double>& values) {
        lua_settop(L, 0);
        for (double x : values) lua_pushnumber(L, x);
        RUDOLuaState state(L);
        b.SetUniformFromLua(state, 1, 0, uniform, 0);
        lua_settop(L, 0);
    };
    std::vector<double> sixteen;
    for (int i = 1; i <= 16; ++i) sixteen.push_back(i);
    set(0, sixteen);
    // Lua gives the matrix row by row and the block keeps it column by column: the second value,
    // 2, lands at float 4, which is byte 16.
    const float columnByColumn[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(FloatAt(b, 4 * i), columnByColumn[i]) << i;
    set(1, {});  // no value: zeros by the vector rule
    // These bytes were 0xFF before, so the zeros show that an empty value list is still written.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(FloatAt(b, 64 + 4 * i), 0.0f);
    set(1, {1, 2});
    EXPECT_EQ(FloatAt(b, 64), 1.0f);
    EXPECT_EQ(FloatAt(b, 68), 2.0f);
    EXPECT_EQ(FloatAt(b, 72), 0.0f);
    set(2, {1, 2, 3, 4, 5, 6, 7, 8, 9});  // row by row into std140 columns
    // Each column takes 16 bytes, three floats and a fourth of padding. The value 4 opens the
    // second row and so goes to byte 84, the second float of the first column. The padding isn't
    // written and still reads as -1.
    const float mat3[12] = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0};
    for (int i = 0; i < 12; ++i) {
        if (i % 4 == 3) EXPECT_EQ(IntAt(b, 80 + 4 * i), -1) << "column padding " << i;
        else EXPECT_EQ(FloatAt(b, 80 + 4 * i), mat3[i]) << i;
    }
    // Five values fit none of the accepted counts, so the call should only log a message and leave
    // the vec4 as the two-value call set it.
    BeginCapture();
    set(1, {9, 9, 9, 9, 9});
    const std::string log = EndCapture();
    EXPECT_NE(log.find("Error setting matrix. Did not recognize number of paramaters (6, 9, 12 or 16)."),
              std::string::npos)
        << log;
    EXPECT_EQ(FloatAt(b, 64), 1.0f);  // unchanged
}

TEST_F(UniformValuesTest, UploadSendsKnownLocationsAndCleans) {
    JBStrongPtr<RUDOShaderUniformFormat> f = ValuesFormat(kStd140, {{F, 4, 1}, {I, 2, 1}, {F, 1, 1}});
    f->SetUniformLocation(0, 3);
    f->SetUniformLocation(1, 4);  // uniform 2 keeps location -1: never sent
    RUDOShaderProgramUniformBuffer b;
    b.SetFormat(f);
    const float v[4] = {1, 0.5f, 0.25f, 2};
    b.GetUniformHandle(0, 0).SetValue(v);
    b.GetUniformHandle(0, 1).SetValue(v);
    // Called without using its result, so that the comparison below is about the lines of the
    // upload alone.
    Take();
    b.UploadUniforms();
    // The first number is the location and the values come last. The int pair was set from 1 and
    // 0.5, so it is sent as 1 and 0.
    EXPECT_EQ(Take(), (Lines{"UniformFloat 3 0 4 1 1 0.5 0.25 2", "UniformInt 4 0 2 1 1 0"}));
    // The flag is cleared for the block as a whole, even though uniform 2 had no location to be
    // sent to.
    EXPECT_FALSE(b.IsDirty());
}

}  // namespace
