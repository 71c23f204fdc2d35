// Races of the task queue: several threads push while the worker executes
// and appends to a subscriber that the main thread drains at the same time;
// queues are destroyed while their workers are busy.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "rudo-task/RUDOTask.h"
#include "rudo-task/RUDOTaskQueue.h"

namespace {

std::atomic<int> gExecuted{0};
std::atomic<int> gPublished{0};
std::atomic<int> gAlive{0};

class CountingTask : public RUDOTask {
public:
    explicit CountingTask(uint32_t p) {
        priority = p;
        ++gAlive;
    }
    ~CountingTask() override { --gAlive; }
    void Execute() override {
        payload = gExecuted.fetch_add(1) + 1;  // written on the worker
    }
    void Publish() override {
        if (payload > 0) ++gPublished;  // read on the delivery thread
    }
    int payload = 0;
};

TEST(TaskQueueRaces, PushersWorkerAndPublisherTogether) {
    gExecuted = gPublished = 0;
    RUDOTaskSubscriber subscriber;
    RUDOTaskQueue* queue = new RUDOTaskQueue;
    queue->Retain();
    constexpr int kPushers = 4, kPerPusher = 500;
    std::atomic<int> pushersDone{0};
    std::vector<std::thread> pushers;
    for (int p = 0; p < kPushers; ++p) {
        pushers.emplace_back([&, p] {
            for (int i = 0; i < kPerPusher; ++i)
                (new CountingTask(static_cast<uint32_t>((i + p) % 3)))->Start(queue, &subscriber);
            ++pushersDone;
        });
    }
    while (pushersDone.load() < kPushers || gPublished.load() < kPushers * kPerPusher) {
        subscriber.Publish();
        std::this_thread::yield();
    }
    for (std::thread& t : pushers) t.join();
    queue->Release();
    subscriber.Publish();
    EXPECT_EQ(gExecuted.load(), kPushers * kPerPusher);
    EXPECT_EQ(gPublished.load(), kPushers * kPerPusher);
    EXPECT_EQ(gAlive.load(), 0);
}

TEST(TaskQueueRaces, DestroyWhileTheWorkerIsBusy) {
    for (int round = 0; round < 20; ++round) {
        gExecuted = gPublished = 0;
        RUDOTaskSubscriber subscriber;
        RUDOTaskQueue* queue = new RUDOTaskQueue;
        queue->Retain();  // its creator's reference, as for every Lua-visible object kept natively
        for (int i = 0; i < 50; ++i) (new CountingTask(1))->Start(queue, &subscriber);
        // Let go while the worker is busy: the tasks keep the queue, and the
        // last one published destroys it (joining a worker that is done).
        queue->Release();
        while (gPublished.load() < 50) {
            subscriber.Publish();
            std::this_thread::yield();
        }
        EXPECT_EQ(gExecuted.load(), 50);
        EXPECT_EQ(gPublished.load(), 50);
    }
    EXPECT_EQ(gAlive.load(), 0);
}

}  // namespace
