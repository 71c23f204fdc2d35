// Particle programs: the byte code the builder writes (the operand
// encoding checked against Python's struct packing of the same values), the
// packing functions, a table of op results run through the interpreter,
// sprite composition with opacity and glow, and hand-made operands that
// name registers beyond their files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ParticleTestSupport.h"

namespace {

class ParticleProgramTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        Expect(
            "deck = ParticleProbeDeck.new() sys = RUDOParticleSystem.new() sys:setDeck(deck) "
            "sys:reserveParticles(4, 4) sys:reserveSprites(16) sys:reserveStates(1) "
            "state = RUDOParticleState.new() sys:setState(1, state) S = RUDOParticleScript");
    }
    // The compiled bytes of a script as hex pairs.
    std::string Hex(const char* global) {
        RUDOParticleScript* s = Global<RUDOParticleScript>(global);
        if (!s) return "<none>";
        const JBLeanArray<uint8_t>& code = s->Compile();
        std::string out;
        char b[4];
        for (uint64_t i = 0; i < code.Size(); ++i) {
            std::snprintf(b, sizeof b, i ? " %02X" : "%02X", code[i]);
            out += b;
        }
        return out;
    }
    // Runs the render program of global `script` once on a particle at
    // (1, 2) with velocity (3, 4); returns the system.
    RUDOParticleSystem* RunOnce(const char* script) {
        std::string code = std::string("sys:reserveParticles(4, 4) state:setRenderScript(") + script +
                           ") sys:pushParticle(1, 2, 3, 4)";
        EXPECT_EQ(Run(code.c_str()), 0);
        RUDOParticleSystem* sys = Global<RUDOParticleSystem>("sys");
        sys->OnUpdate(0.0);
        return sys;
    }
    // Python's struct packing of a little-endian float, as hex pairs.
    static std::string PyFloatHex(const char* value) {
        std::string cmd = std::string("/usr/bin/python3 -c \"import struct;print(' '.join('%02X'%b for b in struct.pack('<f',") +
                          value + ")))\"";
        FILE* p = popen(cmd.c_str(), "r");
        char buf[64] = {};
        if (p) {
            if (!fgets(buf, sizeof buf, p)) buf[0] = 0;
            pclose(p);
        }
        std::string s(buf);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }
};

}  // namespace

TEST_F(ParticleProgramTest, CompilesTheExampleByteForByte) {
    Expect("ex = S.new() ex:add(S.PARTICLE_X, S.PARTICLE_X, S.packConst(1)) ex:sprite()");
    EXPECT_EQ(Hex("ex"), "02 02 00 02 00 01 " + PyFloatHex("1") + " 18 00");
    EXPECT_EQ(Hex("ex"), "02 02 00 02 00 01 00 00 80 3F 18 00");
    struct Case {
        const char* build;
        std::string bytes;
    } cases[] = {
        {"s:set(S.PARTICLE_X, 5)", "16 02 00 01 00 00 00 00 00"},  // a plain number is the constant 0
        {"s:set(S.PARTICLE_X, S.packConst(5))", "16 02 00 01 " + PyFloatHex("5") + " 00"},
        {"s:set(5, S.packConst(1))", "16 01 00 01 00 00 80 3F 00"},  // no destination
        {"", "00"},
        {"s:ease(S.packReg(1), S.packConst(0), S.packConst(1), 3)",
         "0B 02 06 01 00 00 00 00 01 00 00 80 3F 03 00 00 00 00"},
        {"s:mul(S.PARTICLE_DX, S.PARTICLE_DX, S.packLiveReg(2))", "0E 02 03 02 03 08 01 00"},
        {"s:add(S.SPRITE_GLOW, S.packSysReg(32), S.PARTICLE_TIME)", "02 04 0D 09 1F 04 10 00"},
        {"s:color(S.SPRITE_RED, S.SPRITE_GREEN, S.SPRITE_BLUE, S.SPRITE_OPACITY)", "06 04 09 04 0A 04 0B 04 0C 00"},
        {"s:randSign(S.packReg(250))", "14 02 FF 00"},
        {"s:oscillate(S.PARTICLE_Y, S.packConst(-2.5), S.PARTICLE_X, S.PARTICLE_Y, S.PARTICLE_Z)",
         "10 02 01 01 " + PyFloatHex("-2.5") + " 02 00 02 01 02 02 00"},
    };
    for (const Case& c : cases) {
        std::string code = std::string("s = S.new() ") + c.build;
        ASSERT_EQ(Run(code.c_str()), 0) << c.build;
        EXPECT_EQ(Hex("s"), c.bytes) << c.build;
    }
}

TEST_F(ParticleProgramTest, PackingFunctionsAndConstants) {
    struct Case {
        const char* expr;
        double value;
    } cases[] = {
        {"S.packReg(1)", 0x200000006p0},      {"S.packLiveReg(1)", 0x800000000p0},
        {"S.packSysReg(32)", 9 * 4294967296.0 + 31}, {"S.packSysReg(33)", 0x900000000p0},
        {"S.packLiveReg(0)", 0x80000000Fp0},  {"S.packSysReg(0)", 0x90000001Fp0},
        {"S.packReg(251)", 0x200000000p0},    {"S.packConst(1)", 0x13F800000p0},
        {"S.PARTICLE_DZ", 0x200000005p0},     {"S.SPRITE_ROT", 0x400000005p0},
        {"S.SPRITE_IDX", 0x40000000Ep0},      {"S.PARTICLE_TIME", 0x400000010p0},
    };
    for (const Case& c : cases) {
        std::string code = std::string("return ") + c.expr;
        EXPECT_EQ(Number(code.c_str()), c.value) << c.expr;
    }
    // Live registers: a packed live operand or a plain 0-based index.
    Expect("s = S.new() s:setReg(S.packLiveReg(3), 2) s:setLiveReg(0, 7) s:setReg(16, 9)");
    RUDOParticleScript* s = Global<RUDOParticleScript>("s");
    EXPECT_EQ(s->mLiveRegisters[2], 2.0f);
    EXPECT_EQ(s->mLiveRegisters[0], 7.0f);
    for (int i = 3; i < 16; ++i) EXPECT_EQ(s->mLiveRegisters[i], 0.0f) << i;
    // Appended after the attachment: left out for good.
    Expect("s:add(S.PARTICLE_X, S.PARTICLE_X, S.packConst(1)) state:setInitScript(s) s:sprite() state:setRenderScript(s)");
    EXPECT_EQ(Hex("s"), "02 02 00 02 00 01 00 00 80 3F 00");
}

TEST_F(ParticleProgramTest, OpResults) {
    struct Case {
        const char* op;  // writes user register 1
        float expected;
    } cases[] = {
        {"p:clamp(r1, S.packConst(5), S.packConst(0), S.packConst(1))", 1.0f},
        {"p:clamp(r1, S.packConst(-5), S.packConst(0), S.packConst(1))", 0.0f},
        {"p:cycle(r1, S.packConst(2.5), S.packConst(0), S.packConst(1))", 0.5f},
        {"p:cycle(r1, S.packConst(1.25), S.packConst(0), S.packConst(1))", 0.75f},
        {"p:cycle(r1, S.packConst(-0.25), S.packConst(0), S.packConst(1))", 0.25f},
        {"p:wrap(r1, S.packConst(-0.25), S.packConst(0), S.packConst(1))", 0.75f},
        {"p:wrap(r1, S.packConst(1), S.packConst(0), S.packConst(1))", 0.0f},
        {"p:wrap(r1, S.packConst(7.5), S.packConst(2), S.packConst(4))", 3.5f},
        {"p:wrap(r1, S.packConst(7.5), S.packConst(4), S.packConst(2))", 7.5f},  // inverted: unchanged
        {"p:wrap(r1, S.packConst(1e30), S.packConst(0), S.packConst(1))", 1e30f},  // ends
        {"p:step(r1, S.packConst(1), S.packConst(1))", 1.0f},
        {"p:step(r1, S.packConst(0.5), S.packConst(1))", 0.0f},
        {"p:vecAngle(r1, S.packConst(1), S.packConst(0))", 90.0f},
        {"p:vecAngle(r1, S.packConst(0), S.packConst(-1))", 180.0f},
        {"p:randInt(r1, S.packConst(7), S.packConst(7))", 7.0f},
        {"p:randInt(r1, S.packConst(0), S.packConst(-1))", 0.0f},  // no span: the minimum
        {"p:abs(r1, S.packConst(-3))", 3.0f},
        {"p:sign(r1, S.packConst(-3))", -1.0f},
        {"p:sign(r1, S.packConst(0))", 0.0f},
        {"p:pow(r1, S.packConst(2), S.packConst(10))", 1024.0f},
        {"p:div(r1, S.PARTICLE_DY, S.PARTICLE_X)", 4.0f},
        {"p:sub(r1, S.PARTICLE_X, S.PARTICLE_Y)", -1.0f},
        {"p:ease(r1, S.packConst(0), S.packConst(10), 7)", 0.0f},  // t1 of an init program is 0
        {"p:easeDelta(r1, S.packConst(0), S.packConst(10), 7)", 0.0f},
        {"p:time(r1)", 0.0f},
        {"p:set(S.packSysReg(1), S.packConst(3)) p:add(r1, S.PARTICLE_X, S.packSysReg(1))", 4.0f},
        {"p:set(S.packLiveReg(16), S.packConst(6)) p:mul(r1, S.packLiveReg(0), S.PARTICLE_Y)", 12.0f},
        {"p:easeCurve(r1, S.packConst(3))", 0.0f},  // consumed, nothing stored
        {"p:norm(r1, S.packReg(2), S.packConst(3), S.packConst(4))", 0.6f},
        {"p:angleVec(S.packReg(2), r1, S.packConst(90))", 1.0f},
    };
    for (const Case& c : cases) {
        std::string code = std::string("p = S.new() r1 = S.packReg(1) ") + c.op +
                           " st = RUDOParticleState.new() st:setInitScript(p) sys:setState(1, st) "
                           "sys:reserveParticles(1, 4) return sys:pushParticle(1, 2, 3, 4)";
        ASSERT_TRUE(Bool(code.c_str())) << c.op;
        RUDOParticleSystem* sys = Global<RUDOParticleSystem>("sys");
        EXPECT_NEAR(sys->mParticles[0].mRegisters[6], c.expected, 1e-6f) << c.op;
    }
    // randInt 1..3 gives every one of 1, 2 and 3 and nothing else.
    Expect("p = S.new() for i = 1, 4 do p:randInt(S.packReg(i), S.packConst(1), S.packConst(3)) end "
           "st = RUDOParticleState.new() st:setInitScript(p) sys:setState(1, st) sys:reserveParticles(64, 4)");
    RUDOParticleSystem* sys = Global<RUDOParticleSystem>("sys");
    bool seen[4] = {};
    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(sys->PushParticle(0, 0, 0, 0, 0, 0, 0));
        for (int r = 6; r < 10; ++r) {
            float v = sys->mParticles[63 - i].mRegisters[r];
            ASSERT_TRUE(v == 1.0f || v == 2.0f || v == 3.0f) << v;
            seen[static_cast<int>(v)] = true;
        }
    }
    EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
    // The documented double of dx; the system register through Lua.
    Expect("p = S.new() p:set(S.packReg(1), S.packConst(2)) p:mul(S.PARTICLE_DX, S.PARTICLE_DX, S.packReg(1)) "
           "p:set(S.packSysReg(1), S.packConst(3)) st:setInitScript(p) sys:reserveParticles(1, 1) sys:pushParticle(1, 2, 3, 4)");
    EXPECT_EQ(sys->mParticles[0].mRegisters[3], 6.0f);
    EXPECT_EQ(sys->mParticles[0].mRegisters[6], 2.0f);
    EXPECT_EQ(Number("return sys:getLiveReg(0)"), 3.0);
    EXPECT_EQ(Number("return sys:getLiveReg(32)"), 3.0);
}

TEST_F(ParticleProgramTest, SpritesFromTheProgram) {
    // Opacity 0.5 and glow 1 on a white system: (0.5, 0.5, 0.5, 0).
    Expect("p = S.new() p:sprite() p:set(S.SPRITE_OPACITY, S.packConst(0.5)) p:set(S.SPRITE_GLOW, S.packConst(1))");
    RUDOParticleSystem* sys = RunOnce("p");
    auto ring = Ring(*sys);
    ASSERT_EQ(ring.size(), 1u);
    const YUTParticleSprite& s = ring[0];
    // The particle moved by its velocity over the step of 0 s: still at (1, 2).
    EXPECT_EQ(s.mLoc[0], 1.0f);
    EXPECT_EQ(s.mLoc[1], 2.0f);
    EXPECT_EQ(s.mLoc[2], 0.0f);
    const float expected[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.mColor[i], expected[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.mScale[i], 1.0f);
    EXPECT_EQ(s.mDeckIndex, 1u);
    // Two sprites: the second pushed by the end of the run; none without "sprite".
    Expect("q = S.new() q:sprite() q:set(S.SPRITE_IDX, S.packConst(3.9)) q:sprite() q:set(S.SPRITE_X_SCL, S.packConst(2))");
    sys = RunOnce("q");
    ring = Ring(*sys);
    ASSERT_EQ(ring.size(), 2u);
    EXPECT_EQ(ring[0].mDeckIndex, 3u);
    EXPECT_EQ(ring[1].mDeckIndex, 1u);
    EXPECT_EQ(ring[1].mScale[0], 2.0f);
    Expect("none = S.new() none:add(S.PARTICLE_X, S.PARTICLE_X, S.packConst(1))");
    EXPECT_TRUE(Ring(*RunOnce("none")).empty());
    // The system's own colour, not the inherited one.
    Expect("c = S.new() c:sprite() c:color(S.SPRITE_RED, S.SPRITE_GREEN, S.SPRITE_BLUE, S.SPRITE_GLOW)");
    sys = Global<RUDOParticleSystem>("sys");
    sys->Set(0.25f, 0.5f, 1.0f, 0.5f);
    ring = Ring(*RunOnce("c"));
    ASSERT_EQ(ring.size(), 1u);
    const float own[4] = {0.25f * 0.5f, 0.5f * 0.5f, 0.5f, 0.5f * 0.5f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ring[0].mColor[i], own[i]) << i;
}

// Hand-made operands with register indices beyond the sprite (17), live
// (16) and system (32) files: read as no destination or the constant 0,
// and no write leaves its file (AddressSanitizer watches).
TEST_F(ParticleProgramTest, HandMadeOperandsBeyondTheirFilesStayInside) {
    Expect("bad = S.new() "
           "bad:set(4 * 2^32 + 200, S.packConst(1)) bad:set(8 * 2^32 + 255, S.packConst(2)) "
           "bad:set(9 * 2^32 + 40, S.packConst(3)) bad:add(S.packReg(1), 4 * 2^32 + 17, 9 * 2^32 + 33)"
           "bad:sprite() bad:set(4 * 2^32 + 16, S.packConst(5))");
    EXPECT_EQ(Hex("bad"),
              "16 01 00 01 00 00 80 3F 16 01 00 01 00 00 00 40 16 01 00 01 00 00 40 40 "
              "02 02 06 01 00 00 00 00 01 00 00 00 00 18 16 04 10 01 00 00 A0 40 00");
    RUDOParticleSystem* sys = RunOnce("bad");
    RUDOParticleScript* bad = Global<RUDOParticleScript>("bad");
    for (float v : bad->mLiveRegisters) EXPECT_EQ(v, 0.0f);
    for (float v : sys->mSystemRegisters) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(Ring(*sys).size(), 1u);
    // More user registers than a particle can hold are clamped to 250.
    sys->ReserveParticles(2, 1000);
    EXPECT_EQ(sys->GetStride(), 256u);
    Expect("big = S.new() big:set(S.packReg(250), S.packConst(9)) st2 = RUDOParticleState.new() st2:setInitScript(big) "
           "sys:setState(1, st2)");
    ASSERT_TRUE(sys->PushParticle(0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(sys->mParticles[1].mRegisters[255], 9.0f);
}
