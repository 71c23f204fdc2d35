// The game's physics: the floor-and-height contact filter against raw Box2D
// running the same scene with the same rule written out plainly (its own
// filter class, Box2D's default rule spelled out), and the game body's
// script methods.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "kesp-game/DQBox2DBody.h"
#include "kesp-game/DQBox2DWorld.h"
#include "rudo-box2d/tests/Box2DTestSupport.h"

namespace {

// What the plain world knows of a body.
struct PlainBody {
    bool game;
    int floor;
    // Already truncated to a whole number, as the game body's setHeight does; the filter uses it
    // as it is.
    float height;
};

class PlainFloorFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        const b2Filter& a = fa->GetFilterData();
        const b2Filter& b = fb->GetFilterData();
        bool pass;
        // A shared nonzero group decides alone by its sign, and the category and mask bits are
        // then not looked at.
        if (a.groupIndex == b.groupIndex && a.groupIndex != 0) pass = a.groupIndex > 0;
        else pass = (a.maskBits & b.categoryBits) != 0 && (a.categoryBits & b.maskBits) != 0;
        // The user data must point at a PlainBody on every body of this world, engine-like ones
        // included, since it is read before the game flag is tested.
        const PlainBody* pa = reinterpret_cast<PlainBody*>(fa->GetBody()->GetUserData().pointer);
        const PlainBody* pb = reinterpret_cast<PlainBody*>(fb->GetBody()->GetUserData().pointer);
        if (!pa->game || !pb->game) return pass;
        // A negative height reaches downwards, so the ends are sorted: floor 2 with height -1
        // covers 1 to 2.
        const float aLow = std::min<float>(pa->floor, pa->floor + pa->height);
        const float aHigh = std::max<float>(pa->floor, pa->floor + pa->height);
        const float bLow = std::min<float>(pb->floor, pb->floor + pb->height);
        const float bHigh = std::max<float>(pb->floor, pb->floor + pb->height);
        // The ranges include their ends, so 0 to 1 meets 1 to 1, while 0 to 0 and 1 to 1 stay
        // apart. A positive group cannot override a failed floor test.
        return pass && aLow <= bHigh && bLow <= aHigh;
    }
};

int TouchingContacts(b2World& world) {
    int n = 0;
    // Box2D also lists contacts whose bounding boxes overlap but whose shapes do not touch, so the
    // list's length alone would count too many.
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) n += c->IsTouching() ? 1 : 0;
    return n;
}

struct FloorCase {
    bool gameA, gameB;
    int floorA;
    double heightA;
    int floorB;
    double heightB;
    int groupA, groupB;
    bool collide;
};

// The plain scene: two dynamic unit boxes half overlapping, no gravity.
struct PlainScene {
    // Declared before the world, so it is destroyed after it: the world keeps only a pointer to
    // the filter.
    PlainFloorFilter filter;
    b2World world{b2Vec2(0, 0)};
    PlainBody info[2];
    b2Body* bodies[2];
    explicit PlainScene(const FloorCase& c) {
        world.SetContactFilter(&filter);
        // Truncation goes toward zero, so 0.5 becomes 0 and 2.7 becomes 2. The body then covers a
        // single floor, or floors 0 to 2 when it stands on 0.
        info[0] = {c.gameA, c.floorA, static_cast<float>(c.gameA ? std::trunc(c.heightA) : 0)};
        info[1] = {c.gameB, c.floorB, static_cast<float>(c.gameB ? std::trunc(c.heightB) : 0)};
        for (int i = 0; i < 2; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(i * 0.5f, 0);
            // Points into this scene's own array, so the scene must stay where it is while its
            // world is in use.
            def.userData.pointer = reinterpret_cast<uintptr_t>(&info[i]);
            bodies[i] = world.CreateBody(&def);
            b2PolygonShape box;
            // The box is centred half a unit from the body's origin, giving corners 0,0 and 1,1
            // like the script's addRect. The first box covers x 0 to 1, the second 0.5 to 1.5.
            box.SetAsBox(0.5f, 0.5f, b2Vec2(0.5f, 0.5f), 0);
            b2FixtureDef fd;
            fd.shape = &box;
            // Only the group is set; Box2D's default category 1 and mask 0xFFFF are what the
            // script passes to setFilter.
            fd.filter.groupIndex = static_cast<int16>(i == 0 ? c.groupA : c.groupB);
            bodies[i]->CreateFixture(&fd);
        }
    }
    void Step(int n) {
        // Step length and iteration counts shape how the overlap is pushed apart, so changing them
        // here can break the position comparison with the game world.
        for (int i = 0; i < n; ++i) world.Step(1.0f / 60.0f, 10, 10);
    }
};

class DQBox2DTest : public Box2DLuaTest {
protected:
    void SetUp() override {
        Box2DLuaTest::SetUp();
        RUDORegisterLuaClasses<DQBox2DWorld, DQBox2DBody, DQBox2DFixture>();
    }
    // Makes the game scene of `c` in Lua: world w, bodies a and b.
    void MakeScene(const FloorCase& c) {
        char code[1024];
        // Heights are printed with 17 significant digits so that Lua reads back the same double.
        // Floor and height are set only on game bodies, and after the fixture exists, so the
        // setters act on a body that already has a shape.
        snprintf(code, sizeof code, R"(
            w = DQBox2DWorld.new()
            local function body(game, x, floor, height, group)
                local b = game and w:addDQBody(RUDOBox2DBody.DYNAMIC, x, 0) or w:addBody(RUDOBox2DBody.DYNAMIC, x, 0)
                local f = b:addRect(0, 0, 1, 1)
                f:setFilter(1, 0xFFFF, group)
                if game then b:setFloor(floor) b:setHeight(height) end
                return b
            end
            a = body(%s, 0, %d, %.17g, %d)
            b = body(%s, 0.5, %d, %.17g, %d))",
                 c.gameA ? "true" : "false", c.floorA, c.heightA, c.groupA, c.gameB ? "true" : "false", c.floorB,
                 c.heightB, c.groupB);
        ASSERT_EQ(Run(code), 0);
        world = Global<DQBox2DWorld>("w");
        ASSERT_NE(world, nullptr);
    }
    DQBox2DWorld* world = nullptr;
};

TEST_F(DQBox2DTest, FloorFilterAgreesWithPlainBox2D) {
    const FloorCase cases[] = {
        // Same floor, default heights: collide; neighbouring floors: not.
        {true, true, 0, 0.5, 0, 0.5, 0, 0, true},
        {true, true, 0, 0.5, 1, 0.5, 0, 0, false},
        // Height 1 on floor 0 touches floor 1.
        {true, true, 0, 1, 1, 0.5, 0, 0, true},
        // Height -1 on floor 2 reaches down to 1.
        {true, true, 2, -1, 1, 0.5, 0, 0, true},
        {true, true, 3, -1, 1, 0.5, 0, 0, false},
        // 2.7 is stored as 2: floor 0 reaches 2, not 3.
        {true, true, 0, 2.7, 2, 0, 0, 0, true},
        {true, true, 0, 2.7, 3, 0, 0, 0, false},
        // A game body beside an engine body: floors play no part.
        {true, false, 0, 0.5, 5, 0.5, 0, 0, true},
        // The same negative group never collides, the same positive always
        // (after the floor test).
        {true, true, 0, 0.5, 0, 0.5, -1, -1, false},
        {true, true, 0, 0.5, 1, 0.5, 2, 2, false},
        {true, true, 0, 0.5, 0, 0.5, 2, 2, true},
    };
    for (const FloorCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "floors " << c.floorA << "/" << c.floorB << " heights " << c.heightA << "/"
                                          << c.heightB << " groups " << c.groupA << "/" << c.groupB);
        MakeScene(c);
        // A failed ASSERT in MakeScene returns only from MakeScene, so the null has to be caught
        // here before the world is used.
        if (!world) return;
        PlainScene plain(c);
        for (int i = 0; i < 20; ++i) {
            world->OnUpdate(1.0 / 60.0);
            plain.Step(1);
        }
        // The plain world is held to the table first and the game world to the plain one next,
        // which shows whether the written-out rule or the game's filter disagrees.
        EXPECT_EQ(TouchingContacts(plain.world), c.collide ? 1 : 0);
        EXPECT_EQ(TouchingContacts(*world->GetB2World()), TouchingContacts(plain.world));
        // Both scenes moved alike.
        const char* names[] = {"a", "b"};
        for (int i = 0; i < 2; ++i) {
            const b2Transform& ours = Global<RUDOBox2DBody>(names[i])->GetBody()->GetTransform();
            const b2Transform& theirs = plain.bodies[i]->GetTransform();
            // Colliding boxes push each other apart and passing ones stay put, so a wrong filter
            // decision would also show in the positions.
            EXPECT_NEAR(ours.p.x, theirs.p.x, 1e-5);
            EXPECT_NEAR(ours.p.y, theirs.p.y, 1e-5);
            EXPECT_NEAR(ours.q.s, theirs.q.s, 1e-5);
        }
        // Lets go of the scene before the next case builds its own; the world pointer must not be
        // used again until MakeScene has set it.
        ASSERT_EQ(Run("w = nil a = nil b = nil collectgarbage()"), 0);
    }
}

TEST_F(DQBox2DTest, SettingTheHeightRefiltersAtTheNextStep) {
    // Both heights truncate to 0, so the ranges are 0 to 0 and 1 to 1 and the pair starts out
    // filtered.
    const FloorCase c = {true, true, 0, 0.5, 1, 0.5, 0, 0, false};
    MakeScene(c);
    ASSERT_NE(world, nullptr);
    PlainScene plain(c);
    auto refilterPlain = [&] {
        // Changing PlainBody tells Box2D nothing. Refilter flags the fixture's existing contacts
        // for another filter test and lets new pairs be found; on the game side the script setters
        // alone have to bring this about.
        for (b2Fixture* f = plain.bodies[0]->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    };
    auto step = [&] {
        world->OnUpdate(1.0 / 60.0);
        plain.Step(1);
        EXPECT_EQ(TouchingContacts(*world->GetB2World()), TouchingContacts(plain.world));
    };
    step();
    EXPECT_EQ(TouchingContacts(plain.world), 0);
    // The pair is made at the end of the next step and touches from the one
    // after.
    ASSERT_EQ(Run("a:setHeight(1)"), 0);
    // The first body now covers 0 to 1 and meets the second at floor 1.
    plain.info[0].height = 1;
    refilterPlain();
    step();
    step();
    EXPECT_EQ(TouchingContacts(plain.world), 1);
    // A flagged contact that no longer passes goes at the next step.
    ASSERT_EQ(Run("a:setFloor(-5)"), 0);
    // With height still 1 the range becomes -5 to -4, clear of floor 1.
    plain.info[0].floor = -5;
    refilterPlain();
    step();
    EXPECT_EQ(TouchingContacts(plain.world), 0);
}

TEST_F(DQBox2DTest, BodyMethods) {
    // The setters cut toward zero: -0.5 gives 0 and -3.2 gives -3, where rounding down would give
    // -1 and -4. The default height 0.5 is read back uncut because it never went through the
    // setter. For the forward speed, a turn of 90 degrees makes the x axis (0, 1), so location
    // (10, 0) projects to 0 and (10, 4) to 4; the velocity (0, 7) would have given 0 in the
    // unturned check, not 10.
    ASSERT_EQ(Run(R"(
        w = DQBox2DWorld.new()
        b = w:addDQBody(RUDOBox2DBody.DYNAMIC, 10, 0)
        assert(b:getClassName() == "DQBox2DBody" and w:getClassName() == "DQBox2DWorld")
        assert(b:getFloor() == 0 and b:getHeight() == 0.5)
        b:setFloor(3.9)    assert(b:getFloor() == 3)
        b:setHeight(2.7)   assert(b:getHeight() == 2)
        b:setHeight(-0.5)  assert(b:getHeight() == 0)
        b:setHeight(-3.2)  assert(b:getHeight() == -3)
        b:forceRefilter()
        -- The position, not the velocity, projected on the body's x axis.
        b:setLinearVelocity(0, 7)
        assert(math.abs(b:getForwardSpeed() - 10) < 1e-5)
        b:setTransform(10, 0, 90)
        assert(math.abs(b:getForwardSpeed()) < 1e-4)
        b:setTransform(10, 4, 90)
        assert(math.abs(b:getForwardSpeed() - 4) < 1e-4)
        assert(b:getAttr(RUDOTransform.ATTR_X_LOC) == 10)
        e = w:addBody(RUDOBox2DBody.STATIC, 0, 0)
        assert(e:getClassName() == "RUDOBox2DBody")
        f = DQBox2DFixture.new()
        assert(f:getClassName() == "DQBox2DFixture")
    )"),
              0);
    // The z location is claimed as handled and left alone; an engine body
    // does not claim it.
    const uint32_t zLoc = RUDOAttribute::Pack(RUDOTransform::GetTypeID(), RUDOTransform::ATTR_Z_LOC);
    RUDOAttribute attr;
    attr.Clear();
    EXPECT_TRUE(Global<DQBox2DBody>("b")->ApplyAttrOp(zLoc, attr, RUDOAttribute::GET));
    // Clear flags show that the operation was claimed without any value being stored.
    EXPECT_EQ(attr.mFlags, 0u);
    attr.Clear();
    EXPECT_FALSE(Global<RUDOBox2DBody>("e")->ApplyAttrOp(zLoc, attr, RUDOAttribute::GET));
    BeginCapture();
    // A body made with new rather than by a world has no Box2D body behind it; the method logs
    // that and returns nil instead of raising an error.
    ASSERT_EQ(Run("assert(DQBox2DBody.new():getForwardSpeed() == nil)"), 0);
    EXPECT_NE(EndCapture().find("Attempt to access missing Box2D body instance"), std::string::npos);
    BeginCapture();
    // 7 is none of Box2D's body types. The refusal is a nil result plus a log message, so the
    // script itself still ends normally.
    ASSERT_EQ(Run("assert(w:addDQBody(7) == nil)"), 0);
    EXPECT_NE(EndCapture().find("Invalid value for addDQBody"), std::string::npos);
}

TEST_F(DQBox2DTest, AddDQBodyRefusedInsideAHandler) {
    // The boxes overlap from the start, so a single update is enough to begin the contact and call
    // the handler, which runs while the world is stepping.
    ASSERT_EQ(Run(R"(
        w = DQBox2DWorld.new()
        a = w:addDQBody(RUDOBox2DBody.DYNAMIC, 0, 0)
        b = w:addDQBody(RUDOBox2DBody.DYNAMIC, 0.5, 0)
        local fa = a:addRect(0, 0, 1, 1)
        b:addRect(0, 0, 1, 1)
        made = false
        fa:setCollisionHandler(function() made = w:addDQBody(RUDOBox2DBody.DYNAMIC, 0, 0) ~= nil end)
    )"),
              0);
    BeginCapture();
    Global<DQBox2DWorld>("w")->OnUpdate(1.0 / 60.0);
    EXPECT_NE(EndCapture().find("Attempt to perform illegal operation during collision update"), std::string::npos);
    // The flag would also stay false if the handler never ran; the captured message above is what
    // shows that it ran and was refused.
    EXPECT_FALSE(Bool("return made"));
}

}  // namespace
