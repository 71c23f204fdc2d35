// Stand-in for the render manager: the flags the host loop reads and the
// count of rendered frames that GPU resources stamp their binds with, and
// the colour a frame is cleared to. The rendering pipeline replaces it.
#pragma once

#include <cstdint>

#include "jb-core/JBContext.h"

class RUDORenderMgr : public JBContextClass<RUDORenderMgr, RTTIBase> {
public:
    RUDORenderMgr() { JB_RTTI_INIT(RTTIBase); }
    JB_RTTI_TYPENAME(RUDORenderMgr)

    // Frames rendered so far; advances at the end of each rendered frame.
    uint32_t GetRenderCount() const { return static_cast<uint32_t>(mFrames); }

    float mFrameRate = 60.0f;
    uint8_t mAsync = 0;
    uint8_t mSkipRendering = 0;
    uint64_t mFrames = 0;
    // What each frame is cleared to, until layers draw into it.
    float mClearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
