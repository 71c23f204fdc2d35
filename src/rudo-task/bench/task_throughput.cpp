// Throughput of empty tasks through a task queue and its publication, beside
// a plain worker thread with a locked std::queue of std::function jobs and a
// locked result queue drained by the main thread (the same two hand-offs).
//
//   rudo-task_task_throughput [tasks [repetitions]]     (defaults 200000 and 5)
//   (JB_BENCH_SMOKE set: defaults 2000 tasks, 1 repetition, a run check only)
//
// Prints tasks per second for each and the ratio engine/reference (time; 1.00
// = as fast, above 1 the engine is slower).
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "rudo-task/RUDOTask.h"
#include "rudo-task/RUDOTaskQueue.h"

namespace {

class EmptyTask : public RUDOTask {
public:
    explicit EmptyTask(long* published) : mPublished(published) {}
    void Execute() override {}
    void Publish() override { ++*mPublished; }

private:
    long* mPublished;
};

double EngineSeconds(long tasks) {
    RUDOTaskSubscriber subscriber;
    RUDOTaskQueue* queue = new RUDOTaskQueue;
    queue->Retain();
    long published = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < tasks; ++i) {
        (new EmptyTask(&published))->Start(queue, &subscriber);
        if ((i & 1023) == 1023) subscriber.Publish();
    }
    while (published < tasks) subscriber.Publish();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    queue->Release();
    return s;
}

// The reference: one worker, a job queue and a done queue, both locked.
double ReferenceSeconds(long tasks) {
    std::mutex jobsMutex, doneMutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs, done;
    bool stop = false;
    std::thread worker([&] {
        std::unique_lock<std::mutex> lock(jobsMutex);
        for (;;) {
            while (!jobs.empty()) {
                std::function<void()> job = std::move(jobs.front());
                jobs.pop_front();
                lock.unlock();
                job();
                {
                    std::lock_guard<std::mutex> d(doneMutex);
                    done.push_back(std::move(job));
                }
                lock.lock();
            }
            if (stop) break;
            wake.wait(lock);
        }
    });
    long published = 0;
    auto drain = [&] {
        std::deque<std::function<void()>> ready;
        {
            std::lock_guard<std::mutex> d(doneMutex);
            ready.swap(done);
        }
        published += static_cast<long>(ready.size());
    };
    const auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < tasks; ++i) {
        {
            std::lock_guard<std::mutex> lock(jobsMutex);
            jobs.push_back([] {});
        }
        wake.notify_one();
        if ((i & 1023) == 1023) drain();
    }
    while (published < tasks) drain();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    {
        std::lock_guard<std::mutex> lock(jobsMutex);
        stop = true;
    }
    wake.notify_one();
    worker.join();
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = std::getenv("JB_BENCH_SMOKE") != nullptr;
    const long tasks = argc > 1 ? std::atol(argv[1]) : smoke ? 2000 : 200000;
    const int reps = argc > 2 ? std::atoi(argv[2]) : smoke ? 1 : 5;
    double engine = 1e30, reference = 1e30;
    for (int r = 0; r < reps; ++r) {
        const double e = EngineSeconds(tasks);
        const double f = ReferenceSeconds(tasks);
        if (e < engine) engine = e;
        if (f < reference) reference = f;
    }
    std::printf(
        "empty tasks through queue + publish: %10.0f tasks/s   std::thread+std::deque reference %10.0f "
        "tasks/s   ratio %.3f\n",
        tasks / engine, tasks / reference, engine / reference);
    return 0;
}
