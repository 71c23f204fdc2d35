// Debug line styles: the sets per class key, the current set, and loading a
// shown style's pen into a shape.
#include "rudo-render/RUDODebugLinesMgr.h"

#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-render/RUDODraw.h"

RUDODebugLinesMgr::RUDODebugLinesMgr() { JB_RTTI_INIT(RUDOLuaObject); }

RUDODebugLineStyleSet* RUDODebugLinesMgr::GetStyleSet(uint32_t classKey) const {
    auto found = mSets.find(classKey);
    return found == mSets.end() ? nullptr : found->second.get();
}

void RUDODebugLinesMgr::ReserveStyleSet(uint32_t classKey, uint32_t count) {
    std::unique_ptr<RUDODebugLineStyleSet>& slot = mSets[classKey];
    if (!slot) slot.reset(new RUDODebugLineStyleSet());
    // A failed allocation keeps the old styles.
    slot->styles.Resize(count);
    mCurrent = slot.get();
}

bool RUDODebugLinesMgr::DrawsCaptured() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    return render && render->UsesCapturedState();
}

// Each reader tests the flag first and reads only its own side: the frame
// draws the hand-over's copies, never a style a script writes meanwhile.
// The two switches are atomic besides: once inlined, an optimiser may load
// both sides of such a choice before the branch.
const JBLeanArray<RUDODebugLineStyle>& RUDODebugLinesMgr::DrawnStyles(const RUDODebugLineStyleSet& set) const {
    if (DrawsCaptured()) return set.renderStyles;
    return set.styles;
}

bool RUDODebugLinesMgr::DrawnEnabled(const RUDODebugLineStyleSet& set) const {
    if (DrawsCaptured()) return set.renderEnabled;
    return set.enabled.load(std::memory_order_relaxed);
}

bool RUDODebugLinesMgr::IsVisible() const {
    if (DrawsCaptured()) return mRenderShow;
    return mShow.load(std::memory_order_relaxed);
}

void RUDODebugLinesMgr::CaptureRenderState() {
    mRenderShow = mShow.load(std::memory_order_relaxed);
    for (auto& entry : mSets) {
        RUDODebugLineStyleSet& set = *entry.second;
        set.renderEnabled = set.enabled.load(std::memory_order_relaxed);
        // A failed allocation leaves the copy without styles: none shown.
        if (set.renderStyles.Resize(set.styles.size) != JB_LEAN_OK) continue;
        for (uint64_t i = 0; i < set.styles.size; ++i) set.renderStyles.data[i] = set.styles.data[i];
    }
}

bool RUDODebugLinesMgr::SelectStyleSet(uint32_t classKey) {
    mCurrent = GetStyleSet(classKey);
    return mCurrent && DrawnEnabled(*mCurrent);
}

bool RUDODebugLinesMgr::IsStyleVisible(uint32_t index) const {
    if (!IsVisible() || !mCurrent) return false;
    const JBLeanArray<RUDODebugLineStyle>& styles = DrawnStyles(*mCurrent);
    return index < styles.size && styles.data[index].state == RUDODebugLineStyle::SHOWN;
}

namespace {
bool AnyShown(const JBLeanArray<RUDODebugLineStyle>& styles) {
    for (uint64_t i = 0; i < styles.size; ++i)
        if (styles.data[i].state == RUDODebugLineStyle::SHOWN) return true;
    return false;
}
}  // namespace

bool RUDODebugLinesMgr::AnyStyleShown() const {
    if (DrawsCaptured()) {
        if (!mRenderShow) return false;
        for (const auto& entry : mSets)
            if (entry.second->renderEnabled && AnyShown(entry.second->renderStyles)) return true;
        return false;
    }
    if (!mShow.load(std::memory_order_relaxed)) return false;
    for (const auto& entry : mSets)
        if (entry.second->enabled.load(std::memory_order_relaxed) && AnyShown(entry.second->styles)) return true;
    return false;
}

bool RUDODebugLinesMgr::Bind(uint32_t index) {
    RUDODraw* draw = RUDODraw::Get();
    return draw && Bind(index, *draw);
}

bool RUDODebugLinesMgr::Bind(uint32_t index, RUDOAbstractDrawShape& shape) {
    if (!IsStyleVisible(index)) return false;
    const RUDODebugLineStyle& style = DrawnStyles(*mCurrent).data[index];
    shape.SetPenColor(style.color);
    shape.SetPenWidth(style.width);
    return true;
}

// Looks the set up without making it current: a script may set a style
// while the render thread is between SelectStyleSet and Bind for another
// class, and that class must keep drawing with its own set.
void RUDODebugLinesMgr::SetStyle(uint32_t styleId, float width, uint32_t color) {
    RUDODebugLineStyleSet* set = GetStyleSet(styleId / 65536u);
    const uint32_t index = styleId % 65536u;
    if (!set || index >= set->styles.size) return;
    RUDODebugLineStyle& style = set->styles.data[index];
    style.state = width > 0.0f ? RUDODebugLineStyle::SHOWN : RUDODebugLineStyle::HIDDEN;
    style.width = width;
    style.color = color;
}

void RUDODebugLinesMgr::EnableStyleSet(uint32_t classKey, bool enabled) {
    if (RUDODebugLineStyleSet* set = GetStyleSet(classKey)) set->enabled.store(enabled, std::memory_order_relaxed);
}
