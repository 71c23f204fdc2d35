// RUDOGfxMgr: the per-context graphics manager. It owns what stands between
// the engine's drawing code and the selected graphics device: the GPU
// resource bookkeeping, the graphics state (GPU, CPU and vertex caches with
// the saved frames) and the pipeline clerk with the immediate command
// interface. It detects the graphics context once the host has made it,
// records the device's limits, drains the device's errors into the log and
// keeps the running total of texture memory. Events: EVENT_CONTEXT_DETECT
// (at detection) and EVENT_RESIZE (raised by the host).
#pragma once

#include <cstdint>

#include "jb-core/JBContext.h"
#include "rudo-gfx/state/RUDOGfxPipelineClerk.h"
#include "rudo-gfx/resources/RUDOGfxResourceClerk.h"
#include "rudo-gfx/state/RUDOGfxState.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class JBGfx;
class RUDOGfxPrimWriter;

class RUDOGfxMgr : public JBContextClass<RUDOGfxMgr, RUDOGlobalEventSource> {
public:
    enum : uint32_t { EVENT_CONTEXT_DETECT = 0, EVENT_RESIZE = 1 };
    enum : uint32_t { DRAWING_PIPELINE = 0, LOADING_PIPELINE = 1 };

    RUDO_LUA_SINGLETON_CLASS(RUDOGfxMgr)
    RUDOGfxMgr();
    ~RUDOGfxMgr() override;

    // The graphics context is usable (again): the current device starts on
    // it, its limits are read, the immediate interface is made once, the
    // default frame buffer adopts the bound one, the built-in shaders exist,
    // every resource is rebuilt, and EVENT_CONTEXT_DETECT reaches Lua.
    void OnContextDetected();
    // Drains the device's error queue into the log; the count logged.
    uint32_t LogErrors();
    void ReportTextureAlloc(const char* name, uint64_t bytes);
    void ReportTextureFree(const char* name, uint64_t bytes);
    // The default frame buffer's size in pixels.
    void SetBufferSize(uint32_t width, uint32_t height);

    // The interface commands go to now: the pipeline clerk's current one,
    // else the immediate one (null before the context is detected).
    JBGfx* GetActiveGfx() const {
        if (mActive) return mActive;
        JBGfx* current = mPipelineClerk.GetCurrent();
        return current ? current : mPipelineClerk.GetImmediate();
    }
    // Tests drive the manager with an interface of their own (null: back to the clerk's).
    void SetActiveGfx(JBGfx* gfx) { mActive = gfx; }
    JBGfx* SelectDrawingAPI(uint32_t pipeline) { return mActive ? mActive : mPipelineClerk.SelectDrawingAPI(pipeline); }
    JBGfx* GetImmediateGfx() const { return mPipelineClerk.GetImmediate(); }

    RUDOGfxResourceClerk& GetResourceClerk() { return mClerk; }
    RUDOGfxState& GetGfxState() { return mState; }
    RUDOGfxPipelineClerk& GetPipelineClerk() { return mPipelineClerk; }
    // Switches the pipelines' logging and empties the folder "renderlogs" in
    // the working folder (made anew); a "renderlogs" that is a link goes as
    // a link, what it points to not emptied.
    void EnablePipelineLogging(bool enable);
    RUDOFrameBuffer* GetDefaultFrameBuffer() const { return mState.GetDefaultFrameBuffer(); }
    // The default frame buffer as scripts are given it. Native code holds it
    // by count alone, so a script that keeps no reference to it would see its
    // userdata collected and bound anew again and again (losing its fields),
    // and a push while the collector has cleared the old one but not yet
    // finalized it answers nil. The first time a script asks for it the
    // manager pins it from its own Lua side: one userdata for as long as the
    // manager holds the buffer.
    RUDOFrameBuffer* GetScriptFrameBuffer();

    // Where immediate drawing writes its primitives: the graphics state's
    // vertex cache, unless a test put another writer in its place.
    RUDOGfxPrimWriter* GetVertexCache() const { return mVertexCache; }
    void SetVertexCache(RUDOGfxPrimWriter* cache) { mVertexCache = cache ? cache : &mState; }

    bool HasContext() const { return mHasContext; }
    uint64_t GetTextureMemory() const { return mTextureMemory; }
    uint32_t GetMaxTextureSize() const { return mMaxTextureSize; }
    // The longest side of a texture or render target the device can make:
    // its maximum texture size; before a context is detected (the limit not
    // yet known), the longest side any backend of the host makes.
    static constexpr uint32_t kTargetSideBeforeContext = 16384;
    uint32_t GetTargetSideLimit() const { return mMaxTextureSize ? mMaxTextureSize : kTargetSideBeforeContext; }
    uint32_t GetMaxTextureUnits() const { return mMaxTextureUnits; }

    // Finalise hook: the context's singletons are all still there.
    void OnGlobalsFinalize() override { ReleaseContextResources(); }
    void ReleaseContextResources();

private:
    bool mHasContext = false;
    uint64_t mTextureMemory = 0;
    uint32_t mMaxTextureSize = 0;
    uint32_t mMaxTextureUnits = 0;
    RUDOGfxResourceClerk mClerk;
    RUDOGfxState mState;
    RUDOGfxPipelineClerk mPipelineClerk;
    JBGfx* mActive = nullptr;
    RUDOGfxPrimWriter* mVertexCache = nullptr;
    RUDOFrameBuffer* mPinnedFrameBuffer = nullptr;  // pinned by GetScriptFrameBuffer
};
