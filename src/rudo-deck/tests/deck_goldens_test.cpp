// One golden image per deck kind on a real OpenGL 3.3 context under Xvfb:
// gradient, section, trail, tiled quad, quad grid, extended stretch patch,
// masked sprite deck through an instance, geometry deck. The goldens come
// from the scenes' numbers in tests/make_deck_goldens.py (data/decks/*.ppm),
// not from another backend; the comparison also fails for the same frame
// shifted by one pixel.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "jb-stream/JBCopyOnWrite.h"
// After the copy-on-write buffer, which its read-back needs whole.
#include "../../rudo-render/tests/DrawGolden.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-deck/RUDOGeometry2DDeck.h"
#include "rudo-deck/RUDOGradientDeck.h"
#include "rudo-deck/RUDOMaskedSpriteDeck2D.h"
#include "rudo-deck/RUDOSectionDeck.h"
#include "rudo-deck/RUDOStretchPatchEx.h"
#include "rudo-deck/RUDOTiledQuadDeck.h"
#include "rudo-deck/RUDOTrailDeck.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-render/RUDOLayer.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestGLFixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using drawgolden::kSize;

// Draws one deck item where a prop would: its model origin at window pixel
// (x, y) counted from the bottom left, scaled, through a viewport of one
// world unit per pixel (the listed items in turn); decks that bring no material draw with the deck
// shader over the white texture, as a prop's material would give them. Decks
// that draw with the material of the prop that draws them (`propMaterial`)
// find the white texture in a material pushed as a prop pushes its own.
class DgProp : public RUDOLuaObject, public RUDODrawable {
public:
    RUDO_LUA_ENGINE_CLASS(DgProp)
    DgProp() { JB_RTTI_INIT(RUDOLuaObject, RUDODrawable); }
    void Draw(int32_t) override {
        RUDOGfxState& state = RUDOGfxMgr::Get()->GetGfxState();
        state.SetViewRect(viewport->GetRect());
        state.SetViewProj(viewport, nullptr, nullptr, JBMetaVec3D<float>{1, 1, 1});
        state.SetPenColorRGBA(0xFFFFFFFFu);
        JBMatrix4x4 m;
        m.Ident();
        m.m[0] = sx;
        m.m[5] = sy;
        m.m[12] = x - kSize / 2.0f;
        m.m[13] = y - kSize / 2.0f;
        state.SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, m);
        state.SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
        state.SetTexture(white, 0);
        RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
        RUDOMaterial material;
        material.SetTexture(white);
        if (propMaterial) materials->Push(&material);
        for (uint32_t index : indices) deck->Draw(index);
        if (propMaterial) materials->Pop();
        state.FlushToGPU();
    }
    bool propMaterial = false;
    RUDOViewport* viewport = nullptr;
    RUDOTextureBase* white = nullptr;
    RUDODeck* deck = nullptr;
    std::vector<uint32_t> indices{0};
    float x = 0, y = 0, sx = 1, sy = 1;
};

class DeckGoldensTest : public jbtest::GLTest {
protected:
    void SetUp() override {
        OpenDrawing("deck goldens", kSize, kSize);
        if (IsSkipped() || HasFatalFailure()) return;
        RUDODraw::Affirm();
        RUDORegisterLuaClasses<RUDORenderMgr, RUDOLayer, RUDOImage, RUDOTexture, RUDOMaterialBatch, RUDOGridSpace,
                               RUDOGrid, RUDOSpriteDeck2D, RUDOTrailDeck, RUDOSectionDeck, RUDOGradientDeck,
                               RUDOTiledQuadDeck, RUDOQuadGridDeck, RUDOGeometry2DDeck, RUDOStretchPatchEx,
                               RUDOMaskedSpriteDeck2D, RUDOMaskedSpriteDeck2DInstance, DgProp>();
        for (uint32_t id : {RUDOShaderMgr::DECK2D_SHADER, RUDOShaderMgr::LINE_SHADER})
            RUDOShaderMgr::Get()->GetShader(id)->GetProgram()->FinishInit();
        viewport = new RUDOViewport;
        viewport->Retain();
        viewport->Init(0, 0, kSize, kSize);
        viewport->SetScale(kSize, kSize);
        // The textures: white (1 x 1), TEX2 (2 x 2) and TEX4 (4 x 4) of the generator.
        MakeImage("whiteImage", 1, 1, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
        const uint32_t tex2[2][2] = {{0xFF0000FFu, 0xFF00FF00u}, {0xFFFF0000u, 0xFFFFFFFFu}};
        MakeImage("image2", 2, 2, [&](uint32_t x, uint32_t y) { return tex2[y][x]; });
        MakeImage("image4", 4, 4, [](uint32_t c, uint32_t r) {
            const uint32_t red = 60 * c + 40, green = 60 * r + 40, blue = (c + r) % 2 ? 200 : 40;
            return 0xFF000000u | blue << 16 | green << 8 | red;
        });
        ASSERT_EQ(Run("local function tex(image) local t = RUDOTexture.new() t:load(image) t:setFilter(0x7000009C)"
                      "return t end white, tex2, tex4 = tex(whiteImage), tex(image2), tex(image4)"),
                  0);
        prop = new DgProp;
        prop->viewport = viewport;
        prop->white = Global<RUDOTextureBase>("white");
        RUDOScopedLuaState s(L);
        prop->PushLuaUserdata(s);
        lua_setglobal(L, "prop");
        ASSERT_EQ(Run("back = RUDOLayer.new() back:setClearColor(0, 0, 0, 1) RUDORenderMgr.setRender({back, prop})"),
                  0);
    }
    void TearDown() override {
        if (!glContext) return;
        Run("RUDORenderMgr.setRender(nil) prop = nil");
        viewport->Release();
        jbtest::GLTest::TearDown();
    }
    template <class F>
    void MakeImage(const char* global, uint32_t w, uint32_t h, F texel) {
        RUDOImage* image = new RUDOImage();
        ASSERT_TRUE(image->Init(w, h, JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR));
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) image->SetColor(x, y, texel(x, y));
        RUDOScopedLuaState s(L);
        image->PushLuaUserdata(s);
        lua_setglobal(L, global);
    }
    // Draws the deck in global `name` at (x, y) scaled (sx, sy) and compares the frame with the golden.
    void ExpectGolden(const char* name, float x, float y, float sx, float sy, const char* golden) {
        SCOPED_TRACE(golden);
        prop->deck = Global<RUDODeck>(name);
        ASSERT_NE(prop->deck, nullptr);
        prop->x = x, prop->y = y, prop->sx = sx, prop->sy = sy;
        // Two frames: the frame in which a texture first goes up can sample
        // another texture in its place (the graphics state's binding, not the
        // decks'); the second shows what the deck drew.
        render->Render();
        render->Render();
        const drawgolden::Rgb frame = drawgolden::ReadWindow(mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE));
        drawgolden::ExpectGolden(frame, std::string(JB_TEST_DIR) + "/data/decks/" + golden);
        EXPECT_EQ(mgr->LogErrors(), 0u);
    }

    RUDOViewport* viewport = nullptr;
    DgProp* prop = nullptr;
};

}  // namespace

RUDO_LUA_FACE(DgProp) {}

TEST_F(DeckGoldensTest, EachDeckKindMatchesItsGolden) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    // Scene parameters as in make_deck_goldens.py.
    ASSERT_EQ(Run("gradient = RUDOGradientDeck.new() gradient:setRect(8, 0, 56, 48)"
                  "gradient:setSpan(0, 1, 0, 0) gradient:setSpan(1, 0, 0, 1)"),
              0);
    ExpectGolden("gradient", 0, 8, 1, 1, "gradient.ppm");

    prop->propMaterial = true;
    ASSERT_EQ(Run("section = RUDOSectionDeck.new() section:setRadius(28, 12)"), 0);
    ExpectGolden("section", 32, 32, 1, 1, "section.ppm");

    ASSERT_EQ(Run("trail = RUDOTrailDeck.new() trail:init(10, 1, 1)"
                  "for k = 0, 6 do trail:push(8 * k, 20, 8 * k, 44) end"),
              0);
    ExpectGolden("trail", 0, 0, 1, 1, "trail.ppm");
    prop->propMaterial = false;

    ASSERT_EQ(Run("grid = RUDOGrid.new() grid:initRectGrid(4, 4, 10, 10)"
                  "quadGrid = RUDOQuadGridDeck.new() quadGrid:setGrid(grid) quadGrid:setTexture(tex4)"),
              0);
    RUDOGrid* grid = Global<RUDOGrid>("grid");
    ASSERT_NE(grid, nullptr);
    for (int k = 0; k < 4; ++k) grid->SetTile(k, k, 1);
    grid->SetTile(3, 0, 7);
    ExpectGolden("quadGrid", 12, 12, 1, 1, "quad_grid.ppm");

    ASSERT_EQ(Run("tiled = RUDOTiledQuadDeck.new() tiled:setRect(0, 0, 8, 8) tiled:setTexture(tex2)"), 0);
    ExpectGolden("tiled", 8, 8, 2.5f, 2, "tiled_quad.ppm");

    ASSERT_EQ(Run("patch = RUDOStretchPatchEx.new() patch:setRect(0, 0, 16, 16) patch:setTexture(tex2)"
                  "patch:reserveColumns(3) patch:setColumn(1, 0.25, false) patch:setColumn(2, 0.5, true, true)"
                  "patch:setColumn(3, 0.25, false) patch:reserveRows(1) patch:setRow(1, 1, false)"),
              0);
    ExpectGolden("patch", 4, 20, 3.25f, 1, "stretch_patch_ex.ppm");

    ASSERT_EQ(Run("masked = RUDOMaskedSpriteDeck2D.new() masked:setTexture(tex2) masked:reserveSprites(4)"
                  "local groups = {0, 1, 65, 2} "
                  "for k = 1, 4 do local x = 8 + 14 * (k - 1) masked:setRect(k, x, 24, x + 10, 40)"
                  "masked:setSprite(k, 9, k, 1, groups[k]) end "
                  "masked:reserveSpriteLists(1) masked:setSpriteList(1, 1, 4)"
                  "instance = RUDOMaskedSpriteDeck2DInstance.new() instance:setDeck(masked) instance:setMask(1, true)"),
              0);
    ExpectGolden("instance", 0, 0, 1, 1, "masked_sprite.ppm");

    ASSERT_EQ(Run("geometry = RUDOGeometry2DDeck.new() geometry:reserve(2)"
                  "geometry:setFilledRectItem(1, 6, 6, 30, 26, 1, 0, 0, 1)"
                  "geometry:setFilledCircleItem(2, 44, 40, 14, 0, 1, 0, 1)"),
              0);
    prop->indices = {0, 1};  // both items in one frame
    ExpectGolden("geometry", 0, 0, 1, 1, "geometry.ppm");
}
