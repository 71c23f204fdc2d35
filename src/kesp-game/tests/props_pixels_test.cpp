// 2.5D props drawn on a real OpenGL 3.3 context under Xvfb: render
// transforms following logic transforms (height added to the screen y,
// the translation snapped half up, one taking its logic transform's
// rotation, one lying on the floor) and a canvas prop snapped down, each a
// plain-coloured sprite in a partition view layer seen by an ortho camera.
// The frame read back is compared pixel by pixel with the picture
// props_pixels_oracle.py computes with numpy from the same scene lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../../rudo-scene/tests/ScenePixelsSupport.h"
#include "kesp-game/DQDeckCanvasProp.h"
#include "kesp-game/DQPropRenderTransform.h"
#include "rudo-deck/RUDOSpriteDeck2D.h"
#include "rudo-gfx/textures/RUDOImageTexture.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"
#include "testing/JBTestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kPpW = 64, kPpH = 48;

class PropsPixelsTest : public scenetest::GLSceneTest {
protected:
    PropsPixelsTest() : GLSceneTest(kPpW, kPpH) {}
    void SetUp() override {
        GLSceneTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClasses<RUDORenderMgr, RUDONode, RUDOTransform, RUDOColor, RUDOGraphicsProp, RUDOPartition,
                               RUDOPartitionViewLayer, RUDOViewport, RUDOCamera, DQPropRenderTransform,
                               DQDeckCanvasProp, RUDOImage, RUDOImageTexture, RUDOSpriteDeck2D>();
        DQPropRenderTransform::sForceStepOne = false;
        ASSERT_EQ(Run(R"(
            layer = RUDOPartitionViewLayer.new()
            local vp = RUDOViewport.new()
            vp:setSize(0, 0, 64, 48)
            vp:setScale(64, 48)
            layer:setViewport(vp)
            layer:setClearColor(0, 0, 0, 1)
            local camera = RUDOCamera.new()
            camera:setType(RUDOCamera.CAMERA_TYPE_ORTHO)
            camera:setLoc(0, 0, 100)
            layer:setCamera(camera)
            -- One white texel: sprites take their prop's colour.
            white = RUDOImageTexture.new()
            white:init(1, 1)
            white:setRGBA(0, 0, 1, 1, 1, 1)
            function sprite(class, r, g, b, hw, hh)
                local deck = RUDOSpriteDeck2D.new()
                deck:setTexture(white)
                deck:setRect(-hw, -hh, hw, hh)
                local p = class.new()
                p:setDeck(deck)
                p:setColor(r, g, b, 1)
                p:setPartition(layer:getLayerPartition())
                return p
            end
            RUDORenderMgr.setRender({layer})
        )"),
                  0);
    }
};

}  // namespace

TEST_F(PropsPixelsTest, PropsLandWhereTheTwoAndAHalfDMappingPutsThem) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    if (!jbtest::PythonHas("numpy")) GTEST_SKIP() << "python3-numpy is not installed";
    struct Prop {
        bool canvas;
        float r, g, b, hw, hh;
        float lx, ly, lz, lrz;  // logic transform (render transforms only)
        float x, y, z, step;
        bool sync, floor;
    } props[] = {
        // Rotated with its logic transform: 4 wide, 12 tall, x -18.3 snapped to -18.
        {false, 1, 0, 0, 6, 2, -18.3f, 5, 4, 90, 0, 0, 0, 1, true, false},
        // On the floor: its 10 units of height stay about 10 on screen; x snaps to 11.5.
        {false, 0, 1, 0, 4.5f, 5, 10.6f, -4, -2, 0, 1, 0, 0, 2, false, true},
        // Without either: height 7 lifts it, half units kept at step 2.
        {false, 1, 1, 0, 3, 2.5f, -20.25f, -15, 7, 0, 0, 0.5f, 0, 2, false, false},
        // A canvas prop at floor (-2.7, 3.2), height 1.5: snapped down to (-3, 4).
        {true, 0, 0, 1, 3, 3, 0, 0, 0, 0, -2.7f, 3.2f, 1.5f, 1, false, false},
    };
    jbtest::TempDir dir;
    const std::string scenePath = dir.file("scene.txt"), framePath = dir.file("frame.rgba");
    FILE* scene = std::fopen(scenePath.c_str(), "w");
    ASSERT_TRUE(scene);
    for (const Prop& p : props) {
        char code[512];
        if (p.canvas) {
            std::snprintf(code, sizeof code,
                          "p = sprite(DQDeckCanvasProp, %g, %g, %g, %g, %g) p:setLoc(%.9g, %.9g, %.9g) "
                          "p:setRoundStep(%g)",
                          p.r, p.g, p.b, p.hw, p.hh, p.x, p.y, p.z, p.step);
            std::fprintf(scene, "canvas %g %g %g %.9g %.9g %.9g %.9g %.9g %g\n", p.r, p.g, p.b, p.hw, p.hh, p.x, p.y,
                         p.z, p.step);
        } else {
            std::snprintf(code, sizeof code,
                          "p = sprite(DQPropRenderTransform, %g, %g, %g, %g, %g) local logic = RUDOTransform.new() "
                          "logic:setLoc(%.9g, %.9g, %.9g) logic:setRot(0, 0, %g) p:setLogicTransform(logic) "
                          "p:setLoc(%.9g, %.9g, %.9g) p:setRoundStep(%g) p:setSyncRot(%s) p:setFloorViewMode(%s)",
                          p.r, p.g, p.b, p.hw, p.hh, p.lx, p.ly, p.lz, p.lrz, p.x, p.y, p.z, p.step,
                          p.sync ? "true" : "false", p.floor ? "true" : "false");
            std::fprintf(scene, "rt %g %g %g %.9g %.9g %.9g %.9g %.9g %g %.9g %.9g %.9g %g %d %d\n", p.r, p.g, p.b,
                         p.hw, p.hh, p.lx, p.ly, p.lz, p.lrz, p.x, p.y, p.z, p.step, p.sync ? 1 : 0, p.floor ? 1 : 0);
        }
        ASSERT_EQ(Run(code), 0) << code;
    }
    std::fclose(scene);

    std::vector<uint8_t> px = Frame();
    ASSERT_EQ(px.size(), size_t(kPpW * kPpH * 4));
    ASSERT_TRUE(jbtest::WriteFileBytes(framePath, px));
    std::string out;
    EXPECT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/props_pixels_oracle.py",
                                {scenePath, framePath, std::to_string(kPpW), std::to_string(kPpH)}, &out),
              0)
        << out;
}
