// Box queries and ray casts through the binding against raw Box2D on the
// same scene (script units with u = 2 against metres), and their filters,
// modes and callbacks.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <random>
#include <string>
#include <vector>

#include "Box2DTestSupport.h"

namespace {

// A box keeps its size in a and b, so its upper corner is x + a, y + b. A circle uses a alone; its
// b is drawn but never read.
struct Shape {
    bool circle;
    float x, y, a, b;  // circle: centre, radius; box: lower corner, upper corner offsets
};

// The fixed seed repeats the scene from run to run. The braces evaluate left to right, so the
// draws always go to x, y, a, b in that order. Every third shape from index 0 is a circle, which
// gives 14 circles and 26 boxes, and sizes of at least 0.5 keep the boxes from degenerating.
std::vector<Shape> MakeShapes() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-20, 20), size(0.5f, 3);
    std::vector<Shape> shapes;
    for (int i = 0; i < 40; ++i) shapes.push_back({i % 3 == 0, pos(rng), pos(rng), size(rng), size(rng)});
    return shapes;
}

// The scene in script units as a Lua chunk: fixture i gets the field id = i.
std::string LuaScene(const std::vector<Shape>& shapes) {
    // The factor is set before the fixtures are added, so their coordinates are taken at u = 2.
    // Body type 0 is the static body, at the origin, so body and world coordinates agree.
    std::string s = "world = RUDOBox2DWorld.new() world:setUnitsToMeters(2) local b = world:addBody(0)\n";
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& sh = shapes[i];
        char line[200];
        // Nine significant digits bring a float back unchanged through text, so both scenes start
        // from the same numbers.
        if (sh.circle)
            snprintf(line, sizeof line, "b:addCircle(%.9g, %.9g, %.9g).id = %zu\n", sh.x, sh.y, sh.a, i);
        else
            snprintf(line, sizeof line, "b:addRect(%.9g, %.9g, %.9g, %.9g).id = %zu\n", sh.x, sh.y, sh.x + sh.a,
                     sh.y + sh.b, i);
        s += line;
    }
    return s;
}

// The same scene in metres, built as the binding builds it.
void BuildRaw(b2World& world, const std::vector<Shape>& shapes) {
    // A default b2BodyDef describes a static body at the origin, matching addBody(0) in the
    // script.
    b2BodyDef def;
    b2Body* body = world.CreateBody(&def);
    const float u = 2;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& sh = shapes[i];
        b2FixtureDef fd;
        // The pointer holds i + 1, and the callbacks below subtract 1 to get the script's id back.
        fd.userData.pointer = i + 1;
        // Both shapes are declared outside the branches because fd.shape points at one of them
        // until CreateFixture has cloned it.
        b2CircleShape circle;
        b2PolygonShape box;
        if (sh.circle) {
            circle.m_p.Set(sh.x * u, sh.y * u);
            circle.m_radius = sh.a * u;
            fd.shape = &circle;
        } else {
            // The upper corner is rounded in script units first, as LuaScene passes it, and only
            // then are the half extents scaled. A box at x = 4 with a = 1 gives x1 = 5, hx = 1 and
            // a centre at 9, so it spans 8 to 10 metres.
            float x1 = sh.x + sh.a, y1 = sh.y + sh.b;
            float hx = std::fabs(x1 - sh.x) * 0.5f * u, hy = std::fabs(y1 - sh.y) * 0.5f * u;
            box.SetAsBox(hx, hy, b2Vec2(sh.x * u + hx, sh.y * u + hy), 0);
            fd.shape = &box;
        }
        body->CreateFixture(&fd);
    }
}

// Returning the fraction clips the ray at this hit, so Box2D reports only nearer ones afterwards
// and the last report kept is the nearest. The id stays -1 on a miss.
class NearestRaw : public b2RayCastCallback {
public:
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
        id = static_cast<int>(f->GetUserData().pointer) - 1;
        point = p;
        normal = n;
        return fraction;
    }
    int id = -1;
    b2Vec2 point{0, 0}, normal{0, 0};
};

// Returning 1 goes on with the ray unclipped, so every fixture it crosses is reported. The order
// is that of the tree walk, not of distance.
class AllRaw : public b2RayCastCallback {
public:
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
        ids.push_back(static_cast<int>(f->GetUserData().pointer) - 1);
        return 1;
    }
    std::vector<int> ids;
};

// Returning true keeps the query going. Box2D reports by the broad phase's enlarged boxes, so a
// fixture close to the query box can be listed without touching it.
class BoxRaw : public b2QueryCallback {
public:
    bool ReportFixture(b2Fixture* f) override {
        ids.push_back(static_cast<int>(f->GetUserData().pointer) - 1);
        return true;
    }
    std::vector<int> ids;
};

// Reads a global Lua array of numbers in order. The table stays at the top of the stack while each
// element is pushed and popped, and the last pop leaves the stack as it was found.
std::vector<int> ReadIds(lua_State* L, const char* global) {
    std::vector<int> ids;
    lua_getglobal(L, global);
    int n = static_cast<int>(lua_objlen(L, -1));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, -1, i);
        ids.push_back(static_cast<int>(lua_tonumber(L, -1)));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return ids;
}

}  // namespace

// Both worlds receive the same fixtures in the same order, so their trees are walked alike. That
// lets the id lists be compared with their order, not just as sets.
TEST_F(Box2DLuaTest, RayCastsAndBoxQueriesMatchRawBox2D) {
    std::vector<Shape> shapes = MakeShapes();
    Expect(LuaScene(shapes).c_str());
    b2World raw(b2Vec2(0, 0));
    BuildRaw(raw, shapes);
    std::mt19937 rng(11);
    // The end points reach past the shapes' positions, so rays can start outside the scene and
    // some can miss it.
    std::uniform_real_distribution<float> pos(-25, 25);
    int hits = 0;
    for (int k = 0; k < 60; ++k) {
        float x1 = pos(rng), y1 = pos(rng), x2 = pos(rng), y2 = pos(rng);
        SCOPED_TRACE("ray " + std::to_string(k));
        char code[600];
        // On a miss the script stores -1 as the id, the value NearestRaw starts with, so hits and
        // misses go through one comparison. The corners of the box query are sorted because a
        // reversed box finds nothing.
        snprintf(code, sizeof code, R"(
            local hit, f, x, y, nx, ny = world:getRayCast(%.9g, %.9g, %.9g, %.9g)
            result = { hit = hit, id = f and f.id or -1, x = x or 0, y = y or 0, nx = nx or 0, ny = ny or 0 }
            all = {}
            local ahit, af = world:getRayCastAll(%.9g, %.9g, %.9g, %.9g, function(f) all[#all + 1] = f.id return true end)
            lastAll = af and af.id or -1
            box = {}
            world:queryAABB(%.9g, %.9g, %.9g, %.9g, function(f) box[#box + 1] = f.id return true end)
        )",
                 x1, y1, x2, y2, x1, y1, x2, y2, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                 std::max(y1, y2));
        Expect(code);
        NearestRaw nearest;
        raw.RayCast(&nearest, b2Vec2(x1 * 2, y1 * 2), b2Vec2(x2 * 2, y2 * 2));
        EXPECT_EQ(Number("return result.id"), nearest.id);
        EXPECT_EQ(Bool("return result.hit"), nearest.id >= 0);
        if (nearest.id >= 0) {
            ++hits;
            // Points come back in script units, so the raw ones are halved. The normal is a
            // direction of length 1 and is compared unscaled.
            EXPECT_FLOAT_EQ(Number("return result.x"), nearest.point.x / 2);
            EXPECT_FLOAT_EQ(Number("return result.y"), nearest.point.y / 2);
            EXPECT_FLOAT_EQ(Number("return result.nx"), nearest.normal.x);
            EXPECT_FLOAT_EQ(Number("return result.ny"), nearest.normal.y);
        }
        AllRaw all;
        raw.RayCast(&all, b2Vec2(x1 * 2, y1 * 2), b2Vec2(x2 * 2, y2 * 2));
        EXPECT_EQ(ReadIds(L, "all"), all.ids);
        // With a callback that accepts everything, the fixture returned by getRayCastAll is the
        // last one reported, which need not be the farthest.
        EXPECT_EQ(Number("return lastAll"), all.ids.empty() ? -1 : all.ids.back());
        BoxRaw box;
        b2AABB aabb;
        aabb.lowerBound.Set(std::min(x1, x2) * 2, std::min(y1, y2) * 2);
        aabb.upperBound.Set(std::max(x1, x2) * 2, std::max(y1, y2) * 2);
        raw.QueryAABB(&box, aabb);
        EXPECT_EQ(ReadIds(L, "box"), box.ids);
    }
    // Without enough hits the loop would mostly compare misses with misses and pass while proving
    // little.
    EXPECT_GT(hits, 10);
}

// The script's steps build on each other, since filters set on near and far stay in force. At
// first both have category 1, so a ray filtered by 2 misses; far:setFilter(2) then makes far the
// only match. Later near gets mask 0, which getRayCastNearest skips while getRayCast still finds
// it. The ray runs along y = 0 and enters near at x = 4 and far at x = 7.
TEST_F(Box2DLuaTest, RayCastFiltersModesAndCallbacks) {
    Expect(R"(
        local w = RUDOBox2DWorld.new()
        local b = w:addBody(0)
        local near = b:addRect(4, -1, 5, 1)
        local far = b:addRect(7, -1, 8, 1)
        near.id, far.id = "near", "far"
        local hit, f, x, y, nx, ny = w:getRayCast(0, 0, 10, 0)
        assert(hit == true and f == near and x == 4 and y == 0 and nx == -1 and ny == 0)
        -- the same in script units with u = 2
        local w2 = RUDOBox2DWorld.new()
        w2:setUnitsToMeters(2)
        w2:addBody(0):addRect(4, -1, 5, 1)
        hit, f, x, y, nx, ny = w2:getRayCast(0, 0, 10, 0)
        assert(hit and x == 4 and y == 0 and nx == -1 and ny == 0)
        -- a callback that refuses everything; one that takes only the far box
        assert(w:getRayCast(0, 0, 10, 0, function() return false end) == false)
        hit, f = w:getRayCast(0, 0, 10, 0, function(f) return f.id == "far" end)
        assert(hit and f == far)
        -- "any" without a callback is the nearest, like getRayCast
        hit, f = w:getRayCastAny(0, 0, 10, 0)
        assert(f == near)
        -- category 2 skips fixtures of category 1 (plain and Lua variants)
        assert(w:getRayCast(0, 0, 10, 0, nil, 2) == false)
        assert(w:getRayCast(0, 0, 10, 0, function() return true end, 2) == false)
        far:setFilter(2)
        hit, f = w:getRayCast(0, 0, 10, 0, nil, 2)
        assert(f == far)
        -- the typed variants skip a fixture whose mask bits are 0, even unfiltered
        near:setFilter(1, 0)
        hit, f = w:getRayCastNearest(0, 0, 10, 0, function() return true end)
        assert(f == far)
        hit, f = w:getRayCast(0, 0, 10, 0, function(f) return f == near end)
        assert(f == near)
        -- a zero-length ray finds nothing (Box2D would assert)
        assert(w:getRayCast(0, 0, 0, 0) == false)
        -- an error in the callback counts as accepting the fixture
        hit, f = w:getRayCast(0, 0, 10, 0, function(f) error("boom") end)
        assert(hit, tostring(hit) .. " " .. tostring(f))
        -- the box query: a callback returning nothing stops after one; a reversed box finds nothing
        local n = 0
        w:queryAABB(-10, -10, 10, 10, function() n = n + 1 end)
        assert(n == 1)
        n = 0
        w:queryAABB(10, -10, -10, 10, function() n = n + 1 return true end)
        assert(n == 0)
        w:queryAABB(-10, -10, 10, 10, function() n = n + 1 return true end)
        assert(n == 2)
    )");
}
