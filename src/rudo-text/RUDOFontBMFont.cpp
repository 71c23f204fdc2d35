// The BMFont loader: a text description of page images, one size's line
// height and baseline, each character's cell, offsets and advance, and
// kerning pairs. The font gets a static cache with the page textures, loses
// its reader (nothing is ever rasterised for it) and one glyph set of
// pre-placed glyphs.
//
// Tokens: a word of letters and digits, optionally followed directly by
// "=" and a value (quoted to the next unescaped quote, else to the next
// white space). Anything else between tokens is skipped. A token ends its
// line when a line break or the end of the text follows it directly.
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <strings.h>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "jb-stream/JBFileStream.h"
#include "jb-vfs/JBFileSys.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-text/RUDOFont.h"

namespace {

// Reads a BMFont description whole into memory, cuts it into tokens and builds a font from them
// line by line. The first word of a line picks the branch in LoadFromBMFont, which gathers the
// line's values into locals and applies them at the line's end. Order matters, because later lines
// build on earlier ones: info creates the glyph set, common gives the baseline and reserves the
// page slots, and only then can page, char and kerning lines be used in full. Values that cannot
// be read count as 0 and do not stop the load.
struct BMFontToken {
    std::string word;
    std::string value;
    bool endsLine = false;
};

// Holds a reference to the text, not a copy, so the buffer must outlive the tokenizer.
class BMFontTokens {
public:
    explicit BMFontTokens(const std::vector<char>& text) : mText(text) {}

    // Cuts the next token and returns false once no word is left. The line "char id=65 x=10" gives
    // "char", then "id" with "65", then "x" with "10" and endsLine set.
    bool Next(BMFontToken& token) {
        const size_t n = mText.size();
        while (mPos < n && !std::isalnum(static_cast<unsigned char>(mText[mPos]))) ++mPos;
        if (mPos >= n) return false;
        token = BMFontToken{};
        const size_t start = mPos;
        while (mPos < n && std::isalnum(static_cast<unsigned char>(mText[mPos]))) ++mPos;
        token.word.assign(&mText[start], mPos - start);
        if (mPos < n && mText[mPos] == '=') {
            ++mPos;
            if (mPos < n && mText[mPos] == '"') {
                const size_t from = ++mPos;
                // A line break also ends a quoted value, so a missing closing quote spoils one
                // line at most. Looking back one character is in range because the opening quote
                // comes before; a backslash stays in the value.
                while (mPos < n && mText[mPos] != '\r' && mText[mPos] != '\n' &&
                       !(mText[mPos] == '"' && mText[mPos - 1] != '\\'))
                    ++mPos;
                token.value.assign(mText.data() + from, mPos - from);
                if (mPos < n && mText[mPos] == '"') ++mPos;
            } else {
                // An unquoted value runs to white space, so a list such as 1,2,3,4 stays one
                // value.
                const size_t from = mPos;
                while (mPos < n && !std::isspace(static_cast<unsigned char>(mText[mPos]))) ++mPos;
                token.value.assign(mText.data() + from, mPos - from);
            }
        }
        // Checked after the value and its closing quote have been passed, so it describes the
        // character right behind the whole token.
        token.endsLine = mPos >= n || mText[mPos] == '\r' || mText[mPos] == '\n';
        return true;
    }

private:
    const std::vector<char>& mText;
    size_t mPos = 0;
};

// The C library's number reading, in the "C" locale whatever the process's.
double BMFontReal(const std::string& s) {
    const char* p = s.c_str();
    if (*p == '+') ++p;
    double v = 0;
    std::from_chars(p, s.c_str() + s.size(), v);
    return std::isfinite(v) ? v : 0;
}

// Reads 64 bits and keeps the low 32, so an unsigned value such as 4294967295 becomes -1 and turns
// back into itself when cast to uint32_t. Reading stops at the first non-digit: "12.7" gives 12.
int32_t BMFontInt(const std::string& s) {
    const char* p = s.c_str();
    if (*p == '+') ++p;
    int64_t v = 0;
    std::from_chars(p, s.c_str() + s.size(), v);
    return static_cast<int32_t>(v);
}

// Truncation towards zero of a real, kept in range.
int32_t BMFontTruncate(double v) {
    // The test is negated so that NaN, which fails every comparison, is caught too. Anything out
    // of range gives 0 and is not limited to the nearest bound; 2.9 gives 2 and -2.9 gives -2.
    if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
    return static_cast<int32_t>(v);
}

// Keys match in any letter case, whereas the line tags and the keys of page lines are compared
// exactly.
bool BMFontKeyIs(const BMFontToken& t, const char* key) { return strcasecmp(t.word.c_str(), key) == 0; }

}  // namespace

void RUDOFont::LoadFromBMFont(const char* path, RUDOTexture* const* textures, uint32_t count) {
    if (!path) path = "";
    Init(path);
    std::vector<char> text;
    {
        JBFileStream file;
        // The failures in this block return before the cache and reader are replaced, so the font
        // keeps those; its file name has already been changed by Init.
        if (!file.OpenRead(path)) return;
        const uint64_t length = file.GetLength();
        if (length >= (uint64_t(1) << 31)) return;
        text.resize(static_cast<size_t>(length));
        // A short read gives up the load, so a half-read description is never parsed.
        if (length && file.ReadBytes(text.data(), length).size != length) return;
    }
    // Page files are named relative to the description. The directory is made to end in a slash so
    // that "/fonts/" and "a_0.png" can simply be joined.
    std::string directory = JBFileSys::GetPathDirectory(JBFileSys::GetAbsoluteFilePath(path).c_str());
    if (!directory.empty() && directory.back() != '/') directory += '/';

    JBStrongPtr<RUDOStaticGlyphCache> cache(new RUDOStaticGlyphCache());
    SetCache(cache.Get());
    // Without a reader the pending pass returns at once, so it cannot touch the glyphs placed
    // here.
    SetReader(nullptr);

    // Stays null until an info line gives a positive size; char and kerning lines are read but
    // dropped until then.
    RUDOGlyphSet* set = nullptr;
    int32_t smooth = 0;
    BMFontTokens tokens(text);
    BMFontToken tag, t;
    // The key=value tokens of the rest of the line, handed one by one.
    auto eachKey = [&](const BMFontToken& lineTag, auto&& use) {
        // A tag that ends its own line has no keys; reading on would swallow the tokens of the
        // next line.
        if (lineTag.endsLine) return;
        while (tokens.Next(t)) {
            use(t);
            if (t.endsLine) return;
        }
    };
    while (tokens.Next(tag)) {
        if (tag.word == "info") {
            double size = 0, smoothValue = 0;
            eachKey(tag, [&](const BMFontToken& k) {
                if (BMFontKeyIs(k, "smooth")) smoothValue = BMFontReal(k.value);
                else if (BMFontKeyIs(k, "size")) size = BMFontReal(k.value);
            });
            smooth = BMFontTruncate(smoothValue);
            if (size > 0) {
                // An existing set of this size is reused, and the size becomes the font's default
                // if it has none.
                set = &AffirmGlyphSet(static_cast<float>(size));
            } else {
                RUDOLogReporter::LogF(nullptr, LOG_ERROR, "BMFont %s: size %g is not positive, no glyphs loaded\n", path,
                                      size);
            }
        } else if (tag.word == "common") {
            double lineHeight = 0, base = 0;
            int32_t pages = 0;
            eachKey(tag, [&](const BMFontToken& k) {
                if (BMFontKeyIs(k, "lineHeight")) lineHeight = BMFontReal(k.value);
                else if (BMFontKeyIs(k, "pages")) pages = BMFontInt(k.value);
                else if (BMFontKeyIs(k, "base")) base = BMFontReal(k.value);
            });
            // The baseline stored here goes into the bearing of every later char line, so common
            // has to come before them.
            if (set) {
                set->mHeight = static_cast<float>(lineHeight);
                set->mAscent = static_cast<float>(base);
            }
            // A page count no real font comes near is a hostile file.
            cache->ReserveTextures(pages > 0 && pages <= 65536 ? static_cast<uint32_t>(pages) : 0);
        } else if (tag.word == "page") {
            int32_t id = 0;
            std::string file;
            eachKey(tag, [&](const BMFontToken& k) {
                if (k.word == "id") id = BMFontInt(k.value);
                else if (k.word == "file") file = k.value;
            });
            // The sign is tested first because a negative id would turn into a huge unsigned
            // number. With 2 pages, ids 0 and 1 pass and 2 is reported.
            if (id < 0 || static_cast<uint32_t>(id) >= cache->GetTextureCount()) {
                RUDOLogReporter::LogF(nullptr, LOG_ERROR, "BMFont %s: page id %d is out of range (%u pages)\n", path, id,
                                      cache->GetTextureCount());
                continue;
            }
            const uint32_t index = static_cast<uint32_t>(id);
            // A texture from the caller wins over the file named in the line; a null or missing
            // entry falls back to loading that file.
            if (index < count && textures[index]) {
                cache->SetTexture(index, textures[index]);
            } else {
                JBStrongPtr<RUDOTexture> texture(new RUDOTexture());
                texture->InitFromFile((directory + file).c_str(), RUDOImage::TRUECOLOR | RUDOImage::PREMULTIPLY_ALPHA,
                                      nullptr);
                // The value comes from the info line, so it counts only for pages listed after it,
                // and only for textures loaded here, not for the caller's.
                if (smooth == 1) texture->SetFilter(JGL_SAMPLE_LINEAR, JGL_SAMPLE_LINEAR);
                cache->SetTexture(index, texture.Get());
            }
        } else if (tag.word == "char") {
            // Reset for every line, so a key that is left out counts as 0 and does not inherit the
            // previous character's value.
            int32_t id = 0, x = 0, y = 0, page = 0;
            double width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0;
            eachKey(tag, [&](const BMFontToken& k) {
                if (BMFontKeyIs(k, "id")) id = BMFontInt(k.value);
                else if (BMFontKeyIs(k, "x")) x = BMFontInt(k.value);
                else if (BMFontKeyIs(k, "y")) y = BMFontInt(k.value);
                else if (BMFontKeyIs(k, "width")) width = BMFontReal(k.value);
                else if (BMFontKeyIs(k, "height")) height = BMFontReal(k.value);
                else if (BMFontKeyIs(k, "xoffset")) xoffset = BMFontReal(k.value);
                else if (BMFontKeyIs(k, "yoffset")) yoffset = BMFontReal(k.value);
                else if (BMFontKeyIs(k, "xadvance")) xadvance = BMFontReal(k.value);
                else if (BMFontKeyIs(k, "page")) page = BMFontInt(k.value);
            });
            // Tested after eachKey so that the line is used up even when its glyph is dropped.
            if (!set) continue;
            RUDOGlyph& glyph = set->EditGlyph(static_cast<uint32_t>(id));
            glyph.mSrcX = static_cast<uint32_t>(x);
            glyph.mSrcY = static_cast<uint32_t>(y);
            glyph.mPageID = static_cast<uint32_t>(page);
            glyph.mWidth = static_cast<float>(width);
            glyph.mHeight = static_cast<float>(height);
            glyph.mAdvanceX = static_cast<float>(xadvance);
            glyph.mBearingX = static_cast<float>(xoffset);
            // The offset counts down from the top of the line, the bearing up from the baseline:
            // with a base of 26 and an offset of 6 the glyph's top is 26 - 6 = 20 above the
            // baseline.
            glyph.mBearingY = set->mAscent - static_cast<float>(yoffset);
        } else if (tag.word == "kerning") {
            int32_t first = 0, second = 0;
            double amount = 0;
            eachKey(tag, [&](const BMFontToken& k) {
                if (BMFontKeyIs(k, "first")) first = BMFontInt(k.value);
                else if (BMFontKeyIs(k, "second")) second = BMFontInt(k.value);
                else if (BMFontKeyIs(k, "amount")) amount = BMFontReal(k.value);
            });
            // A pair without both characters, or one that moves nothing, takes no room in the
            // table.
            if (!first || !second || amount == 0 || !set) continue;
            RUDOGlyph& glyph = set->EditGlyph(static_cast<uint32_t>(first));
            // The pair is appended to the first character's table under the second one's code:
            // with 4 pairs present, the table grows to 5 and index 4 is filled. If it cannot grow,
            // the pair is left out and the load goes on.
            const uint64_t n = glyph.mKernTable.size;
            if (glyph.mKernTable.Resize(n + 1) != 0) continue;
            glyph.mKernTable.data[n] = RUDOKernVec{static_cast<float>(amount), 0, static_cast<uint32_t>(second)};
        } else if (tag.word == "chars" || tag.word == "kernings") {
            // The counts are not needed, as tables grow line by line, but the keys must be
            // consumed or they would be taken for the tags of new lines.
            eachKey(tag, [](const BMFontToken&) {});
        }
    }
}
