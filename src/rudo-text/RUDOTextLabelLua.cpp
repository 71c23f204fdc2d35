// Script face of text labels: text, styles, frame and rules, paging,
// reveal and spool, highlights, and the queries of the laid-out text.
#include <algorithm>

#include "jb-math/JBColor.h"
#include "rudo-anim/RUDOAnimCurve.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-text/RUDOTextLabel.h"

namespace {

// xMin, yMin, xMax, yMax with each axis in order.
void LabelReturnRect(RUDOLuaCall& call, JBMetaRect<float> r) {
    r.Bless();
    call.Return(r.xMin, r.yMin, r.xMax, r.yMax);
}

}  // namespace

/// local label = RUDOTextLabel.new()
/// label:setRect(-100, -20, 100, 20)   -- the frame text is laid out in
/// label:setYFlip(true)                -- upright in a y-up view
/// label:setText("Hello, <c:f00>world")
/// -- label:setStyle(style); label:setPartition(layer:getLayerPartition())
RUDO_LUA_FACE(RUDOTextLabel) {
    using T = RUDOTextLabel;
    using S = RUDOTextLayoutSettings;
    const double debug = static_cast<double>(T::GetTypeID()) * 65536.0;
    face.Constants({
        // --- debug-lines styles ---
        /// Debug-lines style id: everything drawn for text labels.
        {"DEBUG_DRAW_TEXT_LABEL_MASTER", debug + T::DEBUG_DRAW_TEXT_LABEL_MASTER},
        /// Debug-lines style id: the label's frame.
        {"DEBUG_DRAW_TEXT_LABEL", debug + T::DEBUG_DRAW_TEXT_LABEL},
        /// Debug-lines style id: each line's baseline.
        {"DEBUG_DRAW_TEXT_LABEL_BASELINES", debug + T::DEBUG_DRAW_TEXT_LABEL_BASELINES},
        /// Debug-lines style id: each glyph's box.
        {"DEBUG_DRAW_TEXT_LABEL_GLYPH_BOUNDS", debug + T::DEBUG_DRAW_TEXT_LABEL_GLYPH_BOUNDS},
        /// Debug-lines style id: the glyphs' quads.
        {"DEBUG_DRAW_TEXT_LABEL_GLYPHS", debug + T::DEBUG_DRAW_TEXT_LABEL_GLYPHS},
        /// Debug-lines style id: the box of the laid-out text.
        {"DEBUG_DRAW_TEXT_LABEL_LAYOUT_BOUNDS", debug + T::DEBUG_DRAW_TEXT_LABEL_LAYOUT_BOUNDS},
        /// Debug-lines style id: the width and height limits.
        {"DEBUG_DRAW_TEXT_LABEL_LIMITS", debug + T::DEBUG_DRAW_TEXT_LABEL_LIMITS},
        /// Debug-lines style id: each line's glyph box.
        {"DEBUG_DRAW_TEXT_LABEL_LINES_GLYPH_BOUNDS", debug + T::DEBUG_DRAW_TEXT_LABEL_LINES_GLYPH_BOUNDS},
        /// Debug-lines style id: each line's layout box.
        {"DEBUG_DRAW_TEXT_LABEL_LINES_LAYOUT_BOUNDS", debug + T::DEBUG_DRAW_TEXT_LABEL_LINES_LAYOUT_BOUNDS},
        /// Debug-lines style id: the margins.
        {"DEBUG_DRAW_TEXT_LABEL_MARGINS", debug + T::DEBUG_DRAW_TEXT_LABEL_MARGINS},
        // --- overrun rules ---
        /// Overrun rule: a word that does not fit moves to the next line.
        {"OVERRUN_MOVE_WORD", S::OVERRUN_MOVE_WORD},
        /// Overrun rule: a word that does not fit is split where the line ends.
        {"OVERRUN_SPLIT_WORD", S::OVERRUN_SPLIT_WORD},
        /// Overrun rule: a word that does not fit is cut off.
        {"OVERRUN_TRUNCATE_WORD", S::OVERRUN_TRUNCATE_WORD},
        /// Overrun rule: layout stops at the first word that does not fit.
        {"OVERRUN_ABORT_LAYOUT", S::OVERRUN_ABORT_LAYOUT},
        // --- sizing rules ---
        /// Sizing rule: lines are as tall as their glyphs' own boxes.
        {"GLYPH_SIZE", S::GLYPH_SIZE},
        /// Sizing rule: lines are as tall as the font's ascent and descent.
        {"LOGICAL_SIZE", S::LOGICAL_SIZE},
        // --- alignments ---
        /// Vertical alignment: the first baseline sits on the frame's top.
        {"BASELINE_JUSTIFY", S::BASELINE_JUSTIFY},
        /// Vertical alignment: the text sits at the frame's bottom.
        {"BOTTOM_JUSTIFY", S::BOTTOM_JUSTIFY},
        /// Horizontal alignment: lines start at the left edge.
        {"LEFT_JUSTIFY", S::LEFT_JUSTIFY},
        /// Alignment: lines (or the block) are centred.
        {"CENTER_JUSTIFY", S::CENTER_JUSTIFY},
        /// Horizontal alignment: lines end at the right edge.
        {"RIGHT_JUSTIFY", S::RIGHT_JUSTIFY},
        /// Vertical alignment: the text starts at the frame's top.
        {"TOP_JUSTIFY", S::TOP_JUSTIFY},
    });
    auto getRect = [](T& self, RUDOLuaCall& call) {
        const JBMetaRect<float>& f = self.mSettings.mFrame;
        call.Return(f.xMin, f.yMin, f.xMax, f.yMax);
    };
    face.Methods({
        // --- text and styles ---
        /// (name: string = default) -> style: RUDOTextStyle or nothing
        /// The style bound under a name, or the default style.
        {"getStyle", "U*",
         [](T& self, RUDOLuaCall& call) {
             const char* name = call.NextType() == LUA_TSTRING ? call.Next<const char*>("") : nullptr;
             if (RUDOTextStyle* style = self.mStyles.FindStyle(name)) call.Return(static_cast<RUDOLuaObject*>(style));
         }},
        /// () -> text: string
        /// The label's text.
        {"getText", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.GetText()); }},
        /// (style: RUDOTextStyle) or (name: string, style: RUDOTextStyle) -> nothing
        /// The default style (font, size, colour), or a named one the text switches to with <name>...</> markup. A label draws nothing without a style whose font can draw.
        {"setStyle", "U**",
         [](T& self, RUDOLuaCall& call) {
             if (call.NextType() == LUA_TSTRING && lua_objlen(call, call.Position()) > 0) {
                 const char* name = call.Next<const char*>("");
                 self.mStyles.BindStyle(name, call.NextObject<RUDOTextStyle>());
             } else {
                 self.mStyles.BindDefaultStyle(call.NextObject<RUDOTextStyle>());
             }
             self.MarkDirty();
         }},
        /// (text: string) -> nothing
        /// The text to show (UTF-8; style markup allowed).
        {"setText", "US", [](T& self, RUDOLuaCall& call) { self.SetText(call.Next<const char*>("")); }},
        /// (rule: number) -> nothing
        /// Accepted and ignored.
        {"setWordBreak", "U", [](T&, RUDOLuaCall&) {}},
        /// (text: string) -> nothing
        /// Accepted and ignored.
        {"testTextSize", "US", [](T&, RUDOLuaCall&) {}},
        // --- the frame and the layout rules ---
        /// () -> horizontal, vertical: number
        /// The label's *_JUSTIFY alignments.
        {"getAlignment", "U",
         [](T& self, RUDOLuaCall& call) { call.Return(self.mSettings.mHAlign, self.mSettings.mVAlign); }},
        /// () -> spacing: number
        /// The extra space between lines.
        {"getLineSpacing", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mSettings.mLineSpacing); }},
        /// () -> first, rest: number
        /// The overrun rules for the first word of a line and for the others.
        {"getOverrunRules", "U",
         [](T& self, RUDOLuaCall& call) {
             call.Return(self.mSettings.mFirstOverrunRule, self.mSettings.mOverrunRule);
         }},
        /// () -> xMin, yMin, xMax, yMax: number [model units]
        /// The label's frame.
        {"getRect", "U", getRect},
        /// () -> first, lineBox, lineSpacing: number
        /// The sizing rules in force.
        {"getSizingRules", "U",
         [](T& self, RUDOLuaCall& call) {
             call.Return(self.mSettings.mFirstSizingRule, self.mSettings.mLineBoxRule,
                         self.mSettings.mLineSpacingRule);
         }},
        /// () -> overrun: boolean
        /// Whether some text did not fit in the frame, answered for the text as it is now (laid out first when it changed).
        {"hasOverrun", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.HasOverrun()); }},
        /// (count: number) -> nothing
        /// Makes room for this many curves the baseline can follow.
        {"reserveCurves", "UN",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, S::kMaxCurves, "count")) self.mSettings.ReserveCurves(count);
         }},
        /// (horizontal: number = LEFT_JUSTIFY, vertical: number = TOP_JUSTIFY) -> nothing
        /// How the text sits in the frame: LEFT, CENTER or RIGHT_JUSTIFY, and TOP, CENTER, BOTTOM or BASELINE_JUSTIFY.
        {"setAlignment", "UN*",
         [](T& self, RUDOLuaCall& call) {
             self.mSettings.mHAlign = call.Next<uint32_t>(S::LEFT_JUSTIFY);
             self.mSettings.mVAlign = call.Next<uint32_t>(S::TOP_JUSTIFY);
             self.MarkDirty();
         }},
        /// (xMin: number, yMin: number, zMin: number, xMax: number, yMax: number, zMax: number) or () -> nothing
        /// Sets the frame from a 3D box (z is ignored) and limits the text to it; without six numbers the limits are dropped.
        {"setBounds", "U******",
         [](T& self, RUDOLuaCall& call) {
             if (!call.CheckParams(call.Position(), "NNNNNN", false)) return self.SetBounds(nullptr, nullptr);
             const JBMetaVec2D<float> a = call.Next(JBMetaVec2D<float>{0, 0});
             call.Skip();  // z
             const JBMetaVec2D<float> b = call.Next(JBMetaVec2D<float>{0, 0});
             self.SetBounds(&a, &b);
         }},
        /// (index: number [1-based] = 1, curve: RUDOAnimCurve) or () -> nothing
        /// Makes the baseline follow a curve (text along a wave); without arguments all curves are removed.
        {"setCurve", "U",
         [](T& self, RUDOLuaCall& call) {
             if (!call.HasNext()) return self.SetCurve(0, nullptr);
             const uint32_t index = call.Next<uint32_t>(1);
             if (RUDOAnimCurve* curve = call.NextObject<RUDOAnimCurve>()) self.SetCurve(index, curve);
         }},
        /// (x: number = 0, y: number = x) -> nothing
        /// Rounds each line's position to a multiple of this (1 for crisp text on whole pixels).
        {"setLineSnap", "U**",
         [](T& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f);
             self.mSettings.mSnapX = x;
             self.mSettings.mSnapY = call.Next(x);
             self.MarkDirty();
         }},
        /// (spacing: number [label units] = 0) -> nothing
        /// Extra space added below each line's height, in the label's own units (those of `setRect`, before the label's scale), not a multiple of the line height; negative brings lines closer.
        {"setLineSpacing", "U*",
         [](T& self, RUDOLuaCall& call) {
             self.mSettings.mLineSpacing = call.Next(0.0f);
             self.MarkDirty();
         }},
        /// (left: number = 0, top: number = 0, right: number = 0, bottom: number = 0) -> nothing
        /// Space kept free inside the frame's edges.
        {"setMargins", "U****",
         [](T& self, RUDOLuaCall& call) {
             float* m = self.mSettings.mMargins;
             // Scripts give the xMin, yMin, xMax and yMax sides.
             m[0] = call.Next(0.0f);
             m[2] = call.Next(0.0f);
             m[1] = call.Next(0.0f);
             m[3] = call.Next(0.0f);
         }},
        /// (first: number = OVERRUN_SPLIT_WORD, rest: number = OVERRUN_MOVE_WORD) -> nothing
        /// What happens to a word that does not fit: the first word of a line, and the others.
        {"setOverrunRules", "U**",
         [](T& self, RUDOLuaCall& call) {
             self.mSettings.mFirstOverrunRule = call.Next<uint32_t>(S::OVERRUN_SPLIT_WORD);
             self.mSettings.mOverrunRule = call.Next<uint32_t>(S::OVERRUN_MOVE_WORD);
         }},
        /// (xMin: number [model units], yMin: number, xMax: number, yMax: number) -> nothing
        /// The frame the text is laid out in and wrapped to, in the label's own units; without a frame the text runs on one line.
        {"setRect", "UNNNN",
         [](T& self, RUDOLuaCall& call) {
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             self.SetRect(x0, y0, x1, y1);
         }},
        /// (width: boolean = false, height: boolean = false) -> nothing
        /// Whether the frame limits the text's width (wrapping) and height (paging).
        {"setRectLimits", "U**",
         [](T& self, RUDOLuaCall& call) {
             self.mSettings.mLimitWidth = call.Next(false) ? 1 : 0;
             self.mSettings.mLimitHeight = call.Next(false) ? 1 : 0;
             self.MarkDirty();
         }},
        /// (first: number = LOGICAL_SIZE, lineBox: number = LOGICAL_SIZE, lineSpacing: number = LOGICAL_SIZE) -> nothing
        /// How line heights are measured (GLYPH_SIZE or LOGICAL_SIZE).
        {"setSizingRules", "U***",
         [](T& self, RUDOLuaCall& call) {
             self.mSettings.mFirstSizingRule = call.Next<uint32_t>(S::LOGICAL_SIZE);
             self.mSettings.mLineBoxRule = call.Next<uint32_t>(S::LOGICAL_SIZE);
             self.mSettings.mLineSpacingRule = call.Next<uint32_t>(S::LOGICAL_SIZE);
         }},
        // --- how the glyphs are drawn ---
        /// () -> scale: number
        /// The scale the glyphs are drawn with.
        {"getGlyphScale", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mSettings.mGlyphScale); }},
        /// (flip: boolean = false) -> nothing
        /// Turns the text upright by itself when the label is shown upside down.
        {"setAutoFlip", "U*",
         [](T& self, RUDOLuaCall& call) {
             self.mAutoFlip = call.Next(false) ? 1 : 0;
             self.MarkDirty();
         }},
        /// (scale: number = 1) -> nothing
        /// Draws the glyphs bigger or smaller without laying the text out again at another size.
        {"setGlyphScale", "U*",
         [](T& self, RUDOLuaCall& call) {
             self.mSettings.mGlyphScale = call.Next(1.0f);
             self.MarkDirty();
         }},
        /// (slant: number = 0) -> nothing
        /// Slants the glyphs (0.2 looks italic).
        {"setItalic", "UN", [](T& self, RUDOLuaCall& call) { self.mItalic = call.Next(0.0f); }},
        // Text space runs y down: in a y-up view (a positive viewport y scale) a
        // label needs the flip to stand upright.
        /// (flip: boolean) -> nothing
        /// Text space runs y down: in a y-up view (a positive viewport y scale) pass true so the text stands upright.
        {"setYFlip", "UB",
         [](T& self, RUDOLuaCall& call) {
             self.mSettings.mYFlip = call.Next(false) ? 1 : 0;
             self.MarkDirty();
         }},
        // --- lines, bounds and hit tests ---
        /// (line: number [1-based] = 1) -> xMin, yMin, xMax, yMax: number [model units] or nothing
        /// The box of one laid-out line's glyphs.
        {"getLineBounds", "UN",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             const RUDOTextLine* line = self.mLayout.GetLine(call.Next<uint32_t>(1) - 1u);
             if (line) LabelReturnRect(call, line->mGlyphBounds);
         }},
        /// () -> lines: number
        /// How many lines the text lays out into on the current page.
        {"getLineCount", "U",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             call.Return(self.mLayout.GetLineCount());
         }},
        /// (line: number [1-based] = 1) -> height: number [model units] or nothing
        /// The height of one laid-out line.
        {"getLineHeight", "UN",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             const RUDOTextLine* line = self.mLayout.GetLine(call.Next<uint32_t>(1) - 1u);
             if (line) call.Return(std::fabs(line->mLayoutBounds.yMax - line->mLayoutBounds.yMin));
         }},
        // The character-to-line lookup always reports failure.
        /// (character: number) -> nothing
        /// Answers nothing: there is no lookup from a character to its line.
        {"getLineIndex", "UN", [](T& self, RUDOLuaCall&) { self.Refresh(); }},
        /// (line: number [1-based] = 1) -> first, last: number [0-based] or nothing
        /// Which glyph sprites draw a line: the first and last sprite index counted from 0 (unlike the line number and `getLineStringIndex`, which count from 1); nothing for a line without sprites.
        {"getLineSpriteIndex", "UN",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             const RUDOTextLine* line = self.mLayout.GetLine(call.Next<uint32_t>(1) - 1u);
             if (line && line->mSpriteCount)
                 call.Return(line->mFirstSprite, line->mFirstSprite + line->mSpriteCount - 1u);
         }},
        /// (line: number [1-based] = 1) -> first, last: number [1-based] or nothing
        /// Which characters of the text a line shows.
        {"getLineStringIndex", "UN",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             const RUDOTextLine* line = self.mLayout.GetLine(call.Next<uint32_t>(1) - 1u);
             if (line) call.Return(line->mStringStart + 1u, line->mStringEnd + 1u);
         }},
        /// (count: number = revealed) -> xMin, yMin, xMax, yMax: number or nothing
        /// The box of the first `count` characters as laid out.
        {"getRevealedTextBounds", "U*",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             JBMetaRect<float> r;
             if (self.mLayout.GetRevealedBounds(call.Next<uint32_t>(self.mReveal), r)) LabelReturnRect(call, r);
         }},
        /// (first: number [1-based], count: number) or () -> xMin, yMin, xMax, yMax: number [model units] or nothing
        /// The box of a run of characters, or of all the laid-out text.
        {"getTextBounds", "U**",
         [](T& self, RUDOLuaCall& call) {
             const bool range = call.CheckParams(call.Position(), "NN", false);
             const uint32_t index = range ? call.Next<uint32_t>(1) : 0u, size = range ? call.Next<uint32_t>(0) : 0u;
             JBMetaRect<float> r;
             if (self.GetTextBounds(range ? &index : nullptr, size, r)) LabelReturnRect(call, r);
         }},
        /// (x: number [model units], y: number, nearest: boolean = true) -> character: number [1-based] or nothing
        /// Which character is at a point of the label's own space.
        {"hitChar", "UNN*",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             uint32_t index = 0;
             if (self.mLayout.HitChar(x, y, call.Next(true), index)) call.Return(index + 1u);
         }},
        /// (x: number, y: number) or (y: number) -> line: number [1-based] or nothing
        /// Which line is at a point (or a height) of the label's own space.
        {"hitLine", "UN*",
         [](T& self, RUDOLuaCall& call) {
             const bool both = call.CheckParams(call.Position(), "NN", false);
             const float first = call.Next(0.0f);
             uint32_t line = 0;
             if (both ? self.HitLine(first, call.Next(0.0f), line) : self.HitLine(first, line)) call.Return(line + 1u);
         }},
        // --- revealing and pages ---
        /// () -> count: number
        /// How many characters are shown (see setReveal, spool).
        {"getReveal", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mReveal); }},
        /// () -> characters: number
        /// How far the spool has got.
        {"getSpool", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mSpoolTime); }},
        /// () -> more: boolean
        /// Whether text is left for a next page, answered for the text as it is now (a label changed since its last layout is laid out first).
        {"more", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.More()); }},
        /// (reveal: boolean = true) -> nothing
        /// Shows the next page of text that did not fit; with false it starts hidden, for spooling.
        {"nextPage", "U*", [](T& self, RUDOLuaCall& call) { self.NextPage(call.Next(true)); }},
        /// () -> nothing
        /// Shows the whole text at once (ending a spool).
        {"revealAll", "U", [](T& self, RUDOLuaCall&) { self.mReveal = T::REVEAL_ALL; }},
        /// (count: number = current) -> nothing
        /// Shows only the first `count` characters.
        {"setReveal", "UN",
         [](T& self, RUDOLuaCall& call) {
             const uint32_t count = call.Next<uint32_t>(self.mReveal);
             self.mReveal = count;
             self.mSpoolTime = static_cast<float>(count);
         }},
        /// (charactersPerSecond: number = current) -> nothing
        /// How fast spool reveals the text.
        {"setSpeed", "UN", [](T& self, RUDOLuaCall& call) { self.mSpeed = call.Next(self.mSpeed); }},
        /// (characters: number = 0) -> label: RUDOTextLabel
        /// Reveals the text a character at a time at the label's speed; returns the label, an action a coroutine can wait on.
        {"spool", "U*",
         [](T& self, RUDOLuaCall& call) {
             // The label itself, with or without a count, so that the
             // result can be waited on as an action.
             self.Spool(call.Next(0.0f));
             lua_pushvalue(call, 1);
             call.Returned(1);
         }},
        // --- highlights ---
        /// () -> nothing
        /// Removes every highlight colour.
        {"clearHighlights", "U",
         [](T& self, RUDOLuaCall&) {
             self.mLayout.ClearHighlights();
             self.MarkDirty();
         }},
        /// (first: number [1-based] = 1, count: number = 0, r: number [0..1] = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// Colours a run of characters; without a colour the run's highlight is removed.
        {"setHighlight", "UNN****",
         [](T& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next<uint32_t>(1), size = call.Next<uint32_t>(0);
             if (lua_gettop(call) < 4) return self.SetHighlight(index, size, nullptr);
             const float r = call.Next(1.0f), g = call.Next(1.0f), b = call.Next(1.0f), a = call.Next(1.0f);
             const uint32_t color = JBColor::PackRGBA(r, g, b, a);
             self.SetHighlight(index, size, &color);
         }},
    });
}
