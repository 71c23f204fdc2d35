// One laid-out text: glyph sprites in text order, the lines that group
// them, the bounds, the offset the label's transform adds, and the label's
// highlight ranges (kept across layouts, applied to each new layout).
//
// The live buffer is built and queried on the update thread; the render
// thread draws a copy taken at the hand-over. The copy resolves each
// sprite's colour and padding from its style, so drawing it never reads a
// style (styles and markup copies may be gone by then).
#pragma once

#include <cstdint>
#include <list>

#include <memory>
#include <vector>

#include "jb-core/JBLeanStack.h"
#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-text/RUDOGlyph.h"
#include "jb-math/JBMetaRect.h"

class RUDOGlyph;
class RUDOShader;
class RUDOTextStyleState;
class RUDOTextureBase;
struct RUDOTextStyledChar;

struct RUDOTextSprite {
    const RUDOGlyph* mGlyph;
    const RUDOTextStyleState* mStyle;  // null in a render copy
    RUDOTextureBase* mTexture;
    RUDOShader* mShader;
    uint32_t mStringIndex;
    float mX, mY;
    float mScaleX, mScaleY;
    uint32_t mColor;
    uint32_t mFlags;               // HIGHLIGHTED: draw with mColor
    JBMetaRect<float> mPadding;    // the style's, resolved in a render copy
    enum : uint32_t { HIGHLIGHTED = 1 };
};

struct RUDOTextLine {
    uint32_t mFirstSprite;
    uint32_t mSpriteCount;
    uint32_t mStringStart;
    uint32_t mStringEnd;
    float mX, mY;
    JBMetaRect<float> mGlyphBounds;
    JBMetaRect<float> mLayoutBounds;
    void Offset(float dx, float dy);
};

struct RUDOTextHighlightSpan {
    uint32_t mBase;
    uint32_t mTop;  // exclusive
    uint32_t mColor;
};

class RUDOTextLayoutBuffer {
public:
    RUDOTextLayoutBuffer() = default;
    RUDOTextLayoutBuffer(const RUDOTextLayoutBuffer&) = delete;
    RUDOTextLayoutBuffer& operator=(const RUDOTextLayoutBuffer&) = delete;

    // --- building ---------------------------------------------------------------------------
    void Reset();
    void AppendSprite(const RUDOTextStyledChar& c, float x, float y);
    void AppendLine(uint32_t firstSprite, uint32_t spriteCount, uint32_t stringStart, uint32_t stringEnd, float x,
                    float y, const JBMetaRect<float>& layoutRect);
    // Cuts the sprites back to `count`, capacity kept.
    void CutSprites(uint32_t count);
    // Offsets, bounds, sprites and lines; each sprite's colour and padding
    // resolved from its style (no highlights). The copy draws from copies of
    // its glyphs' boxes and holds a count on their page textures and
    // shaders: a font that places more glyphs, is reloaded or dropped on the
    // update thread changes nothing the copy reads.
    void CopyFrom(const RUDOTextLayoutBuffer& other);

    // --- queries (0-based) ------------------------------------------------------------------
    uint32_t GetSpriteCount() const { return static_cast<uint32_t>(mSprites.Count()); }
    uint32_t GetLineCount() const { return static_cast<uint32_t>(mLines.Count()); }
    const RUDOTextSprite& GetSprite(uint32_t i) const { return mSprites[i]; }
    RUDOTextSprite& GetSprite(uint32_t i) { return mSprites[i]; }
    const RUDOTextLine* GetLine(uint32_t i) const { return i < GetLineCount() ? &mLines[i] : nullptr; }
    RUDOTextLine& EditLine(uint32_t i) { return mLines[i]; }
    bool GetRevealedBounds(uint32_t n, JBMetaRect<float>& out) const;
    bool GetRangeBounds(uint32_t index, uint32_t size, JBMetaRect<float>& out) const;
    bool HitLine(float y, uint32_t& line) const;
    bool HitLine(float x, float y, uint32_t& line) const;
    bool HitChar(float x, float y, bool before, uint32_t& stringIndex) const;

    // --- highlights -------------------------------------------------------------------------
    void SetHighlight(uint32_t index, uint32_t size, uint32_t color);
    void ClearHighlight(uint32_t index, uint32_t size);
    void ClearHighlights() { mHighlights.clear(); }
    void ApplyHighlights();
    const std::list<RUDOTextHighlightSpan>& GetHighlights() const { return mHighlights; }

    // --- drawing (render thread) ------------------------------------------------------------
    void Draw(uint32_t count, float skew) const;
    // Glyph boxes, line bounds and baselines in the label's debug styles.
    void DrawDebug(uint32_t styleSet) const;

    JBMetaRect<float> mGlyphBounds{0, 0, 0, 0};
    JBMetaRect<float> mLayoutBounds{0, 0, 0, 0};
    float mXOffset = 0;
    float mYOffset = 0;

private:
    void CutHighlights(uint32_t a, uint32_t b);
    void NormaliseHighlights();

    JBLeanStack<RUDOTextSprite, 64> mSprites;
    JBLeanStack<RUDOTextLine, 8> mLines;
    std::list<RUDOTextHighlightSpan> mHighlights;
    // A render copy's own glyph boxes (one per sprite) and held objects.
    std::unique_ptr<RUDOGlyph[]> mGlyphCopies;
    uint64_t mGlyphCopyCapacity = 0;
    std::vector<JBStrongPtr<RUDOTextureBase>> mHeldTextures;
    std::vector<JBStrongPtr<RUDOShader>> mHeldShaders;
};
