// The studio helper's functions as scripts call them: the math and colour
// cases with their expected values worked out by hand, distances, the log
// line, HMG writes read back by an independent Python reader, and argument
// checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "kesp-game/KESPHelper.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOTransform.h"

namespace {

class HelperFaceTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDORegisterLuaClasses<KESPHelper, RUDOAction, RUDOColor, RUDODataBuffer, RUDOImage, RUDOLogMgr, RUDONode,
                               RUDOTransform>();
    }
};

struct NumberCase {
    // Script text without its "return", which the loop adds. It may yield several values:
    // select(2, ...) on a colour gives green, blue and alpha, and the expected number is the first
    // of them.
    const char* expr;
    double expected;
};

TEST_F(HelperFaceTest, MathAndColourFunctions) {
    // Some rows worked through: 540 wraps to 540 - 720 = -180, since 180 itself is outside the
    // range. In '#F8g0' the letter g is no hex digit, so blue is 0 while red keeps 15 / 15 = 1.
    // Without the leading '#' even a given alpha of 0.5 comes back as 0.
    const NumberCase cases[] = {
        // hexColor: two-digit pairs over 255, single digits over 15.
        {"select(2, KESPHelper.hexColor('#FF8000'))", 128.0 / 255.0},
        {"select(4, KESPHelper.hexColor('#FF8000'))", 1.0},
        {"select(2, KESPHelper.hexColor('#F80'))", 8.0 / 15.0},
        {"select(4, KESPHelper.hexColor('#FF800080'))", 128.0 / 255.0},
        {"select(4, KESPHelper.hexColor('#FF8000', 0.5))", 0.5},
        {"select(4, KESPHelper.hexColor('FF8000', 0.5))", 0.0},
        {"select(4, KESPHelper.hexColor('#'))", 1.0},
        {"select(1, KESPHelper.hexColor('#F8g0'))", 1.0},
        {"select(3, KESPHelper.hexColor('#F8g0'))", 0.0},
        {"KESPHelper.hexColor()", 0.0},
        // wrapDir into [-180, 180).
        {"KESPHelper.wrapDir(190)", -170},
        {"KESPHelper.wrapDir(-180)", -180},
        {"KESPHelper.wrapDir(180)", -180},
        {"KESPHelper.wrapDir(540)", -180},
        {"KESPHelper.wrapDir(-190)", 170},
        // wave at t = 2.5: sin(0.25 * 2pi) = 1, so the high value.
        {"KESPHelper.wave(1, 0, 10, 0, 0, 2.5)", 10},
        {"KESPHelper.wave(1, 0, 10, 0, 0, 0)", 5},
        {"KESPHelper.clamp(5, 0, 3)", 3},
        {"KESPHelper.clamp(-1, 0, 3)", 0},
        {"KESPHelper.length(3, 4)", 5},
        {"KESPHelper.length(1, 2, 2)", 3},
        {"KESPHelper.length(3, 4, nil)", 5},
        {"KESPHelper:length(3, 4)", 5},
        {"KESPHelper.lerp(2, 6, 0.25)", 3},
        {"select(1, KESPHelper.normalize(3, 4))", 0.6},
        {"select(2, KESPHelper.normalize(0, 0))", 0},
        {"KESPHelper.sind(90)", 1},
        {"KESPHelper.cosd(180)", -1},
        {"KESPHelper.interpolate(0, 10, 0.5, 7)", 5},
        {"KESPHelper.interpolate(0, 10, 0)", 0},
        {"KESPHelper.interpolate(0, 10, 1)", 10},
    };
    for (const NumberCase& c : cases) {
        const std::string code = std::string("return ") + c.expr;
        // The tolerance is tight enough to tell the divisors apart: 128 / 256 = 0.5 would miss 128
        // / 255 = 0.50196 by about 0.002, a hundred times what is allowed.
        EXPECT_NEAR(Number(code.c_str()), c.expected, 2e-5) << c.expr;
    }
    // The sizes given to tablenew must not show as elements: after one write to t[1] the length is
    // 1, not 8.
    EXPECT_TRUE(Bool("local t = KESPHelper.tablenew(8, 4) t[1] = 1 t.x = 2 return type(t) == 'table' and #t == 1"));
    // A number where the letters want one, and objects of the right classes.
    EXPECT_TRUE(Bool("return select('#', KESPHelper.hexColor('#123')) == 4"));
}

TEST_F(HelperFaceTest, ColourArithmeticOnColourNodes) {
    // The nodes and results are globals so that the later chunks can read them. The sums are 0.8 +
    // 0.5 = 1.3 for red, 0.5 + 0.5 = 1 for green and 0.2 - 0.5 = -0.3 for blue.
    ASSERT_EQ(Run("a = RUDOColor.new() a:setColor(0.8, 0.5, 0.2, 0.7)\n"
                  "b = RUDOColor.new() b:setColor(0.5, 0.5, -0.5, 0.1)\n"
                  "KESPHelper.addColor(a, b, 1)\n"
                  "ar, ag, ab, aa = a:getColor()\n"
                  "c = RUDOColor.new() c:setColor(0, 0, 0, 0)\n"
                  "d = RUDOColor.new() d:setColor(1, 0.5, 0.25, 1)\n"
                  "KESPHelper.mixColor(c, d, 0.5)\n"
                  "cr, cg, cb, ca = c:getColor()"),
              0);
    // Red and green capped at 1, blue with no lower bound, alpha untouched.
    EXPECT_NEAR(Number("return ar"), 1.0, 1e-6);
    // Green reaches 1 exactly by its sum, so red is the channel that shows the cap at work.
    EXPECT_NEAR(Number("return ag"), 1.0, 1e-6);
    EXPECT_NEAR(Number("return ab"), -0.3, 1e-6);
    EXPECT_NEAR(Number("return aa"), 0.7, 1e-6);
    // Linear (the default mode) halfway.
    EXPECT_NEAR(Number("return cr"), 0.5, 1e-6);
    // Halfway from 0 to 0.25.
    EXPECT_NEAR(Number("return cb"), 0.125, 1e-6);
    EXPECT_NEAR(Number("return ca"), 0.5, 1e-6);
    // A non-number t fails the letters: nothing changes.
    BeginCapture();
    // Both bad calls run in one chunk, so the second is reached only if the first raises no script
    // error.
    EXPECT_EQ(Run("KESPHelper.addColor(a, b, 'x') KESPHelper.addColor(a, RUDOTransform.new(), 1)"), 0);
    EXPECT_NE(EndCapture(), "");
    // One more successful addition would have taken blue to -0.3 - 0.5 = -0.8. The extra
    // parentheses cut the results of select to one value.
    EXPECT_NEAR(Number("return (select(3, a:getColor()))"), -0.3, 1e-6);
}

TEST_F(HelperFaceTest, DistancesBetweenTransforms) {
    // Node b inherits from p, which stands at x = 100, so its own location (0, 4) and its world
    // position (100, 4) differ. Node a has no parent, and both of its positions are (3, 0).
    ASSERT_EQ(Run("p = RUDOTransform.new() p:setLoc(100, 0, 0)\n"
                  "a = RUDOTransform.new() a:setLoc(3, 0, 0)\n"
                  "b = RUDOTransform.new() b:setLoc(0, 4, 0) b:setAttrLink(RUDOTransform.INHERIT_TRANSFORM, p, "
                  "RUDOTransform.TRANSFORM_TRAIT)"),
              0);
    // Location fields: 5 apart; world positions: (3, 0) and (100, 4).
    EXPECT_NEAR(Number("return KESPHelper.distanceBetweenTransform(a, b)"), 5.0, 1e-6);
    // The world distance is the root of 97 * 97 + 4 * 4 = 9425, about 97.08. A result of 5 would
    // mean that the parent was left out.
    EXPECT_NEAR(Number("return KESPHelper.worldDistanceBetweenTransform(a, b)"), std::sqrt(97.0 * 97.0 + 16.0), 1e-4);
}

TEST_F(HelperFaceTest, BlockActionMakesTheFirstWaitOnTheSecond) {
    ASSERT_EQ(Run("x = RUDOAction.new() y = RUDOAction.new() KESPHelper.blockAction(x, y)"), 0);
    // The object is read from the Lua stack and popped again. The global x still refers to it, so
    // the pointer stays good for the check below.
    lua_getglobal(L, "x");
    RUDOLuaState state(L);
    RUDOAction* x = state.GetLuaObject<RUDOAction>(-1, false);
    lua_pop(L, 1);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->IsBlocked());
}

TEST_F(HelperFaceTest, LogLinesCarryTheirTag) {
    BeginCapture();
    ASSERT_EQ(Run("KESPHelper.log('hello') KESPHelper.log(3, 'net', 'lost')"), 0);
    // With one argument the tag is RUDO. With three, the second is the tag and the leading number
    // does not show in the line. Comparing the whole capture also rules out further output.
    EXPECT_EQ(EndCapture(), "[RUDO]\thello\n[net]\tlost\n");
}

// Decodes an HMG file (magic, filler, total size, sizes, LZ4 block) and
// prints its size and pixels in hex.
const char kHmgDump[] =
    "import struct,sys,lz4.block\n"
    "d=open(sys.argv[1],'rb').read()\n"
    "assert d[:3]==b'PGF'; p=d[3]; assert struct.unpack('<I',d[4:8])[0]==len(d)\n"
    "c,w,h=struct.unpack('<iii',d[8+p:20+p]); q=d[22+p]\n"
    "px=lz4.block.decompress(d[24+p+q:24+p+q+c],uncompressed_size=w*h*4)\n"
    "print(w,h,px.hex())\n";

TEST_F(HelperFaceTest, WriteHMGToAFileAndADataBuffer) {
    JBTEST_REQUIRE_PYTHON("lz4");
    // A 3 x 2 RGB image: written as RGBA with alpha 255.
    RUDOImage* image = new RUDOImage;
    ASSERT_TRUE(image->Init(3, 2, JBColorFormat::RGB_888, RUDOImage::PIXEL_FMT_TRUECOLOR));
    // Each word holds alpha, blue, green and red from the high byte down: 0xFF804020 is red 20,
    // green 40, blue 80, and the reader prints it as 204080ff.
    const uint32_t colors[6] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF804020u, 0xFF000000u, 0xFFFFFFFFu};
    // Row by row: index 4 goes to column 4 % 3 = 1, row 4 / 3 = 1.
    for (uint32_t i = 0; i < 6; ++i) image->SetColor(i % 3, i / 3, colors[i]);
    {
        RUDOLuaState state(L);
        image->PushLuaUserdata(state);
        lua_setglobal(L, "img");
    }
    const std::string file = dir.file("out.hmg");
    // The path is pasted into a single-quoted Lua string, so the folder name must hold no quote
    // and no backslash.
    const std::string code = "return KESPHelper.writeHMG(img, '" + file + "')";
    EXPECT_EQ(Number(code.c_str()), 0);
    ASSERT_EQ(Run("buf = RUDODataBuffer.new() code = KESPHelper.writeHMG(img, buf)\n"
                  "bytes = buf:getString()"),
              0);
    EXPECT_EQ(Number("return code"), 0);
    // The bytes from the data buffer are saved to a file as well, so that one reader can decode
    // both kinds of output.
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("buf.hmg"), String("return bytes")));

    const std::string expected = "3 2 ff0000ff00ff00ff0000ffff204080ff000000ffffffffff\n";
    for (const std::string& path : {file, dir.file("buf.hmg")}) {
        std::string out;
        ASSERT_EQ(jbtest::RunPythonCode(kHmgDump, {path}, &out), 0) << out;
        EXPECT_EQ(out, expected) << path;
    }
    // No file can be made there; not an image: no result; no target: none.
    EXPECT_EQ(Number("return KESPHelper.writeHMG(img, '/nonexistent-dir/x.hmg')"), 21);
    // A wrong image or target gives no value at all, where a file that cannot be made gives a
    // code. A script must tell these two apart.
    EXPECT_TRUE(Bool("return select('#', KESPHelper.writeHMG(RUDOColor.new(), 'x.hmg')) == 0"));
    EXPECT_TRUE(Bool("return select('#', KESPHelper.writeHMG(img, {})) == 0"));
}

TEST_F(HelperFaceTest, AppDataFoldersFollowTheDataFolders) {
    setenv("XDG_DATA_HOME", "/tmp/user-data", 1);
    // With several folders in the list, the first one is the answer.
    setenv("XDG_DATA_DIRS", "/opt/share:/usr/share", 1);
    EXPECT_EQ(String("return KESPHelper.getWindowsAppDir()"), "/tmp/user-data");
    EXPECT_EQ(String("return KESPHelper.getWindowsAppDir(true)"), "/opt/share");
    // Both variables go away again so that the last check sees the default and later tests in this
    // process do not see these paths. The checks above do not stop the test, so this line is
    // reached even when one of them fails.
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(KESPHelper::AppDataDir(true), "/usr/local/share");
}

}  // namespace
