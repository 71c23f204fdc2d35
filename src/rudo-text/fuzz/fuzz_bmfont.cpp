// BMFont text descriptions of any bytes, as a font loads one
// (loadFromBMFont with the game's page textures): the line tokens, the
// size, line height and pages, every character's cell and the kerning
// pairs; then each glyph set's glyphs and pairs read back, as layout reads
// them.
#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-text/RUDOFont.h"
#include "rudo-text/RUDOGlyphCache.h"
#include "testing/JBFuzzFile.h"
#include "testing/JBFuzzLua.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    RUDOGfxMgr::Affirm();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static JBFuzzFile file(".fnt");
    const char* path = file.Write(data, size);
    if (!path) return 0;
    {
        // The game hands over two page textures; a page past them names
        // an image file beside the description (none here).
        JBStrongPtr<RUDOTexture> pages[2] = {new RUDOTexture(), new RUDOTexture()};
        RUDOTexture* textures[2] = {pages[0].Get(), pages[1].Get()};
        JBStrongPtr<RUDOFont> font(new RUDOFont());
        font->LoadFromBMFont(path, textures, 2);
        for (auto& entry : font->mGlyphSets) {
            RUDOGlyphSet& set = entry.second;
            for (uint32_t code : {uint32_t('A'), uint32_t('V'), uint32_t(' '), 0u, 0x10FFFFu}) {
                if (const RUDOGlyph* glyph = set.FindGlyph(code)) {
                    glyph->GetKerning('A');
                    glyph->GetKerning('V');
                    if (font->GetCache()) font->GetCache()->GetGlyphTexture(*glyph);
                }
            }
        }
    }
    JBFuzzLua::Collect();
    return 0;
}
