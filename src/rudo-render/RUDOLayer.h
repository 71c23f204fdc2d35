// RUDOLayer: a render pass. Drawn, it pushes its frame buffer, scissor
// rectangle and material batch, clears by its clear mode, draws its
// content (none here; subclasses add it) and pops exactly what it pushed,
// also when a function inside the pass changes the layer's members. The
// graphics state after a pass is the one before it.
//
// In the two-thread loop the pass draws with what the hand-over captured
// of the layer (RUDOLayerPassState): its switch, frame buffer and material
// batch (counted until the next capture), scissor and clear settings. A
// clear-once mode counts down on the frame's copy; the next hand-over
// hands the count on to the layer unless a script set a mode meanwhile.
#pragma once

#include <cstdint>

#include "jb-math/JBColorVec.h"
#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-gfx/frame/RUDODrawable.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class RUDOColor;
class RUDOFrameBuffer;
class RUDOMaterialBatch;
class RUDOMaterialBatchBase;
class RUDOScissorRect;

// What a pass reads of its layer.
struct RUDOLayerPassState {
    bool mEnabled = false;
    RUDOFrameBuffer* mFrameBuffer = nullptr;
    RUDOMaterialBatch* mMaterialBatch = nullptr;
    // The batch's drawn copy (the capture's; owned by the batch): what the
    // frame pushes. Null in the live state: the batch itself.
    RUDOMaterialBatchBase* mDrawnBatch = nullptr;
    bool mHasScissor = false;
    JBMetaRect<float> mScissor{0, 0, 0, 0};
    uint32_t mClearFlags = 0;
    uint32_t mClearMode = 0;
    JBColorVec mClearColor;
};

class RUDOLayer : public virtual RUDOLuaObject, public virtual RUDODrawable {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOLayer)
    RUDOLayer();
    ~RUDOLayer() override;

    enum : uint32_t {
        CLEAR_NEVER = 0,
        CLEAR_ALWAYS = 1,
        CLEAR_ON_BUFFER_FLAG = 2,
        CLEAR_ONCE = 3,
        CLEAR_ONCE_DOUBLE = 4,
        CLEAR_ONCE_TRIPLE = 5,
    };

    void Draw(int32_t subPrimID) override;
    // The hand-over: the pass state the frame draws with.
    void CaptureRenderTable() override;

    // What a pass pushed, for its pops. The whole graphics state is saved
    // as well (the graphics state's own stack, and the vertex cache's
    // transforms, which that stack leaves out) and restored by the pop: the
    // matrices, view rectangle, colours and bindings a pass or anything
    // drawn inside it set do not reach what is drawn after the pass.
    struct Pass {
        RUDOFrameBuffer* frameBuffer = nullptr;
        RUDOMaterialBatch* batch = nullptr;
        RUDOScissorRect* scissor = nullptr;
        uint64_t stateDepth = 0;
        bool stateSaved = false;
        JBMatrix4x4 vertexTransform;
        JBMatrix4x4 uvTransform;
    };
    void PushPass(Pass& pass);
    void ClearSurface(RUDOFrameBuffer* frameBuffer);
    void PopPass(Pass& pass);
    // The pass state drawing reads: the hand-over's under the captured-state
    // rule, else the live one (made into `live`).
    const RUDOLayerPassState& DrawingPassState(RUDOLayerPassState& live) const;
    // Whether the pass draws at all (the switch drawing reads).
    bool IsDrawnEnabled() const;
    // What the pass clears its colour to: a colour node's final colour, or
    // a fixed colour; with neither (both null) the colour is not cleared.
    // The depth flag is left as it is.
    void SetClearColorNode(RUDOColor* node);
    void SetClearColor(const JBColorVec* color);

    uint32_t mClearFlags = 3;
    uint32_t mClearColor = 0xFF000000u;
    uint32_t mClearMode = CLEAR_ON_BUFFER_FLAG;
    bool mEnabled = true;
    RUDOLuaSharedPtr<RUDOColor> mClearColorNode;
    RUDOLuaSharedPtr<RUDOFrameBuffer> mFrameBuffer;
    RUDOLuaSharedPtr<RUDOMaterialBatch> mMaterialBatch;
    RUDOLuaSharedPtr<RUDOScissorRect> mScissorRect;

private:
    void MakePassState(RUDOLayerPassState& state) const;
    // Render side: the captured frame buffer and batch are counted.
    void SetRenderPass(const RUDOLayerPassState& state);

    RUDOLayerPassState mRenderPass;
    // The clear mode the last capture read (none before the first: the
    // layer's mode is then its own).
    uint32_t mCapturedClearMode = 0xFFFFFFFFu;
};

// A layer whose content is a render table of its own, walked like the
// render manager's: live in the single-thread loop, from the stack its
// capture collected at the hand-over otherwise.
class RUDOTableLayer : public RUDOLayer {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOTableLayer)
    RUDOTableLayer();
    ~RUDOTableLayer() override;

    void Draw(int32_t subPrimID) override;
    void CaptureRenderTable() override;
    void ReleaseCapture() override { mDrawables.Release(); }

    RUDOLuaOwnedRef mRenderTable;
    RUDODrawableStack mDrawables;
};
