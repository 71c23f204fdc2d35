// RUDOImage: an image in main memory. A rectangle of pixels stored in one of
// the nine JBColor formats, either as colours (true colour) or as 4- or 8-bit
// indices into a palette. Pixels and palette live in copy-on-write buffers,
// so copies share memory until one side writes.
//
// Decoding and encoding go through the image format registry
// (RUDOImageFormat.h); this class only holds pixels and works on them.
//
// Sections: formats and flags; content (init, copy, take, convert, canvas);
// pixels and colours; loading and writing; processing (RUDOImageProcessing.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "jb-math/JBColor.h"
#include "jb-math/JBColorVec.h"
#include "jb-math/JBMetaRect.h"
#include "jb-stream/JBCopyOnWrite.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class JBStream;
class RUDODataBuffer;
class RUDOImageFormat;
class RUDOLuaState;

class RUDOImage : public virtual RUDOLuaObject {
public:
    enum : uint32_t {
        PIXEL_FMT_TRUECOLOR = 0,
        PIXEL_FMT_INDEX_4 = 1,
        PIXEL_FMT_INDEX_8 = 2,
        PIXEL_FMT_NONE = 3,
    };
    static constexpr uint32_t COLOR_FMT_NONE = 9;

    // Transform flags of every load.
    enum : uint32_t {
        POW_TWO = 1,
        QUANTIZE = 2,
        TRUECOLOR = 4,
        PREMULTIPLY_ALPHA = 8,
    };
    enum : uint32_t {
        FILTER_LINEAR = 0,
        FILTER_NEAREST = 1,
    };

    using Rect = JBMetaRect<int32_t>;

    RUDO_LUA_FACTORY_CLASS(RUDOImage)
    RUDOImage();
    ~RUDOImage() override;

    // Called after every operation that replaces the content.
    virtual void OnImageStatusChanged(bool hasPixels) {}

    // The largest image: each side at most kMaxSide pixels and the pixels at
    // most kMaxBitmapBytes (1 GiB); shapes are drawn with centres and radii
    // within +-kMaxShapeExtent (32 widths of the widest image).
    static constexpr uint32_t kMaxSide = 1u << 15;
    static constexpr uint64_t kMaxBitmapBytes = 1ull << 30;
    static constexpr int32_t kMaxShapeExtent = 1 << 20;
    // Whether an image of that size and those formats stays within the limits.
    static bool CanHold(uint32_t width, uint32_t height, uint32_t colorFormat, uint32_t pixelFormat);
    // A script's pixel coordinate (finite) as the unsigned one the pixel
    // calls take: the integral part, and beyond 0..2^32-1 a position outside
    // every image.
    static uint32_t PixelCoord(double v);

    // ---- content ----
    // False when the pixel buffer cannot be allocated or the size is beyond
    // CanHold (the image is then empty).
    bool Init(uint32_t width, uint32_t height, uint32_t colorFormat, uint32_t pixelFormat);
    bool InitWithBitmap(const void* bytes, uint32_t width, uint32_t height, uint32_t colorFormat);
    // A new true-colour image of that size; a size beyond CanHold is refused
    // (false) before anything changes.
    bool InitTrueColor(uint32_t width, uint32_t height, uint32_t colorFormat);
    // (Re)allocates pixels and palette for the current size and formats,
    // uncleared. False (both buffers released) when they cannot be allocated.
    bool Alloc();
    void Clear();
    void ClearBitmap();
    void Copy(const RUDOImage& other);
    // Another image's size and formats, every pixel 0 (its pixels not copied).
    void InitLike(const RUDOImage& other) {
        Init(other.GetWidth(), other.GetHeight(), other.GetColorFormat(), other.GetPixelFormat());
    }
    void Take(RUDOImage& other);
    bool Convert(const RUDOImage& source, uint32_t colorFormat, uint32_t pixelFormat);
    void GetSubImage(const RUDOImage& source, Rect rect);
    void ResizeCanvas(const RUDOImage& source, Rect rect);
    void PadToPow2(const RUDOImage& source);
    void CopyBits(const RUDOImage& source, int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t width,
                  int32_t height);

    // ---- pixels and colours ----
    uint32_t GetPixel(uint32_t x, uint32_t y) const;
    void SetPixel(uint32_t x, uint32_t y, uint32_t value);
    uint32_t GetColor(uint32_t x, uint32_t y) const;
    void SetColor(uint32_t x, uint32_t y, uint32_t color, const JBColorBlendFunc& blend);
    void SetColor(uint32_t x, uint32_t y, uint32_t color);
    uint32_t GetPaletteColor(uint32_t index) const;
    void SetPaletteColor(uint32_t index, uint32_t color);

    const void* GetRowAddr(uint32_t row) const;
    void* GetRowAddrMutable(uint32_t row);
    const void* GetBitmap() const { return mBitmap.GetBuffer(); }
    void* GetBitmapMutable() { return mBitmap.GetBufferMutable(); }
    const void* GetPalette() const { return mPalette.GetBuffer(); }
    // The shared block behind the pixels (null without pixels): a holder
    // keeps these bytes even when the image lets them go or writes anew.
    JBCopyOnWriteBuffer* GetBitmapBuffer() const { return mBitmap.GetSharedBuffer(); }

    uint32_t GetWidth() const { return mWidth; }
    uint32_t GetHeight() const { return mHeight; }
    uint32_t GetColorFormat() const { return mColorFormat; }
    uint32_t GetPixelFormat() const { return mPixelFormat; }
    uint32_t GetPixelDepth() const;
    size_t GetRowSize() const;
    size_t GetBitmapSize() const;
    uint32_t GetPaletteCount() const;
    size_t GetPaletteSize() const;
    Rect GetRect() const;
    bool IsOK() const { return mBitmap.GetSharedBuffer() && mBitmap.GetSharedBuffer()->length > 0; }
    bool IsPow2() const;
    bool IsIndexed() const { return mPixelFormat == PIXEL_FMT_INDEX_4 || mPixelFormat == PIXEL_FMT_INDEX_8; }
    Rect GetContentRect() const;
    bool IsOpaque() const;
    void Print() const;

    static uint32_t GetMinPowerOfTwo(uint32_t size);

    // ---- loading and writing ----
    bool Load(JBStream& stream, uint32_t transform);
    bool Load(const char* path, uint32_t transform);
    // From a data buffer's encoded bytes, under the buffer's lock.
    bool LoadFromBuffer(RUDODataBuffer& buffer, uint32_t transform);
    bool Write(JBStream& stream, const char* formatName) const;
    // The encoded image as the file's whole content (folders made), written
    // beside it and then put in place of the old file: true only when all of
    // it is on the disk; otherwise the old file stays as it was, and a file
    // that could not be written is logged with its path and the reason.
    bool WriteFile(const char* path, const char* formatName) const;
    // An image argument at the index as it stands, or a string naming an
    // existing file loaded into a new, unheld image (no transform flags);
    // null when neither works out.
    static RUDOImage* AffirmImage(RUDOLuaState& state, int index);

    // ---- processing (RUDOImageProcessing.cpp) ----
    uint32_t SampleColor(float x, float y, uint32_t filter, bool wrapX, bool wrapY) const;
    void CopyRect(const RUDOImage& source, Rect srcRect, Rect destRect, uint32_t filter, const JBColorBlendFunc& blend);
    // The same, blending by this equation and these factors (JBColorBlendFunc's).
    void CopyRect(const RUDOImage& source, Rect srcRect, Rect destRect, uint32_t filter, int32_t equation,
                  int32_t srcFactor, int32_t dstFactor);
    bool MipReduce();
    void BleedRect(Rect rect);
    void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color);
    void FillRect(Rect rect, uint32_t color);
    void ClearRect(Rect rect);
    // False (nothing drawn) for a centre or radius beyond kMaxShapeExtent.
    bool FillCircle(float x, float y, float radius, uint32_t color);
    void FillEllipse(int32_t cx, int32_t cy, int32_t a, int32_t b, uint32_t color);
    void Convolve1D(const RUDOImage& source, const float* kernel, uint32_t n, bool horizontal);
    void Convolve(const RUDOImage& source, const float* kernel, uint32_t rows, uint32_t columns);
    void ConvolveSeparable(const RUDOImage& source, const float* kernel, uint32_t n);
    // `source` convolved with `kernel` into this image: with `rows` 0 a row
    // of numbers applied along both axes, else a rows × columns matrix
    // (nothing happens for an empty kernel or no columns), normalized first
    // when asked.
    void ConvolveKernel(const RUDOImage& source, std::vector<float> kernel, uint32_t rows, uint32_t columns,
                        bool normalize);
    // New images (unheld until the caller holds or pushes them) of this one
    // convolved: along one axis with `kernel`, normalized first when asked
    // (null for an empty kernel); with ConvolveKernel's kernel (left empty
    // for an empty kernel).
    RUDOImage* Convolved1D(std::vector<float> kernel, bool horizontal, bool normalize) const;
    RUDOImage* Convolved(std::vector<float> kernel, uint32_t rows, uint32_t columns, bool normalize) const;
    static void NormalizeKernel(float* kernel, size_t n);
    static void CalculateGaussianKernel(float radius, float sigma, float* values, uint32_t n);
    // The kernel of 2 * ceil(radius) + 1 taps; none for a radius that is not
    // above 0 or is above kMaxKernelRadius.
    static constexpr float kMaxKernelRadius = 4096.0f;
    static std::vector<float> GaussianKernel(float radius, float sigma);
    // A new image of width x height in this one's formats, this image
    // scaled onto it with `filter`. Unheld until the caller holds or pushes it.
    RUDOImage* ResizedCopy(uint32_t width, uint32_t height, uint32_t filter) const;
    void Desaturate(float rWeight, float gWeight, float bWeight, float amount);
    void GammaCorrection(float gamma);
    // Every colour (r, g, b, a) times `matrix`, given row by row (row r
    // makes the new channel r), blended with the old one by `amount`.
    void Mix(const float matrix[16], float amount);
    void SimpleThreshold(float r, float g, float b, float a);
    JBColorVec Average() const;
    bool Compare(const RUDOImage& other) const;
    void GenerateSDF(Rect rect);
    void GenerateSDFAA(Rect rect, float threshold);
    bool GenerateSDFDeadReckoning(Rect rect, int32_t range);
    void GenerateOutlineFromSDF(Rect rect, float minimum, float maximum, const JBColorVec& color);

    // Lua-side cell subdivision ("subdivideRect"): cells {x0, y0, x1, y1}.
    struct Cell {
        float x0, y0, x1, y1;
    };
    static void SubdivideRect(float cellWidth, float cellHeight, float xMin, float yMin, float xMax, float yMax,
                              std::vector<Cell>& cells, uint32_t& columns, uint32_t& rows);

private:
    friend class RUDOImageFormat;
    void CopyPaletteFrom(const RUDOImage& source);

    uint32_t mPixelFormat = PIXEL_FMT_NONE;
    uint32_t mColorFormat = COLOR_FMT_NONE;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    JBCopyOnWrite mBitmap;
    JBCopyOnWrite mPalette;
};

// A blend function from three consecutive Lua arguments from the index:
// equation (EQ_NONE), source factor (FACTOR_ZERO), destination factor
// (FACTOR_ZERO). The colour type lives below the script layer, so its Lua
// reading sits here, beside the images that blend with it.
void JBColorBlendFuncInitFromLua(JBColorBlendFunc& blend, RUDOLuaState& state, int index);
