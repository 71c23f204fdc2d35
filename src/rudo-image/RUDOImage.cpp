// RUDOImage content, pixel access, conversion, loading and writing.
//
// Sections: sizes; content; conversion and canvas; pixels; loading.
#include "rudo-image/RUDOImage.h"

#include <cmath>
#include <cstdlib>

#include <cstring>
#include <memory>

#include "jb-math/JBBitBuffer.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBFileStream.h"
#include "jb-vfs/JBVfsReplaceFile.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-lua/RUDOLogMgr.h"

// Holds a picture as a bitmap plus, for the indexed formats, a palette, and carries the work on
// it: sizing, copying, conversion, cropping, pixel access, loading and saving. Size and formats
// come first, because Alloc and the row arithmetic derive their byte counts from them. Conversion
// and canvas operations build the result in a temporary image and move it in with Take, so source
// and target may be the same image. Loading and saving find a codec through RUDOImageFormatMgr and
// leave the encoding to it.
RUDOImage::RUDOImage() { JB_RTTI_INIT(RUDOLuaObject); }

RUDOImage::~RUDOImage() = default;

// ---------------------------------------------------------------------------
// Sizes

uint32_t RUDOImage::GetPixelDepth() const {
    // For indexed formats the depth is that of the index; the colour format then describes the
    // palette entries only. An unset format has depth 0, which CopyBits treats as nothing to copy.
    switch (mPixelFormat) {
        case PIXEL_FMT_TRUECOLOR: return JBColor::GetDepthInBits(mColorFormat);
        case PIXEL_FMT_INDEX_4: return 4;
        case PIXEL_FMT_INDEX_8: return 8;
        default: return 0;
    }
}

size_t RUDOImage::GetRowSize() const { return JBBitBuffer::GetRowSize(GetPixelDepth(), mWidth); }

size_t RUDOImage::GetBitmapSize() const { return GetRowSize() * static_cast<size_t>(mHeight); }

uint32_t RUDOImage::GetPaletteCount() const {
    switch (mPixelFormat) {
        case PIXEL_FMT_INDEX_4: return 16;
        case PIXEL_FMT_INDEX_8: return 256;
        default: return 0;
    }
}

// The palette is laid out like a single row of GetPaletteCount() pixels in the colour format.
size_t RUDOImage::GetPaletteSize() const {
    return JBBitBuffer::GetRowSize(JBColor::GetDepthInBits(mColorFormat), GetPaletteCount());
}

RUDOImage::Rect RUDOImage::GetRect() const {
    Rect r;
    r.xMin = 0;
    r.xMax = static_cast<int32_t>(mWidth);
    r.yMin = 0;
    r.yMax = static_cast<int32_t>(mHeight);
    return r;
}

// A power of two has one bit set, so clearing the lowest set bit leaves 0: 8 & 7 is 0, while 6 & 5
// is 4. Zero would pass that test and is excluded by hand.
static bool ImageIsPow2Side(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

bool RUDOImage::IsPow2() const { return ImageIsPow2Side(mWidth) && ImageIsPow2Side(mHeight); }

// Rounds up: 5 gives 8, 8 stays 8, and 0 gives 1. Above 2^31 no larger power fits, so 2^31 comes
// back although it is smaller than size; without that test p would shift to 0 and the loop would
// never end.
uint32_t RUDOImage::GetMinPowerOfTwo(uint32_t size) {
    if (size <= 1) return 1;
    if (size > 0x80000000u) return 0x80000000u;
    uint32_t p = 1;
    while (p < size) p <<= 1;
    return p;
}

// ---------------------------------------------------------------------------
// Content

bool RUDOImage::Alloc() {
    // Size and formats must already be set. Both byte counts are taken before the old buffers go.
    // The new ones are made together or not at all, so a failed palette also gives up the bitmap.
    // Nothing is cleared here; Init does that itself.
    size_t bitmapSize = GetBitmapSize();
    size_t paletteSize = GetPaletteSize();
    mBitmap.Free();
    mPalette.Free();
    if (bitmapSize > 0) {
        if (!mBitmap.Alloc(bitmapSize)) return false;
    }
    if (paletteSize > 0) {
        if (!mPalette.Alloc(paletteSize)) {
            mBitmap.Free();
            return false;
        }
    }
    return true;
}

// The sides are tested first to bound the multiplication that follows. The probe then runs the
// same size arithmetic as a real image without allocating a bitmap. The palette is not counted
// against the limit.
bool RUDOImage::CanHold(uint32_t width, uint32_t height, uint32_t colorFormat, uint32_t pixelFormat) {
    if (width > kMaxSide || height > kMaxSide) return false;
    RUDOImage probe;
    probe.mWidth = width;
    probe.mHeight = height;
    probe.mColorFormat = colorFormat;
    probe.mPixelFormat = pixelFormat;
    return probe.GetBitmapSize() <= kMaxBitmapBytes;
}

// Turns a floating-point coordinate into a pixel index, dropping the fraction: 3.9 gives 3 and
// -0.5 gives 0. Values of -1 or less, too large values and NaN (which fails both comparisons) give
// UINT32_MAX, which lies outside any image, so GetPixel reads 0 there and SetPixel does nothing.
uint32_t RUDOImage::PixelCoord(double v) {
    const double whole = std::trunc(v);
    return whole >= 0.0 && whole <= 4294967295.0 ? static_cast<uint32_t>(whole) : UINT32_MAX;
}

bool RUDOImage::InitTrueColor(uint32_t width, uint32_t height, uint32_t colorFormat) {
    // Tested before Init, because Init clears first: a refused size leaves the present picture as
    // it was.
    if (!CanHold(width, height, colorFormat, PIXEL_FMT_TRUECOLOR)) return false;
    Init(width, height, colorFormat, PIXEL_FMT_TRUECOLOR);
    return true;
}

bool RUDOImage::Init(uint32_t width, uint32_t height, uint32_t colorFormat, uint32_t pixelFormat) {
    // The old content goes before the size is tested, so a refused size leaves an empty image, not
    // the previous one.
    Clear();
    if (!CanHold(width, height, colorFormat, pixelFormat)) {
        OnImageStatusChanged(false);
        return false;
    }
    mWidth = width;
    mHeight = height;
    mColorFormat = colorFormat;
    mPixelFormat = pixelFormat;
    bool ok = Alloc();
    // Zeroed pixels are relied on by GetSubImage and ResizeCanvas, which write only the part that
    // overlaps their source.
    if (ok) ClearBitmap();
    OnImageStatusChanged(IsOK());
    return ok;
}

// The caller's bytes must already have this image's row layout and hold GetBitmapSize() bytes.
// They must not lie in this image's own bitmap, which Clear releases before the copy.
bool RUDOImage::InitWithBitmap(const void* bytes, uint32_t width, uint32_t height, uint32_t colorFormat) {
    Clear();
    if (!bytes) return false;
    mWidth = width;
    mHeight = height;
    mColorFormat = colorFormat;
    mPixelFormat = PIXEL_FMT_TRUECOLOR;
    bool ok = Alloc();
    if (ok && IsOK()) memcpy(mBitmap.GetBufferMutable(), bytes, GetBitmapSize());
    OnImageStatusChanged(IsOK());
    return ok;
}

// Does not call OnImageStatusChanged; Init, Copy and Take do that after the new content is in
// place.
void RUDOImage::Clear() {
    mBitmap.Free();
    mPalette.Free();
    mPixelFormat = PIXEL_FMT_NONE;
    mColorFormat = COLOR_FMT_NONE;
    mWidth = 0;
    mHeight = 0;
}

void RUDOImage::ClearBitmap() {
    void* bits = mBitmap.GetBufferMutable();
    if (bits) memset(bits, 0, mBitmap.GetLength());
}

void RUDOImage::Copy(const RUDOImage& other) {
    // Copying onto itself is a no-op, and in that case OnImageStatusChanged is not called either.
    if (&other == this) return;
    mPixelFormat = other.mPixelFormat;
    mColorFormat = other.mColorFormat;
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mBitmap.Assign(other.mBitmap);
    mPalette.Assign(other.mPalette);
    OnImageStatusChanged(true);
}

// Moves the content over and leaves other empty. The self test matters here: without it, Clear
// would destroy the picture that is about to be taken.
void RUDOImage::Take(RUDOImage& other) {
    if (&other == this) return;
    Clear();
    mPixelFormat = other.mPixelFormat;
    mColorFormat = other.mColorFormat;
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mBitmap.Assign(other.mBitmap);
    mPalette.Assign(other.mPalette);
    other.Clear();
    OnImageStatusChanged(true);
}

// ---------------------------------------------------------------------------
// Conversion and canvas

bool RUDOImage::Convert(const RUDOImage& source, uint32_t colorFormat, uint32_t pixelFormat) {
    bool wantIndexed = pixelFormat == PIXEL_FMT_INDEX_4 || pixelFormat == PIXEL_FMT_INDEX_8;
    // Colours are never reduced to a palette, nor are indices repacked between 4 and 8 bits: an
    // indexed result needs a source of the same indexed format. A refusal empties this image.
    if (wantIndexed && pixelFormat != source.mPixelFormat) {
        Clear();
        return false;
    }
    if (colorFormat == source.mColorFormat && pixelFormat == source.mPixelFormat) {
        Copy(source);
        return true;
    }
    RUDOImage temp;
    temp.Init(source.mWidth, source.mHeight, colorFormat, pixelFormat);
    // Only the colour format differs here, so the indices are copied unchanged and just the
    // palette entries are converted. Both bitmaps have the same size, since the index depth does
    // not depend on the colour format.
    if (wantIndexed) {
        if (source.IsOK() && temp.IsOK()) memcpy(temp.GetBitmapMutable(), source.GetBitmap(), source.GetBitmapSize());
        void* pal = temp.mPalette.GetBufferMutable();
        if (pal && source.GetPalette())
            JBColor::Convert(pal, colorFormat, source.GetPalette(), source.mColorFormat, source.GetPaletteCount());
    } else if (source.IsIndexed()) {
        // Each index has to be looked up in the palette, so this goes pixel by pixel through RGBA;
        // the true-colour case below converts whole rows.
        for (uint32_t y = 0; y < source.mHeight; ++y)
            for (uint32_t x = 0; x < source.mWidth; ++x)
                temp.SetPixel(x, y, JBColor::ConvertFromRGBA(source.GetColor(x, y), colorFormat));
    } else if (source.IsOK() && temp.IsOK()) {
        for (uint32_t y = 0; y < source.mHeight; ++y)
            JBColor::Convert(temp.GetRowAddrMutable(y), colorFormat, source.GetRowAddr(y), source.mColorFormat,
                             source.mWidth);
    }
    Take(temp);
    return true;
}

void RUDOImage::CopyPaletteFrom(const RUDOImage& source) {
    // Canvas and sub-images of an indexed image keep its colours.
    void* pal = mPalette.GetBufferMutable();
    const void* src = source.GetPalette();
    uint64_t n = mPalette.GetLength();
    // The entries are copied as raw bytes, so both images need the same colour format; the length
    // test only catches palettes of different sizes. Without a palette on either side nothing
    // happens.
    if (pal && src && source.mPalette.GetSharedBuffer() && n == source.mPalette.GetSharedBuffer()->length)
        memcpy(pal, src, size_t(n));
}

namespace {

// The distance from a to b as an image side. Script rects may span more than
// an int32_t difference holds (INT32_MIN to 0); any side past kMaxSide reads
// kMaxSide + 1, which no image can have, so the canvas is refused as every
// oversized one is.
uint32_t CanvasSide(int32_t a, int32_t b) {
    // Subtracted in 64 bits, and the order of the edges does not matter: 10 to 4 and 4 to 10 both
    // give 6.
    const int64_t d = std::llabs(int64_t(b) - int64_t(a));
    return d <= int64_t(RUDOImage::kMaxSide) ? static_cast<uint32_t>(d) : RUDOImage::kMaxSide + 1;
}

}  // namespace

void RUDOImage::GetSubImage(const RUDOImage& source, Rect rect) {
    // CanvasSide ignores the order of the edges, so the sides can be taken before Bless; CopyBits
    // below needs the lower edges as its origin. A refused size leaves temp empty, CopyBits then
    // clips to nothing, and Take leaves this image empty too.
    const uint32_t width = CanvasSide(rect.xMin, rect.xMax), height = CanvasSide(rect.yMin, rect.yMax);
    RUDOImage temp;
    temp.Init(width, height, source.mColorFormat, source.mPixelFormat);
    rect.Bless();
    temp.CopyBits(source, rect.xMin, rect.yMin, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
    temp.CopyPaletteFrom(source);
    Take(temp);
}

// The rect is in source coordinates and may reach outside the source; what lies there stays zero.
// For a 4 x 4 source and a rect from (-2, -2) to (6, 6) the canvas is 8 x 8 and the source lands
// at (2, 2).
void RUDOImage::ResizeCanvas(const RUDOImage& source, Rect rect) {
    rect.Bless();
    const uint32_t width = CanvasSide(rect.xMin, rect.xMax), height = CanvasSide(rect.yMin, rect.yMax);
    RUDOImage temp;
    temp.Init(width, height, source.mColorFormat, source.mPixelFormat);
    temp.CopyBits(source, rect.xMin, rect.yMin, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
    temp.CopyPaletteFrom(source);
    Take(temp);
}

// The picture keeps its place at the top left and the canvas grows right and down: 100 x 60
// becomes 128 x 64.
void RUDOImage::PadToPow2(const RUDOImage& source) {
    Rect r;
    r.Init(0, 0, static_cast<int32_t>(GetMinPowerOfTwo(source.mWidth)),
           static_cast<int32_t>(GetMinPowerOfTwo(source.mHeight)));
    ResizeCanvas(source, r);
}

void RUDOImage::CopyBits(const RUDOImage& source, int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t width,
                         int32_t height) {
    // Clipping runs in 64 bits so that sums such as sX + w cannot overflow for extreme arguments.
    int64_t w = width, h = height, sX = sx, sY = sy, dX = dx, dY = dy;
    // Cutting the source's left edge moves the target by the same amount, so pixels keep their
    // relative place: sx = -2, dx = 0, width = 8 becomes sX = 0, dX = 2, w = 6.
    if (sX < 0) {
        w += sX;
        dX -= sX;
        sX = 0;
    }
    if (sY < 0) {
        h += sY;
        dY -= sY;
        sY = 0;
    }
    if (sX + w > source.mWidth) w = int64_t(source.mWidth) - sX;
    if (sY + h > source.mHeight) h = int64_t(source.mHeight) - sY;
    // The mirror case: columns left of the target are skipped in the source as well, so dX = -3
    // with w = 10 becomes dX = 0, w = 7 and sX three further on.
    if (dX < 0) {
        w += dX;
        sX -= dX;
        dX = 0;
    }
    if (dY < 0) {
        h += dY;
        sY -= dY;
        dY = 0;
    }
    if (dX + w > mWidth) w = int64_t(mWidth) - dX;
    if (dY + h > mHeight) h = int64_t(mHeight) - dY;
    // The clipping above can leave a negative extent when the areas do not meet, so this must come
    // before the casts to size_t in the copy loops.
    if (w <= 0 || h <= 0) return;
    if (sX >= source.mWidth || sY >= source.mHeight || dX >= mWidth || dY >= mHeight) return;
    uint32_t depth = GetPixelDepth();
    // Equal depths are assumed; a source of another depth is not copied.
    if (depth == 0 || source.GetPixelDepth() != depth || !source.IsOK() || !IsOK()) return;
    if (&source == this) {
        // Overlapping rows of one image: copy through a private snapshot.
        RUDOImage snapshot;
        snapshot.Copy(*this);
        // Called for its effect on the buffer, not its result: the snapshot must have a bitmap of
        // its own before the loop writes. Moving content down one row would otherwise overwrite
        // row 1 before it is read as a source.
        snapshot.mBitmap.GetBufferMutable();
        for (int64_t i = 0; i < h; ++i)
            JBBitBuffer::Copy(GetRowAddrMutable(uint32_t(dY + i)), size_t(dX), snapshot.GetRowAddr(uint32_t(sY + i)),
                              size_t(sX), size_t(w), depth);
        return;
    }
    for (int64_t i = 0; i < h; ++i)
        JBBitBuffer::Copy(GetRowAddrMutable(uint32_t(dY + i)), size_t(dX), source.GetRowAddr(uint32_t(sY + i)),
                          size_t(sX), size_t(w), depth);
}

// ---------------------------------------------------------------------------
// Pixels

const void* RUDOImage::GetRowAddr(uint32_t row) const {
    // row is not checked against mHeight; callers must keep it in range. Without a bitmap the
    // result is null.
    const unsigned char* bits = static_cast<const unsigned char*>(mBitmap.GetBuffer());
    return bits ? bits + GetRowSize() * row : nullptr;
}

void* RUDOImage::GetRowAddrMutable(uint32_t row) {
    unsigned char* bits = static_cast<unsigned char*>(mBitmap.GetBufferMutable());
    return bits ? bits + GetRowSize() * row : nullptr;
}

// Returns the stored value, not a colour: an index for indexed formats, or a colour packed in
// mColorFormat. GetColor does the translation.
uint32_t RUDOImage::GetPixel(uint32_t x, uint32_t y) const {
    if (x >= mWidth || y >= mHeight || !IsOK()) return 0;
    return JBBitBuffer::GetValue(GetRowAddr(y), x, GetPixelDepth());
}

void RUDOImage::SetPixel(uint32_t x, uint32_t y, uint32_t value) {
    if (x >= mWidth || y >= mHeight || !IsOK()) return;
    JBBitBuffer::SetValue(GetRowAddrMutable(y), value, x, GetPixelDepth());
}

// Gives RGBA with alpha in the top byte, whatever the storage format; the alpha tests in
// GetContentRect and IsOpaque rely on that.
uint32_t RUDOImage::GetColor(uint32_t x, uint32_t y) const {
    if (!IsOK()) return 0;
    uint32_t v = GetPixel(x, y);
    if (IsIndexed()) return v < GetPaletteCount() ? GetPaletteColor(v) : 0;
    return JBColor::ConvertToRGBA(v, mColorFormat);
}

void RUDOImage::SetColor(uint32_t x, uint32_t y, uint32_t color, const JBColorBlendFunc& blend) {
    // Bounds are tested before blending, because blending reads the pixel that is there. Indexed
    // images are left alone: a free colour has no index to store.
    if (mPixelFormat != PIXEL_FMT_TRUECOLOR || x >= mWidth || y >= mHeight) return;
    // The new colour is blended as the source over the present one, in RGBA; only the result is
    // converted to the storage format. EQ_NONE skips the read.
    if (blend.mEquation != JBColorBlendFunc::EQ_NONE) color = JBColor::Blend(color, GetColor(x, y), blend);
    SetPixel(x, y, JBColor::ConvertFromRGBA(color, mColorFormat));
}

void RUDOImage::SetColor(uint32_t x, uint32_t y, uint32_t color) {
    if (mPixelFormat != PIXEL_FMT_TRUECOLOR) return;
    SetPixel(x, y, JBColor::ConvertFromRGBA(color, mColorFormat));
}

uint32_t RUDOImage::GetPaletteColor(uint32_t index) const {
    if (index >= GetPaletteCount() || !mPalette.GetBuffer()) return 0;
    return JBColor::ConvertToRGBA(
        JBBitBuffer::GetValue(mPalette.GetBuffer(), index, JBColor::GetDepthInBits(mColorFormat)), mColorFormat);
}

// Recolours every pixel that uses this index without touching the bitmap. An index past the
// palette is ignored.
void RUDOImage::SetPaletteColor(uint32_t index, uint32_t color) {
    if (index >= GetPaletteCount()) return;
    void* pal = mPalette.GetBufferMutable();
    if (!pal) return;
    JBBitBuffer::SetValue(pal, JBColor::ConvertFromRGBA(color, mColorFormat), index,
                          JBColor::GetDepthInBits(mColorFormat));
}

// Smallest rect around all pixels with alpha above 0, with the maximum edges exclusive: a single
// visible pixel at (3, 5) gives (3, 5, 4, 6). Four scans come in from the sides and each stops at
// its first hit.
RUDOImage::Rect RUDOImage::GetContentRect() const {
    Rect r;
    r.Init(0, 0, 0, 0);
    int32_t xMin = -1, xMax = -1, yMin = -1, yMax = -1;
    for (uint32_t y = 0; y < mHeight && yMin < 0; ++y)
        for (uint32_t x = 0; x < mWidth; ++x)
            if (GetColor(x, y) >> 24) {
                yMin = int32_t(y);
                break;
            }
    // No visible pixel at all gives the empty rect. Past this point one exists, so the other three
    // scans are sure to find an edge.
    if (yMin < 0) return r;
    // The test lowers y before the body runs, so the body sees mHeight - 1 down to 0 and the
    // unsigned counter never indexes with a wrapped value.
    for (uint32_t y = mHeight; y-- > 0 && yMax < 0;)
        for (uint32_t x = 0; x < mWidth; ++x)
            if (GetColor(x, y) >> 24) {
                yMax = int32_t(y) + 1;
                break;
            }
    for (uint32_t x = 0; x < mWidth && xMin < 0; ++x)
        for (uint32_t y = 0; y < mHeight; ++y)
            if (GetColor(x, y) >> 24) {
                xMin = int32_t(x);
                break;
            }
    for (uint32_t x = mWidth; x-- > 0 && xMax < 0;)
        for (uint32_t y = 0; y < mHeight; ++y)
            if (GetColor(x, y) >> 24) {
                xMax = int32_t(x) + 1;
                break;
            }
    r.Init(xMin, yMin, xMax, yMax);
    return r;
}

bool RUDOImage::IsOpaque() const {
    // An image without content counts as opaque.
    if (!IsOK()) return true;
    for (uint32_t y = 0; y < mHeight; ++y)
        for (uint32_t x = 0; x < mWidth; ++x)
            if ((GetColor(x, y) >> 24) != 0xFF) return false;
    return true;
}

void RUDOImage::Print() const {
    for (uint32_t y = 0; y < mHeight; ++y) {
        for (uint32_t x = 0; x < mWidth; ++x) jb_printf("0x%08x, ", GetColor(x, y));
        jb_printf("\n");
    }
}

// ---------------------------------------------------------------------------
// Loading and writing

bool RUDOImage::Load(JBStream& stream, uint32_t transform) {
    Clear();
    // The registry is built at context start and only read here (also on workers).
    RUDOImageFormatMgr* mgr = RUDOImageFormatMgr::Get();
    RUDOImageFormat* format = mgr ? mgr->FindFormatForStream(stream, nullptr) : nullptr;
    if (!format) return false;
    // The reader's answer is not used; IsOK decides, so a format that fails must leave the image
    // without usable content.
    format->ReadImage(*this, stream, transform);
    // A reader that stopped part way must not leave a half-filled image.
    if (!IsOK()) Clear();
    OnImageStatusChanged(IsOK());
    return IsOK();
}

bool RUDOImage::LoadFromBuffer(RUDODataBuffer& buffer, uint32_t transform) {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    // The stream is made on the locked bytes, so the lock has to last until Load returns; an early
    // return between Lock and Unlock would leave the buffer locked.
    buffer.Lock(&bytes, &size);
    JBByteStream stream(static_cast<const void*>(bytes), size, size);
    const bool ok = Load(stream, transform);
    buffer.Unlock();
    return ok;
}

bool RUDOImage::Load(const char* path, uint32_t transform) {
    Clear();
    JBFileStream file;
    if (!path || !file.OpenRead(path)) {
        RUDOLogMgr::LogF(nullptr, LOG_ERROR, "Couldn't open file: '%s'\n", path ? path : "");
        return false;
    }
    Load(file, transform);
    file.Close();
    // The stream overload has already called this once if it found a format, so
    // OnImageStatusChanged must bear being called twice for one load.
    OnImageStatusChanged(IsOK());
    return IsOK();
}

bool RUDOImage::Write(JBStream& stream, const char* formatName) const {
    // The registry is built at context start and only read here (also on workers).
    RUDOImageFormatMgr* mgr = RUDOImageFormatMgr::Get();
    RUDOImageFormat* format = mgr ? mgr->GetFormat(formatName) : nullptr;
    if (!format) return false;
    return format->WriteImage(*this, stream);
}

bool RUDOImage::WriteFile(const char* path, const char* formatName) const {
    RUDOImageFormatMgr* mgr = RUDOImageFormatMgr::Get();
    // The format name is checked before the file is opened, so an unknown name does not touch what
    // is at path.
    if (!mgr || !mgr->GetFormat(formatName)) return false;
    JBFileStream file;
    if (file.Open(path, JBFileStream::READ_WRITE_NEW)) {
        if (!Write(file, formatName)) {
            // A write that failed is the file's failure; an image the format
            // cannot encode was reported by the format.
            const bool writeFailed = !file.GetFailure().empty();
            file.Abandon();
            if (!writeFailed) return false;
        } else if (file.Close()) {
            return true;
        }
    }
    // Reached when opening, writing or closing failed. The path argument stands in when the file
    // object has no path of its own to report.
    jb_report_save_failure("RUDOImage.write", file.GetPath().empty() && path ? path : file.GetPath(),
                           file.GetFailure());
    return false;
}
