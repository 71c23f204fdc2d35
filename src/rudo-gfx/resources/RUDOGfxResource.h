// RUDOGfxResource: the life cycle of every object that owns native graphics
// objects (buffers, textures, programs, vertex arrays, frame buffers).
//
// A resource is described on the thread that runs Lua; its native objects
// are made later, lazily, on the thread that owns the graphics context. Its
// CPU-side data exists only while it is needed to make them. It can be
// released when it has not been drawn for a number of frames, and is
// rebuilt when needed; after the graphics context is detected again it is
// rebuilt from its source or by its Lua reloader. Subclasses supply the
// eight operations below; this base decides when each is called.
//
//   state:  0 uninitialised -> 1 ready for CPU create -> 2 ready for GPU
//           create -> 3 GPU create pending -> 4 ready to bind <-> 5 GPU
//           update pending; 6 error; 7 abandoned
//
// Threads. In the two-thread loop the render thread never runs Lua outside
// the render/update hand-off: a resource that would need its reloader, or
// whose created event would reach a Lua listener, waits for the next clerk
// update (which runs inside the hand-off). Script requests that need native
// work (affirm, purge, soft release, abandon, renew) are queued to that
// update as well.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanList.h"
#include "jb-gfx/JBGfxResource.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class JBGfx;

enum RUDOGfxResourceState : int32_t {
    STATE_UNINITIALIZED = 0,
    STATE_READY_FOR_CPU_CREATE = 1,
    STATE_READY_FOR_GPU_CREATE = 2,
    STATE_GPU_CREATE_PENDING = 3,
    STATE_READY_TO_BIND = 4,
    STATE_GPU_UPDATE_PENDING = 5,
    STATE_ERROR = 6,
    STATE_ABANDONED = 7,
};

class RUDOGfxResource : public virtual RUDOInstanceEventSource, public virtual JBGfxListener {
public:
    enum : uint32_t { GFX_EVENT_CREATED = 0 };
    enum : uint32_t { DRAWING_PIPELINE = 0, LOADING_PIPELINE = 1 };

    JB_RTTI_TYPENAME(RUDOGfxResource)
    RUDO_LUA_FACE_BASE(RUDOGfxResource)
    RUDOGfxResource();
    ~RUDOGfxResource() override;

    // --- what subclasses supply, in slot order ---------------------------------------
    virtual void OnClearDirty();
    virtual bool OnCPUCreate() = 0;
    virtual void OnCPUDestroy() = 0;
    virtual void OnGPUBind() = 0;
    virtual bool OnGPUCreate() = 0;
    // Hands every owned handle to RUDOGfxResourceClerk::DeleteOrDiscard.
    virtual void OnGPUDeleteOrDiscard(bool shouldDelete) = 0;
    virtual void OnGPUUnbind() = 0;
    virtual bool OnGPUUpdate() = 0;

    // --- the life cycle -------------------------------------------------------------------
    // After (re)describing the content: schedule creation, or an update of a ready resource.
    void FinishInit();
    // Ready to bind afterwards? Runs pending creation or update work.
    bool Affirm();
    // Creates on the spot when needed, stamps the bind and binds; the state afterwards.
    int32_t Bind();
    void Unbind();
    bool DoCPUCreate();
    bool DoCPUAffirm();
    bool ScheduleForGPUCreate(uint32_t pipeline);
    bool ScheduleForGPUUpdate();
    // Drops CPU and GPU data when not bound for `age` frames; true when released.
    bool SoftRelease(uint32_t age);
    // After the context was lost: forgets the old native objects, creates new ones.
    void Renew();
    void Destroy();
    // The script's "abandon": drops everything and leaves the bookkeeping for good.
    void Abandon();
    // The script's "affirm": at once, or at the next clerk update while the
    // two-thread loop keeps native work on the render thread.
    void AffirmFromScript();
    // The script's "purge"/"softRelease" and "abandon": at once, or at the
    // next clerk update in the two-thread loop (a release then answers
    // whether it will release).
    bool SoftReleaseFromScript(uint32_t age);
    void AbandonFromScript();
    // Carries out the queued script requests (the clerk's update): the
    // subclass's own first, then an abandon or a release.
    void RunScriptRequests();

    // Stores the Lua function at `index` of the state as the reloader (nil
    // or no function clears it), then calls it.
    void SetReloader(RUDOLuaState& state, int index);
    bool InvokeReloader();
    bool HasReloader() const { return !mReloader.IsEmpty(); }

    int32_t GetState() const { return mState; }
    // Frames since the last bind (the render count when never bound).
    uint32_t GetAge() const;

    // JBGfxListener
    void OnGfxEvent(uint32_t event, uintptr_t user) override;

    // The clerk's links; the reloader (a Lua function in this object's reference table).
    JBLeanLink<RUDOGfxResource> mBookkeepingLink{this};
    JBLeanLink<RUDOGfxResource> mPendingLink{this};
    JBLeanLink<RUDOGfxResource> mEventLink{this};    // a created event waiting for the hand-off
    JBLeanLink<RUDOGfxResource> mRequestLink{this};  // a script request waiting for the hand-off
    RUDOLuaOwnedRef mReloader;

protected:
    // The graphics manager's active command interface (null without one).
    static JBGfx* ActiveGfx();
    // A subclass's requests queued with QueueScriptRequest (a texture's new
    // description), carried out at the clerk's update.
    virtual void RunOwnRequests() {}
    // Queues this resource's requests for the next clerk update.
    void QueueOwnRequest();

private:
    friend class RUDOGfxResourceClerk;
    void RaiseCreated();
    bool CanSoftRelease(uint32_t age) const;

    int32_t mState = STATE_UNINITIALIZED;
    uint32_t mLastBind = 0;
    bool mCreatedEventPending = false;  // raised at the next clerk update
    // Script requests carried out at the next clerk update.
    bool mAbandonRequested = false;
    bool mReleaseRequested = false;
    uint32_t mReleaseAge = 0;
};
