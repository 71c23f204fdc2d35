// RUDOBitmapFontReader: the font reader for hand-drawn bitmap fonts. Each
// size is one page image in which the glyphs sit in cells marked by
// key-coloured pixels; a string names the characters in reading order of
// the cells. Rendering a glyph copies its cell into the cache's page.
//
// A page: the key colour is the RGB of pixel (0, 0). A row whose column-0
// pixel differs from the key is a baseline row, that pixel's colour M its
// marker. Pixels of colour M along the baseline row separate the cells;
// each cell is closed above and below by M pixels in its first column.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "rudo-image/RUDOImage.h"
#include "rudo-text/RUDOFontReader.h"

struct RUDOBitmapGlyph {
    bool mEmpty = false;
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // the ink box (max exclusive), or the whole empty cell
    uint32_t mBaseline = 0;                          // baseline row - yMin
};

struct RUDOBitmapFontPage {
    std::map<uint32_t, RUDOBitmapGlyph> mGlyphs;
    RUDOImage mImage;
    uint32_t mMaxAscent = 0;
    uint32_t mMaxHeight = 0;
};

class RUDOBitmapFontReader : public RUDOFontReader {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOBitmapFontReader)
    RUDOBitmapFontReader() { JB_RTTI_INIT(RUDOFontReader); }
    ~RUDOBitmapFontReader() override;

    uint32_t GetFaceMetrics(RUDOGlyphSet& set) override;
    uint32_t GetGlyphMetrics(RUDOGlyph& glyph) override;
    uint32_t RenderGlyph(RUDOImage& image, float x, float y) override;
    uint32_t SelectFace(float size) override;
    uint32_t SelectGlyph(uint32_t code) override;

    // Loads the page of the size from an image file through the virtual
    // file system; the page is made when missing and always emptied first.
    void LoadPage(const char* path, const char* characters, float size);
    // Scans a loaded image (the page's own) for its cells.
    static void ScanPage(RUDOBitmapFontPage& page, const char* characters);

    const RUDOBitmapFontPage* GetPage(float size) const {
        auto it = mPages.find(size);
        return it == mPages.end() ? nullptr : it->second.get();
    }

private:
    std::map<float, std::unique_ptr<RUDOBitmapFontPage>> mPages;
    RUDOBitmapFontPage* mCurrentPage = nullptr;
    RUDOBitmapGlyph* mCurrentGlyph = nullptr;
};
