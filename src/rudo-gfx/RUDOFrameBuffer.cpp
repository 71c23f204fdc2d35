/*
 * Adopts the natively bound frame buffer and converts window rectangles to device rectangles,
 * flipping one axis and then scaling.
 */
#include "rudo-gfx/RUDOFrameBuffer.h"

#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/RUDOGfxResourceClerk.h"

RUDOFrameBuffer::~RUDOFrameBuffer() { RUDOGfxResourceClerk::DeleteOrDiscard(mFrameBuffer, true); }

void RUDOFrameBuffer::DetectCurrentFramebuffer() {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    JBGfx* gfx = mgr ? mgr->GetActiveGfx() : nullptr;
    // Without an active interface the old handle is kept.
    if (!gfx) return;
    RUDOGfxResourceClerk::DeleteOrDiscard(mFrameBuffer, true);
    mFrameBuffer = gfx->GetCurrentFramebuffer();
}

JBMetaRect<float> RUDOFrameBuffer::WindowRectToBufferRect(const JBMetaRect<float>& rect) const {
    float x0 = rect.xMin, x1 = rect.xMax, y0 = rect.yMin, y1 = rect.yMax;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    JBMetaRect<float> out;
    if (mLandscape) {
        const float w = static_cast<float>(mBufferWidth);
        out.xMin = y0;
        out.xMax = y1;
        // The window's x runs backwards along the buffer's y: with width 320, x 10 to 30 gives y
        // 290 to 310, before scaling.
        out.yMin = w - x1;
        out.yMax = w - x0;
    } else {
        const float h = static_cast<float>(mBufferHeight);
        out.xMin = x0;
        out.xMax = x1;
        // With height 480, y 10 to 50 becomes 430 to 470; a scale of 2 makes that 860 to 940.
        out.yMin = h - y1;
        out.yMax = h - y0;
    }
    out.xMin *= mBufferScale;
    out.xMax *= mBufferScale;
    out.yMin *= mBufferScale;
    out.yMax *= mBufferScale;
    return out;
}
