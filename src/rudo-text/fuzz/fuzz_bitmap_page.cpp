// The bitmap font reader's page scan over page images of any pixels, then
// the glyphs it found read as the reader reads them. Input: width and
// height (each 1-64), the length of the character string, that string
// (UTF-8, the characters of the cells in reading order), then the pixels,
// four bytes (RGBA) each, row after row; pixels past the input stay 0.
#include <algorithm>
#include <string>

#include "jb-math/JBColor.h"
#include "rudo-text/RUDOBitmapFontReader.h"
#include "testing/JBFuzzLua.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint32_t width = data[0] % 64 + 1, height = data[1] % 64 + 1;
    size_t at = 3;
    const size_t n = std::min<size_t>(data[2], size - at);
    const std::string characters(reinterpret_cast<const char*>(data + at), n);
    at += n;
    {
        RUDOBitmapFontPage page;
        if (!page.mImage.Init(width, height, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR)) return 0;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width && at + 4 <= size; ++x, at += 4)
                page.mImage.SetColor(x, y,
                                     uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                                         uint32_t(data[at + 3]) << 24);
        RUDOBitmapFontReader::ScanPage(page, characters.c_str());
        uint64_t sum = page.mMaxAscent + page.mMaxHeight;
        for (const auto& entry : page.mGlyphs) {
            const RUDOBitmapGlyph& g = entry.second;
            sum += uint64_t(g.xMax - g.xMin) + uint64_t(g.yMax - g.yMin) + g.mBaseline + (g.mEmpty ? 1 : 0);
            // Every ink box lies on the page.
            if (!g.mEmpty && (g.xMin < 0 || g.yMin < 0 || g.xMax > int32_t(width) || g.yMax > int32_t(height) ||
                              g.xMin > g.xMax || g.yMin > g.yMax))
                __builtin_trap();
        }
        (void)sum;
    }
    JBFuzzLua::Collect();
    return 0;
}
