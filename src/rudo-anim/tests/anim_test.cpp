// Animations: absolute and relative links through steps, applying at equal
// times, link bookkeeping, and links of every curve kind.
#include "AnimTestSupport.h"
#include "rudo-anim/RUDOAnim.h"
#include "rudo-anim/RUDOAnimCurveBone.h"
#include "rudo-anim/RUDOAnimCurveQuat.h"
#include "rudo-anim/RUDOAnimCurveVec.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOTransform.h"

// The test node has no rows of its own.
RUDO_LUA_FACE(AnimTestNode) {}

namespace {

// These are set when the program's statics are initialised, before a test creates its context, so
// Attr has to work without one.
const uint32_t F = AnimTestNode::Attr(AnimTestNode::ATTR_F);
const uint32_t G = AnimTestNode::Attr(AnimTestNode::ATTR_G);

// The ramp climbs 5 per time unit, so each step of 0.5 is worth 2.5: F takes the curve's value,
// while G gains the change on top of its starting 100.
TEST_F(AnimTest, AbsoluteAndRelativeLinksFollowTheSteps) {
    Owned<RUDOAnimCurve> ramp;
    Fill(*ramp, {K(0, 0), K(2, 10)});
    Owned<AnimTestNode> node;
    node->g = 100;
    Owned<RUDOAnim> anim;
    anim->ReserveLinks(2);
    anim->SetLink(0, ramp.p, node.p, F, false);
    anim->SetLink(1, ramp.p, node.p, G, true);
    EXPECT_EQ(anim->mLength, 2.0f);
    EXPECT_EQ(anim->mEndTime, 2.0f) << "the span ends at the length";

    anim->OnUpdate(0.5);
    EXPECT_NEAR(node->f, 2.5f, 1e-6f);
    EXPECT_NEAR(node->g, 102.5f, 1e-5f);
    EXPECT_EQ(node->mState, RUDONode::STATE_SCHEDULED);
    mgr->Update();
    // Both links wrote to this node during the step, yet one manager update calls its Update once.
    EXPECT_EQ(node->updates, 1);
    anim->OnUpdate(0.5);
    EXPECT_NEAR(node->f, 5.0f, 1e-6f);
    EXPECT_NEAR(node->g, 105.0f, 1e-5f) << "relative links add the change since the last step";
}

TEST_F(AnimTest, ApplyAtEqualTimesWritesOnlyAbsoluteLinksButSchedulesAll) {
    Owned<RUDOAnimCurve> ramp;
    Fill(*ramp, {K(0, 0), K(2, 10)});
    Owned<AnimTestNode> a, b;
    b->g = 7;
    Owned<RUDOAnim> anim;
    anim->ReserveLinks(2);
    anim->SetLink(0, ramp.p, a.p, F, false);
    anim->SetLink(1, ramp.p, b.p, G, true);
    // Between equal times a relative link has no change to add, so G keeps its 7, but its node is
    // scheduled all the same.
    anim->Apply(1.0f, 1.0f);
    EXPECT_EQ(a->f, 5.0f);
    EXPECT_EQ(b->g, 7.0f);
    EXPECT_EQ(a->mState, RUDONode::STATE_SCHEDULED);
    EXPECT_EQ(b->mState, RUDONode::STATE_SCHEDULED);
    // Between two times the relative link adds its change.
    anim->Apply(0.0f, 2.0f);
    // From time 0 to 2 the ramp changes by 10: F is set to 10 and G goes from 7 to 17.
    EXPECT_EQ(a->f, 10.0f);
    EXPECT_EQ(b->g, 17.0f);
}

// A single key gives the same value at every time, and an empty curve gives its default
// throughout, so the change between two steps is 0 for both.
TEST_F(AnimTest, OneKeyRelativeLinkAddsNothing) {
    Owned<RUDOAnimCurve> one;
    Fill(*one, {K(0, 3)});
    Owned<RUDOAnimCurve> empty;
    Owned<AnimTestNode> node;
    node->f = 4;
    node->g = 6;
    Owned<RUDOAnim> anim;
    anim->ReserveLinks(2);
    anim->SetLink(0, one.p, node.p, F, true);
    anim->SetLink(1, empty.p, node.p, G, true);
    // A lone key at time 0 and an empty curve give no length to run over, so the span is set by
    // hand; three steps of 0.25 stay inside it.
    anim->SetSpan(1.0f);
    for (int i = 0; i < 3; ++i) anim->OnUpdate(0.25);
    EXPECT_EQ(node->f, 4.0f);
    EXPECT_EQ(node->g, 6.0f);
    // An absolute link on a curve without keys writes the default.
    anim->SetLink(1, empty.p, node.p, G, false);
    anim->Apply(0.5f);
    EXPECT_EQ(node->g, 0.0f);
}

TEST_F(AnimTest, LinkBookkeeping) {
    Owned<RUDOAnimCurve> shortCurve, longCurve;
    Fill(*shortCurve, {K(0, 1), K(1, 1)});
    Fill(*longCurve, {K(0, 2), K(3, 2)});
    Owned<AnimTestNode> node;
    Owned<RUDOAnim> anim;
    anim->ReserveLinks(3);
    // Not set: a bad index, no target, an attribute the target lacks.
    anim->SetLink(3, longCurve.p, node.p, F, false);
    anim->SetLink(0, longCurve.p, nullptr, F, false);
    // Index 9 is not one of the node's attributes, so its ApplyAttrOp returns false and the link
    // stays unset.
    anim->SetLink(0, longCurve.p, node.p, AnimTestNode::Attr(9), false);
    EXPECT_EQ(anim->mLength, 0.0f);
    EXPECT_EQ(anim->mLinks[0].mTarget, nullptr);
    EXPECT_EQ(anim->mEndTime, 1.0f) << "the timer's own span is untouched";

    // Two links on one attribute: applied in index order, the later SET wins.
    anim->SetLink(0, longCurve.p, node.p, F, false);
    // The long curve is 2 throughout and the short one 1, so the value of F tells which link wrote
    // last.
    anim->SetLink(1, shortCurve.p, node.p, F, false);
    EXPECT_EQ(anim->mLength, 3.0f) << "the largest length seen";
    anim->Apply(0.5f);
    EXPECT_EQ(node->f, 1.0f);
    // A link without a curve keeps the length and is skipped.
    anim->SetLink(2, nullptr, node.p, G, false);
    node->g = 8;
    anim->Apply(0.5f);
    EXPECT_EQ(node->g, 8.0f);

    // Shrinking to two links empties the ones that would still fit as well, so slot 0 loses its
    // curve. The length and end time stay at 3, so they are not worked out again from the links
    // that remain.
    anim->ReserveLinks(2);
    EXPECT_EQ(anim->mLinks.Size(), 2u);
    EXPECT_EQ(anim->mLinks[0].mCurve, nullptr);
    EXPECT_EQ(anim->mLength, 3.0f);
    EXPECT_EQ(anim->mEndTime, 3.0f);
}

TEST_F(AnimTest, LinksOfEveryCurveKind) {
    // Each curve sets a sample only for its second key, so the first supplies the default: zero
    // for the vector, identity for the quaternion and the bone.
    Owned<RUDOAnimCurveVec> vec;
    vec->ReserveKeys(2);
    vec->SetKey(0, 0, JBInterpolate::LINEAR, 1);
    vec->SetKey(1, 1, JBInterpolate::LINEAR, 1);
    vec->SetSample(1, {2, 4, 6});
    Owned<RUDOAnimCurveQuat> quat;
    quat->ReserveKeys(2);
    quat->SetKey(0, 0, JBInterpolate::LINEAR, 1);
    quat->SetKey(1, 1, JBInterpolate::LINEAR, 1);
    JBQuaternion turned;
    turned.SetEuler(0, 0, 90);
    quat->SetSample(1, turned);
    Owned<RUDOAnimCurveBone> bone;
    bone->ReserveKeys(2);
    bone->SetKey(0, 0, JBInterpolate::LINEAR, 1);
    bone->SetKey(1, 1, JBInterpolate::LINEAR, 1);
    JBQuaternion identity;
    identity.Ident();
    bone->SetSample(1, {5, 0, 0}, identity, {1, 1, 1});

    Owned<AnimTestNode> node;
    Owned<RUDOAnim> anim;
    anim->ReserveLinks(3);
    anim->SetLink(0, vec.p, node.p, AnimTestNode::Attr(AnimTestNode::ATTR_V), false);
    anim->SetLink(1, quat.p, node.p, AnimTestNode::Attr(AnimTestNode::ATTR_Q), true);
    anim->SetLink(2, bone.p, node.p, AnimTestNode::Attr(AnimTestNode::ATTR_M), false);
    anim->Apply(0.0f, 0.5f);
    // Halfway to (2, 4, 6) y is 2, and halfway to a translation of 5 x is 2.5, which the affine
    // keeps in element 9.
    EXPECT_NEAR(node->v.y, 2.0f, 1e-6f);
    EXPECT_NEAR(node->m.m[9], 2.5f, 1e-6f);
    // The relative quaternion adds the element-wise change to the identity.
    JBQuaternion half = quat->GetValueAtTime(0.5f);
    // The sum is the node's starting W of 1, plus the curve's W at 0.5, minus its W of 1 at time
    // 0. X starts from 0 at both ends, so only the curve's value remains.
    EXPECT_NEAR(node->q.W(), 1.0f + half.W() - 1.0f, 1e-6f);
    EXPECT_NEAR(node->q.X(), half.X(), 1e-6f);
}

// Moving a transform: an absolute float link on its x location and a
// relative vector link on its translation; the node update places it.
TEST_F(AnimTest, AnimationMovesATransform) {
    Owned<RUDOAnimCurve> x;
    Fill(*x, {K(0, 0), K(1, 8)});
    Owned<RUDOAnimCurveVec> drift;
    drift->ReserveKeys(2);
    drift->SetKey(0, 0, JBInterpolate::LINEAR, 1);
    drift->SetKey(1, 1, JBInterpolate::LINEAR, 1);
    drift->SetSample(1, {0, 4, 2});
    Owned<RUDOTransform> xform;
    xform->SetLoc(100, 100, 100);
    Owned<RUDOAnim> anim;
    anim->ReserveLinks(2);
    anim->SetLink(0, x.p, xform.p, RUDOTransform::Attr(RUDOTransform::ATTR_X_LOC), false);
    anim->SetLink(1, drift.p, xform.p, RUDOTransform::Attr(RUDOTransform::ATTR_TRANSLATE), true);
    // SetLink leaves the target null when the attribute is not supported, so this stops the test
    // before the values below are checked.
    ASSERT_EQ(anim->mLinks[1].mTarget, xform.p) << "the transform answers its translation attribute";
    anim->OnUpdate(0.25);
    anim->OnUpdate(0.25);
    JBMetaVec3D<float> loc = xform->GetLoc();
    // After two steps of 0.25 the absolute link has replaced x with 8 * 0.5 = 4. The drift has
    // added half of (0, 4, 2), taking y to 102 and z to 101; its x part is 0, so it does not
    // disturb the first link.
    EXPECT_NEAR(loc.x, 4.0f, 1e-5f);
    EXPECT_NEAR(loc.y, 102.0f, 1e-5f);
    EXPECT_NEAR(loc.z, 101.0f, 1e-5f);
    mgr->Update();
    const JBMetaAffine3D<float>& m = xform->GetLocalToWorldMtx();
    EXPECT_NEAR(m.m[9], 4.0f, 1e-5f);
    EXPECT_NEAR(m.m[10], 102.0f, 1e-5f);
}

}  // namespace
