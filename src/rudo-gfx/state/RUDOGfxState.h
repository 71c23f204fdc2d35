// RUDOGfxState: the graphics manager's drawing state: the GPU state cache,
// the vertex cache with its CPU cache, and a stack of saved frames for the
// push and pop of the whole graphics state.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-gfx/state/RUDOGfxStateCPUCache.h"
#include "rudo-gfx/state/RUDOGfxStateGPUCache.h"
#include "rudo-gfx/state/RUDOGfxStateVertexCache.h"

// One saved graphics state.
struct RUDOGfxStateFrame {
    RUDOGfxStateCPUCacheValues mCPU;
    RUDOGfxStateGPUCacheFrame mGPU;
};

class RUDOGfxState : public RUDOGfxStateGPUCache, public RUDOGfxStateVertexCache {
public:
    RUDOGfxState() = default;
    ~RUDOGfxState() override;

    RUDOGfxStateCPUCache& GetCPUCache() override { return *this; }
    RUDOGfxStateGPUCache& GetGPUCache() override { return *this; }
    RUDOGfxStateVertexCache& GetVertexCache() override { return *this; }

    void PushState();
    // A pop without a saved frame does nothing.
    void PopState();
    uint64_t GetFrameCount() const { return mFrameCount; }
    uint64_t GetFramesMade() const;

    // At the end of a frame: draw what is batched, mark everything for
    // unbinding, start the stream buffers over.
    void FinishFrame();

    // Clip (-1..1) to the window rectangle with y down.
    static JBMatrix4x4 GetNormToWndMtx(const JBMetaRect<float>& rect);
    JBMatrix4x4 GetWorldToWndMtx(const JBMetaRect<float>& rect);
    JBMatrix4x4 GetWorldToWndMtx() { return GetWorldToWndMtx(GetViewRectangle()); }

private:
    std::vector<std::unique_ptr<RUDOGfxStateFrame>> mFrames;
    uint64_t mFrameCount = 0;
};
