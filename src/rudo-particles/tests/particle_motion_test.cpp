// How particles move: the state's term, damping and next state, the forces
// table, and the emitters (angles and magnitudes, shapes, scaling, masks,
// timed batches at their steps, the distance emitter's spacing).
#include <gtest/gtest.h>

#include <cmath>

#include "ParticleTestSupport.h"

namespace {

class ParticleMotionTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        Expect("deck = ParticleProbeDeck.new() sys = RUDOParticleSystem.new() sys:setDeck(deck) "
               "sys:reserveParticles(64, 2) sys:reserveSprites(64) sys:reserveStates(2) "
               "a = RUDOParticleState.new() sys:setState(1, a) F = RUDOParticleForce");
        sys = Global<RUDOParticleSystem>("sys");
    }
    RUDOParticle& Oldest() { return *sys->mLiveHead; }
    RUDOParticleSystem* sys = nullptr;
};

// Records t0 and t1 of every render run in user registers 1 and 2.
const char* kTimesProgram =
    "times = RUDOParticleScript.new() "
    "times:set(RUDOParticleScript.packReg(1), RUDOParticleScript.PARTICLE_TIME) "
    "times:age(RUDOParticleScript.packReg(2)) ";

}  // namespace

TEST_F(ParticleMotionTest, TermDampingAndNextState) {
    // A range with equal ends draws nothing.
    RUDOParticleSeedRandom(7);
    Expect("a:setTerm(2, 2) a:setMass(3) sys:pushParticle()");
    uint32_t after = RUDOParticleRand();
    RUDOParticleSeedRandom(7);
    EXPECT_EQ(RUDOParticleRand(), after);
    EXPECT_EQ(Oldest().mTerm, 2.0f);
    EXPECT_EQ(Oldest().mMass, 3.0f);
    // Age clamps at the term; the render run sees t1 = 1 in that step.
    Expect(kTimesProgram);
    Expect("a:setTerm(1) a:setRenderScript(times) sys:reserveParticles(4, 2) sys:pushParticle()");
    RUDOParticle* p = sys->mLiveHead;
    p->mAge = 0.9f;
    sys->OnUpdate(0.25);
    EXPECT_EQ(p->mRegisters[6], 1.0f);
    EXPECT_EQ(p->mRegisters[7], 1.0f);
    EXPECT_TRUE(sys->IsIdle());
    // Damping: the velocity factor per step.
    struct Case {
        float damping;
        float factor;
    } cases[] = {{0.5f, 1.0f - 1.0f / 120.0f}, {100.0f, 0.0f}, {-1.0f, 1.0f}, {0.0f, 1.0f}};
    for (const Case& c : cases) {
        sys->ReserveParticles(4, 2);
        Global<RUDOParticleState>("a")->mDamping = c.damping;
        Global<RUDOParticleState>("a")->mTermMin = Global<RUDOParticleState>("a")->mTermMax = 10;
        ASSERT_TRUE(sys->PushParticle(0, 0, 0, 6, 0, 0, 0));
        sys->OnUpdate(1.0 / 60.0);
        EXPECT_FLOAT_EQ(Oldest().mRegisters[3], 6.0f * c.factor) << c.damping;
        EXPECT_FLOAT_EQ(Oldest().mRegisters[0], 6.0f * c.factor / 60.0f) << c.damping;
    }
    // A state that is its own next state keeps its particle, with a new
    // term and an init run at every term.
    Expect("a:setDamping(0) a:setTerm(1, 2) a:setNext(a) counter = RUDOParticleScript.new() "
           "counter:add(RUDOParticleScript.packReg(2), RUDOParticleScript.packReg(2), RUDOParticleScript.packConst(1)) "
           "a:setInitScript(counter) a:setRenderScript(nil) sys:reserveParticles(4, 2) sys:pushParticle()");
    for (int i = 0; i < 10; ++i) sys->OnUpdate(2.0);
    ASSERT_EQ(sys->CountLive(), 1u);
    EXPECT_EQ(Oldest().mRegisters[7], 11.0f);
    EXPECT_GE(Oldest().mTerm, 1.0f);
    EXPECT_LE(Oldest().mTerm, 2.0f);
    // A term of 0 ends the particle in its first step.
    Expect("a:setNext(nil) a:setTerm(0) sys:pushParticle()");
    sys->OnUpdate(0.1);
    EXPECT_EQ(sys->CountLive(), 1u);  // the looping one went on, the new one died
}

TEST_F(ParticleMotionTest, ForcesTable) {
    struct Case {
        const char* setup;  // makes force f
        float px, py, mass;
        float ax, ay;    // acceleration added
        float ox, oy;    // offset added
    } cases[] = {
        {"f = F.new()", 3, 4, 1, 0, 0, 0, 0},
        {"f = F.new() f:initAttractor(10, 5)", 5, 0, 1, -1.25f, 0, 0, 0},
        {"f = F.new() f:initAttractor(10, 5)", 10, 0, 1, 0, 0, 0, 0},
        {"f = F.new() f:initAttractor(10, 5)", 0, 0, 1, 0, 0, 0, 0},
        {"f = F.new() f:initAttractor(0, 5)", 5, 0, 1, 0, 0, 0, 0},
        {"f = F.new() f:initBasin(10, 5)", 0, 20, 1, 0, -20, 0, 0},
        {"f = F.new() f:initRadial(2)", 0, -3, 1, 0, 2, 0, 0},
        {"f = F.new() f:initLinear(1, 0) f:setRot(0, 0, 90)", 7, 7, 1, 0, 1, 0, 0},
        {"f = F.new() f:initLinear(1, 0) f:setRot(0, 0, 90) f:setLoc(50, 50)", 7, 7, 1, 0, 1, 0, 0},
        {"f = F.new() f:initLinear(0, 4) f:setType(F.FORCE)", 0, 0, 2, 0, 2, 0, 0},
        {"f = F.new() f:initLinear(0, 4) f:setType(F.GRAVITY)", 0, 0, 2, 0, 4, 0, 0},
        {"f = F.new() f:initLinear(0, 4) f:setType(F.OFFSET)", 0, 0, 2, 0, 0, 0, 4},
        {"f = F.new() f:initLinear(0, 4) f:setType(3)", 0, 0, 2, 0, 0, 0, 0},
        {"f = F.new() f:initAttractor(10, 5) f:initRadial(1) f:setLoc(0, 10)", 0, 0, 1, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.setup), 0) << c.setup;
        UpdateNodes();
        RUDOParticleForce* f = Global<RUDOParticleForce>("f");
        ASSERT_TRUE(f);
        float acc[3] = {0, 0, 0}, off[3] = {0, 0, 0};
        f->Eval(JBMetaVec3D<float>{c.px, c.py, 0}, c.mass, acc, off);
        EXPECT_NEAR(acc[0], c.ax, 1e-5f) << c.setup;
        EXPECT_NEAR(acc[1], c.ay, 1e-5f) << c.setup;
        EXPECT_NEAR(off[0], c.ox, 1e-5f) << c.setup;
        EXPECT_NEAR(off[1], c.oy, 1e-5f) << c.setup;
    }
    EXPECT_EQ(Global<RUDOParticleForce>("f")->mRadius, 10.0f);
    // Through the state: the same force twice acts twice; an offset moves
    // without entering the velocity.
    Expect("g = F.new() g:initLinear(0, -10) o = F.new() o:initLinear(3, 0) o:setType(F.OFFSET) "
           "a:pushForce(g) a:pushForce(g) a:pushForce(o) a:pushForce(deck) a:setTerm(10) sys:pushParticle()");
    UpdateNodes();
    sys->OnUpdate(0.5);
    EXPECT_FLOAT_EQ(Oldest().mRegisters[4], -10.0f);  // 2 × −10 × 0.5
    EXPECT_FLOAT_EQ(Oldest().mRegisters[1], -5.0f);
    EXPECT_FLOAT_EQ(Oldest().mRegisters[3], 0.0f);
    EXPECT_FLOAT_EQ(Oldest().mRegisters[0], 1.5f);
    sys->OnUpdate(0.5);
    EXPECT_FLOAT_EQ(Oldest().mRegisters[0], 3.0f);
    Expect("a:clearForces()");
    EXPECT_EQ(Global<RUDOParticleState>("a")->mForces.Size(), 0u);
}

TEST_F(ParticleMotionTest, EmitterAnglesShapesAndScale) {
    Expect("e = RUDOParticleTimedEmitter.new() e:setSystem(sys) e:setAngle(90, 90) e:setMagnitude(10) "
           "e:setRot(0, 0, 90) e:surge(5)");
    UpdateNodes();
    ASSERT_EQ(sys->CountLive(), 5u);
    for (RUDOParticle* p = sys->mLiveHead; p; p = p->mNext) {
        EXPECT_NEAR(p->mRegisters[3], -10.0f, 1e-4f);  // local (0, 10) turned by 90 degrees
        EXPECT_NEAR(p->mRegisters[4], 0.0f, 1e-4f);
        EXPECT_EQ(p->mRegisters[0], 0.0f);
    }
    // Defaults: one per surge, speed 0 to 1 in any direction.
    Expect("sys:reserveParticles(400, 0) d = RUDOParticleTimedEmitter.new() d:setSystem(sys) d:setLoc(3, 4) "
           "for i = 1, 300 do d:surge() end");
    UpdateNodes();
    ASSERT_EQ(sys->CountLive(), 300u);
    float maxSpeed = 0;
    for (RUDOParticle* p = sys->mLiveHead; p; p = p->mNext) {
        EXPECT_EQ(p->mRegisters[0], 3.0f);
        EXPECT_EQ(p->mRegisters[1], 4.0f);
        maxSpeed = std::fmax(maxSpeed, std::hypot(p->mRegisters[3], p->mRegisters[4]));
    }
    EXPECT_LE(maxSpeed, 1.0f + 1e-5f);
    EXPECT_GT(maxSpeed, 0.9f);
    // Shapes (in an emitter scaled by 2): circle of radius 5 only, a disc,
    // a rect given corner-wise in either order.
    struct Case {
        const char* shape;
        float rMin, rMax;        // distance from the origin, scaled
        float xMin, xMax, yMin, yMax;
    } cases[] = {
        {"c:setRadius(5, 5)", 10, 10, -10, 10, -10, 10},
        {"c:setRadius(5)", 0, 10, -10, 10, -10, 10},
        {"c:setRect(10, 10, 0, 0)", 0, 40, 0, 20, 0, 20},
        {"c:setRect(0, 0, 10, 10)", 0, 40, 0, 20, 0, 20},
    };
    for (const Case& k : cases) {
        std::string code = std::string("sys:reserveParticles(200, 0) c = RUDOParticleTimedEmitter.new() c:setSystem(sys) "
                                       "c:setScl(2, 2, 2) c:setMagnitude(3) c:setAngle(0, 0) ") +
                           k.shape + " c:surge(200)";
        ASSERT_EQ(Run(code.c_str()), 0) << k.shape;
        UpdateNodes();
        ASSERT_EQ(sys->CountLive(), 200u) << k.shape;
        for (RUDOParticle* p = sys->mLiveHead; p; p = p->mNext) {
            float x = p->mRegisters[0], y = p->mRegisters[1], r = std::hypot(x, y);
            EXPECT_GE(r, k.rMin - 1e-3f) << k.shape;
            EXPECT_LE(r, k.rMax + 1e-3f) << k.shape;
            EXPECT_GE(x, k.xMin - 1e-3f);
            EXPECT_LE(x, k.xMax + 1e-3f);
            EXPECT_GE(y, k.yMin - 1e-3f);
            EXPECT_LE(y, k.yMax + 1e-3f);
            EXPECT_NEAR(p->mRegisters[3], 6.0f, 1e-4f) << k.shape;  // doubled speed
        }
    }
    // setState(2) starts in state index 1; 0 means the default state.
    Expect("b = RUDOParticleState.new() b:setTerm(4) sys:setState(2, b) sys:reserveParticles(4, 0) "
           "c:setState(2) c:surge(1)");
    UpdateNodes();
    EXPECT_EQ(Oldest().mState, Global<RUDOParticleState>("b"));
    Expect("sys:setDefaultState(2) sys:reserveParticles(4, 0) c:setState(0) c:surge(1)");
    UpdateNodes();
    EXPECT_EQ(Oldest().mState, Global<RUDOParticleState>("b"));
    // A mask away from the emitter drops everything; pending returns to 0.
    Expect("sys:reserveParticles(4, 0) m = RUDOParticleSystem.new() m:setLoc(1000, 1000) "
           "c:setMask(m) c:surge(3)");
    UpdateNodes();
    EXPECT_TRUE(sys->IsIdle());
    EXPECT_EQ(Global<RUDOParticleEmitter>("c")->mPending, 0u);
    // surge(0) schedules and emits nothing; the emission range 3..3 gives 3.
    Expect("c:setMask() c:surge(0)");
    UpdateNodes();
    EXPECT_TRUE(sys->IsIdle());
    Expect("c:setEmission(3, 3) c:surge()");
    UpdateNodes();
    EXPECT_EQ(sys->CountLive(), 3u);
}

TEST_F(ParticleMotionTest, TimedBatchesAtTheirSteps) {
    Expect("t = RUDOParticleTimedEmitter.new() t:setSystem(sys) t:setFrequency(0.5) sys:reserveParticles(64, 0) "
           "a:setTerm(100)");
    RUDOParticleTimedEmitter* t = Global<RUDOParticleTimedEmitter>("t");
    std::vector<int> batches;
    for (int step = 1; step <= 17; ++step) {
        uint32_t before = sys->CountLive();
        t->OnUpdate(0.1);
        UpdateNodes();
        if (sys->CountLive() != before) batches.push_back(step);
    }
    EXPECT_EQ(batches, (std::vector<int>{1, 6, 11, 16}));
    // Steps of 1 s with the interval 0.25: one batch per step.
    Expect("sys:reserveParticles(64, 0) u = RUDOParticleTimedEmitter.new() u:setSystem(sys) u:setFrequency(0.25)");
    RUDOParticleTimedEmitter* u = Global<RUDOParticleTimedEmitter>("u");
    for (int i = 0; i < 4; ++i) {
        u->OnUpdate(1.0);
        UpdateNodes();
    }
    EXPECT_EQ(sys->CountLive(), 4u);
    // Duration 2: the step that passes 2 stops the emitter without a batch.
    Expect("sys:reserveParticles(64, 0) w = RUDOParticleTimedEmitter.new() w:setSystem(sys) w:setFrequency(0.1) "
           "w:setDuration(2) root = RUDOActionTree.new() w:start(root)");
    RUDOParticleTimedEmitter* w = Global<RUDOParticleTimedEmitter>("w");
    w->OnUpdate(1.0);
    w->OnUpdate(1.0);
    UpdateNodes();
    EXPECT_EQ(sys->CountLive(), 2u);
    EXPECT_TRUE(w->IsActive());
    w->OnUpdate(0.5);
    UpdateNodes();
    EXPECT_EQ(sys->CountLive(), 2u);
    EXPECT_FALSE(w->IsActive());
    // No system: time runs, nothing requested.
    Expect("n = RUDOParticleTimedEmitter.new() n:setDuration(0)");
    RUDOParticleTimedEmitter* n = Global<RUDOParticleTimedEmitter>("n");
    n->OnUpdate(5.0);
    EXPECT_EQ(n->mTime, 5.0f);
    EXPECT_EQ(n->mPending, 0u);
}

TEST_F(ParticleMotionTest, DistanceEmitterSpacing) {
    Expect("sys:reserveParticles(64, 0) a:setTerm(100) e = RUDOParticleDistanceEmitter.new() e:setSystem(sys) "
           "e:setDistance(10) e:setMagnitude(0)");
    RUDOParticleDistanceEmitter* e = Global<RUDOParticleDistanceEmitter>("e");
    auto moveTo = [&](float x, float y) {
        e->SetLoc(x, y, 0);
        e->ScheduleUpdate();
        UpdateNodes();
    };
    auto xs = [&]() {
        std::vector<float> out;
        for (RUDOParticle* p = sys->mLiveHead; p; p = p->mNext) out.push_back(p->mRegisters[0]);
        return out;
    };
    moveTo(0, 0);  // the reset update emits nothing
    EXPECT_TRUE(sys->IsIdle());
    moveTo(25, 0);
    EXPECT_EQ(xs(), (std::vector<float>{0, 10}));
    EXPECT_EQ(e->mLast.x, 20.0f);
    moveTo(30, 0);
    EXPECT_EQ(xs(), (std::vector<float>{0, 10, 20}));
    // Travelling along +x, local +y velocity turns to +x; along −y to −y.
    Expect("sys:reserveParticles(64, 0) e:setAngle(90, 90) e:setMagnitude(2) e:reset()");
    moveTo(0, 0);
    moveTo(10, 0);
    ASSERT_EQ(sys->CountLive(), 1u);
    EXPECT_NEAR(sys->mLiveHead->mRegisters[3], 2.0f, 1e-5f);
    EXPECT_NEAR(sys->mLiveHead->mRegisters[4], 0.0f, 1e-5f);
    Expect("sys:reserveParticles(64, 0)");
    moveTo(10, -10);
    ASSERT_EQ(sys->CountLive(), 1u);
    EXPECT_NEAR(sys->mLiveHead->mRegisters[4], -2.0f, 1e-5f);
    EXPECT_NEAR(sys->mLiveHead->mRegisters[0], 10.0f, 1e-5f);
    // The system set to none and back: the next update is a reset.
    Expect("sys:reserveParticles(64, 0)");
    e->SetSystem(nullptr);
    moveTo(50, 50);
    Expect("e:setSystem(sys)");
    moveTo(80, 50);
    EXPECT_TRUE(sys->IsIdle());
    // A spacing drawn as 0 inside the loop ends it (else it never would).
    Expect("e:setDistance(0, 0)");
    moveTo(100, 50);
    EXPECT_EQ(sys->CountLive(), 1u);
    moveTo(300, 50);
    EXPECT_EQ(sys->CountLive(), 1u);
}
