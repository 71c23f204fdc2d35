/*
 * Carries finished tasks from a queue's worker to the thread that publishes them. Start hands a
 * task to its queue; once executed, it is linked into one of the subscriber's two lists through
 * its own link member, and Publish or DropUnpublished takes it off and gives up the reference
 * PushTask took. One mutex guards both lists, and it is let go before a task's Publish or Release
 * runs, so a slow publication does not block the worker's next append.
 */
#include "rudo-task/RUDOTask.h"

#include "jb-util/JBDeviceTime.h"
#include "rudo-task/RUDOTaskQueue.h"

// ---------------------------------------------------------------------------
// Task

RUDOTask::~RUDOTask() {
    link.Remove();
    // Last: this may be the queue's last reference (its worker is then done
    // with this task and joins at once).
    if (heldQueue) heldQueue->Release();
}

void RUDOTask::Publish() {}

void RUDOTask::Start(RUDOTaskQueue* taskQueue, RUDOTaskSubscriber* taskSubscriber) {
    // Both fields are set before the push: PushTask reads the subscriber, and the worker may run
    // the task before Start returns.
    queue = taskQueue;
    subscriber = taskSubscriber;
    if (queue) queue->PushTask(this);
}

// ---------------------------------------------------------------------------
// Subscriber

RUDOTaskSubscriber::~RUDOTaskSubscriber() {
    RUDOScopedMutexLock lock(mutex);
    completed.Clear();
    yielding.Clear();
}

void RUDOTaskSubscriber::PushCompleted(RUDOTask* task) {
    RUDOScopedMutexLock lock(mutex);
    completed.PushBack(&task->link);
}

void RUDOTaskSubscriber::PushYielding(RUDOTask* task) {
    RUDOScopedMutexLock lock(mutex);
    yielding.PushBack(&task->link);
}

RUDOTask* RUDOTaskSubscriber::TakeHead(JBLeanList<RUDOTask>& list) {
    RUDOScopedMutexLock lock(mutex);
    JBLeanLink<RUDOTask>* head = list.Head();
    if (!head) return nullptr;
    head->Remove();
    return head->Owner();
}

uint64_t RUDOTaskSubscriber::GetCompletedCount() {
    RUDOScopedMutexLock lock(mutex);
    return completed.Count();
}

uint64_t RUDOTaskSubscriber::GetYieldingCount() {
    RUDOScopedMutexLock lock(mutex);
    return yielding.Count();
}

uint32_t RUDOTaskSubscriber::Publish() {
    Clock clock = mClock ? mClock : &JBDeviceTime::GetTimeInSeconds;
    const double t0 = clock();
    uint32_t published = 0;

    // Completed tasks are never deferred. Only those listed when the call
    // began (taken in one go): a worker appending steadily cannot keep this
    // call going.
    JBLeanList<RUDOTask> due;
    // PushBack takes the link out of its old list, which is what empties `completed` and ends the
    // loop.
    mutex.Lock();
    while (JBLeanLink<RUDOTask>* head = completed.Head()) due.PushBack(head);
    mutex.Unlock();
    while (JBLeanLink<RUDOTask>* head = due.Head()) {
        head->Remove();
        RUDOTask* task = head->Owner();
        task->Publish();
        task->Release();
        ++published;
    }

    double elapsed = clock() - t0;
    // With a budget of 0.1 and publications of 0.06 s, the tests see 0, 0.06 and 0.12, so two
    // tasks go out. Time spent on completed tasks counts too, and a budget of 0 holds yielding
    // tasks back.
    while (latencyBudget > elapsed) {
        RUDOTask* task = TakeHead(yielding);
        if (!task) break;
        task->Publish();
        task->Release();
        ++published;
        elapsed = clock() - t0;
    }
    return published;
}

uint32_t RUDOTaskSubscriber::DropUnpublished() {
    uint32_t dropped = 0;
    for (JBLeanList<RUDOTask>* list : {&completed, &yielding}) {
        // `completed` is not looked at again once `yielding` has begun, so a worker still running
        // could leave a task behind.
        while (RUDOTask* task = TakeHead(*list)) {
            task->Release();
            ++dropped;
        }
    }
    return dropped;
}

uint32_t RUDOMainThreadTaskSubscriber::Drain() {
    RUDOMainThreadTaskSubscriber* subscriber = Get();
    return subscriber ? subscriber->Publish() : 0;
}
