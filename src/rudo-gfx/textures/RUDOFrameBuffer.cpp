#include "rudo-gfx/textures/RUDOFrameBuffer.h"

#include "jb-gfx/JBGfx.h"
#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/resources/RUDOGfxResourceClerk.h"
#include "rudo-gfx/state/RUDOGfxState.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaRuntime.h"

#include <cstring>
#include <vector>

// The default frame buffer's native object belongs to the window: only the
// record is let go.
RUDOFrameBuffer::~RUDOFrameBuffer() {
    delete mGrabIssued;
    mGrabImage.Set(this, nullptr);
    mGrabCallback.Clear();
    mFrameBuffer.Clear();
}

void RUDOFrameBuffer::DetectCurrentFramebuffer() {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    JBGfx* gfx = mgr ? mgr->GetActiveGfx() : nullptr;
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
        out.yMin = w - x1;
        out.yMax = w - x0;
    } else {
        const float h = static_cast<float>(mBufferHeight);
        out.xMin = x0;
        out.xMax = x1;
        out.yMin = h - y1;
        out.yMax = h - y0;
    }
    out.xMin *= mBufferScale;
    out.xMax *= mBufferScale;
    out.yMin *= mBufferScale;
    out.yMax *= mBufferScale;
    return out;
}

JBMetaRect<float> RUDOFrameBuffer::GetWholeWindowRect() const {
    const float s = mBufferScale != 0.0f ? mBufferScale : 1.0f;
    const float w = static_cast<float>(mBufferWidth), h = static_cast<float>(mBufferHeight);
    JBMetaRect<float> out;
    if (mLandscape) {
        out.xMin = w - h / s;
        out.xMax = w;
        out.yMin = 0.0f;
        out.yMax = w / s;
    } else {
        out.xMin = 0.0f;
        out.xMax = w / s;
        out.yMin = 0.0f;
        out.yMax = h / s;
    }
    return out;
}

void RUDOFrameBuffer::BeginMakingBuffers() {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    if (JBGfx* gfx = mgr ? mgr->GetActiveGfx() : nullptr) gfx->ActiveTexture(0);
}

void RUDOFrameBuffer::EndMakingBuffers() {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    JBGfx* gfx = mgr ? mgr->GetActiveGfx() : nullptr;
    if (!gfx) return;
    const auto& applied = mgr->GetGfxState().GetApplied().mTextures;
    RUDOTextureBase* texture = applied.empty() ? nullptr : applied[0].Get();
    gfx->ActiveTexture(0);
    gfx->BindTexture(texture ? texture->GetTextureHandle().Resource() : JBGfxResource::EMPTY);
}

// ---------------------------------------------------------------------------
// Grabbing

namespace {
// OpenGL reads its window bottom row first and counts y from the bottom;
// the Direct3D 10 layer, and OpenGL 3 for its own targets (stored top row
// first), read and count from the top, so a grab there needs no flip to
// give the top rows first.
bool FrameBufferDeviceReadsTopFirst(const JBGfxResource& frameBuffer) {
    JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
    return device && device->ReadsTopRowFirst(frameBuffer);
}
}  // namespace

bool RUDOFrameBuffer::GrabImage(RUDOImage* image, int32_t x, int32_t y, int32_t width, int32_t height, bool flip) {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    JBGfx* gfx = mgr ? mgr->GetImmediateGfx() : nullptr;
    if (!gfx || !mgr->HasContext()) return false;
    if (!mgr->GetResourceClerk().CanCallLua()) {
        // The two-thread loop runs scripts where there is no graphics context.
        RUDOLogReporter::LogF(nullptr, LOG_ERROR,
                              "FRAMEBUFFER: a grab reads the device and runs only while rendering (a render-table "
                              "function)\n");
        return false;
    }
    if (width <= 0 || height <= 0) return false;
    GrabRequest request;
    request.image = image;
    request.immediate = true;
    request.flip = flip;
    request.width = static_cast<uint32_t>(width);
    request.height = static_cast<uint32_t>(height);
    ReadRect(gfx, request, x, y);
    return request.done || !image;
}

void RUDOFrameBuffer::ReadRect(JBGfx* gfx, GrabRequest& request, int32_t x, int32_t y) {
    // What is batched for this frame lands before it is read.
    RUDOGfxState& state = RUDOGfxMgr::Get()->GetGfxState();
    state.FlushToGPU();
    AffirmBuffers();
    gfx->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW_READ, mFrameBuffer.Resource());
    if (FrameBufferDeviceReadsTopFirst(mFrameBuffer.Resource())) request.flip = false;
    const int32_t width = static_cast<int32_t>(request.width), height = static_cast<int32_t>(request.height);
    if (request.flip) y = static_cast<int32_t>(mBufferHeight) - y - height;
    gfx->ReadPixels(x, y, width, height, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, this,
                    reinterpret_cast<uintptr_t>(&request));
    // The state cache keeps drawing into the frame buffer it bound.
    RUDOFrameBuffer* bound = state.GetApplied().mFrameBuffer.Get();
    if (bound != this)
        gfx->BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW_READ,
                             bound ? bound->GetHandle().Resource() : JBGfxResource::EMPTY);
}

void RUDOFrameBuffer::ReadBackGrab() {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    JBGfx* gfx = mgr ? mgr->GetActiveGfx() : nullptr;
    if (!gfx || !mgr->HasContext() || mGrabIssued) return;
    GrabRequest* request = new GrabRequest();
    request->flip = mRenderFlipGrab;
    request->width = mBufferWidth;
    request->height = mBufferHeight;
    mGrabIssued = request;
    if (mBufferWidth == 0 || mBufferHeight == 0) {
        // Nothing to read: the grab completes with the image as it is.
        JBCopyOnWrite none;
        OnReadPixels(none, reinterpret_cast<uintptr_t>(request));
        return;
    }
    ReadRect(gfx, *request, 0, 0);
}

bool RUDOFrameBuffer::CompleteArrivedGrab() {
    if (!mGrabIssued || !mGrabIssued->done) return false;
    CompleteGrab(mGrabIssued);
    return true;
}

namespace {
// The image becomes RGBA_8888 of w x h holding the rows (reversed with
// flip). An image of that size and format already is written in place.
void FrameBufferFillImage(RUDOImage& image, const uint8_t* bytes, uint32_t w, uint32_t h, bool flip) {
    const bool reuse = image.IsOK() && image.GetWidth() == w && image.GetHeight() == h &&
                       image.GetColorFormat() == JBColorFormat::RGBA_8888 &&
                       image.GetPixelFormat() == RUDOImage::PIXEL_FMT_TRUECOLOR;
    if (!reuse && !image.Init(w, h, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR)) return;
    const size_t row = static_cast<size_t>(w) * 4;
    for (uint32_t r = 0; r < h; ++r) {
        void* to = image.GetRowAddrMutable(flip ? h - 1 - r : r);
        if (!to) return;
        std::memcpy(to, bytes + row * r, row);
    }
    // New pixels: an image texture queues its update as after any load.
    if (reuse) image.OnImageStatusChanged(true);
}
}  // namespace

void RUDOFrameBuffer::OnReadPixels(JBCopyOnWrite& pixels, uintptr_t user) {
    GrabRequest* request = reinterpret_cast<GrabRequest*>(user);
    if (!request) return;
    const uint64_t want = static_cast<uint64_t>(request->width) * 4 * request->height;
    const uint8_t* bytes = static_cast<const uint8_t*>(pixels.GetBuffer());
    const bool whole = bytes && pixels.GetLength() >= want && want > 0;
    if (request->immediate) {
        if (request->image && whole) {
            FrameBufferFillImage(*request->image, bytes, request->width, request->height, request->flip);
            request->done = true;
        }
        return;
    }
    if (whole) request->pixels.assign(bytes, bytes + want);
    if (request == mGrabIssued) {
        // Read back in the render pass: the image and the callback belong
        // to the thread that runs Lua, where the render manager completes
        // the grab (after the frame, or at the two-thread loop's hand-off).
        request->done = true;
        return;
    }
    CompleteGrab(request);
}

void RUDOFrameBuffer::CompleteGrab(GrabRequest* request) {
    if (mGrabIssued == request) mGrabIssued = nullptr;
    mGrabPending = false;
    RUDOImage* image = mGrabImage.Get();
    if (image && !request->pixels.empty())
        FrameBufferFillImage(*image, request->pixels.data(), request->width, request->height, request->flip);
    // Taken out first: the callback may arm the next grab with a new one.
    RUDOLuaStrongRef callback;
    callback.Take(mGrabCallback);
    mGrabCallback.Clear();
    if (!callback.IsEmpty()) {
        if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) {
            RUDOScopedLuaState state;
            runtime->GetScopedState(state);
            if (callback.PushRef(state)) {
                state.Push(static_cast<RUDOLuaObject*>(image));
                state.DebugCall(1, 0);
            }
        }
    }
    delete request;
}

void RUDOFrameBuffer::SetGrabCallback(RUDOLuaState& state, int index) {
    if (mGrabPending && lua_type(state, index) == LUA_TFUNCTION) mGrabCallback.SetRef(state, index);
    else mGrabCallback.Clear();
}

void RUDOFrameBuffer::ArmGrab(RUDOImage* image, bool flip) {
    if (image) {
        mGrabImage.Set(this, image);
    } else if (!mGrabImage.Get()) {
        RUDOImage* made = new RUDOImage();
        made->Init(mBufferWidth, mBufferHeight, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
        mGrabImage.Set(this, made);
    }
    mGrabPending = mGrabImage.Get() != nullptr;
    mFlipGrab = flip;
    if (mGrabPending)
        if (RUDORenderMgr* render = RUDORenderMgr::Get()) render->PushPendingGrab(this);
}
