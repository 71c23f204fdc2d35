// RUDOLayer: a render pass. Drawn, it pushes its frame buffer, scissor
// rectangle and material batch, clears by its clear mode, draws its
// content (none here; subclasses add it) and pops exactly what it pushed,
// also when a function inside the pass changes the layer's members.
#pragma once

#include <cstdint>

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

    // What a pass pushed, for its pops.
    struct Pass {
        RUDOFrameBuffer* frameBuffer = nullptr;
        RUDOMaterialBatch* batch = nullptr;
        RUDOScissorRect* scissor = nullptr;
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
