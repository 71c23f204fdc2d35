// Every joint kind made through the binding against the same scene built
// on raw Box2D: after the same steps, the bodies' placements, the joint's
// anchors and its reaction force and torque agree, at several units-to-
// metres factors (the binding's scene in script units, the raw one in
// metres).
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Box2DTestSupport.h"

namespace {

constexpr int kSteps = 40;

// The scene: a static ground at the origin, dynamic discs `a` at (1, 2)
// and `b` at (3, 2) (radius 0.25 m, density 1), gravity 10 m/s² down.
// In Lua, m(x) turns metres into script units.
const char* kScene = R"(
    function m(x) return x / u end
    world = RUDOBox2DWorld.new()
    world:setUnitsToMeters(u)
    world:setGravity(0, m(-10))
    ground = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
    a = world:addBody(RUDOBox2DBody.DYNAMIC, m(1), m(2))
    b = world:addBody(RUDOBox2DBody.DYNAMIC, m(3), m(2))
    for _, body in ipairs({a, b}) do
        body:addCircle(0, 0, m(0.25)):setDensity(u * u)
        body:resetMassData()
    end
)";

struct RawScene {
    b2World world{b2Vec2(0.0f, -10.0f)};
    b2Body* ground = nullptr;
    b2Body* a = nullptr;
    b2Body* b = nullptr;
    RawScene() {
        b2BodyDef def;
        ground = world.CreateBody(&def);
        def.type = b2_dynamicBody;
        def.position.Set(1.0f, 2.0f);
        a = world.CreateBody(&def);
        def.position.Set(3.0f, 2.0f);
        b = world.CreateBody(&def);
        b2CircleShape disc;
        disc.m_radius = 0.25f;
        for (b2Body* body : {a, b}) body->CreateFixture(&disc, 1.0f);
    }
};

struct JointCase {
    const char* name;
    // Makes the global `j` (after the scene; may make helper joints first).
    const char* lua;
    // The same on raw Box2D; returns the joint to compare.
    std::function<b2Joint*(RawScene&)> raw;
};

template <class D>
b2Joint* Make(RawScene& s, D& def) {
    return s.world.CreateJoint(&def);
}

b2Joint* RawPin(RawScene& s, b2Body* body, b2Vec2 anchor) {
    b2RevoluteJointDef def;
    def.Initialize(s.ground, body, anchor);
    return Make(s, def);
}

const std::vector<JointCase>& Cases() {
    static const std::vector<JointCase> cases = {
        {"revolute", "j = world:addRevoluteJoint(ground, a, m(0), m(2))",
         [](RawScene& s) { return RawPin(s, s.a, b2Vec2(0, 2)); }},
        {"revolute with limit and motor",
         R"(j = world:addRevoluteJoint(ground, a, m(0), m(2))
            j:setLimit(-30, 10)
            j:setMotor(45, 2 / (u * u), true))",
         [](RawScene& s) {
             auto* j = static_cast<b2RevoluteJoint*>(RawPin(s, s.a, b2Vec2(0, 2)));
             j->SetLimits(-30 * RUDO_BOX2D_D2R, 10 * RUDO_BOX2D_D2R);
             j->EnableLimit(true);
             j->SetMotorSpeed(45 * RUDO_BOX2D_D2R);
             j->SetMaxMotorTorque(2);
             j->EnableMotor(true);
             return j;
         }},
        {"revolute local",
         R"(pin = world:addRevoluteJoint(ground, a, m(0), m(2))
            j = world:addRevoluteJointLocal(a, b, m(1), m(0), m(-1), m(0)))",
         [](RawScene& s) {
             RawPin(s, s.a, b2Vec2(0, 2));
             b2RevoluteJointDef def;
             def.bodyA = s.a;
             def.bodyB = s.b;
             def.localAnchorA.Set(1, 0);
             def.localAnchorB.Set(-1, 0);
             return Make(s, def);
         }},
        {"prismatic with limit and motor",
         R"(j = world:addPrismaticJoint(ground, a, m(1), m(2), 1, 1)
            j:setLimit(m(-0.5), m(0.5))
            j:setMotor(m(0.3), m(20), true))",
         [](RawScene& s) {
             b2PrismaticJointDef def;
             def.Initialize(s.ground, s.a, b2Vec2(1, 2), b2Vec2(1, 1));
             auto* j = static_cast<b2PrismaticJoint*>(Make(s, def));
             j->SetLimits(-0.5f, 0.5f);
             j->EnableLimit(true);
             j->SetMotorSpeed(0.3f);
             j->SetMaxMotorForce(20);
             j->EnableMotor(true);
             return j;
         }},
        {"wheel with motor",
         R"(j = world:addWheelJoint(ground, a, m(1), m(2), 0, 1)
            j:setMotor(90, 5 / (u * u)))",
         [](RawScene& s) {
             b2WheelJointDef def;
             def.Initialize(s.ground, s.a, b2Vec2(1, 2), b2Vec2(0, 1));
             b2LinearStiffness(def.stiffness, def.damping, 2.0f, 0.7f, s.ground, s.a);
             auto* j = static_cast<b2WheelJoint*>(Make(s, def));
             j->SetMotorSpeed(90 * RUDO_BOX2D_D2R);
             j->SetMaxMotorTorque(5);
             j->EnableMotor(true);
             return j;
         }},
        {"distance", "j = world:addDistanceJoint(ground, a, m(0), m(4), m(1), m(2))",
         [](RawScene& s) {
             b2DistanceJointDef def;
             def.Initialize(s.ground, s.a, b2Vec2(0, 4), b2Vec2(1, 2));
             return Make(s, def);
         }},
        {"distance with spring", "j = world:addDistanceJoint(ground, a, m(0), m(4), m(1), m(2), 1.5, 0.2)",
         [](RawScene& s) {
             b2DistanceJointDef def;
             def.Initialize(s.ground, s.a, b2Vec2(0, 4), b2Vec2(1, 2));
             def.minLength = 0.0f;
             def.maxLength = 100000.0f;
             b2LinearStiffness(def.stiffness, def.damping, 1.5f, 0.2f, s.ground, s.a);
             return Make(s, def);
         }},
        {"friction", "j = world:addFrictionJoint(ground, a, m(1), m(2), m(3), 1 / (u * u))",
         [](RawScene& s) {
             b2FrictionJointDef def;
             def.Initialize(s.ground, s.a, b2Vec2(1, 2));
             def.maxForce = 3;
             def.maxTorque = 1;
             return Make(s, def);
         }},
        {"motor",
         R"(j = world:addMotorJoint(ground, a)
            j:setLinearOffset(m(0.5), m(2.5))
            j:setAngularOffset(30)
            j:setMaxForce(m(50))
            j:setMaxTorque(5 / (u * u))
            j:setCorrectionFactor(0.2))",
         [](RawScene& s) {
             b2MotorJointDef def;
             def.Initialize(s.ground, s.a);
             auto* j = static_cast<b2MotorJoint*>(Make(s, def));
             j->SetLinearOffset(b2Vec2(0.5f, 2.5f));
             j->SetAngularOffset(30 * RUDO_BOX2D_D2R);
             j->SetMaxForce(50);
             j->SetMaxTorque(5);
             j->SetCorrectionFactor(0.2f);
             return j;
         }},
        {"mouse", "j = world:addMouseJoint(ground, a, m(2), m(3), m(100))",
         [](RawScene& s) {
             b2MouseJointDef def;
             def.bodyA = s.ground;
             def.bodyB = s.a;
             def.target.Set(2, 3);
             def.maxForce = 100;
             b2LinearStiffness(def.stiffness, def.damping, 5.0f, 0.7f, s.ground, s.a);
             return Make(s, def);
         }},
        {"pulley", "j = world:addPulleyJoint(a, b, m(1), m(4), m(3), m(4), m(1), m(2), m(3), m(2), 1.5, m(2), m(2))",
         [](RawScene& s) {
             b2PulleyJointDef def;
             def.Initialize(s.a, s.b, b2Vec2(1, 4), b2Vec2(3, 4), b2Vec2(1, 2), b2Vec2(3, 2), 1.5f);
             def.lengthA = 2;
             def.lengthB = 2;
             return Make(s, def);
         }},
        {"rope", "j = world:addRopeJoint(ground, a, m(1.5), m(0), m(2), m(1), m(2))",
         [](RawScene& s) {
             b2DistanceJointDef def;
             def.bodyA = s.ground;
             def.bodyB = s.a;
             def.localAnchorA.Set(0, 2);
             def.localAnchorB.Set(0, 0);
             def.length = 1.5f;
             def.minLength = 0.0f;
             def.maxLength = 1.5f;
             return Make(s, def);
         }},
        {"weld", "j = world:addWeldJoint(ground, a, m(0), m(2))",
         [](RawScene& s) {
             b2WeldJointDef def;
             def.Initialize(s.ground, s.a, b2Vec2(0, 2));
             return Make(s, def);
         }},
        {"weld with spring", "j = world:addWeldJoint(ground, a, m(0), m(2), 3, 0.5)",
         [](RawScene& s) {
             b2WeldJointDef def;
             def.Initialize(s.ground, s.a, b2Vec2(0, 2));
             b2AngularStiffness(def.stiffness, def.damping, 3.0f, 0.5f, s.ground, s.a);
             return Make(s, def);
         }},
        {"gear",
         R"(pinA = world:addRevoluteJoint(ground, a, m(1), m(2))
            pinB = world:addRevoluteJoint(ground, b, m(3.5), m(2))
            a:setAngularVelocity(90)
            j = world:addGearJoint(pinA, pinB, 2))",
         [](RawScene& s) {
             b2GearJointDef def;
             def.joint1 = RawPin(s, s.a, b2Vec2(1, 2));
             def.joint2 = RawPin(s, s.b, b2Vec2(3.5f, 2));
             s.a->SetAngularVelocity(90 * RUDO_BOX2D_D2R);
             def.bodyA = s.ground;
             def.bodyB = s.b;
             def.ratio = 2;
             return Make(s, def);
         }},
    };
    return cases;
}

class Box2DJointOracleTest : public Box2DLuaTest {
protected:
    // The numbers a chunk returns.
    std::vector<double> Numbers(const std::string& code) {
        int top = lua_gettop(L);
        std::vector<double> out;
        if (luaL_loadbuffer(L, code.c_str(), code.size(), "=test") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_settop(L, top);
            return out;
        }
        for (int i = top + 1; i <= lua_gettop(L); ++i) out.push_back(lua_tonumber(L, i));
        lua_settop(L, top);
        return out;
    }
};

void ExpectClose(double got, double want, const char* what) {
    EXPECT_NEAR(got, want, 1e-4 * std::max(1.0, std::fabs(want))) << what;
}

}  // namespace

TEST_F(Box2DJointOracleTest, EveryJointKindMovesItsSceneAsRawBox2DDoes) {
    for (float u : {1.0f, 0.5f, 2.0f}) {
        for (const JointCase& c : Cases()) {
            SCOPED_TRACE(std::string(c.name) + " at u = " + std::to_string(u));
            Expect(("u = " + std::to_string(u)).c_str());
            Expect(kScene);
            Expect(c.lua);
            Expect(("stepWorld(world, " + std::to_string(kSteps) + ")").c_str());
            std::vector<double> got = Numbers(R"(
                local ax, ay = a:getPosition()
                local bx, by = b:getPosition()
                local p, q = j:getAnchorA()
                local r, s = j:getAnchorB()
                local fx, fy = j:getReactionForce()
                return ax, ay, bx, by, a:getAngle(), b:getAngle(), p, q, r, s, fx, fy, j:getReactionTorque()
            )");
            ASSERT_EQ(got.size(), 13u);

            RawScene raw;
            b2Joint* joint = c.raw(raw);
            for (int i = 0; i < kSteps; ++i) raw.world.Step(1.0f / 60.0f, 10, 10);
            b2Vec2 f = joint->GetReactionForce(60.0f);
            double want[13] = {raw.a->GetPosition().x / u,
                               raw.a->GetPosition().y / u,
                               raw.b->GetPosition().x / u,
                               raw.b->GetPosition().y / u,
                               raw.a->GetAngle() * RUDO_BOX2D_R2D,
                               raw.b->GetAngle() * RUDO_BOX2D_R2D,
                               joint->GetAnchorA().x / u,
                               joint->GetAnchorA().y / u,
                               joint->GetAnchorB().x / u,
                               joint->GetAnchorB().y / u,
                               f.x / u,
                               f.y / u,
                               joint->GetReactionTorque(60.0f) / (u * u)};
            const char* names[13] = {"a.x",     "a.y",        "b.x",        "b.y",        "a angle",
                                     "b angle", "anchor A x", "anchor A y", "anchor B x", "anchor B y",
                                     "force x", "force y",    "torque"};
            for (int i = 0; i < 13; ++i) ExpectClose(got[i], want[i], names[i]);
            // The scene moved: a joint that did nothing would pass the rest.
            EXPECT_GT(std::fabs(f.x) + std::fabs(f.y) + std::fabs(joint->GetReactionTorque(60.0f)), 1e-3);
        }
    }
}
