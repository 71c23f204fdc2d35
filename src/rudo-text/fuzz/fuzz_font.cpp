// Outline font files of any bytes, as a game's font reads them: a font over
// the FreeType reader and a dynamic glyph cache, its glyphs of two sizes
// preloaded (face and glyph metrics, kerning pairs, each glyph placed on a
// cache page and rasterised there), then the reader driven by hand as a
// script may: every glyph of a string rendered and stroked into an image.
#include "jb-core/JBStrongPtr.h"
#include "jb-math/JBColor.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-text/RUDODynamicGlyphCache.h"
#include "rudo-text/RUDOFont.h"
#include "rudo-text/RUDOFreeTypeFontReader.h"
#include "testing/JBFuzzFile.h"
#include "testing/JBFuzzLua.h"

namespace {

const char kCharacters[] =
    "AVTo gj\xC3\xA9\xE2\x82\xAC"
    "019,.";
const uint32_t kCodes[] = {'A', 'V', 'T', 'o', ' ', 'g', 0xE9, 0x20AC, 0x1F600, 0};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    RUDOGfxMgr::Affirm();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static JBFuzzFile file(".ttf");
    const char* path = file.Write(data, size);
    if (!path) return 0;
    {
        JBStrongPtr<RUDOFont> font(new RUDOFont());
        JBStrongPtr<RUDOFreeTypeFontReader> reader(new RUDOFreeTypeFontReader());
        JBStrongPtr<RUDODynamicGlyphCache> cache(new RUDODynamicGlyphCache());
        font->Init(path);
        font->mFlags |= RUDOFont::FONT_AUTOLOAD_KERNING;
        font->SetReader(reader.Get());
        font->SetCache(cache.Get());
        font->PreloadGlyphs(kCharacters, 16, 72, true);
        font->PreloadGlyphs(kCharacters, 40, 72, true);
        font->RebuildKerning();

        JBStrongPtr<RUDOFreeTypeFontReader> hand(new RUDOFreeTypeFontReader());
        if (hand->Open(path) == RUDOFontReader::OK && hand->SelectFace(24) == RUDOFontReader::OK) {
            RUDOGlyphSet set;
            hand->GetFaceMetrics(set);
            JBStrongPtr<RUDOImage> image(new RUDOImage());
            image->Init(64, 64, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
            for (uint32_t code : kCodes) {
                if (hand->SelectGlyph(code) != RUDOFontReader::OK) continue;
                RUDOGlyph glyph;
                hand->GetGlyphMetrics(glyph);
                RUDOKernVec kern;
                if (hand->HasKerning()) hand->GetKernVec('V', kern);
                hand->RenderGlyph(*image, 8, 40);
                hand->StrokeGlyph(*image, 8, 40, 1.5f, RUDOFreeTypeFontReader::STROKER_CAP_STYLE_ROUND,
                                  RUDOFreeTypeFontReader::STROKER_JOIN_STYLE_MITER, 4.0f);
            }
            hand->Close();
        }
    }
    JBFuzzLua::Collect();
    return 0;
}
