/*
 * Runs many libcurl transfers at once through one multi handle, with a single worker thread doing
 * the network work. AddHandle lists a task by its easy handle and starts the worker if there is
 * none; ThreadMain pumps libcurl until it is stopped. Process collects ended transfers and calls
 * Finish on the thread that called it, so completion functions stay off the worker. mLock guards
 * the multi handle, the transfer map and the worker pointer, and is never held while a worker is
 * joined.
 */
#include "rudo-http/RUDOUrlMgrCurl.h"

#include <curl/curl.h>
#include <sys/select.h>

#include <vector>

#include "rudo-http/RUDOHttpTask.h"
#include "rudo-task/RUDOThread.h"

RUDOUrlMgrCurl::RUDOUrlMgrCurl() {
    JB_RTTI_INIT(RTTIBase);
    // May give null; AddHandle then turns tasks away before retaining them.
    mMulti = curl_multi_init();
}

RUDOUrlMgrCurl::~RUDOUrlMgrCurl() {
    mLock.Lock();
    RUDOThread* worker = mWorker;
    mWorker = nullptr;
    if (worker) worker->Stop();
    mLock.Unlock();
    JoinWorker(worker);
    // Tasks still listed are neither finished nor released; they only lose
    // their place here (their own Clear finds no manager later).
    for (auto& [handle, task] : mTransfers) {
        if (mMulti) curl_multi_remove_handle(mMulti, handle);
        task->SetInFlight(false);
    }
    mTransfers.clear();
    if (mMulti) curl_multi_cleanup(mMulti);
    mMulti = nullptr;
}

void RUDOUrlMgrCurl::JoinWorker(RUDOThread* worker) {
    if (!worker) return;
    worker->Join();
    delete worker;
}

// Call with mLock held, and hand the result to JoinWorker once it is released; null means there is
// nothing to join.
RUDOThread* RUDOUrlMgrCurl::DetachIdleWorker() {
    if (!mTransfers.empty() || !mWorker) return nullptr;
    RUDOThread* worker = mWorker;
    mWorker = nullptr;
    // Asked under the lock, joined after it: the worker's last pass may
    // still need the lock.
    worker->Stop();
    return worker;
}

void RUDOUrlMgrCurl::AddHandle(RUDOHttpTaskCurl* task) {
    if (!task) return;
    RUDOScopedMutexLock lock(mLock);
    CURL* handle = task->GetHandle();
    if (!handle || !mMulti) return;
    // The map holds plain pointers, so this reference keeps the task alive until Process or
    // RemoveHandle drops it.
    task->RetainSelf();
    auto it = mTransfers.find(handle);
    if (it == mTransfers.end()) {
        curl_multi_add_handle(mMulti, handle);
        mTransfers.emplace(handle, task);
    } else {
        it->second = task;
    }
    task->SetInFlight(true);
    if (!mWorker) {
        mWorker = new RUDOThread;
        if (!mWorker->Start(&RUDOUrlMgrCurl::ThreadMain, this, 0)) {
            // No thread: the next AddHandle tries again; the transfer waits.
            delete mWorker;
            mWorker = nullptr;
        }
    }
}

void RUDOUrlMgrCurl::RemoveHandle(RUDOHttpTaskCurl* task) {
    if (!task) return;
    RUDOThread* worker = nullptr;
    {
        RUDOScopedMutexLock lock(mLock);
        CURL* handle = task->GetHandle();
        auto it = handle ? mTransfers.find(handle) : mTransfers.end();
        if (it != mTransfers.end()) {
            curl_multi_remove_handle(mMulti, handle);
            mTransfers.erase(it);
            task->SetInFlight(false);
            // Comes last because it may drop the final reference to the task.
            task->ReleaseSelf();
        }
        worker = DetachIdleWorker();
    }
    JoinWorker(worker);
}

bool RUDOUrlMgrCurl::Process() {
    RUDOThread* worker = nullptr;
    bool empty = false;
    {
        RUDOScopedMutexLock lock(mLock);
        // Runs before collecting, so a completion function that starts another transfer finds the
        // worker still there; an idle one goes at the next call.
        worker = DetachIdleWorker();
        empty = mTransfers.empty();
    }
    JoinWorker(worker);
    if (empty) return false;

    for (;;) {
        RUDOHttpTaskCurl* task = nullptr;
        {
            RUDOScopedMutexLock lock(mLock);
            int left = 0;
            CURLMsg* message = mMulti ? curl_multi_info_read(mMulti, &left) : nullptr;
            if (!message) break;
            if (message->msg != CURLMSG_DONE) continue;
            CURL* handle = message->easy_handle;
            auto it = mTransfers.find(handle);
            if (it == mTransfers.end()) continue;
            task = it->second;
            // Read before the handle is removed, as removal invalidates the message.
            task->SetTransferResult(message->data.result);
            curl_multi_remove_handle(mMulti, handle);
            mTransfers.erase(it);
            // Cleared before Finish, so that afterwards a set flag can only mean the task was
            // added again.
            task->SetInFlight(false);
        }
        // Outside the lock: the completion function may start new transfers.
        task->Finish();
        // A completion function that performed the task again has put it
        // back: it keeps its self reference for that transfer.
        if (!task->IsInFlight()) task->ReleaseSelf();
    }
    return true;
}

void RUDOUrlMgrCurl::ThreadMain(void* parameter, RUDOThread* thread) {
    auto* self = static_cast<RUDOUrlMgrCurl*>(parameter);
    while (thread->GetState() == RUDOThread::STATE_RUNNING) {
        fd_set readSet, writeSet, errorSet;
        FD_ZERO(&readSet);
        FD_ZERO(&writeSet);
        FD_ZERO(&errorSet);
        int highest = -1;
        long timeoutMs = -1;
        self->mLock.Lock();
        if (self->mMulti) {
            int running = 0;
            while (curl_multi_perform(self->mMulti, &running) == CURLM_CALL_MULTI_PERFORM) {
            }
            curl_multi_timeout(self->mMulti, &timeoutMs);
            // A timeout of 0 means libcurl wants another pass at once, so no descriptors are
            // gathered.
            if (timeoutMs != 0) curl_multi_fdset(self->mMulti, &readSet, &writeSet, &errorSet, &highest);
        }
        self->mLock.Unlock();
        if (timeoutMs == 0) continue;
        // Negative means libcurl has no timer set; the cap also bounds how long a Stop or a newly
        // added transfer goes unnoticed.
        if (timeoutMs < 0 || timeoutMs > static_cast<long>(kMaxWaitMs)) timeoutMs = kMaxWaitMs;
        timeval wait;
        wait.tv_sec = timeoutMs / 1000;
        // For example, 250 ms gives 0 s and 250000 microseconds.
        wait.tv_usec = (timeoutMs % 1000) * 1000;
        // Waits without the lock so other threads can add or collect; with no descriptors, highest
        // is -1 and this is a plain sleep.
        select(highest + 1, &readSet, &writeSet, &errorSet, &wait);
    }
}

// Includes transfers that have ended but that Process has not yet collected.
size_t RUDOUrlMgrCurl::GetPendingCount() {
    RUDOScopedMutexLock lock(mLock);
    return mTransfers.size();
}

// Can be true with nothing pending, until Process or RemoveHandle detaches the idle worker.
bool RUDOUrlMgrCurl::HasWorker() {
    RUDOScopedMutexLock lock(mLock);
    return mWorker != nullptr;
}
