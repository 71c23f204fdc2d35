// The resource bookkeeping.
//
// Sections: the lists; deletions; the per-frame update; purge and renewal;
// requests and events from the two-thread loop.
#include "rudo-gfx/resources/RUDOGfxResourceClerk.h"

#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/resources/RUDOGfxResource.h"

// Keeps the books for GPU resources: which are registered, which wait for creation, which have
// created events or script requests outstanding, and which native handles await deletion. Entries
// can come from the update and the render thread; Update, run inside the hand-off, works them off
// in the order events, requests, loading list, drawing list. One lock covers changes to the
// resource lists and another the deletion stack. Work on a resource runs with the list lock
// released, because it can come back into the clerk.
RUDOGfxResourceClerk::~RUDOGfxResourceClerk() {
    std::lock_guard<std::mutex> guard(mLock);
    mResources.Clear();
    mLoading.Clear();
    mDrawing.Clear();
    mEvents.Clear();
    mRequests.Clear();
}

// ---------------------------------------------------------------------------
// The lists

void RUDOGfxResourceClerk::InsertResource(RUDOGfxResource* resource) {
    if (!resource) return;
    std::lock_guard<std::mutex> guard(mLock);
    mResources.PushBack(&resource->mBookkeepingLink);
}

void RUDOGfxResourceClerk::RemoveResource(RUDOGfxResource* resource) {
    if (!resource) return;
    std::lock_guard<std::mutex> guard(mLock);
    if (resource->mBookkeepingLink.list == &mResources) resource->mBookkeepingLink.Remove();
    JBLeanList<RUDOGfxResource>* pending = resource->mPendingLink.list;
    if (pending == &mLoading || pending == &mDrawing) resource->mPendingLink.Remove();
    if (resource->mEventLink.list == &mEvents) resource->mEventLink.Remove();
    if (resource->mRequestLink.list == &mRequests) resource->mRequestLink.Remove();
}

void RUDOGfxResourceClerk::ScheduleForGPUCreate(RUDOGfxResource* resource, uint32_t pipeline) {
    if (!resource) return;
    // Both lists use the resource's one pending link, so it waits for one pipeline at a time.
    // Other pipeline numbers are ignored.
    JBLeanList<RUDOGfxResource>* list = pipeline == 1 ? &mLoading : pipeline == 0 ? &mDrawing : nullptr;
    if (!list) return;
    std::lock_guard<std::mutex> guard(mLock);
    list->PushBack(&resource->mPendingLink);
}

bool RUDOGfxResourceClerk::IsPending(const RUDOGfxResource* resource, uint32_t pipeline) const {
    const JBLeanList<RUDOGfxResource>* list = pipeline == 1 ? &mLoading : &mDrawing;
    return resource && resource->mPendingLink.list == list;
}

bool RUDOGfxResourceClerk::IsRegistered(const RUDOGfxResource* resource) const {
    return resource && resource->mBookkeepingLink.list == &mResources;
}

// ---------------------------------------------------------------------------
// Deletions

void RUDOGfxResourceClerk::DeleteOrDiscard(const JBGfxHandle& handle, bool shouldDelete) {
    if (!handle) return;
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    if (shouldDelete && mgr) {
        mgr->GetResourceClerk().PushHandleForDeletion(handle);
        return;
    }
    // Reached when the native object went with its context, or when no manager exists to queue the
    // handle: it is forgotten without a native delete.
    handle->Reset();
}

bool RUDOGfxResourceClerk::PushHandleForDeletion(const JBGfxHandle& handle) {
    // Handles arrive from the update thread (script releases, purges,
    // collected objects) and the render thread (resources rebuilt while
    // drawing), so the stack has a lock of its own.
    std::lock_guard<std::mutex> guard(mDeletionLock);
    return mDeletions.Push(handle);
}

uint64_t RUDOGfxResourceClerk::GetQueuedHandleCount() {
    std::lock_guard<std::mutex> guard(mDeletionLock);
    return mDeletions.top;
}

void RUDOGfxResourceClerk::DeleteQueuedHandles() {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    JBGfx* gfx = mgr ? mgr->GetActiveGfx() : nullptr;
    if (!gfx) return;  // nothing can delete yet: the handles wait
    JBLeanStack<JBGfxHandle, 32> batch;
    {
        std::lock_guard<std::mutex> guard(mDeletionLock);
        if (mDeletions.top == 0) return;
        // The handles move to a local stack, so the lock is free during the native deletions and
        // other threads can go on pushing.
        batch.TakeStack(mDeletions);
        // Keep the capacity for the next frame's pushes.
        mDeletions.Resize(batch.size);
    }
    gfx->Flush(false);
    for (uint64_t i = 0; i < batch.top; ++i) gfx->Delete(batch.data[i].Resource());
    gfx->Flush(false);
    batch.Resize(0);
}

// ---------------------------------------------------------------------------
// The per-frame update

void RUDOGfxResourceClerk::CreatePendingResources(JBLeanList<RUDOGfxResource>& list) {
    DeleteQueuedHandles();
    for (JBLeanLink<RUDOGfxResource>* link = list.head; link;) {
        JBLeanLink<RUDOGfxResource>* next = link->next;
        // The list lock must not be held here: Affirm can run a reloader or listener that
        // schedules or abandons resources, which takes the same non-recursive lock and would
        // deadlock. The next link is read first because the current one may be unlinked.
        link->owner->Affirm();
        link = next;
    }
    std::lock_guard<std::mutex> guard(mLock);
    // Resources whose creation failed leave the list too, so they are not retried each frame.
    list.Clear();
}

void RUDOGfxResourceClerk::Update() {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    if (!mgr) return;
    // The update runs inside the hand-off: Lua may run for the resources.
    bool wasInHandOff = mInHandOff.exchange(true);
    RaiseQueuedEvents();
    // Requests go before the creation passes, so a resource that a purge puts on the drawing list
    // can be rebuilt in this same update.
    RunRequests();
    if (GetQueuedHandleCount() > 0 || mLoading.count > 0) {
        if (JBGfx* gfx = mgr->SelectDrawingAPI(1)) {
            gfx->Comment("RESOURCE MGR LOADING PIPELINE UPDATE");
            DeleteQueuedHandles();
            CreatePendingResources(mLoading);
            // Creation binds natively behind the GPU cache's back.
            mgr->GetGfxState().UnbindAll();
        }
    }
    if (mDrawing.count > 0) {
        if (JBGfx* gfx = mgr->SelectDrawingAPI(0)) {
            gfx->Comment("RESOURCE MGR DRAWING PIPELINE UPDATE");
            CreatePendingResources(mDrawing);
            mgr->GetGfxState().UnbindAll();
        }
    }
    RaiseQueuedEvents();
    mInHandOff.store(wasInHandOff);
}

// ---------------------------------------------------------------------------
// Purge and renewal

void RUDOGfxResourceClerk::PurgeResources(uint32_t age) {
    for (JBLeanLink<RUDOGfxResource>* link = mResources.head; link;) {
        JBLeanLink<RUDOGfxResource>* next = link->next;
        // Runs without the list lock, since SoftRelease schedules the rebuild and that takes the
        // lock.
        link->owner->SoftRelease(age);
        link = next;
    }
}

void RUDOGfxResourceClerk::RenewResources() {
    {
        // The old context's objects are gone with it: forget them unseen.
        std::lock_guard<std::mutex> guard(mDeletionLock);
        for (uint64_t i = 0; i < mDeletions.top; ++i) {
            mDeletions.data[i]->Reset();
            mDeletions.data[i].Clear();
        }
        // Emptied before the resources are renewed, so handles queued during the renewal are not
        // thrown away with the old ones.
        mDeletions.Reset();
    }
    for (JBLeanLink<RUDOGfxResource>* link = mResources.head; link;) {
        JBLeanLink<RUDOGfxResource>* next = link->next;
        link->owner->Renew();
        link = next;
    }
}

// ---------------------------------------------------------------------------
// Requests and events from the two-thread loop

void RUDOGfxResourceClerk::RequestPurge(uint32_t age) {
    if (!IsAsync()) {
        PurgeResources(age);
        return;
    }
    // Stored before the flag, so that RunRequests, which tests the flag first, finds the matching
    // age. Requests made before the next update collapse into one: ages 30 and then 0 give a
    // single purge with 0.
    mPurgeAge.store(age);
    mPurgeRequested.store(true);
}

void RUDOGfxResourceClerk::RequestRenew() {
    if (!IsAsync()) {
        RenewResources();
        return;
    }
    mRenewRequested.store(true);
}

void RUDOGfxResourceClerk::RunRequests() {
    if (mRenewRequested.exchange(false)) RenewResources();
    if (mPurgeRequested.exchange(false)) PurgeResources(mPurgeAge.load());
    for (;;) {
        RUDOGfxResource* resource = nullptr;
        {
            std::lock_guard<std::mutex> guard(mLock);
            if (!mRequests.head) break;
            resource = mRequests.head->owner;
            // Unlinked before it runs, so a request made during the run can queue the resource
            // again, and this loop picks it up.
            resource->mRequestLink.Remove();
        }
        resource->RunScriptRequests();
    }
}

void RUDOGfxResourceClerk::QueueScriptRequest(RUDOGfxResource* resource) {
    if (!resource) return;
    std::lock_guard<std::mutex> guard(mLock);
    // The link is queued once; what was asked for is in the resource's own flags, so a release
    // followed by an abandon is one entry that abandons.
    if (resource->mRequestLink.list != &mRequests) mRequests.PushBack(&resource->mRequestLink);
}

void RUDOGfxResourceClerk::QueueCreatedEvent(RUDOGfxResource* resource) {
    if (!resource) return;
    std::lock_guard<std::mutex> guard(mLock);
    mEvents.PushBack(&resource->mEventLink);
}

void RUDOGfxResourceClerk::RaiseQueuedEvents() {
    // Lua must be allowed to run during this loop: otherwise RaiseCreated would queue the resource
    // again and the loop would not end.
    for (;;) {
        RUDOGfxResource* resource = nullptr;
        {
            std::lock_guard<std::mutex> guard(mLock);
            if (!mEvents.head) return;
            resource = mEvents.head->owner;
            resource->mEventLink.Remove();
        }
        if (resource->mCreatedEventPending) resource->RaiseCreated();
    }
}
