// Frame grabs in the two-thread loop: the update thread arms a grab of the
// window whenever none is pending and reads the image, while the render
// thread draws the frame, reads the armed grab back and (standing in for
// the device) delivers its pixels; at each hand-over (the update thread
// waiting) the render manager completes the grab, which fills the image
// and calls the script's callback.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "../../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "jb-gfx/JBGfxRetained.h"
#include "jb-stream/JBCopyOnWrite.h"
#include "rudo-gfx/textures/RUDOFrameBuffer.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-image/RUDOImage.h"

namespace {

class FrameGrabRaces : public RudoLuaTest {};

TEST_F(FrameGrabRaces, ArmedOnTheUpdateThreadCompletedAtTheHandOver) {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Affirm();
    RUDORenderMgr* render = RUDORenderMgr::Affirm();
    JBGfxRetained recorder;
    mgr->SetActiveGfx(&recorder);
    mgr->OnContextDetected();
    mgr->SetBufferSize(8, 4);
    RUDORegisterLuaClasses<RUDOGfxMgr, RUDOFrameBuffer, RUDOImage>();
    ASSERT_EQ(Run("fb = RUDOGfxMgr.getFrameBuffer(); img = RUDOImage.new(); calls = 0\n"
                  "function count(image) calls = calls + 1 end"),
              0);
    RUDOFrameBuffer* fb = mgr->GetDefaultFrameBuffer();
    RUDOGfxResourceClerk& clerk = mgr->GetResourceClerk();
    render->SetAsync(true);
    clerk.SetAsync(true);

    constexpr int kSteps = 40;
    std::mutex m;
    std::condition_variable cv;
    int handOvers = 0, stepsDone = 0;
    int failures = 0;
    std::thread update([&] {
        for (int step = 0; step < kSteps; ++step) {
            const char* code = step % 4 == 0
                                   ? "if not fb:isPendingGrab() then fb:grabNextFrame(img, true, count) end"
                                   : "if not fb:isPendingGrab() then fb:grabNextFrame(img, false, count) end\n"
                                     "local w, h = img:getSize()";
            if (Run(code) != 0) ++failures;
            std::unique_lock<std::mutex> lock(m);
            ++stepsDone;
            cv.notify_all();
            cv.wait(lock, [&] { return handOvers > step; });
        }
    });
    for (int frame = 0; frame < kSteps; ++frame) {
        render->Render();
        // The recorder keeps the read-back; its result comes from here, on
        // the render thread, as a device's would.
        if (RUDOFrameBuffer::GrabRequest* request = fb->mGrabIssued) {
            JBCopyOnWrite pixels;
            pixels.Reserve(8 * 4 * 4);
            std::memset(pixels.GetBufferMutable(), frame, 8 * 4 * 4);
            fb->OnReadPixels(pixels, reinterpret_cast<uintptr_t>(request));
        }
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return stepsDone > frame; });
        clerk.SetInHandOff(true);
        render->SyncRenderState();  // the update thread waits here
        clerk.SetInHandOff(false);
        ++handOvers;
        cv.notify_all();
    }
    update.join();
    EXPECT_EQ(failures, 0);
    // A grab armed in a step is taken at the hand-over after it, read back
    // in the next frame and completed at the hand-over after that frame.
    EXPECT_EQ(Number("return calls"), kSteps / 2);
    EXPECT_TRUE(Bool("local w, h = img:getSize() return w == 8 and h == 4"));
    render->SetAsync(false);
    clerk.SetAsync(false);
    mgr->SetActiveGfx(nullptr);
}

}  // namespace
