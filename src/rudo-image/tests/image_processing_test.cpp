// CPU image content and processing against numpy/scipy: canvas, pad,
// clipped raw copies, scaled copies (2x2 box means, nearest, mirror,
// overlap), mip halving, convolution and Gaussian kernels.
#include <limits>
#include <gtest/gtest.h>

#include <cstdint>

#include "rudo-image/tests/ImageTestSupport.h"

namespace {

// A random RGBA image of a fixed seed.
void RandomImage(RUDOImage& image, uint32_t w, uint32_t h, uint32_t seed) {
    image.Init(w, h, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    auto* p = static_cast<uint8_t*>(image.GetBitmapMutable());
    uint32_t s = seed;
    for (size_t i = 0; i < image.GetBitmapSize(); ++i) {
        s = s * 1664525u + 1013904223u;
        p[i] = uint8_t(s >> 24);
    }
}

std::vector<uint8_t> All(const RUDOImage& image) {
    return imagetest::Rows(image, image.GetWidth(), image.GetHeight(), image.GetPixelDepth() / 8);
}

// Runs numpy code on the input image (array `a`, h x w x 4 uint8) and
// returns the largest absolute difference from the engine's result.
int NumpyDiff(jbtest::TempDir& dir, const RUDOImage& input, const RUDOImage& result, const std::string& expr) {
    std::string in = dir.file("in.raw"), out = dir.file("out.raw");
    EXPECT_TRUE(jbtest::WriteFileBytes(in, All(input)));
    EXPECT_TRUE(jbtest::WriteFileBytes(out, All(result)));
    std::string code =
        "import sys,numpy as np,scipy.ndimage as nd\n"
        "w,h,rw,rh=map(int,sys.argv[3:7])\n"
        "a=np.frombuffer(open(sys.argv[1],'rb').read(),np.uint8).reshape(h,w,4)\n"
        "r=np.frombuffer(open(sys.argv[2],'rb').read(),np.uint8).reshape(rh,rw,4).astype(int)\n"
        "f=a.astype(np.float64)/255\n"
        "def each(fn): return np.stack([fn(f[:,:,c]) for c in range(4)],axis=2)\n"
        "def pack(x): return np.trunc(np.clip(x,0,1)*255).astype(int)\n"
        "e=" +
        expr +
        "\n"
        "print(int(np.abs(e.astype(int)-r).max()))\n";
    std::string text;
    int rc = jbtest::RunPythonCode(code,
                                   {in, out, std::to_string(input.GetWidth()), std::to_string(input.GetHeight()),
                                    std::to_string(result.GetWidth()), std::to_string(result.GetHeight())},
                                   &text);
    EXPECT_EQ(rc, 0) << text;
    return rc == 0 ? std::stoi(text) : 999;
}

JBColorBlendFunc NoBlend() {
    JBColorBlendFunc b;
    b.Init(JBColorBlendFunc::FACTOR_ZERO, JBColorBlendFunc::FACTOR_ZERO, JBColorBlendFunc::EQ_NONE);
    return b;
}

RUDOImage::Rect R(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    RUDOImage::Rect r;
    r.Init(x0, y0, x1, y1);
    return r;
}

// Rects whose sides do not fit an int (a script's INT32_MIN to 0) make no
// canvas, as any side past the largest does; the side just within is still
// measured exactly.
TEST(ImageProcessing, CanvasAndSubImageOfRectsWiderThanAnIntAreRefused) {
    RUDOImage src;
    RandomImage(src, 4, 4, 1);
    const int32_t lo = INT32_MIN, hi = INT32_MAX;
    for (const RUDOImage::Rect& r :
         {R(lo, 0, 0, 0), R(0, lo, 0, 0), R(0, 0, lo, 0), R(lo, lo, hi, hi), R(hi, 0, lo, 4)}) {
        RUDOImage canvas, sub;
        canvas.ResizeCanvas(src, r);
        sub.GetSubImage(src, r);
        EXPECT_EQ(canvas.GetWidth() * canvas.GetHeight(), 0u);
        EXPECT_EQ(sub.GetWidth() * sub.GetHeight(), 0u);
    }
    RUDOImage edge;
    edge.GetSubImage(src, R(0, 0, -2, -3));
    EXPECT_EQ(edge.GetWidth(), 2u);
    EXPECT_EQ(edge.GetHeight(), 3u);
}

TEST(ImageProcessing, CanvasPadAndClippedCopiesMatchNumpy) {
    JBTEST_REQUIRE_PYTHON("numpy scipy");
    jbtest::TempDir dir;
    RUDOImage src;
    RandomImage(src, 4, 4, 1);
    RUDOImage canvas;
    canvas.ResizeCanvas(src, R(-2, -2, 6, 6));
    EXPECT_EQ(canvas.GetWidth(), 8u);
    EXPECT_EQ(NumpyDiff(dir, src, canvas, "np.pad(a,((2,2),(2,2),(0,0)))"), 0);

    RUDOImage odd, padded;
    RandomImage(odd, 5, 3, 2);
    padded.PadToPow2(odd);
    EXPECT_EQ(padded.GetWidth(), 8u);
    EXPECT_EQ(padded.GetHeight(), 4u);
    EXPECT_EQ(NumpyDiff(dir, odd, padded, "np.pad(a,((0,1),(0,3),(0,0)))"), 0);

    // A negative source x copies the visible part, shifted the same at the destination.
    RUDOImage dst;
    dst.Init(6, 6, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    dst.CopyBits(src, -1, 0, 2, 1, 4, 4);
    EXPECT_EQ(NumpyDiff(dir, src, dst, "np.pad(a[0:4,0:3],((1,1),(3,0),(0,0)))[:6,:6]"), 0);
    // A destination reaching past the edge is clipped.
    dst.Init(6, 6, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    dst.CopyBits(src, 0, 0, 4, -2, 4, 4);
    EXPECT_EQ(NumpyDiff(dir, src, dst, "np.pad(a[2:4,0:2],((0,4),(4,0),(0,0)))"), 0);
}

TEST(ImageProcessing, ScaledCopiesMatchNumpy) {
    JBTEST_REQUIRE_PYTHON("numpy scipy");
    jbtest::TempDir dir;
    RUDOImage src;
    RandomImage(src, 8, 8, 3);
    RUDOImage dst;
    dst.Init(4, 4, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    dst.CopyRect(src, R(0, 0, 8, 8), R(0, 0, 4, 4), RUDOImage::FILTER_LINEAR, NoBlend());
    EXPECT_LE(NumpyDiff(dir, src, dst, "np.floor(a.reshape(4,2,4,2,4).astype(float).mean(axis=(1,3)))"), 1);
    dst.CopyRect(src, R(0, 0, 8, 8), R(0, 0, 4, 4), RUDOImage::FILTER_NEAREST, NoBlend());
    EXPECT_EQ(NumpyDiff(dir, src, dst, "a[::2,::2]"), 0);

    // Mirrored source: left-right flip; both rectangles reversed: no flip.
    RUDOImage same;
    same.Init(8, 8, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    same.CopyRect(src, R(8, 0, 0, 8), R(0, 0, 8, 8), RUDOImage::FILTER_NEAREST, NoBlend());
    EXPECT_EQ(NumpyDiff(dir, src, same, "a[:,::-1]"), 0);
    same.CopyRect(src, R(8, 0, 0, 8), R(8, 0, 0, 8), RUDOImage::FILTER_NEAREST, NoBlend());
    EXPECT_EQ(NumpyDiff(dir, src, same, "a"), 0);

    // Additive blending saturates.
    JBColorBlendFunc add;
    add.Init(JBColorBlendFunc::FACTOR_ONE, JBColorBlendFunc::FACTOR_ONE, JBColorBlendFunc::EQ_ADD);
    same.Copy(src);
    same.CopyRect(src, R(0, 0, 8, 8), R(0, 0, 8, 8), RUDOImage::FILTER_NEAREST, add);
    EXPECT_EQ(NumpyDiff(dir, src, same, "np.minimum(a.astype(int)*2,255)"), 0);

    // Enlarging into a clipped destination: the visible part, no division by zero.
    RUDOImage big;
    big.Init(6, 6, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    RUDOImage small;
    RandomImage(small, 4, 4, 5);
    big.CopyRect(small, R(0, 0, 4, 4), R(-4, -4, 4, 4), RUDOImage::FILTER_NEAREST, NoBlend());
    EXPECT_EQ(NumpyDiff(dir, small, big, "np.pad(np.repeat(np.repeat(a,2,0),2,1)[4:8,4:8],((0,2),(0,2),(0,0)))"), 0);
}

TEST(ImageProcessing, OverlappingCopyEqualsCopyFromASeparateImage) {
    RUDOImage a, b, copy;
    RandomImage(a, 8, 8, 7);
    b.Copy(a);
    copy.Copy(a);
    copy.GetBitmapMutable();
    a.CopyRect(a, R(0, 0, 6, 6), R(2, 1, 8, 7), RUDOImage::FILTER_LINEAR, NoBlend());  // fast path
    b.CopyRect(copy, R(0, 0, 6, 6), R(2, 1, 8, 7), RUDOImage::FILTER_LINEAR, NoBlend());
    EXPECT_EQ(All(a), All(b));
    RandomImage(a, 8, 8, 7);
    b.Copy(a);
    a.CopyRect(a, R(0, 0, 8, 8), R(2, 2, 6, 6), RUDOImage::FILTER_LINEAR, NoBlend());  // scaled
    b.CopyRect(copy, R(0, 0, 8, 8), R(2, 2, 6, 6), RUDOImage::FILTER_LINEAR, NoBlend());
    EXPECT_EQ(All(a), All(b));
}

TEST(ImageProcessing, MipReduceMatchesNumpy) {
    JBTEST_REQUIRE_PYTHON("numpy scipy");
    jbtest::TempDir dir;
    RUDOImage src, mip;
    RandomImage(src, 5, 3, 9);
    mip.Copy(src);
    ASSERT_TRUE(mip.MipReduce());
    EXPECT_EQ(mip.GetWidth(), 2u);
    EXPECT_EQ(mip.GetHeight(), 1u);
    EXPECT_EQ(NumpyDiff(dir, src, mip, "a[:2,:4].reshape(1,2,2,2,4).astype(int).sum(axis=(1,3))>>2"), 0);
    RUDOImage one;
    one.Init(1, 1, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    EXPECT_FALSE(one.MipReduce());
}

TEST(ImageProcessing, KernelConvolutionNormalisesAndDispatchesAsScipy) {
    JBTEST_REQUIRE_PYTHON("numpy scipy");
    jbtest::TempDir dir;
    RUDOImage src;
    RandomImage(src, 9, 7, 11);
    // A row, normalised, along both axes.
    RUDOImage row;
    row.ConvolveKernel(src, {1, 2, 1}, 0, 0, true);
    EXPECT_LE(
        NumpyDiff(dir, src, row, "pack(each(lambda c: nd.convolve(c,np.outer([1,2,1],[1,2,1])/16,mode='nearest')))"),
        2);
    // A matrix as given, not flipped (a correlation), not normalised: twice
    // the right-hand neighbour.
    RUDOImage matrix;
    matrix.ConvolveKernel(src, {0, 0, 0, 0, 0, 2, 0, 0, 0}, 3, 3, false);
    EXPECT_LE(NumpyDiff(dir, src, matrix,
                        "pack(each(lambda c: nd.correlate(c,np.array([[0,0,0],[0,0,2],[0,0,0]]),mode='nearest')))"),
              1);
    // An empty kernel, or rows of no columns, leave the image as it was.
    RUDOImage untouched;
    untouched.ConvolveKernel(src, {}, 0, 0, true);
    EXPECT_EQ(untouched.GetWidth(), 0u);
    untouched.ConvolveKernel(src, {}, 2, 0, true);
    EXPECT_EQ(untouched.GetWidth(), 0u);
}

TEST(ImageProcessing, ConvolutionMatchesScipy) {
    JBTEST_REQUIRE_PYTHON("numpy scipy");
    jbtest::TempDir dir;
    RUDOImage src, out;
    RandomImage(src, 9, 7, 11);
    // Box blur with repeated edges.
    float box[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    RUDOImage::NormalizeKernel(box, 9);
    out.Convolve(src, box, 3, 3);
    EXPECT_LE(NumpyDiff(dir, src, out, "pack(each(lambda c: nd.convolve(c,np.ones((3,3))/9,mode='nearest')))"), 1);
    // A symmetric weighted kernel.
    float w[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    RUDOImage::NormalizeKernel(w, 9);
    out.Convolve(src, w, 3, 3);
    EXPECT_LE(NumpyDiff(dir, src, out,
                        "pack(each(lambda c: nd.convolve(c,np.array([[1,2,1],[2,4,2],[1,2,1]])/16,mode='nearest')))"),
              1);
    // Identity kernels give an identical copy.
    float one[1] = {1};
    out.Convolve1D(src, one, 1, true);
    EXPECT_EQ(All(out), All(src));
    float mid[3] = {0, 1, 0};
    out.Convolve1D(src, mid, 3, false);
    EXPECT_EQ(All(out), All(src));

    // Gaussian kernels: 2 ceil(r) + 1 values from -r, normalised.
    std::string text;
    float k[7];
    RUDOImage::CalculateGaussianKernel(2.5f, 2.5f / 3, k, 7);
    ASSERT_EQ(jbtest::RunPythonCode("import numpy as np\nx=np.arange(7)-2.5\nv=2*np.exp(-x*x/(2*(2.5/3)**2))\n"
                                    "print(' '.join('%.9g'%t for t in v/v.sum()))\n",
                                    {}, &text),
              0);
    std::istringstream values(text);
    for (float v : k) {
        double e = 0;
        values >> e;
        EXPECT_NEAR(v, e, 1e-6);
    }
    // Separable Gaussian (horizontal then vertical) against scipy.
    float g[3];
    RUDOImage::CalculateGaussianKernel(1, 1.0f / 3, g, 3);
    out.ConvolveSeparable(src, g, 3);
    RUDOImage horizontal;
    horizontal.Convolve1D(src, g, 3, true);
    char expr[512];
    snprintf(expr, sizeof expr,
             "pack(each(lambda c: "
             "nd.correlate1d(np.trunc(np.clip(nd.correlate1d(c,[%.9g,%.9g,%.9g],axis=1,mode='nearest'),0,1)*255)/"
             "255,[%.9g,%.9g,%.9g],axis=0,mode='nearest')))",
             g[0], g[1], g[2], g[0], g[1], g[2]);
    EXPECT_LE(NumpyDiff(dir, src, out, expr), 1);
}

TEST(ImageProcessing, DrawingAndCells) {
    RUDOImage image;
    image.Init(6, 6, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    image.FillRect(R(1, 1, 3, 3), 0xFFFFFFFFu);
    // Column 3 of rows 1 and 2 is painted too (the span includes its end).
    EXPECT_EQ(image.GetColor(3, 1), 0xFFFFFFFFu);
    EXPECT_EQ(image.GetColor(3, 2), 0xFFFFFFFFu);
    EXPECT_EQ(image.GetColor(3, 3), 0u);
    image.FillRect(R(0, 0, 6, 6), 0);
    EXPECT_EQ(image.GetColor(1, 1), 0u);
    image.FillCircle(3, 3, 0, 0xFF0000FFu);
    EXPECT_EQ(image.GetColor(3, 3), 0xFF0000FFu);
    EXPECT_EQ(image.GetColor(2, 3), 0u);

    std::vector<RUDOImage::Cell> cells;
    uint32_t columns = 0, rows = 0;
    RUDOImage::SubdivideRect(10, 10, 5, 5, 25, 15, cells, columns, rows);
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(columns, 3u);
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(cells[1].x0, 10);
    EXPECT_EQ(cells[1].x1, 20);
    EXPECT_EQ(cells[5].y1, 15);
    RUDOImage::SubdivideRect(0, 10, 5, 5, 25, 15, cells, columns, rows);  // a zero cell gives none
    EXPECT_TRUE(cells.empty());
    EXPECT_EQ(columns, 0u);
    // Far off, one cell more is still counted (2^30 with cells of 256: the
    // floats there are 128 apart).
    RUDOImage::SubdivideRect(256, 1, 1073741824.0f, 0, 1073742848.0f, 1, cells, columns, rows);
    EXPECT_EQ(cells.size(), 4u);
    EXPECT_EQ(columns, 4u);
    EXPECT_EQ(cells[3].x1, 1073742848.0f);
    // A corner at infinity, NaN, or so far off that the next cell's position
    // is the same number: no cells, and the call returns.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float far[][4] = {{inf, 1, inf, 1},  {1e30f, 1, 1e30f, 1}, {9007199254740992.0f, 1, 9007199254740992.0f, 1},
                            {0, 0, inf, 1},    {nan, 0, 1, 1},       {0, 1e30f, 1, 1e30f},
                            {nan, 1, 1, 1e30f}};
    for (const auto& f : far) {
        RUDOImage::SubdivideRect(1, 1, f[0], f[1], f[2], f[3], cells, columns, rows);
        EXPECT_TRUE(cells.empty()) << f[0] << " " << f[1] << " " << f[2] << " " << f[3];
        EXPECT_EQ(columns, 0u);
        EXPECT_EQ(rows, 0u);
    }
}

TEST(ImageProcessing, ConvertAndContent) {
    RUDOImage image, converted;
    image.Init(4, 4, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    EXPECT_FALSE(converted.Convert(image, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_INDEX_8));
    EXPECT_FALSE(converted.IsOK());
    image.SetColor(3, 2, 0x80000000u);
    RUDOImage::Rect r = image.GetContentRect();
    EXPECT_EQ(r.xMin, 3);
    EXPECT_EQ(r.yMin, 2);
    EXPECT_EQ(r.xMax, 4);
    EXPECT_EQ(r.yMax, 3);

    // An indexed image keeps its indices and converts only its palette.
    RUDOImage indexed;
    indexed.Init(3, 1, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_INDEX_4);
    indexed.SetPaletteColor(5, 0xFF0000FFu);
    indexed.SetPixel(1, 0, 5);
    ASSERT_TRUE(converted.Convert(indexed, JBColorFormat::RGB_565, RUDOImage::PIXEL_FMT_INDEX_4));
    EXPECT_EQ(converted.GetPixel(1, 0), 5u);
    EXPECT_EQ(converted.GetColor(1, 0), 0xFF0000FFu);
    // Canvas of an indexed image keeps the palette.
    RUDOImage canvas;
    canvas.ResizeCanvas(indexed, R(0, 0, 4, 2));
    EXPECT_EQ(canvas.GetColor(1, 0), 0xFF0000FFu);
    // True colour from indices.
    ASSERT_TRUE(converted.Convert(indexed, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR));
    EXPECT_EQ(converted.GetColor(1, 0), 0xFF0000FFu);
}

}  // namespace

namespace {

// Distances from alpha: the one-pixel case exactly, a disc against scipy's
// exact Euclidean transform within the truncation to whole pixels.
TEST(ImageProcessing, SignedDistanceMatchesScipy) {
    RUDOImage image;
    image.Init(5, 5, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    image.SetColor(2, 2, 0xFFFFFFFFu);
    image.GenerateSDF(R(0, 0, 4, 4));
    EXPECT_EQ(image.GetColor(2, 2) >> 24, uint32_t(JBColor::PackRGBA(0.0f, 0.0f, 0.0f, 31.0f / 60.0f) >> 24));
    EXPECT_EQ(image.GetColor(1, 2) >> 24, uint32_t(JBColor::PackRGBA(0.0f, 0.0f, 0.0f, 29.0f / 60.0f) >> 24));
    EXPECT_EQ(image.GetColor(2, 2) & 0xFFFFFFu, 0u);

    JBTEST_REQUIRE_PYTHON("numpy scipy");
    jbtest::TempDir dir;
    RUDOImage disc;
    disc.Init(24, 20, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    disc.FillCircle(11, 9, 6, 0xFFFFFFFFu);
    RUDOImage sdf;
    sdf.Copy(disc);
    sdf.GenerateSDF(R(0, 0, 23, 19));
    // Expected: (trunc(edt of outside) - trunc(edt of inside) + 30) / 60 as
    // alpha; the sweeps may miss the exact distance by a pixel.
    EXPECT_LE(
        NumpyDiff(dir, disc, sdf,
                  "np.dstack([np.zeros((h,w,3)), np.trunc(np.clip((np.trunc(nd.distance_transform_edt(a[:,:,3]>0))"
                  "-np.trunc(nd.distance_transform_edt(a[:,:,3]==0))+30)/60,0,1)*255)])"),
        5);
    // The outline keeps the band between the two levels.
    sdf.GenerateOutlineFromSDF(R(0, 0, 23, 19), 0.46f, 0.5f, JBColorVec{1, 0, 0, 1});
    EXPECT_EQ(sdf.GetColor(11, 9), 0u);  // deep inside
    EXPECT_EQ(sdf.GetColor(0, 0), 0u);   // far outside
}

}  // namespace

namespace {

// Runs Python on one RGBA image: the code gets `a` (h x w x 4 uint8) from the
// file and prints its answer, which is returned (empty on failure).
std::string PythonOnImage(jbtest::TempDir& dir, const RUDOImage& image, const std::string& code) {
    std::string path = dir.file("img.raw");
    EXPECT_TRUE(jbtest::WriteFileBytes(path, All(image)));
    std::string text;
    int rc = jbtest::RunPythonCode(
        "import sys,numpy as np,scipy.ndimage as nd\n"
        "w,h=map(int,sys.argv[2:4])\n"
        "a=np.frombuffer(open(sys.argv[1],'rb').read(),np.uint8).reshape(h,w,4)\n" +
            code,
        {path, std::to_string(image.GetWidth()), std::to_string(image.GetHeight())}, &text);
    EXPECT_EQ(rc, 0) << text;
    return rc == 0 ? text : std::string();
}

// An RGBA image whose alpha comes from Python (printed as hex, row by row).
bool ImageFromPythonAlpha(RUDOImage& image, uint32_t w, uint32_t h, const std::string& code) {
    std::string text;
    if (jbtest::RunPythonCode("import sys,numpy as np,scipy.ndimage as nd\nw,h=" + std::to_string(w) + "," +
                                  std::to_string(h) + "\n" + code +
                                  "\nprint(bytes(alpha.astype(np.uint8).ravel()).hex())\n",
                              {}, &text) != 0)
        return false;
    image.Init(w, h, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    for (uint32_t i = 0; i < w * h; ++i)
        image.SetColor(i % w, i / w, uint32_t(std::stoul(text.substr(i * 2, 2), nullptr, 16)) << 24);
    return true;
}

// The anti-aliased field: a disc of known centre and radius, its coverage
// supersampled in numpy, gives alphas that follow the exact distance to the
// circle within a fifth of a pixel wherever the threshold does not clamp; a
// hard-edged mask follows scipy's exact transform (distance to the nearest
// pixel of the other side, less the half pixel to the edge between them).
TEST(ImageProcessing, AntiAliasedDistanceFieldMatchesCircleAndScipy) {
    JBTEST_REQUIRE_PYTHON("numpy scipy");
    jbtest::TempDir dir;
    const std::string disc =
        "cx,cy,R=11.4,9.7,6.3\n"
        "s=16; ys,xs=np.mgrid[0:h*s,0:w*s]; ys=(ys+0.5)/s-0.5; xs=(xs+0.5)/s-0.5\n"
        "cov=((xs-cx)**2+(ys-cy)**2<=R*R).reshape(h,s,w,s).mean(axis=(1,3))\n"
        "alpha=np.round(cov*255)\n";
    RUDOImage image;
    ASSERT_TRUE(ImageFromPythonAlpha(image, 24, 20, disc));
    image.GenerateSDFAA(R(0, 0, 24, 20), 5.0f);
    EXPECT_EQ(image.GetColor(11, 9) & 0xFFFFFFu, 0u);
    // Largest error in pixels inside the unclamped band; clamped pixels must
    // be 0 or 255.
    std::string answer = PythonOnImage(dir, image,
                                       disc +
                                           "yy,xx=np.mgrid[0:h,0:w]; d=np.hypot(xx-cx,yy-cy)-R\n"
                                           "got=(0.5-a[:,:,3]/255.0)*2*5\n"
                                           "band=np.abs(d)<4.5\n"
                                           "print('%.3f %d'%(np.abs(got-d)[band].max(),"
                                           "int(((d>5.2)&(a[:,:,3]!=0)).sum()+((d<-5.2)&(a[:,:,3]!=255)).sum())))\n");
    double err = 99;
    int clampedWrong = -1;
    sscanf(answer.c_str(), "%lf %d", &err, &clampedWrong);
    EXPECT_LT(err, 0.2) << answer;
    EXPECT_EQ(clampedWrong, 0) << answer;

    // Hard edges: a rectangle and a disc.
    RUDOImage mask;
    mask.Init(23, 19, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    mask.FillRect(R(3, 4, 9, 15), 0xFFFFFFFFu);
    mask.FillCircle(15, 9, 4, 0xFFFFFFFFu);
    RUDOImage sdf;
    sdf.Copy(mask);
    sdf.GenerateSDFAA(R(0, 0, 23, 19), 5.0f);
    std::vector<uint8_t> got = All(sdf);
    RUDOImage both;
    both.Init(23, 38, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    both.CopyBits(mask, 0, 0, 0, 0, 23, 19);
    both.CopyBits(sdf, 0, 0, 0, 19, 23, 19);
    answer = PythonOnImage(dir, both,
                           "m=a[:19,:,3]>0; r=a[19:,:,3]/255.0\n"
                           "e=np.where(m,-(nd.distance_transform_edt(m)-0.5),nd.distance_transform_edt(~m)-0.5)\n"
                           "got=(0.5-r)*2*5\n"
                           "band=np.abs(e)<4.5\n"
                           // Along an axis the two agree exactly; past a corner
                           // the field measures to the edge line of the nearest
                           // pixel, a little under the centre distance.
                           "print('%.3f'%np.abs(got-e)[band].max())\n");
    EXPECT_LT(std::stod(answer.empty() ? "99" : answer), 0.35) << answer;

    // No scale, no change.
    RUDOImage keep;
    keep.Copy(mask);
    keep.GenerateSDFAA(R(0, 0, 23, 19), 0.0f);
    EXPECT_EQ(All(keep), All(mask));
}

// Dead reckoning: a 3-4 chamfer from the cells on either side of the edge.
// The oracle brute-forces the same metric over the seeds in numpy, and the
// chamfer divided by 3 stays within its known ratio of scipy's exact
// Euclidean distance to those seeds.
TEST(ImageProcessing, DeadReckoningFieldMatchesChamferAndScipy) {
    JBTEST_REQUIRE_PYTHON("numpy scipy");
    jbtest::TempDir dir;
    RUDOImage mask;
    mask.Init(26, 21, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    mask.FillCircle(9, 10, 5, 0xFFFFFFFFu);
    mask.FillRect(R(14, 3, 22, 9), 0x80FFFFFFu);    // alpha 128: inside (> 0.5)
    mask.FillRect(R(14, 12, 22, 18), 0x7FFFFFFFu);  // alpha 127: outside
    RUDOImage sdf;
    sdf.Copy(mask);
    ASSERT_TRUE(sdf.GenerateSDFDeadReckoning(R(0, 0, 25, 20), 60));
    RUDOImage both;
    both.Init(26, 42, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
    both.CopyBits(mask, 0, 0, 0, 0, 26, 21);
    both.CopyBits(sdf, 0, 0, 0, 21, 26, 21);
    std::string answer =
        PythonOnImage(dir, both,
                      "h=21; m=a[:h,:,3]/255.0>0.5; r=a[h:,:,3].astype(int)\n"
                      "I=np.zeros_like(m); I[1:-1,1:-1]=True\n"
                      "s=np.zeros_like(m)\n"
                      "s[1:-1,1:-1]=(m[1:-1,1:-1]!=m[1:-1,:-2])|(m[1:-1,1:-1]!=m[1:-1,2:])|(m[1:-1,1:-1]!=m[:-2,1:-1])|"
                      "(m[1:-1,1:-1]!=m[2:,1:-1])\n"
                      "sy,sx=np.nonzero(s); yy,xx=np.mgrid[0:h,0:w]\n"
                      "dx=np.abs(xx[...,None]-sx); dy=np.abs(yy[...,None]-sy)\n"
                      "c=(3*np.maximum(dx,dy)+np.minimum(dx,dy)).min(axis=2).astype(float)\n"
                      "sd=np.where(m,c,-c)\n"
                      "exp=np.where(I,np.trunc(np.clip((sd+30)/60,0,1)*255),0).astype(int)\n"
                      "e=nd.distance_transform_edt(~s)\n"
                      "ok=(c/3>=0.94*e-1e-6)&(c/3<=1.06*e+1e-6)\n"
                      "print(int(np.abs(exp-r).max()), int((~ok[I]).sum()), "
                      "int(r[0].max()+r[-1].max()+r[:,0].max()+r[:,-1].max()))\n");
    int diff = -1, offRatio = -1, border = -1;
    sscanf(answer.c_str(), "%d %d %d", &diff, &offRatio, &border);
    EXPECT_LE(diff, 1) << answer;  // float against double at exact byte steps
    EXPECT_EQ(offRatio, 0) << answer;
    EXPECT_EQ(border, 0) << answer;
    EXPECT_EQ(sdf.GetColor(9, 10) & 0xFFFFFFu, 0u);

    // No range: nothing changes.
    RUDOImage keep;
    keep.Copy(mask);
    EXPECT_FALSE(keep.GenerateSDFDeadReckoning(R(0, 0, 25, 20), 0));
    EXPECT_EQ(All(keep), All(mask));
}

}  // namespace
