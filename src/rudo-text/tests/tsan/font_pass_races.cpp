// One font used by two threads: the update thread queues glyphs of new
// sizes and codes (and reads what the passes produced under the font's
// lock) while the render thread runs pending passes with the FreeType
// reader into a dynamic cache.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "jb-core/JBContext.h"
#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JBGfxRetained.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-text/RUDODynamicGlyphCache.h"
#include "rudo-text/RUDOFont.h"
#include "rudo-text/RUDOFreeTypeFontReader.h"

namespace {

TEST(FontPassRaces, QueueingBesideRenderThreadPasses) {
    JBContext* context = JBContextMgr::Create();
    RUDOGfxMgr* mgr = RUDOGfxMgr::Affirm();
    JBGfxRetained recorder;
    mgr->SetActiveGfx(&recorder);
    {
        JBStrongPtr<RUDOFont> font(new RUDOFont());
        JBStrongPtr<RUDOFreeTypeFontReader> reader(new RUDOFreeTypeFontReader());
        JBStrongPtr<RUDODynamicGlyphCache> cache(new RUDODynamicGlyphCache());
        font->mFilename = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        font->SetReader(reader.Get());
        font->SetCache(cache.Get());

        constexpr uint32_t kCodes = 120;
        std::atomic<bool> done{false};
        std::atomic<uint32_t> placedSeen{0};
        std::thread update([&]() {
            for (uint32_t i = 0; i < kCodes; ++i) {
                const float size = float(10 + (i % 4) * 6);
                font->AffirmGlyph(size, 'A' + (i % 58));
                font->AffirmGlyph(0, 0x400 + i);  // the default size
                RUDOScopedMutexLock lock(font->GetLock());
                uint32_t placed = 0;
                for (auto& entry : font->mGlyphSets)
                    for (RUDOGlyph* g = entry.second.mPlacedGlyphs; g; g = g->mNext) ++placed;
                placedSeen = placed;
            }
            done = true;
        });
        while (!done.load()) font->ProcessPendingGlyphs();
        update.join();
        font->ProcessPendingGlyphs();
        EXPECT_FALSE(font->HasPendingGlyphs());
        uint32_t glyphs = 0;
        for (auto& entry : font->mGlyphSets)
            for (auto& g : entry.second.mGlyphMap) {
                ++glyphs;
                EXPECT_NE(g.second.mPageID, RUDOGlyph::NONE) << g.first;
            }
        EXPECT_GT(glyphs, kCodes);
        EXPECT_GE(cache->GetPageCount(), 1u);
    }
    mgr->SetActiveGfx(nullptr);
    JBContextMgr::Delete(context);
    JBContextMgr::SetCurrent(nullptr);
}

}  // namespace
