// RUDOFreeTypeFontReader: the font reader for outline fonts, over FreeType.
// Faces are opened from the file's bytes read through the virtual file
// system, so fonts inside mounted archives work like any other. Sizes are
// pixels (72 dpi, one point one pixel); glyphs are rasterised, filled or
// stroked, straight into an image through an anti-aliased span writer.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-math/JBColorVec.h"
#include "rudo-text/RUDOFontReader.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

class RUDOFreeTypeFontReader : public RUDOFontReader {
public:
    enum : uint32_t {
        STROKER_CAP_STYLE_BUTT = 0,
        STROKER_CAP_STYLE_ROUND = 1,
        STROKER_CAP_STYLE_SQUARE = 2,
        STROKER_JOIN_STYLE_ROUND = 0,
        STROKER_JOIN_STYLE_BEVEL = 1,
        STROKER_JOIN_STYLE_MITER_VARIABLE = 2,
        STROKER_JOIN_STYLE_MITER = 2,
        STROKER_JOIN_STYLE_MITER_FIXED = 3,
    };

    RUDO_LUA_FACTORY_CLASS(RUDOFreeTypeFontReader)
    RUDOFreeTypeFontReader() { JB_RTTI_INIT(RUDOFontReader); }
    ~RUDOFreeTypeFontReader() override;

    uint32_t Close() override;
    uint32_t GetFaceMetrics(RUDOGlyphSet& set) override;
    uint32_t GetGlyphMetrics(RUDOGlyph& glyph) override;
    uint32_t GetKernVec(uint32_t code, RUDOKernVec& out) override;
    bool HasKerning() override;
    uint32_t Open(const char* path) override;
    uint32_t RenderGlyph(RUDOImage& image, float x, float y) override;
    uint32_t SelectFace(float size) override;
    uint32_t SelectGlyph(uint32_t code) override;
    // Strokes the selected glyph's outline: width in pixels, FreeType's cap
    // and join styles, the miter limit as a ratio of the width.
    uint32_t StrokeGlyph(RUDOImage& image, float x, float y, float width, uint32_t cap, uint32_t join,
                         float miterLimit);

    bool IsOpen() const { return mFace != nullptr; }
    int32_t GetSelectedCode() const { return mSelectedCode; }

    bool mAntiAliasing = true;
    bool mKeepOpen = false;
    JBColorVec mPenColor{1, 1, 1, 1};

private:
    uint32_t CheckRenderable(const RUDOImage& image) const;

    int32_t mSelectedCode = -1;
    uint32_t mSelectedIndex = 0;  // the face's glyph index of the selected code
    float mFaceSize = 0;
    FT_LibraryRec_* mLibrary = nullptr;
    FT_FaceRec_* mFace = nullptr;
    // The file's bytes; FreeType reads them for as long as the face is open.
    std::vector<uint8_t> mFaceBytes;
};
