// A context with a Lua runtime, the graphics state on a recording interface,
// the node and action managers and the skeleton classes published, and the
// image formats' PNG reader installed (atlas pages are PNG files).
#pragma once

#include <string>

#include "../../rudo-gfx/tests/GfxStateTestSupport.h"
#include "rudo-gfx/materials/RUDOMaterialBatch.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageFormat.h"
#include "rudo-scene/RUDOPartition.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-skeleton/RUDOSpineAnimation.h"
#include "rudo-skeleton/RUDOSpineAtlas.h"
#include "rudo-skeleton/RUDOSpineSkeleton.h"
#include "rudo-skeleton/RUDOSpineSkeletonSimple.h"
#include "rudo-skeleton/RUDOSpineSlot.h"

class SkeletonTest : public gfxtest::GfxStateTest {
protected:
    void SetUp() override {
        GfxStateTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDOMaterialMgr::Affirm();
        RUDOImageFormatPngInstall();
        RUDORegisterLuaClasses<RUDOLogMgr, RUDONode, RUDOTransform, RUDOAction, RUDOActionTree, RUDOPartition,
                               RUDOTexture, RUDOMaterialBatch, RUDOSpineAtlas, RUDOSpineSkeletonData, RUDOSpineSlot,
                               RUDOSpineSkeleton, RUDOSpineSkeletonSimple, RUDOSpineAnimationMixTable,
                               RUDOSpineAnimation, RUDOSpineAnimationTrack, RUDOSpineAnimationSpan>();
        dataDir = JB_TEST_DIR "/data/";
        lua_pushstring(L, dataDir.c_str());
        lua_setglobal(L, "DIR");
        // The rig fixture of tests/data, loaded.
        Expect(R"(
            function loadRig()
                local data = RUDOSpineSkeletonData.new()
                assert(data:load(DIR .. "rig.json", DIR .. "rig.atlas"))
                return data
            end
        )");
    }
    // A white texture of the size given, published as the global `name`.
    void PublishTexture(const char* name, uint32_t w, uint32_t h) {
        RUDOImage* image = new RUDOImage();
        image->Init(w, h, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) image->SetColor(x, y, 0xFFFFFFFFu);
        RUDOTexture* texture = new RUDOTexture();
        texture->InitFromImage(image, name, true);
        RUDOLuaState(L).Push(static_cast<RUDOLuaObject*>(texture));
        lua_setglobal(L, name);
    }
    void Expect(const char* code) { ASSERT_EQ(Run(code), 0) << code; }
    void UpdateNodes() { RUDONodeMgr::Get()->Update(); }

    std::string dataDir;
};
