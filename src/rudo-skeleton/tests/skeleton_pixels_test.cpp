// A two-bone skeleton drawn on a real OpenGL 3.3 context under Xvfb at two
// poses, whole (RUDOSpineSkeletonSimple) and through its slot props
// (RUDOSpineSkeleton), compared with the frames make_skeleton_goldens.py
// computes from the fixture (tests/data/pose.json, pose_a.png, pose_b.png).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../../rudo-gfx/tests/GfxPixelsSupport.h"
#include "SkeletonTestSupport.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-stream/JBFileStream.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-image/RUDOImageFormatPng.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"
#include "testing/JBTestGLFixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Window, buffer and golden size in pixels. The Lua set-up chunk repeats them as 64 and 48, and a
// golden must hold exactly 64 * 48 * 3 = 9216 bytes, so all of these change together.
constexpr int kSkW = 64, kSkH = 48;

// RGB pixels of a golden frame, top row first.
std::vector<uint8_t> ReadGolden(const std::string& path) {
    RUDOImage image;
    JBFileStream stream;
    // A file that can't be opened or decoded gives an empty vector, which the size assertion in
    // ExpectPixels reports under the golden's name.
    if (!stream.OpenRead(path.c_str())) return {};
    RUDOImageFormatPng png;
    if (!png.ReadImage(image, stream, RUDOImage::TRUECOLOR)) return {};
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x) {
            // Red sits in the lowest byte and the top byte is dropped, so 0xFF0080FF is stored as
            // 255, 128, 0.
            const uint32_t c = image.GetColor(x, y);
            out.push_back(c & 0xFF);
            out.push_back((c >> 8) & 0xFF);
            out.push_back((c >> 16) & 0xFF);
        }
    return out;
}

// On the recording set-up of the skeleton tests, the window's context: the
// recorder is let go before the context is detected.
class SkeletonPixelsTest : public jbtest::GLTestOn<SkeletonTest> {
protected:
    void SetUp() override {
        OpenWindow("skeleton", kSkW, kSkH);
        // A skip or fatal assertion returns from the function it is written in, so OpenWindow's
        // outcome has to be asked for here before any context is used.
        if (IsSkipped() || HasFatalFailure()) return;
        AffirmDrawing();
        RUDORegisterLuaClasses<RUDORenderMgr, RUDOShaderMgr, RUDOPartitionViewLayer, RUDOViewport, RUDOCamera>();
        SelectBackend(jbtest::GfxBackend::GL3);
        mgr->SetActiveGfx(nullptr);
        DetectContext();
        mgr->SetBufferSize(kSkW, kSkH);
        RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::DECK2D_SHADER)->GetProgram()->FinishInit();
        PublishTexture("white", 1, 1);
        // Apart from vp these are Lua globals on purpose: the chunks the tests run later refer to
        // layer, data and shader by name.
        Expect(R"(
            layer = RUDOPartitionViewLayer.new()
            local vp = RUDOViewport.new()
            vp:setSize(0, 0, 64, 48)
            vp:setScale(64, 48)
            layer:setViewport(vp)
            layer:setClearColor(0, 0, 0, 1)
            RUDORenderMgr.setRender({layer})
            atlas = RUDOSpineAtlas.new()
            atlas:addRegion("white", white, 1, 1, 1, 1)
            data = RUDOSpineSkeletonData.new()
            assert(data:loadWithAtlas(DIR .. "pose.json", atlas))
            shader = RUDOShaderMgr.getShader(RUDOShaderMgr.DECK2D_SHADER)
        )");
    }
    // One frame; the window's pixels, top row first.
    std::vector<uint8_t> Frame() {
        UpdateNodes();
        return Render();
    }
    // The frame drawn, without the node update of a simulation step.
    std::vector<uint8_t> Render() {
        render->Render();
        mgr->GetGfxState().FlushToGPU();
        JBGfx* gfx = mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
        gfxtest::ReadBack* read = new gfxtest::ReadBack();
        // The reference taken here keeps the read-back alive until its bytes have been copied out;
        // Release below gives it up.
        read->Retain();
        gfx->ReadPixels(0, 0, kSkW, kSkH, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, read, 0);
        std::vector<uint8_t> out(read->bytes.size());
        // OpenGL returns the bottom row first, so output row 0 is copied from byte 47 * 64 * 4 =
        // 12032. If nothing was read back the loop is not entered, and the empty result fails the
        // size check in ExpectPixels.
        for (int y = 0; y < kSkH && !read->bytes.empty(); ++y)
            std::copy_n(&read->bytes[size_t(kSkH - 1 - y) * kSkW * 4], kSkW * 4, &out[size_t(y) * kSkW * 4]);
        read->Release();
        return out;
    }
    // The frame against a golden: every pixel the golden calls, within 2 levels.
    void ExpectGolden(const char* golden, const char* what) { ExpectPixels(Frame(), golden, what); }
    void ExpectPixels(const std::vector<uint8_t>& px, const char* golden, const char* what) {
        const std::vector<uint8_t> want = ReadGolden(dataDir + golden);
        // Both sizes are asserted before the loop indexes the buffers. A failed assertion leaves
        // this function, while the calling test carries on with its next statement.
        ASSERT_EQ(want.size(), size_t(kSkW * kSkH * 3)) << golden;
        ASSERT_EQ(px.size(), size_t(kSkW * kSkH * 4));
        int compared = 0, lit = 0, mismatched = 0;
        std::string first;
        for (int i = 0; i < kSkW * kSkH; ++i) {
            const uint8_t* w = &want[size_t(i) * 3];
            // Pure magenta in a golden means "do not compare", so a skeleton drawn in that colour
            // could not be tested this way.
            if (w[0] == 255 && w[1] == 0 && w[2] == 255) continue;  // too near an edge to call
            const uint8_t* p = &px[size_t(i) * 4];
            ++compared;
            if (w[0] || w[1] || w[2]) ++lit;
            // The bytes are promoted to int before subtracting, so nothing wraps: 1 against 3
            // differs by 2 and passes, 1 against 4 counts as a mismatch.
            if (std::abs(p[0] - w[0]) > 2 || std::abs(p[1] - w[1]) > 2 || std::abs(p[2] - w[2]) > 2) {
                // The old value of the counter is tested, so the text describes the first mismatch
                // alone. Index 130 is reported as 2,2, since 130 % 64 and 130 / 64 are both 2.
                if (!mismatched++)
                    first = std::to_string(i % kSkW) + "," + std::to_string(i / kSkW) + ": got " +
                            std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + " want " +
                            std::to_string(w[0]) + "," + std::to_string(w[1]) + "," + std::to_string(w[2]);
            }
        }
        // These two limits keep the comparison from passing on nothing: more than 2304 of the 3072
        // pixels must have been compared, and more than 80 of those must be other than black in
        // the golden.
        EXPECT_GT(compared, kSkW * kSkH * 3 / 4) << what;
        EXPECT_GT(lit, 80) << what;
        EXPECT_EQ(mismatched, 0) << what << " " << golden << " first at " << first;
    }
};

TEST_F(SkeletonPixelsTest, WholeSkeletonAtTwoPosesMatchesTheGoldens) {
#if defined(__SANITIZE_ADDRESS__)
    // Leak checking is off for what this thread allocates until the test body ends.
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    Expect(R"(
        sk = RUDOSpineSkeletonSimple.new()
        sk:load(data)
        sk:setShader(shader)
        sk:setTexture(white)
        sk:setPartition(layer:getLayerPartition())
    )");
    ExpectGolden("pose_a.png", "simple, pose a");
    // Only bone rotations change here; the node update inside Frame comes between them and the
    // drawing.
    Expect("sk:setBoneRot('upper', 60); sk:setBoneRot('lower', -90)");
    ExpectGolden("pose_b.png", "simple, pose b");
}

TEST_F(SkeletonPixelsTest, SlotPropsAtTwoPosesMatchTheGoldens) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    // Shader and texture go on the slot props instead of the skeleton. The goldens are those of
    // the whole-skeleton test, so both ways of drawing must give the same picture within the
    // tolerance.
    Expect(R"(
        sk = RUDOSpineSkeleton.new()
        sk:load(data)
        for _, p in ipairs({sk:getSlotProps()}) do
            p:setShader(shader)
            p:setTexture(white)
        end
        sk:setPartition(layer:getLayerPartition())
        sk:forceUpdateSlots()
    )");
    ExpectGolden("pose_a.png", "slot props, pose a");
    Expect("sk:setBoneRot('upper', 60); sk:setBoneRot('lower', -90); sk:updateSpine()");
    ExpectGolden("pose_b.png", "slot props, pose b");
}

// The two-thread loop as the host runs it: the skeleton in the render
// group, whose node updates wait for the hand-over; the pose changed on a
// thread of its own after a hand-over; frames drawn without one between.
// Each frame shows the pose of the last hand-over, until the next.
class SkeletonTwoThreadPixelsTest : public SkeletonPixelsTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SkeletonPixelsTest::SetUp();
        if (!glContext || HasFatalFailure()) return;
        group = RUDONodeMgr::Get()->GetRenderGroup();
        group->SetDeferring(true);
        render->mFlushRenderGroup = [] { RUDONodeMgr::Get()->SyncRenderGroup(); };
        render->SetAsync(true);
        mgr->GetResourceClerk().SetAsync(true);
    }
    // The asynchronous modes, the hook and the deferring are undone first, so that the base
    // TearDown runs in the same one-thread mode as in the other tests.
    void TearDown() override {
        if (glContext) {
            render->SetAsync(false);
            mgr->GetResourceClerk().SetAsync(false);
            render->mFlushRenderGroup = nullptr;
            group->SetDeferring(false);
        }
        SkeletonPixelsTest::TearDown();
    }
    // The clerk is told of the hand-over for just as long as the render state is synchronised. No
    // update thread runs meanwhile, because OnUpdateThread joins its thread before returning.
    void HandOver() {
        RUDOGfxResourceClerk& clerk = mgr->GetResourceClerk();
        clerk.SetInHandOff(true);
        render->SyncRenderState();
        clerk.SetInHandOff(false);
    }
    // The join makes this a matter of which thread does the work, not of two running at once: the
    // Lua state is used by one thread at a time.
    void OnUpdateThread(const char* chunk) {
        std::thread update([&] { Expect(chunk); });
        update.join();
    }
    RUDONodeGroup* group = nullptr;
};

TEST_P(SkeletonTwoThreadPixelsTest, FramesDrawThePoseOfTheLastHandOverUntilTheNext) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    const bool slotProps = GetParam();
    Expect(slotProps ? "sk = RUDOSpineSkeleton.new()" : "sk = RUDOSpineSkeletonSimple.new()");
    RUDOGraphicsProp* sk = nullptr;
    {
        // SetNodeGroup is called from C++, so the object is fetched from the Lua global; the pop
        // restores the stack, and the global still refers to the object.
        lua_getglobal(L, "sk");
        sk = RUDOLuaState(L).GetLuaObject<RUDOGraphicsProp>(-1, false);
        lua_pop(L, 1);
    }
    ASSERT_TRUE(sk);
    // The group is set before the chunk below schedules the update, so the deferring group is
    // already in place at that point.
    sk->SetNodeGroup(group);
    // One chunk serves both kinds: where sk has no getSlotProps, the skeleton itself is the single
    // entry that gets the shader and texture.
    Expect(R"(
        sk:load(data)
        local props = {sk}
        if sk.getSlotProps then props = {sk:getSlotProps()} end
        for _, p in ipairs(props) do
            p:setShader(shader)
            p:setTexture(white)
        end
        sk:setPartition(layer:getLayerPartition())
        sk:scheduleUpdate()
    )");
    HandOver();
    ExpectPixels(Render(), "pose_a.png", "pose a after the first hand-over");
    OnUpdateThread("sk:setBoneRot('upper', 60); sk:setBoneRot('lower', -90); sk:updateSpine()");
    // The bones are already turned, but no hand-over has followed, so the previous golden must
    // still match.
    ExpectPixels(Render(), "pose_a.png", "pose a while the update thread has posed b");
    HandOver();
    ExpectPixels(Render(), "pose_b.png", "pose b after the next hand-over");
    // Drawing again without a hand-over must repeat the frame, which shows that drawing does not
    // use up the state handed over.
    ExpectPixels(Render(), "pose_b.png", "pose b drawn again");
}

// Bool() runs the test with false and then true, named Whole and SlotProps in the test's output.
INSTANTIATE_TEST_SUITE_P(Kinds, SkeletonTwoThreadPixelsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "SlotProps" : "Whole");
                         });

}  // namespace
