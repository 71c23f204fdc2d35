#include "rudo-scene/RUDOGraphicsPropBase.h"

#include <cmath>

#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-render/RUDOScissorRect.h"
#include "rudo-scene/RUDOPartition.h"
#include "rudo-scene/RUDOPartitionResult.h"

RUDOGraphicsPropRenderState::RUDOGraphicsPropRenderState() {
    mLocalToWorldMtx.Ident();
    mWorldToLocalMtx.Ident();
    mColor.SetWhite();
}

RUDOGraphicsPropBase::RUDOGraphicsPropBase() {
    JB_RTTI_INIT(RUDOPartitionHull, RUDOColor, RUDODrawable, RUDOMaterialBatchHolder);
}

const RUDOGraphicsPropRenderState& RUDOGraphicsPropBase::DefaultRenderRecord() {
    static const RUDOGraphicsPropRenderState made;
    return made;
}

RUDOGraphicsPropRenderState& RUDOGraphicsPropBase::AffirmRenderRecord() {
    if (!mRenderRecord) mRenderRecord = std::make_unique<RUDOGraphicsPropRenderState>();
    return *mRenderRecord;
}

RUDOGraphicsPropBase::~RUDOGraphicsPropBase() {
    if (mLinks) {
        mLinks->mUVTransform.Set(this, nullptr);
        mLinks->mScissorRect.Set(this, nullptr);
    }
    EmptyRenderStateCache();
}

// --- visibility, links and members --------------------------------------------------------

void RUDOGraphicsPropBase::SetVisible(bool visible) {
    if (visible) mPropFlags |= FLAGS_LOCAL_VISIBLE;
    else mPropFlags &= ~static_cast<uint32_t>(FLAGS_LOCAL_VISIBLE);
    ScheduleUpdate();
}

void RUDOGraphicsPropBase::SetParent(RUDONode* parent) {
    SetAttrLink(RUDOColor::Attr(RUDOColor::INHERIT_COLOR), parent, RUDOColor::Attr(RUDOColor::COLOR_TRAIT));
    SetAttrLink(RUDOTransformBase::AttrInheritTransform(), parent, RUDOTransformBase::AttrTransformTrait());
    SetAttrLink(Attr(INHERIT_VISIBLE), parent, Attr(ATTR_VISIBLE));
}

void RUDOGraphicsPropBase::SetUVTransform(RUDOTransformBase* transform) {
    RUDOTransformBase* old = GetUVTransform();
    if (transform == old) return;
    if (old) ClearNodeLink(old);
    if (!mLinks) mLinks = std::make_unique<Links>();
    mLinks->mUVTransform.Set(this, transform);
    if (transform) SetNodeLink(transform);
    ScheduleUpdate();
}

void RUDOGraphicsPropBase::SetScissorRect(RUDOScissorRect* rect) {
    if (!rect && !mLinks) return;
    if (!mLinks) mLinks = std::make_unique<Links>();
    mLinks->mScissorRect.Set(this, rect);
}

void RUDOGraphicsPropBase::SetQueryMaskOf(uint32_t mask) {
    mUserQueryMask = mask;
    mQueryMask = mask;
}

// --- attributes ---------------------------------------------------------------------------

bool RUDOGraphicsPropBase::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    if (RUDOAttribute::IsOwnedBy(attrID, GetTypeID())) {
        switch (RUDOAttribute::GetIndex(attrID)) {
            case ATTR_SCISSOR_RECT:
                if (op == RUDOAttribute::GET) attr.SetPointer(GetScissorRect(), RUDOScissorRect::GetTypeID());
                if (op == RUDOAttribute::SET && attr.mKind == RUDOAttribute::KIND_POINTER &&
                    attr.mPointerType == RUDOScissorRect::GetTypeID())
                    SetScissorRect(static_cast<RUDOScissorRect*>(attr.PointerValue()));
                attr.mFlags = RUDOAttribute::ATTR_READ_WRITE;
                return true;
            case ATTR_LOCAL_VISIBLE: {
                float x = (mPropFlags & FLAGS_LOCAL_VISIBLE) ? 1.0f : 0.0f;
                if (op == RUDOAttribute::SET) {
                    if (attr.mKind == RUDOAttribute::KIND_FLOAT) x = attr.FloatAt(0);
                    else if (attr.mKind == RUDOAttribute::KIND_INT) x = static_cast<float>(attr.IntValue());
                } else if (op == RUDOAttribute::GET) {
                    attr.SetFloat(x);
                }
                attr.mFlags = RUDOAttribute::ATTR_READ_WRITE;
                // A NaN counts as not 0.
                if (x != 0.0f) mPropFlags |= FLAGS_LOCAL_VISIBLE;
                else mPropFlags &= ~static_cast<uint32_t>(FLAGS_LOCAL_VISIBLE);
                ScheduleUpdate();
                return true;
            }
            case ATTR_VISIBLE:
                if (op == RUDOAttribute::GET) attr.SetFloat(IsVisible() ? 1.0f : 0.0f);
                attr.mFlags = RUDOAttribute::ATTR_READ;
                return true;
            default: break;
        }
    }
    if (RUDOColor::ApplyAttrOp(attrID, attr, op)) return true;
    return RUDOPartitionHull::ApplyAttrOp(attrID, attr, op);
}

// --- update and capture -------------------------------------------------------------------

void RUDOGraphicsPropBase::Update() {
    RUDOColor::Update();
    RUDOTransform::Update();
    UpdateWorldBounds();
    bool visible = (mPropFlags & FLAGS_LOCAL_VISIBLE) != 0;
    RUDOAttribute attr;
    attr.Clear();
    if (GetLinkedValue(Attr(INHERIT_VISIBLE), attr)) {
        if ((attr.mKind == RUDOAttribute::KIND_FLOAT && attr.FloatAt(0) == 0.0f) ||
            (attr.mKind == RUDOAttribute::KIND_INT && attr.IntValue() == 0))
            visible = false;
    }
    if (visible) mPropFlags |= FLAGS_VISIBLE;
    else mPropFlags &= ~static_cast<uint32_t>(FLAGS_VISIBLE);
    // Captured when the render group's update runs at the hand-over; an
    // update pulled on the update thread meanwhile (a dependent in another
    // group, forceUpdate) leaves the frame's record alone: the hand-over's
    // own capture of what the frame draws takes it next time.
    RUDORenderMgr* render = RUDORenderMgr::Get();
    if (render && render->IsAsync() && render->mRenderState.load() == RUDORenderMgr::STATE_SYNCING &&
        IsInRenderGroup() && visible)
        CaptureRenderState();
}

void RUDOGraphicsPropBase::PrefetchUpdateFields() const {
    RUDOTransform::PrefetchUpdateFields();
    // The colour, the hull (bounds, cell, flags) and the visibility flags.
    const RUDOPartitionHull* hull = this;
    __builtin_prefetch(hull);
    __builtin_prefetch(&hull->mWorldBounds);
    __builtin_prefetch(reinterpret_cast<const char*>(&hull->mHitGranularity + 1) - 1);
    __builtin_prefetch(&static_cast<const RUDOColor*>(this)->mColor);
    __builtin_prefetch(&mPropFlags);
}

void RUDOGraphicsPropBase::CaptureRenderState() {
    RUDOGraphicsPropRenderState& record = AffirmRenderRecord();
    record.mVisible = IsVisible();
    record.mColor = GetFinalColor();
    record.mClear = IsClear();
    record.mLocalToWorldMtx = GetLocalToWorldMtx();
    // (Not made for the capture: only grid props and the like draw by it.)
    CopyWorldToLocalMtx(record.mWorldToLocalMtx);
    record.mHasScissorRect = GetScissorRect() != nullptr;
    record.mScissor.Take(GetScissorRect());
    RUDOMaterialBatchBase* batch = GetMaterialBatch();
    if (!batch) batch = GetParentMaterialBatch();
    record.mBatch.Set(batch);
    record.mDrawnBatch = batch ? batch->CaptureDrawnCopy() : nullptr;
    mQueryMask = IsVisible() ? mUserQueryMask : 0;
    CaptureDebugState();
}

void RUDOGraphicsPropBase::CaptureDebugState() {
    // The bounds and cells change with the prop's node update and the
    // partition's edits (a label's layout among them) on the update thread;
    RUDODebugLinesMgr* lines = RUDODebugLinesMgr::Get();
    // most frames show no lines, and most props never do: their record
    // stays unmade.
    if (!lines || !lines->IsVisible()) {
        if (mRenderRecord && mRenderRecord->mDebug) mRenderRecord->mDebug->mWorldBounds = JBBounds();
        return;
    }
    std::unique_ptr<RUDOGraphicsPropDebugRecord>& debug = AffirmRenderRecord().mDebug;
    if (!debug) debug = std::make_unique<RUDOGraphicsPropDebugRecord>();
    debug->mWorldBounds = mWorldBounds;
    debug->mModelBounds = GetBounds();
    debug->mHasCells = GetCellRect(&debug->mCell, &debug->mPaddedCell);
}

void RUDOGraphicsPropBase::CaptureRenderTable() {
    // A hidden prop keeps its last record but draws nothing; the capture
    // itself is for the props shown, as the render group's update has it.
    // Its debug lines still show where it is.
    if (IsVisible()) {
        CaptureRenderState();
    } else {
        AffirmRenderRecord().mVisible = false;
        CaptureDebugState();
    }
}

bool RUDOGraphicsPropBase::IsDrawnVisible() const {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    if (render && render->UsesCapturedState()) return RenderRecord().mVisible;
    return IsVisible();
}

bool RUDOGraphicsPropBase::IsDrawnClear() const {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    if (render && render->UsesCapturedState()) return RenderRecord().mClear;
    return IsClear();
}

const JBMetaAffine3D<float>& RUDOGraphicsPropBase::GetDrawingLocalToWorldMtx() const {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    if (render && render->UsesCapturedState()) return RenderRecord().mLocalToWorldMtx;
    return GetLocalToWorldMtx();
}

// --- partition ----------------------------------------------------------------------------

void RUDOGraphicsPropBase::AddToSortBuffer(RUDOPartitionResultBuffer& buffer, uint32_t key) {
    buffer.PushResult(this, key, 0xFFFFFFFFu, mPriority, GetWorldLoc(), mWorldBounds.mBox);
}

uint32_t RUDOGraphicsPropBase::AffirmInterfaceMask(RUDOPartition& partition) {
    return partition.AffirmInterfaceMask(GetTypeID());
}

// --- drawing ------------------------------------------------------------------------------

RUDOGraphicsPropBase::RenderStates* RUDOGraphicsPropBase::FindRenderStates(uint32_t key) {
    if (mHasFirstStates && mFirstStatesKey == key) return &mFirstStates;
    if (!mMoreStates) return nullptr;
    auto it = mMoreStates->find(key);
    return it == mMoreStates->end() ? nullptr : &it->second;
}

RUDOGraphicsPropBase::RenderStates& RUDOGraphicsPropBase::AddRenderStates(uint32_t key, RenderStates states) {
    if (!mHasFirstStates) {
        mHasFirstStates = true;
        mFirstStatesKey = key;
        mFirstStates = std::move(states);
        return mFirstStates;
    }
    if (!mMoreStates) mMoreStates = std::make_unique<std::map<uint32_t, RenderStates>>();
    return mMoreStates->emplace(key, std::move(states)).first->second;
}

void RUDOGraphicsPropBase::EmptyRenderStateCache() {
    if (!mHasFirstStates && (!mMoreStates || mMoreStates->empty())) return;
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    JBGfx* api = gfx ? gfx->GetActiveGfx() : nullptr;
    if (!api) return;  // the entries go with the prop, without deletes
    // Queued, not deleted here: a prop may go on the update thread (the
    // collector) while the render thread draws; native objects are deleted
    // on the render thread only, at the next resource update. In key order,
    // the first entry among the others.
    RUDOGfxResourceClerk& clerk = gfx->GetResourceClerk();
    auto push = [&clerk](RenderStates& states) { clerk.PushHandleForDeletion(states); };
    bool firstDone = !mHasFirstStates;
    if (mMoreStates) {
        for (auto& entry : *mMoreStates) {
            if (!firstDone && mFirstStatesKey < entry.first) {
                push(mFirstStates);
                firstDone = true;
            }
            push(entry.second);
        }
        mMoreStates.reset();
    }
    if (!firstDone) push(mFirstStates);
    mHasFirstStates = false;
    mFirstStates = RenderStates();
}

void RUDOGraphicsPropBase::LoadGfxState() {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return;
    RUDOGfxState& state = gfx->GetGfxState();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    uint32_t key = materials ? materials->GetSwitchMask() : 0xFFFFFFFFu;
    // (A plain load first: nearly every draw finds no request.)
    if (mRenderStateDirty.load(std::memory_order_relaxed) && mRenderStateDirty.exchange(false)) {
        EmptyRenderStateCache();
    }
    // Nearly every draw finds the first entry, kept in the prop.
    RenderStates* found = FindRenderStates(key);
    if (!found) {
        if (JBGfx* api = gfx->GetActiveGfx()) {
            JBGfxStateDesc desc;
            found = &AddRenderStates(key, api->CreateDrawState(desc));
        }
    }
    // A cache emptied without an interface keeps its entries, and the
    // entry's handle still names the entry's state.
    if (found && *found) state.SetDrawStateHandle(*found);
    RUDORenderMgr* render = RUDORenderMgr::Get();
    const bool captured = render && render->UsesCapturedState();
    state.SetPenColorVec(captured ? RenderRecord().mColor : GetFinalColor());
    if (materials) {
        // Under the captured-state rule the live batch is the update
        // thread's (a script may set it meanwhile): not read at all.
        RUDOMaterialBatchBase* batch = captured ? RenderRecord().mDrawnBatch : GetMaterialBatch();
        if (!captured && !batch) batch = GetParentMaterialBatch();
        materials->PushBatch(batch, 0);
    }
    if (captured) {
        if (RenderRecord().mScissor.IsSet())
            state.SetScissorRect(RenderRecord().mScissor.GetScissorRect(state.GetWorldToWndMtx()));
        else state.ClearScissorRect();
    } else if (RUDOScissorRect* scissor = GetScissorRect()) {
        state.SetScissorRect(scissor->GetScissorRect(state.GetWorldToWndMtx()));
    } else {
        state.ClearScissorRect();
    }
}

void RUDOGraphicsPropBase::PrefetchOwnFields() const {
    // This class's table pointer (near the most derived object's start in
    // the usual layout: the deck prop's fields) and its drawing fields, all
    // at its start; reaching the shared bases would read the table pointer
    // already.
    __builtin_prefetch(this);
    __builtin_prefetch(reinterpret_cast<const char*>(&mLinks + 1) - 1);
}

void RUDOGraphicsPropBase::PrefetchLinkedFields() const {
    const char* matrix = reinterpret_cast<const char*>(&GetLocalToWorldMtx());
    __builtin_prefetch(matrix);
    __builtin_prefetch(matrix + sizeof(JBMetaAffine3D<float>) - 1);
    __builtin_prefetch(&static_cast<const RUDOColor*>(this)->mColor);
    __builtin_prefetch(static_cast<const RUDOMaterialBatchHolder*>(this));
    __builtin_prefetch(mFirstStates.Get(), 1);
}

void RUDOGraphicsPropBase::PopGfxState() {
    if (RUDOMaterialMgr* materials = RUDOMaterialMgr::Get()) materials->Pop();
    // The prop's draw state ends with its draw. A backend that honours draw
    // states freezes program, blend and layout in one at its first draw:
    // left current, it would draw whatever follows (immediate shapes, a
    // physics picture) with the prop's program and vertex layout.
    if (RUDOGfxMgr* gfx = RUDOGfxMgr::Get()) gfx->GetGfxState().SetDrawStateHandle(JBGfxHandle());
}

void RUDOGraphicsPropBase::LoadVertexTransform() {
    if (RUDOGfxMgr* gfx = RUDOGfxMgr::Get())
        gfx->GetGfxState().SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, GetWorldDrawingMtx());
}

void RUDOGraphicsPropBase::LoadUVTransform() {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return;
    if (RUDOTransformBase* uv = GetUVTransform())
        gfx->GetGfxState().SetAffineMtx(RUDOGfxStateCPUCache::MODEL_TO_UV_MTX, uv->GetLocalToWorldMtx());
    else gfx->GetGfxState().SetMtxIdentity(RUDOGfxStateCPUCache::MODEL_TO_UV_MTX);
}

void RUDOGraphicsPropBase::DrawDebug(int32_t) {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    const bool captured = render && render->UsesCapturedState();
    // Nothing captured while the lines showed: nothing to draw.
    const RUDOGraphicsPropDebugRecord* record = RenderRecord().mDebug.get();
    if (captured && !record) return;
    const JBBounds& world = captured ? record->mWorldBounds : mWorldBounds;
    // Visibility is not asked: a hidden prop still shows where it is.
    if (world.mStatus == JBBounds::BOUNDS_EMPTY) return;
    RUDODebugLinesMgr* lines = RUDODebugLinesMgr::Get();
    if (!lines || !lines->IsVisible() || !lines->SelectStyleSet(GetTypeID())) return;
    // Most frames show none of the styles: then nothing is bound either.
    bool any = false;
    for (uint32_t i = DEBUG_DRAW_PARTITION_CELLS; i <= DEBUG_DRAW_WORLD_BOUNDS && !any; ++i)
        any = lines->IsStyleVisible(i);
    if (!any) return;
    RUDODraw* draw = RUDODraw::Get();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!draw || !gfx || !draw->Bind()) return;
    RUDOGfxState& state = gfx->GetGfxState();
    LoadVertexTransform();
    state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_DISPLAY_MTX);
    const JBBox model = captured ? record->mModelBounds.mBox : GetBounds().mBox;
    if (lines->Bind(DEBUG_DRAW_AXIS)) draw->DrawBoxAxis(model);
    if (lines->Bind(DEBUG_DRAW_DIAGONALS)) draw->DrawBoxDiagonals(model);
    if (lines->Bind(DEBUG_DRAW_MODEL_BOUNDS)) draw->DrawBoxOutline(model);
    state.SetVertexTransform(RUDOGfxStateCPUCache::WORLD_TO_DISPLAY_MTX);
    if (lines->Bind(DEBUG_DRAW_WORLD_BOUNDS)) draw->DrawBoxOutline(world.mBox);
    if (!lines->IsStyleVisible(DEBUG_DRAW_PARTITION_CELLS) && !lines->IsStyleVisible(DEBUG_DRAW_PARTITION_PADDED_CELLS))
        return;
    JBMetaRect<float> cell{0, 0, 0, 0}, padded{0, 0, 0, 0};
    if (captured) {
        if (!record->mHasCells) return;
        cell = record->mCell;
        padded = record->mPaddedCell;
    } else if (!GetCellRect(&cell, &padded)) {
        return;
    }
    const auto area = [](const JBMetaRect<float>& r) {
        return std::fabs(r.xMax - r.xMin) * std::fabs(r.yMax - r.yMin);
    };
    if (area(cell) != 0.0f && lines->Bind(DEBUG_DRAW_PARTITION_CELLS)) draw->DrawRectOutline(cell);
    if (area(padded) != 0.0f && lines->Bind(DEBUG_DRAW_PARTITION_PADDED_CELLS)) draw->DrawRectOutline(padded);
}

void RUDOGraphicsPropBase::FillClassTable(RUDOLuaState&) {
    // One style per debug element; the set exists before any prop can draw.
    RUDODebugLinesMgr::Affirm()->ReserveStyleSet(GetTypeID(), 6);
}
