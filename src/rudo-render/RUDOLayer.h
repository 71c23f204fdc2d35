// RUDOLayer: a render pass. Drawn, it pushes its frame buffer, scissor
// rectangle and material batch, clears by its clear mode, draws its
// content (none here; subclasses add it) and pops exactly what it pushed,
// also when a function inside the pass changes the layer's members. The
// graphics state after a pass is the one before it.
#pragma once

#include <cstdint>

#include "jb-math/JBMatrix4x4.h"
#include "rudo-gfx/RUDODrawable.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class RUDOColor;
class RUDOFrameBuffer;
class RUDOMaterialBatch;
class RUDOScissorRect;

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

    uint32_t mClearFlags = 3;
    uint32_t mClearColor = 0xFF000000u;
    uint32_t mClearMode = CLEAR_ON_BUFFER_FLAG;
    bool mEnabled = true;
    RUDOLuaSharedPtr<RUDOColor> mClearColorNode;
    RUDOLuaSharedPtr<RUDOFrameBuffer> mFrameBuffer;
    RUDOLuaSharedPtr<RUDOMaterialBatch> mMaterialBatch;
    RUDOLuaSharedPtr<RUDOScissorRect> mScissorRect;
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

    RUDOLuaOwnedRef mRenderTable;
    RUDODrawableStack mDrawables;
};
