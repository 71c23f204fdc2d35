// A 64x64 tile map drawn by a graphics grid prop in a partition view layer
// on a real OpenGL 3.3 context under Xvfb, its cells carrying every mix of
// X flip, Y flip and quarter turn, some hidden and some empty, compared
// with the golden frame that tests/make_tile_map_golden.py composes from
// the tile rules with numpy (data/tile_map: the sheet, the map, the frame).
// One world unit per pixel, 2x2-pixel cells, the sheet's 2x2-texel tiles
// drawn with nearest sampling: every pixel must match.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ScenePixelsSupport.h"
#include "rudo-deck/RUDOTileDeck2D.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-scene/RUDOGraphicsGridProp.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kTmSize = 128, kTmMap = 64;

std::string TmDataPath(const char* name) { return std::string(JB_TEST_DIR) + "/data/tile_map/" + name; }

// A binary PPM (P6, 8-bit): RGB, top row first; empty when unreadable.
std::vector<uint8_t> TmReadPpm(const std::string& path, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    if (!in || magic != "P6" || max != 255 || w <= 0 || h <= 0) return {};
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    return in ? rgb : std::vector<uint8_t>();
}

class TileMapPixelsTest : public scenetest::GLSceneTest {
protected:
    TileMapPixelsTest() : GLSceneTest(kTmSize, kTmSize) {}
    void SetUp() override {
        GLSceneTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RUDORegisterLuaClasses<RUDORenderMgr, RUDONode, RUDOTransform, RUDOColor, RUDOImage, RUDOTexture,
                               RUDOTileDeck2D, RUDOGrid, RUDOGraphicsGridProp, RUDOPartition, RUDOPartitionViewLayer,
                               RUDOViewport>();
    }
    // The sheet as an image global "sheet" (alpha 255).
    bool LoadSheet() {
        int w = 0, h = 0;
        std::vector<uint8_t> rgb = TmReadPpm(TmDataPath("sheet.ppm"), w, h);
        if (rgb.empty()) return false;
        RUDOImage* image = new RUDOImage();
        if (!image->Init(uint32_t(w), uint32_t(h), JBColorFormat::RGBA_8888, RUDOImage::PIXEL_FMT_TRUECOLOR))
            return false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
                image->SetColor(uint32_t(x), uint32_t(y), 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
            }
        RUDOScopedLuaState s(L);
        image->PushLuaUserdata(s);
        lua_setglobal(L, "sheet");
        return true;
    }
    // The map's tile values, grid row 0 first.
    static std::vector<uint32_t> LoadTiles() {
        std::ifstream in(TmDataPath("tiles.txt"));
        std::vector<uint32_t> tiles;
        std::string word;
        while (in >> word) tiles.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
        return tiles;
    }
};

}  // namespace

TEST_F(TileMapPixelsTest, FlipsTurnsAndHiddenTilesMatchTheGolden) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    ASSERT_TRUE(LoadSheet());
    const std::vector<uint32_t> tiles = LoadTiles();
    ASSERT_EQ(tiles.size(), size_t(kTmMap) * kTmMap);
    int gw = 0, gh = 0;
    const std::vector<uint8_t> golden = TmReadPpm(TmDataPath("golden.ppm"), gw, gh);
    ASSERT_EQ(gw, kTmSize);
    ASSERT_EQ(gh, kTmSize);
    ASSERT_EQ(Run(R"(
        layer = RUDOPartitionViewLayer.new()
        local vp = RUDOViewport.new()
        vp:setSize(0, 0, 128, 128)
        vp:setScale(128, 128)
        layer:setViewport(vp)
        layer:setClearColor(0, 0, 0, 1)
        local texture = RUDOTexture.new()
        texture:load(sheet)
        texture:setFilter(0x7000009C)
        local deck = RUDOTileDeck2D.new()
        deck:setSize(4, 4)
        deck:setTexture(texture)
        grid = RUDOGrid.new()
        grid:setSize(64, 64, 2, 2)
        local prop = RUDOGraphicsGridProp.new()
        prop:setDeck(deck)
        prop:setGrid(grid)
        prop:setLoc(-64, -64)
        prop:setPartition(layer:getLayerPartition())
        RUDORenderMgr.setRender({layer})
    )"),
              0);
    RUDOGrid* grid = Global<RUDOGrid>("grid");
    ASSERT_NE(grid, nullptr);
    for (int y = 0; y < kTmMap; ++y)
        for (int x = 0; x < kTmMap; ++x) grid->SetTile(x, y, tiles[size_t(y) * kTmMap + x]);
    const std::vector<uint8_t> px = Frame();  // RGBA
    ASSERT_EQ(px.size() / 4, golden.size() / 3);
    int wrong = 0;
    std::string first;
    for (int i = 0; i < kTmSize * kTmSize; ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(px[size_t(i) * 4 + c]) - int(golden[size_t(i) * 3 + c])) > 2) {
                if (wrong++ < 5)
                    first += " (" + std::to_string(i % kTmSize) + ", " + std::to_string(i / kTmSize) + ")";
                break;
            }
    EXPECT_EQ(wrong, 0) << "pixels differing from the golden, first at" << first;
    EXPECT_EQ(mgr->LogErrors(), 0u);
}
