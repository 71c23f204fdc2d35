// Glyphs rasterised and cached per second: a font's pending pass over
// DejaVu Sans (FreeType reader, dynamic cache; with kerning built and
// without) beside FreeType loading and rendering the same glyphs into its
// own bitmaps directly.
//
//   rudo-text_glyph_raster_bench [glyphs [sizes [runs]]]   (defaults 500, 3 and 5)
//   (JB_BENCH_SMOKE set: 40, 1 and 1)
//
// Prints glyphs per second for each and the ratios engine/reference
// (1.00 = as fast).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JBGfxRetained.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-text/RUDODynamicGlyphCache.h"
#include "rudo-text/RUDOFont.h"
#include "rudo-text/RUDOFreeTypeFontReader.h"
#include "testing/JBBenchTiming.h"

namespace {

// Both sides read this same file, so the ratio compares the work and not the fonts.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The codes: printable Latin, then Latin Extended, Greek and Cyrillic.
std::vector<uint32_t> BenchCodes(int n) {
    std::vector<uint32_t> codes;
    // Space, the codes 127 to 159 and the no-break space are left out. The default 500 codes are
    // 94 from 33 to 126 and 406 from 0xA1 to 0x236; at most 1213 codes exist below 0x500, so a
    // larger request gives fewer than asked.
    for (uint32_t c = 33; codes.size() < size_t(n) && c < 0x500; ++c)
        if (c < 127 || c >= 0xA1) codes.push_back(c);
    return codes;
}

}  // namespace

int main(int argc, char** argv) {
    // The variable's presence counts, whatever its value; arguments on the command line still
    // override the smoke defaults.
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const int glyphs = argc > 1 ? std::atoi(argv[1]) : smoke ? 40 : 500;
    const int sizes = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 3;
    const int runs = argc > 3 ? std::atoi(argv[3]) : smoke ? 1 : 5;
    const std::vector<uint32_t> codes = BenchCodes(glyphs);
    const float sizeList[] = {16, 24, 32, 48, 64};

    jb_vfs_init();
    JBContext* context = JBContextMgr::Create();
    RUDOGfxMgr* mgr = RUDOGfxMgr::Affirm();
    JBGfxRetained recorder;
    mgr->SetActiveGfx(&recorder);

    bool kerning = true;
    // Each call makes a new font, reader and cache, so no run profits from glyphs an earlier one
    // cached. The kerning flag is captured by reference, so changing it between the two timings
    // changes what this builds.
    auto engine = [&]() {
        JBStrongPtr<RUDOFont> font(new RUDOFont());
        font->mFlags = kerning ? RUDOFont::FONT_AUTOLOAD_KERNING : 0;
        JBStrongPtr<RUDOFreeTypeFontReader> reader(new RUDOFreeTypeFontReader());
        JBStrongPtr<RUDODynamicGlyphCache> cache(new RUDODynamicGlyphCache());
        font->mFilename = kFont;
        font->SetReader(reader.Get());
        font->SetCache(cache.Get());
        for (int s = 0; s < sizes; ++s)
            for (uint32_t c : codes) font->AffirmGlyph(sizeList[s % 5], c);
        // AffirmGlyph has queued the glyphs of all sizes by now, and this one pass works through
        // them.
        font->ProcessPendingGlyphs();
        return !font->HasPendingGlyphs();
    };
    // The library and face are opened anew in each call, to match the engine's fresh objects.
    auto reference = [&]() {
        FT_Library library;
        FT_Face face;
        if (FT_Init_FreeType(&library) != 0) return false;
        if (FT_New_Face(library, kFont, 0, &face) != 0) return false;
        // Summing bitmap rows uses the rendered result and lets a run that drew nothing return
        // false.
        unsigned long ink = 0;
        for (int s = 0; s < sizes; ++s) {
            // Sizes are in 1/64 point, so 16 becomes 1024, and at 72 dpi a point is one pixel.
            FT_Set_Char_Size(face, 0, FT_F26Dot6(sizeList[s % 5] * 64), 72, 72);
            for (uint32_t c : codes) {
                // Embedded bitmaps are refused so that each glyph is rasterised from its outline.
                // A code the font lacks maps to glyph 0, which is still rendered.
                if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_BITMAP) != 0) continue;
                if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) ink += face->glyph->bitmap.rows;
            }
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return ink > 0;
    };
    double tEngine = 0, tReference = 0, tPlain = 0, tReference2 = 0;
    jbbench::BestPair(runs, engine, reference, &tEngine, &tReference);
    kerning = false;
    jbbench::BestPair(runs, engine, reference, &tPlain, &tReference2);
    // The reference does the same work in both pairings, so its better time serves both ratios.
    if (tReference2 < tReference) tReference = tReference2;
    // The count comes from the codes really made: 500 codes at 3 sizes are 1500 glyphs.
    const double total = double(codes.size()) * sizes;
    std::printf("glyphs: %d codes x %d sizes, best of %d runs\n", int(codes.size()), sizes, runs);
    std::printf("engine (font pass, FreeType reader, dynamic cache, kerning): %10.0f glyphs/s\n", total / tEngine);
    std::printf("engine without kerning:                                     %10.0f glyphs/s\n", total / tPlain);
    std::printf("reference (FreeType load + FT_Render_Glyph, no cache):       %10.0f glyphs/s\n", total / tReference);
    // Speed is the inverse of time, so the reference time goes on top: 0.018 s against the
    // engine's 0.020 s gives 0.90.
    std::printf("ratio engine/reference: %.2f with kerning, %.2f without\n", tReference / tEngine, tReference / tPlain);

    // The recorder is a local of main, so the manager must let go of it before it is destroyed.
    mgr->SetActiveGfx(nullptr);
    JBContextMgr::Delete(context);
    return tEngine > 0 && tReference > 0 ? 0 : 1;
}
