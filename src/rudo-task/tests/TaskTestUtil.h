// A task that records where and in which order it ran, for the queue tests.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rudo-task/RUDOTask.h"
#include "rudo-task/RUDOTaskQueue.h"

// Log shared by the tasks of a test, appended to by the worker and the publishing thread. `alive`
// counts the JournalTask objects not yet destroyed, so a test can check that every reference was
// given back. The journal must outlive its tasks, which refer to it.
struct TaskJournal {
    std::mutex mutex;
    std::vector<std::string> events;
    std::atomic<int> alive{0};

    void Add(const std::string& e) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(e);
    }
    // Returns a copy, so the caller can compare it while a worker goes on appending.
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
};

class JournalTask : public RUDOTask {
public:
    JournalTask(TaskJournal& journal, std::string name, uint32_t taskPriority = PRIORITY_COMPLETED, int executeMs = 0)
        : mJournal(journal), mName(std::move(name)), mExecuteMs(executeMs) {
        priority = taskPriority;
        ++mJournal.alive;
    }
    ~JournalTask() override { --mJournal.alive; }

    void Execute() override {
        if (mExecuteMs) std::this_thread::sleep_for(std::chrono::milliseconds(mExecuteMs));
        // Stored before the journal entry, whose mutex makes the value visible to a thread that
        // has seen the entry.
        executeThread = std::this_thread::get_id();
        mJournal.Add("x:" + mName);
    }
    void Publish() override {
        publishThread = std::this_thread::get_id();
        mJournal.Add("p:" + mName);
        if (onPublish) onPublish();
    }

    std::thread::id executeThread;
    std::thread::id publishThread;
    void (*onPublish)() = nullptr;

private:
    TaskJournal& mJournal;
    std::string mName;
    int mExecuteMs;
};

// Waits (bounded) until the predicate holds.
template <class F>
bool WaitFor(F predicate, int timeoutMs = 300000) {
    // Counts the 2 ms sleeps, not real time, so the wait can outlast timeoutMs.
    for (int waited = 0; waited < timeoutMs; waited += 2) {
        if (predicate()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Catches a condition that came true during the last sleep.
    return predicate();
}
