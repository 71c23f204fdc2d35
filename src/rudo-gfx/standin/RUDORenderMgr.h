// Stand-in for the render manager: the flags the host loop reads and the
// count of rendered frames that GPU resources stamp their binds with, and
// the colour a frame is cleared to. The rendering pipeline replaces it.
// Scripts reach only its asynchronous switch ("setAsync", "isAsync"), which
// chooses the host's main loop.
#pragma once

#include <atomic>
#include <cstdint>

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDORenderMgr : public JBContextClass<RUDORenderMgr, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDORenderMgr)
    RUDORenderMgr() { JB_RTTI_INIT(RUDOLuaObject); }

    // Frames rendered so far; advances at the end of each rendered frame.
    uint32_t GetRenderCount() const { return static_cast<uint32_t>(mFrames); }

    // Clip-space depth of the device's projections: 0 runs from -1 to 1
    // (OpenGL), 1 from 0 to 1 (Direct3D; the Direct3D 10 adapter sets it).
    int32_t mProjectionConvention = 0;
    float mFrameRate = 60.0f;
    // Set by scripts on the update thread, read by the render thread.
    std::atomic<uint8_t> mAsync{0};
    uint8_t mSkipRendering = 0;
    uint64_t mFrames = 0;
    // Seconds the last frame's render and render-state hand-over took.
    double mLastRenderDuration = 0;
    double mLastSyncDuration = 0;
    // What each frame is cleared to, until layers draw into it.
    float mClearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
