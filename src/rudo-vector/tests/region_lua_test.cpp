#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-vector/RUDORegion.h"

namespace {

class RegionLua : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDORegisterLuaClasses<RUDORegion>();
    }
};

}  // namespace

// The script face's worked examples, one chunk each; a chunk fails by
// raising an error.
TEST_F(RegionLua, WorkedExamples) {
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
    for (const char* c : chunks) EXPECT_EQ(Run(c), 0) << c;
}

// Padding a square with corners at +-c by d: every vertex comes back finite
// and where the float arithmetic puts it (the source's own corner when d is
// lost against c), or the pad is refused with one report and the region
// keeps what it held.
TEST_F(RegionLua, PaddingStaysFiniteOrIsRefused) {
    ASSERT_EQ(Run(R"(
        function square(c)
          local r = RUDORegion.new()
          r:reservePolygons(1) r:reserveVertices(1, 4)
          r:setVertex(1, 1, -c, -c) r:setVertex(1, 2, c, -c) r:setVertex(1, 3, c, c) r:setVertex(1, 4, -c, c)
          r:bless()
          return r
        end
        -- answers the largest |coordinate| and whether every one is finite
        -- and the same in x and y up to sign
        function extent(r)
          local m, ok = 0, r:countPolygons() == 1 and #r:getPolygon(1) == 4
          for _, v in ipairs(r:getPolygon(1) or {}) do
            if v.x ~= v.x or v.y ~= v.y or math.abs(v.x) == math.huge or math.abs(v.y) == math.huge then ok = false end
            if math.abs(math.abs(v.x) - math.abs(v.y)) > 1e-6 * math.abs(v.x) then ok = false end
            m = math.max(m, math.abs(v.x))
          end
          return m, ok
        end)"),
              0);
    struct Case {
        const char* c;
        const char* d;
        const char* want;  // the expected extent, or nil for a refusal
    };
    const Case cases[] = {
        {"1", "0.5", "1.5"},
        {"3e38", "0.1", "extent(square(3e38))"},  // 0.1 is lost against 3e38
        {"3e38", "-1e38", "2e38"},
        {"1e20", "1e19", "1.1e20"},
        {"-3e38", "0.1", "extent(square(3e38))"},
        {"3e38", "1e38", "nil"},
        {"1", "1e39", "nil"},
        {"1", "0/0", "nil"},
    };
    for (const Case& k : cases) {
        const std::string chunk = std::string("local want = ") + k.want + "\n" +
                                  "local out = square(7)\n"
                                  "out:pad(square(" +
                                  k.c + "), " + k.d +
                                  ")\n"
                                  "local m, ok = extent(out)\n"
                                  "assert(ok, 'a vertex not finite, or the square bent')\n"
                                  "if want == nil then assert(m == 7, 'refused: the region as it was, not ' .. m)\n"
                                  "else assert(math.abs(m - want) <= 1e-6 * want, m .. ' not ' .. want) end\n";
        BeginCapture();
        EXPECT_EQ(Run(chunk.c_str()), 0) << chunk;
        const std::string log = EndCapture();
        if (std::string(k.want) == "nil") {
            EXPECT_NE(log.find("RUDORegion.pad: padding by"), std::string::npos) << k.c << " by " << k.d << ": " << log;
            EXPECT_NE(log.find("refused"), std::string::npos) << log;
        } else {
            EXPECT_EQ(log, "") << k.c << " by " << k.d;
        }
    }
}

// A hole is a clockwise polygon of the region: a cut across it must leave
// its piece clockwise, or the piece turns solid. The summed signed areas of
// the clipped region, by a half-plane and by a box region over the same
// half, against shapely's area of the outline less its holes, cut by the
// same half-plane.
TEST_F(RegionLua, ClippingKeepsTheWindingOfHoles) {
    JBTEST_REQUIRE_PYTHON("shapely");
    struct Case {
        const char* polygons;  // Lua: outline anticlockwise, then clockwise holes
        float nx, ny, d;       // kept: nx x + ny y + d >= 0
    };
    const Case cases[] = {
        {"{{0,0, 4,0, 4,4, 0,4}, {1,1, 1,3, 3,3, 3,1}}", 1, 0, -2},     // the hole cut in half
        {"{{0,0, 8,0, 8,4, 0,4}, {5,1, 5,3, 7,3, 7,1}}", 1, 0, -2},     // the hole wholly kept
        {"{{0,0, 8,0, 8,4, 0,4}, {1,1, 1,3, 3,3, 3,1}}", -1, 0, 2.5f},  // the hole partly kept, on the left
        {"{{0,0, 6,0, 6,6, 0,6}, {1,1, 1,5, 5,5, 5,1}}", 1, 1, -6},     // diagonal across the hole
        {"{{0,0, 10,0, 10,4, 0,4}, {1,1, 1,3, 3,3, 3,1}, {6,1, 6,3, 9,3, 9,1}}", 1, 0, -2},  // two holes
    };
    std::string oracle =
        "from shapely.geometry import Polygon\n"
        "def cut(rings, nx, ny, d):\n"
        "    ps = [[(r[i], r[i + 1]) for i in range(0, len(r), 2)] for r in rings]\n"
        "    shape = Polygon(ps[0], ps[1:])\n"
        "    big = 100.0\n"
        "    line = [(x, y) for x, y in [(-big, -big), (big, -big), (big, big), (-big, big)]]\n"
        "    pts = []\n"
        "    for k in range(4):\n"
        "        p, q = line[k], line[(k + 1) % 4]\n"
        "        dp, dq = nx * p[0] + ny * p[1] + d, nx * q[0] + ny * q[1] + d\n"
        "        if dp >= 0: pts.append(p)\n"
        "        if (dp < 0) != (dq < 0):\n"
        "            s = dp / (dp - dq)\n"
        "            pts.append((p[0] + (q[0] - p[0]) * s, p[1] + (q[1] - p[1]) * s))\n"
        "    return shape.intersection(Polygon(pts)).area\n";
    for (const Case& c : cases) {
        std::string rings = c.polygons;
        for (char& ch : rings)
            if (ch == '{') ch = '[';
            else if (ch == '}') ch = ']';
        oracle += "print('%.9f' % cut(" + rings + ", " + std::to_string(c.nx) + ", " + std::to_string(c.ny) + ", " +
                  std::to_string(c.d) + "))\n";
    }
    std::string out;
    ASSERT_EQ(jbtest::RunPythonCode(oracle, {}, &out), 0) << oracle;
    std::istringstream expected(out);
    Run(R"(
        function make(polys)
            local r = RUDORegion.new() r:reservePolygons(#polys)
            for i, p in ipairs(polys) do
                r:reserveVertices(i, #p / 2)
                for k = 1, #p / 2 do r:setVertex(i, k, p[2 * k - 1], p[2 * k]) end
            end
            r:bless() return r
        end
        function area(r)
            local s = 0
            for i = 1, r:countPolygons() do
                local v = r:getPolygon(i)
                for k = 1, #v do local a, b = v[k], v[k % #v + 1]; s = s + (a.x * b.y - b.x * a.y) / 2 end
            end
            return s
        end
        -- The box region over the kept side of the plane, from a square far
        -- larger than the shapes cut by the plane itself.
        function halfBox(nx, ny, d)
            local big = make({{-100, -100, 100, -100, 100, 100, -100, 100}})
            local r = RUDORegion.new() r:clip(big, nx, ny, d) return r
        end
    )");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.polygons);
        double want = -1;
        expected >> want;
        const std::string plane = std::to_string(c.nx) + ", " + std::to_string(c.ny) + ", " + std::to_string(c.d);
        const std::string code = std::string("local a = make(") + c.polygons + ")\n" +
                                 "local byPlane = RUDORegion.new() byPlane:clip(a, " + plane + ")\n" +
                                 "local byBox = RUDORegion.new() byBox:clip(a, halfBox(" + plane + "))\n" +
                                 "planeArea, boxArea = area(byPlane), area(byBox)\n";
        ASSERT_EQ(Run(code.c_str()), 0);
        EXPECT_NEAR(Number("return planeArea"), want, 1e-4);
        EXPECT_NEAR(Number("return boxArea"), want, 1e-4);
    }
}
