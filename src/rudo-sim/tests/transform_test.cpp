// Transforms without scripts: the local matrix against a double-precision
// oracle (numpy) over random trees, the worked examples, the attributes
// and the 2D serialization.
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "SimTestSupport.h"
#include "rudo-sim/RUDOTransform.h"
#include "testing/JBTestSupport.h"

namespace {

class TransformTest : public SimTest {
protected:
    void TearDown() override {
        for (RUDOTransform* t : transforms) t->Release();
        transforms.clear();
        SimTest::TearDown();
    }
    RUDOTransform* NewTransform() {
        RUDOTransform* t = new RUDOTransform;
        t->Retain();
        transforms.push_back(t);
        return t;
    }
    static JBMetaVec3D<float> Map(const JBMetaAffine3D<float>& m, float x, float y, float z) {
        JBMetaVec3D<float> p{x, y, z};
        m.Transform(p);
        return p;
    }
    std::vector<RUDOTransform*> transforms;
};

#define EXPECT_VEC_NEAR(v, ex, ey, ez, tol) \
    do {                                    \
        EXPECT_NEAR((v).x, ex, tol);        \
        EXPECT_NEAR((v).y, ey, tol);        \
        EXPECT_NEAR((v).z, ez, tol);        \
    } while (0)

}  // namespace

TEST_F(TransformTest, RandomTreesMatchTheDoublePrecisionComposition) {
    if (!jbtest::PythonHas("numpy")) GTEST_SKIP() << "python3-numpy is not installed";
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> any(-5.0f, 5.0f), angle(-400.0f, 400.0f), scale(0.25f, 3.0f),
        shear(-0.5f, 0.5f);
    const int count = 40;
    std::ostringstream input;
    input.precision(9);
    std::vector<int> parents;
    for (int i = 0; i < count; ++i) {
        RUDOTransform* t = NewTransform();
        // Every third node without a pivot, so both builds are covered.
        if (i % 3) t->SetPiv(any(rng), any(rng), any(rng));
        t->SetLoc(any(rng), any(rng), any(rng));
        t->SetRot(angle(rng), angle(rng), angle(rng));
        t->SetScl(scale(rng), scale(rng), scale(rng));
        for (float& h : t->mShear) h = shear(rng);
        int parent = i == 0 ? -1 : static_cast<int>(rng() % (i + 1)) - 1;  // -1 .. i-1
        parents.push_back(parent);
        if (parent >= 0) t->SetParent(transforms[parent]);
        input << parent;
        for (const JBMetaVec3D<float>& v : {t->mPiv, t->mLoc, t->mRot, t->mScale})
            input << " " << v.x << " " << v.y << " " << v.z;
        for (float h : t->mShear) input << " " << h;
        input << "\n";
        t->ScheduleUpdate();
    }
    // The printed values are what the oracle reads: take them back exactly.
    jbtest::TempDir dir;
    std::string path = dir.file("tree.txt");
    ASSERT_TRUE(jbtest::WriteFileText(path, input.str()));
    std::string out;
    ASSERT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/transform_oracle.py", {path}, &out), 0);

    mgr->Update();
    std::istringstream expected(out);
    for (int i = 0; i < count; ++i) {
        RUDOTransform* t = transforms[i];
        for (const JBMetaAffine3D<float>* m : {&t->GetLocalToWorldMtx(), &t->GetWorldToLocalMtx()}) {
            for (int e = 0; e < 12; ++e) {
                double want;
                ASSERT_TRUE(expected >> want);
                EXPECT_NEAR(m->m[e], want, 2e-3 * std::max(1.0, std::fabs(want)))
                    << "node " << i << " (parent " << parents[i] << ") element " << e;
            }
        }
    }
}

TEST_F(TransformTest, WorkedExamples) {
    RUDOTransform* t = NewTransform();
    JBMetaAffine3D<float> m;

    // A new transform builds the identity.
    t->BuildLocalToWorldMtx(m);
    for (int e = 0; e < 12; ++e) EXPECT_EQ(m.m[e], (e == 0 || e == 4 || e == 8) ? 1.0f : 0.0f);

    // The pivot lands on the location; rotation acts about it.
    t->SetPiv(1, 0, 0);
    t->SetLoc(5, 5, 0);
    t->SetRot(0, 0, 90);
    t->BuildLocalToWorldMtx(m);
    EXPECT_VEC_NEAR(Map(m, 1, 0, 0), 5, 5, 0, 1e-5);
    EXPECT_VEC_NEAR(Map(m, 0, 0, 0), 5, 4, 0, 1e-5);

    // The shear acts before the scale.
    t->Reset();
    t->mShear[0] = 0.5f;
    t->BuildLocalToWorldMtx(m);
    EXPECT_VEC_NEAR(Map(m, 2, 0, 0), 2, 1, 0, 1e-6);
    t->SetScl(2, 1, 1);
    t->BuildLocalToWorldMtx(m);
    EXPECT_VEC_NEAR(Map(m, 2, 0, 0), 4, 1, 0, 1e-6);

    // 370 is 10; -360 is taken as 360, the matrix of 0 up to rounding.
    JBMetaAffine3D<float> a, b;
    t->Reset();
    t->SetRot(0, 0, 370);
    t->BuildLocalToWorldMtx(a);
    t->SetRot(0, 0, 10);
    t->BuildLocalToWorldMtx(b);
    for (int e = 0; e < 12; ++e) EXPECT_NEAR(a.m[e], b.m[e], 1e-5);
    EXPECT_EQ(RUDOTransform::WrapDegrees(-360.0f), 360.0f);
    EXPECT_EQ(RUDOTransform::WrapDegrees(-10.0f), 350.0f);
    EXPECT_TRUE(std::isnan(RUDOTransform::WrapDegrees(NAN)));
    t->SetRot(0, 0, -360);
    t->BuildLocalToWorldMtx(a);
    EXPECT_NEAR(a.m[0], 1, 1e-5);
    EXPECT_NEAR(a.m[1], 0, 1e-5);

    // A zero scale has no inverse: the inverse is a copy of the matrix.
    t->Reset();
    t->SetLoc(3, 4, 0);
    t->SetScl(0, 0, 0);
    t->ScheduleUpdate();
    t->ProcessUpdate();
    for (int e = 0; e < 12; ++e) EXPECT_EQ(t->GetWorldToLocalMtx().m[e], t->GetLocalToWorldMtx().m[e]);
}

// The inverse is made at its first read and from then on kept by every
// update. Whenever it is read, and when only copied, it is the inverse of
// the matrix of now, bit for bit: before any update, at the first read
// after moves, after later moves; a copy alone keeps none.
TEST_F(TransformTest, TheInverseMadeAtItsFirstReadFollowsEveryLaterUpdate) {
    RUDOTransform* fresh = NewTransform();
    for (int e = 0; e < 12; ++e) EXPECT_EQ(fresh->GetWorldToLocalMtx().m[e], (e == 0 || e == 4 || e == 8) ? 1.0f : 0.0f);

    RUDOTransform* t = NewTransform();
    struct Step {
        const char* what;
        float x, y, degrees, scale;
        bool read;
    };
    const Step steps[] = {
        {"moved, only copied", 3, 4, 30, 2, false},
        {"moved again, only copied", 5, -1, 45, 3, false},
        {"the first read", 3, 4, 30, 2, true},
        {"moved after the first read", -7, 1, 120, 0.5f, true},
        {"moved again", 2, 2, 0, 1, true},
        {"moved, only copied while kept", 9, 8, 200, 4, false},
    };
    bool kept = false;
    for (const Step& step : steps) {
        t->SetLoc(step.x, step.y, 0);
        t->SetRot(0, 0, step.degrees);
        t->SetScl(step.scale, step.scale, 1);
        t->ScheduleUpdate();
        t->ProcessUpdate();
        JBMetaAffine3D<float> want, copy;
        JBMetaAffine3D<float>::Inverse(want, t->GetLocalToWorldMtx());
        t->CopyWorldToLocalMtx(copy);
        for (int e = 0; e < 12; ++e) EXPECT_EQ(copy.m[e], want.m[e]) << step.what << ", element " << e;
        if (step.read) {
            for (int e = 0; e < 12; ++e)
                EXPECT_EQ(t->GetWorldToLocalMtx().m[e], want.m[e]) << step.what << ", element " << e;
            kept = true;
        }
        EXPECT_EQ(t->KeepsWorldToLocalMtx(), kept) << step.what;
    }
}

// A node keeps the cosine and sine of its angles between builds: each build
// must still give, bit for bit, the matrix built straight from the engine's
// sine and cosine, whatever the angles were before (signed zeros and NaN
// included, since they differ from their neighbours only in their bits).
TEST_F(TransformTest, KeptAnglesNeverServeAStaleMatrix) {
    const float nan = std::nanf("");
    const float steps[][3] = {{0, 0, 0},      {30, 45, 60},  {30, 45, 61}, {-0.0f, -0.0f, -0.0f}, {0, 0, 0},
                              {nan, 10, nan}, {720, -90, 359.5f}, {30, 45, 60}, {30, 45, 60},    {0, 90, 180}};
    RUDOTransform* t = NewTransform();
    t->SetScl(1.5f, 0.5f, 2);
    t->SetLoc(1, 2, 3);
    for (const auto& r : steps) {
        t->SetRot(r[0], r[1], r[2]);
        JBMetaAffine3D<float> kept, direct;
        t->BuildLocalToWorldMtx(kept);
        const float k = 0.017453292f;
        direct.ScaleRotateTranslate(1.5f, 0.5f, 2, RUDOTransform::WrapDegrees(r[0]) * k,
                                    RUDOTransform::WrapDegrees(r[1]) * k, RUDOTransform::WrapDegrees(r[2]) * k, 1, 2,
                                    3);
        JBMetaAffine3D<float> shear;
        shear.Ident();
        JBMetaAffine3D<float>::Multiply(direct, shear, direct);
        EXPECT_EQ(0, std::memcmp(kept.m, direct.m, sizeof kept.m))
            << "angles " << r[0] << ", " << r[1] << ", " << r[2];
    }
}

TEST_F(TransformTest, WorldAttributesAreReadOnlyAndReadTheMatrix) {
    RUDOTransform* t = NewTransform();
    t->SetRot(0, 0, 30);
    t->SetLoc(1, 2, 3);
    t->SetScl(2, 3, 4);
    t->ScheduleUpdate();
    mgr->Update();
    auto get = [&](uint32_t index) {
        RUDOAttribute attr;
        attr.Clear();
        EXPECT_TRUE(t->ApplyAttrOp(RUDOTransformBase::Attr(index), attr, RUDOAttribute::GET));
        EXPECT_EQ(attr.mFlags, RUDOAttribute::ATTR_READ);
        return attr;
    };
    EXPECT_FLOAT_EQ(get(RUDOTransformBase::ATTR_WORLD_X_LOC).FloatAt(0), 1);
    EXPECT_FLOAT_EQ(get(RUDOTransformBase::ATTR_WORLD_Z_LOC).FloatAt(0), 3);
    // atan2(m0, m1): a turn of 30 reads 60.
    EXPECT_NEAR(get(RUDOTransformBase::ATTR_WORLD_Z_ROT).FloatAt(0), 60, 1e-4);
    EXPECT_NEAR(get(RUDOTransformBase::ATTR_WORLD_Y_SCL).FloatAt(0), 3, 1e-5);
    RUDOAttribute trait = get(RUDOTransformBase::TRANSFORM_TRAIT);
    EXPECT_EQ(trait.mKind, RUDOAttribute::KIND_AFFINE);
    EXPECT_EQ(trait.FloatAt(9), 1);

    // Writes are taken and change nothing; link-only and unknown indices are not answered.
    RUDOAttribute attr;
    attr.Clear();
    attr.SetFloat(99);
    EXPECT_TRUE(t->ApplyAttrOp(RUDOTransformBase::Attr(RUDOTransformBase::ATTR_WORLD_X_LOC), attr, RUDOAttribute::SET));
    EXPECT_FLOAT_EQ(get(RUDOTransformBase::ATTR_WORLD_X_LOC).FloatAt(0), 1);
    for (uint32_t index : {8u, 9u, 10u, 11u}) {
        attr.Clear();
        EXPECT_FALSE(t->ApplyAttrOp(RUDOTransformBase::Attr(index), attr, RUDOAttribute::CHECK)) << index;
    }
    EXPECT_EQ(RUDOAttribute::GetIndex(RUDOTransform::Attr(RUDOTransform::ATTR_X_ROT)), 6u);
    EXPECT_EQ(RUDOAttribute::GetIndex(RUDOTransform::Attr(RUDOTransform::ATTR_X_SCL)), 9u);
}

TEST_F(TransformTest, TranslateAndQuaternionAttributes) {
    RUDOTransform* t = NewTransform();
    t->SetLoc(1, 2, 3);
    RUDOAttribute attr;
    attr.Clear();
    t->ApplyAttrOp(RUDOTransform::Attr(RUDOTransform::ATTR_TRANSLATE), attr, RUDOAttribute::GET);
    EXPECT_EQ(attr.mKind, RUDOAttribute::KIND_VEC3);
    EXPECT_EQ(attr.FloatAt(2), 3);
    JBMetaAffine3D<float> a;
    a.Translate(7, 8, 9);
    attr.Clear();
    attr.SetAffine3D(a);
    t->ApplyAttrOp(RUDOTransform::Attr(RUDOTransform::ATTR_TRANSLATE), attr, RUDOAttribute::SET);
    EXPECT_VEC_NEAR(t->mLoc, 7, 8, 9, 0);

    // A turn of 30 about z, in the quaternion's own Euler order, is rotation (0, 30, 0).
    const uint32_t quat = RUDOTransform::Attr(RUDOTransform::ATTR_ROTATE_QUAT);
    JBQuaternion q;
    q.Set(std::cos(15.0f * 3.14159265f / 180), 0, 0, std::sin(15.0f * 3.14159265f / 180));
    attr.Clear();
    attr.SetQuaternion(q);
    t->ApplyAttrOp(quat, attr, RUDOAttribute::SET);
    EXPECT_VEC_NEAR(t->mRot, 0, 30, 0, 1e-3);
    EXPECT_EQ(attr.mFlags, RUDOAttribute::ATTR_WRITE);

    // GET writes the quaternion of the angles and leaves them alone.
    attr.Clear();
    t->ApplyAttrOp(quat, attr, RUDOAttribute::GET);
    EXPECT_EQ(attr.mKind, RUDOAttribute::KIND_QUATERNION);
    EXPECT_EQ(attr.mFlags, RUDOAttribute::ATTR_READ_WRITE);
    EXPECT_NEAR(attr.FloatAt(0), q.W(), 1e-5);
    EXPECT_NEAR(attr.FloatAt(3), q.Z(), 1e-5);
    EXPECT_VEC_NEAR(t->mRot, 0, 30, 0, 1e-3);

    // A float holds no rotation: SET takes the angles to 0.
    attr.Clear();
    attr.SetFloat(5);
    t->ApplyAttrOp(quat, attr, RUDOAttribute::SET);
    EXPECT_VEC_NEAR(t->mRot, 0, 0, 0, 1e-6);
}

TEST_F(TransformTest, ParentLinksWholeMatrixOrLocationOnly) {
    RUDOTransform* parent = NewTransform();
    RUDOTransform* child = NewTransform();
    parent->SetLoc(10, 0, 0);
    parent->SetRot(0, 0, 90);
    child->SetLoc(1, 0, 0);
    child->SetRot(0, 0, 45);
    parent->ScheduleUpdate();
    child->ScheduleUpdate();

    // Location only: the child's point goes through the parent, its axes stay its own.
    child->SetAttrLink(RUDOTransformBase::AttrInheritLoc(), parent, RUDOTransformBase::AttrTransformTrait());
    mgr->Update();
    EXPECT_VEC_NEAR(child->GetWorldLoc(), 10, 1, 0, 1e-5);
    EXPECT_NEAR(child->GetLocalToWorldMtx().m[0], std::cos(3.14159265f / 4), 1e-5);
    EXPECT_EQ(child->GetParent(), parent);

    // INHERIT_TRANSFORM wins over INHERIT_LOC.
    child->SetParent(parent);
    mgr->Update();
    EXPECT_VEC_NEAR(child->GetWorldLoc(), 10, 1, 0, 1e-5);
    EXPECT_NEAR(child->GetLocalToWorldMtx().m[0], std::cos(3.14159265f * 3 / 4), 1e-5);

    // A parent change reaches the child through the link.
    parent->SetLoc(20, 0, 0);
    parent->ScheduleUpdate();
    child->ProcessUpdate();
    EXPECT_VEC_NEAR(child->GetWorldLoc(), 20, 1, 0, 1e-5);

    // No parent: the child is its local matrix again.
    child->ClearAttrLink(RUDOTransformBase::AttrInheritLoc());
    child->SetParent(nullptr);
    mgr->Update();
    EXPECT_VEC_NEAR(child->GetWorldLoc(), 1, 0, 0, 1e-6);
    EXPECT_EQ(child->GetParent(), nullptr);
}

TEST_F(TransformTest, BillboardMatrixKeepsThePivotInPlace) {
    RUDOTransform* t = NewTransform();
    t->SetPiv(1, 2, 0);
    t->SetLoc(5, 6, 7);
    t->SetRot(0, 0, 30);
    t->SetScl(2, 2, 2);
    t->ScheduleUpdate();
    t->ProcessUpdate();
    JBMetaAffine3D<float> billboard, out;
    billboard.RotateY(0.5f);
    t->GetBillboardMtx(out, billboard);
    // The pivot maps to its world position; the axes are L's, then B's.
    EXPECT_VEC_NEAR(Map(out, 1, 2, 0), 5, 6, 7, 1e-4);
    JBMetaAffine3D<float> axes = t->GetLocalToWorldMtx();
    axes.m[9] = axes.m[10] = axes.m[11] = 0;
    JBMetaAffine3D<float> expected;
    JBMetaAffine3D<float>::Multiply(expected, axes, billboard);
    for (int e = 0; e < 9; ++e) EXPECT_NEAR(out.m[e], expected.m[e], 1e-5);
}
