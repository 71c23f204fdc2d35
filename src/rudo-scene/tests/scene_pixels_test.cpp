// Scenes of sprite props in a partition view layer on a real OpenGL 3.3
// context under Xvfb, on both backends. Two 10x10 sprites, red A and green B, overlap; each
// sort mode must draw them in the order its key rule gives, so the overlap
// shows the colour of the one drawn last, while each sprite's own part
// shows its colour at its place (one world unit per pixel, the origin at
// the window's centre, y up). The expectations come from the key rules and
// the sprite rectangles, not from another backend. A layer drawn twice in
// one frame with a kept result buffer gathers once and draws the same
// records twice. Debug lines of the styles a script shows are drawn over
// the layer's props at the places the prop's bounds, transform and
// partition cell give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenePixelsSupport.h"
#include "rudo-deck/RUDOSpriteDeck2D.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-render/RUDODebugLinesMgr.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kSpW = 64, kSpH = 48;

class SpWhiteTexture : public jbtest::TexelTexture {
public:
    RUDO_LUA_FACTORY_CLASS(SpWhiteTexture)
    SpWhiteTexture() : TexelTexture(jbtest::kWhiteTexel, 1, 1) { JB_RTTI_INIT(jbtest::TexelTexture); }
};

// A 10x10 white sprite deck (the texture's one pixel stretched).
class SpSquareDeck : public RUDOSpriteDeck2D {
public:
    RUDO_LUA_FACTORY_CLASS(SpSquareDeck)
    SpSquareDeck() {
        JB_RTTI_INIT(RUDOSpriteDeck2D);
        SpWhiteTexture* texture = new SpWhiteTexture;
        texture->FinishInit();
        InitFromTexture(texture);
        JBQuad quad;
        quad.Init(-5, -5, 5, 5);
        SetQuad(0, quad);
    }
};

// On the OpenGL 3 backend, or (parameter true) on the Direct3D 10 layer.
class ScenePixelsTest : public scenetest::GLSceneTest, public testing::WithParamInterface<bool> {
protected:
    ScenePixelsTest() : GLSceneTest(kSpW, kSpH, GetParam()) {}
    void SetUp() override {
        GLSceneTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClasses<RUDODebugLinesMgr, RUDODraw, RUDORenderMgr, RUDONode, RUDOTransform, RUDOColor,
                               RUDOGraphicsProp, RUDOPartition, RUDOPartitionViewLayer, RUDOViewport, RUDOCamera,
                               SpSquareDeck>();
        RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::LINE_SHADER)->GetProgram()->FinishInit();
        ASSERT_EQ(Run(R"(
            layer = RUDOPartitionViewLayer.new()
            local vp = RUDOViewport.new()
            vp:setSize(0, 0, 64, 48)
            vp:setScale(64, 48)
            layer:setViewport(vp)
            layer:setClearColor(0, 0, 0, 1)
            deck = SpSquareDeck.new()
            local function sprite(r, g, b)
                local p = RUDOGraphicsProp.new()
                p:setDeck(deck)
                p:setColor(r, g, b, 1)
                p:setPartition(layer:getLayerPartition())
                return p
            end
            A = sprite(1, 0, 0)
            B = sprite(0, 1, 0)
            RUDORenderMgr.setRender({layer})
        )"),
                  0);
    }
    // The colour at world point (x, y): its pixel, y up from the centre.
    static uint32_t At(const std::vector<uint8_t>& px, float x, float y) {
        int col = static_cast<int>(std::floor(kSpW / 2.0f + x)), row = static_cast<int>(std::floor(kSpH / 2.0f - y));
        const uint8_t* p = &px[(size_t(row) * kSpW + size_t(col)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

}  // namespace

RUDO_LUA_FACE(SpWhiteTexture) {}
RUDO_LUA_FACE(SpSquareDeck) {}

TEST_P(ScenePixelsTest, EachSortModeDrawsTheOverlapInItsOrder) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    const uint32_t kRed = 0xFF0000u, kGreen = 0x00FF00u;
    struct Case {
        const char* setup;  // places A and B and sets the sort
        float ax, ay, bx, by;
        uint32_t top;       // who the key rule draws last
    } cases[] = {
        {"A:setPriority(2) B:setPriority(1) layer:setSortMode(RUDOPartitionViewLayer.SORT_PRIORITY_ASCENDING)",
         -3, 0, 3, 0, kRed},
        {"A:setPriority(1) B:setPriority(2) layer:setSortMode(RUDOPartitionViewLayer.SORT_PRIORITY_ASCENDING)",
         -3, 0, 3, 0, kGreen},
        {"layer:setSortMode(RUDOPartitionViewLayer.SORT_PRIORITY_DESCENDING)", -3, 0, 3, 0, kRed},
        {"layer:setSortMode(RUDOPartitionViewLayer.SORT_X_ASCENDING)", -3, 1, 3, -1, kGreen},
        {"layer:setSortMode(RUDOPartitionViewLayer.SORT_X_DESCENDING)", -3, 1, 3, -1, kRed},
        {"layer:setSortMode(RUDOPartitionViewLayer.SORT_Y_ASCENDING)", -3, 1, 3, -1, kRed},
        {"layer:setSortMode(RUDOPartitionViewLayer.SORT_Y_DESCENDING)", -3, 1, 3, -1, kGreen},
        {"layer:setSortMode(RUDOPartitionViewLayer.SORT_VECTOR_ASCENDING) layer:setSortScale(0, 1, 0, 0)",
         -3, 1, 3, -1, kRed},
        {"layer:setSortMode(RUDOPartitionViewLayer.SORT_VECTOR_ASCENDING) layer:setSortScale(1, 0, 0, 0)",
         -3, 1, 3, -1, kGreen},
        // Iso: the box lying beyond the other on z draws later, whatever the push order.
        {"A:setLoc(-3, 0, 0.5) B:setLoc(3, 0, 0) layer:setSortMode(RUDOPartitionViewLayer.SORT_ISO)", -3, 0, 3, 0, kRed},
        {"A:setLoc(-3, 0, 0) B:setLoc(3, 0, 0.5) layer:setSortMode(RUDOPartitionViewLayer.SORT_ISO)", -3, 0, 3, 0, kGreen},
    };
    for (const Case& c : cases) {
        std::string place = "A:setLoc(" + std::to_string(c.ax) + ", " + std::to_string(c.ay) + ") B:setLoc(" +
                            std::to_string(c.bx) + ", " + std::to_string(c.by) + ") ";
        ASSERT_EQ(Run((place + c.setup).c_str()), 0) << c.setup;
        std::vector<uint8_t> px = Frame();
        ASSERT_EQ(px.size(), size_t(kSpW * kSpH * 4));
        float mx = (c.ax + c.bx) / 2, my = (c.ay + c.by) / 2;
        EXPECT_EQ(At(px, mx + 0.5f, my + 0.5f), c.top) << c.setup;
        EXPECT_EQ(At(px, c.ax - 4.5f, c.ay + 0.5f), kRed) << c.setup;    // A alone
        EXPECT_EQ(At(px, c.bx + 4.0f, c.by + 0.5f), kGreen) << c.setup;  // B alone
        EXPECT_EQ(At(px, 0.5f, 20.5f), 0u) << c.setup;                   // nothing
    }
}

TEST_P(ScenePixelsTest, AKeptResultBufferDrawsTheSameRecordsTwiceInAFrame) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    ASSERT_EQ(Run("A:setLoc(-3, 0) B:setLoc(3, 0) layer:setKeepResultBuffer(true) layer:setClearColor(0, 0, 0, 0) "
                  "RUDORenderMgr.setRender({layer, layer})"),
              0);
    RUDOPartitionViewLayer* layer = Global<RUDOPartitionViewLayer>("layer");
    ASSERT_TRUE(layer);
    Frame();
    EXPECT_EQ(layer->mGatherCount, 1u);
    std::vector<RUDOPartitionHull*> first;
    for (uint32_t i = 0; i < layer->mResultBuffer.GetCount(); ++i)
        first.push_back(layer->mResultBuffer.GetResults()[i].mHull);
    EXPECT_EQ(first.size(), 2u);
    std::vector<uint8_t> px = Frame();
    EXPECT_EQ(layer->mGatherCount, 2u);  // once per frame
    EXPECT_EQ(At(px, 0.5f, 0.5f), 0x00FF00u);
    ASSERT_EQ(Run("layer:setKeepResultBuffer(false)"), 0);
    Frame();
    EXPECT_EQ(layer->mGatherCount, 4u);  // twice in the frame without it
}

TEST_P(ScenePixelsTest, DebugLinesOfEachStyleLieWhereTheBoundsAndCellSay) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    // The camera sits half a pixel off, so that whole world coordinates are
    // pixel centres: a one-pixel line along them lights exactly that row or
    // column. A alone, hidden (its debug lines are still drawn), centred at
    // (-3, 0): world bounds -8..2 x -5..5; the level's 12-unit cell holding
    // its centre is -12..0 x 0..12, padded by half a cell -18..6 x -6..18.
    ASSERT_EQ(Run(R"(
        local camera = RUDOCamera.new()
        camera:setType(RUDOCamera.CAMERA_TYPE_ORTHO)
        camera:setLoc(0.5, 0.5, 100)
        layer:setCamera(camera)
        local partition = layer:getLayerPartition()
        partition:reserveLevels(1)
        partition:setLevel(1, 12, 8, 8)
        B:setPartition(nil)
        A:setLoc(-3, 0)
        A:setVisible(false)
        P = RUDOGraphicsProp
        function show(style)
            for i = 0, 5 do RUDODebugLinesMgr.setStyle(P.DEBUG_DRAW_PARTITION_CELLS + i, 0) end
            RUDODebugLinesMgr.setStyle(style, 1, 1, 1, 0, 1)
        end
    )"),
              0);
    const uint32_t kYellow = 0xFFFF00u;
    struct Probe {
        float x, y;
        bool lit;
    };
    struct Case {
        const char* setup;
        std::vector<Probe> probes;
    } cases[] = {
        {"show(P.DEBUG_DRAW_WORLD_BOUNDS)",
         {{-8, 0, true}, {2, 0, true}, {-3, -5, true}, {-3, 5, true}, {-3, 0, false}, {-7, 1, false}, {3, 0, false}}},
        {"show(P.DEBUG_DRAW_AXIS)", {{0, 0, true}, {-3, 3, true}, {-6, 0, true}, {-3, -4, true}, {0, 3, false},
                                     {-8, 3, false}, {-3, 6, false}}},
        {"show(P.DEBUG_DRAW_DIAGONALS)",
         {{-1, 2, true}, {-6, -3, true}, {-5, 2, true}, {0, -3, true}, {0, 0, false}, {-8, 0, false}}},
        // In model space: turned a quarter and squeezed to 0.4 across, the
        // ten-unit box spans 4 units in x and 10 in y.
        {"A:setRot(0, 0, 90) A:setScl(1, 0.4) show(P.DEBUG_DRAW_MODEL_BOUNDS)",
         {{-5, 0, true}, {-1, 0, true}, {-3, 5, true}, {-3, -5, true}, {-8, 0, false}, {2, 0, false}}},
        {"A:setRot(0, 0, 0) A:setScl(1, 1) show(P.DEBUG_DRAW_PARTITION_CELLS)",
         {{-12, 6, true}, {0, 6, true}, {-6, 0, true}, {-6, 12, true}, {-18, 6, false}, {-3, -5, false}}},
        {"show(P.DEBUG_DRAW_PARTITION_PADDED_CELLS)",
         {{-18, 6, true}, {6, 6, true}, {-6, -6, true}, {-6, 18, true}, {-12, 6, false}, {0, 6, false}}},
        // Nothing once the manager hides every line, or the layer its own.
        {"show(P.DEBUG_DRAW_WORLD_BOUNDS) RUDODebugLinesMgr.showDebugLines(false)", {{-8, 0, false}, {2, 0, false}}},
        {"RUDODebugLinesMgr.showDebugLines(true) layer:showDebugLines(false)", {{-8, 0, false}, {2, 0, false}}},
        {"layer:showDebugLines(true) RUDODebugLinesMgr.showDebugLines(P.DEBUG_DRAW_GFX_PROP_MASTER, false)",
         {{-8, 0, false}, {2, 0, false}}},
        {"RUDODebugLinesMgr.showDebugLines(P.DEBUG_DRAW_GFX_PROP_MASTER, true)", {{-8, 0, true}, {2, 0, true}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.setup), 0) << c.setup;
        std::vector<uint8_t> px = Frame();
        ASSERT_EQ(px.size(), size_t(kSpW * kSpH * 4));
        for (const Probe& p : c.probes)
            EXPECT_EQ(At(px, p.x - 0.5f, p.y - 0.5f) == kYellow, p.lit)
                << c.setup << " at (" << p.x << ", " << p.y << ")";
        EXPECT_EQ(At(px, 20, 20), 0u) << c.setup;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ScenePixelsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "DX10" : "GL3"; });

TEST_P(ScenePixelsTest, ImmediateDrawingAfterALayerDrawsWithItsOwnState) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    // The layer's sprite first, then shapes in world units of one pixel from
    // the bottom left: a filled blue rectangle and a white line. They must
    // not take the sprite's program, blend or vertex layout.
    ASSERT_EQ(Run(R"(
        A:setLoc(-20, 0) B:setVisible(false)
        RUDORenderMgr.setRender({layer, function()
            RUDODraw.setMatrix(RUDODraw.VIEW_MATRIX, 1, 0, 0, 0, 1, 0)
            RUDODraw.setMatrix(RUDODraw.PROJ_MATRIX, 2 / 64, 0, -1, 0, 2 / 48, -1)
            RUDODraw.setMatrix(RUDODraw.WORLD_MATRIX, 1, 0, 0, 0, 1, 0)
            RUDODraw.bind()
            RUDODraw.setPenColor(0, 0, 1, 1)
            RUDODraw.fillRect(40, 10, 60, 30)
            RUDODraw.setPenColor(1, 1, 1, 1)
            RUDODraw.drawLine(40.5, 40.5, 60.5, 40.5)
        end}))"),
              0);
    std::vector<uint8_t> px = Frame();
    ASSERT_EQ(px.size(), size_t(kSpW * kSpH * 4));
    EXPECT_EQ(At(px, -20.5f, 0.5f), 0xFF0000u);  // the sprite
    for (float x : {10.5f, 20.5f, 25.5f})
        for (float y : {-12.5f, -5.5f, 4.5f}) EXPECT_EQ(At(px, x, y), 0x0000FFu) << x << ", " << y;
    EXPECT_EQ(At(px, 15.5f, 16.5f), 0xFFFFFFu);    // on the line (x 40.5 .. 60.5, y 40.5)
    EXPECT_EQ(At(px, 0.5f, 14.5f), 0u);           // nothing else
    EXPECT_EQ(At(px, 5.5f, -14.5f), 0u);
}
