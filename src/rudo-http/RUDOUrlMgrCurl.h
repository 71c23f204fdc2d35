// RUDOUrlMgrCurl: the asynchronous HTTP transfers of one context.
//
// One libcurl multi handle, one lock and at most one worker thread. A task's
// PerformAsync hands itself over (AddHandle); the worker drives every
// transfer through the multi interface; once per step the update thread's
// Process collects the finished transfers and completes their tasks, so
// every completion function runs on the update thread. The worker exists
// only while transfers are pending: the first one starts it, and the Process
// (or RemoveHandle) that finds nothing pending stops and joins it.
//
// Every use of the multi handle, the map and the worker field is under the
// lock; the wait for socket activity and the completion of tasks are not.
// The worker waits for socket activity or libcurl's time-out, never longer
// than 10 ms, so it neither spins nor delays a stop.
#pragma once

#include <cstdint>
#include <map>

#include "jb-core/JBContext.h"
#include "rudo-task/RUDOMutex.h"

typedef void CURL;
typedef void CURLM;
class RUDOHttpTaskCurl;
class RUDOThread;

class RUDOUrlMgrCurl : public JBContextClass<RUDOUrlMgrCurl, RTTIBase> {
public:
    JB_RTTI_TYPENAME(RUDOUrlMgrCurl)

    static constexpr uint32_t kMaxWaitMs = 10;

    RUDOUrlMgrCurl();
    ~RUDOUrlMgrCurl() override;

    void AddHandle(RUDOHttpTaskCurl* task);
    // Takes a task's transfer out, finished or not; no completion runs.
    void RemoveHandle(RUDOHttpTaskCurl* task);
    // Per step, update thread: completes the finished transfers. False when
    // nothing is pending.
    bool Process();

    static void ThreadMain(void* parameter, RUDOThread* thread);

    // For tests: transfers pending, and whether a worker exists.
    size_t GetPendingCount();
    bool HasWorker();

private:
    // With the lock held: stops and forgets the worker when nothing is
    // pending; returns it for the caller to join after unlocking.
    RUDOThread* DetachIdleWorker();
    static void JoinWorker(RUDOThread* worker);

    std::map<CURL*, RUDOHttpTaskCurl*> mTransfers;
    CURLM* mMulti = nullptr;
    RUDOThread* mWorker = nullptr;
    RUDOMutex mLock;
};
