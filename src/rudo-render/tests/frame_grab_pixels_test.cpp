// Armed frame grabs on a real OpenGL 3.3 context under Xvfb, on the GL3
// backend and on the Direct3D 10 layer, in the one-thread loop and in the
// two-thread loop's order of hand-over and frame: a scene of two layers (a red clear, and a green clear clipped to
// a scissor rectangle) is drawn by the render manager; "grabNextFrame"
// arms a grab of the window or of a target; the callback runs once with
// the image, whose pixels are computed from the rectangle's numbers. An
// error in the callback is logged and the frames go on.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "LayerPixelsSupport.h"
#include "rudo-gfx/textures/RUDOFrameBuffer.h"
#include "rudo-gfx/textures/RUDOFrameBufferTexture.h"
#include "rudo-image/RUDOImage.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The scene's colour at window pixel (x, y), y down, as RGBA: green inside
// the scissor rectangle (10, 8) to (30, 24), red elsewhere.
uint32_t FgExpected(int x, int y) { return x >= 10 && x < 30 && y >= 8 && y < 24 ? 0x00FF00FFu : 0xFF0000FFu; }

// Pixels of the image that differ from the scene; with `topFirst` false
// the image holds the bottom row first.
int FgWrongPixels(const RUDOImage& image, bool topFirst, std::string* first) {
    if (image.GetWidth() != uint32_t(kLpWidth) || image.GetHeight() != uint32_t(kLpHeight)) return -1;
    int wrong = 0;
    for (int y = 0; y < kLpHeight; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(image.GetRowAddr(uint32_t(topFirst ? y : kLpHeight - 1 - y)));
        for (int x = 0; x < kLpWidth; ++x) {
            const uint8_t* p = row + x * 4;
            const uint32_t got = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
            if (got == FgExpected(x, y)) continue;
            if (!wrong++ && first)
                *first = "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got);
        }
    }
    return wrong;
}

// The parameters: the backend (true: the Direct3D 10 layer), and the
// two-thread loop's order (a hand-over before each frame) instead of the
// one-thread loop.
class FrameGrabPixelsTest : public LayerPixelsTest, public testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    FrameGrabPixelsTest() : LayerPixelsTest(std::get<0>(GetParam())) {}
    bool TwoThreads() const { return std::get<1>(GetParam()); }
    void SetUp() override {
        LayerPixelsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClasses<RUDOGfxMgr, RUDOImage, RUDOFrameBuffer, RUDOFrameBufferTexture>();
        ASSERT_EQ(Run(kLpScissorScene), 0);
        ASSERT_EQ(Run("window = RUDOGfxMgr.getFrameBuffer(); calls = 0\n"
                      "function count(image) calls = calls + 1; got = image end"),
                  0);
        SetTwoThreads(TwoThreads());
    }
    void TearDown() override {
        if (glContext) {
            SetTwoThreads(false);
            Run("RUDORenderMgr.setRender(nil) got = nil collectgarbage()");
        }
        LayerPixelsTest::TearDown();
    }
    // One frame: in the two-thread loop the hand-over comes first.
    void Step() {
        if (TwoThreads()) HandOver();
        render->Render();
    }
    // Frames until the callback could have run: the two-thread loop
    // completes a grab at the hand-over after its frame.
    void StepsForOneGrab() {
        Step();
        if (TwoThreads()) {
            EXPECT_EQ(Calls(), 0) << "the render thread ran the callback";
            Step();
        }
    }
    int Calls() { return static_cast<int>(Number("return calls")); }
    RUDOImage* Image(const char* name) { return Global<RUDOImage>(name); }
};

}  // namespace

TEST_P(FrameGrabPixelsTest, AGrabOfTheWindowCallsBackOnceWithItsPixels) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    for (bool flip : {true, false}) {
        SCOPED_TRACE(flip ? "flip" : "no flip");
        const std::string arm = std::string(
                                    "calls = 0; got = nil; img = RUDOImage.new()\n"
                                    "window:grabNextFrame(img, ") +
                                (flip ? "true" : "false") + ", count)";
        ASSERT_EQ(Run(arm.c_str()), 0);
        ASSERT_TRUE(Global<RUDOFrameBuffer>("window")->mGrabPending);
        StepsForOneGrab();
        EXPECT_EQ(Calls(), 1);
        EXPECT_TRUE(Bool("return got == img and not window:isPendingGrab()"));
        // Without flip the rows come in the device's own order: the
        // Direct3D 10 layer reads its window top row first, OpenGL bottom
        // row first.
        std::string first;
        EXPECT_EQ(FgWrongPixels(*Image("img"), flip || onDX10, &first), 0) << first;
        // Later frames do not grab again.
        Step();
        Step();
        EXPECT_EQ(Calls(), 1);
    }
    // Without an image of its own the grab fills one of the window's size.
    ASSERT_EQ(Run("calls = 0; got = nil; window:getGrabbedImage(true); window:grabNextFrame(count)"), 0);
    StepsForOneGrab();
    EXPECT_EQ(Calls(), 1);
    ASSERT_TRUE(Bool("return got ~= nil and got == window:getGrabbedImage()"));
    std::string first;
    EXPECT_EQ(FgWrongPixels(*Image("got"), true, &first), 0) << first;
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

TEST_P(FrameGrabPixelsTest, AnErrorInTheCallbackIsLoggedAndFramesGoOn) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    BeginCapture();
    ASSERT_EQ(
        Run("img = RUDOImage.new(); window:grabNextFrame(img, true, function() error('grab callback fails') end)"), 0);
    StepsForOneGrab();
    Step();
    const std::string text = EndCapture();
    EXPECT_NE(text.find("grab callback fails"), std::string::npos) << text;
    EXPECT_FALSE(Bool("return window:isPendingGrab()"));
    // The next grab completes as usual.
    ASSERT_EQ(Run("calls = 0; window:grabNextFrame(img, true, count)"), 0);
    StepsForOneGrab();
    EXPECT_EQ(Calls(), 1);
    std::string first;
    EXPECT_EQ(FgWrongPixels(*Image("img"), true, &first), 0) << first;
}

// A target is read back after a frame that draws into it: armed while no
// layer draws there, the grab waits.
TEST_P(FrameGrabPixelsTest, AGrabOfATargetWaitsForAFrameThatDrawsIntoIt) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    ASSERT_EQ(Run(R"(
        target = RUDOFrameBufferTexture.new(); target:init(64, 48)
        img = RUDOImage.new(); target:grabNextFrame(img, true, count)
    )"),
              0);
    Step();
    Step();
    Step();
    EXPECT_EQ(Calls(), 0);
    EXPECT_TRUE(Bool("return target:isPendingGrab()"));
    ASSERT_EQ(Run(R"(
        back:setFrameBuffer(target); front:setFrameBuffer(target)
    )"),
              0);
    StepsForOneGrab();
    EXPECT_EQ(Calls(), 1);
    // The target was drawn with y down like the window: with flip its rows
    // come out top first on OpenGL too.
    std::string first;
    EXPECT_EQ(FgWrongPixels(*Image("img"), true, &first), 0) << first;
    Step();
    EXPECT_EQ(Calls(), 1);
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BackendsAndLoops, FrameGrabPixelsTest, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<bool, bool>>& i) {
                             return LpBackendName(std::get<0>(i.param)) +
                                    (std::get<1>(i.param) ? "TwoThreads" : "OneThread");
                         });

// Grabs still armed or read back but not completed when the game ends
// (the target's only holder is the render manager by then): its hold on
// the frame buffers goes with the context.
TEST_P(FrameGrabPixelsTest, GrabsStillArmedAtTheEnd) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    ASSERT_EQ(Run(R"(
        target = RUDOFrameBufferTexture.new(); target:init(16, 16)
        target:grabNextFrame(RUDOImage.new(), true, count)
        window:grabNextFrame(RUDOImage.new(), true, count)
        target = nil
        collectgarbage()
    )"),
              0);
    Step();
    // The window's grab completed in the one-thread loop; in the two-thread
    // loop it waits for the next hand-over.
    EXPECT_EQ(Calls(), TwoThreads() ? 0 : 1);
}
