// The script face of the image processing operations.
#include <cmath>
#include <vector>

#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageLuaArgs.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

uint32_t ImageNextColor(RUDOLuaCall& call, float a) {
    JBColorVec c = call.NextColor(0.0f, 0.0f, 0.0f, a);
    return c.PackRGBA();
}

// The numbers of a Lua table 1..n, missing entries as 0.
std::vector<float> ImageReadNumbers(lua_State* L, int idx) {
    std::vector<float> out;
    size_t n = lua_objlen(L, idx);
    for (size_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, idx, int(i));
        out.push_back(lua_isnumber(L, -1) ? float(lua_tonumber(L, -1)) : 0.0f);
        lua_pop(L, 1);
    }
    return out;
}

// What a kernel table holds first: LUA_TNUMBER (a row), LUA_TTABLE (rows),
// anything else for an unusable first entry, LUA_TNONE for an empty table.
int ImageKernelKind(lua_State* L, int idx) {
    if (lua_objlen(L, idx) == 0) return LUA_TNONE;
    lua_rawgeti(L, idx, 1);
    int type = lua_type(L, -1);
    lua_pop(L, 1);
    return type;
}

// A table of rows as one row-major matrix, its width that of the first row;
// a missing row or entry as 0.
std::vector<float> ImageReadMatrix(lua_State* L, int idx, uint32_t& rows, uint32_t& columns) {
    size_t n = lua_objlen(L, idx);
    lua_rawgeti(L, idx, 1);
    size_t width = lua_objlen(L, -1);
    lua_pop(L, 1);
    std::vector<float> k;
    for (size_t r = 1; r <= n; ++r) {
        lua_rawgeti(L, idx, int(r));
        for (size_t c = 1; c <= width; ++c) {
            float v = 0;
            if (lua_istable(L, -1)) {
                lua_rawgeti(L, -1, int(c));
                v = lua_isnumber(L, -1) ? float(lua_tonumber(L, -1)) : 0.0f;
                lua_pop(L, 1);
            }
            k.push_back(v);
        }
        lua_pop(L, 1);
    }
    rows = uint32_t(n);
    columns = uint32_t(width);
    return k;
}

// A kernel (ImageKernelKind's `kind`): a row of numbers (separable, `rows`
// and `columns` left 0) or a table of rows; none for anything else.
std::vector<float> ImageReadKernel(lua_State* L, int idx, int kind, uint32_t& rows, uint32_t& columns) {
    if (kind == LUA_TTABLE) return ImageReadMatrix(L, idx, rows, columns);
    if (kind == LUA_TNUMBER) return ImageReadNumbers(L, idx);
    return {};
}

// Pushes a list of the numbers (1-based).
void ImagePushNumbers(lua_State* L, const float* values, size_t n) {
    lua_createtable(L, int(n), 0);
    for (size_t i = 0; i < n; ++i) {
        lua_pushnumber(L, values[i]);
        lua_rawseti(L, -2, int(i + 1));
    }
}

// Returns a list of the cells, each a list {x0, y0, x1, y1}.
void ImageReturnCells(RUDOLuaCall& call, const std::vector<RUDOImage::Cell>& cells) {
    lua_State* L = call;
    lua_createtable(L, int(cells.size()), 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        const float v[4] = {cells[i].x0, cells[i].y0, cells[i].x1, cells[i].y1};
        ImagePushNumbers(L, v, 4);
        lua_rawseti(L, -2, int(i + 1));
    }
    call.Returned(1);
}

}  // namespace

// Called from the image's face: the processing rows.
void RUDOImageProcessingFace(RUDOLuaFaceOf<RUDOImage>& face) {
    face.Methods({
        /// (source: RUDOImage, srcXMin: integer [pixels] = 0, srcYMin: integer = 0, srcXMax: integer = 0, srcYMax: integer = 0, destXMin: integer = 0, destYMin: integer = 0, destXMax: integer = destXMin + source width, destYMax: integer = destYMin + source height, filter: number = FILTER_LINEAR, equation: number = BLEND_EQ_NONE, srcFactor: number = BLEND_FACTOR_ZERO, dstFactor: number = BLEND_FACTOR_ZERO) -> nothing
        /// Copies a rectangle of the source onto a rectangle of this image, scaled to fit, clipped to both, converting colours and blending when an equation is given; reversed corners mirror the copy. Nothing happens between two indexed images.
        {"copyRect", "UUNNNNNN******",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage* source = call.NextObject<RUDOImage>();
             RUDOImage::Rect sr, dr;
             if (!ImageNextRect(call, sr) || !ImageNextDestRect(call, sr, dr)) return;
             uint32_t filter = call.Next(uint32_t(RUDOImage::FILTER_LINEAR));
             int32_t eq = call.Next(int32_t(JBColorBlendFunc::EQ_NONE));
             int32_t src = call.Next(int32_t(JBColorBlendFunc::FACTOR_ZERO));
             int32_t dst = call.Next(int32_t(JBColorBlendFunc::FACTOR_ZERO));
             if (source) self.CopyRect(*source, sr, dr, filter, eq, src, dst);
         }},
        /// (width: integer [pixels], height: integer = width, filter: number = FILTER_LINEAR) -> image: RUDOImage
        /// A new image of this size holding the whole image scaled to it; a side over the limit is refused with a report.
        {"resize", "U***",
         [](RUDOImage& self, RUDOLuaCall& call) {
             uint32_t w, h;
             if (!call.NextCount(w, RUDOImage::kMaxSide, "width") ||
                 !call.NextCount(h, RUDOImage::kMaxSide, "height", w))
                 return;
             const uint32_t filter = call.Next(uint32_t(RUDOImage::FILTER_LINEAR));
             call.Return(static_cast<RUDOLuaObject*>(self.ResizedCopy(w, h, filter)));
         }},
        /// (xMin: integer [pixels] = 0, yMin: integer = 0, xMax: integer = 0, yMax: integer = 0) -> nothing
        /// Copies the rectangle's edge pixels one pixel outwards, so a texture sampled at a sprite's edge does not pick up its neighbours (maxima exclusive).
        {"bleedRect", "U****",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r;
             if (ImageNextRect(call, r)) self.BleedRect(r);
         }},
        /// (xMin: integer [pixels] = 0, yMin: integer = 0, xMax: integer = 0, yMax: integer = 0, r: number [0..1] = 0, g: number = 0, b: number = 0, a: number = 0) -> nothing
        /// Fills the rectangle of a true-colour image with the colour; transparent black (the default) clears it instead. The column at xMax is painted too.
        {"fillRect", "U********",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r;
             if (ImageNextRect(call, r)) self.FillRect(r, ImageNextColor(call, 0.0f));
         }},
        /// (x: number [pixels], y: number, radius: number, r: number [0..1] = 0, g: number = 0, b: number = 0, a: number = 0) -> nothing
        /// Fills a circle (centre and radius truncated to whole pixels) with the colour; a centre or radius that is not finite or too far out is refused with a report.
        {"fillCircle", "U*******",
         [](RUDOImage& self, RUDOLuaCall& call) {
             float x, y, r;
             if (!call.NextFinite(x, "x") || !call.NextFinite(y, "y") || !call.NextFinite(r, "radius")) return;
             if (!self.FillCircle(x, y, r, ImageNextColor(call, 0.0f)))
                 RUDOLogReporter::LogF(&call, LOG_ERROR,
                                       "%s: circle (%g, %g) radius %g refused: centre and radius within %d expected\n",
                                       call.CalledName(), x, y, r, RUDOImage::kMaxShapeExtent);
         }},
        /// (x: integer [pixels], y: integer, xRadius: integer, yRadius: integer, r: number [0..1] = 0, g: number = 0, b: number = 0, a: number = 0) -> nothing
        /// Fills an ellipse with the colour; whole numbers only, values too far out are refused with a report.
        {"fillEllipse", "U********",
         [](RUDOImage& self, RUDOLuaCall& call) {
             const int32_t most = RUDOImage::kMaxShapeExtent;
             int32_t x, y, a, b;
             if (!call.NextInt(x, -most, most, "x") || !call.NextInt(y, -most, most, "y") ||
                 !call.NextInt(a, -most, most, "a") || !call.NextInt(b, -most, most, "b"))
                 return;
             self.FillEllipse(x, y, a, b, ImageNextColor(call, 0.0f));
         }},
        /// (kernel: {number...}, horizontal: boolean = true, normalize: boolean = true) -> image: RUDOImage or nothing
        /// A new image with every pixel replaced by the kernel-weighted sum of its row (or column) neighbours, the kernel centred on it and edge pixels repeated; normalize divides the kernel by its sum first. Nothing for an empty kernel.
        {"convolve1D", "UT**",
         [](RUDOImage& self, RUDOLuaCall& call) {
             std::vector<float> k = ImageReadNumbers(call, call.Position());
             call.Skip();
             bool horizontal = call.Next(true), normalize = call.Next(true);
             if (RUDOImage* image = self.Convolved1D(std::move(k), horizontal, normalize))
                 call.Return(static_cast<RUDOLuaObject*>(image));
         }},
        /// (kernel: {number...} or {{number...}...}, normalize: boolean = true) -> image: RUDOImage or nothing
        /// A new image filtered by the kernel: a flat list applied across rows, then down columns; a table of rows as one 2D kernel (its width that of the first row). Nothing for an empty kernel.
        {"convolve", "UT*",
         [](RUDOImage& self, RUDOLuaCall& call) {
             const int at = call.Position(), kind = ImageKernelKind(call, at);
             uint32_t rows = 0, columns = 0;
             std::vector<float> k = ImageReadKernel(call, at, kind, rows, columns);
             call.Skip();
             bool normalize = call.Next(true);
             if (kind != LUA_TNONE)
                 call.Return(static_cast<RUDOLuaObject*>(self.Convolved(std::move(k), rows, columns, normalize)));
         }},
        /// (redWeight: number = 0.2126, greenWeight: number = 0.7152, blueWeight: number = 0.0722, amount: number [0..1] = 1) -> nothing
        /// Moves every colour towards its grey (the weighted sum of red, green, blue) by the amount; alpha is kept.
        {"desaturate", "U****",
         [](RUDOImage& self, RUDOLuaCall& call) {
             float r = call.Next(0.2126f), g = call.Next(0.7152f), b = call.Next(0.0722f), a = call.Next(1.0f);
             self.Desaturate(r, g, b, a);
         }},
        /// (redWeight: number = 0.2126, greenWeight: number = 0.7152, blueWeight: number = 0.0722, amount: number [0..1] = 1) -> nothing
        /// The same as desaturate.
        {"convertToGrayScale", "U****",
         [](RUDOImage& self, RUDOLuaCall& call) {
             float r = call.Next(0.2126f), g = call.Next(0.7152f), b = call.Next(0.0722f), a = call.Next(1.0f);
             self.Desaturate(r, g, b, a);
         }},
        /// (gamma: number = 1) -> nothing
        /// Raises every colour channel (0..1) to the power 1 / gamma; alpha is kept.
        {"gammaCorrection", "U*", [](RUDOImage& self, RUDOLuaCall& call) { self.GammaCorrection(call.Next(1.0f)); }},
        /// (m11: number = 1, m12: number = 0, ..., m44: number = 1, amount: number [0..1] = 1) -> nothing
        /// Multiplies every colour (r, g, b, a) by a 4x4 matrix given as 16 numbers row by row (the first row makes the new red), blended with the old colour by the amount. Results outside 0..1 are not clamped.
        {"mix", "U*****************",
         [](RUDOImage& self, RUDOLuaCall& call) {
             float m[16];
             for (int i = 0; i < 16; ++i) m[i] = call.Next(i % 5 == 0 ? 1.0f : 0.0f);
             self.Mix(m, call.Next(1.0f));
         }},
        /// (r: number [0..1] = 0, g: number = 0, b: number = 0, a: number = 0) -> nothing
        /// Sets every channel byte to full when above the threshold's channel and to 0 otherwise (LA_8, RGB_888 and RGBA_8888 images only).
        {"simpleThreshold", "U****",
         [](RUDOImage& self, RUDOLuaCall& call) {
             float r = call.Next(0.0f), g = call.Next(0.0f), b = call.Next(0.0f), a = call.Next(0.0f);
             self.SimpleThreshold(r, g, b, a);
         }},
        /// (xMin: integer [pixels] = 0, yMin: integer = 0, xMax: integer = 0, yMax: integer = 0) -> nothing
        /// Turns the rectangle's alpha into a signed distance field: alpha 0.5 on the shape's edge, above inside, below outside (maxima inclusive); the colour channels become 0.
        {"generateSDF", "U****",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r;
             if (ImageNextRect(call, r)) self.GenerateSDF(r);
         }},
        /// (xMin: integer [pixels] = 0, yMin: integer = 0, xMax: integer = 0, yMax: integer = 0, threshold: number [pixels] = 5) -> nothing
        /// A smoother distance field from anti-aliased edges: alpha 0.5 on the edge, falling to 0 and rising to 1 over `threshold` pixels (maxima exclusive).
        {"generateSDFAA", "U*****",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r;
             if (!ImageNextRect(call, r)) return;
             self.GenerateSDFAA(r, call.Next(5.0f));
         }},
        /// (xMin: integer [pixels] = 0, yMin: integer = 0, xMax: integer = 0, yMax: integer = 0, range: integer = 256) -> nothing
        /// A fast approximate distance field (inside where alpha is over 0.5) spread over `range` steps; the rectangle's outermost rows and columns become 0.
        {"generateSDFDeadReckoning", "U*****",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r;
             if (!ImageNextRect(call, r)) return;
             self.GenerateSDFDeadReckoning(r, call.Next(int32_t(256)));
         }},
        /// (xMin: integer [pixels] = 0, yMin: integer = 0, xMax: integer = 0, yMax: integer = 0, min: number = 0.46, max: number = 0.5, r: number [0..1] = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// Draws an outline from a distance field: pixels whose alpha lies in (min, max] get the colour, the rest of the rectangle becomes transparent.
        {"generateOutlineFromSDF", "U**********",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r;
             if (!ImageNextRect(call, r)) return;
             float lo = call.Next(0.46f), hi = call.Next(0.5f);
             JBColorVec c = call.NextColor(1.0f, 1.0f, 1.0f, 1.0f);
             self.GenerateOutlineFromSDF(r, lo, hi, c);
         }},
        /// () -> r, g, b, a: number [0..1]
        /// The average colour of all pixels.
        {"average", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             JBColorVec c = self.Average();
             call.Return(c.mR, c.mG, c.mB, c.mA);
         }},
        /// (other: RUDOImage) -> similar: boolean
        /// Whether two images of the same size have closely the same spread of colours (a coarse histogram test, not pixel by pixel); false for different sizes.
        {"compare", "UU",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage* other = call.NextObject<RUDOImage>();
             if (other) call.Return(self.Compare(*other));
         }},
    });
    face.Functions({
        /// (radius: number [pixels] = 1, sigma: number = radius / 3) -> kernel: {number...}
        /// A Gaussian kernel of 2 * ceil(radius) + 1 values summing to 1, for convolve1D or convolve; nothing for a radius not above 0 or over 4096.
        {"calculateGaussianKernel", "",
         [](RUDOLuaCall& call) {
             const float radius = call.Next(1.0f);
             const float sigma = call.Next(radius / 3.0f);
             const std::vector<float> k = RUDOImage::GaussianKernel(radius, sigma);
             if (k.empty()) return;
             ImagePushNumbers(call, k.data(), k.size());
             call.Returned(1);
         }},
        /// (cellWidth: number = 1, cellHeight: number = 1, xMin: number = 0, yMin: number = 0, xMax: number = 0, yMax: number = 0) -> cells: {{x0, y0, x1, y1}...}, columns, rows: integer
        /// Cuts the rectangle along a grid of cells of this size into pieces, row by row; coordinates are expected not to be negative.
        {"subdivideRect", "NNNNNN",
         [](RUDOLuaCall& call) {
             float cw = call.Next(1.0f), ch = call.Next(1.0f);
             float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             std::vector<RUDOImage::Cell> cells;
             uint32_t columns = 0, rows = 0;
             RUDOImage::SubdivideRect(cw, ch, x0, y0, x1, y1, cells, columns, rows);
             ImageReturnCells(call, cells);
             call.Return(columns, rows);
         }},
    });
}
