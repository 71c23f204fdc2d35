// RUDOGlyph and RUDOGlyphSet: the glyphs of one pixel size of a font, with
// their metrics, their place in a glyph-cache page and their kerning pairs.
//
// A set owns its glyphs in a map by character code (addresses stay valid
// while the set lives) and threads them on two lists: glyphs waiting for the
// font's next rasterising pass, and glyphs already processed. Text space:
// x grows to the right, y downwards, 0 is the baseline.
#pragma once

#include <cstdint>
#include <map>

#include "jb-core/JBLeanArray.h"
#include "jb-math/JBMetaRect.h"

class RUDOGlyphSet;
class RUDOLuaState;
class RUDOTextureBase;

struct RUDOKernVec {
    float mX = 0;
    float mY = 0;
    uint32_t mName = 0xFFFFFFFF;  // the code of the glyph that follows
};

class RUDOGlyph {
public:
    static constexpr uint32_t NONE = 0xFFFFFFFF;

    RUDOGlyph() = default;
    RUDOGlyph(const RUDOGlyph&) = delete;
    RUDOGlyph& operator=(const RUDOGlyph&) = delete;

    // The first pair for the following code; {0, 0, NONE} when there is none.
    RUDOKernVec GetKerning(uint32_t code) const;
    // The glyph's box with its pen at (x, y).
    JBMetaRect<float> GetRect(float x, float y, float xScale, float yScale) const;
    // The box's x extent with the owning set's ascent and descent.
    JBMetaRect<float> GetLogicalRect(float x, float y, float xScale, float yScale) const;
    void SetSourceLoc(uint32_t x, uint32_t y) {
        mSrcX = x;
        mSrcY = y;
    }

    // The quad a glyph draws with, from a texture of the given pixel size:
    // the corners (x0, y1), (x1, y1), (x1 + h, y0), (x0 + h, y0) in that order
    // and the texture rectangle.
    struct Quad {
        float x[4], y[4];
        JBMetaRect<float> uv;
    };
    Quad GetDrawQuad(float textureWidth, float textureHeight, float x, float y, float xScale, float yScale, float skew,
                     const JBMetaRect<float>& padding) const;

    // Binds the page texture on unit 0 and writes the glyph's quad (as
    // GetDrawQuad with the texture's size) into the vertex cache; nothing
    // is drawn when the texture cannot be bound. The caller has set the
    // vertex format and the rest of the state.
    void Draw(RUDOTextureBase* texture, float x, float y, float xScale, float yScale, float skew,
              const JBMetaRect<float>& padding) const;

    // The glyph's fields as a table on top of the stack (written / read).
    void SerializeOut(RUDOLuaState& state) const;
    void SerializeIn(RUDOLuaState& state, int table);

    float mAdvanceX = 0;
    float mBearingX = 0;
    float mBearingY = 0;
    float mWidth = 0;
    float mHeight = 0;
    uint32_t mCode = NONE;
    uint32_t mPageID = NONE;
    uint32_t mSrcX = 0;
    uint32_t mSrcY = 0;
    JBLeanArray<RUDOKernVec> mKernTable;
    RUDOGlyph* mNext = nullptr;  // on the owning set's pending or placed list
    RUDOGlyphSet* mOwnerSet = nullptr;
};

class RUDOGlyphSet {
public:
    RUDOGlyphSet() = default;
    RUDOGlyphSet(const RUDOGlyphSet&) = delete;
    RUDOGlyphSet& operator=(const RUDOGlyphSet&) = delete;

    // The glyph of the code; a new one goes on the head of the pending list.
    RUDOGlyph& AffirmGlyph(uint32_t code);
    // The same, but a new glyph goes on the placed list (its pixels are in a
    // page already).
    RUDOGlyph& EditGlyph(uint32_t code);
    // The glyph of the code; when missing, a blank glyph on no list.
    RUDOGlyph& GetGlyph(uint32_t code);
    // Null when the map has no glyph of the code.
    RUDOGlyph* FindGlyph(uint32_t code);

    // Empties both lists and threads every glyph again from the map in
    // ascending code order: unplaced glyphs pending, the others placed.
    void RebuildLists();

    void SerializeOut(RUDOLuaState& state) const;
    void SerializeIn(RUDOLuaState& state, int table);

    float mHeight = 0;
    float mAscent = 0;
    float mSize = 0;
    std::map<uint32_t, RUDOGlyph> mGlyphMap;
    RUDOGlyph* mPendingGlyphs = nullptr;
    RUDOGlyph* mPlacedGlyphs = nullptr;

private:
    RUDOGlyph& MakeGlyph(uint32_t code, RUDOGlyph*& list);
};

// Line ends never get a glyph record: 0, tab, line feed, carriage return.
inline bool IsLineEndChar(uint32_t code) { return code == 0 || code == 9 || code == 10 || code == 13; }
inline bool IsSpaceChar(uint32_t code) { return code == 32; }
