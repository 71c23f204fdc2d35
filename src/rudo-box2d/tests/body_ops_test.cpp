// The body's operations from C++, without a script call: each refuses what
// Box2D would assert on with its reason and leaves the body as it was, and
// what it makes is in metres and radians (the world's factor here 0.5, so
// that a missed conversion shows).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Box2DTestSupport.h"

namespace {

using OpsRefusal = RUDOBox2DRefusal;
// NaN compares false with everything, so a plain test such as radius < 0 lets it through; the
// refusals below have to catch it on purpose.
const float kOpsNaN = std::numeric_limits<float>::quiet_NaN();

// Each test starts with an empty world at half a metre to the unit and one dynamic body at (2, 4)
// units, which is (1, 2) m. The tests read mBody and mFixture to see what Box2D really holds.
class Box2DBodyOpsTest : public Box2DLuaTest {
protected:
    void SetUp() override {
        Box2DLuaTest::SetUp();
        // The factor is set before the body is made, so the body's position is converted with it.
        Expect("world = RUDOBox2DWorld.new() world:setUnitsToMeters(0.5)");
        world = Global<RUDOBox2DWorld>("world");
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use world and body without checking them again.
        ASSERT_NE(world, nullptr);
        body = world->AddBody(b2_dynamicBody, 2, 4);
        ASSERT_NE(body, nullptr);
        ASSERT_NE(body->mBody, nullptr);
    }
    // Walks Box2D's own list, so a fixture left behind by a refused call is counted even if no
    // wrapper was returned for it.
    int FixtureCount() const {
        int n = 0;
        for (b2Fixture* f = body->mBody->GetFixtureList(); f; f = f->GetNext()) ++n;
        return n;
    }
    RUDOBox2DWorld* world = nullptr;
    RUDOBox2DBody* body = nullptr;
};

// Takes x, y pairs in units. The count must be even, as the loop steps by two and reads it[1].
std::vector<b2Vec2> OpsPoints(std::initializer_list<float> xy) {
    std::vector<b2Vec2> out;
    for (auto it = xy.begin(); it != xy.end(); it += 2) out.push_back(b2Vec2(it[0], it[1]));
    return out;
}

}  // namespace

// Each case must return null, give its own reason and leave no fixture behind. AddChain takes the
// length of the script's number list beside the points, since an odd length can no longer be seen
// once the numbers are paired.
TEST_F(Box2DBodyOpsTest, ShapesRefuseWhatBox2DCannotUse) {
    struct Case {
        const char* what;
        OpsRefusal expected;
        // A plain function pointer is enough because the lambdas capture nothing.
        RUDOBox2DFixture* (*add)(RUDOBox2DBody&, OpsRefusal&);
    } cases[] = {
        {"chain of three numbers", OpsRefusal::VERTEX_COUNT,
         [](RUDOBox2DBody& b, OpsRefusal& why) {
             return b.AddChain(3, OpsPoints({0, 0, 1, 1}), false, why);
         }},
        {"chain of an odd count", OpsRefusal::VERTEX_COUNT,
         [](RUDOBox2DBody& b, OpsRefusal& why) {
             return b.AddChain(5, OpsPoints({0, 0, 1, 1}), false, why);
         }},
        {"chain with no points read", OpsRefusal::QUIET,
         [](RUDOBox2DBody& b, OpsRefusal& why) { return b.AddChain(4, {}, false, why); }},
        {"loop of two points", OpsRefusal::VERTEX_COUNT,
         [](RUDOBox2DBody& b, OpsRefusal& why) {
             return b.AddChain(4, OpsPoints({0, 0, 1, 1}), true, why);
         }},
        {"chain points closer than the slop", OpsRefusal::BAD_VALUE,
         [](RUDOBox2DBody& b, OpsRefusal& why) {
             // 0.001 units is 0.0005 m, below Box2D's linear slop of 0.005 m, the least distance
             // it accepts between neighbouring chain vertices.
             return b.AddChain(4, OpsPoints({0, 0, 0, 0.001f}), false, why);
         }},
        {"loop closing on its start", OpsRefusal::BAD_VALUE,
         [](RUDOBox2DBody& b, OpsRefusal& why) {
             // The neighbours in the list are far enough apart; it is the closing edge, from the
             // last point back to the first, that is too short. The same check must therefore wrap
             // round for a loop.
             return b.AddChain(6, OpsPoints({0, 0, 1, 0, 0, 0.001f}), true, why);
         }},
        {"chain with NaN", OpsRefusal::BAD_VALUE,
         [](RUDOBox2DBody& b, OpsRefusal& why) {
             return b.AddChain(4, OpsPoints({0, 0, kOpsNaN, 1}), false, why);
         }},
        {"polygon of two points", OpsRefusal::VERTEX_COUNT,
         [](RUDOBox2DBody& b, OpsRefusal& why) {
             return b.AddPolygon(OpsPoints({0, 0, 1, 1}), why);
         }},
        {"polygon of nine points", OpsRefusal::VERTEX_COUNT,
         [](RUDOBox2DBody& b, OpsRefusal& why) {
             std::vector<b2Vec2> nine;
             // The points are distinct and lie on the unit circle, so only their number, one above
             // Box2D's limit of eight, can be the reason.
             for (int i = 0; i < 9; ++i) nine.push_back(b2Vec2(std::cos(i * 0.7f), std::sin(i * 0.7f)));
             return b.AddPolygon(nine, why);
         }},
        {"collinear polygon", OpsRefusal::BAD_VALUE,
         [](RUDOBox2DBody& b, OpsRefusal& why) {
             return b.AddPolygon(OpsPoints({0, 0, 1, 1, 2, 2}), why);
         }},
        {"polygon welded to two points", OpsRefusal::BAD_VALUE,
         [](RUDOBox2DBody& b, OpsRefusal& why) {
             // Three points pass the count, but the last two are 0.0005 m apart and Box2D merges
             // them, which leaves too few for a hull.
             return b.AddPolygon(OpsPoints({0, 0, 1, 0, 1, 0.001f}), why);
         }},
        {"negative radius", OpsRefusal::BAD_VALUE,
         [](RUDOBox2DBody& b, OpsRefusal& why) { return b.AddCircle(0, 0, -1, why); }},
        {"infinite circle centre", OpsRefusal::BAD_VALUE,
         [](RUDOBox2DBody& b, OpsRefusal& why) { return b.AddCircle(INFINITY, 0, 1, why); }},
        {"rect turned by NaN", OpsRefusal::BAD_VALUE,
         [](RUDOBox2DBody& b, OpsRefusal& why) { return b.AddRect(0, 0, 1, 1, kOpsNaN, why); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so an operation that returns null without giving a reason fails the
        // test.
        OpsRefusal why = OpsRefusal::NONE;
        EXPECT_EQ(c.add(*body, why), nullptr);
        EXPECT_EQ(why, c.expected);
        EXPECT_EQ(FixtureCount(), 0);
    }
    std::vector<RUDOBox2DFixture*> edges;
    // AddEdges returns its reason and fills a list instead; on refusal the list must stay empty.
    EXPECT_EQ(body->AddEdges(OpsPoints({0, 0, kOpsNaN, 1}), edges), OpsRefusal::BAD_VALUE);
    EXPECT_TRUE(edges.empty());
    EXPECT_EQ(FixtureCount(), 0);
}

TEST_F(Box2DBodyOpsTest, ShapesAreMadeInMetres) {
    // Starts as a refusal so that the check for NONE shows that success writes it.
    OpsRefusal why = OpsRefusal::BAD_VALUE;
    // The rect's corners in either order: centre (3, 2) units, half extents
    // 1 and 2 units, turned 90 degrees.
    RUDOBox2DFixture* rect = body->AddRect(4, 4, 2, 0, 90, why);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(why, OpsRefusal::NONE);
    const auto* box = static_cast<const b2PolygonShape*>(rect->mFixture->GetShape());
    EXPECT_NEAR(box->m_centroid.x, 1.5f, 1e-6f);
    EXPECT_NEAR(box->m_centroid.y, 1.0f, 1e-6f);
    // Turned a quarter: the first vertex (-hx, -hy) goes to (hy, -hx) about the centre.
    EXPECT_NEAR(box->m_vertices[0].x - 1.5f, 1.0f, 1e-5f);
    // In metres the half extents are 0.5 and 1, so the vertex (-0.5, -1) turned by 90 degrees
    // becomes (1, -0.5). An angle read as radians would not give this.
    EXPECT_NEAR(box->m_vertices[0].y - 1.0f, -0.5f, 1e-5f);

    RUDOBox2DFixture* circle = body->AddCircle(2, -2, 3, why);
    ASSERT_NE(circle, nullptr);
    const auto* disc = static_cast<const b2CircleShape*>(circle->mFixture->GetShape());
    EXPECT_FLOAT_EQ(disc->m_p.x, 1.0f);
    EXPECT_FLOAT_EQ(disc->m_p.y, -1.0f);
    // The radius is a length too: 3 units are 1.5 m.
    EXPECT_FLOAT_EQ(disc->m_radius, 1.5f);

    // An open chain's ghost vertices continue its end edges straight on.
    RUDOBox2DFixture* chain = body->AddChain(6, OpsPoints({0, 0, 2, 0, 4, 2}), false, why);
    ASSERT_NE(chain, nullptr);
    const auto* line = static_cast<const b2ChainShape*>(chain->mFixture->GetShape());
    ASSERT_EQ(line->m_count, 3);
    EXPECT_FLOAT_EQ(line->m_vertices[2].x, 2.0f);
    // In metres the points are (0, 0), (1, 0) and (2, 1). The ghost before is 2 * (0, 0) - (1, 0)
    // = (-1, 0) and the ghost after is 2 * (2, 1) - (1, 0) = (3, 2), which lets bodies slide over
    // the ends without catching.
    EXPECT_FLOAT_EQ(line->m_prevVertex.x, -1.0f);
    EXPECT_FLOAT_EQ(line->m_nextVertex.x, 3.0f);
    EXPECT_FLOAT_EQ(line->m_nextVertex.y, 2.0f);

    // Edges by pairs; the odd point is left out.
    std::vector<RUDOBox2DFixture*> edges;
    EXPECT_EQ(body->AddEdges(OpsPoints({0, 0, 2, 0, 0, 2, 2, 2, 8, 8}), edges), OpsRefusal::NONE);
    ASSERT_EQ(edges.size(), 2u);
    const auto* second = static_cast<const b2EdgeShape*>(edges[1]->mFixture->GetShape());
    EXPECT_FLOAT_EQ(second->m_vertex1.y, 1.0f);
    EXPECT_FLOAT_EQ(second->m_vertex2.x, 1.0f);
    // One rect, one circle, one chain and two edges.
    EXPECT_EQ(FixtureCount(), 5);
}

// Each value is set in units or degrees and read from Box2D in metres or radians; some are also
// read back through the wrapper, which must undo the conversion.
TEST_F(Box2DBodyOpsTest, MotionAndMassInUnitsAndDegrees) {
    EXPECT_EQ(body->SetTransform(6, -2, 90), OpsRefusal::NONE);
    EXPECT_FLOAT_EQ(body->mBody->GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(body->mBody->GetPosition().y, -1.0f);
    EXPECT_NEAR(body->mBody->GetAngle(), 1.5707964f, 1e-6f);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 6.0f);

    EXPECT_EQ(body->SetLinearVelocity(4, 2), OpsRefusal::NONE);
    EXPECT_FLOAT_EQ(body->mBody->GetLinearVelocity().x, 2.0f);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().y, 2.0f);
    EXPECT_EQ(body->SetAngularVelocity(180), OpsRefusal::NONE);
    EXPECT_NEAR(body->mBody->GetAngularVelocity(), 3.1415927f, 1e-6f);

    // Mass data: what is not given keeps the body's own.
    float mass = 2, inertia = 40;
    // A null pointer means not given. Inertia scales with length squared, so 40 becomes 40 * 0.25
    // = 10 in Box2D.
    EXPECT_EQ(body->SetMassData(&mass, &inertia, nullptr, nullptr), OpsRefusal::NONE);
    EXPECT_FLOAT_EQ(body->mBody->GetMass(), 2.0f);
    EXPECT_FLOAT_EQ(body->GetInertia(), 40.0f);
    float x = 2;
    // The centre moves to 1 m while mass 2 and inertia 10 are kept. About the new centre the
    // inertia is 10 - 2 * 1 = 8, still positive, so this is accepted.
    EXPECT_EQ(body->SetMassData(nullptr, nullptr, &x, nullptr), OpsRefusal::NONE);
    EXPECT_FLOAT_EQ(body->mBody->GetMass(), 2.0f);
    EXPECT_FLOAT_EQ(body->GetLocalCenter().x, 2.0f);
    // Inertia about the centre must stay positive: 1 - 2 * (1 m)^2 is not.
    float small = 4;  // 4 units^2 = 1 m^2
    EXPECT_EQ(body->SetMassData(nullptr, &small, nullptr, nullptr), OpsRefusal::BAD_VALUE);
    // A refusal must not apply part of the data.
    EXPECT_FLOAT_EQ(body->mBody->GetMass(), 2.0f);

    // Each entry passes one value Box2D cannot take, a number that is not finite or a body type
    // beyond 0 to 2, and the others are valid.
    struct Case {
        const char* what;
        OpsRefusal (*op)(RUDOBox2DBody&);
    } refused[] = {
        {"force of NaN", [](RUDOBox2DBody& b) { return b.ApplyForce(kOpsNaN, 0, 0, 0, true); }},
        {"impulse at infinity", [](RUDOBox2DBody& b) { return b.ApplyLinearImpulse(1, 0, INFINITY, 0, true); }},
        {"torque of NaN", [](RUDOBox2DBody& b) { return b.ApplyTorque(kOpsNaN, true); }},
        {"angular impulse of infinity", [](RUDOBox2DBody& b) { return b.ApplyAngularImpulse(INFINITY, true); }},
        {"transform at NaN", [](RUDOBox2DBody& b) { return b.SetTransform(kOpsNaN, 0, 0); }},
        {"type 3", [](RUDOBox2DBody& b) { return b.SetType(3); }},
        {"damping of NaN", [](RUDOBox2DBody& b) { return b.SetLinearDamping(kOpsNaN); }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.op(*body), OpsRefusal::BAD_VALUE);
    }
    // Position and type are still those from before the refused SetTransform and SetType.
    EXPECT_FLOAT_EQ(body->mBody->GetPosition().x, 3.0f);
    EXPECT_EQ(body->mBody->GetType(), b2_dynamicBody);
}

// The arguments are otherwise valid, so the lack of a b2Body is the only reason to refuse. The
// check has to come before mBody is used, as it is null here.
TEST_F(Box2DBodyOpsTest, AWrapperWithoutItsBodyRefusesEverything) {
    Expect("loose = RUDOBox2DBody.new()");
    RUDOBox2DBody& loose = *Global<RUDOBox2DBody>("loose");
    ASSERT_EQ(loose.mBody, nullptr);
    OpsRefusal why = OpsRefusal::NONE;
    EXPECT_EQ(loose.AddCircle(0, 0, 1, why), nullptr);
    EXPECT_EQ(why, OpsRefusal::MISSING_BODY);
    EXPECT_EQ(loose.AddChain(4, OpsPoints({0, 0, 1, 1}), false, why), nullptr);
    EXPECT_EQ(why, OpsRefusal::MISSING_BODY);
    std::vector<RUDOBox2DBody*> contacts;
    EXPECT_EQ(loose.GetContacts(false, contacts), OpsRefusal::MISSING_BODY);
    EXPECT_EQ(loose.SetTransform(0, 0, 0), OpsRefusal::MISSING_BODY);
    EXPECT_EQ(loose.SetType(0), OpsRefusal::MISSING_BODY);
    EXPECT_EQ(loose.ResetMassData(), OpsRefusal::MISSING_BODY);
}
