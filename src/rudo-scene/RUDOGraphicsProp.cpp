/*
 * Draws the prop's single deck item from captured or live state, while bounds and hit tests read
 * the live deck and index.
 */
#include "rudo-scene/RUDOGraphicsProp.h"

#include "rudo-gfx/frame/RUDORenderMgr.h"

void RUDOGraphicsProp::Draw(int32_t) {
    RUDODeck* deck = GetDrawingDeck();
    if (!IsDrawnVisible() || !deck) return;
    LoadGfxState();
    LoadVertexTransform();
    LoadUVTransform();
    RUDORenderMgr* render = RUDORenderMgr::Get();
    uint32_t index = render && render->UsesCapturedState() ? mRenderIndex : mIndex;
    deck->Draw(index - 1u);
    PopGfxState();
}

JBBounds RUDOGraphicsProp::GetModelBounds() {
    RUDODeck* deck = GetDeck();
    return deck ? deck->GetBounds(mIndex - 1u) : JBBounds();
}

bool RUDOGraphicsProp::Inside(const JBMetaVec3D<float>& point, float pad) {
    JBMetaVec3D<float> p = point;
    GetWorldToLocalMtx().Transform(p);
    if (!InsideBounds(p, pad)) return false;
    RUDODeck* deck = GetDeck();
    // The pad widens only the bounds test above; a finer test passes the deck 0 and the local x
    // and y, leaving z out.
    if (!deck || mHitGranularity == HIT_TEST_COARSE) return true;
    return deck->Inside(mIndex - 1u, JBMetaVec2D<float>{p.x, p.y}, mHitGranularity, 0.0f);
}
