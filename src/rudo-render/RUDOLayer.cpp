/*
 * Runs a layer as a bracketed render pass: PushPass saves the graphics state and pushes the
 * layer's target, scissor and batch, ClearSurface clears by the clear mode, and PopPass undoes the
 * pushes from what the Pass noted. The settings come through DrawingPassState, either built live
 * from the members or taken from mRenderPass, the copy CaptureRenderTable made. That copy holds
 * its own counts on the frame buffer and batch, so the members can be swapped while a frame still
 * draws with the old ones. The table layer draws its drawables between the clear and the pop.
 */
#include "rudo-render/RUDOLayer.h"

#include "jb-gfx/JBGfx.h"
#include "jb-math/JBColor.h"
#include "rudo-gfx/textures/RUDOFrameBuffer.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialBatch.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-render/RUDOScissorRect.h"
#include "rudo-sim/RUDOColor.h"

RUDOLayer::RUDOLayer() { JB_RTTI_INIT(RUDOLuaObject, RUDODrawable); }

RUDOLayer::~RUDOLayer() {
    // Storing an empty state gives back the counts the last capture took; clearing the members
    // below releases only the members' own references.
    SetRenderPass(RUDOLayerPassState());
    mClearColorNode.Set(this, nullptr);
    mFrameBuffer.Set(this, nullptr);
    mMaterialBatch.Set(this, nullptr);
    mScissorRect.Set(this, nullptr);
}

void RUDOLayer::MakePassState(RUDOLayerPassState& state) const {
    state.mEnabled = mEnabled;
    state.mFrameBuffer = mFrameBuffer.Get();
    state.mMaterialBatch = mMaterialBatch.Get();
    RUDOScissorRect* scissor = mScissorRect.Get();
    state.mHasScissor = scissor != nullptr;
    if (scissor) state.mScissor = scissor->GetRect();
    state.mClearFlags = mClearFlags;
    state.mClearMode = mClearMode;
    // A colour node wins over the packed colour. It is resolved here, so a captured pass holds a
    // plain value and does not read the node while drawing.
    if (RUDOColor* node = mClearColorNode.Get()) state.mClearColor = node->GetFinalColor();
    else state.mClearColor.SetRGBA(mClearColor);
}

void RUDOLayer::SetRenderPass(const RUDOLayerPassState& state) {
    // The new ones first: a buffer or batch kept from the last capture
    // keeps its count.
    if (state.mFrameBuffer) state.mFrameBuffer->Retain();
    // A batch kept alive only by the capture, with a count of 1, goes 1, 2, 1 when captured again;
    // releasing first would take it to 0.
    if (state.mMaterialBatch) state.mMaterialBatch->Retain();
    if (mRenderPass.mFrameBuffer) mRenderPass.mFrameBuffer->Release();
    if (mRenderPass.mMaterialBatch) mRenderPass.mMaterialBatch->Release();
    mRenderPass = state;
}

void RUDOLayer::CaptureRenderTable() {
    // The last frame's clear-once count goes on from where the frame left
    // it, unless a script set a mode since the last capture.
    if (mClearMode == mCapturedClearMode) mClearMode = mRenderPass.mClearMode;
    RUDOLayerPassState state;
    MakePassState(state);
    // Lets the next capture tell a script's change from the frame's countdown. If 5 was captured
    // and the frame counted to 4, the layer still holds 5 and takes over the 4; had a script set
    // 3, it differs from 5 and stays.
    mCapturedClearMode = state.mClearMode;
    if (state.mMaterialBatch) state.mDrawnBatch = state.mMaterialBatch->CaptureDrawnCopy();
    SetRenderPass(state);
}

const RUDOLayerPassState& RUDOLayer::DrawingPassState(RUDOLayerPassState& live) const {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    // The result may refer to `live`, so the caller's `live` must outlast it. The captured branch
    // leaves `live` unfilled.
    if (render && render->UsesCapturedState()) return mRenderPass;
    MakePassState(live);
    return live;
}

bool RUDOLayer::IsDrawnEnabled() const {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    return render && render->UsesCapturedState() ? mRenderPass.mEnabled : mEnabled;
}

void RUDOLayer::PushPass(Pass& pass) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return;
    RUDOLayerPassState live;
    const RUDOLayerPassState& layer = DrawingPassState(live);
    RUDOGfxState& state = gfx->GetGfxState();
    // A frame starts with no view rectangle set (an empty one), and the
    // device then draws to the whole target: the pass saves that as the
    // target's full rectangle, so its restore gives the whole target again
    // rather than an empty view.
    const JBMetaRect<float>& view = state.GetPending().mViewRect;
    // Must come before PushState, so that the saved frame already holds the full rectangle: an
    // empty view on a 1280 by 720 target is saved as 0, 0, 1280, 720.
    if (view.xMin == view.xMax || view.yMin == view.yMax) {
        JBMetaRect<float> whole;
        whole.Init(0.0f, 0.0f, float(state.GetBufferWidth()), float(state.GetBufferHeight()));
        state.SetViewRect(whole);
    }
    // Taken before PushState, so the pops remove this pass's own frame too. With a depth of 2 the
    // push makes 3; if a script leaves another, 4, PopPass pops twice.
    pass.stateDepth = state.GetFrameCount();
    pass.vertexTransform = state.GetVertexTransformMtx();
    pass.uvTransform = state.GetUVTransformMtx();
    state.PushState();
    pass.stateSaved = true;
    pass.frameBuffer = layer.mFrameBuffer;
    if (pass.frameBuffer) state.PushFrameBuffer(pass.frameBuffer);
    // Either branch pushes one scissor entry, which is why PopPass pops one without a test.
    if (layer.mHasScissor)
        state.PushScissorRect(layer.mScissor);
    else
        state.PushCurrentScissorRect();
    pass.batch = layer.mMaterialBatch;
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    // `pass.batch` stays set only if a batch was really pushed, since PopPass takes it as the sign
    // that there is one to pop.
    if (pass.batch && materials)
        materials->PushBatch(layer.mDrawnBatch ? layer.mDrawnBatch : pass.batch, 0);
    else
        pass.batch = nullptr;
}

void RUDOLayer::PopPass(Pass& pass) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return;
    RUDOGfxState& state = gfx->GetGfxState();
    // Pops run in the reverse order of the pushes and test the Pass, not the layer, whose members
    // may have changed since.
    if (pass.batch)
        if (RUDOMaterialMgr* materials = RUDOMaterialMgr::Get()) materials->Pop();
    state.PopScissorRect();
    if (pass.frameBuffer) state.PopFrameBuffer();
    if (!pass.stateSaved) return;
    // Down to the frame this pass saved, also past frames a script pushed
    // inside the pass and left there; nothing when a script popped it.
    while (state.GetFrameCount() > pass.stateDepth) state.PopState();
    state.SetVertexTransformMtx(pass.vertexTransform);
    state.SetUVTransformMtx(pass.uvTransform);
}

void RUDOLayer::SetClearColorNode(RUDOColor* node) {
    if (!node) return SetClearColor(nullptr);
    if (mClearColorNode.Get() != node) mClearColorNode.Set(this, node);
    mClearFlags |= JBGFX_CLEAR_COLOR;
}

void RUDOLayer::SetClearColor(const JBColorVec* color) {
    mClearFlags &= ~static_cast<uint32_t>(JBGFX_CLEAR_COLOR);
    // The node has to go even when a fixed colour follows, because MakePassState would prefer it.
    mClearColorNode.Set(this, nullptr);
    if (!color) return;
    mClearColor = JBColor::PackRGBA(color->mR, color->mG, color->mB, color->mA);
    mClearFlags |= JBGFX_CLEAR_COLOR;
}

void RUDOLayer::ClearSurface(RUDOFrameBuffer* frameBuffer) {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    const bool captured = render && render->UsesCapturedState();
    // The count-down of a clear-once mode: on the frame's copy in the
    // two-thread loop (handed on at the next capture).
    uint32_t& counted = captured ? mRenderPass.mClearMode : mClearMode;
    // Starting from CLEAR_ONCE_TRIPLE, successive calls see 5, 4, 3 and clear, leaving 4, 3, 0;
    // the fourth sees 0 and returns.
    uint32_t mode = counted;
    if (mode == CLEAR_NEVER) return;
    if (mode == CLEAR_ONCE_TRIPLE || mode == CLEAR_ONCE_DOUBLE)
        counted = mode - 1;
    else if (mode == CLEAR_ONCE)
        counted = CLEAR_NEVER;
    // With no frame buffer there is no flag to ask, so this mode then clears on each call.
    if (mode == CLEAR_ON_BUFFER_FLAG && frameBuffer && !frameBuffer->GetNeedsClear()) return;
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return;
    RUDOGfxState& state = gfx->GetGfxState();
    RUDOLayerPassState live;
    const RUDOLayerPassState& layer = DrawingPassState(live);
    if (layer.mClearFlags & JBGFX_CLEAR_COLOR) state.mState.mClearColor = layer.mClearColor;
    state.mState.mClearFlags = layer.mClearFlags;
    state.ClearSurface();
    // Reset after a clear in whichever mode, so a later pass on the same buffer in
    // CLEAR_ON_BUFFER_FLAG mode keeps the contents until the flag is set again.
    if (frameBuffer) frameBuffer->SetNeedsClear(false);
}

void RUDOLayer::Draw(int32_t) {
    if (!IsDrawnEnabled()) return;
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx || !RUDODrawableWalk::CanDraw("layer draw")) return;
    Pass pass;
    PushPass(pass);
    gfx->GetGfxState().ClearScissorRect();
    ClearSurface(pass.frameBuffer);
    PopPass(pass);
}

RUDOTableLayer::RUDOTableLayer() { JB_RTTI_INIT(RUDOLayer); }

RUDOTableLayer::~RUDOTableLayer() {
    mDrawables.Reset();
    mRenderTable.Clear();
}

void RUDOTableLayer::CaptureRenderTable() {
    RUDOLayer::CaptureRenderTable();
    // Emptied even when the layer is disabled, so no drawables from an earlier capture linger.
    mDrawables.Reset();
    if (mEnabled) RUDODrawableWalk::CollectRenderTableRef(mDrawables, mRenderTable);
}

void RUDOTableLayer::Draw(int32_t) {
    if (!IsDrawnEnabled()) return;
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx || !RUDODrawableWalk::CanDraw("layer draw")) return;
    Pass pass;
    PushPass(pass);
    gfx->GetGfxState().ClearScissorRect();
    ClearSurface(pass.frameBuffer);
    RUDORenderMgr* render = RUDORenderMgr::Get();
    // Under captured state only the collected stack is walked, leaving mRenderTable free to change
    // on the update thread.
    if (render && render->UsesCapturedState())
        RUDODrawableWalk::DrawCollected(mDrawables, false);
    else
        RUDODrawableWalk::DrawRenderTableRef(mRenderTable, false);
    PopPass(pass);
}
