// RUDOFontReader: what a font asks of the thing that reads its file: face
// metrics for a size, metrics and kerning of a selected glyph, and drawing
// that glyph into an image. The font drives it during its rasterising
// passes; scripts may drive a reader by hand through its face.
//
// Statuses: 0 success, 2 failure (GetKernVec: 1 when there is no pair).
#pragma once

#include <cstdint>

#include "jb-math/JBColor.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-text/RUDOGlyph.h"

class RUDOImage;

class RUDOFontReader : public virtual RUDOLuaObject {
public:
    enum : uint32_t { OK = 0, NO_PAIR = 1, FAILED = 2 };

    JB_RTTI_TYPENAME(RUDOFontReader)
    RUDO_LUA_FACE_BASE(RUDOFontReader)
    RUDOFontReader() {
        JB_RTTI_INIT(RUDOLuaObject);
        mBlendMode.Init(JBColorBlendFunc::FACTOR_ZERO, JBColorBlendFunc::FACTOR_ZERO, JBColorBlendFunc::EQ_NONE);
    }

    // An abstract reader is no class scripts can create.
    RUDOLuaClass* GetClassObject() override { return nullptr; }

    virtual uint32_t Close() { return OK; }
    virtual uint32_t GetFaceMetrics(RUDOGlyphSet& set) = 0;
    virtual uint32_t GetGlyphMetrics(RUDOGlyph& glyph) = 0;
    virtual uint32_t GetKernVec(uint32_t code, RUDOKernVec& out) {
        out.mX = out.mY = 0;
        return NO_PAIR;
    }
    virtual bool HasKerning() { return false; }
    virtual uint32_t Open(const char* path) { return OK; }
    // Draws the selected glyph with its pen at (x, y), y the baseline.
    virtual uint32_t RenderGlyph(RUDOImage& image, float x, float y) = 0;
    virtual uint32_t SelectFace(float size) = 0;
    virtual uint32_t SelectGlyph(uint32_t code) = 0;

    // A pen coordinate truncated to a pixel; values no image reaches (or
    // not a number) are held to a range that cannot overflow.
    static int32_t PenPixel(float v) {
        if (!(v == v)) return 0;
        if (v < -1.0e8f) return -100000000;
        if (v > 1.0e8f) return 100000000;
        return static_cast<int32_t>(v);
    }

    // The rectangle of the image (pixels: x0, y0 in, x1, y1 out) that the
    // next renders keep to, besides the image's own bounds; none by default.
    // The font sets it to a glyph's cell while it rasterises the glyph there,
    // so an outline larger than the glyph's metrics (a damaged file) neither
    // paints over its neighbours on the cache page nor costs more than the
    // cell.
    void SetRenderClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        mClip = true;
        mClipX0 = x0, mClipY0 = y0, mClipX1 = x1, mClipY1 = y1;
    }
    void ClearRenderClip() { mClip = false; }

    JBColorBlendFunc mBlendMode;

protected:
    bool mClip = false;
    int32_t mClipX0 = 0, mClipY0 = 0, mClipX1 = 0, mClipY1 = 0;
};
