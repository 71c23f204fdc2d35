// The emitter configuration plugin on the fixtures in data/ (each checked
// well-formed by xmllint first): the derived emission, frequency and
// lifespan, register allocation, the gravity and radial modes against
// their closed forms, the plugin base, and plugins that the system cannot
// give all their registers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ParticleTestSupport.h"
#include "jb-gfx/JGLEnum.h"

namespace {

const std::string kPexDir = std::string(JB_TEST_DIR) + "/data/";

class ParticlePexTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        Expect("deck = ParticleProbeDeck.new() sys = RUDOParticleSystem.new() sys:setDeck(deck) "
               "sys:reserveStates(1) a = RUDOParticleState.new() sys:setState(1, a) sys:reserveSprites(16)");
        sys = Global<RUDOParticleSystem>("sys");
    }
    // Loads data/<name> into global `pex` (after xmllint accepts the file).
    RUDOParticlePexPlugin* Load(const char* name) {
        const std::string path = kPexDir + name;
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << name;
        std::string code = "pex = RUDOParticlePexPlugin.load('" + path + "')";
        EXPECT_EQ(Run(code.c_str()), 0);
        return Global<RUDOParticlePexPlugin>("pex");
    }
    RUDOParticleSystem* sys = nullptr;
};

}  // namespace

TEST_F(ParticlePexTest, DerivedValuesAndRegisters) {
    struct Case {
        const char* file;
        double emission, frequency, lifeMin, lifeMax, size, maxParticles;
    } cases[] = {
        {"fountain.pex", 13, 0.052, 2, 2, 4 + 4, 500},  // speed, angle, red and alpha variances
        {"gravity.pex", 1, 0.5, 5, 5, 4, 10},
        {"radial.pex", 1, 0.375, 0, 3, 5, 4},  // the lifespan variance takes one
        {"registers.pex", 6, 0.06, 1, 1, 3 + 4, 100},  // 0.05 / 0.01f is just above 5
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(c.file)) << c.file;
        EXPECT_EQ(Number("return pex:getEmission()"), c.emission) << c.file;
        EXPECT_NEAR(Number("return pex:getFrequency()"), c.frequency, 1e-6) << c.file;
        EXPECT_EQ(Number("local lo, hi = pex:getLifespan() return lo"), c.lifeMin) << c.file;
        EXPECT_EQ(Number("local lo, hi = pex:getLifespan() return hi"), c.lifeMax) << c.file;
        EXPECT_EQ(Number("return pex:getSize()"), c.size) << c.file;
        EXPECT_EQ(Number("return pex:getMaxParticles()"), c.maxParticles) << c.file;
    }
    // Registers in the order the elements appear, then start x, start y
    // and the mode's pair.
    RUDOParticlePexPlugin* pex = Load("registers.pex");
    ASSERT_TRUE(pex);
    EXPECT_EQ(pex->mSpeed.mRegister, 0);
    EXPECT_EQ(pex->mStartColorRegister[0], 1);
    EXPECT_EQ(pex->mStartColorRegister[1], -1);
    EXPECT_EQ(pex->mStartColorRegister[3], 2);
    EXPECT_EQ(pex->mStartXRegister, 3);
    EXPECT_EQ(pex->mStartYRegister, 4);
    EXPECT_EQ(pex->mVelocityXRegister, 5);
    EXPECT_EQ(pex->mVelocityYRegister, 6);
    // A colour 0.1 with variance 0.3 draws in 0 to 0.4.
    Expect("sys:reserveParticles(200, 7) a:setPlugin(pex) a:setTerm(1)");
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(sys->PushParticle(0, 0, 0, 1, 0, 0, 0));
    float lo = 1, hi = 0;
    for (int i = 0; i < 200; ++i) {
        float red = sys->mParticles[i].mRegisters[6 + 1];
        lo = std::fmin(lo, red);
        hi = std::fmax(hi, red);
        float speed = sys->mParticles[i].mRegisters[6 + 0];
        EXPECT_GE(speed, 2.0f);
        EXPECT_LE(speed, 6.0f);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LT(lo, 0.02f);
    EXPECT_LE(hi, 0.4f + 1e-6f);
    EXPECT_GT(hi, 0.35f);
    // Other keys of the fountain: rect, blend factors, texture. The file's
    // factors are OpenGL's numbers (770 source alpha, 1 one), read the same
    // with no device, as here, as on every backend.
    ASSERT_TRUE(Load("fountain.pex"));
    EXPECT_EQ(Number("local s, d = pex:getBlendMode() return s"), double(JGL_BLEND_FACTOR_SRC_ALPHA));
    EXPECT_EQ(Number("local s, d = pex:getBlendMode() return d"), double(JGL_BLEND_FACTOR_ONE));
    EXPECT_EQ(Number("local x0, y0, x1, y1 = pex:getRect() return x0 * 1000 + y0"), -5003.0);
    EXPECT_EQ(Number("local x0, y0, x1, y1 = pex:getRect() return x1 * 1000 + y1"), 5003.0);
    EXPECT_EQ(String("return pex:getTextureName()"), kPexDir + "spark.png");
    EXPECT_EQ(Number("return pex:getDuration()"), -1.0);
    // "startColor" with three attributes leaves alpha 0; "Angle" is not a key;
    // values are taken by position, so the data attribute names the texture.
    pex = Load("gravity.pex");
    ASSERT_TRUE(pex);
    EXPECT_EQ(pex->mStartColor[3], 0.0f);
    EXPECT_EQ(pex->mAngle, 0.0f);
    EXPECT_EQ(pex->mTextureName, kPexDir + "H4sIAAAAAAAAA0tMTEwEAEXlmz0EAAAA");
    // A wrong root: a plugin in its construction state.
    ASSERT_TRUE(Load("wrongroot.pex"));
    EXPECT_EQ(Number("return pex:getSize()"), 0.0);
    // A missing file or a bad argument: nothing.
    EXPECT_TRUE(Bool("return RUDOParticlePexPlugin.load('/nonexistent/x.pex') == nil"));
    EXPECT_TRUE(Bool("return RUDOParticlePexPlugin.load(5) == nil"));
    // A bad argument's line names the function and what it wants.
    BeginCapture();
    EXPECT_TRUE(Bool("return RUDOParticlePexPlugin.load({}) == nil"));
    const std::string said = EndCapture();
    EXPECT_NE(said.find("RUDOParticlePexPlugin.load, argument 1, which wants a string"), std::string::npos) << said;
    EXPECT_EQ(Number("return RUDOParticleCallbackPlugin.new():getSize()"), 0.0);
}

TEST_F(ParticlePexTest, GravityAndRadialModes) {
    // Gravity (0, −10), no speed: the plugin's velocity y falls by 10 per
    // second of age and the particle follows y = −5 t² from its start.
    RUDOParticlePexPlugin* pex = Load("gravity.pex");
    ASSERT_TRUE(pex);
    Expect("sys:reserveParticles(4, 4) a:setPlugin(pex) a:setTerm(5) sys:pushParticle(3, 7, 2, 0)");
    RUDOParticle& p = *sys->mLiveHead;
    for (int i = 1; i <= 60; ++i) {
        sys->OnUpdate(1.0 / 60.0);
        float t = i / 60.0f;
        ASSERT_NEAR(p.mRegisters[6 + pex->mVelocityYRegister], -10.0f * t, 1e-3f) << i;
    }
    // The position follows the plugin's own velocity only.
    EXPECT_NEAR(p.mRegisters[0], 3.0f, 1e-4f);
    EXPECT_NEAR(p.mRegisters[1], 7.0f - 5.0f - 5.0f / 60.0f, 2e-3f);
    auto ring = Ring(*sys);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].mScale[0], 4.0f);
    EXPECT_EQ(ring[0].mScale[2], 1.0f);  // the record starts from the defaults
    EXPECT_NEAR(ring[0].mColor[0], 1.0f - 0.2f, 1e-5f);  // at t = 1/5
    EXPECT_NEAR(ring[0].mColor[3], 0.2f, 1e-5f);
    // Radial: a quarter turn per second about the start point while the
    // radius shrinks from 100 to 0 over the life.
    pex = Load("radial.pex");
    ASSERT_TRUE(pex);
    Expect("sys:reserveParticles(4, 5) a:setPlugin(pex) a:setTerm(2) sys:pushParticle(10, 20)");
    RUDOParticle& q = *sys->mLiveHead;
    const float cx = q.mRegisters[6 + pex->mStartXRegister], cy = q.mRegisters[6 + pex->mStartYRegister];
    EXPECT_NEAR(cx, 110.0f, 1e-3f);  // one maximum radius along angle 0
    EXPECT_NEAR(cy, 20.0f, 1e-3f);
    for (int i = 0; i < 60; ++i) sys->OnUpdate(1.0 / 60.0);
    // t = 1 s: angle 90°, radius 50: at the centre less (cos 90°, sin 90°) × 50.
    EXPECT_NEAR(q.mRegisters[0], cx, 1e-2f);
    EXPECT_NEAR(q.mRegisters[1], cy - 50.0f, 1e-2f);
}

// Plugins the system cannot give every register, an unconfigured
// configuration plugin and a callback plugin without functions: nothing
// is written outside the particles' blocks (AddressSanitizer watches)
// and no undefined sprite is pushed.
TEST_F(ParticlePexTest, PluginsThatCannotRunSafely) {
    ASSERT_TRUE(Load("fountain.pex"));  // 8 registers
    Expect("sys:reserveParticles(3, 2) a:setPlugin(pex) a:setTerm(1)");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(sys->PushParticle(1, 2, 0, 0, 0, 0, 0));
    sys->OnUpdate(0.1);
    EXPECT_TRUE(Ring(*sys).empty());
    EXPECT_EQ(sys->mParticles[2].mRegisters[0], 1.0f);
    Expect("sys:reserveParticles(3, 2) a:setPlugin(RUDOParticlePexPlugin.new())");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(sys->PushParticle(1, 2, 0, 0, 0, 7, 0));
    sys->OnUpdate(0.1);
    EXPECT_TRUE(Ring(*sys).empty());
    EXPECT_EQ(sys->mParticles[0].mRegisters[5], 7.0f);
    Expect("sys:reserveParticles(3, 2) a:setPlugin(RUDOParticleCallbackPlugin.new())");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(sys->PushParticle(1, 2, 0, 0, 0, 0, 0));
    sys->OnUpdate(0.1);
    EXPECT_TRUE(Ring(*sys).empty());
    // A host's render function that writes only the location: the rest
    // of the sprite is the defaults.
    RUDOParticleCallbackPlugin* cb = new RUDOParticleCallbackPlugin;
    cb->SetCallbacks(nullptr, [](float* r, float*, YUTParticleSprite& s, float, float, float) {
        s.mLoc[0] = r[0] + 100.0f;
    });
    Global<RUDOParticleState>("a")->mPlugin.Set(Global<RUDOParticleState>("a"), cb);
    sys->OnUpdate(0.1);
    auto ring = Ring(*sys);
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_EQ(ring[0].mLoc[0], 101.0f);
    EXPECT_EQ(ring[0].mLoc[1], 0.0f);
    EXPECT_EQ(ring[0].mScale[2], 1.0f);
    EXPECT_EQ(ring[0].mColor[3], 1.0f);
    EXPECT_EQ(ring[0].mDeckIndex, 1u);
}

// Files that are no configuration, or hold values that cannot be: a
// plugin comes back all the same, and the log names the file and the
// reason. A document cut short configures nothing (no half-read values),
// and a negative count or lifespan is refused, never turned into a huge
// unsigned count.
TEST_F(ParticlePexTest, FilesThatCannotBeReadAreReported) {
    const char* kHead = "<?xml version=\"1.0\"?>\n";
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // in the log line that names the file
        double maxParticles, emission, frequency, lifeMin, lifeMax, size;
    } cases[] = {
        {"empty.pex", "", "not read: ", 0, 0, 0, 0, 0, 0},
        {"garbage.pex", "\x01\xfe<<<>>>&&& not a configuration", "not read: ", 0, 0, 0, 0, 0, 0},
        {"wrongroot.pex", std::string(kHead) + "<foo><speed value=\"1\"/></foo>",
         "not read: the root element is \"foo\"", 0, 0, 0, 0, 0, 0},
        {"truncated.pex",
         std::string(kHead) +
             "<particleEmitterConfig><speed value=\"1\"/><particleLifeSpan value=\"1\"/><gravity x=\"1\" y",
         "not read: ", 0, 0, 0, 0, 0, 0},
        // 100 particles over an average life of 2 s: one every 0.02 s, 3 per 0.06 s.
        {"negmax.pex",
         std::string(kHead) + "<particleEmitterConfig><maxParticles value=\"100\"/><maxParticles value=\"-5\"/>"
                              "<particleLifeSpan value=\"2\"/></particleEmitterConfig>",
         "maxParticles \"-5\" refused", 100, 3, 0.06, 2, 2, 4},
        {"negative_lifespan.pex",
         std::string(kHead) + "<particleEmitterConfig><maxParticles value=\"100\"/><particleLifeSpan value=\"-5\"/>"
                              "<particleLifespanVariance value=\"0\"/></particleEmitterConfig>",
         "particleLifeSpan \"-5\" refused", 100, 0, 0, 0, 0, 4},
        {"negative_variance.pex",
         std::string(kHead) + "<particleEmitterConfig><maxParticles value=\"10\"/><particleLifeSpan value=\"5\"/>"
                              "<particleLifespanVariance value=\"-3\"/></particleEmitterConfig>",
         "particleLifespanVariance \"-3\" refused", 10, 1, 0.5, 5, 5, 4},
        // A number that is no blend factor (OpenGL's GL_FUNC_ADD) is refused;
        // the rest of the file reads.
        {"unknown_blend.pex",
         std::string(kHead) + "<particleEmitterConfig><maxParticles value=\"10\"/><particleLifeSpan value=\"5\"/>"
                              "<blendFuncDestination value=\"32774\"/></particleEmitterConfig>",
         "blendFuncDestination \"32774\" refused", 10, 1, 0.5, 5, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        {
            FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_TRUE(f);
            std::fwrite(c.text.data(), 1, c.text.size(), f);
            std::fclose(f);
        }
        BeginCapture();
        Expect(("pex = RUDOParticlePexPlugin.load('" + path + "')").c_str());
        const std::string log = EndCapture();
        ASSERT_TRUE(Global<RUDOParticlePexPlugin>("pex")) << "a plugin is returned";
        EXPECT_NE(log.find(path + ": " + c.reason), std::string::npos) << log;
        EXPECT_EQ(Number("return pex:getMaxParticles()"), c.maxParticles);
        EXPECT_EQ(Number("return pex:getEmission()"), c.emission);
        EXPECT_NEAR(Number("return pex:getFrequency()"), c.frequency, 1e-6);
        EXPECT_EQ(Number("local lo, hi = pex:getLifespan() return lo"), c.lifeMin);
        EXPECT_EQ(Number("local lo, hi = pex:getLifespan() return hi"), c.lifeMax);
        EXPECT_EQ(Number("return pex:getSize()"), c.size);
    }
    // A configuration that reads whole logs nothing.
    BeginCapture();
    ASSERT_TRUE(Load("gravity.pex"));
    EXPECT_EQ(EndCapture().find("RUDOParticlePexPlugin.load"), std::string::npos);
}
