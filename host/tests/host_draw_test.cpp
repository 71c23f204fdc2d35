// Drawing as a new game meets it, through the host program under an X
// server, on the default backend and on OpenGL (`--gfx gl`): shapes drawn
// without a bind, draws made from main.lua before the first frame, a render
// table that lists itself, the state a view layer leaves behind, the window's
// frame buffer used with no reference kept, grabs made inside a render function, a shader with a typo, a depth-tested prop
// on the window frame after frame, a frame of more sprites than one
// streamed batch holds, and sprites reaching past the window's edges. Each
// game saves what
// it grabbed as a PNG; Pillow reads it and numpy compares it with the
// picture the scene's numbers give.
//
// Running a game and the pixel oracle are HostGame.h's; this file holds the cases.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "HostGame.h"
#include "testing/JBTestDisplay.h"
#include "testing/JBTestSupport.h"

namespace {

// Running a game and the pixel oracle: HostGame.h.
using hostgame::ComparePicture;
using hostgame::kBackends;
using hostgame::kBackendsAndLoops;
using hostgame::kSaveAndStop;
using hostgame::PlayGame;
using hostgame::Played;
using hostgame::Setup;
using hostgame::SetupName;
using HostDraw = hostgame::GameTest;

// ---------------------------------------------------------------------------
// The cases

// Shapes drawn from a render function with no "bind" before them: a red
// rectangle over the clip square's lower left quarter, a green fan over its
// upper right one, on a blue clear.
class ShapesWithoutBind : public HostDraw {};

TEST_P(ShapesWithoutBind, DrawTheirShapes) {
    const Played game = PlayGame(dir, std::string(kSaveAndStop) + R"(
        RUDOSim.openWindow("shapes without bind", 64, 64)
        local frame = 0
        RUDORenderMgr.setRender({function()
            frame = frame + 1
            RUDODraw.setViewRect(0, 0, 64, 64)
            RUDODraw.setClearColor(0, 0, 1, 1); RUDODraw.clear()
            RUDODraw.setPenColor(1, 0, 0, 1); RUDODraw.fillRect(-1, -1, 0, 0)
            RUDODraw.setPenColor(0, 1, 0, 1); RUDODraw.fillFan(0, 0, 1, 0, 1, 1, 0, 1)
        end, function()
            if frame ~= 3 then return end
            shoot()
        end})
    )",
                                 GetParam());
    ASSERT_EQ(game.code, 0) << game.Tail();
    ExpectPicture(game, "shot", 64, 64, "e[:, :] = (0, 0, 255)\ne[32:, :32] = (255, 0, 0)\ne[:32, 32:] = (0, 255, 0)");
}

INSTANTIATE_TEST_SUITE_P(Backends, ShapesWithoutBind, testing::ValuesIn(kBackends), SetupName);

// Every draw a script can make from main.lua before the first frame draws
// nothing and says so; the game then draws its frames as usual.
class DrawBeforeFirstFrame : public HostDraw {};

TEST_P(DrawBeforeFirstFrame, DrawsNothingAndSaysSo) {
    const Played game = PlayGame(dir, std::string(kSaveAndStop) + R"(
        RUDOSim.openWindow("draw before the first frame", 64, 48)
        local img = RUDOImage.new(); img:init(4, 4)
        local vp = RUDOViewport.new(); vp:setSize(64, 48)
        local draws = {
            layer = function() local l = RUDOLayer.new(); l:setClearColor(1, 0, 0, 1); l:draw() end,
            clear = function() RUDODraw.setClearColor(1, 0, 0, 1); RUDODraw.clear() end,
            prop = function() local p = RUDOGraphicsProp.new(); p:setDeck(img); p:draw() end,
            viewlayer = function() local l = RUDOPartitionViewLayer.new(); l:setViewport(vp); l:draw() end,
            tablelayer = function() local l = RUDOTableLayer.new(); l:setRenderTable({function() end}); l:draw() end,
            shape = function() RUDODraw.setPenColor(1, 0, 0, 1); RUDODraw.fillRect(-1, -1, 1, 1) end,
            texture = function() RUDODraw.drawTexture(-1, -1, 1, 1, img) end,
        }
        for _, what in ipairs({'layer', 'clear', 'prop', 'viewlayer', 'tablelayer', 'shape', 'texture'}) do
            local ok, err = pcall(draws[what])
            print(('drew %s before the first frame: %s'):format(what, ok and 'survived' or tostring(err)))
        end
        local back = RUDOLayer.new(); back:setClearColor(0, 1, 0, 1)
        local frame = 0
        RUDORenderMgr.setRender({back, function()
            frame = frame + 1
            if frame ~= 3 then return end
            shoot()
        end})
    )",
                                 GetParam());
    ASSERT_EQ(game.code, 0) << game.Tail();
    for (const char* what : {"layer", "clear", "prop", "viewlayer", "tablelayer", "shape", "texture"})
        EXPECT_EQ(game.Count(std::string("drew ") + what + " before the first frame: survived"), 1u) << game.Tail();
    EXPECT_EQ(game.Count("no graphics interface yet (before the first frame): nothing is drawn"), 7u) << game.Tail();
    ExpectPicture(game, "shot", 64, 48, "e[:, :] = (0, 255, 0)");
}

INSTANTIATE_TEST_SUITE_P(Backends, DrawBeforeFirstFrame, testing::ValuesIn(kBackends), SetupName);

// A render table that lists itself, a table layer that lists itself and a
// table nested past the walk's depth are skipped with one log line; what
// else the tables hold is drawn, and the game runs on.
class CyclicRenderTable : public HostDraw {};

TEST_P(CyclicRenderTable, IsSkippedWithOneLogLine) {
    const Played game = PlayGame(dir, std::string(kSaveAndStop) + R"(
        RUDOSim.openWindow("cyclic render table", 64, 48)
        local green = RUDOLayer.new(); green:setClearColor(0, 1, 0, 1)
        local red = RUDOLayer.new(); red:setClearColor(1, 0, 0, 1)
        local t = {green}; t[2] = t
        local selfish = RUDOTableLayer.new(); selfish:setClearMode(RUDOLayer.CLEAR_NEVER)
        selfish:setRenderTable({selfish})
        -- The red clear lies 100 tables deep: too deep to be drawn.
        local deep = {red}
        for i = 1, 100 do deep = {deep} end
        RUDORenderMgr.setRender({t, selfish, deep})
        local steps = 0
        RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
            steps = steps + 1
            if steps == 20 then
                RUDOGfxMgr.getFrameBuffer():grabNextFrame(RUDOImage.new(), true, function(image)
                    save(image, 'shot'); print('steps ' .. steps); RUDOSim.stop()
                end)
            end
        end)
    )",
                                 GetParam());
    ASSERT_EQ(game.code, 0) << game.Tail();
    EXPECT_EQ(game.Count("render table nested too deep or cyclic"), 1u) << game.Tail();
    EXPECT_EQ(game.Count("stack overflow"), 0u) << game.Tail();
    ExpectPicture(game, "shot", 64, 48, "e[:, :] = (0, 255, 0)");
}

INSTANTIATE_TEST_SUITE_P(BackendsAndLoops, CyclicRenderTable, testing::ValuesIn(kBackendsAndLoops), SetupName);

// A partition view layer tinted cyan draws a green prop moved by (20, 0)
// through a viewport over the window's right half; a red rectangle drawn
// after it through the whole window's viewport and the same camera lands
// where the camera puts it, red (no tint), unmoved, and in the whole
// window's view rectangle. Camera at (30, 20), one unit a pixel: window
// x = wx - 30 + 80, y = 60 - (wy - 20) for the whole window.
class ViewLayerState : public HostDraw {};

TEST_P(ViewLayerState, IsNotLeftBehind) {
    const Played game = PlayGame(dir, std::string(kSaveAndStop) + R"(
        local W, H = 160, 120
        RUDOSim.openWindow("view layer state", W, H)
        local whole = RUDOViewport.new(); whole:setSize(0, 0, W, H); whole:setScale(W, H)
        local right = RUDOViewport.new(); right:setSize(80, 0, 160, 120); right:setScale(80, 120)
        local cam = RUDOCamera.new(); cam:setLoc(30, 20)
        local img = RUDOImage.new(); img:init(10, 10); img:fillRect(0, 0, 10, 10, 1, 1, 1, 1)
        local layer = RUDOPartitionViewLayer.new(); layer:setViewport(right); layer:setCamera(cam)
        layer:setClearColor(0, 0, 0, 1); layer:setColor(0, 1, 1, 1)
        local p = RUDOGraphicsProp.new(); p:setDeck(img); p:setColor(0, 1, 0, 1)
        p:setPartition(layer:getLayerPartition()); p:setLoc(20, 0)
        local frame = 0
        RUDORenderMgr.setRender({function()
            RUDODraw.setViewRect(0, 0, W, H)
            RUDODraw.setClearColor(0, 0, 0, 1); RUDODraw.clear()
        end, layer, function()
            RUDODraw.setViewProj(whole, cam); RUDODraw.bind(); RUDODraw.setPenColor(1, 0, 0, 1)
            RUDODraw.fillRect(-5, 25, 5, 35)
            frame = frame + 1
            if frame ~= 3 then return end
            shoot()
        end})
    )",
                                 GetParam());
    ASSERT_EQ(game.code, 0) << game.Tail();
    // The red rectangle: world x -5..5, y 25..35. The prop is only counted
    // (the deck's placement is not this test's): 100 green pixels, in the
    // right half.
    const std::string oracle =
        "x0, x1 = -5 - 30 + 80, 5 - 30 + 80\n"
        "y0, y1 = 60 - (35 - 20), 60 - (25 - 20)\n"
        "e[y0:y1, x0:x1] = (255, 0, 0)\n"
        "g = (a[:, :, 0] < 3) & (a[:, :, 1] > 252) & (a[:, :, 2] < 3)\n"
        "if g.sum() != 100 or g[:, :80].any(): print('green pixels', g.sum(), g[:, :80].sum())\n"
        "e[g] = (0, 255, 0)";
    ExpectPicture(game, "shot", 160, 120, oracle);
}

INSTANTIATE_TEST_SUITE_P(Backends, ViewLayerState, testing::ValuesIn(kBackends), SetupName);

// A game that keeps no reference to the window's frame buffer: asked for
// it in step after step while the collector runs, the manager never answers
// nil; and a grab armed through the temporary it answered calls back after a
// full collection took the temporary before the frame, with the frame drawn
// (magenta clear).
class FrameBufferWithoutAReference : public HostDraw {};

TEST_P(FrameBufferWithoutAReference, IsAlwaysThereAndCallsBack) {
    const Played game = PlayGame(dir, std::string(kSaveAndStop) + R"(
        RUDOSim.openWindow("frame buffer without a reference", 64, 48)
        local layer = RUDOLayer.new(); layer:setClearColor(1, 0, 1, 1)
        RUDORenderMgr.setRender({layer})
        local nils, asked, called = 0, 0, false
        local function ask()
            local junk = {}
            for k = 1, 50 do junk[k] = {k} end
            asked = asked + 1
            if RUDOGfxMgr.getFrameBuffer() == nil then nils = nils + 1 end
        end
        local function arm()
            RUDOGfxMgr.getFrameBuffer():grabNextFrame(RUDOImage.new(), true, function(image)
                called = true; save(image, 'shot')
            end)
        end
        local steps = 0
        RUDOSim.setListener(RUDOSim.EVENT_STEP, function()
            steps = steps + 1
            for i = 1, 4 do ask() end
            if steps == 10 then
                arm()
                RUDOSim.forceGC()
            end
            -- Frames, not time: the callback comes a frame or two after the
            -- step that armed it.
            if steps == 300 then
                print(("asked %d times: %d nil answers; callback %s"):format(asked, nils,
                      called and "came" or "never came"))
                RUDOSim.stop()
            end
        end)
    )",
                                 GetParam());
    ASSERT_EQ(game.code, 0) << game.Tail();
    EXPECT_EQ(game.Count("asked 1200 times: 0 nil answers; callback came"), 1u) << game.Tail();
    ExpectPicture(game, "shot", 64, 48, "e[:, :] = (255, 0, 255)");
}

INSTANTIATE_TEST_SUITE_P(BackendsAndLoops, FrameBufferWithoutAReference, testing::ValuesIn(kBackendsAndLoops),
                         SetupName);

// A grab made inside a render function holds what the function batched
// before it (quads of the vertex cache, not yet drawn): of the window, and
// of a target bound in the same function.
class GrabInRenderFunction : public HostDraw {};

TEST_P(GrabInRenderFunction, HoldsThePrimitivesBatchedBeforeIt) {
    const Played game = PlayGame(dir, std::string(kSaveAndStop) + R"(
        RUDOSim.openWindow("grab in a render function", 64, 64)
        local target = RUDOFrameBufferTexture.new(); target:init(64, 64)
        local frame = 0
        local function scene(r, g, b)
            RUDODraw.setViewRect(0, 0, 64, 64)
            RUDODraw.setClearColor(0, 0, 1, 1); RUDODraw.clear()
            RUDODraw.bind(); RUDODraw.setPenColor(r, g, b, 1)
            RUDODraw.fillRect(-1, -1, 0, 0)
            RUDODraw.fillRect(0.5, 0.5, 1, 1)
        end
        RUDORenderMgr.setRender({function()
            frame = frame + 1
            if frame ~= 3 then return end
            scene(1, 0, 0)
            local window = RUDOImage.new(); RUDOGfxMgr.getFrameBuffer():grabCurrentFrame(window, true)
            RUDODraw.bindFrameBuffer(target)
            scene(0, 1, 0)
            local inTarget = RUDOImage.new(); target:grabCurrentFrame(inTarget, true)
            RUDODraw.bindFrameBuffer(nil)
            save(window, 'window'); save(inTarget, 'target'); RUDOSim.stop()
        end})
    )",
                                 GetParam());
    ASSERT_EQ(game.code, 0) << game.Tail();
    // Clip (-1, -1)-(0, 0): the lower left quarter; (0.5, 0.5)-(1, 1): the
    // top right sixteenth. Rows top first.
    const char* figure = "e[:, :] = (0, 0, 255)\ne[32:, :32] = C\ne[:16, 48:] = C";
    ExpectPicture(game, "window", 64, 64, std::string("C = (255, 0, 0)\n") + figure);
    ExpectPicture(game, "target", 64, 64, std::string("C = (0, 255, 0)\n") + figure);
}

INSTANTIATE_TEST_SUITE_P(Backends, GrabInRenderFunction, testing::ValuesIn(kBackends), SetupName);

// A shader whose sources have a typo (each stage just the word "in", on
// which the default backend's HLSL compiler library itself crashes) is a
// compile error of that program and stage; the game draws on with its
// other shaders and stops normally.
class ShaderTypo : public HostDraw {};

TEST_P(ShaderTypo, IsACompileErrorAndTheGameRunsOn) {
    const Played game = PlayGame(dir, std::string(kSaveAndStop) + R"(
        RUDOSim.openWindow("shader typo", 64, 64)
        local typo = RUDOShaderProgram.new(); typo:setDebugName("typo")
        typo:setVertexAttribute(1, "position"); typo:load("in", "in")
        local shader = RUDOShader.new(); shader:setProgram(typo)
        local frame = 0
        RUDORenderMgr.setRender({function()
            frame = frame + 1
            RUDODraw.setViewRect(0, 0, 64, 64)
            RUDODraw.setClearColor(0, 0, 1, 1); RUDODraw.clear()
            RUDODraw.bind(); RUDODraw.bindShader(shader); RUDODraw.fillRect(-1, -1, 1, 1)
            RUDODraw.bind(); RUDODraw.setPenColor(1, 0, 0, 1); RUDODraw.fillRect(-1, -1, 0, 0)
            if frame == 3 then print('frame 3 drawn'); shoot() end
        end})
    )",
                                 GetParam());
    ASSERT_EQ(game.code, 0) << game.Tail();
    for (const char* line : {"Shader program 'typo': the vertex shader failed to compile",
                             "Shader program 'typo': the fragment shader failed to compile"})
        EXPECT_GE(game.Count(line), 1u) << line << "\n" << game.Tail();
    EXPECT_EQ(game.Count("frame 3 drawn"), 1u) << game.Tail();
    // The default backend's compiler library did crash: in its own process.
    if (std::string(GetParam().options).empty())
        EXPECT_GE(game.Count("error: the compiler crashed (signal"), 1u) << game.Tail();
    ExpectPicture(game, "shot", 64, 64, "e[:, :] = (0, 0, 255)\ne[32:, :32] = (255, 0, 0)");
}

INSTANTIATE_TEST_SUITE_P(BackendsAndLoops, ShaderTypo, testing::ValuesIn(kBackendsAndLoops), SetupName);

// A program's own uniform (declareUniform, set with setUniform): on GL it
// reaches the shader (a white texture tinted green); the default backend's
// shaders read values only from constant buffers, so there it has no place,
// and the program says so once, naming where the value must go instead.
class OwnUniform : public HostDraw {};

TEST_P(OwnUniform, ReachesTheGLShaderAndHasNoPlaceOnTheDefaultBackendWhichSaysSo) {
    const bool gl = GetParam().IsGL();
    const std::string vertex =
        gl ? "attribute vec4 position; attribute vec2 uv; attribute vec4 color;\n"
             "varying MEDP vec2 uvVarying;\n"
             "void main() { gl_Position = position; uvVarying = uv; }"
           : "struct VSInput { float4 position:POSITION; float2 uv:TEXCOORD0; float4 color:COLOR0; };\n"
             "struct PSInput { float2 uv:TEXCOORD1; float4 position:SV_Position; };\n"
             "PSInput main(VSInput i) { PSInput o; o.position = i.position; o.uv = i.uv; return o; }";
    const std::string pixel =
        gl ? "uniform sampler2D sampler; uniform vec4 tint; varying MEDP vec2 uvVarying;\n"
             "void main() { gl_FragColor = texture2D(sampler, uvVarying) * tint; }"
           : "Texture2D<float4> tex : register(t0); SamplerState ss : register(s0); float4 tint;\n"
             "struct PSInput { float2 uv:TEXCOORD1; };\n"
             "float4 main(PSInput i) : SV_Target { return tex.Sample(ss, i.uv) * tint; }";
    const Played game = PlayGame(dir, std::string(kSaveAndStop) + R"(
        RUDOSim.openWindow("own uniform", 64, 64)
        local vp = RUDOViewport.new(); vp:setSize(64, 64); vp:setScale(64, 64)
        local layer = RUDOPartitionViewLayer.new(); layer:setViewport(vp); layer:setClearColor(0, 0, 1, 1)
        local image = RUDOImage.new(); image:init(4, 4); image:fillRect(0, 0, 4, 4, 1, 1, 1, 1)
        local texture = RUDOTexture.new(); texture:load(image)
        local deck = RUDOSpriteDeck2D.new(); deck:setTexture(texture); deck:setRect(-16, -16, 16, 16)
        local prop = RUDOGraphicsProp.new(); prop:setDeck(deck); prop:setPartition(layer:getLayerPartition())
        local program = RUDOShaderProgram.new(); program:setDebugName("tinted")
        program:setVertexAttribute(1, "position", RUDOShaderProgram.ATTRIBUTE_TYPE_VEC4)
        program:setVertexAttribute(2, "uv", RUDOShaderProgram.ATTRIBUTE_TYPE_VEC2)
        program:setVertexAttribute(3, "color", RUDOShaderProgram.ATTRIBUTE_TYPE_RGBA8)
        program:reserveUniforms(1)
        program:declareUniform(1, "tint", RUDOShaderProgram.UNIFORM_TYPE_FLOAT, RUDOShaderProgram.UNIFORM_WIDTH_VEC_4)
        program:load([==[)" + vertex + R"(]==], [==[)" + pixel + R"(]==])
        local shader = RUDOShader.new(); shader:setProgram(program); shader:setUniform(0, 1, 0, 1, 0, 1)
        prop:setShader(shader)
        shootAfter(3, layer)
    )",
                                 GetParam());
    ASSERT_EQ(game.code, 0) << game.Tail();
    const char* line =
        "RUDOShaderProgram:declareUniform: shader program 'tinted' declares its own uniform 'tint', which this "
        "backend has no place for";
    EXPECT_EQ(game.Count(line), gl ? 0u : 1u) << game.Tail();
    if (gl) ExpectPicture(game, "shot", 64, 64, "e[:, :] = (0, 0, 255)\ne[16:48, 16:48] = (0, 255, 0)");
}

INSTANTIATE_TEST_SUITE_P(Backends, OwnUniform, testing::ValuesIn(kBackends), SetupName);

// A prop with a depth test (less, depth written) on a layer that clears
// depth before it draws shows in every frame, the third too: there the
// depth it wrote the frame before must not refuse it. The default
// backend's back buffer has no depth-stencil view, so its tests pass;
// on OpenGL the window's depth buffer is cleared. The prop is counted
// and its shape checked, not placed (its deck's placement is not this
// test's): a 10x10 green square on black.
class DepthTestOnWindow : public HostDraw {};

TEST_P(DepthTestOnWindow, ShowsThePropEveryFrame) {
    const Played game = PlayGame(dir, std::string(kSaveAndStop) + R"(
        local W, H = 64, 64
        RUDOSim.openWindow("depth test on the window", W, H)
        local whole = RUDOViewport.new(); whole:setSize(0, 0, W, H); whole:setScale(W, H)
        local img = RUDOImage.new(); img:init(10, 10); img:fillRect(0, 0, 10, 10, 1, 1, 1, 1)
        local layer = RUDOPartitionViewLayer.new(); layer:setViewport(whole)
        layer:setClearColor(0, 0, 0, 1); layer:setClearDepth(true)
        local p = RUDOGraphicsProp.new(); p:setDeck(img); p:setColor(0, 1, 0, 1)
        p:setDepthTest(RUDOGraphicsProp.DEPTH_TEST_LESS); p:setDepthMask(true)
        p:setPartition(layer:getLayerPartition())
        shootAfter(3, layer)
    )",
                                 GetParam());
    ASSERT_EQ(game.code, 0) << game.Tail();
    const std::string oracle =
        "g = (a[:, :, 0] < 3) & (a[:, :, 1] > 252) & (a[:, :, 2] < 3)\n"
        "ys, xs = np.nonzero(g)\n"
        "if g.sum() != 100 or ys.max() - ys.min() != 9 or xs.max() - xs.min() != 9:\n"
        "    print('green pixels', g.sum())\n"
        "e[g] = (0, 255, 0)";
    ExpectPicture(game, "shot", 64, 64, oracle);
}

INSTANTIATE_TEST_SUITE_P(BackendsAndLoops, DepthTestOnWindow, testing::ValuesIn(kBackendsAndLoops), SetupName);

// A grid of cols x rows square sprites of `size` pixels, each a prop of a
// colour of its own (red with the column, green with the row, blue on
// alternate cells), the cell (cx, cy) placed at (size cx + offset, size cy +
// offset) on a layer whose world units are the window's pixels, y up from
// the bottom. The fourth frame is grabbed and every cell must show its
// colour where it lies in the window.
struct SpriteGrid {
    const char* title;
    int width, height, size, cols, rows, offset;
};

class SpriteGridDraw : public HostDraw {
protected:
    void ExpectGrid(const SpriteGrid& g) {
        // The grid's numbers, in a line both the game (Lua) and the oracle
        // (Python) read.
        const std::string numbers = "W, H, S, COLS, ROWS, OFF = " + std::to_string(g.width) + ", " +
                                    std::to_string(g.height) + ", " + std::to_string(g.size) + ", " +
                                    std::to_string(g.cols) + ", " + std::to_string(g.rows) + ", " +
                                    std::to_string(g.offset) + "\n";
        const Played game = PlayGame(
            dir,
            std::string(kSaveAndStop) + "local " + numbers + "RUDOSim.openWindow(\"" + g.title + "\", W, H)\n" + R"(
        local viewport = RUDOViewport.new(); viewport:setSize(0, 0, W, H); viewport:setScale(W, H)
        local cam = RUDOCamera.new(); cam:setLoc(W / 2, H / 2)
        local layer = RUDOPartitionViewLayer.new(); layer:setViewport(viewport); layer:setCamera(cam)
        layer:setClearColor(0, 0, 0, 1); layer:setSortMode(RUDOPartitionViewLayer.SORT_NONE)
        local img = RUDOImage.new(); img:init(S, S); img:fillRect(0, 0, S, S, 1, 1, 1, 1)
        local texture = RUDOTexture.new(); texture:load(img)
        local deck = RUDOSpriteDeck2D.new(); deck:setTexture(texture); deck:setRect(0, 0, S, S)
        for cy = 0, ROWS - 1 do
            for cx = 0, COLS - 1 do
                local p = RUDOGraphicsProp.new(); p:setDeck(deck)
                p:setColor(cx / (COLS - 1), cy / (ROWS - 1), (cx + cy) % 2, 1)
                p:setLoc(cx * S + OFF, cy * S + OFF); p:setPartition(layer:getLayerPartition())
            end
        end
        local frame = 0
        RUDORenderMgr.setRender({layer, function()
            frame = frame + 1
            if frame == 4 then shoot() end
        end})
    )",
            GetParam());
        ASSERT_EQ(game.code, 0) << game.Tail();
        // Cell (cx, cy) covers world x from x0 = S cx + OFF to x0 + S, y
        // likewise, y up from the window's bottom; clipped to the window.
        const std::string oracle = numbers +
                                   "for cy in range(ROWS):\n"
                                   "    for cx in range(COLS):\n"
                                   "        c = (round(cx / (COLS - 1) * 255), round(cy / (ROWS - 1) * 255), "
                                   "(cx + cy) % 2 * 255)\n"
                                   "        x0, y0 = S * cx + OFF, S * cy + OFF\n"
                                   "        e[max(0, h - y0 - S):min(h, h - y0), max(0, x0):min(w, x0 + S)] = c";
        ExpectPicture(game, "shot", g.width, g.height, oracle);
    }
};

// 1200 props, each a 4x4 sprite, tile the window: a frame streams more
// quads than one batch of the vertex cache holds, so their vertices go
// through several batches, each rewriting the streamed buffers the last one
// drew from. Every cell shows its own prop's colour.
class ManySprites : public SpriteGridDraw {};

TEST_P(ManySprites, EachCellShowsItsOwnProp) { ExpectGrid({"many sprites", 160, 120, 4, 40, 30, 0}); }

INSTANTIATE_TEST_SUITE_P(BackendsAndLoops, ManySprites, testing::ValuesIn(kBackendsAndLoops), SetupName);

// A grid of 8x8 sprites offset by half a cell, so that the whole border of
// cells reaches past the window's edges, written in rows: each row starts
// and ends with a sprite past an edge, the first and last rows are all past
// one. Where the driver draws quads wholly inside the window as rectangles,
// those past an edge go in batches of their own between the inside ones;
// every cell still shows its colour, clipped at the edges, in both loops.
class SpritesPastTheEdges : public SpriteGridDraw {};

TEST_P(SpritesPastTheEdges, ShowTheirVisibleParts) { ExpectGrid({"sprites past the edges", 64, 48, 8, 9, 7, -4}); }

INSTANTIATE_TEST_SUITE_P(BackendsAndLoops, SpritesPastTheEdges, testing::ValuesIn(kBackendsAndLoops), SetupName);

}  // namespace
