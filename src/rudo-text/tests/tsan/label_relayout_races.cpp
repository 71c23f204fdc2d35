// A text label laid out anew on every step of the two-thread loop: the
// update thread changes its text (bringing new glyphs now and then) and
// lays it out twice a step, as a spooling label's completion test does,
// while the render thread draws the copy of the last hand-over; at each
// hand-over (the update thread waiting) the render thread syncs, which
// renders the queued glyphs and captures the label.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "jb-core/JBContext.h"
#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JBGfxRetained.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-text/RUDODynamicGlyphCache.h"
#include "rudo-text/RUDOFont.h"
#include "rudo-text/RUDOFreeTypeFontReader.h"
#include "rudo-text/RUDOTextLabel.h"

namespace {

RUDOTextLabel* gRacesLabel = nullptr;

void RacesCapture() {
    if (gRacesLabel) gRacesLabel->CaptureRenderState();
}

TEST(LabelRelayoutRaces, RelayoutEveryStepBesideTheRenderThread) {
    JBContext* context = JBContextMgr::Create();
    RUDONodeMgr::Affirm();
    RUDOGfxMgr* mgr = RUDOGfxMgr::Affirm();
    RUDOMaterialMgr::Affirm();
    RUDOShaderMgr::Affirm();
    RUDOVertexFormatMgr::Affirm();
    RUDORenderMgr* render = RUDORenderMgr::Affirm();
    JBGfxRetained recorder;
    mgr->SetActiveGfx(&recorder);
    {
        JBStrongPtr<RUDOFont> font(new RUDOFont());
        font->mFilename = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        font->SetReader(new RUDOFreeTypeFontReader());
        font->SetCache(new RUDODynamicGlyphCache());
        JBStrongPtr<RUDOTextStyle> style(new RUDOTextStyle());
        style->SetFont(font.Get());
        style->mSize = 14;
        JBStrongPtr<RUDOTextLabel> label(new RUDOTextLabel());
        label->mStyles.BindDefaultStyle(style.Get());
        label->SetRect(0, 0, 200, 400);
        gRacesLabel = label.Get();
        render->mFlushRenderGroup = RacesCapture;
        render->SetAsync(true);

        constexpr int kSteps = 60;
        std::mutex m;
        std::condition_variable cv;
        int phase = 0;  // even: a step and a frame side by side; odd: the hand-over
        int stepsDone = 0, framesDone = 0;
        std::thread update([&] {
            for (int step = 0; step < kSteps; ++step) {
                std::string text = "step <c:f0f>" + std::to_string(step) + "</> ";
                for (int k = 0; k < 6; ++k) text += char('A' + (step * 7 + k) % 58);
                text += " \xce\xb1\xce\xb2 words to wrap around the frame";
                label->SetText(text.c_str());
                label->Refresh();
                label->Layout();  // the completion test of a spooling label
                std::unique_lock<std::mutex> lock(m);
                ++stepsDone;
                cv.notify_all();
                cv.wait(lock, [&] { return phase > 2 * step; });  // the hand-over is done
            }
        });
        for (int frame = 0; frame < kSteps; ++frame) {
            // The frame: the render copy drawn while the update thread steps.
            label->Draw(0);
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return stepsDone > frame; });
            render->SyncRenderState();  // the update thread waits here
            ++framesDone;
            phase = 2 * frame + 1;
            cv.notify_all();
        }
        update.join();
        EXPECT_EQ(framesDone, kSteps);
        EXPECT_GT(label->mRenderLayout.GetSpriteCount(), 20u);
        // Every glyph the last layout shows has been placed in a page.
        for (uint32_t i = 0; i < label->mRenderLayout.GetSpriteCount(); ++i)
            EXPECT_NE(label->mRenderLayout.GetSprite(i).mGlyph->mPageID, RUDOGlyph::NONE);
        render->SetAsync(false);
        render->mFlushRenderGroup = nullptr;
        gRacesLabel = nullptr;
    }
    mgr->SetActiveGfx(nullptr);
    JBContextMgr::Delete(context);
    JBContextMgr::SetCurrent(nullptr);
}

}  // namespace
