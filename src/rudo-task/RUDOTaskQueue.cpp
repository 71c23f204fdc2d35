#include "rudo-task/RUDOTaskQueue.h"

#include <vector>

#include "rudo-lua/RUDOLogMgr.h"

namespace {

// Every queue that exists, so that a program's end can stop their workers.
// Its lock is never held while a worker is joined.
RUDOMutex& LiveQueuesLock() {
    static RUDOMutex* lock = new RUDOMutex;  // never destroyed: queues may outlive static destructors
    return *lock;
}
JBLeanList<RUDOTaskQueue>& LiveQueues() {
    static JBLeanList<RUDOTaskQueue>* queues = new JBLeanList<RUDOTaskQueue>;
    return *queues;
}

}  // namespace

RUDOTaskQueue::RUDOTaskQueue() {
    JB_RTTI_INIT(RUDOLuaObject);
    RUDOScopedMutexLock lock(LiveQueuesLock());
    LiveQueues().PushBack(&liveLink);
}

RUDOTaskQueue::~RUDOTaskQueue() {
    {
        RUDOScopedMutexLock lock(LiveQueuesLock());
        liveLink.Remove();
    }
    StopWorker();

    // Only a queue whose worker could never be created has tasks left here.
    uint64_t dropped = 0;
    for (;;) {
        listMutex.Lock();
        JBLeanLink<RUDOTask>* head = pending.Head();
        if (head) head->Remove();
        listMutex.Unlock();
        if (!head) break;
        ++dropped;
        head->Owner()->Release();
    }
    if (dropped)
        RUDOLogMgr::LogF(nullptr, LOG_ERROR,
                         "TASK ERROR: task queue destroyed with %llu task(s) that never ran (no worker thread)\n",
                         static_cast<unsigned long long>(dropped));
}

void RUDOTaskQueue::PushTask(RUDOTask* task) {
    if (!task) return;
    task->Retain();
    // The pusher holds the queue, so it is alive to be retained here. Tasks
    // published on the worker hold nothing: their release there must never
    // be the queue's last.
    if (task->subscriber && task->priority != RUDOTask::PRIORITY_IMMEDIATE && !task->heldQueue) {
        Retain();
        task->heldQueue = this;
    }
    bool start = false;
    condition.Lock();
    listMutex.Lock();
    pending.PushBack(&task->link);
    listMutex.Unlock();
    if (!running) {
        running = true;
        start = true;
    }
    // A busy worker looks at the list again before it waits.
    if (waiting) condition.Signal();
    condition.Unlock();

    if (start && !thread.Start(&Main, this, 0)) {
        condition.Lock();
        running = false;
        condition.Unlock();
        // Tasks that no worker runs must not keep their queue alive: they
        // would never be published. A later push runs them still.
        std::vector<RUDOTask*> holding;
        listMutex.Lock();
        for (JBLeanLink<RUDOTask>* l = pending.Head(); l; l = l->Next())
            if (l->Owner()->heldQueue == this) holding.push_back(l->Owner());
        for (RUDOTask* t : holding) t->heldQueue = nullptr;
        listMutex.Unlock();
        for (size_t i = 0; i < holding.size(); ++i) Release();
        RUDOLogMgr::LogF(nullptr, LOG_ERROR,
                         "TASK ERROR: could not create the worker thread of a task queue; %llu task(s) wait for the "
                         "next push\n",
                         static_cast<unsigned long long>(GetPendingCount()));
    }
}

void RUDOTaskQueue::StopWorker() {
    bool join = false;
    condition.Lock();
    if (running) {
        running = false;
        condition.Signal();
        join = true;
    }
    condition.Unlock();
    if (!join) return;
    thread.Join();
    // Marked stopped, so that the next push starts a worker again.
    thread.Stop();
}

uint32_t RUDOTaskQueue::StopAllWorkers() {
    uint32_t joined = 0;
    // One queue at a time, each held while its worker is stopped outside the
    // list's lock: a task the worker finishes may drop a queue, which then
    // leaves the list.
    for (;;) {
        RUDOTaskQueue* queue = nullptr;
        {
            RUDOScopedMutexLock lock(LiveQueuesLock());
            for (JBLeanLink<RUDOTaskQueue>* l = LiveQueues().Head(); l; l = l->Next()) {
                if (l->Owner()->IsRunning()) {
                    queue = l->Owner();
                    queue->Retain();
                    break;
                }
            }
        }
        if (!queue) return joined;
        queue->StopWorker();
        ++joined;
        queue->Release();
    }
}

bool RUDOTaskQueue::IsRunning() {
    RUDOScopedMutexLock lock(condition);
    return running;
}

uint64_t RUDOTaskQueue::GetPendingCount() {
    RUDOScopedMutexLock lock(listMutex);
    return pending.Count();
}

void RUDOTaskQueue::Main(void* parameter, RUDOThread*) {
    RUDOTaskQueue* queue = static_cast<RUDOTaskQueue*>(parameter);
    queue->condition.Lock();
    // The list is emptied before `running` is looked at, so tasks pushed
    // just before the destructor cleared it still run.
    for (;;) {
        queue->RunPending();
        if (!queue->running) break;
        queue->waiting = true;
        queue->condition.Wait();
        queue->waiting = false;
    }
    queue->condition.Unlock();
}

void RUDOTaskQueue::RunPending() {
    for (;;) {
        // Everything pushed so far is taken in one go, in push order.
        JBLeanList<RUDOTask> batch;
        listMutex.Lock();
        while (JBLeanLink<RUDOTask>* head = pending.Head()) batch.PushBack(head);
        listMutex.Unlock();
        if (batch.IsEmpty()) return;
        // The main lock is let go while the tasks run: a task that waits for
        // something the pushing thread holds (a data buffer's lock) must not
        // block that thread's next push. One worker still runs the tasks
        // strictly one after another.
        condition.Unlock();
        while (JBLeanLink<RUDOTask>* head = batch.Head()) {
            head->Remove();
            RUDOTask* task = head->Owner();
            task->Execute();
            Deliver(task);
        }
        condition.Lock();
    }
}

void RUDOTaskQueue::Deliver(RUDOTask* task) {
    // Without a subscriber there is no other thread to publish on.
    if (task->priority == RUDOTask::PRIORITY_IMMEDIATE || !task->subscriber) {
        task->Publish();
        task->Release();
    } else if (task->priority == RUDOTask::PRIORITY_YIELDING) {
        task->subscriber->PushYielding(task);
    } else {
        task->subscriber->PushCompleted(task);
    }
}
