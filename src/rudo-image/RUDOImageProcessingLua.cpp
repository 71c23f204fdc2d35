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

}  // namespace

// Called from the image's face: the processing rows.
void RUDOImageProcessingFace(RUDOLuaFaceOf<RUDOImage>& face) {
    face.Methods({
        {"copyRect", "UUNNNNNN",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage* source = call.NextObject<RUDOImage>();
             RUDOImage::Rect sr;
             int32_t dx, dy, dx1, dy1;
             if (!ImageNextRect(call, sr) || !ImageNextCoord(call, dx, "dx0") || !ImageNextCoord(call, dy, "dy0"))
                 return;
             // The destination's far corner defaults to the source's size
             // from its near one (within the extent twice over: no overflow).
             if (!ImageNextCoord(call, dx1, "dx1", dx + std::abs(sr.xMax - sr.xMin)) ||
                 !ImageNextCoord(call, dy1, "dy1", dy + std::abs(sr.yMax - sr.yMin)))
                 return;
             uint32_t filter = call.Next(uint32_t(RUDOImage::FILTER_LINEAR));
             JBColorBlendFunc blend;
             int32_t eq = call.Next(int32_t(JBColorBlendFunc::EQ_NONE));
             int32_t src = call.Next(int32_t(JBColorBlendFunc::FACTOR_ZERO));
             int32_t dst = call.Next(int32_t(JBColorBlendFunc::FACTOR_ZERO));
             blend.Init(src, dst, eq);
             RUDOImage::Rect dr;
             dr.Init(dx, dy, dx1, dy1);
             if (source) self.CopyRect(*source, sr, dr, filter, blend);
         }},
        {"resize", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             uint32_t w, h;
             if (!call.NextCount(w, RUDOImage::kMaxSide, "width") ||
                 !call.NextCount(h, RUDOImage::kMaxSide, "height", w))
                 return;
             uint32_t filter = call.Next(uint32_t(RUDOImage::FILTER_LINEAR));
             auto* image = new RUDOImage();
             image->Init(w, h, self.GetColorFormat(), self.GetPixelFormat());
             JBColorBlendFunc blend;
             blend.Init(JBColorBlendFunc::FACTOR_ZERO, JBColorBlendFunc::FACTOR_ZERO, JBColorBlendFunc::EQ_NONE);
             RUDOImage::Rect dr;
             dr.Init(0, 0, int32_t(w), int32_t(h));
             image->CopyRect(self, self.GetRect(), dr, filter, blend);
             call.Return(static_cast<RUDOLuaObject*>(image));
         }},
        {"bleedRect", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r;
             if (ImageNextRect(call, r)) self.BleedRect(r);
         }},
        {"fillRect", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r;
             if (ImageNextRect(call, r)) self.FillRect(r, ImageNextColor(call, 0.0f));
         }},
        {"fillCircle", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             float x, y, r;
             if (!call.NextFinite(x, "x") || !call.NextFinite(y, "y") || !call.NextFinite(r, "radius")) return;
             if (!self.FillCircle(x, y, r, ImageNextColor(call, 0.0f)))
                 RUDOLogReporter::LogF(&call, LOG_ERROR,
                                       "%s: circle (%g, %g) radius %g refused: centre and radius within %d expected\n",
                                       call.CalledName(), x, y, r, RUDOImage::kMaxShapeExtent);
         }},
        {"fillEllipse", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             const int32_t most = RUDOImage::kMaxShapeExtent;
             int32_t x, y, a, b;
             if (!call.NextInt(x, -most, most, "x") || !call.NextInt(y, -most, most, "y") ||
                 !call.NextInt(a, -most, most, "a") || !call.NextInt(b, -most, most, "b"))
                 return;
             self.FillEllipse(x, y, a, b, ImageNextColor(call, 0.0f));
         }},
        {"convolve1D", "UT**",
         [](RUDOImage& self, RUDOLuaCall& call) {
             std::vector<float> k = ImageReadNumbers(call, call.Position());
             call.Skip();
             bool horizontal = call.Next(true), normalize = call.Next(true);
             if (k.empty()) return;
             if (normalize) RUDOImage::NormalizeKernel(k.data(), k.size());
             auto* image = new RUDOImage();
             image->Convolve1D(self, k.data(), uint32_t(k.size()), horizontal);
             call.Return(static_cast<RUDOLuaObject*>(image));
         }},
        {"convolve", "UT*",
         [](RUDOImage& self, RUDOLuaCall& call) {
             // A row of numbers (separable) or a table of rows.
             int at = call.Position();
             uint32_t rows = 0, columns = 0;
             int kind = ImageKernelKind(call, at);
             std::vector<float> k = kind == LUA_TTABLE    ? ImageReadMatrix(call, at, rows, columns)
                                    : kind == LUA_TNUMBER ? ImageReadNumbers(call, at)
                                                          : std::vector<float>();
             call.Skip();
             bool normalize = call.Next(true);
             if (kind == LUA_TNONE) return;
             auto* image = new RUDOImage();
             if (!k.empty()) image->ConvolveKernel(self, std::move(k), rows, columns, normalize);
             call.Return(static_cast<RUDOLuaObject*>(image));
         }},
        {"desaturate", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             float r = call.Next(0.2126f), g = call.Next(0.7152f), b = call.Next(0.0722f), a = call.Next(1.0f);
             self.Desaturate(r, g, b, a);
         }},
        {"convertToGrayScale", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             float r = call.Next(0.2126f), g = call.Next(0.7152f), b = call.Next(0.0722f), a = call.Next(1.0f);
             self.Desaturate(r, g, b, a);
         }},
        {"gammaCorrection", "U", [](RUDOImage& self, RUDOLuaCall& call) { self.GammaCorrection(call.Next(1.0f)); }},
        {"mix", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             float m[16];
             for (int i = 0; i < 16; ++i) m[i] = call.Next(i % 5 == 0 ? 1.0f : 0.0f);
             self.Mix(m, call.Next(1.0f));
         }},
        {"simpleThreshold", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             float r = call.Next(0.0f), g = call.Next(0.0f), b = call.Next(0.0f), a = call.Next(0.0f);
             self.SimpleThreshold(r, g, b, a);
         }},
        {"generateSDF", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r;
             if (ImageNextRect(call, r)) self.GenerateSDF(r);
         }},
        {"generateSDFAA", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r;
             if (!ImageNextRect(call, r)) return;
             self.GenerateSDFAA(r, call.Next(5.0f));
         }},
        {"generateSDFDeadReckoning", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r;
             if (!ImageNextRect(call, r)) return;
             self.GenerateSDFDeadReckoning(r, call.Next(int32_t(256)));
         }},
        {"generateOutlineFromSDF", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage::Rect r;
             if (!ImageNextRect(call, r)) return;
             float lo = call.Next(0.46f), hi = call.Next(0.5f);
             JBColorVec c = call.NextColor(1.0f, 1.0f, 1.0f, 1.0f);
             self.GenerateOutlineFromSDF(r, lo, hi, c);
         }},
        {"average", "U",
         [](RUDOImage& self, RUDOLuaCall& call) {
             JBColorVec c = self.Average();
             call.Return(c.mR, c.mG, c.mB, c.mA);
         }},
        {"compare", "UU",
         [](RUDOImage& self, RUDOLuaCall& call) {
             RUDOImage* other = call.NextObject<RUDOImage>();
             if (other) call.Return(self.Compare(*other));
         }},
    });
    face.Functions({
        {"calculateGaussianKernel", "",
         [](RUDOLuaCall& call) {
             float radius = call.Next(1.0f);
             float sigma = call.Next(radius / 3.0f);
             if (!(radius > 0) || radius > 4096) return;
             uint32_t n = 2 * uint32_t(std::ceil(radius)) + 1;
             std::vector<float> k(n);
             RUDOImage::CalculateGaussianKernel(radius, sigma, k.data(), n);
             lua_State* L = call;
             lua_createtable(L, int(n), 0);
             for (uint32_t i = 0; i < n; ++i) {
                 lua_pushnumber(L, k[i]);
                 lua_rawseti(L, -2, int(i + 1));
             }
             call.Returned(1);
         }},
        {"subdivideRect", "NNNNNN",
         [](RUDOLuaCall& call) {
             float cw = call.Next(1.0f), ch = call.Next(1.0f);
             float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             std::vector<RUDOImage::Cell> cells;
             uint32_t columns = 0, rows = 0;
             RUDOImage::SubdivideRect(cw, ch, x0, y0, x1, y1, cells, columns, rows);
             lua_State* L = call;
             lua_createtable(L, int(cells.size()), 0);
             for (size_t i = 0; i < cells.size(); ++i) {
                 lua_createtable(L, 4, 0);
                 const float v[4] = {cells[i].x0, cells[i].y0, cells[i].x1, cells[i].y1};
                 for (int k = 0; k < 4; ++k) {
                     lua_pushnumber(L, v[k]);
                     lua_rawseti(L, -2, k + 1);
                 }
                 lua_rawseti(L, -2, int(i + 1));
             }
             call.Returned(1);
             call.Return(columns, rows);
         }},
    });
}
