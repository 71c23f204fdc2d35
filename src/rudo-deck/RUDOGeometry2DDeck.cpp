/*
 * Keeps an array of owned primitives and draws one per call through the immediate shape drawer. An
 * index wraps by the item count, and a null entry is an empty item that every path has to accept.
 * Draw tints the shared pen with the item's colour, lets the primitive emit its shape, then puts
 * the pen back. For the drawn copy the primitives are cloned, so each deck frees only its own.
 */
#include "rudo-deck/RUDOGeometry2DDeck.h"

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-render/RUDODraw.h"

namespace {
constexpr uint32_t kGeometryCircleSteps = 32;
}  // namespace

// --- primitives ----------------------------------------------------------------

JBBounds RUDOGeometry2DDeckPrimCircle::GetBounds() const {
    JBBounds bounds;
    JBBox box;
    box.mMin.Init(mX - mRadius, mY - mRadius, 0.0f);
    box.mMax.Init(mX + mRadius, mY + mRadius, 0.0f);
    bounds.Init(box);
    return bounds;
}

void RUDOGeometry2DDeckPrimCircle::Draw(RUDODrawShapeImmediate& draw) const {
    if (mFilled) {
        draw.DrawEllipseFill(mX, mY, mRadius, mRadius, kGeometryCircleSteps);
        return;
    }
    // Only outlines use the pen width, so the filled path returns before setting it.
    if (RUDOGfxMgr* gfx = RUDOGfxMgr::Get()) gfx->GetGfxState().SetPenWidth(mPenWidth);
    draw.DrawEllipseOutline(mX, mY, mRadius, mRadius, kGeometryCircleSteps);
}

bool RUDOGeometry2DDeckPrimCircle::Contains(const JBMetaVec2D<float>& p) const {
    const float dx = mX - p.x, dy = mY - p.y;
    // Compares squares to avoid a root; the edge counts as inside: an offset of (3, 4) with radius
    // 5 gives 25 <= 25.
    return dx * dx + dy * dy <= mRadius * mRadius;
}

JBBounds RUDOGeometry2DDeckPrimRect::GetBounds() const {
    JBBounds bounds;
    bounds.Init(mRect);
    return bounds;
}

void RUDOGeometry2DDeckPrimRect::Draw(RUDODrawShapeImmediate& draw) const {
    if (mFilled) {
        draw.DrawRectFill(mRect.xMin, mRect.yMin, mRect.xMax, mRect.yMax);
        return;
    }
    if (RUDOGfxMgr* gfx = RUDOGfxMgr::Get()) gfx->GetGfxState().SetPenWidth(mPenWidth);
    draw.DrawRectOutline(mRect.xMin, mRect.yMin, mRect.xMax, mRect.yMax);
}

// --- the deck ------------------------------------------------------------------

RUDOGeometry2DDeck::RUDOGeometry2DDeck() {
    JB_RTTI_INIT(RUDODeck);
    mRect.Init(0.0f, 0.0f, 0.0f, 0.0f);
}

RUDOGeometry2DDeck::~RUDOGeometry2DDeck() { FreeItems(); }

// Leaves the array at its size with null entries, so a later pass or a failed resize finds no
// dangling pointers.
void RUDOGeometry2DDeck::FreeItems() {
    for (uint64_t i = 0; i < mItems.Size(); ++i) {
        delete mItems[i];
        mItems[i] = nullptr;
    }
}

bool RUDOGeometry2DDeck::Reserve(uint64_t count) {
    MarkItemsChanged();
    // The array holds raw pointers, so the primitives must be deleted before a resize can drop
    // their entries.
    FreeItems();
    if (mItems.Resize(count) != JB_LEAN_OK) return false;
    for (uint64_t i = 0; i < mItems.Size(); ++i) mItems[i] = nullptr;
    return true;
}

// Takes ownership of the primitive in either case; the caller must not use it after an index
// outside the items.
void RUDOGeometry2DDeck::SetItem(uint64_t index, RUDOGeometry2DDeckPrim* prim) {
    if (index >= mItems.Size()) {
        delete prim;
        return;
    }
    delete mItems[index];
    mItems[index] = prim;
    MarkItemsChanged();
}

void RUDOGeometry2DDeck::CopyDrawnItems(RUDODeck& copy, bool changed) {
    RUDOGeometry2DDeck& to = static_cast<RUDOGeometry2DDeck&>(copy);
    // Copied at every hand-over because the script's setRect writes the rect without marking the
    // deck changed.
    to.mRect = mRect;
    if (!changed) return;
    to.Reserve(mItems.Size());
    // The second bound covers a copy whose Reserve failed and holds fewer entries.
    for (uint64_t i = 0; i < mItems.Size() && i < to.mItems.Size(); ++i)
        to.mItems[i] = mItems[i] ? mItems[i]->Clone() : nullptr;
}

JBBounds RUDOGeometry2DDeck::GetBounds() {
    JBBounds bounds;
    bounds.Init(mRect);
    return bounds;
}

JBBounds RUDOGeometry2DDeck::GetBounds(uint32_t index) {
    const uint64_t count = mItems.Size();
    // The count test also keeps the remainder from dividing by zero; with 3 items, index 5 gives
    // entry 2.
    const RUDOGeometry2DDeckPrim* prim = count ? mItems[index % count] : nullptr;
    return prim ? prim->GetBounds() : JBBounds();
}

void RUDOGeometry2DDeck::Draw(uint32_t index) {
    const uint64_t count = mItems.Size();
    if (count == 0) return;
    RUDODraw* draw = RUDODraw::Get();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    if (!draw || !gfx || !materials || !draw->Bind()) return;
    const RUDOGeometry2DDeckPrim* prim = mItems[index % count];
    if (!prim) return;
    materials->SetShaderById(RUDOShaderMgr::LINE_SHADER);
    materials->LoadGfxState();
    RUDOGfxState& state = gfx->GetGfxState();
    // Saved by value, since the pen is overwritten below; without the restore, tints would
    // multiply from item to item: two items of red 0.5 would leave the second at 0.25.
    const JBColorVec saved = state.mState.mPenColor;
    JBColorVec pen;
    pen.Set(saved.mR * prim->mColor.mR, saved.mG * prim->mColor.mG, saved.mB * prim->mColor.mB,
            saved.mA * prim->mColor.mA);
    state.SetPenColorVec(pen);
    prim->Draw(*draw);
    state.SetPenColorVec(saved);
}
