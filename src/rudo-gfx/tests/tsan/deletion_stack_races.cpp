// Handles pushed on the deletion queue from two threads while the render
// thread deletes what is queued.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-gfx/JBGfxRetained.h"
#include "rudo-gfx/RUDOGfxMgr.h"

namespace {

// Two threads each queue 2000 handles while the calling thread drains the queue, until both have
// counted themselves out of running. After the joins a last drain has to leave the queue empty.
TEST(DeletionStackRaces, TwoPushersAndTheDeleter) {
    JBContext* context = JBContextMgr::Create();
    RUDOGfxMgr* mgr = RUDOGfxMgr::Affirm();
    JBGfxRetained recorder;
    mgr->SetActiveGfx(&recorder);
    RUDOGfxResourceClerk& clerk = mgr->GetResourceClerk();
    constexpr int kPerThread = 2000;
    std::atomic<int> running{2};
    auto push = [&]() {
        for (int i = 0; i < kPerThread; ++i) {
            JBGfxHandle h(new JBGfxResource(JBGFX_RESOURCE_BUFFER, static_cast<uint32_t>(i + 1), JBGFX_STATUS_ALLOCATED,
                                            nullptr));
            EXPECT_TRUE(clerk.PushHandleForDeletion(h));
        }
        running.fetch_sub(1);
    };
    std::thread a(push), b(push);
    while (running.load() > 0) clerk.DeleteQueuedHandles();
    a.join();
    b.join();
    // A thread may push its last handles after the loop's final drain has run and before running
    // reaches 0, so this call takes what is left.
    clerk.DeleteQueuedHandles();
    EXPECT_EQ(clerk.GetQueuedHandleCount(), 0u);
    mgr->SetActiveGfx(nullptr);
    JBContextMgr::Delete(context);
    JBContextMgr::SetCurrent(nullptr);
}

}  // namespace
