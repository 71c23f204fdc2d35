// RUDOTextLabel: the scene object that shows styled text. A graphics prop
// (partition, transform, colour, material, visibility, an optional deck
// drawn as its background) and an action (it reveals its text glyph by
// glyph while it runs).
//
// Setters only mark the label dirty and schedule its node; the layout runs
// once in the node update (or at the next script query that needs it):
// markup -> style spans -> layout engine -> the live layout buffer. The
// render thread draws a copy of the buffer taken at the hand-over.
//
//     label->mStyles.BindDefaultStyle(style);
//     label->SetText("Hello, <c:f00>world");
//     label->SetRect(-100, -20, 100, 20);     // frame, both limits on
//     label->ScheduleUpdate();                // laid out in the node pass
//
// Sections (RUDOTextLabel.cpp): text and layout; reveal and spool; drawing;
// matrices and bounds.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-text/RUDOTextLayoutBuffer.h"
#include "rudo-text/RUDOTextLayoutSettings.h"
#include "rudo-text/RUDOTextStyleMap.h"

// What a frame reads of a label beside its layout, captured with it at the
// hand-over in the two-thread loop: the frame and its margins and limits
// (the background, the auto-flip and the debug lines), the slant, the
// auto-flip switch.
struct RUDOTextLabelDrawFields {
    JBMetaRect<float> mFrame{0, 0, 0, 0};
    float mMargins[4] = {0, 0, 0, 0};
    uint8_t mLimitWidth = 0;
    uint8_t mLimitHeight = 0;
    uint8_t mAutoFlip = 0;
    float mItalic = 0;
};

class RUDOTextLabel : public RUDOGraphicsProp, public RUDOAction {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOTextLabel)
    enum : uint32_t {
        DEBUG_DRAW_TEXT_LABEL = 0,
        DEBUG_DRAW_TEXT_LABEL_BASELINES = 1,
        DEBUG_DRAW_TEXT_LABEL_GLYPH_BOUNDS = 2,
        DEBUG_DRAW_TEXT_LABEL_GLYPHS = 3,
        DEBUG_DRAW_TEXT_LABEL_LAYOUT_BOUNDS = 4,
        DEBUG_DRAW_TEXT_LABEL_LIMITS = 5,
        DEBUG_DRAW_TEXT_LABEL_LINES_GLYPH_BOUNDS = 6,
        DEBUG_DRAW_TEXT_LABEL_LINES_LAYOUT_BOUNDS = 7,
        DEBUG_DRAW_TEXT_LABEL_MARGINS = 8,
        DEBUG_DRAW_TEXT_LABEL_MASTER = 0xFFFF,
        DEBUG_STYLE_COUNT = 9,
    };
    static constexpr uint32_t REVEAL_ALL = 0xFFFFFFFFu;

    RUDOTextLabel();
    ~RUDOTextLabel() override;


    // The node update and the action's update are both named Update.
    using RUDOAction::Update;
    void Update() override;

    // --- own virtual operations -------------------------------------------------------------
    virtual void Layout();
    // Says once per text what of its markup could not be read as meant.
    void ReportMarkup();
    virtual void AffirmStyleGlyphs();

    // --- overrides --------------------------------------------------------------------------
    void CaptureRenderState() override;
    JBMatrix4x4 GetWorldDrawingMtx() override;
    bool IsDone() override;
    void OnUpdate(double step) override;
    void Draw(int32_t subPrimID) override;
    void DrawDebug(int32_t subPrimID) override;
    JBBounds GetModelBounds() override;
    void BuildLocalToWorldMtx(JBMetaAffine3D<float>& out) override;
    void FillClassTable(RUDOLuaState& state) override;
    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override {
        RUDOGraphicsProp::SerializeIn(state, serializer);
    }
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override {
        RUDOGraphicsProp::SerializeOut(state, serializer);
    }

    // --- text and layout --------------------------------------------------------------------
    void SetText(const char* text);
    const std::string& GetText() const { return mText; }
    // Lays the text out again when a style's font, size or scale moved or a
    // setter marked it dirty.
    void Refresh();
    void MarkDirty() {
        mDirty = 1;
        ScheduleUpdate();
    }
    void SetRect(float x0, float y0, float x1, float y1);
    // The frame between the two corners, limiting width and height; with
    // none, no limits (the frame kept). A NaN corner stays in the frame as
    // std::min and std::max leave it.
    void SetBounds(const JBMetaVec2D<float>* corner0, const JBMetaVec2D<float>* corner1);
    // Whether text is left past this page, and whether the text ran past the
    // frame: answered for the text as it will be drawn, so a label changed
    // since its last layout is laid out first.
    bool More() {
        Refresh();
        return mMore != 0;
    }
    bool HasOverrun() {
        Refresh();
        return mOverrun != 0;
    }
    // Moves to the page after the one laid out now (laid out first when
    // stale), or back to the first when none is left.
    void NextPage(bool reveal);
    // The bounds of `size` characters from the 1-based `index` (false when
    // the range shows none), or with no index the whole layout's; the text
    // laid out again first when it needs it.
    bool GetTextBounds(const uint32_t* index, uint32_t size, JBMetaRect<float>& out);
    // The line (0-based) at (x, y), or at height y; the text laid out again
    // first when it needs it.
    bool HitLine(float x, float y, uint32_t& line) {
        Refresh();
        return mLayout.HitLine(x, y, line);
    }
    bool HitLine(float y, uint32_t& line) {
        Refresh();
        return mLayout.HitLine(y, line);
    }
    // The curve of the 1-based `index`; with no curve, every curve dropped.
    void SetCurve(uint32_t index, RUDOAnimCurve* curve);
    // `size` characters from the 1-based `index` highlighted in `color`
    // (packed RGBA), or their highlight cleared with none; a size of 0
    // does nothing.
    void SetHighlight(uint32_t index, uint32_t size, const uint32_t* color);
    void Spool(float count);

    // --- fields -----------------------------------------------------------------------------
    uint8_t mDirty = 0;
    // Whether the markup of the present text was reported (once per text).
    bool mSaidMarkup = false;
    float mItalic = 0;
    float mSpoolTime = 0;
    float mSpeed = 24.0f;
    uint32_t mReveal = REVEAL_ALL;
    uint32_t mPageStart = 0;
    uint32_t mNextPageStart = 0;
    uint8_t mMore = 0;
    uint8_t mOverrun = 0;
    RUDOTextLayoutSettings mSettings;
    RUDOTextStyleTable mStyles;
    RUDOTextStyleMap mStyleMap;
    RUDOTextLayoutBuffer mLayout;
    RUDOTextLayoutBuffer mRenderLayout;
    // Written by the action's update while the render thread reads it.
    std::atomic<uint32_t> mRenderReveal{REVEAL_ALL};
    uint8_t mAutoFlip = 0;
    RUDOTextLabelDrawFields mRenderFields;

private:
    const RUDOTextLayoutBuffer& DrawingLayout(uint32_t& reveal) const;
    // The fields drawing reads: the hand-over's under the captured-state
    // rule, else the live ones (made into `live`).
    const RUDOTextLabelDrawFields& DrawingFields(RUDOTextLabelDrawFields& live) const;
    void MakeDrawFields(RUDOTextLabelDrawFields& fields) const;
    void DrawBackground();

    std::string mText;
};
