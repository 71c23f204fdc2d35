// RUDOGfxResourceClerk: the graphics manager's bookkeeping of GPU
// resources: every live resource, the resources waiting for GPU creation
// (one list per pipeline: drawing 0, loading 1), and the handles whose
// native objects wait to be deleted. Update runs once per rendered frame
// and does all queued creations and deletions in one place.
//
// Locks: the lists are changed under one lock from whichever thread
// constructs, describes or destroys a resource; the deletion stack has a
// lock of its own, since handles reach it from both threads. Update,
// CreatePendingResources, PurgeResources and RenewResources run on the
// render thread inside the hand-off (or on the one thread of the
// single-thread loop) and walk the lists without the lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "jb-core/JBLeanList.h"
#include "jb-core/JBLeanStack.h"
#include "jb-gfx/JBGfxResource.h"

class JBGfx;
class RUDOGfxResource;

class RUDOGfxResourceClerk {
public:
    RUDOGfxResourceClerk() = default;
    ~RUDOGfxResourceClerk();
    RUDOGfxResourceClerk(const RUDOGfxResourceClerk&) = delete;
    RUDOGfxResourceClerk& operator=(const RUDOGfxResourceClerk&) = delete;

    void InsertResource(RUDOGfxResource* resource);
    void RemoveResource(RUDOGfxResource* resource);
    // Pipeline 1: the loading list; 0: the drawing list; anything else: nothing.
    void ScheduleForGPUCreate(RUDOGfxResource* resource, uint32_t pipeline);

    // Queues the handle's native object for deletion (shouldDelete, with a
    // graphics manager), else forgets it; the caller then clears its handle.
    static void DeleteOrDiscard(const JBGfxHandle& handle, bool shouldDelete);
    // One more reference on the deletion stack; false when it cannot grow
    // (the native object is then never deleted).
    bool PushHandleForDeletion(const JBGfxHandle& handle);
    // Deletes every queued handle between two flushes of the command interface.
    void DeleteQueuedHandles();
    void CreatePendingResources(JBLeanList<RUDOGfxResource>& list);
    void Update();
    void PurgeResources(uint32_t age);
    void RenewResources();

    // --- the two-thread loop ----------------------------------------------------------
    // Set while the render and update threads run apart: Lua then runs only
    // inside the hand-off.
    // Called by the thread that draws the frames, which it notes.
    void SetAsync(bool async) {
        mFrameThread.store(std::this_thread::get_id());
        mAsync.store(async);
    }
    bool IsAsync() const { return mAsync.load(); }
    // Marks the render/update hand-off (Update marks itself).
    void SetInHandOff(bool inside) { mInHandOff.store(inside); }
    // True where this thread may run Lua for the resources.
    bool CanCallLua() const { return !mAsync.load() || mInHandOff.load(); }
    // True on a thread that runs beside the frame (the update thread of the
    // two-thread loop outside the hand-off): it has no device to draw with.
    bool IsBesideFrame() const {
        return mAsync.load() && !mInHandOff.load() && std::this_thread::get_id() != mFrameThread.load();
    }
    // Script requests that need native work: at once in the single-thread
    // loop, else at the next Update.
    void RequestPurge(uint32_t age);
    void RequestRenew();
    // A created event that could not reach Lua yet.
    void QueueCreatedEvent(RUDOGfxResource* resource);
    // A resource with a script request (release, abandon) for the next Update.
    void QueueScriptRequest(RUDOGfxResource* resource);

    // For diagnostics and tests.
    uint64_t GetResourceCount() const { return mResources.count; }
    uint64_t GetLoadingCount() const { return mLoading.count; }
    uint64_t GetDrawingCount() const { return mDrawing.count; }
    uint64_t GetQueuedHandleCount();
    bool IsPending(const RUDOGfxResource* resource, uint32_t pipeline) const;
    bool IsRegistered(const RUDOGfxResource* resource) const;

private:
    void RunRequests();
    void RaiseQueuedEvents();

    std::mutex mLock;
    JBLeanList<RUDOGfxResource> mResources;
    JBLeanList<RUDOGfxResource> mLoading;
    JBLeanList<RUDOGfxResource> mDrawing;
    JBLeanList<RUDOGfxResource> mEvents;    // created events waiting for the hand-off
    JBLeanList<RUDOGfxResource> mRequests;  // script requests waiting for the hand-off
    std::mutex mDeletionLock;
    JBLeanStack<JBGfxHandle, 32> mDeletions;

    std::atomic<bool> mAsync{false};

    std::atomic<std::thread::id> mFrameThread{};
    std::atomic<bool> mInHandOff{false};
    std::atomic<bool> mRenewRequested{false};
    std::atomic<bool> mPurgeRequested{false};
    std::atomic<uint32_t> mPurgeAge{0};
};
