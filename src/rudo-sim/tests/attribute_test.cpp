// Attribute ids, operand readers and the per-type apply routines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

#include "rudo-sim/RUDOAttribute.h"
#include "testing/JBTestSupport.h"

namespace {

using Setter = std::function<void(RUDOAttribute&)>;

// Clearing first gives the operand a defined kind before a setter runs. A null setter leaves it
// cleared, which the tests use as a case of its own.
RUDOAttribute Operand(const Setter& set) {
    RUDOAttribute a;
    a.Clear();
    if (set) set(a);
    return a;
}

// The builders return closures instead of finished operands, so the case table can store them and
// each run starts from a fresh operand. Values are captured by copy because the arguments are gone
// by the time the closure runs.
Setter Float(float v) {
    return [v](RUDOAttribute& a) { a.SetFloat(v); };
}
Setter Int(int32_t v) {
    return [v](RUDOAttribute& a) { a.SetInt(v); };
}
Setter Color(float r, float g, float b, float al) {
    return [=](RUDOAttribute& a) {
        JBColorVec c;
        c.Set(r, g, b, al);
        a.SetColor(c);
    };
}
// Takes w first, as JBQuaternion::Set does; callers holding x, y, z, w must reorder.
Setter Quat(float w, float x, float y, float z) {
    return [=](RUDOAttribute& a) {
        JBQuaternion q;
        q.Set(w, x, y, z);
        a.SetQuaternion(q);
    };
}
Setter Vec(float x, float y, float z) {
    return [=](RUDOAttribute& a) {
        JBMetaVec3D<float> v;
        v.Init(x, y, z);
        a.SetVec3D(v);
    };
}
// An affine whose translation is (x, y, z).
Setter AffineAt(float x, float y, float z) {
    return [=](RUDOAttribute& a) {
        JBMetaAffine3D<float> m;
        m.Ident();
        // The nine rotation elements come first, so the translation sits at 9 to 11.
        m.m[9] = x;
        m.m[10] = y;
        m.m[11] = z;
        a.SetAffine3D(m);
    };
}
Setter Matrix4At(float x, float y, float z) {
    return [=](RUDOAttribute& a) {
        JBMatrix4x4 m;
        // All sixteen elements are written, as nothing here relies on the matrix starting out
        // zeroed. The ones go on the diagonal, and the translation fills the first three elements
        // of the last column, 12 to 14.
        for (float& e : m.m) e = 0;
        m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1;
        m.m[12] = x;
        m.m[13] = y;
        m.m[14] = z;
        a.SetMatrix4x4(m);
    };
}

// The order matters: the values index the names below and the table of expected kinds in
// RoutineByKindByOperation.
enum Routine { FLOAT, INT, QUAT, VEC3 };
const char* RoutineName(Routine r) {
    static const char* names[] = {"float", "int", "quaternion", "vec3"};
    return names[r];
}

// One row of the table: a routine, an operand built by `set`, an operation, and the result.
// `expect` has one entry for FLOAT and INT, four for QUAT in the order w, x, y, z, and three for
// VEC3.
struct ApplyCase {
    Routine routine;
    const char* operand;
    Setter set;
    uint32_t op;
    std::vector<float> expect;  // the new field value's components
};

// Field values every case starts from.
const float kFloatField = 2.0f;
const int32_t kIntField = 10;
// Built by a lambda called on the spot, since the value is set through a method and the constant
// cannot change afterwards.
const JBQuaternion kQuatField = [] {
    JBQuaternion q;
    q.Set(1, 0, 0, 0);
    return q;
}();
const JBMetaVec3D<float> kVecField = [] {
    JBMetaVec3D<float> v;
    v.Init(1, 2, 3);
    return v;
}();

// Applies the operation to the routine's fixed starting field and flattens the result to floats,
// so that one comparison loop serves the four types. The operand is passed by reference because
// the caller inspects its kind and flags afterwards.
std::vector<float> RunCase(const ApplyCase& c, RUDOAttribute& a, uint32_t flags) {
    switch (c.routine) {
        case FLOAT: return {RUDOAttribute::ApplyFloat(a, kFloatField, c.op, flags)};
        // A float cannot hold every int32: 2147483647 becomes 2147483648. The expected value is
        // rounded the same way, so the comparison still matches.
        case INT: return {static_cast<float>(RUDOAttribute::ApplyInt(a, kIntField, c.op, flags))};
        case QUAT: {
            JBQuaternion q = RUDOAttribute::ApplyQuaternion(a, kQuatField, c.op, flags);
            return {q.W(), q.X(), q.Y(), q.Z()};
        }
        case VEC3: {
            JBMetaVec3D<float> v = RUDOAttribute::ApplyVec3D(a, kVecField, c.op, flags);
            return {v.x, v.y, v.z};
        }
    }
    // An empty result fails the caller's size check instead of passing unnoticed.
    return {};
}

// Used for trace messages only; the unknown operation 9 in the table shows as "other".
const char* OpName(uint32_t op) {
    switch (op) {
        case RUDOAttribute::ADD: return "ADD";
        case RUDOAttribute::CHECK: return "CHECK";
        case RUDOAttribute::GET: return "GET";
        case RUDOAttribute::SET: return "SET";
        default: return "other";
    }
}

}  // namespace

TEST(AttributeIds, PackingAndComparisonIgnoreTheFlagBits) {
    // 0x4005 has bit 14 set. Shifted up by 16 it would land on bit 30, one of the two flag bits,
    // so Pack must drop it: 0x4005 becomes 5 and the id is 0x00050003.
    uint32_t id = RUDOAttribute::Pack(0x4005, 3);  // the type id is masked to 14 bits
    EXPECT_EQ(id, (0x0005u << 16) | 3u);
    EXPECT_EQ(RUDOAttribute::GetClassPart(id | 0xC0000000u), 5u);
    EXPECT_EQ(RUDOAttribute::GetIndex(id | 0xC0000000u), 3u);
    EXPECT_TRUE(RUDOAttribute::IsSameAttr(id, id | 0x40000000u));
    // Different flags on both sides, so the comparison has to mask each id, not just one.
    EXPECT_TRUE(RUDOAttribute::IsSameAttr(id | 0x80000000u, id | 0x40000000u));
    EXPECT_FALSE(RUDOAttribute::IsSameAttr(id, RUDOAttribute::Pack(6, 3)));
    EXPECT_TRUE(RUDOAttribute::IsOwnedBy(id | 0xC0000000u, 5));
    EXPECT_FALSE(RUDOAttribute::IsOwnedBy(id, 6));
}

TEST(AttributeApply, RoutineByKindByOperation) {
    const uint32_t ADD = RUDOAttribute::ADD, GET = RUDOAttribute::GET, SET = RUDOAttribute::SET,
                   CHECK = RUDOAttribute::CHECK;
    // Operands of an unsuitable kind, and the unknown operation 9, must leave the field as it was.
    // Floats are cut toward zero before an integer add: -3.7 becomes -3 and 10 gives 7, where
    // adding first would give 6.3 and then 6. A float too large for an integer stops at the
    // maximum. The colour's packed bits 0xFF0000FF read as the signed value -16776961. Quaternions
    // add by component without normalising, so (1, 0, 0, 0) plus four halves has w 1.5.
    const ApplyCase cases[] = {
        // float field 2
        {FLOAT, "float 3.5", Float(3.5f), SET, {3.5f}},
        {FLOAT, "float 3.5", Float(3.5f), ADD, {5.5f}},
        {FLOAT, "int 4", Int(4), SET, {4.0f}},
        {FLOAT, "int 4", Int(4), ADD, {6.0f}},
        {FLOAT, "cleared", nullptr, SET, {2.0f}},
        {FLOAT, "cleared", nullptr, ADD, {2.0f}},
        {FLOAT, "quaternion", Quat(1, 0, 0, 0), SET, {2.0f}},
        {FLOAT, "float 3.5", Float(3.5f), GET, {2.0f}},
        {FLOAT, "float 3.5", Float(3.5f), CHECK, {2.0f}},
        {FLOAT, "float 3.5", Float(3.5f), 9, {2.0f}},
        // integer field 10
        {INT, "colour (1,0,0,1)", Color(1, 0, 0, 1), SET, {static_cast<float>(static_cast<int32_t>(0xFF0000FFu))}},
        {INT, "float -3.7", Float(-3.7f), SET, {-3.0f}},
        {INT, "float -3.7", Float(-3.7f), ADD, {7.0f}},
        {INT, "float 1e20", Float(1e20f), SET, {2147483647.0f}},
        {INT, "int 5", Int(5), ADD, {15.0f}},
        {INT, "affine", AffineAt(1, 2, 3), SET, {10.0f}},
        {INT, "affine", AffineAt(1, 2, 3), ADD, {10.0f}},
        {INT, "int 5", Int(5), GET, {10.0f}},
        // quaternion field (1,0,0,0)
        {QUAT, "quaternion", Quat(0.5f, 0.5f, 0.5f, 0.5f), SET, {0.5f, 0.5f, 0.5f, 0.5f}},
        {QUAT, "quaternion", Quat(0.5f, 0.5f, 0.5f, 0.5f), ADD, {1.5f, 0.5f, 0.5f, 0.5f}},
        {QUAT, "identity affine", AffineAt(4, 5, 6), SET, {1, 0, 0, 0}},
        {QUAT, "float", Float(1), SET, {1, 0, 0, 0}},
        {QUAT, "float", Float(1), ADD, {1, 0, 0, 0}},
        {QUAT, "quaternion", Quat(0.5f, 0.5f, 0.5f, 0.5f), GET, {1, 0, 0, 0}},
        // vector field (1,2,3)
        {VEC3, "vector", Vec(4, 5, 6), SET, {4, 5, 6}},
        {VEC3, "vector", Vec(4, 5, 6), ADD, {5, 7, 9}},
        {VEC3, "affine (translation)", AffineAt(7, 8, 9), SET, {7, 8, 9}},
        {VEC3, "4x4 (translation)", Matrix4At(-1, -2, -3), ADD, {0, 0, 0}},
        {VEC3, "float", Float(1), SET, {1, 2, 3}},
        {VEC3, "quaternion", Quat(1, 0, 0, 0), ADD, {1, 2, 3}},
        {VEC3, "vector", Vec(4, 5, 6), GET, {1, 2, 3}},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(std::string(RoutineName(c.routine)) + " with " + c.operand + ", " + OpName(c.op));
        RUDOAttribute a = Operand(c.set);
        // Taken before the call, since GET may replace the kind.
        uint32_t kindBefore = a.mKind;
        std::vector<float> got = RunCase(c, a, 0x40000000u);
        // Fatal on a mismatch, because the loop below indexes both vectors by the same count.
        ASSERT_EQ(got.size(), c.expect.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.expect[i]) << "component " << i;
        EXPECT_EQ(a.mFlags, 0x40000000u) << "flags are stored whatever the operation";
        if (c.op == GET) {
            // Listed in the order of Routine, which is the index.
            const uint32_t kinds[] = {RUDOAttribute::KIND_FLOAT, RUDOAttribute::KIND_INT,
                                      RUDOAttribute::KIND_QUATERNION, RUDOAttribute::KIND_VEC3};
            EXPECT_EQ(a.mKind, kinds[c.routine]);
            if (c.routine == FLOAT) {
                EXPECT_EQ(a.FloatAt(0), kFloatField);
            }
            if (c.routine == INT) {
                EXPECT_EQ(a.IntValue(), kIntField);
            }
        } else {
            EXPECT_EQ(a.mKind, kindBefore) << "only GET writes the operand's value";
        }
    }
}

TEST(AttributeReaders, ConvertOrAnswerTheDefault) {
    JBMetaVec3D<float> def;
    // Values that the operands do not contain, so a default answer cannot be mistaken for a
    // conversion.
    def.Init(-1, -1, -1);
    JBMetaVec3D<float> v = Operand(AffineAt(1, 2, 3)).GetVec3D(def);
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.z, 3);
    v = Operand(Float(5)).GetVec3D(def);
    EXPECT_EQ(v.x, -1);

    JBMetaAffine3D<float> adef;
    adef.Ident();
    // Marks the default: a result with 42 here was not converted from the operand.
    adef.m[9] = 42;
    JBMetaAffine3D<float> a = Operand(Matrix4At(4, 5, 6)).GetAffine3D(adef);
    EXPECT_EQ(a.m[0], 1);
    EXPECT_EQ(a.m[4], 1);
    EXPECT_EQ(a.m[9], 4);
    EXPECT_EQ(a.m[11], 6);
    a = Operand(Float(1)).GetAffine3D(adef);
    EXPECT_EQ(a.m[9], 42);
    RUDOAttribute m3;
    m3.Clear();
    JBMatrix3x3 ident;
    ident.Ident();
    m3.SetMatrix3x3(ident);
    // Zero instead of the default's 42 shows that the 3x3 was converted and its translation filled
    // in.
    a = m3.GetAffine3D(adef);
    EXPECT_EQ(a.m[9], 0) << "a 3x3 has no translation";

    EXPECT_EQ(Operand(nullptr).GetFloat(9), 9) << "a cleared operand reads as a colour";
    EXPECT_EQ(Operand(Int(-4)).GetFloat(0), -4);
    // The kind decides about the default, not the value: a NaN is still a float, so the answer is
    // 0 and not 3. Casting a NaN to an integer is undefined in C++, so the reader has to deal with
    // it first.
    EXPECT_EQ(Operand(Float(NAN)).GetInt(3), 0);
}

// Quaternion operands against scipy on random rotations: the matrix kinds
// read as the rotation's quaternion, and a quaternion reads as its matrix.
TEST(AttributeReaders, QuaternionKindsAgreeWithScipy) {
    JBTEST_REQUIRE_PYTHON("scipy");
    std::string out;
    // Prints thirteen numbers per rotation: the quaternion as x, y, z, w, then the matrix row by
    // row. The fixed seed repeats the same rotations on each run, and nine significant digits are
    // enough to restore a float exactly.
    ASSERT_EQ(jbtest::RunPythonCode("from scipy.spatial.transform import Rotation as R\n"
                                    "r = R.random(64, random_state=11)\n"
                                    "for q, m in zip(r.as_quat(), r.as_matrix()):\n"
                                    "    print(' '.join('%.9g' % v for v in list(q) + list(m.flatten())))\n",
                                    {}, &out),
              0);
    std::istringstream lines(out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        double qx, qy, qz, qw, rows[9];
        in >> qx >> qy >> qz >> qw;
        for (double& e : rows) in >> e;
        // Fails if any of the thirteen numbers was missing or unreadable.
        ASSERT_TRUE(in) << line;
        ++count;
        SCOPED_TRACE("rotation " + std::to_string(count));

        // Column-major layouts: element (r, c) at c*3+r (3x3, affine) or c*4+r (4x4).
        RUDOAttribute affine, m3, m4;
        JBMetaAffine3D<float> af;
        JBMatrix3x3 mm3;
        JBMatrix4x4 mm4;
        // The loop below fills only the upper 3x3 block, so the remaining elements are set here.
        for (float& e : mm4.m) e = 0;
        mm4.m[15] = 1;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // Turns rows into columns: the element at row 0, column 1 is rows[1] and goes to
                // index 3 of the 3x3 and the affine, and to index 4 of the 4x4.
                float e = static_cast<float>(rows[r * 3 + c]);
                af.m[c * 3 + r] = e;
                mm3.m[c * 3 + r] = e;
                mm4.m[c * 4 + r] = e;
            }
        }
        // Translations that are not zero show that reading the rotation ignores them.
        af.m[9] = 3;
        af.m[10] = -2;
        af.m[11] = 1;
        mm4.m[12] = 5;
        affine.Clear();
        affine.SetAffine3D(af);
        m3.Clear();
        m3.SetMatrix3x3(mm3);
        m4.Clear();
        m4.SetMatrix4x4(mm4);
        JBQuaternion def;
        // All zeros is no rotation, so a reader that fell back to this default would fail the
        // comparisons below.
        def.Set(0, 0, 0, 0);
        for (RUDOAttribute* op : {&affine, &m3, &m4}) {
            JBQuaternion q = op->GetQuaternion(def);
            // q and -q are the same rotation, and either may come out of a matrix. A negative dot
            // product means the opposite sign was chosen, so the result is flipped before
            // comparing.
            double sign = (q.W() * qw + q.X() * qx + q.Y() * qy + q.Z() * qz) < 0 ? -1 : 1;
            EXPECT_NEAR(sign * q.W(), qw, 1e-5);
            EXPECT_NEAR(sign * q.X(), qx, 1e-5);
            EXPECT_NEAR(sign * q.Y(), qy, 1e-5);
            EXPECT_NEAR(sign * q.Z(), qz, 1e-5);
        }

        RUDOAttribute quat = Operand(Quat(float(qw), float(qx), float(qy), float(qz)));
        // The default `af` already holds this same rotation, so the elements alone cannot tell a
        // conversion from the default. The check on m[9] can: a conversion gives 0, the default 3.
        JBMetaAffine3D<float> fromQ = quat.GetAffine3D(af);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(fromQ.m[c * 3 + r], rows[r * 3 + c], 1e-5) << r << "," << c;
        EXPECT_EQ(fromQ.m[9], 0.0f);

        // A quaternion attribute set from a matrix takes its rotation.
        RUDOAttribute set = m4;
        JBQuaternion field;
        field.Ident();
        // Starts from an identity field and sets both flag bits, which must not affect the value
        // stored.
        JBQuaternion stored = RUDOAttribute::ApplyQuaternion(set, field, RUDOAttribute::SET, 0xC0000000u);
        // Compared by magnitude, since the sign of the whole quaternion is free.
        EXPECT_NEAR(std::fabs(stored.W()), std::fabs(qw), 1e-5);
    }
    // Without this the test would pass when the script printed nothing, as the loop would never
    // run.
    EXPECT_EQ(count, 64);
}
