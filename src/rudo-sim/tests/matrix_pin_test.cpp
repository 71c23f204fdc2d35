// Matrix nodes ("setMatrix" in its three widths, "invert", the matrix
// attribute and links into it) and pin transforms across two fake view
// layers, checked against numpy.
#include <cstdio>
#include <sstream>
#include <string>

#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDOMatrix.h"
#include "rudo-sim/RUDONode.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOPinTransform.h"
#include "rudo-sim/RUDOTransform.h"

namespace {

// A view layer whose two matrices the test sets.
class FakeLayer : public RUDOViewLayer {
public:
    RUDO_LUA_FACTORY_CLASS(FakeLayer)
    FakeLayer() {
        JB_RTTI_INIT(RUDOViewLayer);
        toClip.Ident();
        toWorld.Ident();
    }
    JBMatrix4x4 GetWorldToClipMtx() override { return toClip; }
    JBMatrix4x4 GetClipToWorldMtx() override { return toWorld; }
    // Takes the values in reading order, rows[r * 4 + c] going to row r and column c, the same
    // layout that reshape(4, 4) gives numpy below.
    static void Fill(JBMatrix4x4& m, const double (&rows)[16]) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m.At(r, c) = static_cast<float>(rows[r * 4 + c]);
    }
    JBMatrix4x4 toClip, toWorld;
};

}  // namespace

RUDO_LUA_FACE(FakeLayer) {}

namespace {

class MatrixPinTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORegisterLuaClasses<RUDONode, RUDONodeGroup, RUDONodeMgr, RUDOMatrix, RUDOPinTransform, RUDOTransform,
                               FakeLayer>();
    }
    void TearDown() override {
        Run("m, p, s, d = nil, nil, nil, nil");
        RudoLuaTest::TearDown();
    }
    // Reads the value that Eval left on top of the stack and pops it again. The text is copied
    // before the pop because it belongs to Lua. lua_isstring also accepts numbers; other results
    // come back as "nil".
    std::string Str(const char* code) {
        Eval(code);
        std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "nil";
        lua_pop(L, 1);
        return s;
    }
    static void Flush() { RUDONodeMgr::Get()->Update(); }
};

// Formats with %g, so 5.0 prints as "5" and the expected strings need no decimals. The parentheses
// around select keep the i-th argument alone, without those that follow it.
const char* kJoin =
    "function join(...) local t = {} for i = 1, select('#', ...) do t[i] = string.format('%g', "
    "(select(i, ...))) end return table.concat(t, ' ') end";

}  // namespace

TEST_F(MatrixPinTest, SetMatrixWidthsAndGetMatrix) {
    ASSERT_EQ(Run(kJoin), 0);
    // Twelve values are three rows of four, and the fourth of each row is the translation: 5, 6,
    // 7. getMatrix adds the row 0 0 0 1.
    ASSERT_EQ(Run("m = RUDOMatrix.new() m:setMatrix(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7)"), 0);
    EXPECT_EQ(Str("return join(m:getMatrix())"), "1 0 0 5 0 1 0 6 0 0 1 7 0 0 0 1");
    RUDOMatrix* m = Global<RUDOMatrix>("m");
    Flush();
    JBMetaVec3D<float> loc = m->GetWorldLoc();
    EXPECT_EQ(loc.x, 5.0f);
    EXPECT_EQ(loc.y, 6.0f);
    EXPECT_EQ(loc.z, 7.0f);

    struct Case {
        const char* args;
        const char* matrix;
    };
    // The cases run in turn on one matrix, so leftovers would show: nine values have to clear the
    // translation 5 6 7, and 'y' becomes the identity's 1 where the case before left a 6. Of
    // sixteen values the last four, 13 to 16, are dropped.
    const Case cases[] = {
        {"2, 0, 0, 0, 3, 0, 0, 0, 4", "2 0 0 0 0 3 0 0 0 0 4 0 0 0 0 1"},  // 3 x 3, no translation
        {"1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16", "1 2 3 4 5 6 7 8 9 10 11 12 0 0 0 1"},
        {"'x', 0, 0, 1, 0, 'y', 0, 2, 0, 0, 1, 3", "1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1"},  // non-numbers: identity
    };
    for (const Case& c : cases) {
        std::string code = std::string("m:setMatrix(") + c.args + ")";
        ASSERT_EQ(Run(code.c_str()), 0);
        EXPECT_EQ(Str("return join(m:getMatrix())"), c.matrix) << c.args;
    }

    // Any other count leaves the matrix but still schedules the node.
    Flush();
    // The update took the node out of SCHEDULED, so the state checked below can only come from the
    // four-value call.
    EXPECT_NE(m->mState, RUDONode::STATE_SCHEDULED);
    ASSERT_EQ(Run("m:setMatrix(1, 2, 3, 4)"), 0);
    EXPECT_EQ(Str("return join(m:getMatrix())"), "1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1");
    EXPECT_EQ(m->mState, RUDONode::STATE_SCHEDULED);
}

TEST_F(MatrixPinTest, InvertAndASingularMatrix) {
    ASSERT_EQ(Run(kJoin), 0);
    // Row by row, x' = 2x + 4 turns into x = 0.5x' - 2, y' = 4y - 8 into y = 0.25y' + 2, and z' =
    // z + 1 into z = z' - 1.
    ASSERT_EQ(Run("m = RUDOMatrix.new() m:setMatrix(2, 0, 0, 4, 0, 4, 0, -8, 0, 0, 1, 1) m:invert()"), 0);
    EXPECT_EQ(Str("return join(m:getMatrix())"), "0.5 0 0 -2 0 0.25 0 2 0 0 1 -1 0 0 0 1");
    // A zero first row has no inverse; the matrix comes back exactly as set, its translation 1 2 3
    // included.
    ASSERT_EQ(Run("m:setMatrix(0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3) m:invert()"), 0);
    EXPECT_EQ(Str("return join(m:getMatrix())"), "0 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1") << "a zero axis stays";
}

TEST_F(MatrixPinTest, MatrixFollowsALinkedWorldMatrixAndIgnoresAdd) {
    ASSERT_EQ(Run("m = RUDOMatrix.new() t = RUDOTransform.new()"), 0);
    RUDOMatrix* m = Global<RUDOMatrix>("m");
    RUDOTransform* t = Global<RUDOTransform>("t");
    t->SetLoc(3, 4, 5);
    t->ScheduleUpdate();
    m->SetAttrLink(RUDOMatrix::AttrMatrix(), t, RUDOTransformBase::AttrTransformTrait());
    m->ScheduleUpdate();
    Flush();
    EXPECT_EQ(m->mMatrix.m[9], 3.0f);
    EXPECT_EQ(m->mMatrix.m[10], 4.0f);
    EXPECT_EQ(m->mMatrix.m[11], 5.0f);
    EXPECT_EQ(m->GetWorldLoc().x, 3.0f);

    RUDOAttribute add;
    JBMetaAffine3D<float> shift;
    shift.Ident();
    shift.m[9] = 100;
    add.SetAffine3D(shift);
    // ADD is answered with true, yet the shift of 100 is not applied: m[9] stays 3 and does not
    // become 103.
    EXPECT_TRUE(m->ApplyAttrOp(RUDOMatrix::AttrMatrix(), add, RUDOAttribute::ADD));
    EXPECT_EQ(m->mMatrix.m[9], 3.0f);
    RUDOAttribute got;
    EXPECT_TRUE(m->ApplyAttrOp(RUDOMatrix::AttrMatrix(), got, RUDOAttribute::GET));
    EXPECT_EQ(got.mKind, RUDOAttribute::KIND_AFFINE);
    EXPECT_EQ(got.mFlags, RUDOAttribute::ATTR_READ_WRITE);
    EXPECT_TRUE(m->CheckAttr(RUDOMatrix::AttrMatrix()));
    // TearDown does not clear this global, so the test does it here.
    Run("t = nil");
}

TEST_F(MatrixPinTest, PinWithoutBothLayersIsAnOrdinaryTransform) {
    // The first call passes a number as the second layer and the second call passes none. s is a
    // valid layer, but it is not stored without its partner.
    ASSERT_EQ(Run("p = RUDOPinTransform.new() s = FakeLayer.new() p:init(s, 5) p:init(s)"), 0);
    RUDOPinTransform* p = Global<RUDOPinTransform>("p");
    EXPECT_EQ(p->mSourceLayer.Get(), nullptr) << "init with a non-layer changes nothing";
    p->SetLoc(1, 2, 3);
    p->ScheduleUpdate();
    Flush();
    EXPECT_EQ(p->GetWorldLoc().y, 2.0f);
    RUDOAttribute front;
    EXPECT_TRUE(p->ApplyAttrOp(RUDOPinTransform::AttrFront(), front, RUDOAttribute::GET));
    EXPECT_EQ(front.FloatAt(0), 1.0f);
    EXPECT_EQ(front.mFlags, RUDOAttribute::ATTR_READ);
}

TEST_F(MatrixPinTest, PinAgainstNumpy) {
    FILE* probe = popen("/usr/bin/python3 -c 'import numpy' 2>/dev/null", "r");
    if (!probe || pclose(probe) != 0) GTEST_SKIP() << "python3-numpy is not installed";

    // The last row 0 0 -1 0 makes w = -z, so the division by w matters. The first case has z = -3
    // and w = 3: clip (0.6, -0.9, 2.8) becomes (0.2, -0.3, 0.933).
    const double toClip[16] = {1.2, 0, 0.1, 0.3, 0, 0.8, 0.2, -0.1, 0, 0, -1.1, -0.5, 0, 0, -1, 0};
    struct Case {
        double toWorld[16];
        float x, y, z;
    };
    const Case cases[] = {
        {{2, 0, 0, 1, 0, 3, 0, -2, 0, 0, 1, 0.5, 0, 0, 0, 1}, 0.5f, -0.25f, -3.0f},
        {{2, 0.5, 0, 1, 0, 3, 0, -2, 0, 0, 1, -5, 0, 0, 0, 1}, -1.5f, 0.75f, -7.0f},  // lands behind: front 0
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run("p = RUDOPinTransform.new() s = FakeLayer.new() d = FakeLayer.new() p:init(s, d)"), 0);
        RUDOPinTransform* p = Global<RUDOPinTransform>("p");
        FakeLayer* s = Global<FakeLayer>("s");
        FakeLayer* d = Global<FakeLayer>("d");
        ASSERT_EQ(p->mSourceLayer.Get(), s);
        // The layers are filled after init, so the pin has to read their matrices during the
        // update and not when it is given the layers.
        FakeLayer::Fill(s->toClip, toClip);
        FakeLayer::Fill(d->toWorld, c.toWorld);
        p->SetLoc(c.x, c.y, c.z);
        p->ScheduleUpdate();
        Flush();

        std::ostringstream py;
        // Seventeen significant digits carry a double through text unchanged, so numpy starts from
        // the same matrices.
        py.precision(17);
        py << "/usr/bin/python3 -c 'import numpy as np\nA = np.array([";
        for (double v : toClip) py << v << ",";
        py << "]).reshape(4, 4)\nB = np.array([";
        for (double v : c.toWorld) py << v << ",";
        py << "]).reshape(4, 4)\nq = A @ np.array([" << c.x << "," << c.y << "," << c.z << ",1.0])\n"
           << "q = np.append(q[:3] / q[3], 1.0)\nr = (B @ q)[:3]\nprint(r[0], r[1], r[2])'";
        FILE* pipe = popen(py.str().c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        double rx = 0, ry = 0, rz = 0;
        ASSERT_EQ(std::fscanf(pipe, "%lf %lf %lf", &rx, &ry, &rz), 3);
        pclose(pipe);

        const JBMetaAffine3D<float>& w = p->GetLocalToWorldMtx();
        EXPECT_NEAR(w.m[9], rx, 1e-4);
        EXPECT_NEAR(w.m[10], ry, 1e-4);
        EXPECT_NEAR(w.m[11], rz, 1e-4);
        // Only the location is pinned: m[0] stays 1 although toWorld scales x by 2. The inverse is
        // then just the negated translation.
        EXPECT_EQ(w.m[0], 1.0f);
        EXPECT_EQ(p->GetWorldToLocalMtx().m[9], -w.m[9]);
        // Front drops to 0 when the world z is below -1. The first case lands at 0.933 + 0.5 =
        // 1.433, the second at 1.029 - 5 = -3.971.
        EXPECT_EQ(p->mFront, rz < -1.0 ? 0.0f : 1.0f);
    }
}
