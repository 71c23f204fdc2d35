// Style markup read into spans: plain text, named styles, pops that leave
// the base style, colour tags of every length, literal "<" and the
// malformed tags that stay plain text. Each case lists the spans it must
// give as (text of the span, style name or colour) pairs.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "rudo-text/RUDOTextMarkupParser.h"

namespace {

class TextMarkupTest : public texttest::TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        font = FixedFont();
        base = Style(font, 0xFFFFFFFFu);
        bold = Style(font, 0xFF00FF00u);
        table.BindDefaultStyle(base);
        table.BindStyle("b", bold);
        table.BindStyle("c", Style(font, 0xFF0000AAu));
        table.BindStyle("color", Style(font, 0xFF0000BBu));
    }
    void TearDown() override {
        table.ClearStyles();
        TextTest::TearDown();
    }
    // "text=colour" per span, colours in hex.
    std::string Spans(const char* text) {
        map.Build(text, table);
        std::string out;
        for (uint64_t i = 0; i < map.Count(); ++i) {
            const RUDOTextStyleSpan& s = map[i];
            char colour[16];
            snprintf(colour, sizeof colour, "%08x", s.mStyle ? s.mStyle->mColor : 0u);
            if (!out.empty()) out += " | ";
            out += std::string(text + s.mBase, s.mTop - s.mBase) + "=" + colour;
        }
        return out;
    }

    RUDOFont* font = nullptr;
    RUDOTextStyle* base = nullptr;
    RUDOTextStyle* bold = nullptr;
    RUDOTextStyleTable table{nullptr, nullptr};
    RUDOTextStyleMap map;
};

struct MarkupCase {
    const char* text;
    const char* spans;
};

TEST_F(TextMarkupTest, SpansOfTheMarkupTable) {
    const MarkupCase cases[] = {
        {"plain text", "plain text=ffffffff"},
        {"a<b>bold", "a=ffffffff | bold=ff00ff00"},
        {"a<b>b</b>c", "a=ffffffff | b=ff00ff00 | c=ffffffff"},
        {"a<b>b<>c", "a=ffffffff | b=ff00ff00 | c=ffffffff"},
        // A pop with only the base on the stack keeps the base.
        {"ab</x>cd", "ab=ffffffff | cd=ffffffff"},
        {"a<><>b", "a=ffffffff | b=ffffffff"},
        {"<b>x</b></b>y", "x=ff00ff00 | y=ffffffff"},
        // An unregistered name gives the default style.
        {"a<nope>b", "a=ffffffff | b=ffffffff"},
        {"< b>x", "x=ffffffff"},
        // Literal "<": the second one starts the next span.
        {"<<b>", "<b>=ffffffff"},
        {"x<<y", "x=ffffffff | <y=ffffffff"},
        // Malformed tags are plain text.
        {"<a b>", "<a b>=ffffffff"},
        {"a<b", "a<b=ffffffff"},
        {"end<", "end<=ffffffff"},
        {"<c:123456789>x", "<c:123456789>x=ffffffff"},
        {"<c:zz>x", "<c:zz>x=ffffffff"},
        {"</a b>x", "</a b>x=ffffffff"},
        // Names that begin with c.
        {"<c>x", "x=ff0000aa"},
        {"<color>x", "x=ff0000bb"},
    };
    for (const MarkupCase& c : cases) EXPECT_EQ(Spans(c.text), c.spans) << c.text;
}

TEST_F(TextMarkupTest, ColourTagsOfEveryLength) {
    // Packed colours, red in the lowest byte.
    const MarkupCase cases[] = {
        {"<c:>x", "x=ffffffff"},          {"<c:8>x", "x=ff888888"},         {"<c:80>x", "x=ff808080"},
        {"<c:f00>x", "x=ff0000ff"},       {"<c:f008>x", "x=880000ff"},      {"<c:12345>x", "x=ffffffff"},
        {"<c:123456>x", "x=ff563412"},    {"<c:ff00008>x", "x=800000ff"},   {"<c:ff000080>x", "x=800000ff"},
        {"<c:aBcDeF>x", "x=ffefcdab"},
    };
    for (const MarkupCase& c : cases) EXPECT_EQ(Spans(c.text), c.spans) << c.text;
    // A colour tag copies the current style; the copy is the table's.
    map.Build("<b><c:f00>x", table);
    ASSERT_EQ(map.Count(), 1u);
    const RUDOTextStyleState* copy = map[0].mStyle;
    EXPECT_NE(copy, static_cast<RUDOTextStyleState*>(bold));
    EXPECT_EQ(copy->mFont, bold->mFont);
    EXPECT_EQ(copy->mColor, 0xFF0000FFu);
}

TEST_F(TextMarkupTest, ColorFromDigitsTable) {
    const uint8_t d[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(RUDOTextMarkupParser::ColorFromDigits(d, 0), 0xFFFFFFFFu);
    EXPECT_EQ(RUDOTextMarkupParser::ColorFromDigits(d, 1), 0xFF111111u);
    EXPECT_EQ(RUDOTextMarkupParser::ColorFromDigits(d, 2), 0xFF121212u);
    EXPECT_EQ(RUDOTextMarkupParser::ColorFromDigits(d, 3), 0xFF332211u);
    EXPECT_EQ(RUDOTextMarkupParser::ColorFromDigits(d, 4), 0x44332211u);
    EXPECT_EQ(RUDOTextMarkupParser::ColorFromDigits(d, 5), 0xFFFFFFFFu);
    EXPECT_EQ(RUDOTextMarkupParser::ColorFromDigits(d, 6), 0xFF563412u);
    EXPECT_EQ(RUDOTextMarkupParser::ColorFromDigits(d, 7), 0x70563412u);
    EXPECT_EQ(RUDOTextMarkupParser::ColorFromDigits(d, 8), 0x78563412u);
}

TEST_F(TextMarkupTest, NoDefaultStyleOrNoFontGivesNoSpans) {
    RUDOTextStyleTable empty(nullptr, nullptr);
    map.Build("text", empty);
    EXPECT_EQ(map.Count(), 0u);
    empty.BindDefaultStyle(Style(nullptr));
    map.Build("text", empty);
    EXPECT_EQ(map.Count(), 0u);
    empty.ClearStyles();
}

// The table: binding, rebinding, unbinding, lookups and refreshes.
TEST_F(TextMarkupTest, StyleTableBindingsAndRefresh) {
    RUDOTextStyleTable t(nullptr, nullptr);
    RUDOTextStyle* a = Style(font);
    RUDOTextStyle* b = Style(font);
    b->mSize = 20;
    // No default: null, and an empty default entry is left behind.
    EXPECT_EQ(t.FindStyle("title"), nullptr);
    EXPECT_EQ(t.GetEntryCount(), 1u);
    t.BindStyle("title", a);
    const int afterBind = a->GetRefCount();
    t.BindStyle("title", a);
    EXPECT_EQ(a->GetRefCount(), afterBind);
    t.BindStyle("title", b);
    EXPECT_EQ(a->GetRefCount(), afterBind - 1);
    EXPECT_EQ(t.GetCachedState("title")->mSize, 20);
    EXPECT_EQ(t.FindStyle("title"), b);
    // A size change is reported once; a colour change is not.
    b->mSize = 30;
    EXPECT_TRUE(t.RefreshStyles());
    EXPECT_FALSE(t.RefreshStyles());
    b->mColor = 0x12345678u;
    EXPECT_FALSE(t.RefreshStyles());
    t.BindStyle("title", nullptr);
    t.BindDefaultStyle(a);
    EXPECT_EQ(t.FindStyle("title"), a);
    t.ClearStyles();
    EXPECT_EQ(a->GetRefCount(), afterBind - 1);
}

TEST_F(TextMarkupTest, StateDifferencesForLayout) {
    RUDOTextStyleState x, y;
    x.mFont = y.mFont = font;
    x.mColor = 1;
    y.mColor = 2;
    EXPECT_FALSE(x.LayoutDiffers(y));
    y.mScale.y = NAN;
    EXPECT_TRUE(x.LayoutDiffers(y));
}

}  // namespace
