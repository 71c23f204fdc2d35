/*
 * Drives `RUDORegion` from Lua, with tiny polygons whose results can be worked out by hand. The
 * fixture prepares the Lua state and publishes the class; the test then passes each chunk to `Run`
 * and expects 0. Inside a chunk the source regions are filled vertex by vertex and blessed before
 * use, while a separate region receives each operation's result.
 */
#include <gtest/gtest.h>

#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-vector/RUDORegion.h"

namespace {

class RegionLua : public RudoLuaTest {
protected:
    // The base set-up comes first, then the class is registered, because the chunks reach it by
    // the global name `RUDORegion`.
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDORegisterLuaClasses<RUDORegion>();
    }
};

}  // namespace

// The script face's worked examples, one chunk each; a chunk fails by
// raising an error.
TEST_F(RegionLua, WorkedExamples) {
    // Polygon and vertex numbers start at 1, so `getPolygon(0)` is nil. A clip line a, b, c keeps
    // the points where a*x + b*y + c >= 0: 1, 0, -0.5 keeps x >= 0.5, so x = 0.75 is inside and
    // 0.25 is not. The two calls that change nothing are checked through the earlier translate,
    // whose first x of 0 + 2 = 2 must survive. `getDistance` from (2, 0.5) gives 1 and the nearest
    // point (1, 0.5).
    const char* chunks[] = {
        "assert(RUDORegion.new():countPolygons() == 0)",
        // Vertices set by hand count only after bless; cull keeps the polygon
        // exactly when it runs anticlockwise.
        R"(local function tri(ccw)
             local r = RUDORegion.new()
             r:reservePolygons(2)
             r:reserveVertices(1, 3)
             r:setVertex(1, 1, 0, 0)
             if ccw then r:setVertex(1, 2, 1, 0) r:setVertex(1, 3, 0, 1)
             else r:setVertex(1, 2, 0, 1) r:setVertex(1, 3, 1, 0) end
             return r
           end
           local out = RUDORegion.new()
           local a = tri(true)
           out:tesselate(a, RUDORegion.TESS_WINDING_POSITIVE)
           assert(out:countPolygons() == 0, "unblessed polygons take no part")
           a:bless()
           out:cull(a, RUDORegion.IS_CLOCKWISE)
           assert(out:countPolygons() == 2)    -- the empty second polygon is corrupt, not clockwise
           out:cull(a, RUDORegion.IS_CLOCKWISE, 0)
           assert(out:countPolygons() == 1)
           local b = tri(false) b:bless()
           out:cull(b, RUDORegion.IS_CLOCKWISE, 0)
           assert(out:countPolygons() == 0))",
        // stroke: one number grows, two make a band, none copies.
        R"(local sq = RUDORegion.new()
           sq:reservePolygons(1) sq:reserveVertices(1, 4)
           sq:setVertex(1, 1, 0, 0) sq:setVertex(1, 2, 1, 0) sq:setVertex(1, 3, 1, 1) sq:setVertex(1, 4, 0, 1)
           sq:bless()
           local r = RUDORegion.new()
           r:stroke(sq, 0.5)
           local p = r:getPolygon(1)
           assert(r:countPolygons() == 1 and #p == 4)
           local minx = math.huge for _, v in ipairs(p) do minx = math.min(minx, v.x) end
           assert(math.abs(minx + 0.5) < 1e-6)
           r:stroke(sq, -0.1, 0.1)
           assert(r:countPolygons() == 2)
           r:stroke(sq)
           assert(r:countPolygons() == 1 and #r:getPolygon(1) == 4)
           -- translate moves every vertex
           r:translate(sq, 2, 3)
           local q = r:getPolygon(1)
           assert(q[1].x == 2 and q[1].y == 3 and q[3].x == 3 and q[3].y == 4)
           assert(r:getPolygon(0) == nil and r:getPolygon(2) == nil)
           -- a zero normal clips nothing; boolean op 7 changes nothing
           r:clip(sq, 0, 0, 5)
           assert(r:countPolygons() == 1 and r:getPolygon(1)[1].x == 2)
           r:boolean(sq, sq, 7)
           assert(r:getPolygon(1)[1].x == 2)
           -- clip by the line x >= 0.5 keeps half
           r:clip(sq, 1, 0, -0.5)
           local xs = {} for _, v in ipairs(r:getPolygon(1)) do assert(v.x >= 0.5 - 1e-6) end
           assert(r:pointInside(0.75, 0.5) and not r:pointInside(0.25, 0.5))
           -- boolean with the default op (or) of two copies is the square
           r:boolean(sq, sq)
           assert(r:countPolygons() == 1)
           local x, y = sq:findExtremity(1, 1)
           assert(x == 1 and y == 1)
           local d, nx, ny = sq:getDistance(2, 0.5)
           assert(math.abs(d - 1) < 1e-6 and nx == 1 and ny == 0.5))",
    };
    // A failed chunk does not stop the loop, and its source is printed to tell which one it was.
    for (const char* c : chunks) EXPECT_EQ(Run(c), 0) << c;
}
