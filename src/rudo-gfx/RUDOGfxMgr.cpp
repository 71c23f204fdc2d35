// The graphics manager: context detection, error draining, the texture
// memory report, the end of the context and the pipelines' log folder.
#include "rudo-gfx/RUDOGfxMgr.h"

#include <sys/stat.h>
#include <unistd.h>

#include "jb-gfx/JBGfx.h"
#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-vfs/JBFileSys.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOFrameBuffer.h"
#include "rudo-lua/RUDOLogReport.h"

RUDOGfxMgr::RUDOGfxMgr() {
    JB_RTTI_INIT(RUDOGlobalEventSource);
    // No context exists yet, so this frame buffer has an empty handle until OnContextDetected has
    // it adopt the bound one.
    mState.SetDefaultFrameBuffer(new RUDOFrameBuffer());
    mVertexCache = &mState;
}

RUDOGfxMgr::~RUDOGfxMgr() {
    mState.SetDefaultFrameBuffer(nullptr);
    mState.SetDefaultTexture(nullptr);
}

// The order matters: the device is initialised before its limits are read, the immediate interface
// exists before the frame buffer asks GetActiveGfx for it, and listeners come last so that they
// find limits and resources ready. Without a device the limits keep their earlier values, but the
// remaining steps still run.
void RUDOGfxMgr::OnContextDetected() {
    mHasContext = true;
    JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
    if (device) {
        device->Init();
        mMaxTextureUnits = device->GetCap(JGL_CAPS_MAX_TEXTURE_UNITS);
        mState.SetMaxTextureUnits(mMaxTextureUnits);
        mMaxTextureSize = device->GetCap(JGL_CAPS_MAX_TEXTURE_SIZE);
        mState.SetInsideQuadBatchLimit(device->GetInsideQuadBatchLimit());
    }
    mPipelineClerk.AffirmImmediate();
    mPipelineClerk.UseImmediate();
    if (RUDOFrameBuffer* fb = mState.GetDefaultFrameBuffer()) fb->DetectCurrentFramebuffer();
    RUDOShaderMgr::Affirm()->AffirmAllShaders();
    mClerk.RenewResources();
    InvokeListener(EVENT_CONTEXT_DETECT);
}

uint32_t RUDOGfxMgr::LogErrors() {
    JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
    if (!mHasContext || !device) return 0;
    uint32_t count = 0;
    // A device that never reports the end of its queue (a lost context)
    // must not hold the frame here forever.
    for (uint32_t i = 0; i < 4096; ++i) {
        // Each pass takes one error off the queue, so a result of 4096 may mean that the cap was
        // reached with errors still waiting.
        const JGLEnum error = device->GetError();
        if (error == JGL_ERROR_NONE) break;
        RUDOLogReporter::LogF(nullptr, LOG_ERROR, "OPENGL ERROR: %s\n", device->GetEnumName(error));
        ++count;
    }
    return count;
}

namespace {
void GfxMgrLogTexture(const char* sign, const char* name, uint64_t bytes, uint64_t total) {
    // The total is shown in MiB, so 3145728 bytes print as 3.00; the single size is in whole KiB
    // rounded down, so 1500 bytes print as 1.
    const float mib = static_cast<float>(total) * (1.0f / 1024.0f) * (1.0f / 1024.0f);
    RUDOLogReporter::LogF(nullptr, LOG_STATUS, "TEXTURE: '%s' %10luk = %6.2fMB < %s\n", sign,
                          static_cast<unsigned long>(bytes >> 10), static_cast<double>(mib), name ? name : "");
}
}  // namespace

void RUDOGfxMgr::ReportTextureAlloc(const char* name, uint64_t bytes) {
    mTextureMemory += bytes;
    GfxMgrLogTexture("+", name, bytes, mTextureMemory);
}

void RUDOGfxMgr::ReportTextureFree(const char* name, uint64_t bytes) {
    // The total is unsigned, so bytes must match what ReportTextureAlloc was given for this
    // texture; a larger figure could wrap it round.
    mTextureMemory -= bytes;
    GfxMgrLogTexture("-", name, bytes, mTextureMemory);
}

void RUDOGfxMgr::SetBufferSize(uint32_t width, uint32_t height) {
    if (RUDOFrameBuffer* fb = mState.GetDefaultFrameBuffer()) fb->SetBufferSize(width, height);
}

RUDOFrameBuffer* RUDOGfxMgr::GetScriptFrameBuffer() {
    RUDOFrameBuffer* fb = mState.GetDefaultFrameBuffer();
    // Asking again for the same buffer adds no further hold; only a changed default buffer moves
    // the pin.
    if (fb && fb != mPinnedFrameBuffer) {
        if (mPinnedFrameBuffer) LuaRelease(mPinnedFrameBuffer);
        LuaRetain(fb);
        mPinnedFrameBuffer = fb;
    }
    return fb;
}

void RUDOGfxMgr::ReleaseContextResources() {
    mState.ReleaseBuffers();
    if (mPinnedFrameBuffer) LuaRelease(mPinnedFrameBuffer);
    mPinnedFrameBuffer = nullptr;
    mState.SetDefaultFrameBuffer(nullptr);
    mState.SetDefaultTexture(nullptr);
    // Comes last so that handles queued by the releases above are deleted as well.
    mClerk.DeleteQueuedHandles();
}

void RUDOGfxMgr::EnablePipelineLogging(bool enable) {
    mPipelineClerk.SetPipelineLogging(enable);
    const std::string logs = JBFileSys::GetAbsoluteFilePath("renderlogs");
    struct stat st;
    // lstat describes the link itself where stat would follow it. The link has to go before the
    // recursive delete below, which runs whether logging is being switched on or off.
    if (lstat(logs.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(logs.c_str());
    JBFileSys::DeleteDirectory("renderlogs", true, true);
    JBFileSys::AffirmPath("renderlogs");
}
