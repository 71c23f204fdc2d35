// Text labels: text and layout; reveal and spool; drawing; matrices and
// bounds.
#include "rudo-text/RUDOTextLabel.h"

#include <algorithm>
#include <cmath>

#include "rudo-deck/RUDODeck.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-text/RUDOTextLayoutEngine.h"

// The settings and styles get the label itself as owner. The casts go by way of RUDOGraphicsProp
// to fix one base path, as RUDOAction is a base too.
RUDOTextLabel::RUDOTextLabel()
    : mSettings(static_cast<RUDOLuaObject*>(static_cast<RUDOGraphicsProp*>(this))),
      mStyles(static_cast<RUDONode*>(static_cast<RUDOGraphicsProp*>(this)),
              static_cast<RUDOLuaObject*>(static_cast<RUDOGraphicsProp*>(this))) {
    JB_RTTI_INIT(RUDOGraphicsProp, RUDOAction);
}

// Curves and styles are let go in the body, while the label they were given as owner still has its
// members and bases.
RUDOTextLabel::~RUDOTextLabel() {
    mSettings.ReserveCurves(0);
    mStyles.ClearStyles();
}

// ---------------------------------------------------------------------------
// Text and layout

void RUDOTextLabel::SetText(const char* text) {
    // Null counts as empty text. Until the next layout gives real values, mMore and mOverrun are
    // set for any text that is not empty. Clearing mSaidMarkup lets the new text report its own
    // markup errors once.
    mText = text ? text : "";
    mSaidMarkup = false;
    mMore = mOverrun = mText.empty() ? 0 : 1;
    mSpoolTime = 0;
    mPageStart = 0;
    mReveal = REVEAL_ALL;
    MarkDirty();
}

void RUDOTextLabel::SetRect(float x0, float y0, float x1, float y1) {
    // The corners may come in any order: (10, 40) and (0, 5) give a frame from (0, 5) to (10, 40).
    mSettings.mFrame.Init(std::fmin(x0, x1), std::fmin(y0, y1), std::fmax(x0, x1), std::fmax(y0, y1));
    mSettings.mLimitWidth = mSettings.mLimitHeight = 1;
    MarkDirty();
}

void RUDOTextLabel::SetBounds(const JBMetaVec2D<float>* a, const JBMetaVec2D<float>* b) {
    if (a && b) {
        mSettings.mFrame.Init(std::min(a->x, b->x), std::min(a->y, b->y), std::max(a->x, b->x), std::max(a->y, b->y));
        mSettings.mLimitWidth = mSettings.mLimitHeight = 1;
    } else {
        // Only the limits are lifted. The frame keeps its last size, which DrawBackground still
        // scales the deck item to.
        mSettings.mLimitWidth = mSettings.mLimitHeight = 0;
    }
    MarkDirty();
}

void RUDOTextLabel::NextPage(bool reveal) {
    // The layout must be current first, since mMore and mNextPageStart are results of the last
    // run. After the last page the label goes back to the first one.
    Refresh();
    if (mMore) {
        mPageStart = mNextPageStart;
    } else {
        mPageStart = 0;
        mNextPageStart = 0;
    }
    // Without reveal the page starts with nothing shown, ready for Spool or OnUpdate to uncover
    // it.
    mReveal = reveal ? REVEAL_ALL : 0;
    mSpoolTime = 0;
    MarkDirty();
}

bool RUDOTextLabel::GetTextBounds(const uint32_t* index, uint32_t size, JBMetaRect<float>& out) {
    Refresh();
    // Callers count from 1 and the layout from 0. A null index asks for the bounds of the whole
    // layout, and size is then ignored.
    if (index) return mLayout.GetRangeBounds(*index - 1u, size, out);
    out = mLayout.mLayoutBounds;
    return true;
}

void RUDOTextLabel::SetCurve(uint32_t index, RUDOAnimCurve* curve) {
    if (curve) mSettings.SetCurve(index - 1u, curve);
    else mSettings.ReserveCurves(0);
    MarkDirty();
}

// This changes the present layout in place and does not mark the label dirty. A null colour takes
// the highlight off the range.
void RUDOTextLabel::SetHighlight(uint32_t index, uint32_t size, const uint32_t* color) {
    if (size == 0) return;
    if (color) mLayout.SetHighlight(index - 1u, size, *color);
    else mLayout.ClearHighlight(index - 1u, size);
}

void RUDOTextLabel::Refresh() {
    // Styles are asked first because a changed style makes the layout stale even when the text is
    // not. AffirmStyleGlyphs then works from the style map of the last layout, as only Layout
    // builds a new one.
    if (mStyles.RefreshStyles()) {
        mDirty = 1;
        AffirmStyleGlyphs();
    }
    if (mDirty) {
        Layout();
        mDirty = 0;
    }
}

void RUDOTextLabel::AffirmStyleGlyphs() { mStyleMap.AffirmGlyphs(mText.c_str()); }

// The order matters: the buffer is emptied and the old state copies dropped before the style map
// is built again, and the engine needs that map to run. The page start is an input here; the start
// of the next page comes back in the result.
void RUDOTextLabel::Layout() {
    mLayout.Reset();
    mStyles.DropStateCopies();
    mStyleMap.Build(mText.c_str(), mStyles);
    ReportMarkup();
    const RUDOTextLayoutResult r =
        RUDOTextLayoutEngine::Run(mSettings, mLayout, mStyles, mStyleMap, mText.c_str(), mPageStart);
    mMore = r.mMore;
    mNextPageStart = r.mNextStart;
    mOverrun = r.mOverrun;
}

void RUDOTextLabel::ReportMarkup() {
    // A label is laid out many times with the same text, so the flag holds the warnings to one
    // round for each SetText.
    if (mSaidMarkup || (mStyleMap.mUnknownStyle.empty() && mStyleMap.mBadColor.empty())) return;
    mSaidMarkup = true;
    // The text as far as a line shows it.
    std::string shown = mText.substr(0, 60);
    for (char& c : shown)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (shown.size() < mText.size()) shown += "...";
    // The stored tag has its brackets, and the suggested call needs the bare name: cutting one
    // character from each end turns <title> into title.
    if (!mStyleMap.mUnknownStyle.empty())
        RUDOLogReporter::LogF(nullptr, LOG_WARNING,
                              "RUDOTextLabel: the text \"%s\" selects the style %s, which this label has not got, so "
                              "the default style shows instead: call label:setStyle(\"%s\", style) first (write << "
                              "for a literal <)\n",
                              shown.c_str(), mStyleMap.mUnknownStyle.c_str(),
                              mStyleMap.mUnknownStyle.substr(1, mStyleMap.mUnknownStyle.size() - 2).c_str());
    if (!mStyleMap.mBadColor.empty())
        RUDOLogReporter::LogF(nullptr, LOG_WARNING,
                              "RUDOTextLabel: the text \"%s\" has the colour tag %s, which is no colour, so it is "
                              "shown as written: write <c:f00> (3, 4, 6 or 8 hex digits), or << for a literal <\n",
                              shown.c_str(), mStyleMap.mBadColor.c_str());
}

void RUDOTextLabel::Update() {
    // Layout comes before the base update because the label's matrix takes in the layout's
    // offsets.
    Refresh();
    RUDOGraphicsProp::Update();
}

// ---------------------------------------------------------------------------
// Reveal and spool

void RUDOTextLabel::Spool(float count) {
    // The limit as a float is 2 to the power of 32, the first value a uint32_t cannot hold, so the
    // cast is reached only in range. A count of 12.7 shows 12 sprites, and a negative one shows
    // none.
    mReveal = count >= 4294967295.0f ? REVEAL_ALL : (count > 0 ? static_cast<uint32_t>(count) : 0);
    mSpoolTime = count;
    Start(nullptr, false);
}

void RUDOTextLabel::OnUpdate(double step) {
    // The float keeps the fraction between steps. At speed 5 and steps of 0.1 it grows by 0.5, so
    // one more sprite shows every second step.
    mSpoolTime += static_cast<float>(mSpeed * step);
    mReveal = mSpoolTime >= 4294967295.0f ? REVEAL_ALL : (mSpoolTime > 0 ? static_cast<uint32_t>(mSpoolTime) : 0);
    // The reveal is passed on at once, so spooling can go on without a new capture of the layout.
    // Relaxed order is enough because no other data is published through this number.
    mRenderReveal.store(mReveal, std::memory_order_relaxed);
}

bool RUDOTextLabel::IsDone() {
    // Without a parent action the spool counts as finished. Otherwise the layout is run anew,
    // dirty or not, so that the sprite count compared below fits the present text.
    if (!RUDOAction::GetParent()) return true;
    Layout();
    return mReveal >= mLayout.GetSpriteCount();
}

// ---------------------------------------------------------------------------
// Drawing

void RUDOTextLabel::CaptureRenderState() {
    // Glyphs left for the hand-over have been placed by its font pass: the
    // layout that skipped them runs again (the update thread waits now), and
    // the label's matrices and bounds, which follow the layout's offsets,
    // are made again from it before they are captured.
    if (mStyleMap.mGlyphsDeferred) {
        Layout();
        ForceUpdate();
    }
    // Layout, reveal and frame fields are copied together with the base's state, so captured
    // drawing reads one matching set while the live members may change.
    RUDOGraphicsProp::CaptureRenderState();
    mRenderLayout.CopyFrom(mLayout);
    mRenderReveal.store(mReveal, std::memory_order_relaxed);
    MakeDrawFields(mRenderFields);
}

void RUDOTextLabel::MakeDrawFields(RUDOTextLabelDrawFields& fields) const {
    fields.mFrame = mSettings.mFrame;
    for (int i = 0; i < 4; ++i) fields.mMargins[i] = mSettings.mMargins[i];
    fields.mLimitWidth = mSettings.mLimitWidth;
    fields.mLimitHeight = mSettings.mLimitHeight;
    fields.mAutoFlip = mAutoFlip;
    fields.mItalic = mItalic;
}

// The result may refer to the caller's own live object, so that object must outlive the use of the
// reference.
const RUDOTextLabelDrawFields& RUDOTextLabel::DrawingFields(RUDOTextLabelDrawFields& live) const {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    if (render && render->UsesCapturedState()) return mRenderFields;
    MakeDrawFields(live);
    return live;
}

const RUDOTextLayoutBuffer& RUDOTextLabel::DrawingLayout(uint32_t& reveal) const {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    // This is the same choice as in DrawingFields, so a draw that calls both takes the layout and
    // the fields from the same side.
    if (render && render->UsesCapturedState()) {
        reveal = mRenderReveal.load(std::memory_order_relaxed);
        return mRenderLayout;
    }
    reveal = mReveal;
    return mLayout;
}

void RUDOTextLabel::DrawBackground() {
    RUDODeck* deck = GetDrawingDeck();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!deck || !gfx) return;
    RUDORenderMgr* render = RUDORenderMgr::Get();
    // Deck indices are kept from 1 upwards, and GetBounds and Draw are given them from 0.
    const uint32_t index = (render && render->UsesCapturedState() ? mRenderIndex : mIndex) - 1u;
    const JBBounds bounds = deck->GetBounds(index);
    if (bounds.mStatus != JBBounds::BOUNDS_OK) return;
    const float w = bounds.mBox.mMax.x - bounds.mBox.mMin.x, h = bounds.mBox.mMax.y - bounds.mBox.mMin.y;
    // Written as negated tests, these also turn away NaN, and they keep the divisions below from
    // dividing by zero.
    if (!(w > 0) || !(h > 0)) return;
    RUDOTextLabelDrawFields live;
    const JBMetaRect<float>& frame = DrawingFields(live).mFrame;
    LoadGfxState();
    JBMatrix4x4 scale;
    scale.Ident();
    // The item is stretched to the frame's size: 64 units wide in a 128 wide frame gives a factor
    // of 2. The minus sign on y turns the item over, since y runs down in text space.
    scale.At(0, 0) = std::fabs(frame.Width()) / w;
    scale.At(1, 1) = -std::fabs(frame.Height()) / h;
    // The base's matrix is named outright to pass by this class's override, so the background does
    // not take part in the automatic flip.
    JBMatrix4x4 world = RUDOGraphicsPropBase::GetWorldDrawingMtx();
    world.Prepend(scale);
    gfx->GetGfxState().SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, world);
    LoadUVTransform();
    deck->Draw(index);
    PopGfxState();
}

void RUDOTextLabel::Draw(int32_t) {
    if (!IsDrawnVisible() || IsDrawnClear()) return;
    // The background goes first to lie beneath the glyphs, and it shows even while the reveal is
    // still 0.
    DrawBackground();
    uint32_t reveal = 0;
    const RUDOTextLayoutBuffer& layout = DrawingLayout(reveal);
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    // This return must stay ahead of LoadGfxState, which is paired with the PopGfxState at the
    // end.
    if (reveal == 0 || !gfx || !materials) return;
    LoadGfxState();
    LoadVertexTransform();
    LoadUVTransform();
    materials->LoadGfxState();
    RUDOGfxState& state = gfx->GetGfxState();
    state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX);
    state.SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    RUDOTextLabelDrawFields live;
    layout.Draw(reveal, DrawingFields(live).mItalic);
    PopGfxState();
}

void RUDOTextLabel::DrawDebug(int32_t subPrimID) {
    if (!IsDrawnVisible()) return;
    RUDOGraphicsProp::DrawDebug(subPrimID);
    RUDODebugLinesMgr* lines = RUDODebugLinesMgr::Get();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!lines || !gfx || !lines->IsVisible() || !lines->SelectStyleSet(GetTypeID())) return;
    uint32_t reveal = 0;
    const RUDOTextLayoutBuffer& layout = DrawingLayout(reveal);
    RUDOGfxState& state = gfx->GetGfxState();
    state.SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, GetWorldDrawingMtx());
    state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX);
    layout.DrawDebug(GetTypeID());
    RUDODraw* draw = RUDODraw::Get();
    // The style set is selected again because the layout has done its own debug drawing in
    // between.
    if (!draw || !draw->Bind() || !lines->SelectStyleSet(GetTypeID())) return;
    auto hasArea = [](const JBMetaRect<float>& r) { return r.Width() != 0 && r.Height() != 0; };
    if (lines->Bind(DEBUG_DRAW_TEXT_LABEL_LAYOUT_BOUNDS) && hasArea(layout.mLayoutBounds))
        draw->DrawRectOutline(layout.mLayoutBounds);
    if (lines->Bind(DEBUG_DRAW_TEXT_LABEL_GLYPH_BOUNDS) && hasArea(layout.mGlyphBounds))
        draw->DrawRectOutline(layout.mGlyphBounds);
    RUDOTextLabelDrawFields live;
    const RUDOTextLabelDrawFields& fields = DrawingFields(live);
    if (!hasArea(fields.mFrame)) return;
    JBMetaRect<float> r = fields.mFrame;
    // The drawing matrix adds the layout offset, so it is taken off the frame here. A frame from 0
    // to 200 with an offset of 100 becomes -100 to 100, and the matrix moves it back.
    r.xMin -= layout.mXOffset;
    r.xMax -= layout.mXOffset;
    r.yMin -= layout.mYOffset;
    r.yMax -= layout.mYOffset;
    // The margins are used in the order xMin side, xMax side, yMin side, yMax side, each measured
    // inwards.
    const float* m = fields.mMargins;
    if (lines->Bind(DEBUG_DRAW_TEXT_LABEL_MARGINS)) {
        draw->DrawLine(r.xMin + m[0], r.yMin, r.xMin + m[0], r.yMax);
        draw->DrawLine(r.xMax - m[1], r.yMin, r.xMax - m[1], r.yMax);
        draw->DrawLine(r.xMin, r.yMin + m[2], r.xMax, r.yMin + m[2]);
        draw->DrawLine(r.xMin, r.yMax - m[3], r.xMax, r.yMax - m[3]);
    }
    if (lines->Bind(DEBUG_DRAW_TEXT_LABEL)) draw->DrawRectOutline(r);
    if (lines->Bind(DEBUG_DRAW_TEXT_LABEL_LIMITS)) {
        if (fields.mLimitHeight) {
            draw->DrawLine(r.xMin, r.yMin, r.xMax, r.yMin);
            draw->DrawLine(r.xMin, r.yMax, r.xMax, r.yMax);
        }
        if (fields.mLimitWidth) {
            draw->DrawLine(r.xMin, r.yMin, r.xMin, r.yMax);
            draw->DrawLine(r.xMax, r.yMin, r.xMax, r.yMax);
        }
    }
}

void RUDOTextLabel::FillClassTable(RUDOLuaState&) {
    // DrawDebug selects this set by the same type id, and the count must cover the styles it
    // binds.
    if (RUDODebugLinesMgr* lines = RUDODebugLinesMgr::Get()) lines->ReserveStyleSet(GetTypeID(), DEBUG_STYLE_COUNT);
}

// ---------------------------------------------------------------------------
// Matrices and bounds

void RUDOTextLabel::BuildLocalToWorldMtx(JBMetaAffine3D<float>& out) {
    RUDOTransform::BuildLocalToWorldMtx(out);
    JBMetaAffine3D<float> local;
    local.Ident();
    local.At(1, 1) = mSettings.mYFlip ? -1.0f : 1.0f;
    local.At(0, 3) = mLayout.mXOffset;
    local.At(1, 3) = mLayout.mYOffset;
    // Prepending makes the flip and offset act on a model point before the node's own transform.
    // With the flip on and an offset of (100, 50), the point (3, 4) goes to (103, 46).
    out.Prepend(local);
}

JBMatrix4x4 RUDOTextLabel::GetWorldDrawingMtx() {
    JBMatrix4x4 m = RUDOGraphicsPropBase::GetWorldDrawingMtx();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOTextLabelDrawFields live;
    const RUDOTextLabelDrawFields& fields = DrawingFields(live);
    if (!fields.mAutoFlip || !gfx) return m;
    const JBMatrix4x4& worldToClip = gfx->GetGfxState().GetMtx(RUDOGfxStateCPUCache::WORLD_TO_CLIP_MTX);
    // This is the clip-space y of the model's y axis. Text runs down its y axis, so upright text
    // gives a negative value and a positive one means it stands on its head in the view now
    // loaded.
    const float clipY = worldToClip.At(1, 0) * m.At(0, 1) + worldToClip.At(1, 1) * m.At(1, 1) +
                        worldToClip.At(1, 2) * m.At(2, 1);
    if (clipY > 0) {
        // A half turn about the centre of the glyph bounds (the frame's
        // centre on a limited axis, which the layout offset puts at 0).
        uint32_t reveal = 0;
        const JBMetaRect<float>& g = DrawingLayout(reveal).mGlyphBounds;
        JBMatrix4x4 flip;
        flip.Ident();
        flip.At(0, 0) = -1.0f;
        flip.At(1, 1) = -1.0f;
        // The turn maps x to xMin + xMax - x: for bounds from 10 to 30, 10 and 30 change places
        // and the centre 20 stays.
        flip.At(0, 3) = fields.mLimitWidth ? 0.0f : g.xMin + g.xMax;
        flip.At(1, 3) = fields.mLimitHeight ? 0.0f : g.yMin + g.yMax;
        m.Prepend(flip);
    }
    return m;
}

JBBounds RUDOTextLabel::GetModelBounds() {
    // A layout whose glyphs wait for the hand-over has no size yet: the
    // label is found by every view there (and laid out again by its
    // capture), rather than by none and never laid out.
    if (mStyleMap.mGlyphsDeferred) return JBBounds(static_cast<uint32_t>(JBBounds::BOUNDS_GLOBAL));
    const bool limits = mSettings.mLimitWidth && mSettings.mLimitHeight;
    if (mLayout.GetSpriteCount() > 0) {
        JBMetaRect<float> r = mLayout.mLayoutBounds;
        // A limited axis reports the full frame, however little of it the text fills; a free axis
        // keeps the extent of the layout.
        if (mSettings.mLimitWidth) {
            r.xMin = mSettings.mFrame.xMin;
            r.xMax = mSettings.mFrame.xMax;
        }
        if (mSettings.mLimitHeight) {
            r.yMin = mSettings.mFrame.yMin;
            r.yMax = mSettings.mFrame.yMax;
        }
        return JBBounds(r);
    }
    // With no sprites, a label limited on both axes still has its frame as bounds.
    if (limits) return JBBounds(mSettings.mFrame);
    return JBBounds();
}
