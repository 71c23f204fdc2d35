// The game's render manager and render commands: camera changes and the
// switch mask set from scripts and by drawing, and the commands drawn in
// the order of the render table on a real OpenGL 3.3 context under Xvfb.
// There, probes between the commands draw a column each in the colour of
// the sub-batch a material batch switch picks at that point; the expected
// colours follow from the masks alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jb-math/JBColor.h"
#include "kesp-game/DQRenderCommand.h"
#include "kesp-game/DQRenderMgr.h"
#include "rudo-gfx/materials/RUDOMaterialBatch.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-render/tests/DrawGolden.h"
#include "rudo-render/tests/RenderGLTest.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "kesp-game/tests/GameTestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Draws column `column` (16 pixels wide, full height) red, green or blue
// for the switch's first, second or third sub-batch, white for its default.
class RcSwitchProbe : public RUDOLuaObject, public RUDODrawable {
public:
    RUDO_LUA_FACTORY_CLASS(RcSwitchProbe)
    RcSwitchProbe() { JB_RTTI_INIT(RUDOLuaObject, RUDODrawable); }
    void Draw(int32_t) override {
        RUDOMaterialBatchBase* active = sw->GetActiveSubBatch();
        uint32_t colour = JBColor::PackRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        if (active == sw->GetSubBatch(0)) colour = JBColor::PackRGBA(1.0f, 0.0f, 0.0f, 1.0f);
        else if (active == sw->GetSubBatch(1)) colour = JBColor::PackRGBA(0.0f, 1.0f, 0.0f, 1.0f);
        else if (active == sw->GetSubBatch(2)) colour = JBColor::PackRGBA(0.0f, 0.0f, 1.0f, 1.0f);
        RUDODraw* draw = RUDODraw::Get();
        if (!draw || !draw->Bind()) return;
        draw->SetPenColor(colour);
        draw->DrawRectFill(16.0f * column, 0, 16.0f * column + 16, 64);
    }
    RUDOMaterialBatchSwitch* sw = nullptr;
    int column = 0;
};

class RenderCommandFaceTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOMaterialMgr::Affirm();
        RUDORegisterLuaClasses<DQRenderMgr, DQRenderCommand, KESPRenderCommand, RUDOCamera, RUDOLogMgr, RUDONode,
                               RUDOTransform>();
    }
    RUDOCamera* Current() { return DQRenderMgr::Get()->GetCurrentCamera().Get(); }
};

TEST_F(RenderCommandFaceTest, SwitchMaskCommands) {
    ASSERT_EQ(Run(R"(
        none = KESPRenderCommand.new()
        all = KESPRenderCommand.new() all:initSwitchMaterialMask()
        minus = KESPRenderCommand.new() minus:initSwitchMaterialMask(-1)
        four = KESPRenderCommand.new() four:initSwitchMaterialMask(4)
        four:setEnabled(false)
    )"),
              0);
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    struct Case {
        const char* name;
        uint32_t before, after;
    } const cases[] = {
        {"none", 7, 7},             // never initialised: nothing
        {"all", 7, 0xFFFFFFFFu},    // the default mask
        {"minus", 7, 0xFFFFFFFFu},  // -1 as 32-bit unsigned
        {"four", 7, 4},             // disabled, and acts all the same
    };
    for (const Case& c : cases) {
        materials->SetSwitchMask(c.before);
        Global<KESPRenderCommand>(c.name)->Draw(-1);
        EXPECT_EQ(materials->GetSwitchMask(), c.after) << c.name;
    }
    EXPECT_FALSE(Global<KESPRenderCommand>("four")->mEnabled);
    EXPECT_EQ(Number("return select('#', four:initSwitchMaterialMask(3))"), 0);
}

TEST_F(RenderCommandFaceTest, CurrentCameraFromScriptsAndCommands) {
    ASSERT_EQ(Run(R"(
        cam = RUDOCamera.new()
        other = RUDOCamera.new()
        change = DQRenderCommand.new() change:initCameraChange(other)
        clear = DQRenderCommand.new() clear:initCameraChange()
        idle = DQRenderCommand.new()
        off = DQRenderCommand.new() off:initCameraChange(cam) off:setEnabled(false)
    )"),
              0);
    RUDOCamera* cam = Global<RUDOCamera>("cam");
    RUDOCamera* other = Global<RUDOCamera>("other");
    EXPECT_EQ(Current(), nullptr);
    ASSERT_EQ(Run("DQRenderMgr.setCurrentCamera(cam)"), 0);
    EXPECT_EQ(Current(), cam);
    Global<DQRenderCommand>("idle")->Draw(-1);
    EXPECT_EQ(Current(), cam);
    Global<DQRenderCommand>("change")->Draw(-1);
    EXPECT_EQ(Current(), other);
    Global<DQRenderCommand>("off")->Draw(-1);
    EXPECT_EQ(Current(), cam);
    Global<DQRenderCommand>("clear")->Draw(-1);
    EXPECT_EQ(Current(), nullptr);
    // Anything but a camera clears it; another class reports the bad cast.
    const char* clears[] = {"DQRenderMgr.setCurrentCamera()", "DQRenderMgr.setCurrentCamera(nil)",
                            "DQRenderMgr.setCurrentCamera(5)", "DQRenderMgr.setCurrentCamera(RUDONode.new())"};
    for (const char* code : clears) {
        ASSERT_EQ(Run("DQRenderMgr.setCurrentCamera(cam)"), 0);
        BeginCapture();
        ASSERT_EQ(Run(code), 0) << code;
        const std::string log = EndCapture();
        EXPECT_EQ(Current(), nullptr) << code;
        EXPECT_EQ(log.find("Bad cast at position 1") != std::string::npos,
                  std::string(code).find("RUDONode") != std::string::npos)
            << code << ": " << log;
    }
    // The manager keeps its camera alive after the script lets go of it.
    ASSERT_EQ(Run("DQRenderMgr.setCurrentCamera(cam) cam = nil change = nil other = nil off = nil collectgarbage()"),
              0);
    ASSERT_NE(Current(), nullptr);
    EXPECT_GE(Current()->GetRefCount(), 1);
    // A failed cast at position 2 still turns the command into a camera change.
    BeginCapture();
    ASSERT_EQ(Run("bad = DQRenderCommand.new() bad:initCameraChange(RUDONode.new())"), 0);
    EXPECT_NE(EndCapture().find("Bad cast at position 2"), std::string::npos);
    Global<DQRenderCommand>("bad")->Draw(-1);
    EXPECT_EQ(Current(), nullptr);
}

class RenderCommandPixelsTest : public RenderGLTest {
protected:
    void SetUp() override {
        OpenRenderGL("render commands", drawgolden::kSize, drawgolden::kSize);
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClasses<RUDORenderMgr, RUDODraw, RUDOMaterialBatch, RUDOMaterialBatchSwitch, KESPRenderCommand,
                               RcSwitchProbe>();
        ASSERT_EQ(Run(gametest::kPixelScene), 0);
    }
    drawgolden::Rgb Frame() {
        render->Render();
        return drawgolden::ReadWindow(mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE));
    }
    static uint32_t Pixel(const drawgolden::Rgb& frame, int x, int y) {
        const uint8_t* p = &frame[(size_t(y) * drawgolden::kSize + x) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

}  // namespace

RUDO_LUA_FACE(RcSwitchProbe) {}

TEST_F(RenderCommandPixelsTest, CommandsActInTheOrderOfTheRenderTable) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    ASSERT_EQ(Run(R"(
        sw = RUDOMaterialBatchSwitch.new()
        sw:reserveSubBatches(3)
        sw:setSubBatch(1, RUDOMaterialBatch.new(), 1)
        sw:setSubBatch(2, RUDOMaterialBatch.new(), 2)
        sw:setSubBatch(3, RUDOMaterialBatch.new(), 4)
        sw:setDefaultSubBatch(RUDOMaterialBatch.new())
        probes = {}
        for i = 1, 4 do probes[i] = RcSwitchProbe.new() end
        local function mask(m)
            local c = KESPRenderCommand.new()
            if m then c:initSwitchMaterialMask(m) end
            return c
        end
        first = {pixelScene, mask(1), probes[1], mask(2), {probes[2], mask(), probes[3]}, mask(12), probes[4]}
        second = {pixelScene, probes[1]}
        RUDORenderMgr.setRender(first)
    )"),
              0);
    lua_getglobal(L, "sw");
    RUDOMaterialBatchSwitch* sw = RUDOLuaState(L).GetLuaObject<RUDOMaterialBatchSwitch>(-1, false);
    lua_getglobal(L, "probes");
    for (int i = 1; i <= 4; ++i) {
        lua_rawgeti(L, -1, i);
        RcSwitchProbe* probe = RUDOLuaState(L).GetLuaObject<RcSwitchProbe>(-1, false);
        ASSERT_NE(probe, nullptr);
        probe->sw = sw;
        probe->column = i - 1;
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    RUDOMaterialMgr::Get()->SetSwitchMask(0);  // the default sub-batch before the first command
    drawgolden::Rgb frame = Frame();
    ASSERT_EQ(frame.size(), size_t(drawgolden::kSize) * drawgolden::kSize * 3);
    // Mask 1: the first entry; mask 2: the second, kept past the command
    // that was never initialised; mask 12: the third (bit 2 in common).
    const uint32_t expected[4] = {0xFF0000u, 0x00FF00u, 0x00FF00u, 0x0000FFu};
    for (int column = 0; column < 4; ++column)
        for (int y : {2, 32, 61})
            EXPECT_EQ(Pixel(frame, column * 16 + 8, y), expected[column]) << "column " << column << " row " << y;
    // The last mask stays in force into the next frame.
    ASSERT_EQ(Run("RUDORenderMgr.setRender(second)"), 0);
    frame = Frame();
    EXPECT_EQ(Pixel(frame, 8, 32), 0x0000FFu);
    EXPECT_EQ(Pixel(frame, 40, 32), 0x000000u);
    EXPECT_EQ(mgr->LogErrors(), 0u);
}
