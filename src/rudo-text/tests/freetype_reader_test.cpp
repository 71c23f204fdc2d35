// The FreeType reader against FreeType's own answers (python3-freetype) and
// fonttools' kern table: face and glyph metrics, kerning, the span writer's
// coverage against FT_Render_Glyph pixel for pixel, the monochrome mode,
// strokes, failures, keep-open, and fonts read from a mounted zip.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "FontTestSupport.h"
#include "jb-vfs/JBFileSys.h"

using namespace fonttest;

namespace {

// Pixels are packed row by row with no padding, so the pixel at column bx, row by is pixels[by *
// width + bx]. left counts columns rightward from the pen and top counts rows up from the
// baseline, which puts the bitmap's corner at (pen x + left, pen y - top) in an image whose rows
// run downward.
struct OracleBitmap {
    int left = 0, top = 0, rows = 0, width = 0;
    std::vector<uint8_t> pixels;  // one byte a pixel (mono: 0 or 1)
};

// The maps are keyed by character code, kern by the (left, right) pair of codes. The tests read
// them with at(), so a record the script did not print shows up as an exception, not as a silent
// zero.
struct FreeTypeOracle {
    int ascender = 0, height = 0;
    std::map<uint32_t, std::vector<int>> metrics;  // width, height, advance, bearing x, bearing y
    std::map<uint32_t, OracleBitmap> normal, mono;
    std::map<std::pair<uint32_t, uint32_t>, int> kern;
};

// Runs the Python script once and parses its output a line at a time. The first word of a line
// names the record and decides how the rest is read; unknown words are passed over. A failing
// script is recorded as a test failure together with its output, but the function still returns
// whatever was parsed, possibly nothing.
FreeTypeOracle AskFreeType(const char* font, float size, const std::string& chars, const std::string& pairs) {
    FreeTypeOracle o;
    std::string out;
    // The size travels as text: 32 arrives in the script as "32.000000".
    const int status = jbtest::RunPython(jbtest::SourceRoot() + "/src/rudo-text/tests/freetype_oracle.py",
                                         {font, std::to_string(size), chars, pairs}, &out);
    EXPECT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "face") {
            in >> o.ascender >> o.height;
        } else if (kind == "metrics") {
            uint32_t code;
            std::vector<int> v(5);
            in >> code >> v[0] >> v[1] >> v[2] >> v[3] >> v[4];
            o.metrics[code] = v;
        } else if (kind == "normal" || kind == "mono") {
            uint32_t code;
            OracleBitmap b;
            std::string data;
            in >> code >> b.left >> b.top >> b.rows >> b.width >> data;
            if (kind == "normal") {
                // Two hex digits make one coverage byte: "ff80" becomes 255, 128. A lone "-"
                // stands for a bitmap without pixels and leaves the vector empty.
                for (size_t i = 0; data != "-" && i + 1 < data.size(); i += 2)
                    b.pixels.push_back(uint8_t(std::stoi(data.substr(i, 2), nullptr, 16)));
                o.normal[code] = b;
            } else {
                // Mono data has one character a pixel, so "101" becomes 1, 0, 1. The "-" for an
                // empty bitmap is skipped here too.
                for (char c : data)
                    if (c != '-') b.pixels.push_back(c == '1');
                o.mono[code] = b;
            }
        } else if (kind == "kern") {
            uint32_t l, r;
            int px;
            in >> l >> r >> px;
            o.kern[{l, r}] = px;
        }
    }
    return o;
}

class FreeTypeReaderTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        // The skip returns from SetUp before the reader is made. The test body is then not run,
        // but TearDown still is, with ft empty.
        if (!jbtest::PythonHas("freetype fontTools")) GTEST_SKIP() << "no python3-freetype or fonttools";
        ft = new RUDOFreeTypeFontReader();
    }
    void TearDown() override {
        // The reader goes first, while the base fixture is still up: the reverse of the order in
        // SetUp.
        ft.Release();
        FontTest::TearDown();
    }
    // The alpha of every pixel of an image against a bitmap placed with its
    // left-top at (x, y); a mismatch count (and the first few reported).
    static int CompareAlpha(const RUDOImage& image, const OracleBitmap& b, int x, int y, uint8_t scale = 1) {
        int bad = 0;
        for (uint32_t iy = 0; iy < image.GetHeight(); ++iy)
            for (uint32_t ix = 0; ix < image.GetWidth(); ++ix) {
                // Turns image coordinates into bitmap coordinates. The loop covers the whole
                // image, so stray ink outside the bitmap counts as a mismatch as well; bitmap
                // pixels that fall outside the image are not looked at.
                const int bx = int(ix) - x, by = int(iy) - y;
                uint32_t want = 0;
                // With scale 255 a mono pixel of 1 becomes 255, the alpha of a fully inked pixel.
                // The product is computed as int, so it does not wrap at 8 bits.
                if (bx >= 0 && by >= 0 && bx < b.width && by < b.rows) want = b.pixels[size_t(by * b.width + bx)] * scale;
                const uint32_t got = image.GetColor(ix, iy) >> 24;
                if (got != want && ++bad <= 5) ADD_FAILURE() << "pixel " << ix << "," << iy << ": " << got << " != " << want;
            }
        return bad;
    }

    JBStrongPtr<RUDOFreeTypeFontReader> ft;
};

}  // namespace

TEST_F(FreeTypeReaderTest, MetricsAndKerningAsFreeTypeAndFonttoolsGiveThem) {
    const FreeTypeOracle o = AskFreeType(DejaVuSans(), 32, "AVTogb ", "AV,To,VA,AB,gA");
    ASSERT_EQ(ft->Open(DejaVuSans()), 0u);
    ASSERT_EQ(ft->SelectFace(32), 0u);
    RUDOGlyphSet set;
    ASSERT_EQ(ft->GetFaceMetrics(set), 0u);
    EXPECT_EQ(set.mAscent, o.ascender);
    EXPECT_EQ(set.mHeight, o.height);
    // The fixed numbers check the oracle itself. If these two fail while the two above pass, the
    // installed FreeType or font has changed, not the reader.
    EXPECT_EQ(o.ascender, 30);  // as FreeType 2.12 gives DejaVu Sans at 32 px
    EXPECT_EQ(o.height, 37);
    for (const auto& m : o.metrics) {
        ASSERT_EQ(ft->SelectGlyph(m.first), 0u);
        RUDOGlyph g;
        ASSERT_EQ(ft->GetGlyphMetrics(g), 0u);
        EXPECT_EQ(g.mWidth, m.second[0]) << m.first;
        EXPECT_EQ(g.mHeight, m.second[1]) << m.first;
        EXPECT_EQ(g.mAdvanceX, m.second[2]) << m.first;
        EXPECT_EQ(g.mBearingX, m.second[3]) << m.first;
        EXPECT_EQ(g.mBearingY, m.second[4]) << m.first;
    }
    EXPECT_TRUE(ft->HasKerning());
    // Pins one pair that is known to be kerned, so the loop below cannot pass on an empty map or
    // on zeros alone.
    ASSERT_EQ(o.kern.at({'A', 'V'}), -2);
    for (const auto& k : o.kern) {
        ASSERT_EQ(ft->SelectGlyph(k.first.first), 0u);
        RUDOKernVec v;
        const uint32_t status = ft->GetKernVec(k.first.second, v);
        // A pair with zero kerning is reported by status 1, not by status 0 with a zero vector.
        if (k.second == 0) {
            EXPECT_EQ(status, 1u) << k.first.first << k.first.second;
        } else {
            EXPECT_EQ(status, 0u);
            EXPECT_EQ(v.mX, k.second) << char(k.first.first) << char(k.first.second);
            EXPECT_EQ(v.mY, 0);
            EXPECT_EQ(v.mName, k.first.second);
        }
    }
    // The script face: a pair without kerning returns nothing.
    SetGlobal("ft", ft.Get());
    // select('#') counts the returned values, so 0 means no value at all, not even nil. Codes 65,
    // 66 and 86 are A, B and V. In the next line the extra parentheses cut the result to its first
    // value, the x offset.
    EXPECT_EQ(Number("ft:selectGlyph(65) return select('#', ft:getKernVec(66))"), 0);
    EXPECT_EQ(Number("ft:selectGlyph(65) return (ft:getKernVec(86))"), -2);
    // The script gets the height first and the ascent second, the other way round from the
    // oracle's face record.
    EXPECT_EQ(String("return table.concat({ft:getFaceMetrics()}, ' ')"), "37 30");
    // A size change drops the loaded glyph: its metrics are those of the new size.
    ASSERT_EQ(ft->SelectGlyph('A'), 0u);
    ASSERT_EQ(ft->SelectFace(64), 0u);
    ASSERT_EQ(ft->SelectGlyph('A'), 0u);
    RUDOGlyph big;
    ASSERT_EQ(ft->GetGlyphMetrics(big), 0u);
    // Twice the size gives about twice the height; 1.8 leaves room for rounding to whole pixels. A
    // height of 24 at 32 px, for example, would have to exceed 43.2 here.
    EXPECT_GT(big.mHeight, float(o.metrics.at('A')[1]) * 1.8f);
    ft->Close();
    EXPECT_FALSE(ft->HasKerning());

    // The mono face has no kerning.
    ASSERT_EQ(ft->Open("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"), 0u);
    EXPECT_FALSE(ft->HasKerning());
}

TEST_F(FreeTypeReaderTest, SpanWriterCoverageEqualsFreeTypesBitmap) {
    const FreeTypeOracle o = AskFreeType(DejaVuSans(), 32, "gA", "");
    ASSERT_EQ(ft->Open(DejaVuSans()), 0u);
    ASSERT_EQ(ft->SelectFace(32), 0u);
    for (uint32_t code : {uint32_t('g'), uint32_t('A')}) {
        const OracleBitmap& b = o.normal.at(code);
        // Guards against an empty reference bitmap, which a blank image would match perfectly.
        ASSERT_GT(b.pixels.size(), 100u);
        RUDOImage image;
        ASSERT_TRUE(image.Init(64, 64, 2, RUDOImage::PIXEL_FMT_TRUECOLOR));
        ASSERT_EQ(ft->SelectGlyph(code), 0u);
        const int px = 10, py = 40;
        // 10.7 and 40.9 must draw at 10 and 40. Rounding would give 11 and 41, and the comparison
        // below would be off by a pixel both ways.
        ASSERT_EQ(ft->RenderGlyph(image, px + 0.7f, py + 0.9f), 0u);  // the pen is truncated
        EXPECT_EQ(CompareAlpha(image, b, px + b.left, py - b.top), 0) << char(code);
    }
}

TEST_F(FreeTypeReaderTest, MonochromeModeDrawsFreeTypesMonoBitmap) {
    const FreeTypeOracle o = AskFreeType(DejaVuSans(), 32, "g", "");
    ASSERT_EQ(ft->Open(DejaVuSans()), 0u);
    ASSERT_EQ(ft->SelectFace(32), 0u);
    // The mode is a field of the reader and is set before the glyph is drawn; the oracle's mono
    // bitmap is then the reference in place of the grey one.
    ft->mAntiAliasing = false;
    RUDOImage image;
    ASSERT_TRUE(image.Init(64, 64, 2, RUDOImage::PIXEL_FMT_TRUECOLOR));
    ASSERT_EQ(ft->SelectGlyph('g'), 0u);
    ASSERT_EQ(ft->RenderGlyph(image, 10, 40), 0u);
    const OracleBitmap& b = o.mono.at('g');
    EXPECT_EQ(CompareAlpha(image, b, 10 + b.left, 40 - b.top, 255), 0);
    // The glyph is still an outline afterwards: drawing again works.
    EXPECT_EQ(ft->RenderGlyph(image, 10, 40), 0u);
}

TEST_F(FreeTypeReaderTest, PenColourBlendAndRefusals) {
    ASSERT_EQ(ft->Open(DejaVuSans()), 0u);
    ASSERT_EQ(ft->SelectFace(32), 0u);
    ASSERT_EQ(ft->SelectGlyph('l'), 0u);
    RUDOImage image;
    ASSERT_TRUE(image.Init(32, 40, 8, RUDOImage::PIXEL_FMT_TRUECOLOR));
    // An opaque blue ground under an opaque green pen makes the three outcomes distinct: untouched
    // stays 0xFF0000FF, full coverage gives 0xFF00FF00, and half coverage gives about 0x80008000
    // with no blue left in it.
    image.FillRect(image.GetRect(), 0xFF0000FFu);
    ft->mPenColor.Set(0, 1, 0, 1);
    ASSERT_EQ(ft->RenderGlyph(image, 2, 36), 0u);
    // Equation "none": the coverage-scaled pen replaces the pixel, alpha included.
    int full = 0, partial = 0;
    for (uint32_t y = 0; y < 40; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const uint32_t c = image.GetColor(x, y);
            if (c == 0xFF00FF00u) ++full;
            else if (c != 0xFF0000FFu) {
                const uint32_t a = c >> 24, g = (c >> 8) & 0xFF;
                EXPECT_EQ(a, g) << x << "," << y;
                EXPECT_EQ(c & 0xFF, 0u);
                ++partial;
            }
        }
    // The loop's checks would also hold if nothing were drawn, so both solid and edge pixels must
    // have turned up.
    EXPECT_GE(full, 20);
    EXPECT_GT(partial, 10);

    RUDOImage indexed;
    ASSERT_TRUE(indexed.Init(16, 16, 8, RUDOImage::PIXEL_FMT_INDEX_8));
    // Drawing needs a true colour image; filling and stroking both answer 2 for an indexed one.
    EXPECT_EQ(ft->RenderGlyph(indexed, 2, 12), 2u);
    EXPECT_EQ(ft->StrokeGlyph(indexed, 2, 12, 2, 2, 2, 200), 2u);
    SetGlobal("ft", ft.Get());
    ASSERT_EQ(Run("img = RUDOImage.new() img:init(8, 8)"), 0);
    // A missing image is a failure (renderGlyph's letters already refuse it).
    EXPECT_TRUE(Bool("return ft:strokeGlyph(nil, 1, 1, 2)"));
    // The script methods return true for failure, so false here means the glyph was drawn without
    // error.
    EXPECT_FALSE(Bool("return ft:renderGlyph(img, 1, 7)"));
    // Numbers no image or face can use are refused or held, never overflowed.
    ASSERT_EQ(Run("ft:selectGlyph(65)"), 0);
    EXPECT_FALSE(Bool("return ft:renderGlyph(img, 1e30, -1e30)"));
    // In Lua 0/0 is NaN and 1/0 is infinity. Such pen positions still count as success, whereas
    // the impossible face sizes below are refused.
    EXPECT_FALSE(Bool("return ft:renderGlyph(img, 0/0, 1/0)"));
    EXPECT_FALSE(Bool("return ft:strokeGlyph(img, 1e30, 2, 1e30, 2, 2, 1e30)"));
    EXPECT_TRUE(Bool("return ft:selectFace(1e30)"));
    EXPECT_TRUE(Bool("return ft:selectFace(-3)"));
    // A reader that never opened a font answers 2 to each of these calls, even with a usable
    // image.
    RUDOFreeTypeFontReader closed;
    EXPECT_EQ(closed.SelectFace(12), 2u);
    EXPECT_EQ(closed.SelectGlyph('A'), 2u);
    RUDOGlyph g;
    EXPECT_EQ(closed.GetGlyphMetrics(g), 2u);
    EXPECT_EQ(closed.RenderGlyph(image, 0, 0), 2u);
}

TEST_F(FreeTypeReaderTest, StrokeDrawsAroundTheOutline) {
    ASSERT_EQ(ft->Open(DejaVuSans()), 0u);
    ASSERT_EQ(ft->SelectFace(32), 0u);
    ASSERT_EQ(ft->SelectGlyph('l'), 0u);
    RUDOImage filled, stroked;
    ASSERT_TRUE(filled.Init(32, 40, 2, RUDOImage::PIXEL_FMT_TRUECOLOR));
    ASSERT_TRUE(stroked.Init(32, 40, 2, RUDOImage::PIXEL_FMT_TRUECOLOR));
    ASSERT_EQ(ft->RenderGlyph(filled, 8, 36), 0u);
    ASSERT_EQ(ft->StrokeGlyph(stroked, 8, 36, 4, 2, 2, 400), 0u);
    // The stem of "l" is some 3 px wide: filled, its middle row has that
    // many inked columns; a 4 px stroke adds 2 px on each side.
    auto inked = [](const RUDOImage& image, uint32_t y) {
        int n = 0;
        // Counts columns with at least half coverage, so faint antialiased edges do not widen the
        // result.
        for (uint32_t x = 0; x < image.GetWidth(); ++x) n += (image.GetColor(x, y) >> 24) >= 128;
        return n;
    };
    const int stem = inked(filled, 20), ring = inked(stroked, 20);
    EXPECT_GE(stem, 2);
    // The stroke is centred on the outline and also reaches 2 px inward, which fills a 3 px stem
    // completely. The row is then one solid run of about 3 + 4 = 7 columns, and the bounds allow
    // one column either way for rounding.
    EXPECT_GE(ring, stem + 3);
    EXPECT_LE(ring, stem + 5);
    ft->mAntiAliasing = false;
    EXPECT_EQ(ft->StrokeGlyph(stroked, 8, 36, 4, 2, 2, 400), 2u);  // nothing could be drawn
}

TEST_F(FreeTypeReaderTest, OpenFailuresAndKeepOpen) {
    SetGlobal("ft", ft.Get());
    BeginCapture();
    EXPECT_TRUE(Bool("return ft:open('/no/such/font.ttf')"));
    EXPECT_NE(EndCapture().find("FONT_ERROR loading font: /no/such/font.ttf"), std::string::npos);
    EXPECT_FALSE(ft->IsOpen());
    // A file cut short is refused, or opens and draws nothing; never read past.
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(DejaVuSans());
    // The largest fixed cut is 5000 bytes; a shorter file would put the end iterator below past
    // the end of the data.
    ASSERT_GT(bytes.size(), 5000u);
    for (size_t keep : {size_t(0), size_t(12), size_t(400), size_t(5000), bytes.size() / 2}) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(keep));
        const std::string path = dir.file("cut" + std::to_string(keep) + ".ttf");
        ASSERT_TRUE(jbtest::WriteFileBytes(path, cut));
        BeginCapture();
        const uint32_t status = ft->Open(path.c_str());
        EndCapture();
        if (status == 0) {
            // The results are left unchecked on purpose: a cut font may fail at any of these
            // steps, and the test is that they return at all.
            ft->SelectFace(32);
            ft->SelectGlyph('A');
            RUDOImage image;
            image.Init(64, 64, 2, RUDOImage::PIXEL_FMT_TRUECOLOR);
            ft->RenderGlyph(image, 10, 40);
        }
        ft->Close();
    }
    // Leaves DejaVu Sans open, which the keep-open steps below start from.
    EXPECT_FALSE(Bool(("return ft:open('" + std::string(DejaVuSans()) + "')").c_str()));
    ft->mKeepOpen = true;
    // With mKeepOpen set, Open reports success but stays with the font it has. HasKerning tells
    // the two apart, since the mono face has none.
    EXPECT_EQ(ft->Open("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"), 0u);
    EXPECT_TRUE(ft->HasKerning());  // still DejaVu Sans
    // Close also reports success without closing; the font goes only once the flag is cleared and
    // Close is called again.
    EXPECT_EQ(ft->Close(), 0u);
    EXPECT_TRUE(ft->IsOpen());
    ASSERT_EQ(Run("ft:setKeepOpen(false)"), 0);
    ft->Close();
    EXPECT_FALSE(ft->IsOpen());
}

// The font is read through the virtual file system: from inside a zip too.
TEST_F(FreeTypeReaderTest, FontInsideAMountedZip) {
    const std::string zip = dir.file("fonts.zip");
    ASSERT_EQ(jbtest::RunPythonCode("import sys, zipfile\n"
                                    "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                    "    z.write(sys.argv[2], 'type/DejaVuSans.ttf')\n",
                                    {zip, DejaVuSans()}),
              0);
    const std::string mount = dir.file("mounted");
    ASSERT_TRUE(JBFileSys::MountVirtualDirectory(mount.c_str(), zip.c_str()));
    const std::string path = mount + "/type/DejaVuSans.ttf";
    EXPECT_TRUE(JBFileSys::CheckFileExists(path.c_str()));
    // Python reads the font straight from disk, as the mount exists only inside this process.
    const FreeTypeOracle o = AskFreeType(DejaVuSans(), 32, "A", "");

    MakeFont();
    // The FreeType reader has to be in place before Init and the preload, which read the font
    // through it.
    font->SetReader(ft.Get());
    BeginCapture();
    font->Init(path.c_str());
    font->PreloadGlyphs("AV", 32, 72, true);
    const std::string log = EndCapture();
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    RUDOGlyphSet* set = font->GetGlyphSet(32);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->mAscent, 30);
    const RUDOGlyph& a = set->mGlyphMap.at('A');
    EXPECT_EQ(a.mWidth, o.metrics.at('A')[0]);
    EXPECT_EQ(a.mAdvanceX, o.metrics.at('A')[2]);
    // Kerning is stored with the left glyph under the code of the right one, which is why both
    // letters are preloaded.
    EXPECT_EQ(a.GetKerning('V').mX, -2);
    EXPECT_FALSE(ft->IsOpen());  // closed after the pass
    // The page holds FreeType's coverage of "A" at the glyph's place.
    RUDOImage* page = cache->GetGlyphImage(a);
    ASSERT_NE(page, nullptr);
    RUDOImage cell;
    RUDOImage::Rect r;
    // Cuts a cell of 22 by 23 pixels out of the page, starting at the glyph's own corner and
    // leaving out its neighbours.
    r.Init(int32_t(a.mSrcX), int32_t(a.mSrcY), int32_t(a.mSrcX + 22), int32_t(a.mSrcY + 23));
    cell.GetSubImage(*page, r);
    const OracleBitmap& b = o.normal.at('A');
    // The cell's corner lies at the glyph's bearings from the pen, the bitmap's at left and top;
    // the differences place one in the other. With a bearing y of 24 and a top of 23, the bitmap
    // would start at row 1 of the cell.
    EXPECT_EQ(CompareAlpha(cell, b, int(a.mBearingX) - b.left, int(a.mBearingY) - b.top), 0);
    // The mount was made through a static call and does not belong to the fixture, so it is undone
    // by hand, with null in place of the zip.
    JBFileSys::MountVirtualDirectory(mount.c_str(), nullptr);
}
