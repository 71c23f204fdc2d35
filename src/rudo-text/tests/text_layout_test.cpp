// The shaper and the layout engine on a glyph set of fixed advance (10 per
// glyph, 8 x 8 boxes, ascent 8, line height 10): where lines break under
// each overrun rule, the break classes, line ends, the height limit,
// spacing, snapping, justification and curves; the highlight list.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "rudo-text/RUDOTextLayoutEngine.h"
#include "rudo-text/RUDOTextShaper.h"

namespace {

using S = RUDOTextLayoutSettings;

class TextLayoutTest : public texttest::TextTest {
protected:
    // A label of the fixed font, with ideographs and brackets in its set,
    // laid out in a frame of the width (limit width on, tall frame).
    RUDOTextLabel* Wrapped(const char* text, float width, uint32_t firstRule = S::OVERRUN_SPLIT_WORD,
                           uint32_t rule = S::OVERRUN_MOVE_WORD) {
        RUDOTextLabel* l =
            Label(text, Style(FixedFont({0x4E00, 0x4E8C, 0x4E09, 0x3002, 0x3042, 0x3044, 0x3046})));
        l->SetRect(0, 0, width, 1000);
        l->mSettings.mFirstOverrunRule = firstRule;
        l->mSettings.mOverrunRule = rule;
        l->Refresh();
        return l;
    }
};

TEST_F(TextLayoutTest, BreakClasses) {
    struct Case {
        uint32_t code;
        uint32_t cls;
    } cases[] = {{'a', 1},    {'Z', 1},    {'5', 1},    {'"', 1},    {'\'', 1},   {0xE9, 1},   {0x1E9E, 1},
                 {0xAB, 1},   {0xBB, 1},   {0xA0, 1},   {'(', 4},    {'[', 4},    {0x201C, 4}, {0xFF08, 4},
                 {')', 3},    {'!', 3},    {'.', 3},    {',', 3},    {'-', 3},    {0x3002, 3}, {0x3041, 3},
                 {0x31F5, 3}, {0x30FC, 3}, {0x4E00, 2}, {0xAC00, 2}, {0x3042, 2}, {0x20000, 2}, {0x2FA1D, 2},
                 {0x9FBC, 5}, {' ', 5},    {'#', 5},    {0x3000, 5}, {0x10FFFF, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(RUDOTextSimpleShaper::GetBreakClass(c.code), c.cls) << std::hex << c.code;
}

struct ShapeCase {
    const char* what;
    const char* text;
    float width;
    uint32_t firstRule, rule;
    std::vector<std::string> lines;
    std::string sprites;
    bool more;
};

TEST_F(TextLayoutTest, OverrunRulesAndBreaks) {
    const ShapeCase cases[] = {
        // Room for "abc", the space and two letters: the second word moves whole.
        {"move word", "abc def", 60, S::OVERRUN_SPLIT_WORD, S::OVERRUN_MOVE_WORD, {"abc ", "def"}, "abcdef", false},
        {"split word", "abcdefgh", 45, S::OVERRUN_SPLIT_WORD, S::OVERRUN_MOVE_WORD, {"abcd", "efgh"}, "abcdefgh",
         false},
        // The first-word rule MOVE_WORD ends the layout at the over-long word;
        // no page could ever show it, so there is no more.
        {"first word moves", "abcdefgh", 45, S::OVERRUN_MOVE_WORD, S::OVERRUN_MOVE_WORD, {}, "", false},
        {"truncate", "ab abcdefgh xy", 45, S::OVERRUN_SPLIT_WORD, S::OVERRUN_TRUNCATE_WORD,
         {"ab abcdefgh ", "xy"}, "abaxy", false},
        {"abort", "ab cdefgh ij", 45, S::OVERRUN_SPLIT_WORD, S::OVERRUN_ABORT_LAYOUT, {"ab "}, "ab", true},
        // Ideographs break between each other, never before the full stop.
        {"ideographs", "\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe3\x80\x82", 35, S::OVERRUN_SPLIT_WORD,
         S::OVERRUN_MOVE_WORD, {"\xe4\xb8\x80\xe4\xba\x8c", "\xe4\xb8\x89\xe3\x80\x82"}, "", false},
        // An opening bracket stays with the word after it.
        {"opening bracket", "ab (cd", 45, S::OVERRUN_SPLIT_WORD, S::OVERRUN_MOVE_WORD, {"ab ", "(cd"}, "ab(cd",
         false},
        {"closing stays", "ab cd!", 55, S::OVERRUN_SPLIT_WORD, S::OVERRUN_MOVE_WORD, {"ab ", "cd!"}, "abcd!",
         false},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        RUDOTextLabel* l = Wrapped(c.text, c.width, c.firstRule, c.rule);
        EXPECT_EQ(Lines(*l), c.lines);
        if (!std::string(c.what).compare("ideographs")) EXPECT_EQ(l->mLayout.GetSpriteCount(), 4u);
        else EXPECT_EQ(Sprites(*l), c.sprites);
        EXPECT_EQ(l->mMore != 0, c.more);
    }
}

TEST_F(TextLayoutTest, UnrenderedGlyphIsSkippedAsABreak) {
    RUDOFont* f = FixedFont();
    f->mGlyphSets[texttest::kSize].FindGlyph('x')->mPageID = RUDOGlyph::NONE;
    RUDOTextLabel* l = Label("abxcd", Style(f));
    l->SetRect(0, 0, 35, 1000);
    l->Refresh();
    // The blank x is a break: "cd" moves to the next line as a word.
    EXPECT_EQ(Sprites(*l), "abcd");
    EXPECT_EQ(Lines(*l), (std::vector<std::string>{"abx", "cd"}));
}

TEST_F(TextLayoutTest, LineEndsMakeLines) {
    RUDOTextLabel* l = Label("a\r\nb");
    l->Refresh();
    ASSERT_EQ(Lines(*l), (std::vector<std::string>{"a\r", "\n", "b"}));
    // The empty middle line is one line of the set tall; baselines 10 apart.
    const RUDOTextLine* mid = l->mLayout.GetLine(1);
    EXPECT_FLOAT_EQ(mid->mLayoutBounds.yMax - mid->mLayoutBounds.yMin, texttest::kLineHeight);
    EXPECT_FLOAT_EQ(l->mLayout.GetLine(1)->mY - l->mLayout.GetLine(0)->mY, 10);
    EXPECT_FLOAT_EQ(l->mLayout.GetLine(2)->mY - l->mLayout.GetLine(1)->mY, 10);
    RUDOTextLabel* tab = Label("a\tb");
    tab->Refresh();
    EXPECT_EQ(Lines(*tab), (std::vector<std::string>{"a\t", "b"}));
}

TEST_F(TextLayoutTest, HeightLimitStopsAtTheThirdLineWithMore) {
    RUDOTextLabel* l = Label("a\nb\nc\nd\ne");
    l->SetRect(0, 0, 100, 20);
    l->Refresh();
    EXPECT_EQ(Lines(*l), (std::vector<std::string>{"a\n", "b\n"}));
    EXPECT_TRUE(l->mMore);
    EXPECT_EQ(l->mNextPageStart, 4u);
    // The next page starts at c.
    l->NextPage(true);
    l->Refresh();
    EXPECT_EQ(Lines(*l), (std::vector<std::string>{"c\n", "d\n"}));
    l->NextPage(true);
    l->Refresh();
    EXPECT_EQ(Lines(*l), (std::vector<std::string>{"e"}));
    EXPECT_FALSE(l->mMore);
}

// Paging to the end the way a game does it: lay out, and while "more" is
// set turn the page. Each page is the sprites it drew; the loop is bounded,
// so a page that makes no progress yet reports more shows as 20 pages.
TEST_F(TextLayoutTest, PagingToTheEndStops) {
    struct Case {
        const char* what;
        const char* text;
        float width, height;  // the frame; 0 leaves the limits off
        uint32_t firstRule;
        std::vector<std::string> pages;
    } cases[] = {
        {"plain", "abc", 0, 0, S::OVERRUN_SPLIT_WORD, {"abc"}},
        // The closing tag leaves text after the letters: one more, empty page.
        {"ends in a tag", "abc</b>", 0, 0, S::OVERRUN_SPLIT_WORD, {"abc", ""}},
        {"tag after the last full page", "ab\ncd\n</b>", 100, 20, S::OVERRUN_SPLIT_WORD, {"abcd", ""}},
        {"two lines a page", "a\nb\nc\nd\ne", 100, 20, S::OVERRUN_SPLIT_WORD, {"ab", "cd", "e"}},
        // Line feeds after the last glyph are empty lines, one a page.
        {"trailing line feeds", "abc\n\n\n", 100, 10, S::OVERRUN_SPLIT_WORD, {"abc", "", ""}},
        // Spaces past the frame's edge end the line they are on.
        {"trailing spaces", "abc   ", 30, 10, S::OVERRUN_SPLIT_WORD, {"abc"}},
        // Nothing fits: the first page is empty and there is no other.
        {"frame lower than a line", "abc", 100, 5, S::OVERRUN_SPLIT_WORD, {""}},
        {"frame narrower than a glyph", "abc", 5, 1000, S::OVERRUN_SPLIT_WORD, {""}},
        {"first word that never fits", "abcdefgh", 45, 1000, S::OVERRUN_MOVE_WORD, {""}},
        {"fits, then a word that never fits", "ab\ncdefgh", 45, 1000, S::OVERRUN_MOVE_WORD, {"ab", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RUDOTextLabel* l = Label(c.text);
        if (c.width > 0) l->SetRect(0, 0, c.width, c.height);
        l->mSettings.mFirstOverrunRule = c.firstRule;
        std::vector<std::string> pages;
        l->Refresh();
        pages.push_back(Sprites(*l));
        while (l->mMore && pages.size() < 20) {
            l->NextPage(true);
            l->Refresh();
            pages.push_back(Sprites(*l));
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_FALSE(l->mMore);
    }
}

TEST_F(TextLayoutTest, LineSpacingAddsToTheFontHeight) {
    RUDOTextLabel* l = Label("a\nb\nc");
    l->mSettings.mLineSpacing = 4;
    l->Refresh();
    ASSERT_EQ(l->mLayout.GetLineCount(), 3u);
    EXPECT_FLOAT_EQ(l->mLayout.GetLine(1)->mY - l->mLayout.GetLine(0)->mY, 14);
    EXPECT_FLOAT_EQ(l->mLayout.GetLine(2)->mY - l->mLayout.GetLine(1)->mY, 14);
}

TEST_F(TextLayoutTest, SnapMovesLinesToWholeUnits) {
    // Frame 25 wide, "ab" 18 wide, centred: its left edge at 3.5, snapped 4.
    for (float snap : {0.0f, 1.0f}) {
        RUDOTextLabel* l = Label("ab");
        l->SetRect(0, 0, 25, 100);
        l->mSettings.mHAlign = S::CENTER_JUSTIFY;
        l->mSettings.mSnapX = snap;
        l->Refresh();
        EXPECT_FLOAT_EQ(l->mLayout.GetSprite(0).mX + l->mLayout.mXOffset, snap > 0 ? 4.0f : 3.5f) << snap;
    }
}

TEST_F(TextLayoutTest, JustificationWithoutLimits) {
    struct Case {
        uint32_t h, v;
    } cases[] = {{S::LEFT_JUSTIFY, S::TOP_JUSTIFY},
                 {S::CENTER_JUSTIFY, S::CENTER_JUSTIFY},
                 {S::RIGHT_JUSTIFY, S::BOTTOM_JUSTIFY},
                 {S::LEFT_JUSTIFY, S::BASELINE_JUSTIFY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.v);
        RUDOTextLabel* l = Label("abc\nde");
        l->mSettings.mHAlign = c.h;
        l->mSettings.mVAlign = c.v;
        l->Refresh();
        const RUDOTextLayoutBuffer& b = l->mLayout;
        const float x0 = b.mLayoutBounds.xMin + b.mXOffset, x1 = b.mLayoutBounds.xMax + b.mXOffset;
        const float y0 = b.mLayoutBounds.yMin + b.mYOffset, y1 = b.mLayoutBounds.yMax + b.mYOffset;
        EXPECT_FLOAT_EQ(x1 - x0, 28);
        EXPECT_FLOAT_EQ(y1 - y0, 20);
        if (c.h == S::LEFT_JUSTIFY) EXPECT_FLOAT_EQ(x0, 0);
        if (c.h == S::CENTER_JUSTIFY) EXPECT_FLOAT_EQ(x0 + x1, 0);
        if (c.h == S::RIGHT_JUSTIFY) EXPECT_FLOAT_EQ(x1, 0);
        // Without y-flip the text's y runs up the label's y axis: the top
        // of the text (its largest y once flipped into a y-up world) sits at
        // the origin for TOP_JUSTIFY.
        if (c.v == S::TOP_JUSTIFY) EXPECT_FLOAT_EQ(y1, 0);
        if (c.v == S::CENTER_JUSTIFY) EXPECT_FLOAT_EQ(y0 + y1, 0);
        if (c.v == S::BOTTOM_JUSTIFY) EXPECT_FLOAT_EQ(y0, 0);
        // The first baseline at the label's origin.
        if (c.v == S::BASELINE_JUSTIFY) EXPECT_FLOAT_EQ(b.GetLine(0)->mY + b.mYOffset, 0);
        // Lines of one text keep their own left edges when left justified.
        if (c.h == S::LEFT_JUSTIFY) EXPECT_FLOAT_EQ(b.GetLine(1)->mLayoutBounds.xMin + b.mXOffset, 0);
        if (c.h == S::RIGHT_JUSTIFY) EXPECT_FLOAT_EQ(b.GetLine(1)->mLayoutBounds.xMax + b.mXOffset, 0);
    }
}

TEST_F(TextLayoutTest, CurvesBendLinesInTurn) {
    auto constant = [&](float value) {
        RUDOAnimCurve* c = Hold(new RUDOAnimCurve());
        c->ReserveKeys(2);
        c->SetKey(0, 0.0f, JBInterpolate::LINEAR, 1.0f);
        c->SetKey(1, 1.0f, JBInterpolate::LINEAR, 1.0f);
        c->SetSample(0, value);
        c->SetSample(1, value);
        return c;
    };
    RUDOAnimCurve* five = constant(5);
    RUDOAnimCurve* seven = constant(7);
    auto bends = [&](std::vector<RUDOAnimCurve*> curves) {
        RUDOTextLabel* l = Label("ab\ncd\nef");
        l->mSettings.ReserveCurves(static_cast<uint32_t>(curves.size()));
        for (uint32_t i = 0; i < curves.size(); ++i) l->mSettings.SetCurve(i, curves[i]);
        l->Refresh();
        std::vector<float> out;
        for (uint32_t i = 0; i < l->mLayout.GetLineCount(); ++i) {
            const RUDOTextLine* line = l->mLayout.GetLine(i);
            out.push_back(l->mLayout.GetSprite(line->mFirstSprite).mY - line->mY);
        }
        return out;
    };
    EXPECT_EQ(bends({}), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(bends({five}), (std::vector<float>{5, 5, 5}));
    EXPECT_EQ(bends({five, seven}), (std::vector<float>{5, 7, 5}));
    EXPECT_EQ(bends({nullptr, seven}), (std::vector<float>{0, 7, 0}));
    // A slot outside the reserved ones is ignored.
    RUDOTextLabel* l = Label("ab");
    l->mSettings.ReserveCurves(2);
    l->mSettings.SetCurve(2, five);
    EXPECT_EQ(l->mSettings.GetCurve(0), nullptr);
    EXPECT_EQ(l->mSettings.GetCurve(1), nullptr);
}

TEST_F(TextLayoutTest, EmptyStyleMapGivesNothing) {
    RUDOTextLabel* l = Hold(new RUDOTextLabel());
    l->SetText("abc");
    EXPECT_TRUE(l->mMore);
    l->Refresh();
    EXPECT_EQ(l->mLayout.GetLineCount(), 0u);
    EXPECT_FALSE(l->mMore);
    EXPECT_FALSE(l->mOverrun);
    EXPECT_EQ(l->mNextPageStart, 0u);
}

// Highlight ranges as "base-top:colour" nodes.
std::string HighlightList(const RUDOTextLayoutBuffer& b) {
    std::string out;
    for (const RUDOTextHighlightSpan& h : b.GetHighlights())
        out += (out.empty() ? "" : " ") + std::to_string(h.mBase) + "-" + std::to_string(h.mTop) + ":" +
               std::to_string(h.mColor);
    return out;
}

TEST_F(TextLayoutTest, HighlightsMergeAndSplit) {
    const uint32_t red = 1, blue = 2;
    struct Op {
        uint32_t index, size, color;  // color 0: clear
    };
    struct Case {
        std::vector<Op> ops;
        const char* list;
    } cases[] = {
        {{{2, 3, red}, {4, 4, red}}, "2-8:1"},
        {{{2, 6, red}, {4, 2, 0}}, "2-4:1 6-8:1"},
        {{{2, 6, red}, {4, 2, blue}}, "2-4:1 4-6:2 6-8:1"},
        {{{6, 2, red}, {2, 2, red}, {4, 2, red}}, "2-8:1"},
        {{{2, 6, red}, {0, 10, 0}}, ""},
        {{{2, 6, red}, {2, 0, 0}}, "2-8:1"},
        {{{2, 2, red}, {5, 2, blue}, {3, 3, 0}}, "2-3:1 6-7:2"},
    };
    for (const Case& c : cases) {
        RUDOTextLayoutBuffer b;
        for (const Op& op : c.ops) {
            if (op.color) b.SetHighlight(op.index, op.size, op.color);
            else b.ClearHighlight(op.index, op.size);
        }
        EXPECT_EQ(HighlightList(b), c.list);
    }
}

TEST_F(TextLayoutTest, HighlightsColourSpritesUntilTheNextLayout) {
    RUDOTextLabel* l = Label("abcdef");
    l->Refresh();
    l->mLayout.SetHighlight(1, 2, 0xFF0000FFu);
    EXPECT_EQ(l->mLayout.GetSprite(0).mFlags, 0u);
    EXPECT_EQ(l->mLayout.GetSprite(1).mColor, 0xFF0000FFu);
    EXPECT_EQ(l->mLayout.GetSprite(2).mFlags, 1u);
    EXPECT_EQ(l->mLayout.GetSprite(3).mFlags, 0u);
    // Cleared: the sprites keep their colour until a new layout.
    l->mLayout.ClearHighlight(1, 2);
    EXPECT_EQ(l->mLayout.GetSprite(1).mFlags, 1u);
    l->MarkDirty();
    l->Refresh();
    EXPECT_EQ(l->mLayout.GetSprite(1).mFlags, 0u);
    // A highlight survives layouts and "setText".
    l->mLayout.SetHighlight(4, 1, 0xFF00FF00u);
    l->SetText("uvwxyz");
    l->Refresh();
    EXPECT_EQ(l->mLayout.GetSprite(4).mColor, 0xFF00FF00u);
}

// Range bounds take the characters' own line: from the ascent above the
// pen down to the descent below it, where the glyphs are.
TEST_F(TextLayoutTest, RangeBoundsCoverTheLineOfTheRange) {
    RUDOTextLabel* l = Label("ab cd\nef");
    l->Refresh();
    JBMetaRect<float> r;
    ASSERT_TRUE(l->mLayout.GetRangeBounds(0, 2, r));
    const RUDOTextSprite& a = l->mLayout.GetSprite(0);
    EXPECT_FLOAT_EQ(r.yMin, a.mY - texttest::kAscent);
    EXPECT_FLOAT_EQ(r.yMax, a.mY + texttest::kLineHeight - texttest::kAscent);
    EXPECT_FLOAT_EQ(r.xMin, a.mX);
    EXPECT_FLOAT_EQ(r.xMax, a.mX + 18);
    // The glyph box lies inside it.
    const JBMetaRect<float> box = a.mGlyph->GetRect(a.mX, a.mY, 1, 1);
    EXPECT_GE(box.yMin, r.yMin);
    EXPECT_LE(box.yMax, r.yMax);
    // A range between two sprites (the space) includes the next sprite.
    ASSERT_TRUE(l->mLayout.GetRangeBounds(2, 1, r));
    EXPECT_FLOAT_EQ(r.xMin, l->mLayout.GetSprite(2).mX);
    EXPECT_FALSE(l->mLayout.GetRangeBounds(20, 3, r));
    EXPECT_FALSE(l->mLayout.GetRangeBounds(0, 0, r));
}

TEST_F(TextLayoutTest, HitsAndRevealedBounds) {
    RUDOTextLabel* l = Label("ab\ncd");
    l->Refresh();
    const RUDOTextLayoutBuffer& b = l->mLayout;
    uint32_t line = 99, index = 99;
    const RUDOTextSprite& c = b.GetSprite(2);
    EXPECT_TRUE(b.HitLine(c.mY, line));
    EXPECT_EQ(line, 1u);
    EXPECT_TRUE(b.HitChar(c.mX + 12, c.mY - 2, true, index));
    EXPECT_EQ(index, 4u);  // d, the last sprite starting left of the point
    EXPECT_TRUE(b.HitChar(c.mX + 2, c.mY - 2, false, index));
    EXPECT_EQ(index, 3u);
    EXPECT_FALSE(b.HitLine(c.mX, c.mY + 1000, line));
    JBMetaRect<float> r;
    EXPECT_FALSE(b.GetRevealedBounds(0, r));
    ASSERT_TRUE(b.GetRevealedBounds(1, r));
    EXPECT_FLOAT_EQ(r.xMax - r.xMin, texttest::kBox);
    EXPECT_FLOAT_EQ(r.yMax - r.yMin, texttest::kLineHeight);
}

}  // namespace
