// What the font tests share: a context with a Lua runtime and a graphics
// manager drawing into a recorder (page textures are real image textures),
// the font classes registered, and fonts with a fake reader and a dynamic
// cache.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../rudo-gfx/tests/GfxStateTestSupport.h"
#include "FakeFontReader.h"
#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/textures/RUDOImageTexture.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-text/RUDOBitmapFontReader.h"
#include "rudo-text/RUDODynamicGlyphCache.h"
#include "rudo-text/RUDOFont.h"
#include "rudo-text/RUDOFreeTypeFontReader.h"

namespace fonttest {

inline const char* DejaVuSans() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

class FontTest : public gfxtest::GfxStateTest {
protected:
    void SetUp() override {
        gfxtest::GfxStateTest::SetUp();
        RUDOImageFormatPngInstall();
        RUDORegisterLuaClasses<RUDOImage, RUDOImageTexture, RUDOTexture, RUDOShaderMgr, RUDOFont,
                               RUDODynamicGlyphCache, RUDOStaticGlyphCache, RUDOFreeTypeFontReader,
                               RUDOBitmapFontReader>();
    }
    // The test's holds go before the runtime closes.
    void TearDown() override {
        font.Release();
        reader.Release();
        cache.Release();
        gfxtest::GfxStateTest::TearDown();
    }
    // A font with a fake reader and a dynamic cache, both held by the test too.
    RUDOFont* MakeFont(const char* file = "fake.ttf") {
        font = new RUDOFont();
        reader = new FakeFontReader();
        cache = new RUDODynamicGlyphCache();
        font->mFilename = file;
        font->SetReader(reader.Get());
        font->SetCache(cache.Get());
        return font.Get();
    }
    // The codes on a list, head first.
    static std::vector<uint32_t> Codes(const RUDOGlyph* list) {
        std::vector<uint32_t> out;
        for (; list; list = list->mNext) out.push_back(list->mCode);
        return out;
    }
    // Pushes an engine object as the global `name`.
    void SetGlobal(const char* name, RUDOLuaObject* object) {
        RUDOLuaState state(L);
        state.Push(object);
        lua_setglobal(L, name);
    }

    JBStrongPtr<RUDOFont> font;
    JBStrongPtr<FakeFontReader> reader;
    JBStrongPtr<RUDODynamicGlyphCache> cache;
};

}  // namespace fonttest
