// Contact events through the binding against the same scene run on raw
// Box2D: the same events in the same order, with the normal, points and
// impulses Box2D reports (the binding's world in script units with u = 2,
// the raw scene in metres).
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "Box2DTestSupport.h"

namespace {

// One event in a form both sides can fill, so that the script's list and the raw list can be
// compared field by field. Phases are 1 for begin, 2 for end, 4 for post-solve and 8 for
// pre-solve; px and py are the first contact point.
struct ContactEvent {
    int phase = 0;
    std::string a, b;  // fixture A, fixture B (the handler's self, other)
    float nx = 0, ny = 0, normalImpulse = 0, tangentImpulse = 0;
    int points = 0;
    float px = 0, py = 0;
};

// The raw scene's listener: what the arbiter would record per event.
class OracleListener : public b2ContactListener {
public:
    void BeginContact(b2Contact* c) override { Record(c, 1, nullptr); }
    void EndContact(b2Contact* c) override { Record(c, 2, nullptr); }
    void PreSolve(b2Contact* c, const b2Manifold*) override { Record(c, 8, nullptr); }
    void PostSolve(b2Contact* c, const b2ContactImpulse* impulse) override { Record(c, 4, impulse); }

    // Only post-solve brings an impulse; the other callbacks pass null, and it is read for phase 4
    // alone.
    void Record(b2Contact* c, int phase, const b2ContactImpulse* impulse) {
        ContactEvent e;
        e.phase = phase;
        // The user data holds a pointer to the fixture's name, set in RunOracleScene.
        e.a = reinterpret_cast<const char*>(c->GetFixtureA()->GetUserData().pointer);
        e.b = reinterpret_cast<const char*>(c->GetFixtureB()->GetUserData().pointer);
        b2WorldManifold wm;
        // Initialize returns without writing anything when the manifold has no points, as at the
        // end of a contact. Clearing first gives zeros then instead of stray values.
        wm.normal.SetZero();
        wm.points[0].SetZero();
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        wm.Initialize(c->GetManifold(), fa->GetBody()->GetTransform(), fa->GetShape()->m_radius,
                      fb->GetBody()->GetTransform(), fb->GetShape()->m_radius);
        e.nx = wm.normal.x;
        e.ny = wm.normal.y;
        e.points = c->GetManifold()->pointCount;
        e.px = wm.points[0].x;
        e.py = wm.points[0].y;
        // The sums outlive the event: pre-solve and end events report those of the latest
        // post-solve, until a begin clears them. One pair serves all contacts of the scene, so the
        // order of the callbacks decides what an event carries.
        if (phase == 1) normal = tangent = 0;
        if (phase == 4) {
            normal = tangent = 0;
            // A box lying flat has two contact points; their impulses are added to one figure.
            for (int i = 0; i < impulse->count; ++i) {
                normal += impulse->normalImpulses[i];
                tangent += impulse->tangentImpulses[i];
            }
        }
        e.normalImpulse = normal;
        e.tangentImpulse = tangent;
        events.push_back(e);
    }
    float normal = 0, tangent = 0;
    std::vector<ContactEvent> events;
};

// The scene in metres: a ground box, a box and a circle falling on it,
// created in this order; the box is destroyed after `destroyAt` steps.
std::vector<ContactEvent> RunOracleScene(int steps, int destroyAt) {
    // The script's gravity of -10 units at 2 metres to the unit.
    b2World world(b2Vec2(0, -20));
    world.SetAllowSleeping(true);
    OracleListener listener;
    world.SetContactListener(&listener);
    // Static, because the fixtures keep bare pointers to these names.
    static const char* kNames[] = {"ground", "box", "ball"};
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2PolygonShape groundShape;
    groundShape.SetAsBox(20, 1, b2Vec2(0, -1), 0);
    b2FixtureDef fd;
    fd.shape = &groundShape;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(kNames[0]);
    ground->CreateFixture(&fd);

    b2BodyDef boxDef;
    boxDef.type = b2_dynamicBody;
    boxDef.position.Set(0, 4);
    b2Body* box = world.CreateBody(&boxDef);
    b2PolygonShape boxShape;
    boxShape.SetAsBox(1, 1, b2Vec2(0, 0), 0);
    fd.shape = &boxShape;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(kNames[1]);
    // Density 1 per square unit is 1 / 4 per square metre, so the box's mass is 0.25 * 4 = 1 in
    // both scenes. SetDensity does not change the mass by itself; ResetMassData applies it.
    box->CreateFixture(&fd)->SetDensity(0.25f);
    box->ResetMassData();

    b2BodyDef ballDef;
    ballDef.type = b2_dynamicBody;
    // The ball spans x from 0.5 to 2.5 and the box from -1 to 1, so it strikes the box's corner
    // region on its way down and makes a contact between two moving bodies.
    ballDef.position.Set(1.5f, 8);
    b2Body* ball = world.CreateBody(&ballDef);
    b2CircleShape ballShape;
    ballShape.m_radius = 1;
    fd.shape = &ballShape;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(kNames[2]);
    ball->CreateFixture(&fd)->SetDensity(0.25f);
    ball->ResetMassData();

    for (int i = 0; i < steps; ++i) {
        // Impulses depend on the step length and on both iteration counts, so these must equal
        // what the binding uses. The length is stepWorld's default.
        world.Step(1.0f / 60.0f, 10, 10);
        // The body goes after the step has finished, where the script destroys it too; -1 never
        // matches and keeps it. Box2D raises the end events of its touching contacts inside
        // DestroyBody.
        if (i + 1 == destroyAt) world.DestroyBody(box);
    }
    return listener.events;
}

// The scene of RunOracleScene in units, so every length is half as large. The bodies must be
// created in the same order, since the order of Box2D's contacts follows from it. world, box and
// events are global for the chunks run later. Points come as x, y pairs, hence the halved count,
// and a missing point is stored as 0 to match the cleared manifold.
const char* kBindingScene = R"(
    world = RUDOBox2DWorld.new()
    world:setUnitsToMeters(2)
    world:setGravity(0, -10)
    events = {}
    local function handler(phase, self, other, arbiter)
        local nx, ny = arbiter:getContactNormal()
        local points = { arbiter:getContactPoints() }
        events[#events + 1] = { phase = phase, self = self.name, other = other.name, nx = nx, ny = ny,
            normal = arbiter:getNormalImpulse(), tangent = arbiter:getTangentImpulse(),
            points = #points / 2, px = points[1] or 0, py = points[2] or 0,
            separations = select('#', arbiter:getContactSeparations()) }
    end
    local ground = world:addBody(RUDOBox2DBody.STATIC)
    local g = ground:addRect(-10, -1, 10, 0)
    g.name = "ground"
    box = world:addBody(RUDOBox2DBody.DYNAMIC, 0, 2)
    local b = box:addRect(-0.5, -0.5, 0.5, 0.5)
    b.name = "box"
    b:setDensity(1)
    box:resetMassData()
    local ball = world:addBody(RUDOBox2DBody.DYNAMIC, 0.75, 4)
    local c = ball:addCircle(0, 0, 0.5)
    c.name = "ball"
    c:setDensity(1)
    ball:resetMassData()
    for _, f in ipairs({ g, b, c }) do f:setCollisionHandler(handler) end
)";

class ContactOracleTest : public Box2DLuaTest {
protected:
    // While an entry is read it is on top of the stack; num and str push one field and pop it
    // again, so the entry is back at -1 for the next call.
    std::vector<ContactEvent> ReadLuaEvents() {
        std::vector<ContactEvent> out;
        lua_getglobal(L, "events");
        int n = static_cast<int>(lua_objlen(L, -1));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            auto num = [&](const char* key) {
                lua_getfield(L, -1, key);
                double v = lua_tonumber(L, -1);
                lua_pop(L, 1);
                return v;
            };
            auto str = [&](const char* key) {
                lua_getfield(L, -1, key);
                // A missing name becomes a question mark, which fails the comparison and avoids
                // building a string from null.
                std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "?";
                lua_pop(L, 1);
                return s;
            };
            ContactEvent e;
            e.phase = static_cast<int>(num("phase"));
            e.a = str("self");
            e.b = str("other");
            e.nx = static_cast<float>(num("nx"));
            e.ny = static_cast<float>(num("ny"));
            e.normalImpulse = static_cast<float>(num("normal"));
            e.tangentImpulse = static_cast<float>(num("tangent"));
            e.points = static_cast<int>(num("points"));
            e.px = static_cast<float>(num("px"));
            e.py = static_cast<float>(num("py"));
            // There must be one separation for each contact point, none when there are no points.
            EXPECT_EQ(num("separations"), e.points);
            out.push_back(e);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return out;
    }

    // Each raw event appears as two handler calls: fixture A's (self A,
    // normal reversed), then fixture B's; lengths and impulses ÷ u.
    void CompareWithOracle(const std::vector<ContactEvent>& lua, const std::vector<ContactEvent>& raw) {
        // Checked first and fatally, as the loop reads lua[2 * k + 1] for each raw event.
        ASSERT_EQ(lua.size(), 2 * raw.size());
        const float u = 2;
        // Indexed by the phase value itself, of which the largest is 8.
        int phases[16] = {};
        for (size_t k = 0; k < raw.size(); ++k) {
            const ContactEvent& r = raw[k];
            const ContactEvent& first = lua[2 * k];
            const ContactEvent& second = lua[2 * k + 1];
            SCOPED_TRACE("event " + std::to_string(k) + " phase " + std::to_string(r.phase) + " " + r.a + "/" + r.b);
            ++phases[r.phase];
            EXPECT_EQ(first.phase, r.phase);
            EXPECT_EQ(second.phase, r.phase);
            EXPECT_EQ(first.a, r.a);
            EXPECT_EQ(first.b, r.b);
            EXPECT_EQ(second.a, r.b);
            EXPECT_EQ(second.b, r.a);
            // Box2D's normal points from A to B. The handler of A sees it reversed and the handler
            // of B as it is, so for each of them it points from the other fixture to its own.
            EXPECT_FLOAT_EQ(first.nx, -r.nx);
            EXPECT_FLOAT_EQ(first.ny, -r.ny);
            EXPECT_FLOAT_EQ(second.nx, r.nx);
            EXPECT_FLOAT_EQ(second.ny, r.ny);
            // Masses are equal in both scenes and speeds in metres are twice those in units, so
            // impulses differ by one factor of u, like lengths.
            EXPECT_FLOAT_EQ(first.normalImpulse, r.normalImpulse / u);
            EXPECT_FLOAT_EQ(first.tangentImpulse, r.tangentImpulse / u);
            EXPECT_EQ(first.points, r.points);
            EXPECT_FLOAT_EQ(first.px, r.px / u);
            EXPECT_FLOAT_EQ(first.py, r.py / u);
        }
        // The scene exercises every phase.
        EXPECT_GT(phases[1], 0);
        EXPECT_GT(phases[4], 0);
        EXPECT_GT(phases[8], 0);
    }
};

}  // namespace

// In two seconds the box lands after about 33 steps and the ball reaches the box's height after
// about 42, so both landings and the contacts that follow are compared.
TEST_F(ContactOracleTest, EventsArriveInBox2DsOrderWithItsNormalsAndImpulses) {
    Expect(kBindingScene);
    Expect("stepWorld(world, 120)");
    std::vector<ContactEvent> raw = RunOracleScene(120, -1);
    std::vector<ContactEvent> lua = ReadLuaEvents();
    CompareWithOracle(lua, raw);
}

TEST_F(ContactOracleTest, DestroyingABodyRaisesTheEndEventsOfItsTouchingContacts) {
    Expect(kBindingScene);
    // 90 steps, the destruction, then 30 more, just as RunOracleScene does with 120 and 90. By
    // step 90 the box has landed, so it has a contact to end.
    Expect("stepWorld(world, 90) box:destroy() stepWorld(world, 30)");
    std::vector<ContactEvent> raw = RunOracleScene(120, 90);
    std::vector<ContactEvent> lua = ReadLuaEvents();
    CompareWithOracle(lua, raw);
    bool sawEnd = false;
    // CompareWithOracle does not ask for an end event. Finding one with the box in the raw list is
    // enough, as the script's list has been compared with it.
    for (const ContactEvent& e : raw) sawEnd |= e.phase == 2 && (e.a == "box" || e.b == "box");
    EXPECT_TRUE(sawEnd);
    // The script's wrapper outlives the body and then answers like a detached one.
    Expect("assert(box:getPosition() == nil)");
}
