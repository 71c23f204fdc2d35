// Image processing: sampling, scaled and blended copies, mip halving, edge
// bleeding, drawing, convolution, colour operations, average and compare.
//
// Sections: sampling and scaled copies; mip and bleed; drawing; convolution;
// colour operations; measures; cells.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "jb-core/jb_alloc.h"
#include "jb-math/JBBitBuffer.h"
#include "jb-math/JBMatrix4x4.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-image/JBDistanceTransform.h"
#include "rudo-image/RUDOImage.h"

// ---------------------------------------------------------------------------
// Sampling and scaled copies

uint32_t RUDOImage::SampleColor(float x, float y, uint32_t filter, bool wrapX, bool wrapY) const {
    // An empty image has no pixel to clamp or wrap to, and the remainders below would divide by
    // zero, so it samples as transparent black.
    if (mWidth == 0 || mHeight == 0) return 0;
    // Floor rather than a cast, so that -0.5 belongs to pixel -1 and not to pixel 0; the fractions
    // below then stay between 0 and 1 for negative positions too.
    int64_t x0 = int64_t(std::floor(x)), y0 = int64_t(std::floor(y));
    int64_t x1 = x0 + 1, y1 = y0 + 1;
    // Only the upper neighbour wraps or clamps. At x = 3.5 in an image four pixels wide, x1 = 4
    // becomes pixel 0 with wrapping and pixel 3 without.
    if (x1 >= int64_t(mWidth)) x1 = wrapX ? x1 % mWidth : int64_t(mWidth) - 1;
    if (y1 >= int64_t(mHeight)) y1 = wrapY ? y1 % mHeight : int64_t(mHeight) - 1;
    // Negative coordinates are caught before the cast to unsigned, which would turn them into huge
    // ones. They count as transparent black, so a bilinear sample just off the left or top edge
    // fades out.
    auto at = [this](int64_t px, int64_t py) -> uint32_t {
        if (px < 0 || py < 0) return 0;
        return GetColor(uint32_t(px), uint32_t(py));
    };
    uint32_t c00 = at(x0, y0), c10 = at(x1, y0), c01 = at(x0, y1), c11 = at(x1, y1);
    // The position between the four pixels as a fixed-point weight out of 255: x = 2.5 gives x0 =
    // 2 and fx = 127.
    uint8_t fx = uint8_t(int((x - float(x0)) * 255.0f)), fy = uint8_t(int((y - float(y0)) * 255.0f));
    if (filter == FILTER_NEAREST) return JBColor::NearestFixed(c00, c10, c01, c11, fx, fy);
    return JBColor::BilerpFixed(c00, c10, c01, c11, fx, fy);
}

// Packs the separate blend settings into one function object and leaves the work to the overload
// below. Note the order Init takes: the two factors first, the equation last.
void RUDOImage::CopyRect(const RUDOImage& source, Rect sr, Rect dr, uint32_t filter, int32_t equation,
                         int32_t srcFactor, int32_t dstFactor) {
    JBColorBlendFunc blend;
    blend.Init(srcFactor, dstFactor, equation);
    CopyRect(source, sr, dr, filter, blend);
}

void RUDOImage::CopyRect(const RUDOImage& source, Rect sr, Rect dr, uint32_t filter, const JBColorBlendFunc& blend) {
    if (source.IsIndexed() && IsIndexed()) return;
    // A mirror is asked for by giving one rectangle reversed corners; reversing both cancels out.
    // This has to be read before Bless puts the corners in order, as the direction is lost
    // afterwards.
    const bool flipX = (dr.xMax < dr.xMin) != (sr.xMax < sr.xMin);
    const bool flipY = (dr.yMax < dr.yMin) != (sr.yMax < sr.yMin);
    sr.Bless();
    dr.Bless();
    const int32_t sw = sr.xMax - sr.xMin, sh = sr.yMax - sr.yMin;
    const int32_t dw = dr.xMax - dr.xMin, dh = dr.yMax - dr.yMin;
    // With equal sizes and formats, no mirroring and no blending, nothing needs sampling, so the
    // pixels are moved as bits. The rectangles go to CopyBits as they are, before any of the
    // clipping below.
    if (!flipX && !flipY && blend.mEquation == JBColorBlendFunc::EQ_NONE && source.mPixelFormat == mPixelFormat &&
        source.mColorFormat == mColorFormat && sw == dw && sh == dh) {
        CopyBits(source, sr.xMin, sr.yMin, dr.xMin, dr.yMin, sw, sh);
        return;
    }
    const int32_t SW = int32_t(source.mWidth), SH = int32_t(source.mHeight);
    const int32_t DW = int32_t(mWidth), DH = int32_t(mHeight);
    // An empty rectangle on either side copies nothing.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    // Drops rectangles wholly off their image. One that merely touches an edge gets past this test
    // and ends at the empty range check further down.
    if (sr.xMin > SW || sr.xMax < 0 || sr.yMin > SH || sr.yMax < 0) return;
    if (dr.xMin > DW || dr.xMax < 0 || dr.yMin > DH || dr.yMax < 0) return;

    // Clipping maps each side's cut to the other side through the float
    // scales, so enlarging copies clip as well as reducing ones.
    const double scaleX = double(sw) / dw, scaleY = double(sh) / dh;
    // The clipped rectangles sc and dc only limit which pixels are visited. The scales and the
    // sample positions keep using sr and dr, so that clipping never shifts or stretches the
    // picture.
    Rect sc = sr, dc = dr;
    sc.xMin = std::clamp(sc.xMin, 0, SW);
    sc.xMax = std::clamp(sc.xMax, 0, SW);
    sc.yMin = std::clamp(sc.yMin, 0, SH);
    sc.yMax = std::clamp(sc.yMax, 0, SH);
    dc.xMin = std::clamp(dc.xMin, 0, DW);
    dc.xMax = std::clamp(dc.xMax, 0, DW);
    dc.yMin = std::clamp(dc.yMin, 0, DH);
    dc.yMax = std::clamp(dc.yMax, 0, DH);
    // Destination pixels whose samples start inside the clipped source.
    auto destRange = [](int32_t sMin, int32_t sMax, int32_t cMin, int32_t cMax, int32_t dMin, int32_t dMax,
                        double scale, bool flip, int32_t& lo, int32_t& hi) {
        // Turns the visible part of the source into destination pixels. With a source from -10 to
        // 10 drawn over 0 to 40 the scale is 0.5; the source inside the image starts at 0, so a =
        // 20 and b = 40, and pixels 20 to 39 are written. Mirrored, the same cut leaves 0 to 19.
        double a = (cMin - sMin) / scale, b = (cMax - sMin) / scale;
        if (!flip) {
            // The small subtraction absorbs rounding in the division: a quotient a hair above 20
            // would otherwise round up to 21 and lose a column.
            lo = dMin + int32_t(std::ceil(a - 1e-9));
            hi = dMin + int32_t(std::ceil(b - 1e-9));
        } else {
            lo = dMax - int32_t(std::ceil(b - 1e-9));
            hi = dMax - int32_t(std::ceil(a - 1e-9));
        }
    };
    int32_t xLo, xHi, yLo, yHi;
    destRange(sr.xMin, sr.xMax, sc.xMin, sc.xMax, dr.xMin, dr.xMax, scaleX, flipX, xLo, xHi);
    destRange(sr.yMin, sr.yMax, sc.yMin, sc.yMax, dr.yMin, dr.yMax, scaleY, flipY, yLo, yHi);
    // A pixel is written only if its sample starts inside the source and it lies on the
    // destination itself, hence the intersection of both ranges. The upper ends are exclusive.
    xLo = std::max(xLo, dc.xMin);
    xHi = std::min(xHi, dc.xMax);
    yLo = std::max(yLo, dc.yMin);
    yHi = std::min(yHi, dc.yMax);
    if (xLo >= xHi || yLo >= yHi) return;

    // Copying within one image: read from a snapshot of the source.
    RUDOImage snapshot;
    const RUDOImage* src = &source;
    // Without the snapshot, pixels already written by the loop would be read again as source for
    // later ones wherever the two rectangles overlap.
    if (&source == this) {
        snapshot.Copy(*this);
        snapshot.GetBitmapMutable();
        src = &snapshot;
    }
    // The number of samples per destination pixel along each axis. Reducing 100 pixels to 40 gives
    // a scale of 2.5, so three samples 0.833 apart, which cover the whole footprint; enlarging
    // gives one.
    const int nx = std::max(1, int(std::ceil(scaleX))), ny = std::max(1, int(std::ceil(scaleY)));
    const double stepX = scaleX / nx, stepY = scaleY / ny;
    // A mirrored axis starts at the far edge and runs backwards. With a source of 0 to 10 at scale
    // 1, the first pixel reads 10 - 1 = 9 and the last reads 0; without the extra step the first
    // sample would lie one past the rectangle.
    const double startX = flipX ? sr.xMax : sr.xMin, startY = flipY ? sr.yMax : sr.yMin;
    const double sx = flipX ? -scaleX : scaleX, sy = flipY ? -scaleY : scaleY;
    const double stX = flipX ? -stepX : stepX, stY = flipY ? -stepY : stepY;
    // i and j count from the unclipped destination corner, so a copy cut at the left begins with a
    // larger i and samples the right place from the start.
    for (int32_t j = yLo - dr.yMin; j < yHi - dr.yMin; ++j) {
        for (int32_t i = xLo - dr.xMin; i < xHi - dr.xMin; ++i) {
            const uint32_t dx = uint32_t(dr.xMin + i), dy = uint32_t(dr.yMin + j);
            // A mirrored axis samples from the far edge inwards.
            const double bx = startX + i * sx + (flipX ? stX : 0), by = startY + j * sy + (flipY ? stY : 0);
            if (IsIndexed()) {
                SetPixel(dx, dy, src->GetPixel(uint32_t(std::floor(bx + 0.5)), uint32_t(std::floor(by + 0.5))));
                continue;
            }
            uint32_t color;
            // Nearest filtering takes the first sample position alone, even when reducing; an
            // enlarging or equal-sized copy has no more than one sample anyway.
            if (filter == FILTER_NEAREST || (nx == 1 && ny == 1)) {
                color = src->SampleColor(float(bx), float(by), filter, false, false);
            } else {
                // A bilinear sample sees just four source pixels, so a strong reduction would skip
                // some. Averaging an nx by ny grid of samples over the pixel's footprint brings
                // them in.
                JBColorVec sum{0, 0, 0, 0};
                for (int ky = 0; ky < ny; ++ky)
                    for (int kx = 0; kx < nx; ++kx)
                        sum.Add(JBColorVec::FromRGBA(
                            src->SampleColor(float(bx + kx * stX), float(by + ky * stY), filter, false, false)));
                sum.Scale(1.0f / float(nx * ny));
                color = sum.PackRGBA();
            }
            // Blending happens here, against what the destination pixel holds at this moment.
            // Sampling has been done without it.
            SetColor(dx, dy, color, blend);
        }
    }
}

// ---------------------------------------------------------------------------
// Mip and bleed

bool RUDOImage::MipReduce() {
    // False tells that there is no smaller level, which ends a loop building a mip chain; the
    // image is left as it was.
    if (mWidth == 0 || mHeight == 0 || (mWidth == 1 && mHeight == 1)) return false;
    RUDOImage half;
    // Sizes halve rounding down, so the last column or row of an odd size is left out: a width of
    // 5 becomes 2 and reads columns 0 to 3. A side of 1 stays 1.
    uint32_t w = mWidth == 1 ? 1 : mWidth / 2, h = mHeight == 1 ? 1 : mHeight / 2;
    half.Init(w, h, mColorFormat, mPixelFormat);
    half.CopyPaletteFrom(*this);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t c;
            // With a side of 1 there is no second column or row to average, so two pixels along
            // the other side make one instead of four.
            if (mWidth == 1) c = JBColor::Average(GetColor(0, 2 * y), GetColor(0, 2 * y + 1));
            else if (mHeight == 1) c = JBColor::Average(GetColor(2 * x, 0), GetColor(2 * x + 1, 0));
            else
                c = JBColor::Average(GetColor(2 * x, 2 * y), GetColor(2 * x + 1, 2 * y), GetColor(2 * x, 2 * y + 1),
                                     GetColor(2 * x + 1, 2 * y + 1));
            half.SetColor(x, y, c);
        }
    // The halved image replaces this one only after the last read, since all levels of the loop
    // above take their colours from the full-sized pixels.
    Take(half);
    return true;
}

// Repeats the rectangle's border pixels one pixel outwards, so that filtered sampling at its edge
// meets the same colour and not a neighbour's. The far edges are exclusive, and sides lying on the
// image's own border have no room and are skipped.
void RUDOImage::BleedRect(Rect rect) {
    rect.Bless();
    const int32_t W = int32_t(mWidth), H = int32_t(mHeight);
    int32_t x0 = std::max(rect.xMin, 0), x1 = std::min(rect.xMax, W);
    int32_t y0 = std::max(rect.yMin, 0), y1 = std::min(rect.yMax, H);
    if (x0 >= x1 || y0 >= y1 || !IsOK()) return;
    // The side columns go first because the row copies below reuse them for the corners. For a
    // rectangle from 2 to 5 on both axes of an 8 by 8 image this writes columns 1 and 5 in rows 2
    // to 4.
    for (int32_t y = y0; y < y1; ++y) {
        if (rect.xMin > 0) SetPixel(uint32_t(x0 - 1), uint32_t(y), GetPixel(uint32_t(x0), uint32_t(y)));
        if (x1 < W) SetPixel(uint32_t(x1), uint32_t(y), GetPixel(uint32_t(x1 - 1), uint32_t(y)));
    }
    // The span is widened by the columns just written. In the same example it is 1 to 5, so
    // copying row 2 to row 1 and row 4 to row 5 fills the four corners too.
    int32_t s0 = std::max(x0 - 1, 0), s1 = x1 < W ? x1 + 1 : W;
    uint32_t depth = GetPixelDepth();
    if (rect.yMin > 0)
        JBBitBuffer::Copy(GetRowAddrMutable(uint32_t(y0 - 1)), size_t(s0), GetRowAddr(uint32_t(y0)), size_t(s0),
                          size_t(s1 - s0), depth);
    if (y1 < H)
        JBBitBuffer::Copy(GetRowAddrMutable(uint32_t(y1)), size_t(s0), GetRowAddr(uint32_t(y1 - 1)), size_t(s0),
                          size_t(s1 - s0), depth);
}

// ---------------------------------------------------------------------------
// Drawing

static void ImagePlot(RUDOImage& image, int64_t x, int64_t y, uint32_t color) {
    // The cast would turn a negative coordinate into a very large one. Coordinates past the right
    // or bottom edge are passed on to SetColor.
    if (x < 0 || y < 0) return;
    image.SetColor(uint32_t(x), uint32_t(y), color);
}

// Both ends belong to the line, so one with equal ends is a single pixel. The filled shapes below
// are built from horizontal calls of this and count on that.
void RUDOImage::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color) {
    // Left to right order means x can only grow in the walks below, which leaves the direction of
    // y as the one sign to handle.
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // The sloped walks below step before they plot, so the starting pixel is drawn by nothing
    // else.
    ImagePlot(*this, x0, y0, color);
    ImagePlot(*this, x1, y1, color);
    // Straight lines run only over the pixels inside the image, so that a
    // long one costs what it draws.
    if (x0 == x1) {
        if (x0 < 0 || int64_t(x0) >= int64_t(mWidth)) return;
        // Compared in 64 bits, as the height is unsigned; an image without rows gives -1 here and
        // the loop does not run.
        const int32_t last = int32_t(std::min<int64_t>(std::max(y0, y1), int64_t(mHeight) - 1));
        for (int32_t y = std::max(std::min(y0, y1), 0); y <= last; ++y) ImagePlot(*this, x0, y, color);
        return;
    }
    if (y0 == y1) {
        if (y0 < 0 || int64_t(y0) >= int64_t(mHeight)) return;
        const int32_t last = int32_t(std::min<int64_t>(x1, int64_t(mWidth) - 1));
        for (int32_t x = std::max(x0, 0); x <= last; ++x) ImagePlot(*this, x, y0, color);
        return;
    }
    // Differences of two 32-bit coordinates can need 33 bits, and the error term doubles them,
    // hence the 64-bit arithmetic.
    int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0, ady = std::abs(dy);
    int64_t sy = dy < 0 ? -1 : 1;
    int64_t x = x0, y = y0;
    // Steep lines step y each time and x now and then, so that no row is left without a pixel.
    // From (0, 0) to (2, 4), h starts at 0 and the walk plots (0, 1), (1, 2), (1, 3) and (2, 4),
    // ending exactly on the far end.
    if (ady > dx) {
        int64_t h = 2 * dx - ady;
        while (y != y1) {
            if (h > 0) {
                x += 1;
                h += 2 * dx - 2 * ady;
            } else {
                h += 2 * dx;
            }
            y += sy;
            ImagePlot(*this, x, y, color);
        }
    } else {
        // The same walk with the axes exchanged. h tells on which side of the true line the next
        // pixel would fall: above zero the minor axis moves along, and a tie stays on the current
        // row.
        int64_t h = 2 * ady - dx;
        while (x != x1) {
            if (h > 0) {
                y += sy;
                h += 2 * ady - 2 * dx;
            } else {
                h += 2 * ady;
            }
            x += 1;
            ImagePlot(*this, x, y, color);
        }
    }
}

// Zeroes the pixels' bits, which in an indexed image means index 0, whatever colour that entry
// has. The far edges are exclusive and reversed corners are accepted.
void RUDOImage::ClearRect(Rect rect) {
    rect.Bless();
    int32_t x0 = std::clamp(rect.xMin, 0, int32_t(mWidth)), x1 = std::clamp(rect.xMax, 0, int32_t(mWidth));
    int32_t y0 = std::clamp(rect.yMin, 0, int32_t(mHeight)), y1 = std::clamp(rect.yMax, 0, int32_t(mHeight));
    // After clamping, a rectangle lying off the image has equal edges and ends here, before a row
    // address is asked for.
    if (x0 >= x1 || y0 >= y1 || !IsOK()) return;
    for (int32_t y = y0; y < y1; ++y)
        JBBitBuffer::Clear(GetRowAddrMutable(uint32_t(y)), size_t(x0), size_t(x1 - x0), GetPixelDepth());
}

void RUDOImage::FillRect(Rect rect, uint32_t color) {
    // A fully zero colour needs no plotting, so whole runs are cleared row by row.
    if (color == 0) {
        ClearRect(rect);
        return;
    }
    rect.Bless();
    int32_t x0 = std::clamp(rect.xMin, 0, int32_t(mWidth)), x1 = std::clamp(rect.xMax, 0, int32_t(mWidth));
    int32_t y0 = std::clamp(rect.yMin, 0, int32_t(mHeight)), y1 = std::clamp(rect.yMax, 0, int32_t(mHeight));
    // With no width left after clamping there is nothing to fill, but DrawLine would still plot a
    // pixel in each row.
    if (x0 == x1) return;
    for (int32_t y = y0; y < y1; ++y) DrawLine(x0, y, x1, y, color);
}

bool RUDOImage::FillCircle(float fx, float fy, float radius, uint32_t color) {
    const float most = float(kMaxShapeExtent);
    // Written as a negated test so that a NaN, which fails every comparison, is refused too. The
    // bound also keeps the casts below and the sums of centre and radius within 32 bits.
    if (!(std::fabs(fx) <= most && std::fabs(fy) <= most && std::fabs(radius) <= most)) return false;
    int32_t cx = int32_t(fx), cy = int32_t(fy), r = int32_t(radius);
    // The two axes are drawn first: the walk below starts at Y = 1 and never draws the middle row.
    // A radius below 1 truncates to 0, and these lines then plot just the centre.
    DrawLine(cx, cy + r, cx, cy - r, color);
    DrawLine(cx + r, cy, cx - r, cy, color);
    if (r <= 0) return true;
    // Midpoint circle walk over one eighth of the outline, with f telling whether the next point
    // falls outside the circle. For r = 3 it visits X = 3, Y = 1 and then X = 2, Y = 2, giving
    // half-widths 3, 3, 2 and 1 for the rows 0 to 3 away from the centre.
    int32_t f = 1 - r, ddx = -2 * r, ddy = 1, X = r, Y = 0;
    while (Y < X) {
        if (f >= 0) {
            X -= 1;
            ddx += 2;
            f += ddx;
        }
        ddy += 2;
        f += ddy;
        Y += 1;
        // Each point of the eighth serves four rows by symmetry: two near the top and bottom, two
        // near the middle. Rows can be drawn more than once, which changes nothing with a plain
        // colour.
        DrawLine(cx - Y, cy + X, cx + Y, cy + X, color);
        DrawLine(cx - Y, cy - X, cx + Y, cy - X, color);
        DrawLine(cx - X, cy + Y, cx + X, cy + Y, color);
        DrawLine(cx - X, cy - Y, cx + X, cy - Y, color);
    }
    return true;
}

void RUDOImage::FillEllipse(int32_t cx, int32_t cy, int32_t a, int32_t b, uint32_t color) {
    // Without a width or a height the ellipse is the line between its ends
    // (the walk below would never leave its first half).
    if (a == 0 || b == 0) {
        DrawLine(cx - a, cy - b, cx + a, cy + b, color);
        return;
    }
    // The walk keeps to integers: stopX and stopY follow 2 * b * b * X and 2 * a * a * Y, and
    // where they meet the outline turns from steep to flat. The squares outgrow 32 bits quickly,
    // hence the 64-bit variables.
    int64_t A2 = 2 * int64_t(a) * a, B2 = 2 * int64_t(b) * b;
    int64_t X = a, Y = 0, xc = int64_t(b) * b * (1 - 2 * int64_t(a)), yc = int64_t(a) * a, err = 0;
    int64_t stopX = B2 * a, stopY = 0;
    // Steep half: one new row per step, starting at the widest one, with X shrinking when the
    // error says so. For a = 2, b = 1 this draws just the middle row, from -2 to 2.
    while (stopY <= stopX) {
        DrawLine(int32_t(cx - X), int32_t(cy + Y), int32_t(cx + X), int32_t(cy + Y), color);
        DrawLine(int32_t(cx - X), int32_t(cy - Y), int32_t(cx + X), int32_t(cy - Y), color);
        Y += 1;
        stopY += A2;
        if (2 * (err + yc) + xc > 0) {
            X -= 1;
            stopX -= B2;
            err += yc + xc;
            xc += B2;
        } else {
            err += yc;
        }
        yc += A2;
    }
    // Flat half: starts anew from the top and bottom ends and steps X instead, until it meets the
    // first half. In the example it draws the rows at -1 and 1, growing from one pixel to three.
    X = 0;
    Y = b;
    xc = int64_t(b) * b;
    yc = int64_t(a) * a * (1 - 2 * int64_t(b));
    err = 0;
    stopX = 0;
    stopY = A2 * b;
    while (stopX <= stopY) {
        DrawLine(int32_t(cx - X), int32_t(cy + Y), int32_t(cx + X), int32_t(cy + Y), color);
        DrawLine(int32_t(cx - X), int32_t(cy - Y), int32_t(cx + X), int32_t(cy - Y), color);
        X += 1;
        stopX += B2;
        if (2 * (err + xc) + yc > 0) {
            Y -= 1;
            stopY -= A2;
            err += xc + yc;
            yc += A2;
        } else {
            err += xc;
        }
        xc += B2;
    }
}

// ---------------------------------------------------------------------------
// Convolution

namespace {

// Positions off the image take the nearest edge pixel, so borders do not darken under a blur. The
// size must not be zero; the loops calling this do not run for an empty image.
int64_t ImageClampCoord(int64_t v, uint32_t size) { return v < 0 ? 0 : (v >= int64_t(size) ? int64_t(size) - 1 : v); }

}  // namespace

// The kernel comes by value, so normalising it leaves the caller's numbers alone. Returns a new
// image for the caller, or null for an empty kernel.
RUDOImage* RUDOImage::Convolved1D(std::vector<float> kernel, bool horizontal, bool normalize) const {
    if (kernel.empty()) return nullptr;
    if (normalize) NormalizeKernel(kernel.data(), kernel.size());
    auto* image = new RUDOImage();
    image->Convolve1D(*this, kernel.data(), uint32_t(kernel.size()), horizontal);
    return image;
}

// Unlike Convolved1D this never returns null: an empty kernel, or one with rows but no columns,
// gives a new image with nothing in it.
RUDOImage* RUDOImage::Convolved(std::vector<float> kernel, uint32_t rows, uint32_t columns, bool normalize) const {
    auto* image = new RUDOImage();
    if (!kernel.empty()) image->ConvolveKernel(*this, std::move(kernel), rows, columns, normalize);
    return image;
}

// The result is built apart and taken over at the end, so source may be this very image. Sources
// that are not true colour come out as a plain copy.
void RUDOImage::Convolve1D(const RUDOImage& source, const float* kernel, uint32_t n, bool horizontal) {
    RUDOImage result;
    result.Copy(source);
    result.GetBitmapMutable();
    if (source.mPixelFormat == PIXEL_FMT_TRUECOLOR && n > 0) {
        // The kernel is centred on the pixel: three weights reach from -1 to 1, four from -2 to 1.
        // At x = 0 three weights read the columns 0, 0 and 1.
        const int64_t half = n / 2;
        for (uint32_t y = 0; y < source.mHeight; ++y)
            for (uint32_t x = 0; x < source.mWidth; ++x) {
                JBColorVec sum{0, 0, 0, 0};
                for (uint32_t k = 0; k < n; ++k) {
                    int64_t sx = horizontal ? ImageClampCoord(int64_t(x) + k - half, source.mWidth) : x;
                    int64_t sy = horizontal ? y : ImageClampCoord(int64_t(y) + k - half, source.mHeight);
                    JBColorVec c = JBColorVec::FromRGBA(source.GetColor(uint32_t(sx), uint32_t(sy)));
                    c.Scale(kernel[k]);
                    sum.Add(c);
                }
                // Weights may be negative or add up to more than one, so the sum can leave the
                // range that packing into bytes expects.
                sum.Clamp();
                result.SetColor(x, y, sum.PackRGBA());
            }
    }
    Take(result);
}

// The two-dimensional form. Weights lie row by row, the one for row r and column c at r * columns
// + c, so the kernel must hold rows * columns numbers. The weight at rows / 2, columns / 2 falls
// on the pixel itself.
void RUDOImage::Convolve(const RUDOImage& source, const float* kernel, uint32_t rows, uint32_t columns) {
    RUDOImage result;
    result.Copy(source);
    result.GetBitmapMutable();
    if (source.mPixelFormat == PIXEL_FMT_TRUECOLOR && rows > 0 && columns > 0) {
        for (uint32_t y = 0; y < source.mHeight; ++y)
            for (uint32_t x = 0; x < source.mWidth; ++x) {
                JBColorVec sum{0, 0, 0, 0};
                for (uint32_t r = 0; r < rows; ++r)
                    for (uint32_t c = 0; c < columns; ++c) {
                        // The sum is formed in 64 bits from the left, so subtracting the unsigned
                        // half goes below zero near the edge as intended and does not wrap round.
                        int64_t sx = ImageClampCoord(int64_t(x) + c - columns / 2, source.mWidth);
                        int64_t sy = ImageClampCoord(int64_t(y) + r - rows / 2, source.mHeight);
                        JBColorVec v = JBColorVec::FromRGBA(source.GetColor(uint32_t(sx), uint32_t(sy)));
                        v.Scale(kernel[r * columns + c]);
                        sum.Add(v);
                    }
                sum.Clamp();
                result.SetColor(x, y, sum.PackRGBA());
            }
    }
    Take(result);
}

// Runs the same weights along the rows and then along the columns of that result. Nine weights
// cost 18 reads a pixel this way against 81 for the full square. Between the passes the colours
// are clamped and packed once.
void RUDOImage::ConvolveSeparable(const RUDOImage& source, const float* kernel, uint32_t n) {
    RUDOImage temp;
    temp.Convolve1D(source, kernel, n, true);
    Convolve1D(temp, kernel, n, false);
}

void RUDOImage::ConvolveKernel(const RUDOImage& source, std::vector<float> kernel, uint32_t rows, uint32_t columns,
                               bool normalize) {
    if (kernel.empty()) return;
    if (normalize) NormalizeKernel(kernel.data(), kernel.size());
    // Zero rows is the sign for a separable kernel, whose whole list is used in both directions.
    // Rows without columns do nothing, and this image keeps its contents.
    if (rows == 0) ConvolveSeparable(source, kernel.data(), uint32_t(kernel.size()));
    else if (columns > 0) Convolve(source, kernel.data(), rows, columns);
}

// Scales the weights to a sum of one, which keeps the overall brightness: 1, 2, 1 becomes 0.25,
// 0.5, 0.25.
void RUDOImage::NormalizeKernel(float* kernel, size_t n) {
    float sum = 0;
    for (size_t i = 0; i < n; ++i) sum += kernel[i];
    if (sum == 0) return;  // a kernel summing to zero (an edge detector) stays as given
    for (size_t i = 0; i < n; ++i) kernel[i] /= sum;
}

std::vector<float> RUDOImage::GaussianKernel(float radius, float sigma) {
    // The negated comparison turns away NaN along with zero and negative radii. The upper limit
    // bounds the allocation and the cost per pixel; the answer is an empty kernel, which the
    // convolutions above treat as nothing to do.
    if (!(radius > 0) || radius > kMaxKernelRadius) return {};
    // Always odd, so that there is a middle weight: a radius of 2 gives five.
    const uint32_t n = 2 * uint32_t(std::ceil(radius)) + 1;
    std::vector<float> k(n);
    CalculateGaussianKernel(radius, sigma, k.data(), n);
    return k;
}

RUDOImage* RUDOImage::ResizedCopy(uint32_t width, uint32_t height, uint32_t filter) const {
    auto* image = new RUDOImage();
    image->Init(width, height, GetColorFormat(), GetPixelFormat());
    JBColorBlendFunc blend;
    // EQ_NONE lets the samples replace the new image's pixels without blending. As the formats are
    // taken over too, a request for the unchanged size can use CopyRect's direct route.
    blend.Init(JBColorBlendFunc::FACTOR_ZERO, JBColorBlendFunc::FACTOR_ZERO, JBColorBlendFunc::EQ_NONE);
    Rect dr;
    dr.Init(0, 0, int32_t(width), int32_t(height));
    image->CopyRect(*this, GetRect(), dr, filter, blend);
    return image;
}

void RUDOImage::CalculateGaussianKernel(float radius, float sigma, float* values, uint32_t n) {
    float sum = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // The bell's peak lies at i = radius. For radius 1 and sigma 1 the three weights come out
        // as about 0.274, 0.452 and 0.274; the leading factor 2 cancels in the division below.
        double x = double(i) - radius;
        values[i] = float(2.0 * std::exp(-(x * x) / (2.0 * double(sigma) * sigma)));
        sum += values[i];
    }
    // When every weight has underflowed to zero there is nothing to divide by, and the zeros stay.
    if (sum > 0)
        for (uint32_t i = 0; i < n; ++i) values[i] /= sum;
}

// ---------------------------------------------------------------------------
// Colour operations

namespace {

// Hands the colours to run as pointer and count. An indexed image keeps its colours in the
// palette, so changing that once recolours the picture and the pixels stay untouched; otherwise
// run is called once per row. A null palette means no call.
template <class F>
void ImageEachRun(RUDOImage& image, void* palette, F run) {
    if (image.IsIndexed()) {
        if (palette) run(palette, image.GetPaletteCount());
        return;
    }
    if (!image.IsOK()) return;
    for (uint32_t y = 0; y < image.GetHeight(); ++y) run(image.GetRowAddrMutable(y), image.GetWidth());
}

}  // namespace

void RUDOImage::Desaturate(float rWeight, float gWeight, float bWeight, float amount) {
    if (amount == 0) return;
    // The palette is asked for in writable form only when the image is indexed, and after the
    // early return, so a call without effect does not touch it.
    ImageEachRun(*this, IsIndexed() ? mPalette.GetBufferMutable() : nullptr, [&](void* p, size_t n) {
        JBColor::Desaturate(p, mColorFormat, n, rWeight, gWeight, bWeight, amount);
    });
}

void RUDOImage::GammaCorrection(float gamma) {
    // An exponent of one would map each value to itself.
    if (gamma == 1.0f) return;
    ImageEachRun(*this, IsIndexed() ? mPalette.GetBufferMutable() : nullptr,
                 [&](void* p, size_t n) { JBColor::GammaCorrection(p, mColorFormat, n, gamma); });
}

void RUDOImage::Mix(const float matrix[16], float amount) {
    if (amount == 0) return;
    // The numbers come row by row (the first row makes the new red); the
    // matrix keeps its elements column by column.
    JBMatrix4x4 m;
    // Entry matrix[row * 4 + col] goes to that row and column, so matrix[4] begins the second row.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) m.At(row, col) = matrix[row * 4 + col];
    ImageEachRun(*this, IsIndexed() ? mPalette.GetBufferMutable() : nullptr,
                 [&](void* p, size_t n) { JBColor::Mix(p, mColorFormat, n, m, amount); });
}

void RUDOImage::SimpleThreshold(float r, float g, float b, float a) {
    // The threshold is converted once into the image's own colour format, so it can be compared
    // with the stored colours without converting each of them.
    uint32_t threshold = JBColor::ConvertFromRGBA(JBColor::PackRGBA(r, g, b, a), mColorFormat);
    ImageEachRun(*this, IsIndexed() ? mPalette.GetBufferMutable() : nullptr,
                 [&](void* p, size_t n) { JBColor::SimpleThreshold(p, mColorFormat, n, threshold); });
}

// ---------------------------------------------------------------------------
// Measures

JBColorVec RUDOImage::Average() const {
    JBColorVec sum{0, 0, 0, 0};
    // Returning the zero sum here also avoids the division by zero below.
    if (mWidth == 0 || mHeight == 0) return sum;
    for (uint32_t y = 0; y < mHeight; ++y)
        for (uint32_t x = 0; x < mWidth; ++x) sum.Add(JBColorVec::FromRGBA(GetColor(x, y)));
    // The mean is returned as floats and is not rounded to bytes, so small differences between
    // images remain visible.
    sum.Scale(1.0f / (float(mWidth) * float(mHeight)));
    return sum;
}

bool RUDOImage::Compare(const RUDOImage& other) const {
    // Images of different sizes never match. Past this point only how often values occur counts,
    // not where: an image and its mirror image compare as equal.
    if (mWidth != other.mWidth || mHeight != other.mHeight) return false;
    auto histogram = [](const RUDOImage& image, float out[16]) {
        for (int i = 0; i < 16; ++i) out[i] = 0;
        for (uint32_t y = 0; y < image.mHeight; ++y)
            for (uint32_t x = 0; x < image.mWidth; ++x) {
                JBColorVec c = JBColorVec::FromRGBA(image.GetColor(x, y));
                const float v[4] = {c.mR, c.mG, c.mB, c.mA};
                for (int k = 0; k < 4; ++k) {
                    // Four buckets for each channel: values below 0.5 fall into the first, from
                    // 0.5 into the second, from 0.75 into the third, and only 1.0 reaches the
                    // last.
                    int bucket = int(std::max(0.0f, 4.0f * v[k] - 1.0f));
                    out[k * 4 + std::min(bucket, 3)] += 1;
                }
            }
        float n = float(image.mWidth) * float(image.mHeight);
        // Counts become shares of the pixels, so the limit below means the same at any size. Two
        // empty images keep zeros throughout and match.
        if (n > 0)
            for (int i = 0; i < 16; ++i) out[i] /= n;
    };
    float a[16], b[16];
    histogram(*this, a);
    histogram(other, b);
    float diff = 0;
    for (int i = 0; i < 16; ++i) diff += std::fabs(a[i] - b[i]);
    // A value that changes its bucket adds twice its share, once where it left and once where it
    // arrived. In a 100 by 100 image that is 0.0002, so 50 such changes add up to 0.01 and still
    // pass.
    return diff < 0.02f;
}

// ---------------------------------------------------------------------------
// Cells

void RUDOImage::SubdivideRect(float cellWidth, float cellHeight, float xMin, float yMin, float xMax, float yMax,
                              std::vector<Cell>& cells, uint32_t& columns, uint32_t& rows) {
    // The outputs are reset first, so each early return below leaves no cells and zero counts.
    cells.clear();
    columns = rows = 0;
    cellWidth = std::fabs(cellWidth);
    cellHeight = std::fabs(cellHeight);
    // A zero cell or a negative corner gives no cells (no runaway loop).
    if (!(cellWidth > 0) || !(cellHeight > 0) || xMin < 0 || yMin < 0 || xMax < 0 || yMax < 0) return;
    // The grid is anchored at the origin and not at the rectangle. Cells of 10 over x from 5 to 25
    // touch columns 0 to 2, and give 5 to 10, 10 to 20 and 20 to 25.
    const double c0 = std::trunc(double(xMin) / cellWidth), c1 = std::trunc(double(xMax) / cellWidth);
    const double r0 = std::trunc(double(yMin) / cellHeight), r1 = std::trunc(double(yMax) / cellHeight);
    // The cells are counted, not stepped through by their position: past
    // 2^53 adding one to a position leaves it where it was, and a corner at
    // infinity has no count at all (NaN); either gives no cells.
    const double across = c1 - c0 + 1, down = r1 - r0 + 1;
    // The product is limited before the casts, which bounds the memory and makes sure that both
    // counts fit 32 bits. Being negated, the test also catches a NaN corner, and corners in
    // reversed order that give a count below one.
    if (!(across >= 1 && down >= 1 && across * down <= 1e7)) return;
    const uint32_t nc = uint32_t(across), nr = uint32_t(down);
    for (uint32_t j = 0; j < nr; ++j)
        for (uint32_t i = 0; i < nc; ++i) {
            const double c = c0 + i, r = r0 + j;
            float x0 = std::max(float(c * cellWidth), xMin), x1 = std::min(float(c * cellWidth + cellWidth), xMax);
            float y0 = std::max(float(r * cellHeight), yMin), y1 = std::min(float(r * cellHeight + cellHeight), yMax);
            // A far corner lying exactly on a grid line counts one cell too many, which has no
            // width or height and is dropped here: y from 0 to 10 with cells of 10 counts two rows
            // and keeps one.
            if (x0 > x1 || y0 > y1 || x0 == x1 || y0 == y1) continue;
            cells.push_back({x0, y0, x1, y1});
            // The counts follow the last cell kept, so dropped ones at the far side are not
            // included.
            columns = i + 1;
            rows = j + 1;
        }
}

// ---------------------------------------------------------------------------
// Signed distances from alpha

namespace {

// The step from a grid cell to the nearest target found so far, rather than a distance: offsets
// can be added from cell to cell without rounding. Lengths are compared squared, in 64 bits.
struct SdfOffset {
    int32_t dx, dy;
    int64_t Length2() const { return int64_t(dx) * dx + int64_t(dy) * dy; }
};

// Stands for no target found yet: so far away that a real offset normally wins, yet small enough
// to add steps to without overflow.
constexpr int32_t SDF_EMPTY = 9999;

// 8-point sequential Euclidean distance transform over a grid of offsets.
void SdfSweep(std::vector<SdfOffset>& g, int32_t w, int32_t h) {
    // Cells beyond the border read as having no target, so the sweeps need no special case at the
    // edges.
    auto get = [&](int32_t x, int32_t y) -> SdfOffset {
        if (x < 0 || y < 0 || x >= w || y >= h) return {SDF_EMPTY, SDF_EMPTY};
        return g[size_t(y) * w + x];
    };
    // Going by way of a neighbour costs its own offset plus the step to it: if the left
    // neighbour's target lies at (-2, 0), this cell's candidate is (-3, 0). Equal lengths keep
    // what is there.
    auto compare = [&](SdfOffset& p, int32_t x, int32_t y, int32_t ox, int32_t oy) {
        SdfOffset o = get(x + ox, y + oy);
        o.dx += ox;
        o.dy += oy;
        if (o.Length2() < p.Length2()) p = o;
    };
    // Downward pass: each cell draws on its left neighbour and the three above, which are already
    // up to date. The return run along the row then carries targets leftwards, and must finish
    // before the next row reads them.
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            SdfOffset& p = g[size_t(y) * w + x];
            compare(p, x, y, -1, 0);
            compare(p, x, y, 0, -1);
            compare(p, x, y, -1, -1);
            compare(p, x, y, 1, -1);
        }
        for (int32_t x = w - 1; x >= 0; --x) compare(g[size_t(y) * w + x], x, y, 1, 0);
    }
    // Upward pass, the mirror image of the first, for targets lying below. It builds on the first
    // pass's results, so the order within each row matters here as well.
    for (int32_t y = h - 1; y >= 0; --y) {
        for (int32_t x = w - 1; x >= 0; --x) {
            SdfOffset& p = g[size_t(y) * w + x];
            compare(p, x, y, 1, 0);
            compare(p, x, y, 0, 1);
            compare(p, x, y, -1, 1);
            compare(p, x, y, 1, 1);
        }
        for (int32_t x = 0; x < w; ++x) compare(g[size_t(y) * w + x], x, y, -1, 0);
    }
}

}  // namespace

void RUDOImage::GenerateSDF(Rect rect) {
    const int32_t x0 = std::min(rect.xMin, rect.xMax), y0 = std::min(rect.yMin, rect.yMax);
    // Both corners belong to the rectangle, hence the added one, and the 64-bit difference cannot
    // overflow. The limit that follows allows a 64 by 64 image 66 * 66 * 4 + 64 = 17488 cells.
    const int64_t w64 = int64_t(std::abs(int64_t(rect.xMax) - rect.xMin)) + 1;
    const int64_t h64 = int64_t(std::abs(int64_t(rect.yMax) - rect.yMin)) + 1;
    // The grids cover only what lies on the image; nothing outside is written.
    if (w64 * h64 > int64_t(mWidth + 2) * int64_t(mHeight + 2) * 4 + 64) return;
    const int32_t w = int32_t(w64), h = int32_t(h64);
    std::vector<SdfOffset> outside(size_t(w) * h), inside(size_t(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int64_t px = int64_t(x0) + x, py = int64_t(y0) + y;
            uint32_t alpha = (px >= 0 && py >= 0) ? GetColor(uint32_t(px), uint32_t(py)) >> 24 : 0;
            size_t i = size_t(y) * w + x;
            // Despite its name, outside has its targets on the transparent pixels, so after the
            // sweep it holds how deep a pixel lies within the shape; inside holds how far a
            // transparent one is from it.
            outside[i] = alpha == 0 ? SdfOffset{0, 0} : SdfOffset{SDF_EMPTY, SDF_EMPTY};
            inside[i] = alpha != 0 ? SdfOffset{0, 0} : SdfOffset{SDF_EMPTY, SDF_EMPTY};
        }
    SdfSweep(outside, w, h);
    SdfSweep(inside, w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int64_t px = int64_t(x0) + x, py = int64_t(y0) + y;
            if (px < 0 || py < 0 || px >= mWidth || py >= mHeight) continue;
            size_t i = size_t(y) * w + x;
            // One of the two lengths is zero for each pixel, so d is positive within the shape and
            // negative around it.
            double d = std::trunc(std::sqrt(double(outside[i].Length2()))) -
                       std::trunc(std::sqrt(double(inside[i].Length2())));
            // Distances from -30 to 30 pixels spread over the alpha range: 6 pixels deep gives 36
            // / 60 = 0.6, 6 pixels away gives 0.4. Anything further is cut off at 0 or 1.
            float a = std::clamp(float((d + 30.0) / 60.0), 0.0f, 1.0f);
            // Writing waits until both grids are finished, because it replaces the alpha they were
            // made from. The colour itself is set to black.
            SetColor(uint32_t(px), uint32_t(py), JBColor::PackRGBA(0.0f, 0.0f, 0.0f, a));
        }
}

void RUDOImage::GenerateSDFAA(Rect rect, float threshold) {
    // The threshold scales the distances into alpha: zero or less has no scale.
    if (!(threshold > 0.0f)) return;
    // Here the far edges are exclusive, unlike in GenerateSDF, so a rectangle without width or
    // height has no pixels.
    rect.Bless();
    const int64_t w64 = int64_t(rect.xMax) - rect.xMin, h64 = int64_t(rect.yMax) - rect.yMin;
    if (w64 <= 0 || h64 <= 0) return;
    // As above: the working grids stay within reach of the image.
    if (w64 * h64 > int64_t(mWidth + 2) * int64_t(mHeight + 2) * 4 + 64) return;
    const int32_t w = int32_t(w64), h = int32_t(h64);
    const size_t n = size_t(w) * h;
    auto* offX = static_cast<int16_t*>(jb_malloc(n * sizeof(int16_t)));
    auto* offY = static_cast<int16_t*>(jb_malloc(n * sizeof(int16_t)));
    auto* coverage = static_cast<double*>(jb_malloc(n * sizeof(double)));
    auto* gx = static_cast<double*>(jb_calloc(n, sizeof(double)));
    auto* gy = static_cast<double*>(jb_calloc(n, sizeof(double)));
    auto* outside = static_cast<double*>(jb_malloc(n * sizeof(double)));
    auto* inside = static_cast<double*>(jb_malloc(n * sizeof(double)));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int64_t px = int64_t(rect.xMin) + x, py = int64_t(rect.yMin) + y;
            bool on = px >= 0 && py >= 0 && px < mWidth && py < mHeight;
            // Keeps the partial alpha of smoothed edges as coverage from 0 to 1, so the edge can
            // be placed within a pixel. Cells off the image count as empty.
            coverage[size_t(y) * w + x] = on ? double(GetColor(uint32_t(px), uint32_t(py)) >> 24) / 255.0 : 0.0;
        }
    JBDistanceTransform::ComputeGradient(coverage, w, h, gx, gy);
    JBDistanceTransform::TransformAA(coverage, gx, gy, w, h, offX, offY, outside);
    // The second transform measures the other side of the edge by running on the inverted
    // coverage. The gradients are zeroed again so that it starts from the same state as the first;
    // offX and offY are scratch space for both.
    for (size_t i = 0; i < n; ++i) coverage[i] = 1.0 - coverage[i];
    std::memset(gx, 0, n * sizeof(double));
    std::memset(gy, 0, n * sizeof(double));
    JBDistanceTransform::ComputeGradient(coverage, w, h, gx, gy);
    JBDistanceTransform::TransformAA(coverage, gx, gy, w, h, offX, offY, inside);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int64_t px = int64_t(rect.xMin) + x, py = int64_t(rect.yMin) + y;
            if (px < 0 || py < 0 || px >= mWidth || py >= mHeight) continue;
            size_t i = size_t(y) * w + x;
            double o = std::max(outside[i], 0.0), in = std::max(inside[i], 0.0);
            // The edge gets 0.5, and the threshold is the distance at which alpha reaches 0 or 1.
            // With a threshold of 4, a pixel 2 outside gets 0.5 * (1 - 0.5) = 0.25, and one 4
            // inside gets 1.
            float a = std::clamp(float(0.5 * (1.0 - (o - in) / threshold)), 0.0f, 1.0f);
            SetColor(uint32_t(px), uint32_t(py), JBColor::PackRGBA(0.0f, 0.0f, 0.0f, a));
        }
    // All seven buffers live until here; a return added after their allocation would have to
    // release them as well.
    for (void* p : {static_cast<void*>(offX), static_cast<void*>(offY), static_cast<void*>(coverage),
                    static_cast<void*>(gx), static_cast<void*>(gy), static_cast<void*>(outside),
                    static_cast<void*>(inside)})
        jb_free(p);
}

bool RUDOImage::GenerateSDFDeadReckoning(Rect rect, int32_t range) {
    // Alphas are distances divided by the range: without one there is no scale.
    if (range <= 0) return false;
    const int32_t x0 = std::min(rect.xMin, rect.xMax), y0 = std::min(rect.yMin, rect.yMax);
    const int64_t w64 = std::abs(int64_t(rect.xMax) - rect.xMin) + 1;
    const int64_t h64 = std::abs(int64_t(rect.yMax) - rect.yMin) + 1;
    // A rectangle far larger than the image cannot be worked on: the same
    // answer as a failed allocation, the image untouched.
    const bool tooLarge = w64 * h64 > int64_t(mWidth + 2) * int64_t(mHeight + 2) * 4 + 64;
    // When too large, the count stays zero and neither buffer is requested, so the product is
    // never used as a size. Both cases then share the failure path below.
    const size_t n = tooLarge ? 0 : size_t(w64 * h64);
    auto* dist = tooLarge ? nullptr : static_cast<float*>(jb_try_malloc(n * sizeof(float)));
    auto* in = tooLarge ? nullptr : static_cast<int32_t*>(jb_try_malloc(n * sizeof(int32_t)));
    if (!dist || !in) {
        jb_free(dist);
        jb_free(in);
        jb_printf("ERROR: Out of memory\n");
        return false;
    }
    const int32_t w = int32_t(w64), h = int32_t(h64);
    auto at = [w](int32_t x, int32_t y) { return size_t(y) * w + x; };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int64_t px = int64_t(x0) + x, py = int64_t(y0) + y;
            bool on = px >= 0 && py >= 0 && px < mWidth && py < mHeight;
            float a = on ? float(GetColor(uint32_t(px), uint32_t(py)) >> 24) / 255.0f : 0.0f;
            // Alpha is reduced to in or out: 128 and above counts as in, 127 as out.
            in[at(x, y)] = a > 0.5f ? 1 : 0;
            // The largest float stands for not reached yet. Adding 3 or 4 to it rounds back to the
            // same value, so the passes below never produce an infinity.
            dist[at(x, y)] = std::numeric_limits<float>::max();
        }
    // Pixels with a differing neighbour on one of four sides form the edge and start at zero, on
    // both sides of it. The outermost ring is left out throughout, so neighbours can be read
    // without bounds checks.
    for (int32_t y = 1; y + 1 < h; ++y)
        for (int32_t x = 1; x + 1 < w; ++x) {
            int32_t f = in[at(x, y)];
            if (in[at(x - 1, y)] != f || in[at(x + 1, y)] != f || in[at(x, y - 1)] != f || in[at(x, y + 1)] != f)
                dist[at(x, y)] = 0.0f;
        }
    // Distances spread from above and from the left, a straight step costing 3 and a diagonal one
    // 4. They therefore count in about thirds of a pixel: three pixels straight away is 9.
    for (int32_t y = 1; y + 1 < h; ++y)
        for (int32_t x = 1; x + 1 < w; ++x) {
            float& d = dist[at(x, y)];
            d = std::min({d, dist[at(x - 1, y - 1)] + 4.0f, dist[at(x, y - 1)] + 3.0f, dist[at(x + 1, y - 1)] + 4.0f,
                          dist[at(x - 1, y)] + 3.0f});
        }
    // The backward pass brings in edges lying below or to the right. It has to follow the forward
    // one, whose values it improves.
    for (int32_t y = h - 2; y >= 1; --y)
        for (int32_t x = w - 2; x >= 1; --x) {
            float& d = dist[at(x, y)];
            d = std::min({d, dist[at(x + 1, y + 1)] + 4.0f, dist[at(x, y + 1)] + 3.0f, dist[at(x - 1, y + 1)] + 4.0f,
                          dist[at(x + 1, y)] + 3.0f});
        }
    // The half is an integer division, so a range of 5 shifts by 2. The range is in the same units
    // as the distances, three to a pixel.
    const float r = float(range), half = float(range / 2);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int64_t px = int64_t(x0) + x, py = int64_t(y0) + y;
            if (px < 0 || py < 0 || px >= mWidth || py >= mHeight) continue;
            // The outermost ring has no distance of its own and is written fully transparent.
            float alpha = 0.0f;
            if (x > 0 && y > 0 && x + 1 < w && y + 1 < h) {
                // The sign comes from the in or out flag. With a range of 24, two pixels inside is
                // 6 and gives (6 + 12) / 24 = 0.75; two pixels outside gives 0.25.
                float d = in[at(x, y)] ? dist[at(x, y)] : -dist[at(x, y)];
                alpha = std::clamp((d + half) / r, 0.0f, 1.0f);
            }
            SetColor(uint32_t(px), uint32_t(py), JBColor::PackRGBA(0.0f, 0.0f, 0.0f, alpha));
        }
    jb_free(dist);
    jb_free(in);
    return true;
}

void RUDOImage::GenerateOutlineFromSDF(Rect rect, float minimum, float maximum, const JBColorVec& color) {
    // Both corners are included and clamped to the image. An image without pixels gives an end of
    // -1, so the loops do not run.
    const int32_t x0 = std::max(std::min(rect.xMin, rect.xMax), 0), y0 = std::max(std::min(rect.yMin, rect.yMax), 0);
    const int32_t x1 = std::min(std::max(rect.xMin, rect.xMax), int32_t(mWidth) - 1);
    const int32_t y1 = std::min(std::max(rect.yMin, rect.yMax), int32_t(mHeight) - 1);
    const uint32_t packed = color.PackRGBA();
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            float a = float(GetColor(uint32_t(x), uint32_t(y)) >> 24) / 255.0f;
            // Works on alpha left by one of the distance functions above and overwrites it: the
            // band gets the colour, everything else in the rectangle becomes transparent, so a
            // second run would not see the distances. The minimum is exclusive, the maximum
            // inclusive; with 0.4 and 0.5, alpha 115 (0.451) is coloured and 128 (0.502) is not.
            SetColor(uint32_t(x), uint32_t(y), (a > minimum && a <= maximum) ? packed : 0u);
        }
}
