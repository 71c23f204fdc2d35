// The processing methods as scripts call them, one table of cases: each runs
// a chunk on a random image `a` (a fresh copy of it from copy()) and leaves
// the result in `r`; numpy/scipy compute the same operation from the input
// bytes. Also the image and blend-function readers of other script faces.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "jb-stream/JBFileStream.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageModule.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "testing/JBTestSupport.h"

namespace {

class ImageLuaTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDOImageInitContext();
        RUDOImage image;
        image.Init(8, 6, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
        auto* p = static_cast<uint8_t*>(image.GetBitmapMutable());
        uint32_t s = 7;
        for (size_t i = 0; i < image.GetBitmapSize(); ++i) {
            s = s * 1664525u + 1013904223u;
            p[i] = uint8_t(s >> 24);
        }
        input.assign(p, p + image.GetBitmapSize());
        png = dir.file("in.png");
        JBFileStream file;
        ASSERT_TRUE(file.Open(png.c_str(), JBFileStream::READ_WRITE_NEW));
        ASSERT_TRUE(image.Write(file, "png"));
        file.Close();
        std::string code = "a = RUDOImage.new() a:load('" + png +
                           "')\n"
                           "function copy() local c = RUDOImage.new() c:load(a) return c end";
        ASSERT_EQ(Run(code.c_str()), 0);
    }
    std::vector<uint8_t> input;
    std::string png;
};

struct LuaCase {
    const char* name;
    const char* lua;    // leaves the result image in r
    int rw, rh;         // its expected size
    const char* numpy;  // e from f (h x w x 4, 0..1) or a (uint8)
    int tolerance;      // in byte steps (float against double truncation)
};

TEST_F(ImageLuaTest, ProcessingMethodsMatchNumpy) {
    JBTEST_REQUIRE_PYTHON("numpy scipy");
    const LuaCase cases[] = {
        {"box blur, edges repeated", "r = a:convolve({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}})", 8, 6,
         "e=pack(each(lambda c: nd.correlate(c,np.ones((3,3))/9,mode='nearest')))", 1},
        {"2-D kernel, not flipped", "r = a:convolve({{0, 0, 0}, {0, 0, 1}, {0, 0, 0}}, false)", 8, 6,
         "e=a[:,np.r_[1:w,w-1]]", 0},
        {"1-D horizontal, off-centre kernel", "r = a:convolve1D({1, 2, 3})", 8, 6,
         "e=pack(each(lambda c: nd.correlate1d(c,np.array([1,2,3])/6,axis=1,mode='nearest')))", 1},
        {"1-D vertical", "r = a:convolve1D({1, 2, 3}, false)", 8, 6,
         "e=pack(each(lambda c: nd.correlate1d(c,np.array([1,2,3])/6,axis=0,mode='nearest')))", 1},
        {"separable flat table through bytes",
         "r = a:convolve(RUDOImage.calculateGaussianKernel(2))", 8, 6,
         "x=np.arange(5)-2.0; k=2*np.exp(-x*x/(2*(2/3)**2)); k=k/k.sum()\n"
         "t=pack(each(lambda c: nd.correlate1d(c,k,axis=1,mode='nearest')))/255.0\n"
         "e=pack(np.stack([nd.correlate1d(t[:,:,c],k,axis=0,mode='nearest') for c in range(4)],axis=2))",
         1},
        {"identity kernel", "r = a:convolve1D({1})", 8, 6, "e=a", 0},
        {"resize halves by 2x2 box means", "r = a:resize(4, 3)", 4, 3,
         "e=np.floor(a.astype(float).reshape(3,2,4,2,4).mean(axis=(1,3))+1e-9)", 1},
        {"resize nearest", "r = a:resize(4, 3, RUDOImage.FILTER_NEAREST)", 4, 3, "e=a[::2,::2]", 0},
        {"resize up doubles the size", "r = a:resize(16, 12, RUDOImage.FILTER_NEAREST)", 16, 12,
         "e=np.repeat(np.repeat(a,2,axis=0),2,axis=1)", 0},
        {"mirror copy", "r = copy() r:copyRect(a, 8, 0, 0, 6, 0, 0)", 8, 6, "e=a[:,::-1]", 0},
        {"gamma 2", "r = copy() r:gammaCorrection(2)", 8, 6,
         "e=a.copy(); e[:,:,:3]=np.trunc(np.sqrt(f[:,:,:3])*255)", 1},
        {"desaturate", "r = copy() r:desaturate()", 8, 6,
         "l=np.trunc((f[:,:,0]*0.2126+f[:,:,1]*0.7152+f[:,:,2]*0.0722)*255)\n"
         "e=np.dstack([l,l,l,a[:,:,3]])",
         1},
        {"half desaturate", "r = copy() r:convertToGrayScale(0.3, 0.6, 0.1, 0.5)", 8, 6,
         "l=f[:,:,0]*0.3+f[:,:,1]*0.6+f[:,:,2]*0.1\n"
         "e=np.dstack([np.trunc((f[:,:,c]*0.5+l*0.5)*255) for c in range(3)]+[a[:,:,3]])",
         1},
        {"mix swaps red and blue", "r = copy() r:mix(0,0,1,0, 0,1,0,0, 1,0,0,0, 0,0,0,1)", 8, 6,
         "e=a[:,:,[2,1,0,3]]", 0},
        // Row r of the numbers makes channel r: red becomes half red and
        // half green, blue a quarter red and three quarters blue.
        {"mix reads its rows", "r = copy() r:mix(0.5,0.5,0,0, 0,1,0,0, 0.25,0,0.75,0, 0,0,0,1)", 8, 6,
         "M=np.array([[0.5,0.5,0,0],[0,1,0,0],[0.25,0,0.75,0],[0,0,0,1]])\n"
         "e=pack(np.einsum('rc,yxc->yxr',M,f))",
         1},
        {"threshold", "r = copy() r:simpleThreshold(0.5, 0.25, 0.75, 0.5)", 8, 6,
         "e=np.where(a>np.array([127,63,191,127]),255,0)", 0},
        {"fill rectangle paints its last column", "r = copy() r:fillRect(1, 1, 3, 3, 1, 1, 1, 1)", 8, 6,
         "e=a.copy(); e[1:3,1:4]=255", 0},
        {"fill rectangle with 0 clears", "r = copy() r:fillRect(1, 1, 3, 3)", 8, 6, "e=a.copy(); e[1:3,1:3]=0",
         0},
        {"hard-edged distance field",
         "r = RUDOImage.new() r:init(8, 6) r:fillRect(2, 1, 5, 4, 1, 1, 1, 1) r:generateSDF(0, 0, 7, 5)", 8, 6,
         "m=np.zeros((h,w),bool); m[1:4,2:6]=True\n"
         "d=np.trunc(nd.distance_transform_edt(m))-np.trunc(nd.distance_transform_edt(~m))\n"
         "e=np.dstack([np.zeros((h,w,3)),np.trunc(np.clip((d+30)/60,0,1)*255)])",
         1},
        {"anti-aliased distance field, along the axes",
         "r = RUDOImage.new() r:init(8, 6) r:fillRect(2, 1, 5, 4, 1, 1, 1, 1) r:generateSDFAA(0, 0, 8, 6, 4)", 8,
         6,
         "m=np.zeros((h,w),bool); m[1:4,2:6]=True\n"
         "d=np.where(m,-(nd.distance_transform_edt(m)-0.5),nd.distance_transform_edt(~m)-0.5)\n"
         "e=np.dstack([np.zeros((h,w,3)),np.trunc(np.clip(0.5*(1-d/4),0,1)*255)])\n"
         // Past the corners the field measures to the nearest edge line, not
         // to pixel centres: compare only the pixels level with the square.
         "keep=np.zeros((h,w),bool); keep[1:4,:]=True; keep[:,2:6]=True\n"
         "e=np.where(keep[:,:,None],e,r)",
         1},
    };
    // Every case's result is written first, then one Python process checks
    // them all (one numpy start instead of one per case), printing one line
    // per case: the largest difference in byte steps, or the error.
    jbtest::TempDir tmp;
    std::string in = tmp.file("in.raw");
    ASSERT_TRUE(jbtest::WriteFileBytes(in, input));
    std::string code =
        "import sys,numpy as np,scipy.ndimage as nd\n"
        "w,h=8,6\n"
        "a=np.frombuffer(open(sys.argv[1],'rb').read(),np.uint8).reshape(h,w,4)\n"
        "f=a.astype(np.float64)/255\n"
        "def each(fn): return np.stack([fn(f[:,:,c]) for c in range(4)],axis=2)\n"
        "def pack(x): return np.trunc(np.clip(x,0,1)*255).astype(int)\n"
        "cases=[]\n";
    std::vector<std::string> args = {in};
    for (const LuaCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Run(c.lua), 0);
        EXPECT_EQ(Number("local w, h = r:getSize() return w * 1000 + h"), c.rw * 1000 + c.rh);
        std::string bytes = String("return r:getData()");
        ASSERT_EQ(bytes.size(), size_t(c.rw) * c.rh * 4);
        std::string out = tmp.file("out" + std::to_string(args.size()) + ".raw");
        ASSERT_TRUE(jbtest::WriteFileBytes(out, std::vector<uint8_t>(bytes.begin(), bytes.end())));
        args.push_back(out);
        // The case's lines become the body of a function of r.
        std::string body = "    ";
        for (const char* q = c.numpy; *q; ++q) body += *q == '\n' ? std::string("\n    ") : std::string(1, *q);
        code += "def case(r):\n" + body + "\n    return e\n" + "cases.append((case," + std::to_string(c.rw) + "," +
                std::to_string(c.rh) + "))\n";
    }
    code +=
        "for i,(fn,rw,rh) in enumerate(cases):\n"
        "    try:\n"
        "        r=np.frombuffer(open(sys.argv[2+i],'rb').read(),np.uint8).reshape(rh,rw,4).astype(int)\n"
        "        print(int(np.abs(np.asarray(fn(r)).astype(int)-r).max()))\n"
        "    except Exception as x:\n"
        "        print('error: %r' % x)\n";
    std::string text;
    ASSERT_EQ(jbtest::RunPythonCode(code, args, &text), 0) << text;
    std::istringstream lines(text);
    for (const LuaCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << text;
        ASSERT_FALSE(line.empty() || line.compare(0, 6, "error:") == 0) << line;
        EXPECT_LE(std::stoi(line), c.tolerance) << line;
    }
}

TEST_F(ImageLuaTest, AffirmImageAndBlendArguments) {
    RUDOLuaState state(L);
    lua_getglobal(L, "a");
    RUDOImage* a = RUDOImage::AffirmImage(state, -1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(RUDOImage::AffirmImage(state, -1), a);  // the same object, unchanged
    lua_pop(L, 1);
    lua_pushstring(L, png.c_str());
    RUDOImage* loaded = RUDOImage::AffirmImage(state, -1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, a);
    EXPECT_EQ(loaded->GetWidth(), 8u);
    EXPECT_EQ(loaded->GetColor(3, 2), a->GetColor(3, 2));
    delete loaded;
    lua_pop(L, 1);
    // A missing file, a file that is no image, a number: null.
    std::string junk = dir.file("junk.png");
    ASSERT_TRUE(jbtest::WriteFileBytes(junk, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (const std::string& s : {dir.file("missing.png"), junk}) {
        lua_pushstring(L, s.c_str());
        EXPECT_EQ(RUDOImage::AffirmImage(state, -1), nullptr) << s;
        lua_pop(L, 1);
    }
    lua_pushnumber(L, 3);
    EXPECT_EQ(RUDOImage::AffirmImage(state, -1), nullptr);
    lua_pop(L, 1);

    // Equation, source factor, destination factor; missing ones defaulted.
    struct {
        std::vector<int> args;
        int eq, src, dst;
    } blends[] = {
        {{}, JBColorBlendFunc::EQ_NONE, JBColorBlendFunc::FACTOR_ZERO, JBColorBlendFunc::FACTOR_ZERO},
        {{JBColorBlendFunc::EQ_ADD}, JBColorBlendFunc::EQ_ADD, JBColorBlendFunc::FACTOR_ZERO,
         JBColorBlendFunc::FACTOR_ZERO},
        {{JBColorBlendFunc::EQ_SUB, JBColorBlendFunc::FACTOR_ONE, JBColorBlendFunc::FACTOR_DST_ALPHA},
         JBColorBlendFunc::EQ_SUB, JBColorBlendFunc::FACTOR_ONE, JBColorBlendFunc::FACTOR_DST_ALPHA},
    };
    for (const auto& b : blends) {
        lua_settop(L, 0);
        lua_pushnil(L);  // the arguments start at 2
        for (int v : b.args) lua_pushnumber(L, v);
        JBColorBlendFunc f;
        JBColorBlendFuncInitFromLua(f, state, 2);
        EXPECT_EQ(f.mEquation, b.eq) << b.args.size();
        EXPECT_EQ(f.mSourceFactor, b.src) << b.args.size();
        EXPECT_EQ(f.mDestFactor, b.dst) << b.args.size();
    }
    lua_settop(L, 0);
}

}  // namespace
