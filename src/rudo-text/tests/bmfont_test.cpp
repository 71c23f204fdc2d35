// BMFont descriptions: the documented example, kerning, key case rules,
// quoted values and line ends, textures passed from scripts, and hostile
// or broken files (negative size, page ids out of range, cut short,
// unreadable) that load nothing and read nothing out of bounds.
#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "jb-vfs/JBFileSys.h"

using namespace fonttest;

namespace {

class BMFontTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        if (!jbtest::PythonHas("PIL")) GTEST_SKIP() << "no Pillow for the page image";
        std::string out;
        ASSERT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/src/rudo-text/tests/make_font_fixtures.py", {dir.path()},
                                    &out),
                  0)
            << out;
        font = new RUDOFont();
    }
    // Writes the description and loads it into the font (no textures given).
    std::string Load(const std::string& text, const char* name = "font.fnt") {
        const std::string path = dir.file(name);
        EXPECT_TRUE(jbtest::WriteFileText(path, text));
        BeginCapture();
        font->LoadFromBMFont(path.c_str(), nullptr, 0);
        return EndCapture();
    }
    RUDOStaticGlyphCache* Static() { return dynamic_cast<RUDOStaticGlyphCache*>(font->GetCache()); }
};

const char* kExample =
    "info face=\"Test\" size=32 bold=0 smooth=1\n"
    "common lineHeight=36 base=29 scaleW=64 scaleH=32 pages=1\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=1\n"
    "char id=65 x=2 y=3 width=20 height=24 xoffset=1 yoffset=5 xadvance=22 page=0 chnl=15\n"
    "char id=86 x=30 y=3 width=18 height=24 xoffset=0 yoffset=5 xadvance=19 page=0 chnl=15\n"
    "kernings count=2\n"
    "kerning first=65 second=86 amount=-2\n"
    "kerning first=86 second=65 amount=0\n";

}  // namespace

TEST_F(BMFontTest, TheDocumentedExample) {
    font->SetReader(new RUDOFreeTypeFontReader());
    const std::string log = Load(kExample);
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(font->GetReader(), nullptr);  // nothing is ever rasterised for it
    ASSERT_EQ(font->mGlyphSets.size(), 1u);
    EXPECT_EQ(font->mDefaultSize, 32);
    RUDOGlyphSet& set = font->mGlyphSets.at(32);
    EXPECT_EQ(set.mHeight, 36);
    EXPECT_EQ(set.mAscent, 29);
    const RUDOGlyph& a = set.mGlyphMap.at(65);
    EXPECT_EQ(a.mSrcX, 2u);
    EXPECT_EQ(a.mSrcY, 3u);
    EXPECT_EQ(a.mBearingX, 1);
    EXPECT_EQ(a.mBearingY, 24);
    EXPECT_EQ(a.mWidth, 20);
    EXPECT_EQ(a.mHeight, 24);
    EXPECT_EQ(a.mAdvanceX, 22);
    EXPECT_EQ(a.mPageID, 0u);
    EXPECT_EQ(set.mGlyphMap.at(86).mAdvanceX, 19);
    EXPECT_EQ(Codes(set.mPlacedGlyphs), (std::vector<uint32_t>{86, 65}));
    EXPECT_EQ(set.mPendingGlyphs, nullptr);
    // Kerning: the pair of amount -2 only.
    ASSERT_EQ(a.mKernTable.size, 1u);
    EXPECT_EQ(a.GetKerning(86).mX, -2);
    EXPECT_EQ(a.GetKerning(86).mY, 0);
    EXPECT_EQ(set.mGlyphMap.at(86).mKernTable.size, 0u);
    // The page texture, read from the description's folder, smooth: linear filters.
    RUDOStaticGlyphCache* cache = Static();
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache->GetTextureCount(), 1u);
    RUDOTexture* page = cache->GetTexture(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPath(), dir.file("page.png"));
    EXPECT_EQ(page->mTransform, 12u);
    EXPECT_EQ(page->mMinFilter, JGL_SAMPLE_LINEAR);
    EXPECT_EQ(page->mMagFilter, JGL_SAMPLE_LINEAR);
    EXPECT_EQ(page->GetWidth(), 64u);
    EXPECT_EQ(font->GetGlyphTexture(a), page);
    // Queueing does nothing with a static cache.
    font->AffirmGlyph(32, 'Q');
    EXPECT_EQ(set.mGlyphMap.count('Q'), 0u);
}

TEST_F(BMFontTest, KeyCaseQuotesAndLineEnds) {
    // The backslash stays in the name, where the file system reads it as a
    // separator.
    ASSERT_TRUE(JBFileSys::AffirmPath(dir.file("sub dir/p/").c_str()));
    ASSERT_TRUE(jbtest::WriteFileBytes(dir.file("sub dir/p/\"q.png"), jbtest::ReadFileBytes(dir.file("page.png"))));
    Load("info SIZE=20 Smooth=0\r\n"
         "common LINEHEIGHT=24 BASE=18 PAGES=2\r\n"
         "page ID=1 FILE=\"page.png\"\r\n"
         "page id=1 file=\"sub dir/p\\\"q.png\"\r\n"
         "char ID=66 X=5 Y=6 WIDTH=7 HEIGHT=8 XOFFSET=-1 YOFFSET=2 XADVANCE=9 PAGE=1\r\n"
         "kerning FIRST=66 SECOND=65 AMOUNT=1.5\r\n");
    ASSERT_EQ(font->mGlyphSets.count(20.0f), 1u);
    RUDOGlyphSet& set = font->mGlyphSets.at(20);
    EXPECT_EQ(set.mHeight, 24);
    EXPECT_EQ(set.mAscent, 18);
    const RUDOGlyph& b = set.mGlyphMap.at(66);
    EXPECT_EQ(b.mSrcX, 5u);
    EXPECT_EQ(b.mBearingX, -1);
    EXPECT_EQ(b.mBearingY, 16);
    EXPECT_EQ(b.mPageID, 1u);
    EXPECT_EQ(b.GetKerning(65).mX, 1.5f);
    // On a page line only the lower-case keys count: the first line was
    // page 0 with no file; the quoted name keeps its backslash.
    RUDOStaticGlyphCache* cache = Static();
    ASSERT_EQ(cache->GetTextureCount(), 2u);
    ASSERT_NE(cache->GetTexture(0), nullptr);
    EXPECT_EQ(cache->GetTexture(0)->GetPath(), "");
    ASSERT_NE(cache->GetTexture(1), nullptr);
    EXPECT_EQ(cache->GetTexture(1)->GetPath(), dir.file("sub dir/p/\"q.png"));
    EXPECT_EQ(cache->GetTexture(1)->mMagFilter, JGL_SAMPLE_NEAREST);  // smooth 0: filters untouched
}

TEST_F(BMFontTest, TexturesFromTheScript) {
    const std::string path = dir.file("given.fnt");
    ASSERT_TRUE(jbtest::WriteFileText(path, kExample));
    SetGlobal("font", font.Get());
    lua_pushstring(L, path.c_str());
    lua_setglobal(L, "path");
    ASSERT_EQ(Run("tex = RUDOTexture.new()\n"
                  "font:loadFromBMFont(path, {tex})"),
              0);
    RUDOStaticGlyphCache* cache = Static();
    ASSERT_NE(cache, nullptr);
    lua_getglobal(L, "tex");
    RUDOTexture* given = RUDOLuaState(L).GetLuaObject<RUDOTexture>(-1, false);
    lua_pop(L, 1);
    EXPECT_EQ(cache->GetTexture(0), given);
    EXPECT_EQ(given->mMagFilter, JGL_SAMPLE_NEAREST);  // used unchanged
    EXPECT_EQ(given->GetPath(), "");                   // no file loaded for it
    EXPECT_EQ(font->mFilename, path);
    EXPECT_TRUE(Bool("return font:getCache():getClass() == RUDOStaticGlyphCache"));
}

TEST_F(BMFontTest, HostileAndBrokenDescriptions) {
    // A negative size: an error, no set, so no glyph is ever drawn.
    std::string log = Load("info size=-32 smooth=1\n"
                           "common lineHeight=36 base=29 pages=1\n"
                           "page id=0 file=\"page.png\"\n"
                           "char id=65 x=2 y=3 width=20 height=24 xoffset=1 yoffset=5 xadvance=22 page=0\n");
    EXPECT_NE(log.find("size -32 is not positive"), std::string::npos) << log;
    EXPECT_TRUE(font->mGlyphSets.empty());
    ASSERT_NE(Static(), nullptr);
    EXPECT_NE(Static()->GetTexture(0), nullptr);  // textures still load

    // Page ids out of the table, or a page before any common line.
    const char* pages[] = {"info size=10\ncommon pages=1\npage id=1 file=\"page.png\"\n",
                           "info size=10\ncommon pages=1\npage id=-1 file=\"page.png\"\n",
                           "info size=10\npage id=0 file=\"page.png\"\n",
                           "info size=10\ncommon pages=-5\npage id=0 file=\"page.png\"\n",
                           "info size=10\ncommon pages=99999999999\npage id=4000000 file=\"page.png\"\n"};
    for (const char* text : pages) {
        font = new RUDOFont();
        log = Load(text);
        EXPECT_NE(log.find("is out of range"), std::string::npos) << text << log;
        for (uint32_t i = 0; i < Static()->GetTextureCount(); ++i) EXPECT_EQ(Static()->GetTexture(i), nullptr);
    }

    // Cut short anywhere: whatever was read stays, nothing else happens.
    const std::string full = kExample;
    for (size_t n = 0; n < full.size(); n += 7) {
        font = new RUDOFont();
        Load(full.substr(0, n), "cut.fnt");
        if (font->mGlyphSets.count(32.0f)) {
            for (const auto& g : font->mGlyphSets.at(32).mGlyphMap) EXPECT_LE(g.second.mKernTable.size, 1u);
        }
    }
    // A page the glyph names but no texture holds draws from no texture.
    font = new RUDOFont();
    Load("info size=12\ncommon pages=1\nchar id=65 page=7\n");
    EXPECT_EQ(font->GetGlyphTexture(font->mGlyphSets.at(12).mGlyphMap.at(65)), nullptr);
}

TEST_F(BMFontTest, UnreadableDescriptionChangesNothing) {
    MakeFont();
    const std::string missing = dir.file("nothing.fnt");
    font->LoadFromBMFont(missing.c_str(), nullptr, 0);
    EXPECT_EQ(font->GetCache(), cache.Get());
    EXPECT_EQ(font->GetReader(), reader.Get());
    EXPECT_EQ(font->mFilename, missing);  // the name is recorded all the same
    EXPECT_TRUE(font->mGlyphSets.empty());
}
