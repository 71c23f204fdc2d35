// Text labels through their script face, on the fixed-advance font: the
// defaults, style binding and refresh, spooling as an action, paging, the
// line queries, curves and highlights; the render copy, which must not
// read styles that the next layout deletes.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "rudo-sim/RUDOActionTree.h"

namespace {

class TextLabelTest : public texttest::TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        SetGlobal("font", FixedFont());
        ASSERT_EQ(Run(R"(
            style = RUDOTextStyle.new()
            style:setFont(font)
            label = RUDOTextLabel.new()
            label:setStyle(style)
        )"), 0);
    }
    void Step(double seconds) { RUDOSim::Get()->GetActionMgr()->Update(seconds); }
    RUDOTextLabel* TheLabel() {
        lua_getglobal(L, "label");
        RUDOTextLabel* l = RUDOLuaState(L).GetLuaObject<RUDOTextLabel>(-1, false);
        lua_pop(L, 1);
        return l;
    }
};

TEST_F(TextLabelTest, Defaults) {
    ASSERT_EQ(Run(R"(
        local l = RUDOTextLabel.new()
        assert(l:getReveal() == 4294967295)
        local h, v = l:getAlignment()
        assert(h == RUDOTextLabel.LEFT_JUSTIFY and v == RUDOTextLabel.TOP_JUSTIFY)
        local first, rule = l:getOverrunRules()
        assert(first == RUDOTextLabel.OVERRUN_SPLIT_WORD and rule == RUDOTextLabel.OVERRUN_MOVE_WORD)
        local a, b, c = l:getSizingRules()
        assert(a == 1 and b == 1 and c == 1)
        assert(l:getGlyphScale() == 1 and l:getLineSpacing() == 0 and l:getSpool() == 0)
        assert(l:getText() == "" and l:more() == false and l:hasOverrun() == false)
        l:setSizingRules(0, 1, 0)
        a, b, c = l:getSizingRules()
        assert(a == 0 and b == 1 and c == 0)
        -- Answered for the text as laid out: without a style there is no
        -- font to place it with, so no page is left, and with no frame
        -- nothing ran past one.
        l:setText("x")
        assert(l:more() == false and l:hasOverrun() == false and l:getLineCount() == 0)
        l:setText("")
        assert(l:more() == false and l:hasOverrun() == false)
        assert(l:getLineIndex(1) == nil)
        assert(RUDOTextLabel.DEBUG_DRAW_TEXT_LABEL_MARGINS == RUDOTextLabel.getTypeID() * 65536 + 8)
    )"), 0);
}

TEST_F(TextLabelTest, StyleMethods) {
    ASSERT_EQ(Run(R"(
        local s = RUDOTextStyle.new()
        local r, g, b, a = s:getColor()
        assert(r == 1 and g == 1 and b == 1 and a == 1)
        local x, y = s:getScale()
        assert(x == 1 and y == 1 and s:getSize() == 0 and s:getFont() == nil)
        s:setFont(font)
        assert(s:getSize() == 10 and s:getFont() == font)
        s:setFont(nil)
        assert(s:getFont() == nil and s:getSize() == 10)
        local s2 = RUDOTextStyle.new()
        s2:setSize(12)
        s2:setFont(font)
        assert(s2:getSize() == 12)
        s2:setSize(12, 144)
        assert(s2:getSize() == 24)
        s:setColor(1, 0, 0)
        r, g, b, a = s:getColor()
        assert(r == 1 and g == 0 and b == 0 and a == 1)
        s:setScale(2)
        x, y = s:getScale()
        assert(x == 2 and y == 2)
    )"), 0);
}

TEST_F(TextLabelTest, PaddingFromWidthOrFourSides) {
    RUDOTextStyle* s = Hold(new RUDOTextStyle());
    SetGlobal("s", s);
    ASSERT_EQ(Run("s:setPadding(4)"), 0);
    EXPECT_EQ(s->mPadding.xMin, -2);
    EXPECT_EQ(s->mPadding.xMax, 2);
    EXPECT_EQ(s->mPadding.yMin, -2);
    EXPECT_EQ(s->mPadding.yMax, 2);
    ASSERT_EQ(Run("s:setPadding(1, 2, 3, 4)"), 0);
    EXPECT_EQ(s->mPadding.xMin, 1);
    EXPECT_EQ(s->mPadding.yMin, 2);
    EXPECT_EQ(s->mPadding.xMax, 3);
    EXPECT_EQ(s->mPadding.yMax, 4);
}

TEST_F(TextLabelTest, SpoolRevealsTwentyFourAfterTwoHalfSecondSteps) {
    ASSERT_EQ(Run(R"(
        label:setText("abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz")
        result = label:spool()
        assert(result == label)
        assert(label:getReveal() == 0)
        assert(label:isBusy())
    )"), 0);
    Step(0.5);
    EXPECT_EQ(TheLabel()->mReveal, 12u);
    Step(0.5);
    EXPECT_EQ(TheLabel()->mReveal, 24u);
    EXPECT_FLOAT_EQ(TheLabel()->mSpoolTime, 24.0f);
    // 52 letters (the space takes no time): done once the reveal reaches them.
    Step(1.0);
    EXPECT_TRUE(Bool("return label:isBusy()"));
    Step(0.2);
    EXPECT_FALSE(Bool("return label:isBusy()"));
    // A count is the reveal to start from; the label comes back either way.
    EXPECT_TRUE(Bool("return label:spool(5) == label and label:getReveal() == 5"));
}

TEST_F(TextLabelTest, NextPageAfterATextEndingInATag) {
    ASSERT_EQ(Run(R"(
        label:setText("abc</b>")
        assert(label:getLineCount() == 1)
        local first, last = label:getLineSpriteIndex(1)
        assert(first == 0 and last == 2)
        assert(label:more() == true)
        label:nextPage()
        assert(label:getLineCount() == 0)
        -- The empty page is the last: paging to the end stops there.
        assert(label:more() == false)
        label:setText("abc</b>")
        local pages = label:getLineCount() >= 0 and 1
        while label:more() and pages < 20 do
            label:nextPage()
            label:getLineCount()
            pages = pages + 1
        end
        assert(pages == 2, pages)
    )"), 0);
}

// A frame lower than the text's first line lays nothing out: the label
// reports the overrun (the game can tell its text was dropped) while
// paging stays finite; pages that do hold lines report none. Lines of the
// fixed font are 10 high.
TEST_F(TextLabelTest, TextThatFitsNowhereReportsTheOverrun) {
    ASSERT_EQ(Run(R"(
        function page(text, height)
            label:setRect(0, 0, 200, height)
            label:setText(text)
            local lines, pages = label:getLineCount(), 1
            local overrun, more = label:hasOverrun(), label:more()
            while label:more() and pages < 50 do
                label:nextPage()
                label:getLineCount()
                pages = pages + 1
            end
            return lines, more, overrun, pages
        end
    )"),
              0);
    struct Case {
        const char* text;
        int height;
        int lines;
        bool more, overrun;
        int pages;
    };
    const Case cases[] = {
        {"abc def", 5, 0, false, true, 1},  // lower than one line
        {"abc\ndef", 9, 0, false, true, 1},
        {"abc def", 10, 1, false, false, 1},       // exactly one line
        {"a\nb\nc\nd\ne", 20, 2, true, false, 3},  // two lines a page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in a frame " + std::to_string(c.height) + " high");
        const std::string code =
            "lines, more, overrun, pages = page(\"" + std::string(c.text) + "\", " + std::to_string(c.height) + ")";
        std::string escaped;
        for (char ch : code) escaped += ch == '\n' ? std::string("\\n") : std::string(1, ch);
        ASSERT_EQ(Run(escaped.c_str()), 0);
        EXPECT_EQ(Number("return lines"), c.lines);
        EXPECT_EQ(Bool("return more"), c.more);
        EXPECT_EQ(Bool("return overrun"), c.overrun);
        EXPECT_EQ(Number("return pages"), c.pages);
    }
}

// The documented paging loop, with nothing else asking for a layout between
// the calls: more() and hasOverrun() answer for the text as it is now, right
// after setText or setRect, so the loop ends after the pages the text fills.
TEST_F(TextLabelTest, PagingLoopAnswersForTheTextAsItIsNow) {
    ASSERT_EQ(Run(R"(
        function pageThrough(text, before, height)
            label:setRect(0, 0, 200, before)
            label:setText(text)
            label:getLineCount()
            label:setRect(0, 0, 200, height)
            local overrun, turns = label:hasOverrun(), 0
            while label:more() do
                label:nextPage()
                turns = turns + 1
                if turns == 20 then break end
            end
            return turns, overrun
        end
    )"),
              0);
    struct Case {
        const char* text;
        int before, height;  // the frame laid out first, then the one paged through
        int turns;           // nextPage calls until more() is false
        bool overrun;
    };
    const Case cases[] = {
        {"abc def", 100, 5, 0, true},          // lower than one line: nothing laid out, no page left
        {"abc def", 5, 100, 0, false},         // fits now
        {"a\\nb\\nc\\nd\\ne", 100, 20, 2, false},  // two lines a page: three pages
        {"a\\nb\\nc\\nd\\ne", 20, 100, 0, false},  // all on one page now
        {"a\\nb\\nc\\nd\\ne", 100, 10, 4, false},  // a line a page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in a frame " + std::to_string(c.height) + " high");
        const std::string code = "turns, overrun = pageThrough(\"" + std::string(c.text) + "\", " +
                                 std::to_string(c.before) + ", " + std::to_string(c.height) + ")";
        ASSERT_EQ(Run(code.c_str()), 0);
        EXPECT_EQ(Number("return turns"), c.turns);
        EXPECT_EQ(Bool("return overrun"), c.overrun);
    }
    // Straight after setText, before anything laid it out.
    ASSERT_EQ(Run(R"(
        label:setRect(0, 0, 200, 5)
        label:setText("fits nowhere")
        fresh = label:more()
    )"),
              0);
    EXPECT_FALSE(Bool("return fresh"));
}

TEST_F(TextLabelTest, LineQueries) {
    ASSERT_EQ(Run(R"(
        label:setText("ab\ncd")
        assert(label:getLineCount() == 2)
        local s, e = label:getLineStringIndex(1)
        assert(s == 1 and e == 4, s .. " " .. e)
        s, e = label:getLineStringIndex(2)
        assert(s == 4 and e == 6)
        assert(label:getLineStringIndex(3) == nil)
        assert(label:getLineHeight(1) == 10)
        local x0, y0, x1, y1 = label:getLineBounds(1)
        assert(x1 - x0 == 18 and y1 - y0 == 8)
        x0, y0, x1, y1 = label:getTextBounds()
        assert(x1 - x0 == 18 and y1 - y0 == 20)
        x0, y0, x1, y1 = label:getRevealedTextBounds(1)
        assert(x1 - x0 == 8 and y1 - y0 == 10)
        assert(label:getTextBounds(20, 2) == nil)
        label:setRect(0, 0, 100, 50)
        local a, b, c, d = label:getRect()
        assert(a == 0 and b == 0 and c == 100 and d == 50)
        label:setRect(100, 50, 0, 0)
        a, b, c, d = label:getRect()
        assert(a == 0 and b == 0 and c == 100 and d == 50)
    )"), 0);
}

TEST_F(TextLabelTest, RestyleRelaysOutThroughTheNodeLink) {
    RUDOTextLabel* l = TheLabel();
    ASSERT_EQ(Run("label:setText('abc')"), 0);
    l->Refresh();
    EXPECT_FLOAT_EQ(l->mLayout.GetSprite(0).mScaleX, 1);
    // A scale change is a layout change: the next refresh lays out again.
    ASSERT_EQ(Run("style:setScale(2)"), 0);
    l->Refresh();
    EXPECT_FLOAT_EQ(l->mLayout.GetSprite(0).mScaleX, 2);
    // A colour change is read at drawing time, without a new layout.
    ASSERT_EQ(Run("style:setColor(0, 1, 0)"), 0);
    EXPECT_FALSE(l->mStyles.RefreshStyles());
    // Rebinding the same style changes nothing; a second name shares it
    // (a reference and a script hold each).
    const int32_t count = static_cast<RUDOTextStyle*>(l->mStyles.FindStyle(nullptr))->GetRefCount();
    ASSERT_EQ(Run("label:setStyle(style); label:setStyle('b', style)"), 0);
    EXPECT_EQ(static_cast<RUDOTextStyle*>(l->mStyles.FindStyle("b"))->GetRefCount(), count + 2);
    EXPECT_TRUE(Bool("return label:getStyle('b') == style and label:getStyle('zz') == style"));
    ASSERT_EQ(Run("label:setStyle('b', nil)"), 0);
    EXPECT_EQ(l->mStyles.FindStyle(nullptr)->GetRefCount(), count);
}

// A style bound under two names keeps its one node link to the label
// while either binding stays: unbinding one name must not cut the other's
// scheduling.
TEST_F(TextLabelTest, SharedStyleKeepsItsLinkWhileStillBound) {
    RUDOTextLabel* l = TheLabel();
    RUDOTextStyle* s = l->mStyles.FindStyle(nullptr);
    auto linked = [&] {
        for (RUDONodeLink* link = l->mInputs; link; link = link->mNextInput)
            if (link->mSourceNode == static_cast<RUDONode*>(s)) return true;
        return false;
    };
    ASSERT_TRUE(linked());
    ASSERT_EQ(Run("label:setStyle('b', style)"), 0);
    ASSERT_EQ(Run("label:setStyle('b', nil)"), 0);
    EXPECT_TRUE(linked());
    ASSERT_EQ(Run("label:setStyle(nil)"), 0);
    EXPECT_FALSE(linked());
}

TEST_F(TextLabelTest, CurvesFromScripts) {
    ASSERT_EQ(Run(R"(
        curve = RUDOAnimCurve.new()
        label:reserveCurves(2)
        label:setCurve(3, curve)
        label:setCurve(1, curve)
        label:setCurve()
    )"), 0);
    EXPECT_EQ(TheLabel()->mSettings.GetCurveCount(), 0u);
}

TEST_F(TextLabelTest, HighlightFromScripts) {
    ASSERT_EQ(Run(R"(
        label:setText("abcdef")
        label:getLineCount()
        label:setHighlight(2, 3, 1, 0, 0, 1)
    )"), 0);
    RUDOTextLabel* l = TheLabel();
    EXPECT_EQ(l->mLayout.GetSprite(1).mColor, 0xFF0000FFu);
    EXPECT_EQ(l->mLayout.GetSprite(3).mColor, 0xFF0000FFu);
    EXPECT_EQ(l->mLayout.GetSprite(4).mFlags, 0u);
    ASSERT_EQ(Run("label:setHighlight(1, 3)"), 0);
    EXPECT_EQ(l->mLayout.GetHighlights().size(), 1u);
    EXPECT_EQ(l->mLayout.GetHighlights().front().mBase, 3u);
    // Cleared sprites keep their colour until the next layout.
    EXPECT_EQ(l->mLayout.GetSprite(1).mFlags, 1u);
}

// The render copy resolves each sprite's colour and padding: the next
// layout deletes the markup's state copies, and a render thread drawing
// the copy must not read them.
TEST_F(TextLabelTest, RenderCopyReadsNoStyle) {
    RUDOTextLabel* l = TheLabel();
    ASSERT_EQ(Run("style:setPadding(2); label:setText('a<c:f00>bc')"), 0);
    l->Refresh();
    l->CaptureRenderState();
    l->MarkDirty();
    l->Refresh();  // the copies the first layout made are gone
    ASSERT_EQ(l->mRenderLayout.GetSpriteCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        const RUDOTextSprite& s = l->mRenderLayout.GetSprite(i);
        EXPECT_EQ(s.mStyle, nullptr) << i;
        EXPECT_EQ(s.mColor, i == 0 ? 0xFFFFFFFFu : 0xFF0000FFu) << i;
        EXPECT_EQ(s.mPadding.xMax, 1.0f) << i;
    }
}

}  // namespace

namespace {

RUDOTextLabel* gDeferLabel = nullptr;

using TextAsyncTest = texttest::TextTest;

// While rendering runs on its own thread, a layout on the update thread
// must not write glyph images (the render thread uploads them): the glyphs
// wait for the hand-over's font pass, and the label lays out again there.
TEST_F(TextAsyncTest, GlyphsOfAnAsyncLayoutWaitForTheHandOver) {
    RUDOFont* f = MakeFont();
    f->mDefaultSize = 10;
    for (uint32_t c : {'a', 'b', 'c'}) reader->metrics[c] = {6, 8};
    RUDOTextLabel* l = Label("abc", Style(f));
    gDeferLabel = l;
    render->mFlushRenderGroup = [] { gDeferLabel->CaptureRenderState(); };
    render->SetAsync(true);
    l->Refresh();
    EXPECT_TRUE(reader->rendered.empty()) << "rendered on the update thread";
    EXPECT_EQ(l->mLayout.GetSpriteCount(), 0u);
    render->SyncRenderState();
    EXPECT_EQ(reader->rendered.size(), 3u);
    EXPECT_EQ(l->mRenderLayout.GetSpriteCount(), 3u);
    render->SetAsync(false);
    render->mFlushRenderGroup = nullptr;
    gDeferLabel = nullptr;
}

}  // namespace
