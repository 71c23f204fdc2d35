// RUDOTaskQueue: a worker thread that runs pushed tasks one after another,
// in push order.
//
// The worker is created by the first push (a queue that never gets a task
// never has a thread). The worker lets go of the queue's main lock while a
// task executes, so a push never waits for a running task.
// Each task published through a subscriber holds a reference on its queue
// until it is released after publication: a queue the scripts drop while it
// has work lives on until that work is published, and is destroyed on the
// publishing thread with its worker idle. The collector therefore never
// waits for a worker that may itself wait for a lock the collecting thread
// holds. Destroying the queue waits for the worker to run every task pushed
// before and to end. Native code that keeps a queue retains it before its
// first push (the tasks' holds are counted with the creator's).
//
// A worker thread that the system refuses to create is reported at
// LOG_ERROR; its tasks stay queued and the next push tries again. Tasks a
// queue is destroyed with that never ran (no worker could be created) are
// reported and released, never run and never silently kept.
//
// A program that ends stops every queue's worker first (StopAllWorkers):
// each runs what was pushed before and ends, and is joined; a later push
// starts a worker again.
//
// Scripts create queues (the Lua class "RUDOTaskQueue", with no methods of
// its own) and hand them to the functions that start tasks.
#pragma once

#include "jb-core/JBLeanList.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-task/RUDOMutex.h"
#include "rudo-task/RUDOTask.h"
#include "rudo-task/RUDOThread.h"

class RUDOTaskQueue : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOTaskQueue)
    RUDOTaskQueue();
    ~RUDOTaskQueue() override;

    // Retains the task (the queue's reference), appends it and wakes the
    // worker, creating it on the first push.
    void PushTask(RUDOTask* task);

    bool IsRunning();
    bool HasThread() const { return thread.HasNativeThread(); }
    // Tasks not yet taken by the worker.
    uint64_t GetPendingCount();

    // Lets the worker run every task pushed so far, then ends and joins it
    // (nothing when there is none). The queue stays usable: the next push
    // starts a worker again.
    void StopWorker();
    // StopWorker on every queue that exists, for the end of a program: no
    // worker thread runs afterwards until a task is pushed again. Returns
    // the number of workers joined.
    static uint32_t StopAllWorkers();

private:
    static void Main(void* parameter, RUDOThread* thread);
    void RunPending();
    void Deliver(RUDOTask* task);

    RUDOThread thread;
    RUDOMutex listMutex;
    RUDOConditionVariable condition;
    JBLeanList<RUDOTask> pending;
    bool running = false;
    bool waiting = false;  // the worker is in its wait (guarded by the main lock)
    JBLeanLink<RUDOTaskQueue> liveLink{this};  // in the list of every queue (its own lock)
};
