// The FreeType reader: opening faces from bytes read through the virtual
// file system, sizes, glyph metrics, kerning, and rasterising filled or
// stroked outlines into an image through the span writer.
#include "rudo-text/RUDOFreeTypeFontReader.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include "jb-stream/JBFileStream.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/RUDOLogReport.h"

namespace {

// The widest or tallest glyph read, in ems of the size it is read at.
constexpr int64_t kMaxGlyphEms = 16;

// FreeType's 26.6 lengths as whole pixels, rounded towards minus infinity.
float FreeTypePixels(FT_Pos v) { return static_cast<float>(v >> 6); }

struct FreeTypeSpanTarget {
    RUDOImage* image;
    int32_t px, py;
    uint32_t color;
    JBColorBlendFunc blend;
    // The image pixels the spans may touch: x0, y0 in, x1, y1 out.
    int64_t x0, y0, x1, y1;
};

// The image's whole area, narrowed to the reader's clip when it has one.
void FreeTypeClipTarget(FreeTypeSpanTarget& t, bool clip, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    t.x0 = 0, t.y0 = 0;
    t.x1 = t.image->GetWidth(), t.y1 = t.image->GetHeight();
    if (!clip) return;
    t.x0 = std::max<int64_t>(t.x0, x0), t.y0 = std::max<int64_t>(t.y0, y0);
    t.x1 = std::min<int64_t>(t.x1, x1), t.y1 = std::min<int64_t>(t.y1, y1);
}

// Each span's pixels get the pen colour scaled by the span's coverage.
// FreeType's rows grow upwards from the pen, the image's downwards.
void FreeTypeWriteSpans(int y, int count, const FT_Span* spans, void* user) {
    FreeTypeSpanTarget& t = *static_cast<FreeTypeSpanTarget*>(user);
    const int64_t row = static_cast<int64_t>(t.py) - y - 1;
    if (row < t.y0 || row >= t.y1) return;
    for (int i = 0; i < count; ++i) {
        const uint32_t coverage = spans[i].coverage;
        uint32_t c = 0;
        for (int shift = 0; shift < 32; shift += 8) c |= (((t.color >> shift) & 0xFF) * coverage / 255) << shift;
        const int64_t start = static_cast<int64_t>(t.px) + spans[i].x;
        const int64_t end = std::min<int64_t>(start + spans[i].len, t.x1);
        for (int64_t x = std::max<int64_t>(start, t.x0); x < end; ++x)
            t.image->SetColor(static_cast<uint32_t>(x), static_cast<uint32_t>(row), c, t.blend);
    }
}

// The outline is moved so that its box starts at pixel (0, 0), as
// FreeType's own bitmap rendering does: the rasterizer's rounding of
// negative coordinates (a descender) would otherwise give other coverage.
uint32_t FreeTypeRenderOutline(FT_Library library, FT_Outline* outline, FreeTypeSpanTarget target) {
    FT_BBox box;
    FT_Outline_Get_CBox(outline, &box);
    const FT_Pos sx = box.xMin >> 6, sy = box.yMin >> 6;
    FT_Outline_Translate(outline, -sx * 64, -sy * 64);
    target.px += static_cast<int32_t>(sx);
    target.py -= static_cast<int32_t>(sy);
    FT_Raster_Params params = {};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = FreeTypeWriteSpans;
    params.user = &target;
    // The rasteriser works only where the spans may land: its coordinates
    // are the moved outline's, x from the pen, y upwards from the pen's row.
    auto held = [](int64_t v) {
        return static_cast<FT_Pos>(std::clamp<int64_t>(v, -(int64_t(1) << 24), int64_t(1) << 24));
    };
    params.clip_box.xMin = held(target.x0 - target.px);
    params.clip_box.xMax = held(target.x1 - target.px);
    params.clip_box.yMin = held(int64_t(target.py) - target.y1);
    params.clip_box.yMax = held(int64_t(target.py) - target.y0);
    if (params.clip_box.xMin >= params.clip_box.xMax || params.clip_box.yMin >= params.clip_box.yMax) {
        FT_Outline_Translate(outline, sx * 64, sy * 64);
        return 0;
    }
    const FT_Error error = FT_Outline_Render(library, outline, &params);
    FT_Outline_Translate(outline, sx * 64, sy * 64);
    return error == 0 ? 0 : 2;
}

}  // namespace

RUDOFreeTypeFontReader::~RUDOFreeTypeFontReader() {
    mKeepOpen = false;
    Close();
}

uint32_t RUDOFreeTypeFontReader::Open(const char* path) {
    if (mKeepOpen && mFace) return OK;
    Close();
    if (!path) path = "";
    bool read = false;
    JBFileStream file;
    if (file.OpenRead(path)) {
        const uint64_t length = file.GetLength();
        if (length > 0 && length < (uint64_t(1) << 31)) {
            mFaceBytes.resize(static_cast<size_t>(length));
            read = file.ReadBytes(mFaceBytes.data(), length).size == length;
        }
    }
    if (!read || FT_Init_FreeType(&mLibrary) != 0 ||
        FT_New_Memory_Face(mLibrary, mFaceBytes.data(), static_cast<FT_Long>(mFaceBytes.size()), 0, &mFace) != 0) {
        if (mLibrary) FT_Done_FreeType(mLibrary);
        mLibrary = nullptr;
        mFace = nullptr;
        mFaceBytes.clear();
        mFaceBytes.shrink_to_fit();
        RUDOLogReporter::LogF(nullptr, LOG_ERROR, "FONT_ERROR loading font: %s\n", path);
        return FAILED;
    }
    return OK;
}

uint32_t RUDOFreeTypeFontReader::Close() {
    if (mKeepOpen) return OK;
    if (mFace) {
        FT_Done_Face(mFace);
        FT_Done_FreeType(mLibrary);
    }
    mSelectedCode = -1;
    mFaceSize = 0;
    mFace = nullptr;
    mLibrary = nullptr;
    mFaceBytes.clear();
    mFaceBytes.shrink_to_fit();
    return OK;
}

uint32_t RUDOFreeTypeFontReader::SelectFace(float size) {
    if (size == mFaceSize) return OK;
    // Sizes FreeType's 26.6 numbers cannot hold are refused.
    if (!mFace || !(size > 0 && size < 16384)) return FAILED;
    if (FT_Set_Char_Size(mFace, 0, static_cast<FT_F26Dot6>(size * 64), 72, 72) != 0) return FAILED;
    mFaceSize = size;
    // A new size invalidates the loaded glyph.
    mSelectedCode = -1;
    return OK;
}

uint32_t RUDOFreeTypeFontReader::SelectGlyph(uint32_t code) {
    if (mSelectedCode >= 0 && code == static_cast<uint32_t>(mSelectedCode)) return OK;
    mSelectedCode = -1;
    if (!mFace) return FAILED;
    const FT_UInt index = FT_Get_Char_Index(mFace, code);
    if (FT_Load_Glyph(mFace, index, FT_LOAD_NO_BITMAP) != 0) return FAILED;
    // A glyph many ems across comes only from a damaged file; read as missing,
    // it costs nothing, where its box would take a cache page of its own for
    // each size and seconds to rasterise.
    const FT_Glyph_Metrics& m = mFace->glyph->metrics;
    const int64_t ppem = std::max<int64_t>(
        {mFace->size ? mFace->size->metrics.x_ppem : 0, mFace->size ? mFace->size->metrics.y_ppem : 0, 4});
    const int64_t limit = ppem * kMaxGlyphEms * 64;
    if (m.width > limit || m.height > limit) return FAILED;
    mSelectedCode = static_cast<int32_t>(code);
    mSelectedIndex = index;
    return OK;
}

uint32_t RUDOFreeTypeFontReader::GetFaceMetrics(RUDOGlyphSet& set) {
    if (!mFace) return FAILED;
    set.mHeight = FreeTypePixels(mFace->size->metrics.height);
    set.mAscent = FreeTypePixels(mFace->size->metrics.ascender);
    return OK;
}

uint32_t RUDOFreeTypeFontReader::GetGlyphMetrics(RUDOGlyph& glyph) {
    if (!mFace || mSelectedCode < 0) return FAILED;
    const FT_Glyph_Metrics& m = mFace->glyph->metrics;
    glyph.mWidth = FreeTypePixels(m.width);
    glyph.mHeight = FreeTypePixels(m.height);
    glyph.mAdvanceX = FreeTypePixels(m.horiAdvance);
    glyph.mBearingX = FreeTypePixels(m.horiBearingX);
    glyph.mBearingY = FreeTypePixels(m.horiBearingY);
    return OK;
}

bool RUDOFreeTypeFontReader::HasKerning() { return mFace && FT_HAS_KERNING(mFace); }

uint32_t RUDOFreeTypeFontReader::GetKernVec(uint32_t code, RUDOKernVec& out) {
    out.mX = out.mY = 0;
    if (!mFace || mSelectedCode < 0) return NO_PAIR;
    FT_Vector v = {0, 0};
    const FT_UInt right = FT_Get_Char_Index(mFace, code);
    if (FT_Get_Kerning(mFace, mSelectedIndex, right, FT_KERNING_DEFAULT, &v) != 0 || (v.x == 0 && v.y == 0))
        return NO_PAIR;
    out.mX = FreeTypePixels(v.x);
    out.mY = FreeTypePixels(v.y);
    out.mName = code;
    return OK;
}

uint32_t RUDOFreeTypeFontReader::CheckRenderable(const RUDOImage& image) const {
    if (image.GetPixelFormat() != RUDOImage::PIXEL_FMT_TRUECOLOR || !mFace || mSelectedCode < 0 ||
        mFace->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return FAILED;
    return OK;
}

uint32_t RUDOFreeTypeFontReader::RenderGlyph(RUDOImage& image, float x, float y) {
    if (CheckRenderable(image) != OK) return FAILED;
    FreeTypeSpanTarget target{&image, PenPixel(x), PenPixel(y), mPenColor.PackRGBA(), mBlendMode, 0, 0, 0, 0};
    FreeTypeClipTarget(target, mClip, mClipX0, mClipY0, mClipX1, mClipY1);
    if (mAntiAliasing) return FreeTypeRenderOutline(mLibrary, &mFace->glyph->outline, target);

    // Without anti-aliasing FreeType's monochrome bitmap is drawn: every
    // set bit a pixel of the full pen colour.
    if (FT_Render_Glyph(mFace->glyph, FT_RENDER_MODE_MONO) != 0) return FAILED;
    const FT_Bitmap& bitmap = mFace->glyph->bitmap;
    const int64_t left = static_cast<int64_t>(target.px) + mFace->glyph->bitmap_left;
    const int64_t top = static_cast<int64_t>(target.py) - mFace->glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* bits = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            if (!(bits[col >> 3] & (0x80 >> (col & 7)))) continue;
            const int64_t ix = left + col, iy = top + row;
            if (ix >= target.x0 && iy >= target.y0 && ix < target.x1 && iy < target.y1)
                image.SetColor(static_cast<uint32_t>(ix), static_cast<uint32_t>(iy), target.color, mBlendMode);
        }
    }
    // The slot now holds a bitmap: load the outline again for later calls.
    const int32_t code = mSelectedCode;
    mSelectedCode = -1;
    SelectGlyph(static_cast<uint32_t>(code));
    return OK;
}

uint32_t RUDOFreeTypeFontReader::StrokeGlyph(RUDOImage& image, float x, float y, float width, uint32_t cap,
                                             uint32_t join, float miterLimit) {
    if (CheckRenderable(image) != OK) return FAILED;
    // FreeType's direct span output exists only in its anti-aliased
    // rasterizer: a stroke without anti-aliasing would draw nothing.
    if (!mAntiAliasing) return FAILED;
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(mLibrary, &stroker) != 0) return FAILED;
    // The radius is half the stroke's width; the miter limit is a 16.16 ratio.
    if (!(width >= 0 && width < 16384)) width = 0;
    if (!(miterLimit >= 0 && miterLimit < 16384)) miterLimit = 16384;
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(width * 32), static_cast<FT_Stroker_LineCap>(cap),
                   static_cast<FT_Stroker_LineJoin>(join), static_cast<FT_Fixed>(miterLimit * 65536));
    FT_Glyph glyph = nullptr;
    uint32_t status = FAILED;
    if (FT_Get_Glyph(mFace->glyph, &glyph) == 0) {
        if (FT_Glyph_Stroke(&glyph, stroker, 1) == 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FreeTypeSpanTarget target{&image, PenPixel(x), PenPixel(y), mPenColor.PackRGBA(), mBlendMode, 0, 0, 0, 0};
            FreeTypeClipTarget(target, mClip, mClipX0, mClipY0, mClipX1, mClipY1);
            status = FreeTypeRenderOutline(mLibrary, &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline, target);
        }
        FT_Done_Glyph(glyph);
    }
    FT_Stroker_Done(stroker);
    return status;
}
