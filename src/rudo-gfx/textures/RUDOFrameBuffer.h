// RUDOFrameBuffer: a render target as the engine sees it: a native frame
// buffer handle with its pixel size, the scale and orientation that turn
// window rectangles into device rectangles, the flag that tells the first
// layer of a frame to clear it, and grabbing its pixels into an image. The
// graphics manager's default frame buffer stands for the window's own.
//
// Grabs read the device at once, so they run where the graphics context
// is: in the single-thread loop, or in the two-thread loop inside the
// render hand-off (a render-table function); elsewhere a grab is refused
// with a log line. An armed grab is read back by the render manager once a
// frame has been drawn into the buffer; its completion (image, flag,
// callback) runs where Lua may run: at once in the single-thread loop, at
// the next hand-off in the two-thread loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "jb-gfx/JBGfxResource.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

class JBGfx;
class RUDOImage;

class RUDOFrameBuffer : public virtual RUDOLuaObject, public virtual JBGfxListener {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOFrameBuffer)
    RUDOFrameBuffer() { JB_RTTI_INIT(RUDOLuaObject); }
    ~RUDOFrameBuffer() override;

    // Makes the native buffers when missing; run before every bind.
    virtual void AffirmBuffers() {}

    void SetBufferSize(uint32_t width, uint32_t height) {
        mBufferWidth = width;
        mBufferHeight = height;
    }
    // Takes the frame buffer natively bound now as this one's handle.
    void DetectCurrentFramebuffer();
    // Window rectangle (x min, x max, y min, y max) to device pixels.
    JBMetaRect<float> WindowRectToBufferRect(const JBMetaRect<float>& rect) const;
    JBMetaRect<float> WndRectToDevice(const JBMetaRect<float>& rect) const { return WindowRectToBufferRect(rect); }
    // The window rectangle that covers the whole buffer (what
    // WindowRectToBufferRect turns into 0, 0 to width, height).
    JBMetaRect<float> GetWholeWindowRect() const;

    void SetNeedsClear(bool flag) { mNeedsClear = flag; }
    bool GetNeedsClear() const { return mNeedsClear; }

    // Reads a rectangle (y counted from the top when flipping) into the
    // image, reinitialised as RGBA_8888 of the rectangle's size; without an
    // image the pixels are read and dropped. False when no read happened.
    bool GrabImage(RUDOImage* image, int32_t x, int32_t y, int32_t width, int32_t height, bool flip);
    // Arms the asynchronous grab: the image (or a new one of the buffer's
    // size when none is armed yet), the flip flag; the callback is set apart.
    void ArmGrab(RUDOImage* image, bool flip);
    // The function at `index` is called with the image when the armed grab
    // completes (anything else: no call). It is held on its own until then,
    // not through this buffer's userdata: a script may drop the buffer it
    // armed (a temporary from getFrameBuffer) and still be called back.
    void SetGrabCallback(RUDOLuaState& state, int index);

    // Render side, after a frame was drawn into this buffer: reads the armed
    // grab back (flip as it was when the render manager took the grab).
    void ReadBackGrab();
    // The armed grab's read-back was issued and has not completed yet.
    bool IsGrabInFlight() const { return mGrabIssued != nullptr; }
    // Lua side: completes the armed grab once its read-back arrived. True
    // when it did.
    bool CompleteArrivedGrab();

    // JBGfxListener: completes a read-back.
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t user) override;

    const JBGfxHandle& GetHandle() const { return mFrameBuffer; }

    // Making a target's buffers binds textures natively behind the state
    // cache (colour textures get their sampling state): the making runs on
    // texture unit 0, and what the cache applied there is bound again after.
    static void BeginMakingBuffers();
    static void EndMakingBuffers();

    // One read-back, handed to the device as the command's user value.
    struct GrabRequest {
        RUDOImage* image = nullptr;
        bool immediate = false;
        bool flip = false;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t bytesPerPixel = 4;
        // Immediate: the image was filled. Armed grab: the pixels arrived
        // and wait in `pixels` for the completion on the Lua side.
        bool done = false;
        std::vector<uint8_t> pixels;
    };

    // Atomic: a script may open or resize the window (which sets the window
    // buffer's size) on the update thread while the frame reads the size.
    // A frame that reads the new width with the old height draws one frame
    // at a size between the two; the next one reads both.
    std::atomic<uint32_t> mBufferWidth{0};
    std::atomic<uint32_t> mBufferHeight{0};
    float mBufferScale = 1.0f;
    bool mLandscape = false;
    bool mNeedsClear = true;
    JBGfxHandle mFrameBuffer;
    bool mGrabPending = false;
    bool mFlipGrab = false;
    RUDOLuaStrongRef mGrabCallback;  // the armed grab's, until it completes
    RUDOLuaSharedPtr<RUDOImage> mGrabImage;
    // Render side: the flip the render manager took with the grab, whether
    // the state cache bound this buffer for drawing in the frame being
    // drawn, and the armed grab's read-back until it completes.
    bool mRenderFlipGrab = false;
    bool mDrawnInFrame = false;
    GrabRequest* mGrabIssued = nullptr;

private:
    void CompleteGrab(GrabRequest* request);
    // Binds this buffer, reads the rectangle for the request and binds
    // again what the state cache drew into.
    void ReadRect(JBGfx* gfx, GrabRequest& request, int32_t x, int32_t y);
};
