// A small fountain drawn on a real OpenGL 3.3 context under Xvfb: a timed
// emitter, a gravity force and a render program, stepped at a fixed step
// from a fixed seed, compared with the frame make_fountain_golden.py
// computes from the scene's description (given the generator's draws).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ParticleSparkDeck.h"
#include "ParticleTestSupport.h"
#include "jb-gfx/JBGfxDeviceGL3.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"
#include "testing/JBTestGLFixture.h"
#include "testing/JBTestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kFpW = 64, kFpH = 48;

// Wraps the particle fixture in a GL one, so the same Lua helpers run with a real device behind
// them and the drawn pixels can be read back.
class ParticlePixelsTest : public jbtest::GLTestOn<ParticleTest> {
protected:
    void SetUp() override {
        OpenDrawing("particles", kFpW, kFpH);
        // A skip or a fatal assertion inside OpenDrawing returns only from that function, so SetUp
        // must stop here itself before it touches shaders that need the context.
        if (IsSkipped() || HasFatalFailure()) return;
        // The scene script creates these types by name, so they have to be registered before it
        // runs.
        RUDORegisterLuaClasses<RUDORenderMgr, RUDOPartitionViewLayer, RUDOViewport, RUDOCamera, ParticleSparkDeck>();
        RUDOShaderMgr::Get()->GetShader(RUDOShaderMgr::DECK2D_SHADER)->GetProgram()->FinishInit();
    }
    // One frame; the window's pixels, top row first.
    std::vector<uint8_t> Frame() {
        UpdateNodes();
        // The order matters: the node pass brings the scene up to date, Render draws it, and the
        // flush hands over what is still batched before the pixels are read.
        render->Render();
        mgr->GetGfxState().FlushToGPU();
        JBGfx* gfx = mgr->SelectDrawingAPI(RUDOGfxMgr::DRAWING_PIPELINE);
        gfxtest::ReadBack* read = new gfxtest::ReadBack();
        // Holds a reference across the read, dropped only once the bytes are copied out.
        read->Retain();
        gfx->ReadPixels(0, 0, kFpW, kFpH, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE, 4, read, 0);
        // If the read delivered nothing, this stays empty, the loop is skipped, and the caller's
        // size check fails.
        std::vector<uint8_t> out(read->bytes.size());
        // OpenGL returns the bottom row first, so output row 0 is taken from row 47.
        for (int y = 0; y < kFpH && !read->bytes.empty(); ++y)
            std::copy_n(&read->bytes[size_t(kFpH - 1 - y) * kFpW * 4], kFpW * 4, &out[size_t(y) * kFpW * 4]);
        read->Release();
        return out;
    }
};

}  // namespace

RUDO_LUA_FACE(ParticleWhiteTexture) {}
RUDO_LUA_FACE(ParticleSparkDeck) {}

TEST_F(ParticlePixelsTest, FountainMatchesTheGoldenFrame) {
#if defined(__SANITIZE_ADDRESS__)
    // Stays in force on this thread until the test returns.
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    const uint32_t kSeed = 20261216;
    jbtest::TempDir dir;
    // The generator's draws after the seed: the oracle's only engine input.
    RUDOParticleSeedRandom(kSeed);
    {
        // The inner scope closes the stream, so the draws are on disk before the Python script
        // opens them.
        std::ofstream draws(dir.file("draws.txt"));
        for (int i = 0; i < 200; ++i) draws << RUDOParticleRand() << "\n";
    }
    // Seeding again rewinds the generator; otherwise the emitter would start at draw 201 and share
    // nothing with the written list.
    RUDOParticleSeedRandom(kSeed);
    // Viewport size and scale are equal, so one world unit covers one pixel. Green follows the
    // particle's time, so a wrong age shows as a wrong colour. The layer, fountain and emitter are
    // globals, and the last two are fetched by name below.
    Expect(R"(
        layer = RUDOPartitionViewLayer.new()
        local vp = RUDOViewport.new()
        vp:setSize(0, 0, 64, 48)
        vp:setScale(64, 48)
        layer:setViewport(vp)
        layer:setClearColor(0, 0, 0, 1)
        local S = RUDOParticleScript
        local program = S.new()
        program:sprite()
        program:set(S.SPRITE_RED, S.packConst(1))
        program:set(S.SPRITE_GREEN, S.PARTICLE_TIME)
        program:set(S.SPRITE_BLUE, S.packConst(0))
        local gravity = RUDOParticleForce.new()
        gravity:initLinear(0, -30)
        local state = RUDOParticleState.new()
        state:setTerm(2)
        state:pushForce(gravity)
        state:setRenderScript(program)
        fountain = RUDOParticleSystem.new()
        fountain:setDeck(ParticleSparkDeck.new())
        fountain:reserveParticles(64, 0)
        fountain:reserveSprites(64)
        fountain:reserveStates(1)
        fountain:setState(1, state)
        fountain:setPartition(layer:getLayerPartition())
        emitter = RUDOParticleTimedEmitter.new()
        emitter:setLoc(0, -20)
        emitter:setSystem(fountain)
        emitter:setFrequency(0.1)
        emitter:setEmission(2)
        emitter:setAngle(60, 120)
        emitter:setMagnitude(25, 35)
        RUDORenderMgr.setRender({layer})
    )");
    UpdateNodes();
    RUDOParticleSystem* fountain = Global<RUDOParticleSystem>("fountain");
    RUDOParticleTimedEmitter* emitter = Global<RUDOParticleTimedEmitter>("emitter");
    ASSERT_TRUE(fountain && emitter);
    // Each step: the system's update, the emitter's, then the node pass.
    for (int step = 0; step < 30; ++step) {
        // The system goes first, so particles emitted in a step are not aged until the next one.
        fountain->OnUpdate(1.0 / 30.0);
        emitter->OnUpdate(1.0 / 30.0);
        UpdateNodes();
    }
    // 30 steps of 1/30 s make 1 s: ten emissions at 0.1 s, two particles each, and none has
    // reached its 2 s term.
    ASSERT_EQ(fountain->CountLive(), 20u);
    std::vector<uint8_t> px = Frame();
    ASSERT_EQ(px.size(), size_t(kFpW * kFpH * 4));

    const std::string script = std::string(JB_TEST_DIR) + "/make_fountain_golden.py";
    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + dir.file("draws.txt") + "' '" +
                            dir.file("golden.txt") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream golden(dir.file("golden.txt"));
    int compared = 0, lit = 0, mismatched = 0;
    std::string firstMismatch;
    for (int row = 0; row < kFpH; ++row) {
        std::string line;
        ASSERT_TRUE(std::getline(golden, line)) << row;
        std::istringstream cells(line);
        for (int col = 0; col < kFpW; ++col) {
            std::string cell;
            ASSERT_TRUE(cells >> cell) << row << "," << col;
            // A dash marks a pixel the script gives no colour for; the count of compared pixels
            // below limits how many there may be.
            if (cell == "-") continue;
            int r = 0, g = 0, b = 0;
            ASSERT_EQ(std::sscanf(cell.c_str(), "%d,%d,%d", &r, &g, &b), 3) << cell;
            const uint8_t* p = &px[(size_t(row) * kFpW + size_t(col)) * 4];
            ++compared;
            if (r || g || b) ++lit;
            // Each colour channel may differ by 2 levels out of 255; alpha is not compared.
            if (std::abs(p[0] - r) > 2 || std::abs(p[1] - g) > 2 || std::abs(p[2] - b) > 2) {
                // The post-increment is zero only once, so the message keeps the first mismatch.
                if (!mismatched++)
                    firstMismatch = std::to_string(col) + "," + std::to_string(row) + ": got " + std::to_string(p[0]) +
                                    "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + " want " + cell;
            }
        }
    }
    // More than 2304 of the 3072 pixels must be compared, so a golden frame made mostly of dashes
    // cannot pass.
    EXPECT_GT(compared, kFpW * kFpH * 3 / 4);
    EXPECT_GT(lit, 40);  // the sprites are there, not only the clear colour
    EXPECT_EQ(mismatched, 0) << firstMismatch;
}
