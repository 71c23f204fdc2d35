// Proximities and ray casts over a physics world, beside Box2D's own
// answers for the same scene: a brute-force walk over every fixture with
// its broad-phase box, its ray test and the same filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "SteerBox2DTestSupport.h"

namespace {

// Collects what its proximity reports; stops after `mStopAfter` reports.
class CollectSteerBehaviour : public RUDOSteerBehaviour {
public:
    CollectSteerBehaviour() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    // Returning false ends the query. With mStopAfter = 1 the first report already does; the
    // default of -1 never equals a size, so the query runs to its end.
    bool ReportNeighbor(RUDOSteerController* neighbor) override {
        mSeen.push_back(neighbor);
        return static_cast<int>(mSeen.size()) != mStopAfter;
    }
    // Pointers in the order reported, repeats included, so that a body reported once per fixture
    // can be counted.
    std::vector<RUDOSteerController*> mSeen;
    int mStopAfter = -1;
};

class SteerQueryTest : public SteerBox2DTest {
protected:
    // A collecting behaviour in the tree of controller `name`.
    CollectSteerBehaviour* Listener(const char* name) {
        auto* c = Global<RUDOSteerController>(name);
        auto* b = new CollectSteerBehaviour;
        b->mEnabled = false;  // asked by the test only
        // FindNeighbors gets nothing but the listener, so the listener must sit in a controller's
        // tree for the query to have a centre.
        c->AffirmRoot()->PushBehaviour(b);
        return b;
    }
};

}  // namespace

TEST_F(SteerQueryTest, ProximitiesFindTheControllersAroundTheBody) {
    // Each agent is placed to settle one rule. diagonal is inside the square of half-width 10 but
    // 8.5 * sqrt(2) = 12.02 away, edge is exactly 10 away, and far is outside both shapes. sensed
    // is near but has only a sensor fixture, and the static circle has no controller to report.
    Expect(R"(
        world = RUDOBox2DWorld.new()
        world:setUnitsToMeters(0.5)
        local function agent(x, y)
            local body = world:addBody(RUDOBox2DBody.DYNAMIC, x, y)
            local fixture = body:addCircle(0, 0, 0.5)
            fixture:setFilter(1, 0)
            local c = RUDOSteerBox2DController.new()
            c:setBody(body)
            return c, fixture
        end
        me = agent(0, 0)
        diagonal = agent(8.5, 8.5)   -- in the square, 12 away
        edge = agent(10, 0)          -- exactly at the radius
        far = agent(30, 0)
        sensed, sensor = agent(0, -5)
        sensor:setSensor(true)
        world:addBody(RUDOBox2DBody.STATIC, 2, 2):addCircle(0, 0, 1)  -- no controller
        aabb = RUDOSteerBox2DAABBProximity.new()
        radius = RUDOSteerBox2DRadiusProximity.new()
        bare = RUDOSteerProximity.new()
    )");
    CollectSteerBehaviour* listener = Listener("me");
    auto* aabb = Global<RUDOSteerBox2DAABBProximity>("aabb");
    auto* radius = Global<RUDOSteerBox2DRadiusProximity>("radius");
    auto* bare = Global<RUDOSteerProximity>("bare");
    auto* diagonal = Global<RUDOSteerController>("diagonal");
    auto* edge = Global<RUDOSteerController>("edge");
    auto* sensed = Global<RUDOSteerController>("sensed");
    ASSERT_TRUE(aabb && radius && bare && diagonal && edge && sensed);
    using Set = std::set<RUDOSteerController*>;
    // The listener is captured by reference, so assigning another one further down redirects this
    // helper too. The count is compared with the raw list, before the set drops repeats.
    auto found = [&](RUDOSteerProximity* p) {
        listener->mSeen.clear();
        uint32_t n = p->FindNeighbors(listener);
        EXPECT_EQ(n, listener->mSeen.size());
        return Set(listener->mSeen.begin(), listener->mSeen.end());
    };
    EXPECT_EQ(found(aabb), (Set{diagonal, edge}));
    // The query box is in metres: (0 - 10) * 0.5 = -5.
    EXPECT_FLOAT_EQ(aabb->mQueryBox.lowerBound.x, -5.0f);
    EXPECT_FLOAT_EQ(aabb->mQueryBox.upperBound.y, 5.0f);
    // A distance equal to the radius still counts, so edge stays while diagonal drops out.
    EXPECT_EQ(found(radius), (Set{edge}));
    EXPECT_EQ(found(bare), Set{});
    Expect("aabb:setIgnoreSensor(false)");
    EXPECT_EQ(found(aabb), (Set{diagonal, edge, sensed}));
    listener->mStopAfter = 1;
    listener->mSeen.clear();
    // Three controllers are in reach, but the first report stops the query, and that report is
    // counted.
    EXPECT_EQ(aabb->FindNeighbors(listener), 1u);
    listener->mStopAfter = -1;
    // Without an argument the proximity's mask lets nothing through, unlike the controller's,
    // which defaults to 0xFFFF.
    Expect("RUDOLogMgr.setTypeCheckLuaParams(false) aabb:setCollisionMask() RUDOLogMgr.setTypeCheckLuaParams(true)");
    EXPECT_EQ(found(aabb), Set{});
    // A controller on another kind of body asks through a world of its own.
    Expect(R"(
        prop = RUDOSteerPropController.new()
        radius:setRadius(100)
    )");
    CollectSteerBehaviour* propListener = Listener("prop");
    listener = propListener;
    EXPECT_EQ(found(radius), Set{});  // no world: nothing asked
    Expect("radius:setWorld(world)");
    // me, diagonal, edge and far: the asker is now the prop, so me counts as a neighbour. sensed
    // is still left out, because only the AABB proximity was told to accept sensors.
    EXPECT_EQ(found(radius).size(), 4u);
}

// Random scenes: the AABB proximity reports exactly the controlled bodies
// whose fixtures' broad-phase boxes overlap the square and the filters pass,
// once per fixture; the radius proximity those of them within the circle.
TEST_F(SteerQueryTest, ProximitiesAgreeWithABruteForceWalkOverTheWorld) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-30, 30), size(0.2f, 2.0f), unit(0, 1);
    for (int scene = 0; scene < 8; ++scene) {
        SCOPED_TRACE(scene);
        // The eight scenes run from 0.25 to 2 metres per unit, so a conversion left out shows up.
        std::string lua = "world = RUDOBox2DWorld.new() world:setUnitsToMeters(" +
                          std::to_string(0.25f + scene * 0.25f) + ") agents = {}\n";
        for (int i = 0; i < 60; ++i) {
            char line[400];
            // About four in five circles have category 1, one in five is a sensor, one in five
            // bodies gets a second fixture, and 85 percent get a controller. The line has to fit
            // the buffer: snprintf would cut a longer one short, and the script would no longer
            // parse.
            snprintf(line, sizeof line,
                     "do local b = world:addBody(RUDOBox2DBody.DYNAMIC, %.6f, %.6f) "
                     "local f = b:addCircle(0, 0, %.6f) f:setFilter(%d, 0) f:setSensor(%s) "
                     "if %d == 1 then b:addRect(-1, -1, 1, 1):setFilter(1, 0) end "
                     "if %d == 1 then local c = RUDOSteerBox2DController.new() c:setBody(b) agents[#agents + 1] = c end end\n",
                     pos(rng), pos(rng), size(rng), unit(rng) < 0.8f ? 1 : 2, unit(rng) < 0.2f ? "true" : "false",
                     unit(rng) < 0.2f ? 1 : 0, unit(rng) < 0.85f ? 1 : 0);
            lua += line;
        }
        lua += "p = RUDOSteerBox2DAABBProximity.new() p:setRadius(12) p:setCollisionMask(1)\n"
               "q = RUDOSteerBox2DRadiusProximity.new() q:setRadius(12) q:setCollisionMask(1)\n";
        Expect(lua.c_str());
        auto* world = Global<RUDOBox2DWorld>("world");
        auto* p = Global<RUDOSteerBox2DAABBProximity>("p");
        auto* q = Global<RUDOSteerBox2DRadiusProximity>("q");
        ASSERT_TRUE(world && p && q);
        lua_getglobal(L, "agents");
        int count = static_cast<int>(lua_objlen(L, -1));
        std::vector<RUDOSteerBox2DController*> agents;
        for (int i = 1; i <= count; ++i) {
            // The element lands above the table, so it is at -1 for the read; popping it puts the
            // table back at -1 for the next turn.
            lua_rawgeti(L, -1, i);
            agents.push_back(RUDOLuaState(L).GetLuaObject<RUDOSteerBox2DController>(-1, false));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        float u = world->GetUnitsToMeters();
        RUDOSteerBox2DControllerMgr* mgr = RUDOSteerBox2DControllerMgr::Get();
        for (RUDOSteerBox2DController* me : agents) {
            auto* listener = new CollectSteerBehaviour;
            listener->mEnabled = false;
            me->AffirmRoot()->PushBehaviour(listener);
            RUDOSteerVec at = me->GetLoc();
            // The square in metres, around the asking controller: 12 units to each side, scaled by
            // u.
            b2AABB box;
            box.lowerBound.Set((at.x - 12) * u, (at.y - 12) * u);
            box.upperBound.Set((at.x + 12) * u, (at.y + 12) * u);
            // Multisets, because a body with a circle and a rectangle in reach is reported twice.
            std::multiset<RUDOSteerController*> wantBox, wantCircle;
            for (b2Body* b = world->GetB2World()->GetBodyList(); b; b = b->GetNext()) {
                RUDOSteerController* c = mgr->FindController(b);
                if (!c || c == me) continue;
                for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                    if (f->IsSensor() || !(f->GetFilterData().categoryBits & 1)) continue;
                    // The broad phase's box: the fixture's own, enlarged by
                    // Box2D's margin (nothing has moved since it was made).
                    b2AABB fat = f->GetAABB(0);
                    fat.lowerBound -= b2Vec2(b2_aabbExtension, b2_aabbExtension);
                    fat.upperBound += b2Vec2(b2_aabbExtension, b2_aabbExtension);
                    if (!b2TestOverlap(fat, box)) continue;
                    wantBox.insert(c);
                    RUDOSteerVec d = c->GetLoc() - at;
                    // The circle test measures to the controller's location, not to the fixture,
                    // and applies only to fixtures that passed the box test. 144 is the radius of
                    // 12 squared.
                    if (d.LengthSquared() <= 144.0f) wantCircle.insert(c);
                }
            }
            listener->mSeen.clear();
            p->FindNeighbors(listener);
            EXPECT_EQ(std::multiset<RUDOSteerController*>(listener->mSeen.begin(), listener->mSeen.end()), wantBox);
            listener->mSeen.clear();
            q->FindNeighbors(listener);
            EXPECT_EQ(std::multiset<RUDOSteerController*>(listener->mSeen.begin(), listener->mSeen.end()), wantCircle);
        }
        // The scene is dropped before the next one is built; world, p, q and the agents are not
        // used past this point.
        Expect("world = nil agents = nil p = nil q = nil collect()");
    }
}

TEST_F(SteerQueryTest, RayConfigurationsLayOutTheirRays) {
    RecordSteerController c;
    c.mLoc = {1, 2, 0};
    c.mVelocity = {3, 4, 0};
    // The velocity (3, 4) has the direction (0.6, 0.8). With the default length of 10 the ray ends
    // at (1 + 6, 2 + 8) = (7, 10), so the speed does not affect its length.
    RUDOSteerSingleRayConfiguration single;
    ASSERT_TRUE(single.UpdateRays(&c));
    EXPECT_FLOAT_EQ(single.mRays[0].mEnd.x, 7);
    EXPECT_FLOAT_EQ(single.mRays[0].mEnd.y, 10);
    EXPECT_EQ(single.mRays[0].mLength, 10);
    RUDOSteerParallelSideRayConfiguration sides;
    sides.mSideOffset = 1;
    // The rays start radius + offset = 2 + 1 = 3 to each side of the centre. Moving along +x, the
    // first lies at y = 3 and the second at y = -3.
    c.mRadius = 2;
    c.mLoc = {0, 0, 0};
    c.mVelocity = {5, 0, 0};
    ASSERT_TRUE(sides.UpdateRays(&c));
    EXPECT_NEAR(sides.mRays[0].mStart.x, 0, 1e-5);
    EXPECT_NEAR(sides.mRays[0].mStart.y, 3, 1e-5);
    EXPECT_NEAR(sides.mRays[1].mStart.y, -3, 1e-5);
    EXPECT_NEAR(sides.mRays[1].mEnd.x, 10, 1e-5);
    // At rest: false, the rays kept.
    c.mVelocity = {0, 0, 0};
    EXPECT_FALSE(single.UpdateRays(&c));
    EXPECT_FALSE(sides.UpdateRays(&c));
    EXPECT_NEAR(sides.mRays[0].mStart.y, 3, 1e-5);
    EXPECT_FLOAT_EQ(single.mRays[0].mEnd.x, 7);
    // Moving again, but a length of 0 gives no ray either.
    single.mLength = 0;
    c.mVelocity = {1, 0, 0};
    EXPECT_FALSE(single.UpdateRays(&c));
    RUDOSteerRayConfiguration none;
    EXPECT_FALSE(none.UpdateRays(&c));
}

// The physics ray cast: the nearest hit of the fixtures that pass its
// filters, in script units; random rays checked against every fixture's
// own ray test.
TEST_F(SteerQueryTest, TheRayCastReportsTheNearestHit) {
    // The ray along x meets the sensor at 4, the first wall at 8 and the second at 14. Box2D
    // reports hits in no fixed order, so the cast has to keep the nearest one itself.
    Expect(R"(
        world = RUDOBox2DWorld.new()
        world:setUnitsToMeters(0.5)
        me = RUDOSteerBox2DController.new()
        me:setBody(world:addBody(RUDOBox2DBody.DYNAMIC, 0, 0))  -- no fixture of its own
        local wall = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
        wall:addRect(8, -1, 9, 1)
        wall:addRect(14, -1, 15, 1)
        ghost = wall:addRect(4, -1, 5, 1)
        ghost:setSensor(true)
        cast = RUDOSteerBox2DRayCast.new()
    )");
    auto* me = Global<RUDOSteerController>("me");
    auto* cast = Global<RUDOSteerBox2DRayCast>("cast");
    ASSERT_TRUE(me && cast);
    RUDOSteerRay ray{{0, 0, 0}, {20, 0, 0}, 20};
    RUDOSteerRayCollision hit;
    ASSERT_TRUE(cast->FindCollision(hit, me, ray));
    // The hit is at 4 metres, given back as 8 units; the normal points against the ray.
    EXPECT_NEAR(hit.mPoint.x, 8, 1e-4);
    EXPECT_NEAR(hit.mNormal.x, -1, 1e-6);
    Expect("cast:setIgnoreSensor(false)");
    ASSERT_TRUE(cast->FindCollision(hit, me, ray));
    EXPECT_NEAR(hit.mPoint.x, 4, 1e-4);
    Expect("RUDOLogMgr.setTypeCheckLuaParams(false) cast:setCollisionMask() RUDOLogMgr.setTypeCheckLuaParams(true)");
    EXPECT_FALSE(cast->FindCollision(hit, me, ray));
    Expect("cast:setCollisionMask(0xFFFF)");
    // Zero length, and a ray along z only (no length in the physics plane).
    RUDOSteerRay zero{{0, 0, 0}, {20, 0, 0}, 0};
    EXPECT_FALSE(cast->FindCollision(hit, me, zero));
    RUDOSteerRay upward{{1, 0, 0}, {1, 0, 10}, 10};
    EXPECT_FALSE(cast->FindCollision(hit, me, upward));
    RUDOSteerSingleRayConfiguration rays;
    me->SetLinearVelocity({0, 0, 5});
    // Stored as given; a prop controller reports no velocity setter.
    RecordSteerController climbing;
    climbing.mVelocity = {0, 0, 5};
    // The configuration does build a ray straight up, but its two ends fall on one point in the
    // physics plane, so the cast has nothing to trace.
    ASSERT_TRUE(rays.UpdateRays(&climbing));
    EXPECT_FALSE(cast->FindCollision(hit, me, rays.mRays[0]));
    // Not a physics controller: never a hit.
    EXPECT_FALSE(cast->FindCollision(hit, &climbing, ray));
    RUDOSteerRayCast bare;
    EXPECT_FALSE(bare.FindCollision(hit, me, ray));

    // Random rays through a random scene, beside each fixture's own test.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-20, 20), size(0.3f, 3);
    std::string lua = "local b = world:addBody(RUDOBox2DBody.STATIC, 0, 0)\n";
    for (int i = 0; i < 30; ++i) {
        char line[160];
        snprintf(line, sizeof line, "b:addCircle(%.6f, %.6f, %.6f)\n", pos(rng), pos(rng), size(rng));
        lua += line;
    }
    Expect(lua.c_str());
    auto* world = Global<RUDOBox2DWorld>("world");
    float u = world->GetUnitsToMeters();
    for (int i = 0; i < 200; ++i) {
        // The length of 1 only has to differ from 0 here: the two end points decide the segment
        // that is cast.
        RUDOSteerRay r{{pos(rng), pos(rng), 0}, {pos(rng), pos(rng), 0}, 1};
        b2RayCastInput in;
        in.p1.Set(r.mStart.x * u, r.mStart.y * u);
        in.p2.Set(r.mEnd.x * u, r.mEnd.y * u);
        in.maxFraction = 1;
        // Stands for no hit; a real fraction is at most 1.
        float best = FLT_MAX;
        for (b2Body* b = world->GetB2World()->GetBodyList(); b; b = b->GetNext())
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                b2RayCastOutput out;
                if (!f->IsSensor() && f->RayCast(&out, in, 0)) best = std::min(best, out.fraction);
            }
        bool got = cast->FindCollision(hit, me, r);
        ASSERT_EQ(got, best != FLT_MAX) << i;
        if (!got) continue;
        // The fraction has no unit, so the one measured in metres applies directly to the ray in
        // script units.
        RUDOSteerVec want = r.mStart + (r.mEnd - r.mStart) * best;
        EXPECT_NEAR(hit.mPoint.x, want.x, 1e-3) << i;
        EXPECT_NEAR(hit.mPoint.y, want.y, 1e-3) << i;
    }
}
