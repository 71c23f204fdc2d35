#include <gtest/gtest.h>

#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "TaskTestUtil.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-task/RUDOThread.h"

namespace {

using Events = std::vector<std::string>;

// The queue is a Lua-visible object: native code lets it go with Release.
struct QueueHolder {
    RUDOTaskQueue* queue = new RUDOTaskQueue;
    QueueHolder() { queue->Retain(); }
    ~QueueHolder() { Destroy(); }
    void Destroy() {
        if (queue) queue->Release();
        queue = nullptr;
    }
};

TEST(TaskQueue, NoThreadUntilTheFirstPush) {
    QueueHolder q;
    EXPECT_FALSE(q.queue->HasThread());
    EXPECT_FALSE(q.queue->IsRunning());
    TaskJournal journal;
    RUDOTaskSubscriber subscriber;
    (new JournalTask(journal, "a"))->Start(q.queue, &subscriber);
    EXPECT_TRUE(q.queue->HasThread());
    EXPECT_TRUE(WaitFor([&] { return subscriber.GetCompletedCount() == 1; }));
    subscriber.Publish();
}

TEST(TaskQueue, TasksRunOnTheWorkerInOrderAndArePublishedByTheDrainingThread) {
    QueueHolder q;
    TaskJournal journal;
    RUDOTaskSubscriber subscriber;
    JournalTask* tasks[3];
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        tasks[i] = new JournalTask(journal, names[i]);
        tasks[i]->Retain();  // kept for the thread checks below
        tasks[i]->Start(q.queue, &subscriber);
    }
    ASSERT_TRUE(WaitFor([&] { return subscriber.GetCompletedCount() == 3; }));
    EXPECT_EQ(journal.Events(), (Events{"x:a", "x:b", "x:c"}));
    EXPECT_EQ(subscriber.Publish(), 3u);
    EXPECT_EQ(journal.Events(), (Events{"x:a", "x:b", "x:c", "p:a", "p:b", "p:c"}));
    const std::thread::id worker = tasks[0]->executeThread;
    for (JournalTask* t : tasks) {
        EXPECT_NE(t->executeThread, std::this_thread::get_id());
        EXPECT_EQ(t->executeThread, worker);
        EXPECT_EQ(t->publishThread, std::this_thread::get_id());
        EXPECT_EQ(t->GetRefCount(), 1);  // the queue's reference went with publication
        t->Release();
    }
    EXPECT_EQ(journal.alive.load(), 0);
    EXPECT_EQ(subscriber.Publish(), 0u);
}

TEST(TaskQueue, PriorityZeroIsPublishedOnTheWorker) {
    QueueHolder q;
    TaskJournal journal;
    RUDOTaskSubscriber subscriber;
    JournalTask* task = new JournalTask(journal, "now", RUDOTask::PRIORITY_IMMEDIATE);
    task->Retain();
    task->Start(q.queue, &subscriber);
    ASSERT_TRUE(WaitFor([&] { return journal.Events().size() == 2; }));
    EXPECT_EQ(journal.Events(), (Events{"x:now", "p:now"}));
    EXPECT_EQ(task->publishThread, task->executeThread);
    EXPECT_NE(task->publishThread, std::this_thread::get_id());
    EXPECT_EQ(subscriber.GetCompletedCount() + subscriber.GetYieldingCount(), 0u);
    EXPECT_TRUE(WaitFor([&] { return task->GetRefCount() == 1; }));
    EXPECT_EQ(subscriber.Publish(), 0u);
    task->Release();
    EXPECT_EQ(journal.alive.load(), 0);
}

// An injected clock: each yielding publication takes 60 ms of it.
double gFakeNow = 0.0;
double FakeClock() { return gFakeNow; }
void Spend60ms() { gFakeNow += 0.060; }

TEST(TaskQueue, YieldingTasksArePublishedWithinTheLatencyBudget) {
    QueueHolder q;
    TaskJournal journal;
    RUDOTaskSubscriber subscriber;
    subscriber.SetClock(&FakeClock);
    gFakeNow = 100.0;
    const char* names[] = {"y1", "y2", "y3", "y4", "y5"};
    for (const char* n : names) {
        JournalTask* t = new JournalTask(journal, n, RUDOTask::PRIORITY_YIELDING);
        t->onPublish = &Spend60ms;
        t->Start(q.queue, &subscriber);
    }
    ASSERT_TRUE(WaitFor([&] { return subscriber.GetYieldingCount() == 5; }));
    // The budget is tested before each: 0 < 0.1, 0.06 < 0.1, then 0.12 stops.
    EXPECT_EQ(subscriber.Publish(), 2u);
    EXPECT_EQ(subscriber.Publish(), 2u);
    EXPECT_EQ(subscriber.Publish(), 1u);
    Events e = journal.Events();
    EXPECT_EQ(Events(e.begin() + 5, e.end()), (Events{"p:y1", "p:y2", "p:y3", "p:y4", "p:y5"}));

    // Completed tasks are never deferred, but their time counts against the
    // yielding tasks of the same call.
    for (int i = 0; i < 2; ++i) {
        JournalTask* c = new JournalTask(journal, "c", RUDOTask::PRIORITY_COMPLETED);
        c->onPublish = &Spend60ms;
        c->Start(q.queue, &subscriber);
    }
    (new JournalTask(journal, "late", RUDOTask::PRIORITY_YIELDING))->Start(q.queue, &subscriber);
    ASSERT_TRUE(WaitFor([&] { return subscriber.GetYieldingCount() == 1; }));
    EXPECT_EQ(subscriber.Publish(), 2u);
    EXPECT_EQ(subscriber.GetYieldingCount(), 1u);
    EXPECT_EQ(subscriber.Publish(), 1u);
    EXPECT_EQ(journal.alive.load(), 0);
}

TEST(TaskQueue, DestroyingTheQueueRunsEveryPendingTaskFirst) {
    TaskJournal journal;
    RUDOTaskSubscriber subscriber;
    {
        QueueHolder q;
        for (int i = 0; i < 5; ++i) (new JournalTask(journal, std::to_string(i), 1, 20))->Start(q.queue, &subscriber);
        q.Destroy();  // the worker is still busy with the first tasks; they keep the queue
    }
    ASSERT_TRUE(WaitFor([&] { return subscriber.GetCompletedCount() == 5; }));
    EXPECT_EQ(journal.Events(), (Events{"x:0", "x:1", "x:2", "x:3", "x:4"}));
    EXPECT_EQ(subscriber.Publish(), 5u);  // the last release destroys the queue
    EXPECT_EQ(journal.alive.load(), 0);
}

// The end of a program: every queue's worker runs what was pushed, ends and
// is joined, also for a queue only its tasks hold; the tasks no one will
// publish are then dropped (released, not published), which lets such a
// queue go. A queue still used afterwards starts a worker again.
TEST(TaskQueue, StoppingAllWorkersRunsWhatWasPushedAndJoinsThem) {
    TaskJournal journal;
    RUDOTaskSubscriber subscriber;
    QueueHolder kept, dropped;
    for (int i = 0; i < 3; ++i) {
        (new JournalTask(journal, "k" + std::to_string(i), 1, 10))->Start(kept.queue, &subscriber);
        (new JournalTask(journal, "d" + std::to_string(i), 1, 10))->Start(dropped.queue, &subscriber);
    }
    dropped.Destroy();  // its tasks hold it
    // Both, and any other test left running.
    EXPECT_GE(RUDOTaskQueue::StopAllWorkers(), 2u);
    EXPECT_EQ(journal.Events().size(), 6u);
    EXPECT_FALSE(kept.queue->IsRunning());
    EXPECT_EQ(subscriber.GetCompletedCount(), 6u);
    EXPECT_EQ(subscriber.DropUnpublished(), 6u);
    EXPECT_EQ(subscriber.GetCompletedCount(), 0u);
    for (const std::string& e : journal.Events()) EXPECT_EQ(e[0], 'x') << e;  // none published
    EXPECT_EQ(journal.alive.load(), 0);
    EXPECT_EQ(RUDOTaskQueue::StopAllWorkers(), 0u);
    (new JournalTask(journal, "again"))->Start(kept.queue, &subscriber);
    ASSERT_TRUE(WaitFor([&] { return subscriber.GetCompletedCount() == 1; }));
    EXPECT_EQ(subscriber.Publish(), 1u);
}

namespace {

// A task whose work waits for a lock another thread holds.
class LockWaitingTask : public RUDOTask {
public:
    LockWaitingTask(RUDOMutex& lock, std::atomic<int>& stage) : mLock(lock), mStage(stage) {}
    void Execute() override {
        mStage = 1;
        mLock.Lock();
        mLock.Unlock();
        mStage = 2;
    }
    void Publish() override { mStage = 3; }

private:
    RUDOMutex& mLock;
    std::atomic<int>& mStage;
};

}  // namespace

// The last outside reference to a queue goes (as when the collector frees a
// queue scripts dropped) while its worker waits for a lock the releasing
// thread holds: the release returns at once, the queue lives on with its
// task, and goes with the task's publication. Run in a child process that
// an alarm ends, so that a release which joins the worker fails the test
// instead of hanging it.
TEST(TaskQueue, DroppingABusyQueueNeverWaitsForItsWorker) {
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);
        RUDOMutex lock;
        std::atomic<int> stage{0};
        RUDOTaskSubscriber subscriber;
        lock.Lock();
        QueueHolder q;
        (new LockWaitingTask(lock, stage))->Start(q.queue, &subscriber);
        if (!WaitFor([&] { return stage.load() == 1; })) _exit(3);
        q.Destroy();  // would join a worker that waits for `lock`
        lock.Unlock();
        if (!WaitFor([&] { return subscriber.GetCompletedCount() == 1; })) _exit(4);
        if (subscriber.Publish() != 1 || stage.load() != 3) _exit(5);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child hung (ended by signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TaskQueue, ATaskPushedFromATaskRunsOnTheSameWorker) {
    QueueHolder q;
    TaskJournal journal;
    RUDOTaskSubscriber subscriber;
    // A task whose Execute pushes on its own queue (the worker holds the queue lock then).
    class Parent : public JournalTask {
    public:
        Parent(TaskJournal& j) : JournalTask(j, "parent"), mJ(j) {}
        void Execute() override {
            JournalTask::Execute();
            (new JournalTask(mJ, "child"))->Start(queue, subscriber);
        }
        TaskJournal& mJ;
    };
    (new Parent(journal))->Start(q.queue, &subscriber);
    ASSERT_TRUE(WaitFor([&] { return subscriber.GetCompletedCount() == 2; }));
    EXPECT_EQ(journal.Events(), (Events{"x:parent", "x:child"}));
    EXPECT_EQ(subscriber.Publish(), 2u);
}

TEST(TaskQueue, APushDoesNotWaitForTheRunningTask) {
    // The running task waits for the pusher's second push to return: a
    // worker that kept the queue's lock while executing would deadlock here.
    QueueHolder q;
    TaskJournal journal;
    RUDOTaskSubscriber subscriber;
    static std::atomic<bool> secondPushDone;
    secondPushDone = false;
    class Waiter : public JournalTask {
    public:
        using JournalTask::JournalTask;
        void Execute() override {
            WaitFor([] { return secondPushDone.load(); }, 60000);
            sawSecondPush = secondPushDone.load();
            JournalTask::Execute();
        }
        bool sawSecondPush = false;
    };
    Waiter* waiter = new Waiter(journal, "waiter");
    waiter->Retain();
    waiter->Start(q.queue, &subscriber);
    ASSERT_TRUE(WaitFor([&] { return q.queue->GetPendingCount() == 0; }));
    (new JournalTask(journal, "second"))->Start(q.queue, &subscriber);
    secondPushDone = true;
    ASSERT_TRUE(WaitFor([&] { return subscriber.GetCompletedCount() == 2; }));
    EXPECT_TRUE(waiter->sawSecondPush);
    EXPECT_EQ(journal.Events(), (Events{"x:waiter", "x:second"}));
    subscriber.Publish();
    waiter->Release();
}

class TaskQueueLogTest : public RudoLuaTest {};

TEST_F(TaskQueueLogTest, ARefusedWorkerThreadIsReportedAndItsTasksWait) {
    TaskJournal journal;
    RUDOTaskSubscriber subscriber;
    QueueHolder q;
    BeginCapture();
    RUDOThread::SetRefuseCreationForTesting(true);
    (new JournalTask(journal, "a"))->Start(q.queue, &subscriber);
    RUDOThread::SetRefuseCreationForTesting(false);
    std::string log = EndCapture();
    EXPECT_NE(log.find("TASK ERROR: could not create the worker thread"), std::string::npos) << log;
    EXPECT_FALSE(q.queue->IsRunning());
    EXPECT_EQ(q.queue->GetPendingCount(), 1u);
    EXPECT_TRUE(journal.Events().empty());

    // The next push creates the worker, which runs both in order.
    (new JournalTask(journal, "b"))->Start(q.queue, &subscriber);
    ASSERT_TRUE(WaitFor([&] { return subscriber.GetCompletedCount() == 2; }));
    EXPECT_EQ(journal.Events(), (Events{"x:a", "x:b"}));
    subscriber.Publish();
}

TEST_F(TaskQueueLogTest, AQueueThatNeverGotAWorkerReportsAndReleasesItsTasks) {
    TaskJournal journal;
    RUDOTaskSubscriber subscriber;
    QueueHolder q;
    RUDOThread::SetRefuseCreationForTesting(true);
    (new JournalTask(journal, "a"))->Start(q.queue, &subscriber);
    (new JournalTask(journal, "b"))->Start(q.queue, &subscriber);
    RUDOThread::SetRefuseCreationForTesting(false);
    EXPECT_EQ(journal.alive.load(), 2);
    BeginCapture();
    q.Destroy();
    std::string log = EndCapture();
    EXPECT_NE(log.find("with 2 task(s) that never ran"), std::string::npos) << log;
    EXPECT_EQ(journal.alive.load(), 0);
    EXPECT_TRUE(journal.Events().empty());
}

// ---------------------------------------------------------------------------
// Threads and locks

struct ThreadProbe {
    std::atomic<bool> started{false};
    std::atomic<int> runs{0};
    RUDOThread* seen = nullptr;
};

void StopAwareMain(void* parameter, RUDOThread* thread) {
    ThreadProbe* probe = static_cast<ThreadProbe*>(parameter);
    probe->seen = thread;
    ++probe->runs;
    probe->started = true;
    while (thread->GetState() != RUDOThread::STATE_STOPPING) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(RUDOThreadTest, StartStopJoinAndRestart) {
    RUDOThread thread;
    ThreadProbe probe;
    EXPECT_EQ(thread.GetState(), RUDOThread::STATE_NEW);
    thread.Join();  // nothing created: returns at once
    ASSERT_TRUE(thread.Start(&StopAwareMain, &probe, 0));
    EXPECT_EQ(thread.GetState(), RUDOThread::STATE_RUNNING);
    EXPECT_EQ(thread.GetMainFunc(), &StopAwareMain);
    ASSERT_TRUE(WaitFor([&] { return probe.started.load(); }));
    // Starting a running thread does nothing.
    EXPECT_TRUE(thread.Start(&StopAwareMain, &probe, 0));
    thread.Stop();
    EXPECT_EQ(thread.GetState(), RUDOThread::STATE_STOPPING);
    thread.Join();
    EXPECT_EQ(probe.runs.load(), 1);
    EXPECT_EQ(probe.seen, &thread);
    // A stopped thread starts again, here with an explicit stack size.
    probe.started = false;
    ASSERT_TRUE(thread.Start(&StopAwareMain, &probe, 256 * 1024));
    ASSERT_TRUE(WaitFor([&] { return probe.started.load(); }));
    thread.Stop();
    thread.Join();
    EXPECT_EQ(probe.runs.load(), 2);
}

TEST(RUDOThreadTest, ARefusedThreadLeavesTheStateAsItWas) {
    RUDOThread thread;
    ThreadProbe probe;
    RUDOThread::SetRefuseCreationForTesting(true);
    EXPECT_FALSE(thread.Start(&StopAwareMain, &probe, 0));
    RUDOThread::SetRefuseCreationForTesting(false);
    EXPECT_EQ(thread.GetState(), RUDOThread::STATE_NEW);
    EXPECT_FALSE(thread.HasNativeThread());
    thread.Join();
    EXPECT_EQ(probe.runs.load(), 0);
}

TEST(RUDOMutexTest, RecursiveLockAndConditionWait) {
    RUDOConditionVariable cv;
    bool ready = false;
    cv.Lock();
    cv.Lock();  // the owner may lock again
    cv.Unlock();
    std::thread other([&] {
        RUDOScopedMutexLock lock(cv);
        ready = true;
        cv.Signal();
    });
    while (!ready) cv.Wait();
    cv.Unlock();
    other.join();
    EXPECT_TRUE(ready);

    // Another thread cannot take a held mutex.
    RUDOMutex m;
    m.Lock();
    std::atomic<bool> got{false};
    std::thread t([&] {
        m.Lock();
        got = true;
        m.Unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(got.load());
    m.Unlock();
    t.join();
    EXPECT_TRUE(got.load());
}

}  // namespace
