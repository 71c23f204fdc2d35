// RUDOTask, RUDOTaskSubscriber, RUDOMainThreadTaskSubscriber: background work
// and its publication.
//
// A task is started on a queue (RUDOTaskQueue.h) with a subscriber. The
// queue's worker thread runs Execute; then, by priority:
//   PRIORITY_IMMEDIATE (0)  Publish at once on the worker, then the task is released;
//   PRIORITY_YIELDING (2)   appended to the subscriber's yielding list;
//   any other value (1)     appended to the subscriber's completed list.
// The thread that owns the game state drains the subscriber (Publish): every
// completed task is published, then yielding tasks while the latency budget
// lasts. Publication releases the reference the queue took at the push.
//
//     class LoadThing : public RUDOTask {
//         void Execute () override { ... on the worker ... }
//         void Publish () override { ... on the delivery thread ... }
//     };
//     (new LoadThing)->Start (queue, RUDOMainThreadTaskSubscriber::Affirm ());
//
// The main-thread subscriber is drained once per frame by the simulation
// step or the render-state hand-over (RUDOMainThreadTaskSubscriber::Drain).
#pragma once

#include <cstdint>

#include "jb-core/JBContext.h"
#include "jb-core/JBLeanList.h"
#include "jb-core/JBRefCounted.h"
#include "rudo-task/RUDOMutex.h"

class RUDOTaskQueue;
class RUDOTaskSubscriber;

class RUDOTask : public JBRefCountedObject {
public:
    enum : uint32_t {
        PRIORITY_IMMEDIATE = 0,
        PRIORITY_COMPLETED = 1,
        PRIORITY_YIELDING = 2,
    };

    RUDOTask() = default;
    // Leaves whatever list still holds the task (no lock is taken).
    ~RUDOTask() override;
    RUDOTask(const RUDOTask&) = delete;
    RUDOTask& operator=(const RUDOTask&) = delete;

    // Virtual operations, in slot order.
    virtual void Execute() = 0;  // on the worker
    virtual void Publish();      // base: nothing

    // Stores both, then pushes the task on the queue.
    void Start(RUDOTaskQueue* queue, RUDOTaskSubscriber* subscriber);

    uint32_t priority = PRIORITY_COMPLETED;
    RUDOTaskQueue* queue = nullptr;
    RUDOTaskSubscriber* subscriber = nullptr;
    JBLeanLink<RUDOTask> link{this};

private:
    friend class RUDOTaskQueue;
    // The queue's reference this task holds until it is released after its
    // publication (tasks published through a subscriber only): a queue that
    // scripts let go of lives on while it has such tasks, so the collector
    // never waits for its worker. Given back by the destructor.
    RUDOTaskQueue* heldQueue = nullptr;
};

class RUDOTaskSubscriber {
public:
    using Clock = double (*)();
    static constexpr double DEFAULT_LATENCY_BUDGET = 0.1;

    RUDOTaskSubscriber() = default;
    // Detaches the tasks still listed, without publishing or releasing them.
    virtual ~RUDOTaskSubscriber();
    RUDOTaskSubscriber(const RUDOTaskSubscriber&) = delete;
    RUDOTaskSubscriber& operator=(const RUDOTaskSubscriber&) = delete;

    // Called by the worker; the queue's reference travels with the task.
    void PushCompleted(RUDOTask* task);
    void PushYielding(RUDOTask* task);

    // On the delivery thread: publishes and releases every task that was
    // completed when the call began, then yielding tasks in order as long as
    // the time spent in this call is below the latency budget (tested before
    // each). Returns the number of tasks published.
    uint32_t Publish();
    // For a program's end, its workers stopped: releases every listed task
    // without publishing it (the game that asked is over). Returns their
    // number.
    uint32_t DropUnpublished();

    double GetLatencyBudget() const { return latencyBudget; }
    void SetLatencyBudget(double seconds) { latencyBudget = seconds; }
    // The clock the budget is measured with (default: the device clock).
    void SetClock(Clock clock) { mClock = clock; }

    // Tasks waiting in each list (taken under the lock).
    uint64_t GetCompletedCount();
    uint64_t GetYieldingCount();

protected:
    // Takes the head of `list` under the lock, or null.
    RUDOTask* TakeHead(JBLeanList<RUDOTask>& list);

    JBLeanList<RUDOTask> completed;
    JBLeanList<RUDOTask> yielding;
    RUDOMutex mutex;
    double latencyBudget = DEFAULT_LATENCY_BUDGET;
    Clock mClock = nullptr;
};

// The per-context subscriber whose tasks are published on the thread that
// owns Lua and the game state.
class RUDOMainThreadTaskSubscriber : public JBContextClass<RUDOMainThreadTaskSubscriber, RTTIBase>,
                                     public RUDOTaskSubscriber {
public:
    JB_RTTI_TYPENAME(RUDOMainThreadTaskSubscriber)
    RUDOMainThreadTaskSubscriber() { JB_RTTI_INIT(RTTIBase); }

    // The once-per-frame drain: publishes the current context's subscriber
    // when it exists. Returns the number of tasks published.
    static uint32_t Drain();
};
