// RUDORenderMgr: where every frame enters the rendering pipeline. It holds
// the render table the scripts set, the drawables collected from it at the
// render-state hand-over, the frame count and timings, the render rate the
// host paces itself by, and the asynchronous and render-disabled switches.
//
// Single-thread loop: Render walks the live render table. Two-thread loop:
// SyncRenderState (render thread, update thread waiting) collects the
// table into the drawable stack, calling the table's functions; Render
// then draws only the stack and touches no Lua, while the update thread
// steps. The stack counts each object it lists until the next hand-over,
// so a drawable the scripts drop in between lives until its frame is drawn.
//
// Armed frame grabs: the render manager takes them where Lua may run (the
// hand-over, or the start of the one-thread loop's frame), reads each back
// once a frame has been drawn into its frame buffer, and completes them
// where Lua may run again (after the frame in the one-thread loop, at the
// next hand-over in the two-thread loop).
//
// The node manager's render group, the main-thread task subscriber and the
// debug-lines manager live in areas built after this one: the host hands
// their hand-over steps in as hooks.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-core/JBRefCounted.h"
#include "jb-math/JBColorVec.h"
#include "rudo-gfx/frame/RUDODrawable.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOFrameBuffer;
class RUDOLuaObject;

// A font as the render manager's pending-font list sees it (the font
// classes live in a later area): something with glyphs queued for the
// pass at the next hand-over, counted like any engine object.
class RUDOPendingFont : public virtual JBRefCountedObject {
public:
    virtual void ProcessPendingGlyphs() = 0;

protected:
    ~RUDOPendingFont() override = default;
};

class RUDORenderMgr : public JBContextClass<RUDORenderMgr, RUDOGlobalEventSource> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDORenderMgr)
    RUDORenderMgr() { JB_RTTI_INIT(RUDOGlobalEventSource); }
    ~RUDORenderMgr() override;

    enum : uint32_t { EVENT_PRE_SYNC_RENDER_STATE = 0, EVENT_POST_SYNC_RENDER_STATE = 1 };
    enum : int32_t { STATE_IDLE = 0, STATE_RENDERING = 1, STATE_SYNCING = 2 };

    void SyncRenderState();
    void Render();
    void SetAsync(bool async) { mAsync = async ? 1 : 0; }
    bool IsAsync() const { return mAsync.load() == 1; }
    // The host's choice of its main loop, once the start script has run:
    // from then on the switch is fixed. True for the two-thread loop.
    bool ChooseLoop() {
        mLoopChosen = true;
        return IsAsync();
    }
    // A script's switch of the loop: taken until the loop is chosen, then
    // refused, with the line that says so handed out once (`report`, null
    // when there is nothing to say).
    bool RequestAsync(bool async, const char*& report);
    // A script's clearing of the render table, with the line that says the
    // window will show nothing handed out once (null after that).
    const char* ClearRenderTable();
    // Appends the object to the render table (a table made when the render
    // value is not one).
    void PushRenderPass(RUDOLuaObject* object);
    // Queues the font for a pending-glyph pass at the next hand-over,
    // holding a count on it until then; a font already queued is not
    // queued again.
    void PushPendingFont(RUDOPendingFont* font);
    size_t GetPendingFontCount();
    // Queues the frame buffer's armed grab (any thread), holding a count on
    // it until the grab completes; a buffer already queued is not queued
    // again.
    void PushPendingGrab(RUDOFrameBuffer* frameBuffer);
    // Render-side readers draw from the copies of the last hand-over.
    bool UsesCapturedState() const { return IsAsync() && mRenderState != STATE_SYNCING; }

    uint32_t GetRenderCount() const { return static_cast<uint32_t>(mFrames.load()); }
    // Hand-overs begun so far (render side, or where the update thread
    // waits): what a copy taken at a hand-over is stamped with, so that an
    // object reached many times in one hand-over is copied once.
    uint64_t GetHandOverCount() const { return mHandOvers; }
    const RUDODrawableStack& GetDrawableStack() const { return mDrawables; }
    // The two-thread loop's record of immediate drawing done by scripts
    // between hand-overs (step listeners, actions): filled on the update
    // thread, handed to the next frame at the hand-over and played at the
    // frame's start, where the one-thread loop's drawing of those scripts
    // lands (after the last frame, before the next one's render table).
    RUDODrawRecord* OpenStepRecord() { return &mStepRecord; }
    // The pen colour the graphics state held at the last hand-over: what
    // scripts between hand-overs read (the frame changes the live one).
    const JBColorVec& GetHandOverPenColor() const { return mHandOverPenColor; }

    // The hand-over steps of later areas (set by the host; null: none).
    void (*mPublishTasks)() = nullptr;
    void (*mFlushRenderGroup)() = nullptr;
    // Copies the debug-line switch and styles for the frame.
    void (*mCaptureDebugLines)() = nullptr;

    // Clip-space depth of the device's projections: 0 runs from -1 to 1
    // (OpenGL), 1 from 0 to 1 (Direct3D; the Direct3D 10 adapter sets it).
    int32_t mProjectionConvention = 0;
    float mFrameRate = 60.0f;
    // Set by scripts on the update thread, read by the render thread.
    std::atomic<uint8_t> mAsync{0};
    std::atomic<bool> mLoopChosen{false};
    bool mSaidLateAsync = false;
    bool mSaidClearedRender = false;
    uint8_t mSkipRendering = 0;
    // Written by the thread that renders; read there by the drawing
    // (UsesCapturedState) and by scripts on the update thread (a frame count,
    // readers' checks that run on either side): atomic, never torn.
    std::atomic<int32_t> mRenderState{STATE_IDLE};
    std::atomic<uint64_t> mFrames{0};
    // Seconds the last frame's render took: written by the thread that
    // renders as each frame ends, read by scripts on the update thread at
    // any time (a frame-time display reads it every step). One word, so
    // atomic rather than copied at the hand-over: the reader gets the last
    // finished frame, never a torn value.
    std::atomic<double> mLastRenderDuration{1.0 / 60.0};
    // Seconds the last hand-over took: written inside it, where the update
    // thread waits, so the update thread's reads never meet the write.
    double mLastSyncDuration = 0;
    // Render thread only.
    double mTotalTime = 0;
    RUDOLuaStrongRef mRenderTable;

private:
    void ProcessPendingFonts();
    // Lua side: the armed grabs join the frame's list, with their flip.
    void TakePendingGrabs();
    // Render side, after the frame is drawn: read-backs of the buffers
    // drawn into.
    void ReadBackGrabs();
    // Lua side: completes the grabs whose pixels arrived.
    void CompleteGrabs();

    // Plays the frame's record of the scripts' immediate drawing and, in
    // the one-thread loop, what is left of the two-thread loop's.
    void PlayStepRecords(bool async);

    RUDODrawableStack mDrawables;
    uint64_t mHandOvers = 0;
    // Update thread between hand-overs / the frame's copy (render side).
    RUDODrawRecord mStepRecord;
    RUDODrawRecord mFrameStepRecord;
    bool mFrameStepPlayed = false;
    JBColorVec mHandOverPenColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Fed from any thread; drained on the render thread at the hand-over.
    std::mutex mPendingFontLock;
    std::vector<RUDOPendingFont*> mPendingFonts;
    // Each list holds a count on its frame buffers. Pending: fed from the
    // thread that runs Lua, under the lock; the others stay on the render
    // thread (the hand-over, the frame) or in the one-thread loop.
    std::mutex mPendingGrabLock;
    std::vector<RUDOFrameBuffer*> mPendingGrabs;
    std::vector<RUDOFrameBuffer*> mFrameGrabs;
    std::vector<RUDOFrameBuffer*> mGrabsInFlight;
};
