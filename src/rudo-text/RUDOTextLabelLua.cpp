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

RUDO_LUA_FACE(RUDOTextLabel) {
    using T = RUDOTextLabel;
    using S = RUDOTextLayoutSettings;
    const double debug = static_cast<double>(T::GetTypeID()) * 65536.0;
    face.Constants({
        {"DEBUG_DRAW_TEXT_LABEL_MASTER", debug + T::DEBUG_DRAW_TEXT_LABEL_MASTER},
        {"DEBUG_DRAW_TEXT_LABEL", debug + T::DEBUG_DRAW_TEXT_LABEL},
        {"DEBUG_DRAW_TEXT_LABEL_BASELINES", debug + T::DEBUG_DRAW_TEXT_LABEL_BASELINES},
        {"DEBUG_DRAW_TEXT_LABEL_GLYPH_BOUNDS", debug + T::DEBUG_DRAW_TEXT_LABEL_GLYPH_BOUNDS},
        {"DEBUG_DRAW_TEXT_LABEL_GLYPHS", debug + T::DEBUG_DRAW_TEXT_LABEL_GLYPHS},
        {"DEBUG_DRAW_TEXT_LABEL_LAYOUT_BOUNDS", debug + T::DEBUG_DRAW_TEXT_LABEL_LAYOUT_BOUNDS},
        {"DEBUG_DRAW_TEXT_LABEL_LIMITS", debug + T::DEBUG_DRAW_TEXT_LABEL_LIMITS},
        {"DEBUG_DRAW_TEXT_LABEL_LINES_GLYPH_BOUNDS", debug + T::DEBUG_DRAW_TEXT_LABEL_LINES_GLYPH_BOUNDS},
        {"DEBUG_DRAW_TEXT_LABEL_LINES_LAYOUT_BOUNDS", debug + T::DEBUG_DRAW_TEXT_LABEL_LINES_LAYOUT_BOUNDS},
        {"DEBUG_DRAW_TEXT_LABEL_MARGINS", debug + T::DEBUG_DRAW_TEXT_LABEL_MARGINS},
        {"OVERRUN_MOVE_WORD", S::OVERRUN_MOVE_WORD},
        {"OVERRUN_SPLIT_WORD", S::OVERRUN_SPLIT_WORD},
        {"OVERRUN_TRUNCATE_WORD", S::OVERRUN_TRUNCATE_WORD},
        {"OVERRUN_ABORT_LAYOUT", S::OVERRUN_ABORT_LAYOUT},
        {"GLYPH_SIZE", S::GLYPH_SIZE},
        {"LOGICAL_SIZE", S::LOGICAL_SIZE},
        {"BASELINE_JUSTIFY", S::BASELINE_JUSTIFY},
        {"BOTTOM_JUSTIFY", S::BOTTOM_JUSTIFY},
        {"LEFT_JUSTIFY", S::LEFT_JUSTIFY},
        {"CENTER_JUSTIFY", S::CENTER_JUSTIFY},
        {"RIGHT_JUSTIFY", S::RIGHT_JUSTIFY},
        {"TOP_JUSTIFY", S::TOP_JUSTIFY},
    });
    auto getRect = [](T& self, RUDOLuaCall& call) {
        const JBMetaRect<float>& f = self.mSettings.mFrame;
        call.Return(f.xMin, f.yMin, f.xMax, f.yMax);
    };
    face.Methods({
        {"clearHighlights", "U",
         [](T& self, RUDOLuaCall&) {
             self.mLayout.ClearHighlights();
             self.MarkDirty();
         }},
        {"getAlignment", "U",
         [](T& self, RUDOLuaCall& call) { call.Return(self.mSettings.mHAlign, self.mSettings.mVAlign); }},
        {"getGlyphScale", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mSettings.mGlyphScale); }},
        {"getLineBounds", "UN",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             const RUDOTextLine* line = self.mLayout.GetLine(call.Next<uint32_t>(1) - 1u);
             if (line) LabelReturnRect(call, line->mGlyphBounds);
         }},
        {"getLineCount", "U",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             call.Return(self.mLayout.GetLineCount());
         }},
        {"getLineHeight", "UN",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             const RUDOTextLine* line = self.mLayout.GetLine(call.Next<uint32_t>(1) - 1u);
             if (line) call.Return(std::fabs(line->mLayoutBounds.yMax - line->mLayoutBounds.yMin));
         }},
        // The character-to-line lookup always reports failure.
        {"getLineIndex", "UN", [](T& self, RUDOLuaCall&) { self.Refresh(); }},
        {"getLineSpacing", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mSettings.mLineSpacing); }},
        {"getLineSpriteIndex", "UN",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             const RUDOTextLine* line = self.mLayout.GetLine(call.Next<uint32_t>(1) - 1u);
             if (line && line->mSpriteCount)
                 call.Return(line->mFirstSprite, line->mFirstSprite + line->mSpriteCount - 1u);
         }},
        {"getLineStringIndex", "UN",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             const RUDOTextLine* line = self.mLayout.GetLine(call.Next<uint32_t>(1) - 1u);
             if (line) call.Return(line->mStringStart + 1u, line->mStringEnd + 1u);
         }},
        {"getOverrunRules", "U",
         [](T& self, RUDOLuaCall& call) {
             call.Return(self.mSettings.mFirstOverrunRule, self.mSettings.mOverrunRule);
         }},
        {"getRect", "U", getRect},
        {"getReveal", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mReveal); }},
        {"getRevealedTextBounds", "U",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             JBMetaRect<float> r;
             if (self.mLayout.GetRevealedBounds(call.Next<uint32_t>(self.mReveal), r)) LabelReturnRect(call, r);
         }},
        {"getSizingRules", "U",
         [](T& self, RUDOLuaCall& call) {
             call.Return(self.mSettings.mFirstSizingRule, self.mSettings.mLineBoxRule,
                         self.mSettings.mLineSpacingRule);
         }},
        {"getSpool", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mSpoolTime); }},
        {"getStyle", "U",
         [](T& self, RUDOLuaCall& call) {
             const char* name = call.NextType() == LUA_TSTRING ? call.Next<const char*>("") : nullptr;
             if (RUDOTextStyle* style = self.mStyles.FindStyle(name)) call.Return(static_cast<RUDOLuaObject*>(style));
         }},
        {"getText", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.GetText()); }},
        {"getTextBounds", "U",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             JBMetaRect<float> r;
             bool found;
             if (call.CheckParams(call.Position(), "NN", false)) {
                 const uint32_t index = call.Next<uint32_t>(1), size = call.Next<uint32_t>(0);
                 found = self.mLayout.GetRangeBounds(index - 1u, size, r);
             } else {
                 r = self.mLayout.mLayoutBounds;
                 found = true;
             }
             if (found) LabelReturnRect(call, r);
         }},
        {"hasOverrun", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mOverrun != 0); }},
        {"hitChar", "UNN",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             uint32_t index = 0;
             if (self.mLayout.HitChar(x, y, call.Next(true), index)) call.Return(index + 1u);
         }},
        {"hitLine", "UN",
         [](T& self, RUDOLuaCall& call) {
             self.Refresh();
             uint32_t line = 0;
             bool hit;
             if (call.CheckParams(call.Position(), "NN", false)) {
                 const float x = call.Next(0.0f), y = call.Next(0.0f);
                 hit = self.mLayout.HitLine(x, y, line);
             } else {
                 hit = self.mLayout.HitLine(call.Next(0.0f), line);
             }
             if (hit) call.Return(line + 1u);
         }},
        {"more", "U", [](T& self, RUDOLuaCall& call) { call.Return(self.mMore != 0); }},
        {"nextPage", "U", [](T& self, RUDOLuaCall& call) { self.NextPage(call.Next(true)); }},
        {"reserveCurves", "UN",
         [](T& self, RUDOLuaCall& call) {
             uint32_t count;
             if (call.NextCount(count, S::kMaxCurves, "count")) self.mSettings.ReserveCurves(count);
         }},
        {"revealAll", "U", [](T& self, RUDOLuaCall&) { self.mReveal = T::REVEAL_ALL; }},
        {"setAlignment", "UN",
         [](T& self, RUDOLuaCall& call) {
             self.mSettings.mHAlign = call.Next<uint32_t>(S::LEFT_JUSTIFY);
             self.mSettings.mVAlign = call.Next<uint32_t>(S::TOP_JUSTIFY);
             self.MarkDirty();
         }},
        {"setAutoFlip", "U",
         [](T& self, RUDOLuaCall& call) {
             self.mAutoFlip = call.Next(false) ? 1 : 0;
             self.MarkDirty();
         }},
        {"setBounds", "U",
         [](T& self, RUDOLuaCall& call) {
             if (call.CheckParams(call.Position(), "NNNNNN", false)) {
                 const float x0 = call.Next(0.0f), y0 = call.Next(0.0f);
                 call.Skip();
                 const float x1 = call.Next(0.0f), y1 = call.Next(0.0f);
                 self.mSettings.mFrame.Init(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
                 self.mSettings.mLimitWidth = self.mSettings.mLimitHeight = 1;
             } else {
                 self.mSettings.mLimitWidth = self.mSettings.mLimitHeight = 0;
             }
             self.MarkDirty();
         }},
        {"setCurve", "U",
         [](T& self, RUDOLuaCall& call) {
             if (!call.HasNext()) {
                 self.mSettings.ReserveCurves(0);
             } else {
                 const uint32_t index = call.Next<uint32_t>(1);
                 RUDOAnimCurve* curve = call.NextObject<RUDOAnimCurve>();
                 if (!curve) return;
                 self.mSettings.SetCurve(index - 1u, curve);
             }
             self.MarkDirty();
         }},
        {"setGlyphScale", "U",
         [](T& self, RUDOLuaCall& call) {
             self.mSettings.mGlyphScale = call.Next(1.0f);
             self.MarkDirty();
         }},
        {"setHighlight", "UNN",
         [](T& self, RUDOLuaCall& call) {
             const uint32_t index = call.Next<uint32_t>(1), size = call.Next<uint32_t>(0);
             if (size == 0) return;
             if (lua_gettop(call) < 4) {
                 self.mLayout.ClearHighlight(index - 1u, size);
             } else {
                 const float r = call.Next(1.0f), g = call.Next(1.0f), b = call.Next(1.0f), a = call.Next(1.0f);
                 self.mLayout.SetHighlight(index - 1u, size, JBColor::PackRGBA(r, g, b, a));
             }
         }},
        {"setItalic", "UN", [](T& self, RUDOLuaCall& call) { self.mItalic = call.Next(0.0f); }},
        {"setLineSnap", "U",
         [](T& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f);
             self.mSettings.mSnapX = x;
             self.mSettings.mSnapY = call.Next(x);
             self.MarkDirty();
         }},
        {"setLineSpacing", "U",
         [](T& self, RUDOLuaCall& call) {
             self.mSettings.mLineSpacing = call.Next(0.0f);
             self.MarkDirty();
         }},
        {"setMargins", "U",
         [](T& self, RUDOLuaCall& call) {
             float* m = self.mSettings.mMargins;
             // Scripts give the xMin, yMin, xMax and yMax sides.
             m[0] = call.Next(0.0f);
             m[2] = call.Next(0.0f);
             m[1] = call.Next(0.0f);
             m[3] = call.Next(0.0f);
         }},
        {"setOverrunRules", "U",
         [](T& self, RUDOLuaCall& call) {
             self.mSettings.mFirstOverrunRule = call.Next<uint32_t>(S::OVERRUN_SPLIT_WORD);
             self.mSettings.mOverrunRule = call.Next<uint32_t>(S::OVERRUN_MOVE_WORD);
         }},
        {"setRect", "UNNNN",
         [](T& self, RUDOLuaCall& call) {
             const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
             self.SetRect(x0, y0, x1, y1);
         }},
        {"setRectLimits", "U",
         [](T& self, RUDOLuaCall& call) {
             self.mSettings.mLimitWidth = call.Next(false) ? 1 : 0;
             self.mSettings.mLimitHeight = call.Next(false) ? 1 : 0;
             self.MarkDirty();
         }},
        {"setReveal", "UN",
         [](T& self, RUDOLuaCall& call) {
             const uint32_t count = call.Next<uint32_t>(self.mReveal);
             self.mReveal = count;
             self.mSpoolTime = static_cast<float>(count);
         }},
        {"setSizingRules", "U",
         [](T& self, RUDOLuaCall& call) {
             self.mSettings.mFirstSizingRule = call.Next<uint32_t>(S::LOGICAL_SIZE);
             self.mSettings.mLineBoxRule = call.Next<uint32_t>(S::LOGICAL_SIZE);
             self.mSettings.mLineSpacingRule = call.Next<uint32_t>(S::LOGICAL_SIZE);
         }},
        {"setSpeed", "UN", [](T& self, RUDOLuaCall& call) { self.mSpeed = call.Next(self.mSpeed); }},
        {"setStyle", "U",
         [](T& self, RUDOLuaCall& call) {
             if (call.NextType() == LUA_TSTRING && lua_objlen(call, call.Position()) > 0) {
                 const char* name = call.Next<const char*>("");
                 self.mStyles.BindStyle(name, call.NextObject<RUDOTextStyle>());
             } else {
                 self.mStyles.BindDefaultStyle(call.NextObject<RUDOTextStyle>());
             }
             self.MarkDirty();
         }},
        {"setText", "US", [](T& self, RUDOLuaCall& call) { self.SetText(call.Next<const char*>("")); }},
        {"setWordBreak", "U", [](T&, RUDOLuaCall&) {}},
        // Text space runs y down: in a y-up view (a positive viewport y scale) a
        // label needs the flip to stand upright.
        {"setYFlip", "UB",
         [](T& self, RUDOLuaCall& call) {
             self.mSettings.mYFlip = call.Next(false) ? 1 : 0;
             self.MarkDirty();
         }},
        {"spool", "U",
         [](T& self, RUDOLuaCall& call) {
             // The label itself, with or without a count, so that the
             // result can be waited on as an action.
             self.Spool(call.Next(0.0f));
             lua_pushvalue(call, 1);
             call.Returned(1);
         }},
        {"testTextSize", "US", [](T&, RUDOLuaCall&) {}},
    });
}
