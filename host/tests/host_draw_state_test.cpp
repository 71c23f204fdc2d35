// The state a draw is made with, as a game meets it through the host
// program on the default backend and on OpenGL (`--gfx gl`), in both loops
// where a layer draws: decks that draw strips (a trail, a ring section, a
// gradient) on props in a layer, a skeleton's additive slot, the blend a
// particle file asks for, a shader's uniform and the pen colour changed
// between two draws, and the size of a texture made from an image before
// any frame. Each game saves what it grabbed; Pillow reads it and numpy
// compares it with the picture the scene's numbers give.
#include <gtest/gtest.h>

#include <string>

#include "HostGame.h"

// Inside the helpers' namespace: the test programs' files may be built as
// one, beside other files' helpers of the same names.
namespace hostgame {
namespace {

// A 96 x 64 window, one world unit a pixel, (0, 0) its centre, y up: world
// (x, y) is window column x + 48, row 32 - y. A layer clearing to `clear`,
// a white texture, and shoot() on the third frame.
std::string LayerScene(const char* title, const char* clear) {
    return std::string(kSaveAndStop) + "RUDOSim.openWindow('" + title + "', 96, 64)\n" +
           "local viewport = RUDOViewport.new(); viewport:setSize(0, 0, 96, 64); viewport:setScale(96, 64)\n"
           "layer = RUDOPartitionViewLayer.new(); layer:setViewport(viewport); layer:setClearColor(" +
           clear + ")\n" + R"(
        local img = RUDOImage.new(); img:init(4, 4); img:fillRect(0, 0, 4, 4, 1, 1, 1, 1)
        white = RUDOTexture.new(); white:load(img)
        function prop(deck, x, y, r, g, b)
            local p = RUDOGraphicsProp.new(); p:setDeck(deck); p:setTexture(white); p:setColor(r, g, b, 1)
            p:setLoc(x, y); p:setPartition(layer:getLayerPartition()); return p
        end
        local frame = 0
        RUDORenderMgr.setRender({layer, function()
            frame = frame + 1
            if frame == 3 then shoot() end
        end})
    )";
}

// Numpy: polygon(pts, C) gives colour C to the pixels whose centres lie
// inside the convex polygon `pts` (window columns and rows); those within a
// pixel of its edges are not called (e takes a there).
const char kPolygonOracle[] = R"(
def polygon(pts, C):
    ys, xs = np.mgrid[0:h, 0:w] + 0.5
    turn = np.sign(sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1])))
    inside = np.ones((h, w), bool); near = np.zeros((h, w), bool)
    for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
        dx, dy = x1 - x0, y1 - y0
        inside &= turn * (dx * (ys - y0) - dy * (xs - x0)) >= 0
        t = np.clip(((xs - x0) * dx + (ys - y0) * dy) / (dx * dx + dy * dy), 0, 1)
        near |= np.hypot(xs - x0 - t * dx, ys - y0 - t * dy) < 1
    e[inside] = C
    e[near] = a[near]
)";

// A trail, a ring section and a gradient, each on a prop of a layer: each
// draws with the prop's material and is drawn by the layer's partition.
// The trail: six pushes of vertical pairs 8 apart along x, one span each,
// lie on a straight ribbon from the third push's pair to the fifth's, at
// the prop's red. The section: radius 20, width 10, a quarter turn in one
// segment: the quadrilateral of its two edges' end points, at the prop's
// green. The gradient: stops blue at 0 and cyan at 1 over a rectangle 16
// wide and high, y running from 0 to 16 (its stops' positions times the
// height), the rasteriser's blend between.
class DecksInALayer : public GameTest {};

TEST_P(DecksInALayer, DrawWithThePropsMaterialWhereTheyLie) {
    const Played game = Play(LayerScene("decks in a layer", "0, 0, 0, 1") + R"(
        local trail = RUDOTrailDeck.new(); trail:init(16, 10, 1)
        for i = 0, 5 do trail:push(-12 + 8 * i, -28, -12 + 8 * i, -12) end
        prop(trail, 0, 0, 1, 0, 0)
        local section = RUDOSectionDeck.new(); section:setRadius(20, 10); section:setSection(0, 90, 90)
        prop(section, 20, 4, 0, 1, 0)
        local gradient = RUDOGradientDeck.new(); gradient:setRect(-8, 0, 8, 16)
        gradient:setSpan(0, 0, 0, 1, 1); gradient:setSpan(1, 0, 1, 1, 1)
        prop(gradient, -32, 8, 1, 1, 1)
    )");
    ASSERT_EQ(game.code, 0) << game.Tail();
    const std::string oracle = std::string(kPolygonOracle) +
                               // The trail: world x 4..20, y -28..-12.
                               "e[32 + 12:32 + 28, 48 + 4:48 + 20] = (255, 0, 0)\n"
                               // The section at (20, 4): model (10, 0), (20, 0), (0, 20), (0, 10).
                               "polygon([(48 + 20 + 10, 28), (48 + 20 + 20, 28), (48 + 20, 8), (48 + 20, 18)],"
                               " (0, 255, 0))\n"
                               // The gradient at (-32, 8): world x -40..-24, y 8..24.
                               "for r in range(32 - 24, 32 - 8):\n"
                               "    t = ((32 - r - 0.5) - 8) / 16\n"
                               "    e[r, 48 - 40:48 - 24] = (0, round(255 * t), 255)\n";
    ExpectPicture(game, "shot", 96, 64, oracle);
}

INSTANTIATE_TEST_SUITE_P(BackendsAndLoops, DecksInALayer, testing::ValuesIn(kBackendsAndLoops), SetupName);

// A skeleton of two slots on one 20 x 20 square: red under normal blending,
// then green at half alpha under additive blending (source alpha, one):
// (255, 0, 0) + 0.5 (0, 255, 0). Drawn whole (left, at x -24) and as a prop
// per slot (right, at x 24).
class SkeletonSlotBlend : public GameTest {};

TEST_P(SkeletonSlotBlend, AnAdditiveSlotAddsToWhatIsUnder) {
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("rig.json"), R"({
        "bones": [{"name": "root"}],
        "slots": [
            {"name": "base", "bone": "root", "color": "ff0000ff", "attachment": "square"},
            {"name": "glow", "bone": "root", "color": "00ff0080", "attachment": "square", "blend": "additive"}
        ],
        "skins": {"default": {
            "base": {"square": {"path": "white", "width": 20, "height": 20}},
            "glow": {"square": {"path": "white", "width": 20, "height": 20}}
        }}
    })"));
    const Played game = Play(LayerScene("skeleton slot blend", "0, 0, 0, 1") + R"(
        local atlas = RUDOSpineAtlas.new(); atlas:addRegion('white', white, 4, 4, 4, 4)
        local data = RUDOSpineSkeletonData.new(); assert(data:loadWithAtlas('OUT/rig.json', atlas))
        local shader = RUDOShaderMgr.getShader(RUDOShaderMgr.DECK2D_SHADER)
        local whole = RUDOSpineSkeletonSimple.new(); whole:load(data)
        whole:setShader(shader); whole:setTexture(white); whole:setLoc(-24, 0)
        whole:setPartition(layer:getLayerPartition())
        local slots = RUDOSpineSkeleton.new(); slots:load(data)
        for _, p in ipairs({slots:getSlotProps()}) do p:setShader(shader); p:setTexture(white) end
        slots:setLoc(24, 0); slots:setPartition(layer:getLayerPartition()); slots:forceUpdateSlots()
    )");
    ASSERT_EQ(game.code, 0) << game.Tail();
    ExpectPicture(game, "shot", 96, 64,
                  "for x in (-24, 24):\n"
                  "    e[32 - 10:32 + 10, 48 + x - 10:48 + x + 10] = (255, 128, 0)");
}

INSTANTIATE_TEST_SUITE_P(BackendsAndLoops, SkeletonSlotBlend, testing::ValuesIn(kBackendsAndLoops), SetupName);

// A particle file asking for source alpha and one (OpenGL's 770 and 1), its
// blend given to a system drawing one orange 16 x 16 sprite on dark blue:
// the sprite adds to the blue, (255, 128, 0) + (0, 0, 128) (normal blending
// would show (255, 128, 0), factors of 0 black).
class ParticleFileBlend : public GameTest {};

TEST_P(ParticleFileBlend, MeansTheSameOnEveryBackend) {
    ASSERT_TRUE(jbtest::WriteFileText(dir.file("glow.pex"), R"(<?xml version="1.0"?>
<particleEmitterConfig>
  <maxParticles value="10"/>
  <particleLifeSpan value="1"/>
  <blendFuncSource value="770"/>
  <blendFuncDestination value="1"/>
</particleEmitterConfig>
)"));
    const Played game = Play(LayerScene("particle file blend", "0, 0, 128 / 255, 1") + R"(
        local pex = RUDOParticlePexPlugin.load('OUT/glow.pex')
        print(('blend factors %#x %#x'):format(pex:getBlendMode()))
        local img = RUDOImage.new(); img:init(4, 4); img:fillRect(0, 0, 4, 4, 1, 128 / 255, 0, 1)
        local orange = RUDOTexture.new(); orange:load(img)
        local deck = RUDOSpriteDeck2D.new(); deck:setTexture(orange); deck:setRect(-8, -8, 8, 8)
        local system = RUDOParticleSystem.new(); system:setDeck(deck); system:reserveSprites(4)
        system:setBlendMode(RUDOGraphicsProp.GL_FUNC_ADD, pex:getBlendMode())
        system:setPartition(layer:getLayerPartition())
        assert(system:pushSprite(0, 0))
    )");
    ASSERT_EQ(game.code, 0) << game.Tail();
    EXPECT_EQ(game.Count("blend factors 0x70000007 0x70000002"), 1u) << game.Tail();
    ExpectPicture(game, "shot", 96, 64, "e[:, :] = (0, 0, 128)\ne[32 - 8:32 + 8, 48 - 8:48 + 8] = (255, 128, 128)");
}

INSTANTIATE_TEST_SUITE_P(BackendsAndLoops, ParticleFileBlend, testing::ValuesIn(kBackendsAndLoops), SetupName);

// Shader sources of a program whose pixels take the colour of a uniform
// block "Tint" (at binding point 1), for each backend's language.
struct TintSources {
    const char* vertex;
    const char* fragment;
};
const TintSources kTintGL = {"in vec4 position;\nvoid main() { gl_Position = position; }\n",
                             "layout(std140) uniform Tint { vec4 tint; };\nout vec4 colour;\n"
                             "void main() { colour = tint; }\n"};
const TintSources kTintHLSL = {"float4 main ( float4 position : POSITION ) : SV_Position { return position; }",
                               "cbuffer Tint : register(b1) { float4 tint; }; "
                               "float4 main ( ) : SV_Target { return tint; }"};

// Two draws through one bound shader, what it reads changed between them
// and the shader not bound again: the second draw shows the new value. In
// clip space: a shader whose colour is its own uniform, blue then yellow
// (the top quarters, left then right); the built-in shader that reads the
// pen colour as a uniform, red then green (the bottom quarters).
class ValuesBetweenDraws : public GameTest {};

TEST_P(ValuesBetweenDraws, ReachTheSecondDraw) {
    const TintSources& tint = GetParam().IsGL() ? kTintGL : kTintHLSL;
    const Played game = Play(std::string(kSaveAndStop) + "local VERTEX, FRAGMENT = [[" + tint.vertex + "]], [[" +
                             tint.fragment + "]]\n" + R"(
        RUDOSim.openWindow("values between draws", 64, 64)
        local P = RUDOShaderProgram
        local format = RUDOShaderUniformFormat.new(); format:setMemoryLayout(P.MEMORY_LAYOUT_STD140)
        format:reserveUniforms(1); format:declareUniform(1, 'tint', P.UNIFORM_TYPE_FLOAT, P.UNIFORM_WIDTH_VEC_4)
        local program = P.new(); program:setDebugName('tint'); program:setVertexAttribute(1, 'position', P.ATTRIBUTE_TYPE_VEC4)
        program:reserveUniformBlocks(1); program:declareUniformBlock(1, 'Tint', format, 1)
        program:load(VERTEX, FRAGMENT)
        local shader = RUDOShader.new(); shader:setProgram(program)
        local frame = 0
        RUDORenderMgr.setRender({function()
            frame = frame + 1
            RUDODraw.setViewRect(0, 0, 64, 64)
            RUDODraw.setClearColor(0, 0, 0, 1); RUDODraw.clear()
            RUDODraw.bind(); RUDODraw.bindShader(shader)
            shader:setUniform(1, 1, 0, 0, 1, 1); RUDODraw.fillRect(-1, 0, 0, 1)
            shader:setUniform(1, 1, 1, 1, 0, 1); RUDODraw.fillRect(0, 0, 1, 1)
            RUDODraw.bind(); RUDODraw.bindShader(RUDOShaderMgr.LINE_SHADER_3D)
            RUDODraw.setPenColor(1, 0, 0, 1); RUDODraw.fillRect(-1, -1, 0, 0)
            RUDODraw.setPenColor(0, 1, 0, 1); RUDODraw.fillRect(0, -1, 1, 0)
            if frame == 3 then shoot() end
        end})
    )");
    ASSERT_EQ(game.code, 0) << game.Tail();
    ExpectPicture(game, "shot", 64, 64,
                  "e[:32, :32] = (0, 0, 255)\ne[:32, 32:] = (255, 255, 0)\n"
                  "e[32:, :32] = (255, 0, 0)\ne[32:, 32:] = (0, 255, 0)");
}

// The uniform is set straight on the shader, not recorded with the draws:
// one loop only.
INSTANTIATE_TEST_SUITE_P(Backends, ValuesBetweenDraws, testing::ValuesIn(kBackends), SetupName);

// The built-in font effects program has no sources of any backend: it is
// there for a game to load its own into, and the built-in effects shader
// then draws with them (its uniform set once: green).
class FontEffectsProgram : public GameTest {};

TEST_P(FontEffectsProgram, TakesTheGamesSources) {
    const TintSources& tint = GetParam().IsGL() ? kTintGL : kTintHLSL;
    const Played game = Play(std::string(kSaveAndStop) + "local VERTEX, FRAGMENT = [[" + tint.vertex + "]], [[" +
                             tint.fragment + "]]\n" + R"(
        RUDOSim.openWindow("font effects program", 64, 64)
        local P = RUDOShaderProgram
        local format = RUDOShaderUniformFormat.new(); format:setMemoryLayout(P.MEMORY_LAYOUT_STD140)
        format:reserveUniforms(1); format:declareUniform(1, 'tint', P.UNIFORM_TYPE_FLOAT, P.UNIFORM_WIDTH_VEC_4)
        local program = RUDOShaderMgr.getProgram(RUDOShaderMgr.FONT_EFFECTS_SHADER)
        program:reserveUniformBlocks(1); program:declareUniformBlock(1, 'Tint', format, 1)
        program:load(VERTEX, FRAGMENT)
        local shader = RUDOShaderMgr.getShader(RUDOShaderMgr.FONT_EFFECTS_SHADER)
        shader:setUniform(1, 1, 0, 1, 0, 1)
        local frame = 0
        RUDORenderMgr.setRender({function()
            frame = frame + 1
            RUDODraw.setViewRect(0, 0, 64, 64)
            RUDODraw.setClearColor(0, 0, 0, 1); RUDODraw.clear()
            RUDODraw.bind(); RUDODraw.bindShader(RUDOShaderMgr.FONT_EFFECTS_SHADER); RUDODraw.fillRect(-1, -1, 0, 1)
            if frame == 3 then shoot() end
        end})
    )");
    ASSERT_EQ(game.code, 0) << game.Tail();
    ExpectPicture(game, "shot", 64, 64, "e[:, :32] = (0, 255, 0)");
}

INSTANTIATE_TEST_SUITE_P(Backends, FontEffectsProgram, testing::ValuesIn(kBackends), SetupName);

// A texture made from an image knows the image's size at once, before any
// frame is drawn: a sprite sized from it right after loading draws the
// image's 24 x 10 at the window's centre.
class TextureSizeOnLoad : public GameTest {};

TEST_P(TextureSizeOnLoad, IsTheImagesBeforeTheFirstFrame) {
    const Played game = Play(LayerScene("texture size on load", "0, 0, 0, 1") + R"(
        local img = RUDOImage.new(); img:init(24, 10); img:fillRect(0, 0, 24, 10, 1, 1, 0, 1)
        local texture = RUDOTexture.new(); texture:load(img)
        local w, h = texture:getSize()
        print(('texture size %d x %d'):format(w, h))
        local deck = RUDOSpriteDeck2D.new(); deck:setTexture(texture); deck:setRect(-w / 2, -h / 2, w / 2, h / 2)
        local p = RUDOGraphicsProp.new(); p:setDeck(deck); p:setPartition(layer:getLayerPartition())
    )");
    ASSERT_EQ(game.code, 0) << game.Tail();
    EXPECT_EQ(game.Count("texture size 24 x 10"), 1u) << game.Tail();
    ExpectPicture(game, "shot", 96, 64, "e[32 - 5:32 + 5, 48 - 12:48 + 12] = (255, 255, 0)");
}

INSTANTIATE_TEST_SUITE_P(BackendsAndLoops, TextureSizeOnLoad, testing::ValuesIn(kBackendsAndLoops), SetupName);

}  // namespace
}  // namespace hostgame
