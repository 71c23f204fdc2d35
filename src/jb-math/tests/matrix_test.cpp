// Matrices, affines and quaternions: exact rules checked directly, and
// tables of random inputs checked against numpy/scipy.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "JBOracleTable.h"
#include "jb-math/JBFloat.h"
#include "jb-math/JBMatrix3x3.h"
#include "jb-math/JBMatrix4x4.h"
#include "jb-math/JBMetaAffine2D.h"
#include "jb-math/JBMetaAffine3D.h"
#include "jb-math/JBQuaternion.h"

namespace {

// The length comes from the array type, so this takes real arrays and not pointers. Widening float
// to double is exact, so the table gets the very values computed.
template <size_t N>
std::vector<double> Vals(const float (&a)[N]) {
    return std::vector<double>(a, a + N);
}

// The first list is taken by value and extended, so nested calls build a row from left to right
// without changing their sources.
std::vector<double> Cat(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The seed is fixed, so each test with its own Rng starts from the same sequence. Adding or moving
// a draw changes all inputs after it.
struct Rng {
    std::mt19937 gen{12345};
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); }
    template <size_t N>
    void Fill(float (&a)[N], float lo, float hi) {
        for (float& v : a) v = Uniform(lo, hi);
    }
    // Random, diagonally weighted so that it is well conditioned.
    JBMatrix4x4 Invertible4() {
        JBMatrix4x4 m;
        Fill(m.m, -1.0f, 1.0f);
        // Steps of 5 walk the diagonal: 0, 5, 10, 15. Adding 3 or -3 to a value between -1 and 1
        // leaves a magnitude of 2 to 4, with alternating signs.
        for (int i = 0; i < 4; ++i) m.m[i * 5] += (i & 1) ? -3.0f : 3.0f;
        return m;
    }
    JBQuaternion UnitQuat() {
        JBQuaternion q;
        // Dot with itself is the squared length, so draws shorter than about 0.22 are thrown away.
        // Normalizing a vector near zero would magnify its rounding error.
        do {
            Fill(q.e, -1.0f, 1.0f);
        } while (q.Dot(q) < 0.05f);
        q.Normalize();
        return q;
    }
};

JBMatrix4x4 Translation(float x, float y, float z) {
    JBMatrix4x4 m;
    m.Translate(x, y, z);
    return m;
}

}  // namespace

TEST(JBMatrix4x4, MultiplyAppliesFirstArgumentFirst) {
    JBMatrix4x4 t = Translation(1, 0, 0), s, out;
    s.Scale(2, 2, 2);
    // The origin is moved to x = 1 and then doubled to 2. The opposite order would leave it at 1,
    // so this result tells the two apart.
    JBMatrix4x4::Multiply(out, t, s);
    float p[4] = {0, 0, 0, 1};
    out.Transform(p);
    EXPECT_FLOAT_EQ(p[0], 2.0f);
    EXPECT_FLOAT_EQ(p[1], 0.0f);
    EXPECT_FLOAT_EQ(p[3], 1.0f);

    // Append: this first, then the argument.
    JBMatrix4x4 m = t;
    m.Append(s);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], out.m[i]);
    // Output aliasing an input still gives the product.
    JBMatrix4x4 a = t;
    // Writing each element straight into the output would spoil elements of the input that later
    // sums still have to read.
    JBMatrix4x4::Multiply(a, a, s);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.m[i], out.m[i]);
}

// The builders, composed "a first, then b": (1, 0, 0) scaled by (2, 3, 4),
// turned a quarter counter-clockwise, then moved by (5, 6, 7) lands at
// (5, 8, 7); the turn of cosine 0.6 and sine 0.8 takes (1, 0) to (0.6, 0.8).
TEST(JBMatrix4x4, BuildersComposeInOrder) {
    // RotationZ takes a cosine and a sine, not an angle, so (0, 1) is the quarter turn. The point
    // goes from (2, 0, 0) to (0, 2, 0) and then to (5, 8, 7).
    const JBMatrix4x4 m =
        JBMatrix4x4::Then(JBMatrix4x4::Then(JBMatrix4x4::Scaling(2, 3, 4), JBMatrix4x4::RotationZ(0, 1)),
                          JBMatrix4x4::Translation(5, 6, 7));
    float p[4] = {1, 0, 0, 1};
    m.Transform(p);
    EXPECT_FLOAT_EQ(p[0], 5.0f);
    EXPECT_FLOAT_EQ(p[1], 8.0f);
    EXPECT_FLOAT_EQ(p[2], 7.0f);
    EXPECT_FLOAT_EQ(p[3], 1.0f);
    float q[4] = {1, 0, 0, 1};
    JBMatrix4x4::RotationZ(0.6f, 0.8f).Transform(q);
    EXPECT_FLOAT_EQ(q[0], 0.6f);
    EXPECT_FLOAT_EQ(q[1], 0.8f);
    // Setting replaces what the matrix held.
    JBMatrix4x4 r = JBMatrix4x4::Translation(1, 2, 3);
    r.RotateZ(0, 1);
    // Element 12 held the x translation of 1. Element 4 is the negated sine, which shows that
    // columns are stored one after another.
    EXPECT_EQ(r.m[12], 0.0f);
    EXPECT_EQ(r.m[4], -1.0f);
}

TEST(JBMatrix4x4, SingularInverseCopiesInput) {
    JBMatrix4x4 m;
    // The pattern gives whole numbers from -2 to 4. With a column of zeros every product in the
    // determinant has a zero factor, so it is exactly 0 and not merely small.
    for (int i = 0; i < 16; ++i) m.m[i] = (float)(i * 3 % 7) - 2.0f;
    for (int r = 0; r < 4; ++r) m.m[2 * 4 + r] = 0.0f;  // zero column 2
    JBMatrix4x4 out;
    // No element of the input is 99, so an output left untouched cannot pass for the copy.
    for (float& v : out.m) v = 99.0f;
    EXPECT_FALSE(JBMatrix4x4::Inverse(out, m));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out.m[i], m.m[i]);

    JBMatrix4x4 copy = m;
    EXPECT_FALSE(copy.InvertInPlace());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(copy.m[i], m.m[i]);

    JBMatrix4x4 id;
    id.Ident();
    EXPECT_TRUE(id.IsIdentity());
    EXPECT_TRUE(id.InvertInPlace());
    EXPECT_TRUE(id.IsIdentity());
    // There is no tolerance: even 1e-30 in place of a 0 ends the identity.
    id.m[7] = 1e-30f;
    EXPECT_FALSE(id.IsIdentity());
}

// IsIdentity answers as a float compare of every element with the identity's
// would: -0 counts as 0, and a NaN, a denormal or a value next to 1 anywhere
// is no identity. Each element is tried on its own.
TEST(JBMatrix4x4, IsIdentityIsTheFloatCompareOfEveryElement) {
    struct Case {
        float value;
        bool onDiagonal;  // put in place of a 1, or of a 0
        bool identity;
    };
    const float nan = std::nanf("");
    // The literal 1e-45f rounds to the smallest denormal. Comparing bits would refuse -0, and
    // treating denormals as zero would accept that value. The nextafter pair are the floats
    // directly on either side of 1.
    const Case cases[] = {
        {-0.0f, false, true},
        {0.0f, false, true},
        {1e-45f, false, false},
        {-1e-45f, false, false},
        {nan, false, false},
        {1.0f, false, false},
        {INFINITY, false, false},
        {1.0f, true, true},
        {-1.0f, true, false},
        {std::nextafter(1.0f, 2.0f), true, false},
        {std::nextafter(1.0f, 0.0f), true, false},
        {nan, true, false},
        {0.0f, true, false},
        {-0.0f, true, false},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 16; ++i) {
            const bool diagonal = i % 5 == 0;
            // A case made for the diagonal runs on 4 elements and one made for the rest on 12,
            // since the expected answer depends on whether a 1 or a 0 is replaced.
            if (diagonal != c.onDiagonal) continue;
            JBMatrix4x4 m;
            m.Ident();
            m.m[i] = c.value;
            EXPECT_EQ(m.IsIdentity(), c.identity) << "element " << i << " = " << c.value;
        }
    }
}

TEST(JBMatrix3x3, SingularInverseCopiesInput) {
    // The last three elements are zero, which makes the determinant exactly 0. The output starts
    // with sevens, a value the input does not hold.
    JBMatrix3x3 m = {{1, 2, 3, 4, 5, 6, 0, 0, 0}};
    JBMatrix3x3 out = {{7, 7, 7, 7, 7, 7, 7, 7, 7}};
    EXPECT_FALSE(JBMatrix3x3::Inverse(out, m));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out.m[i], m.m[i]);
}

TEST(JBMetaAffine3D, MultiplyComposesTranslationThroughSecondLinearPart) {
    // a: translate by (1, 2, 3); b: rotate 90 degrees about z then move by (10, 0, 0).
    JBMetaAffine3D<float> a, b, out;
    a.Translate(1, 2, 3);
    b.Ident();
    // Elements 0 to 2 are the image of the x axis and 3 to 5 that of the y axis, so x goes to (0,
    // 1, 0) and y to (-1, 0, 0). The vector (1, 2, 3) thus turns into (-2, 1, 3) before the move.
    b.m[0] = 0;
    b.m[1] = 1;
    b.m[3] = -1;
    b.m[4] = 0;
    b.SetTranslation(10, 0, 0);
    JBMetaAffine3D<float>::Multiply(out, a, b);
    JBMetaVec3D<float> t = out.GetTranslation();
    EXPECT_FLOAT_EQ(t.x, 10.0f - 2.0f);  // b_linear * (1, 2, 3) + (10, 0, 0)
    EXPECT_FLOAT_EQ(t.y, 1.0f);
    EXPECT_FLOAT_EQ(t.z, 3.0f);
}

TEST(JBMetaAffine2D, MultiplyAndInverse) {
    JBMetaAffine2D<float> t, r, out, inv;
    t.Translate(3, 4);
    r.Rotate(1.5707964f);
    JBMetaAffine2D<float>::Multiply(out, t, r);  // translate, then rotate
    JBMetaVec2D<float> p = {1, 0};
    // The point (1, 0) moves to (4, 4) and turns to (-4, 4). Transform works in place, so the
    // inverse below starts from that result and must lead back to (1, 0).
    out.Transform(p);
    EXPECT_NEAR(p.x, -4.0f, 1e-5);
    EXPECT_NEAR(p.y, 4.0f, 1e-5);
    ASSERT_TRUE(JBMetaAffine2D<float>::Inverse(inv, out));
    inv.Transform(p);
    EXPECT_NEAR(p.x, 1.0f, 1e-5);
    EXPECT_NEAR(p.y, 0.0f, 1e-5);
    JBMetaAffine2D<float> flat;
    // The linear part has the determinant 1 * 4 - 2 * 2 = 0, exact in float. Inverse then reports
    // failure and hands back its input.
    flat.Init(1, 2, 2, 4, 5, 6);
    EXPECT_FALSE(JBMetaAffine2D<float>::Inverse(inv, flat));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(inv.m[i], flat.m[i]);
}

TEST(JBFloat, SinFoldsAtPi) {
    // The expected value subtracts pi in float, because the comparison is exact and a more precise
    // reduction could differ in the last bits.
    EXPECT_EQ(JBFloat::Sin(3.5f), -sinf(3.5f - 3.1415927f));
    EXPECT_EQ(JBFloat::Sin(1.0f), sinf(1.0f));
    EXPECT_EQ(JBFloat::Cos(0.0f), JBFloat::Sin(1.5707964f));
    // The float nearest pi is above pi in double, so it already folds.
    EXPECT_EQ(JBFloat::Sin(3.1415927f), -sinf(0.0f));
    // This is the next float down and lies below pi, so it goes to sinf unfolded.
    EXPECT_EQ(JBFloat::Sin(3.1415925f), sinf(3.1415925f));
}

TEST(JBQuaternion, ExactCases) {
    JBQuaternion q;
    // Angles are in degrees and the first one turns about y. Half of 90 is 45, whose cosine and
    // sine are both 0.7071, hence equal W and Y.
    q.FromEuler(90, 0, 0);
    EXPECT_NEAR(q.W(), 0.70710678f, 1e-6);
    EXPECT_NEAR(q.X(), 0.0f, 1e-6);
    EXPECT_NEAR(q.Y(), 0.70710678f, 1e-6);
    EXPECT_NEAR(q.Z(), 0.0f, 1e-6);

    float a, b, c;
    q.Ident();
    q.ToEuler(a, b, c);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(c, 0.0f);

    q.FromEuler(30, 20, 10);
    q.ToEuler(a, b, c);
    EXPECT_NEAR(a, 30.0f, 1e-4);
    EXPECT_NEAR(b, 20.0f, 1e-4);
    EXPECT_NEAR(c, 10.0f, 1e-4);

    JBMatrix3x3 id;
    id.Ident();
    q.FromMatrix3x3(id);
    EXPECT_EQ(q.W(), 1.0f);
    EXPECT_EQ(q.X(), 0.0f);
    EXPECT_EQ(q.Y(), 0.0f);
    EXPECT_EQ(q.Z(), 0.0f);

    JBMatrix4x4 m4;
    JBQuaternion r;
    r.FromEuler(10, 50, -70);
    // The matrix was not set beforehand, so the checks below also show that the elements outside
    // the rotation part are written.
    r.ToMatrix4x4(m4);
    EXPECT_EQ(m4.m[3], 0.0f);
    EXPECT_EQ(m4.m[12], 0.0f);
    EXPECT_EQ(m4.m[15], 1.0f);
    q.FromMatrix4x4(m4);
    // A quaternion and its negative describe the same rotation, so only the size of the dot
    // product counts.
    EXPECT_NEAR(std::fabs(q.Dot(r)), 1.0f, 1e-6);
}

TEST(JBQuaternion, SlerpOfNearlyEqualKeysReturnsFirst) {
    JBQuaternion q0, q1, out;
    q0.FromEuler(10, 20, 30);
    q1.FromEuler(10, 20, 30.05f);  // about 0.0009 rad apart
    // Even a time of 7 changes nothing, since for such close keys the first is returned whatever
    // the time. The angle between the quaternions is half that of the turn, about 0.00044.
    for (float t : {0.0f, 0.5f, 1.0f, 7.0f}) {
        JBQuaternion::Slerp(out, q0, q1, t);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out.e[i], q0.e[i]);
    }
    // Ten degrees apart is enough for real interpolation, which must reach the second key at time
    // 1.
    q1.FromEuler(10, 20, 40);
    JBQuaternion::Slerp(out, q0, q1, 1.0f);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out.e[i], q1.e[i], 1e-6);
}

TEST(JBMatrixOracle, TableAgainstNumpy) {
    JBTEST_REQUIRE_PYTHON("numpy scipy");
    Rng rng;
    JBOracleTable table;

    for (int i = 0; i < 40; ++i) {
        JBMatrix4x4 a, b, out;
        rng.Fill(a.m, -4, 4);
        rng.Fill(b.m, -4, 4);
        JBMatrix4x4::Multiply(out, a, b);
        // The tag names the operation, followed by the inputs and then the result. The script
        // relies on this order, so a change here needs the same change there.
        table.Row("m4mul", Cat(Cat(Vals(a.m), Vals(b.m)), Vals(out.m)));
        table.Row("m4det", Cat(Vals(a.m), {a.Determinant()}));

        JBMatrix4x4 inv, c = rng.Invertible4();
        bool ok = JBMatrix4x4::Inverse(inv, c);
        // The success flag sits between input and output, so a wrong return value can be told from
        // a wrong matrix.
        table.Row("m4inv", Cat(Cat(Vals(c.m), {ok ? 1.0 : 0.0}), Vals(inv.m)));

        float v[4], v0[4];
        rng.Fill(v, -10, 10);
        // Transform overwrites its vector, so the input has to be kept for the row.
        for (int k = 0; k < 4; ++k) v0[k] = v[k];
        a.Transform(v);
        table.Row("m4vec", Cat(Cat(Vals(a.m), Vals(v0)), Vals(v)));

        JBMatrix3x3 m3a, m3b, m3o;
        rng.Fill(m3a.m, -3, 3);
        rng.Fill(m3b.m, -3, 3);
        JBMatrix3x3::Multiply(m3o, m3a, m3b);
        table.Row("m3mul", Cat(Cat(Vals(m3a.m), Vals(m3b.m)), Vals(m3o.m)));
        table.Row("m3det", Cat(Vals(m3a.m), {m3a.Determinant()}));
        // Steps of 4 walk the 3x3 diagonal, and adding 4 moves it from -3..3 to 1..7, away from
        // singular. This has to follow the product and determinant rows, which record the matrix
        // as it was drawn.
        for (int k = 0; k < 3; ++k) m3a.m[k * 4] += 4.0f;
        ok = JBMatrix3x3::Inverse(m3o, m3a);
        table.Row("m3inv", Cat(Cat(Vals(m3a.m), {ok ? 1.0 : 0.0}), Vals(m3o.m)));

        JBMetaAffine3D<float> fa, fb, fo;
        rng.Fill(fa.m, -3, 3);
        rng.Fill(fb.m, -3, 3);
        JBMetaAffine3D<float>::Multiply(fo, fa, fb);
        table.Row("a3mul", Cat(Cat(Vals(fa.m), Vals(fb.m)), Vals(fo.m)));
        for (int k = 0; k < 3; ++k) fa.m[k * 4] += 4.0f;
        ok = JBMetaAffine3D<float>::Inverse(fo, fa);
        table.Row("a3inv", Cat(Cat(Vals(fa.m), {ok ? 1.0 : 0.0}), Vals(fo.m)));
        float p[3];
        rng.Fill(p, -5, 5);
        JBMetaVec3D<float> pv = {p[0], p[1], p[2]};
        fb.Transform(pv);
        table.Row("a3pt", Cat(Cat(Vals(fb.m), Vals(p)), {pv.x, pv.y, pv.z}));

        float k[3], r[3], t[3];
        rng.Fill(k, -2, 2);
        // The angles are radians and go past a full turn in both directions.
        rng.Fill(r, -7, 7);
        rng.Fill(t, -9, 9);
        JBMetaAffine3D<float> srt;
        srt.ScaleRotateTranslate(k[0], k[1], k[2], r[0], r[1], r[2], t[0], t[1], t[2]);
        table.Row("srt", Cat(Cat(Cat(Vals(k), Vals(r)), Vals(t)), Vals(srt.m)));
        float ang = rng.Uniform(-12, 12);
        // The matrix still holds the previous transform while the row records only the angle, so
        // each rotation must replace every element, translation included.
        srt.RotateX(ang);
        table.Row("rotx", Cat({ang}, Vals(srt.m)));
        srt.RotateY(ang);
        table.Row("roty", Cat({ang}, Vals(srt.m)));
        srt.RotateZ(ang);
        table.Row("rotz", Cat({ang}, Vals(srt.m)));
        table.Row("sin", {ang, JBFloat::Sin(ang), JBFloat::Cos(ang)});
    }

    // Singular inputs: a zero column, and a zero row.
    {
        JBMatrix4x4 z = rng.Invertible4(), inv;
        // Elements 4 to 7 are column 1. The second case clears row 1 in each column, which makes
        // the determinant zero by the other route.
        for (int r = 0; r < 4; ++r) z.m[4 + r] = 0;
        bool ok = JBMatrix4x4::Inverse(inv, z);
        table.Row("m4inv", Cat(Cat(Vals(z.m), {ok ? 1.0 : 0.0}), Vals(inv.m)));
        z = rng.Invertible4();
        for (int c = 0; c < 4; ++c) z.m[c * 4 + 1] = 0;
        ok = JBMatrix4x4::Inverse(inv, z);
        table.Row("m4inv", Cat(Cat(Vals(z.m), {ok ? 1.0 : 0.0}), Vals(inv.m)));
        JBMetaAffine3D<float> fa, fo;
        rng.Fill(fa.m, -3, 3);
        // Only the third column of the linear part is cleared. The translation stays random, as it
        // has no say in whether an inverse exists.
        fa.m[6] = fa.m[7] = fa.m[8] = 0;
        ok = JBMetaAffine3D<float>::Inverse(fo, fa);
        table.Row("a3inv", Cat(Cat(Vals(fa.m), {ok ? 1.0 : 0.0}), Vals(fo.m)));
    }

    for (int i = 0; i < 60; ++i) {
        // The second angle stays within 80 degrees, because near 90 the first and third turn about
        // the same axis and can no longer be recovered separately.
        float e[3] = {rng.Uniform(-180, 180), rng.Uniform(-80, 80), rng.Uniform(-180, 180)};
        JBQuaternion q;
        q.FromEuler(e[0], e[1], e[2]);
        table.Row("qeuler", Cat(Vals(e), Vals(q.e)));
        float o[3];
        q.ToEuler(o[0], o[1], o[2]);
        table.Row("qtoeuler", Cat(Cat(Vals(e), Vals(q.e)), Vals(o)));

        JBQuaternion u = rng.UnitQuat();
        JBMatrix3x3 m;
        u.ToMatrix3x3(m);
        table.Row("qtomat", Cat(Vals(u.e), Vals(m.m)));

        // A rotation matrix built without quaternions.
        JBMetaAffine3D<float> rot;
        rot.ScaleRotateTranslate(1, 1, 1, rng.Uniform(-3.1f, 3.1f), rng.Uniform(-3.1f, 3.1f), rng.Uniform(-3.1f, 3.1f),
                                 0, 0, 0);
        // The affine keeps its linear part in the first nine elements, in the same order as the
        // 3x3 matrix, so they can be copied directly.
        for (int k = 0; k < 9; ++k) m.m[k] = rot.m[k];
        JBQuaternion fm;
        fm.FromMatrix3x3(m);
        table.Row("qfrommat", Cat(Vals(m.m), Vals(fm.e)));

        JBQuaternion q0 = rng.UnitQuat(), q1 = rng.UnitQuat(), out;
        // Flipping the sign keeps the rotation and puts both keys on the same hemisphere. The far
        // hemisphere has its own test at the end.
        if (q0.Dot(q1) < 0) q1.Scale(-1.0f);
        // The first three rounds use exactly 0, 0.5 and 1, so both ends and the middle are always
        // in the table.
        float t = i < 3 ? (float)i / 2 : rng.Uniform(0, 1);
        JBQuaternion::Slerp(out, q0, q1, t);
        // Closer keys return the first one unblended, which a true slerp would not match, so they
        // get no row. The fmin keeps a dot product rounded to just above 1 from making acos return
        // NaN.
        if (std::acos(std::fmin(q0.Dot(q1), 1.0f)) >= 0.001f)
            table.Row("slerp", Cat(Cat(Cat(Vals(q0.e), Vals(q1.e)), {t}), Vals(out.e)));
    }

    // Half turns and near half turns reach the three trace-free branches.
    const float kHalfTurns[][3] = {{3.1415927f, 0, 0},  {0, 3.1415927f, 0}, {0, 0, 3.1415927f},         {3.0f, 0.1f, 0},
                                   {0.1f, 3.0f, -0.1f}, {0, -0.1f, 3.05f},  {1.5707964f, 1.5707964f, 0}};
    // A half turn has the trace -1, which makes W zero and useless as a divisor, so another
    // component must lead. The last entry, two quarter turns, is a turn of 120 degrees with a
    // trace of about 0.
    for (const auto& r : kHalfTurns) {
        JBMetaAffine3D<float> rot;
        rot.ScaleRotateTranslate(1, 1, 1, r[0], r[1], r[2], 0, 0, 0);
        JBMatrix3x3 m;
        for (int k = 0; k < 9; ++k) m.m[k] = rot.m[k];
        JBQuaternion fm;
        fm.FromMatrix3x3(m);
        table.Row("qfrommat", Cat(Vals(m.m), Vals(fm.e)));
    }

    // Guards against loops that quietly stop adding rows. The first loop alone gives 40 * 15 =
    // 600.
    ASSERT_GT(table.Rows(), 500u);
    table.Check("matrix_oracle.py");
}

// Slerp takes the shorter arc whichever sign the second key has, and its
// result has unit length: random pairs on both hemispheres against scipy,
// and the cases the long arc got plainly wrong.
TEST(JBQuaternion, SlerpTakesTheShortArcAndStaysUnit) {
    JBQuaternion q0, q360, q350, out;
    q0.FromEuler(0, 0, 0);
    q360.FromEuler(0, 360, 0);  // the identity as -1: the same rotation
    q350.FromEuler(0, 350, 0);
    for (float t : {0.25f, 0.5f, 1.0f}) {
        // The dot product of these keys is -1. Blending them without flipping one sign would
        // cancel 1 against -1 at the midpoint.
        JBQuaternion::Slerp(out, q0, q360, t);
        EXPECT_NEAR(std::fabs(out.W()), 1.0f, 1e-6) << "no turn, not a zero quaternion, at " << t;
        // Half of 350 is 175 degrees, whose cosine is negative, so the dot product is below zero
        // and the short way runs backwards: -5 degrees at time 0.5.
        JBQuaternion::Slerp(out, q0, q350, t);
        JBQuaternion want;
        want.FromEuler(0, -10 * t, 0);
        EXPECT_NEAR(std::fabs(out.Dot(want)), 1.0f, 1e-6) << "-10 degrees the short way, at " << t;
    }
    // Keys of other lengths give a unit result.
    JBQuaternion a, b;
    a.FromEuler(0, 0, 0);
    b.FromEuler(0, 90, 0);
    // The second key now has a squared length of 2.56, which must not show in the result.
    b.Scale(1.6f);
    JBQuaternion::Slerp(out, a, b, 0.5f);
    EXPECT_NEAR(out.Dot(out), 1.0f, 1e-6);

    JBTEST_REQUIRE_PYTHON("numpy scipy");
    Rng rng;
    JBOracleTable table;
    for (int i = 0; i < 60; ++i) {
        JBQuaternion p0 = rng.UnitQuat(), p1 = rng.UnitQuat();
        // Even rounds are forced to a negative dot product, while odd rounds keep whichever side
        // was drawn.
        if (i % 2 == 0 && p0.Dot(p1) > 0) p1.Scale(-1.0f);  // half of them on the far hemisphere
        float t = rng.Uniform(0, 1);
        JBQuaternion::Slerp(out, p0, p1, t);
        // The absolute value is needed because keys of opposite sign can be almost the same
        // rotation, and those also count as nearly equal.
        if (std::acos(std::fmin(std::fabs(p0.Dot(p1)), 1.0f)) < 0.001f) continue;
        // The second key is recorded with its sign as passed in, so the row also tests the choice
        // of arc.
        table.Row("slerp", Cat(Cat(Cat(Vals(p0.e), Vals(p1.e)), {t}), Vals(out.e)));
        EXPECT_NEAR(out.Dot(out), 1.0f, 1e-5);
    }
    table.Check("matrix_oracle.py");
}
