// Decks on a real OpenGL 3.3 context under Xvfb, drawn from a render table
// by a small drawable that stands where a prop will (its location and
// scale as the model-to-world matrix, a world unit per pixel): a textured
// sprite made from an image, a nine-patch stretched to three sizes, and the
// four tiles of a sheet. Every expected pixel comes from the texels and the
// rectangles' numbers, not from another backend.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-deck/RUDOSpriteDeck2D.h"
#include "rudo-deck/RUDOStretchPatch2D.h"
#include "rudo-deck/RUDOTileDeck2D.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOLayer.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestGLFixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kDpWidth = 96, kDpHeight = 64;

// Draws deck items where a prop would: at window pixel (x, y) (top row 0)
// with a scale, through a viewport of one world unit per pixel.
class DpProp : public RUDOLuaObject, public RUDODrawable {
public:
    RUDO_LUA_ENGINE_CLASS(DpProp)
    DpProp() { JB_RTTI_INIT(RUDOLuaObject, RUDODrawable); }
    struct Item {
        RUDODeck* deck;
        uint32_t index;
        float x, y, sx, sy;
    };
    void Draw(int32_t) override {
        RUDOGfxState& state = RUDOGfxMgr::Get()->GetGfxState();
        state.SetViewRect(viewport->GetRect());
        state.SetViewProj(viewport, nullptr, nullptr, JBMetaVec3D<float>{1, 1, 1});
        state.SetPenColorRGBA(0xFFFFFFFFu);
        for (const Item& item : items) {
            JBMatrix4x4 m;
            m.Ident();
            m.m[0] = item.sx;
            m.m[5] = item.sy;
            // Window pixels to world: the origin at the centre, y up.
            m.m[12] = item.x - kDpWidth / 2.0f;
            m.m[13] = kDpHeight / 2.0f - item.y;
            state.SetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX, m);
            item.deck->Draw(item.index);
        }
        state.FlushToGPU();
    }
    RUDOViewport* viewport = nullptr;
    std::vector<Item> items;
};

struct DpReadBack : JBGfxListener {
    std::vector<uint8_t> bytes;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t) override {
        const uint8_t* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        bytes.assign(p, p + pixels.GetLength());
    }
};

// Packed as the image keeps them: red lowest.
constexpr uint32_t kDpRed = 0xFF0000FFu, kDpGreen = 0xFF00FF00u, kDpBlue = 0xFFFF0000u, kDpWhite = 0xFFFFFFFFu,
                   kDpBlack = 0xFF000000u;

class DeckPixelsTest : public jbtest::GLTest {
protected:
    void SetUp() override {
        OpenDrawing("decks", kDpWidth, kDpHeight);
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClass<RUDORenderMgr>();
        RUDORegisterLuaClass<RUDOLayer>();
        RUDORegisterLuaClass<RUDOImage>();
        RUDORegisterLuaClass<RUDOTexture>();
        RUDORegisterLuaClass<RUDOMaterialBatch>();
        RUDORegisterLuaClass<RUDOSpriteDeck2D>();
        RUDORegisterLuaClass<RUDOStretchPatch2D>();
        RUDORegisterLuaClass<RUDOTileDeck2D>();
        RUDORegisterLuaClass<DpProp>();
        RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::DECK2D_SHADER)->GetProgram()->FinishInit();
        viewport = new RUDOViewport;
        viewport->Retain();
        viewport->Init(0, 0, kDpWidth, kDpHeight);
        viewport->SetScale(kDpWidth, kDpHeight);
        prop = new DpProp;
        prop->viewport = viewport;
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
    // An RGBA image whose texel (x, y), row 0 first, is texel(x, y); pushed as a global.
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
    // One frame; the window's pixels packed red lowest, top row first.
    std::vector<uint32_t> Frame() {
        render->Render();
        JBGfx* gfx = mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
        DpReadBack* read = new DpReadBack();
        read->Retain();
        gfx->ReadPixels(0, 0, kDpWidth, kDpHeight, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, read, 0);
        std::vector<uint32_t> out(read->bytes.size() / 4);
        for (int y = 0; y < kDpHeight && !read->bytes.empty(); ++y)
            std::memcpy(&out[size_t(y) * kDpWidth], &read->bytes[size_t(kDpHeight - 1 - y) * kDpWidth * 4],
                        kDpWidth * 4);
        read->Release();
        return out;
    }
    // The pixels that differ from want(x, y), counted, with the first few named.
    template <class F>
    static std::string Mismatches(const std::vector<uint32_t>& px, F want) {
        int wrong = 0;
        std::string first;
        for (int y = 0; y < kDpHeight; ++y)
            for (int x = 0; x < kDpWidth; ++x) {
                const uint32_t w = want(x, y), got = px[size_t(y) * kDpWidth + size_t(x)];
                if (got == w) continue;
                if (++wrong <= 4) {
                    char b[80];
                    std::snprintf(b, sizeof b, " (%d, %d) %08X not %08X", x, y, got, w);
                    first += b;
                }
            }
        return wrong ? std::to_string(wrong) + " wrong:" + first : "";
    }

    RUDOViewport* viewport = nullptr;
    DpProp* prop = nullptr;
};

}  // namespace

RUDO_LUA_FACE(DpProp) {}

TEST_F(DeckPixelsTest, ATexturedSpriteMadeFromAnImage) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    // 4 x 4 texels: red, green, blue, white by column, row 3 all black.
    const uint32_t columns[4] = {kDpRed, kDpGreen, kDpBlue, kDpWhite};
    MakeImage("image", 4, 4, [&](uint32_t x, uint32_t y) { return y == 3 ? kDpBlack : columns[x]; });
    ASSERT_EQ(Run("texture = RUDOTexture.new() texture:load(image) texture:setFilter(0x7000009C)"
                  "deck = RUDOSpriteDeck2D.new() deck:setTexture(texture) deck:setRect(-2, -2, 2, 2)"),
              0);
    RUDOSpriteDeck2D* deck = Global<RUDOSpriteDeck2D>("deck");
    ASSERT_NE(deck, nullptr);
    // At (20, 30) scaled by 5: a 20-pixel square, each texel 5 x 5 pixels, image row 0 on top.
    prop->items = {{deck, 0, 20.0f, 30.0f, 5.0f, 5.0f}};
    std::vector<uint32_t> px = Frame();
    ASSERT_EQ(px.size(), size_t(kDpWidth * kDpHeight));
    EXPECT_EQ(Mismatches(px,
                         [&](int x, int y) -> uint32_t {
                             if (x < 10 || x >= 30 || y < 20 || y >= 40) return kDpBlack;
                             const int tx = (x - 10) / 5, ty = (y - 20) / 5;
                             return ty == 3 ? kDpBlack : columns[tx];
                         }),
              "");
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

TEST_F(DeckPixelsTest, ANinePatchKeepsItsBordersAtThreeSizes) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    // 4 x 4 texels: the outer ring red, the inner 2 x 2 green.
    MakeImage("image", 4, 4,
              [](uint32_t x, uint32_t y) { return x == 0 || x == 3 || y == 0 || y == 3 ? kDpRed : kDpGreen; });
    ASSERT_EQ(Run("texture = RUDOTexture.new() texture:load(image) texture:setFilter(0x7000009C)"
                  "patch = RUDOStretchPatch2D.new() patch:ninePatch() patch:setRect(-8, -8, 8, 8)"
                  "patch:setTexture(texture)"),
              0);
    RUDOStretchPatch2D* patch = Global<RUDOStretchPatch2D>("patch");
    ASSERT_NE(patch, nullptr);
    // A 16-unit patch with 4-unit borders, drawn at 1, 2 and 3.5 times: the
    // borders stay 4 pixels, the middle takes the rest.
    struct Size {
        float x, y, scale;
    };
    const Size sizes[] = {{12, 12, 1.0f}, {40, 20, 2.0f}, {70, 32, 3.5f}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.scale);
        prop->items = {{patch, 0, s.x, s.y, s.scale, s.scale}};
        std::vector<uint32_t> px = Frame();
        ASSERT_EQ(px.size(), size_t(kDpWidth * kDpHeight));
        const int half = static_cast<int>(8 * s.scale);
        const int x0 = static_cast<int>(s.x) - half, x1 = static_cast<int>(s.x) + half;
        const int y0 = static_cast<int>(s.y) - half, y1 = static_cast<int>(s.y) + half;
        EXPECT_EQ(Mismatches(px,
                             [&](int x, int y) -> uint32_t {
                                 if (x < x0 || x >= x1 || y < y0 || y >= y1) return kDpBlack;
                                 const bool border = x < x0 + 4 || x >= x1 - 4 || y < y0 + 4 || y >= y1 - 4;
                                 return border ? kDpRed : kDpGreen;
                             }),
                  "");
    }
    EXPECT_EQ(mgr->LogErrors(), 0u);
}

TEST_F(DeckPixelsTest, TheTilesOfASheet) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    // A 2 x 2 sheet of 2 x 2 texels each: red, green on the top row of the
    // image, blue, white below; each tile's lower texel row black, so that
    // a tile drawn upside down shows.
    const uint32_t tiles[4] = {kDpRed, kDpGreen, kDpBlue, kDpWhite};
    MakeImage("image", 4, 4, [&](uint32_t x, uint32_t y) { return y % 2 ? kDpBlack : tiles[(y / 2) * 2 + x / 2]; });
    ASSERT_EQ(Run("texture = RUDOTexture.new() texture:load(image) texture:setFilter(0x7000009C)"
                  "tiles = RUDOTileDeck2D.new() tiles:setSize(2, 2) tiles:setTexture(texture)"),
              0);
    RUDOTileDeck2D* deck = Global<RUDOTileDeck2D>("tiles");
    ASSERT_NE(deck, nullptr);
    // Items 0-3 (and 5, which wraps to 1) as 12-pixel squares in a row.
    prop->items = {{deck, 0, 10, 10, 12, 12},
                   {deck, 1, 30, 10, 12, 12},
                   {deck, 2, 50, 10, 12, 12},
                   {deck, 3, 70, 10, 12, 12},
                   {deck, 5, 10, 40, 12, 12}};
    std::vector<uint32_t> px = Frame();
    ASSERT_EQ(px.size(), size_t(kDpWidth * kDpHeight));
    EXPECT_EQ(Mismatches(px,
                         [&](int x, int y) -> uint32_t {
                             for (const DpProp::Item& it : prop->items)
                                 if (x >= it.x - 6 && x < it.x + 6 && y >= it.y - 6 && y < it.y + 6)
                                     return y < it.y ? tiles[it.index % 4] : kDpBlack;
                             return kDpBlack;
                         }),
              "");
    EXPECT_EQ(mgr->LogErrors(), 0u);
}
