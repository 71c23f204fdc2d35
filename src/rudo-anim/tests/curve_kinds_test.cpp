// Vector, quaternion and bone curves: APPEND offsets, Euler round trips,
// slerp across a tiny angle, and bone transforms against numpy.
#include <cmath>
#include <sstream>
#include <string>

#include "AnimTestSupport.h"
#include "rudo-anim/RUDOAnimCurveBone.h"
#include "rudo-anim/RUDOAnimCurveQuat.h"
#include "rudo-anim/RUDOAnimCurveVec.h"
#include "testing/JBTestSupport.h"

namespace {

JBQuaternion Quat(float w, float x, float y, float z) {
    JBQuaternion q;
    q.Set(w, x, y, z);
    return q;
}

TEST_F(AnimTest, VectorCurveAppendCarriesTheOffset) {
    Owned<RUDOAnimCurveVec> curve;
    curve->ReserveKeys(2);
    curve->SetKey(0, 0, JBInterpolate::LINEAR, 1);
    curve->SetKey(1, 1, JBInterpolate::LINEAR, 1);
    curve->SetSample(1, {1, 2, 3});
    curve->mWrapMode = RUDOAnimCurveBase::APPEND;
    JBMetaVec3D<float> v = curve->GetValueAtTime(2.5f);
    EXPECT_NEAR(v.x, 2.5f, 1e-5f);
    EXPECT_NEAR(v.y, 5.0f, 1e-5f);
    EXPECT_NEAR(v.z, 7.5f, 1e-5f);
    // The change over a whole cycle is the offset itself.
    RUDOAttribute attr;
    attr.Clear();
    curve->RUDOAnimCurveBase::GetDelta(attr, 0.25f, 1.25f);
    ASSERT_EQ(attr.mKind, RUDOAttribute::KIND_VEC3);
    JBMetaVec3D<float> d = attr.GetVec3D({0, 0, 0});
    EXPECT_NEAR(d.x, 1.0f, 1e-5f);
    EXPECT_NEAR(d.y, 2.0f, 1e-5f);
    EXPECT_NEAR(d.z, 3.0f, 1e-5f);
}

TEST_F(AnimTest, QuaternionCurveEulerRoundTrips) {
    const float angles[][3] = {{0, 0, 0}, {10, 20, 30}, {-45, 60, 170}, {120, -75, -30}, {179, 5, -179}};
    Owned<RUDOAnimCurveQuat> curve;
    curve->ReserveKeys(5);
    for (uint32_t i = 0; i < 5; ++i) {
        curve->SetKey(i, float(i), JBInterpolate::SMOOTH, 1);
        JBQuaternion q;
        q.SetEuler(angles[i][0], angles[i][1], angles[i][2]);
        curve->SetSample(i, q);
    }
    for (uint32_t i = 0; i < 5; ++i) {
        float x, y, z;
        curve->GetValueAtTime(float(i)).GetEuler(x, y, z);
        EXPECT_NEAR(x, angles[i][0], 0.01f) << i;
        EXPECT_NEAR(y, angles[i][1], 0.01f) << i;
        EXPECT_NEAR(z, angles[i][2], 0.01f) << i;
    }
}

TEST_F(AnimTest, QuaternionCurveTinyAngleHoldsTheFirstKeyAndZerosAreZero) {
    Owned<RUDOAnimCurveQuat> curve;
    curve->ReserveKeys(2);
    curve->SetKey(0, 0, JBInterpolate::LINEAR, 1);
    curve->SetKey(1, 1, JBInterpolate::LINEAR, 1);
    JBQuaternion q0, q1;
    q0.SetEuler(0, 0, 10);
    q1.SetEuler(0, 0, 10.05f);  // under 0.001 rad apart in the dot product
    curve->SetSample(0, q0);
    curve->SetSample(1, q1);
    for (float t : {0.25f, 0.5f, 0.9f}) {
        JBQuaternion q = curve->GetValueAtTime(t);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(q.e[i], q0.e[i]) << t;
    }
    RUDOAttribute attr;
    Owned<RUDOAnimCurveBone> bone;
    for (RUDOAnimCurveBase* c : {static_cast<RUDOAnimCurveBase*>(curve.p), static_cast<RUDOAnimCurveBase*>(bone.p)}) {
        attr.Clear();
        c->GetZero(attr);
        ASSERT_EQ(attr.mKind, RUDOAttribute::KIND_QUATERNION);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(attr.FloatAt(i), 0.0f);
    }
}

// The bone transform at several times against numpy: slerp written out and
// M = T @ R @ S composed in 4x4.
TEST_F(AnimTest, BoneTransformMatchesNumpy) {
    JBTEST_REQUIRE_PYTHON("numpy");
    const float loc[2][3] = {{1, -2, 3}, {4, 0.5f, -1}};
    const float rot[2][4] = {{0.9238795f, 0.3826834f, 0, 0}, {0.7071068f, 0, 0.5f, 0.5f}};  // w x y z, unit
    const float scl[2][3] = {{1, 2, 0.5f}, {3, 1, 1}};
    Owned<RUDOAnimCurveBone> curve;
    curve->ReserveKeys(2);
    for (uint32_t i = 0; i < 2; ++i) {
        curve->SetKey(i, 2.0f * i, JBInterpolate::LINEAR, 1);
        curve->SetSample(i, {loc[i][0], loc[i][1], loc[i][2]}, Quat(rot[i][0], rot[i][1], rot[i][2], rot[i][3]),
                         {scl[i][0], scl[i][1], scl[i][2]});
    }
    const float times[] = {0.0f, 0.6f, 1.0f, 1.7f, 2.0f};
    std::ostringstream args;
    for (int i = 0; i < 2; ++i)
        for (float v : {loc[i][0], loc[i][1], loc[i][2], rot[i][0], rot[i][1], rot[i][2], rot[i][3], scl[i][0],
                        scl[i][1], scl[i][2]})
            args << v << " ";
    const char* code = R"(
import sys, numpy as np
v = [float(a) for a in sys.argv[1].split()]
k = [(np.array(v[i*10:i*10+3]), np.array(v[i*10+3:i*10+7]), np.array(v[i*10+7:i*10+10])) for i in range(2)]
def slerp(a, b, t):
    c = np.clip(np.dot(a, b), -1, 1); th = np.arccos(c)
    return a if th < 1e-3 else (np.sin((1-t)*th)*a + np.sin(t*th)*b)/np.sin(th)
def rotation(q):
    w, x, y, z = q
    return np.array([[1-2*(y*y+z*z), 2*(x*y-w*z), 2*(x*z+w*y)],
                     [2*(x*y+w*z), 1-2*(x*x+z*z), 2*(y*z-w*x)],
                     [2*(x*z-w*y), 2*(y*z+w*x), 1-2*(x*x+y*y)]])
for t in [float(a) for a in sys.argv[2].split()]:
    u = t / 2.0
    l = k[0][0] + (k[1][0]-k[0][0])*u; s = k[0][2] + (k[1][2]-k[0][2])*u; q = slerp(k[0][1], k[1][1], u)
    T = np.eye(4); T[:3,3] = l
    R = np.eye(4); R[:3,:3] = rotation(q)
    S = np.diag([s[0], s[1], s[2], 1.0])
    M = T @ R @ S
    print(' '.join('%.7f' % M[r, c] for c in range(4) for r in range(3)))
)";
    std::string out;
    ASSERT_EQ(jbtest::RunPythonCode(code, {args.str(), "0 0.6 1 1.7 2"}, &out), 0);
    std::istringstream lines(out);
    for (float t : times) {
        JBMetaAffine3D<float> m = curve->GetValueAtTime(t);
        for (int i = 0; i < 12; ++i) {
            double expected;
            ASSERT_TRUE(lines >> expected);
            EXPECT_NEAR(m.m[i], expected, 2e-5) << "t " << t << " element " << i;
        }
    }
}

TEST_F(AnimTest, BoneRestPoseAppendAndDelta) {
    Owned<RUDOAnimCurveBone> curve;
    curve->ReserveKeys(2);
    curve->SetKey(0, 0, JBInterpolate::LINEAR, 1);
    curve->SetKey(1, 1, JBInterpolate::LINEAR, 1);
    // Keys reserved but given no pose are the rest pose: the identity.
    JBMetaAffine3D<float> rest = curve->GetValueAtTime(0.5f);
    JBMetaAffine3D<float> identity;
    identity.Ident();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(rest.m[i], identity.m[i]) << i;

    JBQuaternion same = Quat(1, 0, 0, 0);
    curve->SetSample(0, {0, 0, 0}, same, {1, 1, 1});
    curve->SetSample(1, {1, 2, 3}, same, {3, 2, 1});
    // APPEND repeats the keys without carrying the pose on.
    curve->mWrapMode = RUDOAnimCurveBase::APPEND;
    JBMetaAffine3D<float> m = curve->GetValueAtTime(2.5f);
    EXPECT_NEAR(m.m[9], 0.5f, 1e-5f);
    EXPECT_NEAR(m.m[10], 1.0f, 1e-5f);
    EXPECT_NEAR(m.m[0], 2.0f, 1e-5f);

    // The delta: the scale difference, the rotation difference (zero here,
    // whose matrix is the identity), then the location difference.
    // (Under APPEND time 1 is the start of the next cycle, so clamp first.)
    curve->mWrapMode = RUDOAnimCurveBase::CLAMP;
    RUDOAttribute attr;
    attr.Clear();
    curve->RUDOAnimCurveBase::GetDelta(attr, 0.0f, 1.0f);
    ASSERT_EQ(attr.mKind, RUDOAttribute::KIND_AFFINE);
    identity.m[0] = 0;  // dummy default: GetAffine3D returns the value
    JBMetaAffine3D<float> d = attr.GetAffine3D(identity);
    const float expected[12] = {2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 3};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(d.m[i], expected[i], 1e-6f) << i;

    // SET replaces the pose, ADD leaves it.
    JBMetaAffine3D<float> pose;
    pose.Translate(7, 8, 9);
    attr.SetAffine3D(pose);
    curve->ApplyAttrOp(RUDOAnimCurveBase::AttrValue(), attr, RUDOAttribute::ADD);
    EXPECT_EQ(curve->mValue.m[9], 0.0f);
    curve->ApplyAttrOp(RUDOAnimCurveBase::AttrValue(), attr, RUDOAttribute::SET);
    EXPECT_EQ(curve->mValue.m[9], 7.0f);
    attr.Clear();
    curve->ApplyAttrOp(RUDOAnimCurveBase::AttrValue(), attr, RUDOAttribute::GET);
    EXPECT_EQ(attr.mKind, RUDOAttribute::KIND_AFFINE);
    EXPECT_EQ(attr.mFlags, RUDOAttribute::ATTR_READ_WRITE);
    EXPECT_EQ(attr.FloatAt(11), 9.0f);

    // No keys: the identity, nothing read.
    Owned<RUDOAnimCurveBone> empty;
    JBMetaAffine3D<float> e = empty->GetValueAtTime(3.0f);
    EXPECT_EQ(e.m[0], 1.0f);
    EXPECT_EQ(e.m[9], 0.0f);
    Owned<RUDOAnimCurveQuat> emptyQ;
    EXPECT_EQ(emptyQ->GetValueAtTime(1.0f).W(), 1.0f);
}

}  // namespace

// Keys about the z axis (scripts' Euler y angle): the curve turns the short
// way, keeps unit length, and APPEND carries on turning by the whole turn of
// a cycle. Expected rotations are matrices written from the angle.
TEST_F(AnimTest, QuaternionCurveTurnsTheShortWayAndAppendComposesTurns) {
    struct Case {
        float from, to;  // key angles in degrees, at times 0 and 1
        bool append;
        float time;
        float expect;  // degrees about z
    };
    const Case cases[] = {
        {0, 350, false, 0.5f, -5},   // not 175
        {0, 360, false, 0.5f, 0},    // the same rotation: no turn, not a zero quaternion
        {10, -190, false, 0.25f, 50},  // -190 is 170: +160 the short way
        {0, 90, true, 1.5f, 135},
        {0, 90, true, 2.0f, 180},
        {0, 90, true, 2.5f, 225},
        {0, 90, true, 3.25f, 292.5f},
        {30, 350, true, 1.5f, 330},  // -40 a cycle, the short way
    };
    for (const Case& c : cases) {
        Owned<RUDOAnimCurveQuat> curve;
        curve->ReserveKeys(2);
        curve->SetKey(0, 0, JBInterpolate::LINEAR, 1);
        curve->SetKey(1, 1, JBInterpolate::LINEAR, 1);
        JBQuaternion q0, q1;
        q0.SetEuler(0, c.from, 0);
        q1.SetEuler(0, c.to, 0);
        curve->SetSample(0, q0);
        curve->SetSample(1, q1);
        if (c.append) curve->mWrapMode = RUDOAnimCurveBase::APPEND;
        JBQuaternion q = curve->GetValueAtTime(c.time);
        EXPECT_NEAR(q.Dot(q), 1.0f, 1e-5f) << c.from << " " << c.to << " at " << c.time;
        JBMatrix3x3 m;
        q.ToMatrix3x3(m);
        double rad = c.expect * 3.14159265358979 / 180.0;
        const double want[9] = {std::cos(rad), std::sin(rad), 0, -std::sin(rad), std::cos(rad), 0, 0, 0, 1};
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.m[i], want[i], 2e-5) << c.from << " " << c.to << " at " << c.time;
    }
}
