// RUDOGraphicsPropBase: the common part of everything drawn as an object in
// a layer's partition. A partition hull, a colour node, a drawable and a
// material batch holder at once; it adds visibility (inherited from a
// parent through INHERIT_VISIBLE), a billboard mode, a scissor rectangle, a
// UV transform, and the render record: the colour, matrices and visibility
// captured at the render-state hand-over, which the render thread reads
// while rendering runs on its own thread.
//
// A derived draw is framed by LoadGfxState / PopGfxState, with the world
// and UV matrices loaded in between:
//
//     LoadGfxState();            // pen colour, material (pushed), scissor
//     LoadVertexTransform();     // MODEL_TO_WORLD := GetWorldDrawingMtx()
//     LoadUVTransform();
//     deck->Draw(index - 1);
//     PopGfxState();
//
// Abstract: Draw and GetModelBounds come from the derived classes. The
// billboard matrices are in RUDOGraphicsPropBillboard.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JBGfxResource.h"
#include "jb-math/JBColorVec.h"
#include "jb-math/JBMatrix4x4.h"
#include "rudo-gfx/frame/RUDODrawable.h"
#include "rudo-gfx/materials/RUDOMaterialBatchHolder.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-render/RUDOScissorRect.h"
#include "rudo-scene/RUDOPartitionHull.h"
#include "rudo-sim/RUDOColor.h"

class RUDOGfxState;

// The debug lines' part of the render record: the world and model bounds
// and the partition cell (a layout or an update changes them).
struct RUDOGraphicsPropDebugRecord {
    JBBounds mWorldBounds;
    JBBounds mModelBounds;
    bool mHasCells = false;
    JBMetaRect<float> mCell{0, 0, 0, 0};
    JBMetaRect<float> mPaddedCell{0, 0, 0, 0};
};

struct RUDOGraphicsPropRenderState {
    // The prop as it was made: identity matrices, white, visible.
    RUDOGraphicsPropRenderState();
    JBMetaAffine3D<float> mLocalToWorldMtx;
    JBMetaAffine3D<float> mWorldToLocalMtx;
    bool mVisible = true;
    // The prop's own colour was (0, 0, 0, 0): the props that skip drawing
    // then skip it.
    bool mClear = false;
    JBColorVec mColor;
    bool mHasScissorRect = false;
    RUDOScissorRectCopy mScissor;
    // The batch the prop draws with (its own, else its parent batch),
    // counted until the next capture.
    JBStrongPtr<RUDOMaterialBatchBase> mBatch;
    // Its drawn copy (owned by the batch): what the frame pushes.
    RUDOMaterialBatchBase* mDrawnBatch = nullptr;
    // What the debug lines draw, taken while they show (null until a
    // capture while they do: most props never show any).
    std::unique_ptr<RUDOGraphicsPropDebugRecord> mDebug;
};

class RUDOGraphicsPropBase : public virtual RUDOPartitionHull,
                             public virtual RUDOColor,
                             public virtual RUDODrawable,
                             public virtual RUDOMaterialBatchHolder {
public:
    RUDO_LUA_FACE_BASE(RUDOGraphicsPropBase)
    JB_RTTI_TYPENAME(RUDOGraphicsPropBase)
    // Abstract: no class of its own.
    RUDOLuaClass* GetClassObject() override { return nullptr; }

    enum : uint32_t {
        ATTR_SCISSOR_RECT = 0,
        ATTR_LOCAL_VISIBLE = 1,
        ATTR_VISIBLE = 2,
        INHERIT_VISIBLE = 3,
        INHERIT_FRAME = 4,
        FRAME_TRAIT = 5,
    };
    enum : uint32_t {
        BILLBOARD_NONE = 0,
        BILLBOARD_NORMAL = 1,
        BILLBOARD_ORTHO = 2,
        BILLBOARD_COMPASS = 3,
        BILLBOARD_COMPASS_SCALE = 4,
        BILLBOARD_SCREEN = 5,
    };
    enum : uint32_t {
        FLAGS_LOCAL_VISIBLE = 1,
        FLAGS_VISIBLE = 2,
    };
    enum : uint32_t {
        DEBUG_DRAW_PARTITION_CELLS = 0,
        DEBUG_DRAW_PARTITION_PADDED_CELLS = 1,
        DEBUG_DRAW_AXIS = 2,
        DEBUG_DRAW_DIAGONALS = 3,
        DEBUG_DRAW_MODEL_BOUNDS = 4,
        DEBUG_DRAW_WORLD_BOUNDS = 5,
        DEBUG_DRAW_GFX_PROP_MASTER = 0xFFFF,
    };

    RUDOGraphicsPropBase();
    ~RUDOGraphicsPropBase() override;

    static uint32_t GetTypeID() { return JBLuaTypeID<RUDOGraphicsPropBase>::Get(); }
    static uint32_t Attr(uint32_t index) { return RUDOAttribute::Pack(GetTypeID(), index); }

    // --- own virtual operations, in slot order ----------------------------------------------
    virtual void CaptureRenderState();
    // The model-to-world matrix of drawing, by the billboard mode, against
    // the view the graphics state holds now.
    virtual JBMatrix4x4 GetWorldDrawingMtx();

    // --- overrides --------------------------------------------------------------------------
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;
    void Update() override;
    void PrefetchUpdateFields() const override;
    // The hand-over's capture of a prop the frame will draw (straight from
    // a render table, or found by a view layer's query at the hand-over):
    // whatever node group it updates in, the frame draws its state of now.
    void CaptureRenderTable() override;
    void AddToSortBuffer(RUDOPartitionResultBuffer& buffer, uint32_t key) override;
    uint32_t AffirmInterfaceMask(RUDOPartition& partition) override;
    // The debug lines of the styles shown (DEBUG_DRAW_*): model-space axis,
    // diagonals and bounds, world bounds, the partition cell and padded cell.
    void DrawDebug(int32_t subPrimID) override;
    // Reserves the class's debug-line style set.
    void FillClassTable(RUDOLuaState& state) override;

    // --- drawing ----------------------------------------------------------------------------
    void LoadGfxState();
    void PopGfxState();
    void LoadVertexTransform();
    void LoadUVTransform();
    // The local-to-world matrix drawing reads: the captured one under the
    // captured-state rule, else the live one.
    const JBMetaAffine3D<float>& GetDrawingLocalToWorldMtx() const;
    // The billboard matrix of a mode for a local-to-world matrix and pivot,
    // against the graphics state's view (exposed for tests).
    static JBMatrix4x4 ComputeBillboardMtx(uint32_t mode, const JBMetaAffine3D<float>& localToWorld,
                                           const JBMetaVec3D<float>& pivot, RUDOGfxState& state);

    // --- script-side state ------------------------------------------------------------------
    bool IsVisible() const { return (mPropFlags & FLAGS_VISIBLE) != 0; }
    // The visibility drawing reads: the captured one under the captured-state
    // rule, else the live one.
    bool IsDrawnVisible() const;
    // IsClear as drawing reads it, the same way.
    bool IsDrawnClear() const;
    void SetVisible(bool visible);
    void SetParent(RUDONode* parent);
    void SetUVTransform(RUDOTransformBase* transform);
    void SetScissorRect(RUDOScissorRect* rect);
    RUDOScissorRect* GetScissorRect() const { return mLinks ? mLinks->mScissorRect.Get() : nullptr; }
    RUDOTransformBase* GetUVTransform() const { return mLinks ? mLinks->mUVTransform.Get() : nullptr; }
    // Any thread: a script asks on the update thread, the next draw (the
    // render thread's in the two-thread loop) empties the cache.
    void ClearRenderState() { mRenderStateDirty.store(true, std::memory_order_relaxed); }
    // What a layer drawing many props asks for ahead of each draw, in two
    // steps a few props apart: first the prop's own fields (reachable from
    // its address alone), then, once those have arrived, what they lead to:
    // the fields of its shared bases (colour, matrices, material holder)
    // and the draw-state record LoadGfxState hands on.
    void PrefetchOwnFields() const;
    void PrefetchLinkedFields() const;
    // The script's query mask: captures set the hull's mask to it while
    // the prop is visible, to 0 while it is not.
    void SetQueryMaskOf(uint32_t mask);

    // --- fields ---------------------------------------------------------------------------
    // What every draw reads comes first, so that it shares the first lines
    // of the object with the derived prop's deck and index: a layer draws
    // its props in cell order, each one's memory a wait of its own.
    uint32_t mPropFlags = FLAGS_LOCAL_VISIBLE | FLAGS_VISIBLE;
    uint32_t mBillboard = BILLBOARD_NONE;
    std::atomic<bool> mRenderStateDirty{false};
    // The render-state cache: by batch switch mask, a draw-state handle
    // (the draw state is frozen from the settings of its first draw). Nearly
    // every prop only ever draws under one mask: the first entry lives in
    // the prop, beside the fields above (each draw reads it), any further
    // ones in a map made when needed (a map node per prop would cost a heap
    // block per drawn prop).
    using RenderStates = JBGfxHandle;
    bool mHasFirstStates = false;
    uint32_t mFirstStatesKey = 0;
    RenderStates mFirstStates;
    // The scissor rectangle and the UV transform, made when either is first
    // set: most props have neither.
    struct Links {
        RUDOLuaSharedPtr<RUDOScissorRect> mScissorRect;
        RUDOLuaSharedPtr<RUDOTransformBase> mUVTransform;
    };
    std::unique_ptr<Links> mLinks;
    uint32_t mUserQueryMask = 0xFFFFFFFFu;
    // The render record: read by the render thread only while rendering
    // runs on its own thread, made at the prop's first capture (most props
    // of a game drawn in one thread never have one). Before it, drawing
    // reads the default record: the prop as it was made.
    const RUDOGraphicsPropRenderState& RenderRecord() const {
        return mRenderRecord ? *mRenderRecord : DefaultRenderRecord();
    }
    RUDOGraphicsPropRenderState& AffirmRenderRecord();
    static const RUDOGraphicsPropRenderState& DefaultRenderRecord();
    std::unique_ptr<RUDOGraphicsPropRenderState> mRenderRecord;
    std::unique_ptr<std::map<uint32_t, RenderStates>> mMoreStates;

private:
    // The cache's entry for a key, or null.
    RenderStates* FindRenderStates(uint32_t key);
    RenderStates& AddRenderStates(uint32_t key, RenderStates states);
    void EmptyRenderStateCache();
    // The record's debug-line part (bounds, cells), when the lines show.
    void CaptureDebugState();
};
