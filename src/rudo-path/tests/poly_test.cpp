// Polygon paths, the clipper and the partition as scripts use them; random
// polygons with holes partitioned and checked with shapely (poly_oracle.py).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "PathTestSupport.h"
#include "rudo-path/KESPPolyClipper.h"
#include "rudo-path/KESPPolyPartition.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestSupport.h"

namespace {

// Script tests for path classes. SetUp registers the node, transform, path, clipper and partition
// classes, then defines three Lua helpers that the scripts below call by name, so these must load
// before a test body runs.
class PolyLuaTest : public PathLuaTest {
protected:
    void SetUp() override {
        PathLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORegisterLuaClasses<RUDONode, RUDOTransform, KESPPolyPath, KESPPolyClipper, KESPPolyPartition>();
        // verts joins the coordinates into one string for exact comparison, and poly builds a path
        // from a flat x, y list: eight numbers reserve four vertices, set at indices 1 to 4. round
        // goes to the nearest thousandth before printing, so the sine and cosine noise of a
        // circle, such as -0.00000004, prints as 0.
        ASSERT_EQ(Run("function verts(p, world) return table.concat(p:getVerts(world), ' ') end\n"
                      "function poly(...) local p = KESPPolyPath.new() local c = {...} p:reserve(#c / 2)\n"
                      "  for i = 1, #c / 2 do p:setVert(i, c[2 * i - 1], c[2 * i]) end return p end\n"
                      "function round(p) local t = {} for i, v in ipairs(p:getVerts()) do\n"
                      "  t[i] = string.format('%g', math.floor(v * 1000 + 0.5) / 1000) end return table.concat(t, ' ') end\n"),
                  0);
    }
};

// Rectangles come out from the lower corner round to (0, 10) whatever order the corners are given
// in, and two divisions put a midpoint on each side. A circle starts at its leftmost point: centre
// (1, 2), radius 3 and four steps begin at (-2, 2).
TEST_F(PolyLuaTest, ShapesPointTestAndCleaning) {
    // The inside test allows one unit of cross product, not of distance. On the side from (10, 0)
    // to (10, 10), a point at x = 10.04 gives 10 * 0.04 = 0.4 and passes, while 10.2 gives 2 and
    // fails, so the slack in distance shrinks as sides get longer. Script vertex indices start at
    // 1: on a path of four, setVert with 0 or 5 changes nothing. After setLoc(5, 0), isInside
    // still takes model coordinates, so (12, 1) is outside although the world rectangle reaches x
    // = 15.
    ASSERT_EQ(Run("local p = KESPPolyPath.new() p:initRect(10, 10, 0, 0)\n"
                  "assert(verts(p) == '0 0 10 0 10 10 0 10', verts(p))\n"
                  "p:initRect(0, 0, 10, 10, 2) assert(verts(p) == '0 0 5 0 10 0 10 5 10 10 5 10 0 10 0 5', verts(p))\n"
                  "local c = KESPPolyPath.new() c:initCircle(1, 2, 3, 4) assert(round(c) == '-2 2 1 -1 4 2 1 5', round(c))\n"
                  "c:initEllipse(0, 0, 2, 1, 4) assert(round(c) == '-2 0 0 -1 2 0 0 1', round(c))\n"
                  "c:initCircle(0, 0, 1, 0) assert(c:getVertCount() == 0)\n"
                  "p:initRect(0, 0, 10, 10)\n"
                  "assert(p:isInside(5, 5) and p:isInside(0, 0) and p:isInside(10, 5), 'vertices and edges are inside')\n"
                  "assert(p:isInside(10.04, 5), 'less than one unit of cross product outside')\n"
                  "assert(not p:isInside(10.2, 5) and not p:isInside(-1, 5))\n"
                  "assert(KESPPolyPath.new():isInside(1e9, 1e9), 'no vertices: everything inside')\n"
                  "assert(not poly(0, 0, 1e30, 0, 1e30, 1e30):isInside(0, -1e30), 'no overflowing conversion')\n"
                  "local s = poly(0, 0, 1, 0, 1, 1, 0, 1, 0, 0) s:clean() assert(s:getVertCount() == 4, verts(s))\n"
                  "s = poly(3, 3, 3, 3) s:clean() assert(s:getVertCount() == 1)\n"
                  "s = poly(0, 0, 0.5, 0, 1, 0, 1, 1) s:clean(0.6) assert(verts(s) == '0 0 1 0 1 1', verts(s))\n"
                  "local r = p:reversed() assert(verts(r) == '0 10 10 10 10 0 0 0')\n"
                  "local k = p:clone() k:offset(1, 2) assert(verts(k) == '1 2 11 2 11 12 1 12' and verts(p) == '0 0 10 0 10 10 0 10')\n"
                  "p:setVert(5, 9, 9) p:setVert(0, 9, 9) assert(verts(p) == '0 0 10 0 10 10 0 10')\n"
                  "p:setLoc(5, 0) p:forceUpdate()\n"
                  "assert(verts(p, true) == '5 0 15 0 15 10 5 10', verts(p, true))\n"
                  "assert(p:isInside(1, 1) and not p:isInside(12, 1), 'model space')\n"),
              0);
}

// The clipper works on whole numbers after multiplying by the unit scale. At scale 10 the corner
// 0.55 becomes 5 and comes back as 0.5, which is why the union's coordinates must be multiples of
// 0.1; at scale 100 it stays 0.55.
TEST_F(PolyLuaTest, ClipperOperations) {
    // An empty result returns no values at all, so it is counted with select('#') rather than the
    // length of a table. Shrinking a square of side 10 by 6 leaves nothing, and one entry that is
    // no path (the 5) empties the whole cleanPolygons call. Placed paths are clipped in world
    // space: the unit square at (5, 5) gives vertices between 5 and 6. The bow tie crosses itself
    // at (1, 1) and is split there into two triangles.
    ASSERT_EQ(Run("local c = KESPPolyClipper.new()\n"
                  "local a, b = KESPPolyPath.new(), KESPPolyPath.new() a:initRect(0, 0, 1, 1) b:initRect(0.55, 0.55, 1.55, 1.55)\n"
                  "local u = c:executeBoolean({a}, {b}, KESPPolyClipper.CLIP_TYPE_UNION)\n"
                  "assert(#u == 1 and u[1]:getVertCount() == 8, #u)\n"
                  "for _, v in ipairs(u[1]:getVerts()) do assert(math.abs(v * 10 - math.floor(v * 10 + 0.5)) < 1e-4, v) end\n"
                  "local far = KESPPolyPath.new() far:initRect(5, 5, 6, 6)\n"
                  "assert(select('#', c:executeBoolean({a}, {far}, KESPPolyClipper.CLIP_TYPE_INTERSECTION)) == 0)\n"
                  "local sq = KESPPolyPath.new() sq:initRect(0, 0, 10, 10)\n"
                  "local o = c:executeOffset({sq}, 1) assert(#o == 1 and o[1]:getVertCount() == 4)\n"
                  "local xs, ys = {}, {} for i, v in ipairs(o[1]:getVerts()) do if i % 2 == 1 then xs[#xs+1] = v else ys[#ys+1] = v end end\n"
                  "table.sort(xs) table.sort(ys) assert(xs[1] == -1 and xs[4] == 11 and ys[1] == -1 and ys[4] == 11)\n"
                  "assert(select('#', c:executeOffset({sq}, -6)) == 0)\n"
                  "assert(select('#', c:executeOffset({})) == 0 and select('#', c:cleanPolygons({sq, 5})) == 0)\n"
                  "c:setUnitScale(-1) c:setUnitScale(0)\n"
                  "local i = c:executeBoolean({a}, {b}, KESPPolyClipper.CLIP_TYPE_INTERSECTION)\n"
                  "assert(round(i[1]):find('0.5') ~= nil, 'scale 10 kept: 0.55 truncates to 0.5')\n"
                  "c:setUnitScale(100) i = c:executeBoolean({a}, {b}, KESPPolyClipper.CLIP_TYPE_INTERSECTION)\n"
                  "assert(round(i[1]):find('0.55') ~= nil, round(i[1]))\n"
                  "local m = KESPPolyPath.new() m:initRect(0, 0, 1, 1) m:setLoc(5, 5) m:forceUpdate()\n"
                  "local w = c:executeBoolean({m}, {}, KESPPolyClipper.CLIP_TYPE_UNION)\n"
                  "for _, v in ipairs(w[1]:getVerts()) do assert(v >= 5 and v <= 6, v) end\n"
                  "local bow = poly(0, 0, 2, 2, 2, 0, 0, 2) local s = c:simplifyPolygons({bow}) assert(#s == 2, #s)\n"
                  "assert(#c:cleanPolygons({poly(0, 0, 1, 0, 1.02, 0, 1, 1, 0, 1)}, 0.1)[1]:getVerts() == 8)\n"
                  "assert(KESPPolyClipper.CLIP_TYPE_XOR == 3)\n"),
              0);
}

// A convex input or a lone triangle must come back with its vertices in their order. The L shape
// has one reflex corner, at (1, 1), and splits into two quads; a square ring gives four, none of
// which may contain the centre of the hole.
TEST_F(PolyLuaTest, PartitionExamples) {
    // Winding tells outlines from holes: outer runs counter-clockwise and hole clockwise, so a
    // hole given alone has nothing to partition and returns no values. The moved L checks that
    // world vertices are used, its x range of 0 to 2 becoming 10 to 12.
    ASSERT_EQ(Run("local pp = KESPPolyPartition.new()\n"
                  "local q = poly(0, 0, 2, 0, 3, 2, 0, 1)\n"
                  "local r = pp:doConvexPartition({q}) assert(#r == 1 and verts(r[1]) == verts(q))\n"
                  "r = pp:doTriagulation({q}) assert(#r == 2)\n"
                  "local t = poly(0, 0, 1, 0, 0, 1) r = pp:doTriagulation({t}) assert(#r == 1 and verts(r[1]) == verts(t))\n"
                  "local l = poly(0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2)\n"
                  "r = pp:doConvexPartition({l}) assert(#r == 2 and r[1]:getVertCount() == 4 and r[2]:getVertCount() == 4)\n"
                  "local outer = poly(0, 0, 4, 0, 4, 4, 0, 4) local hole = poly(1, 1, 1, 3, 3, 3, 3, 1)\n"
                  "r = pp:doConvexPartition({outer, hole}) assert(#r == 4, #r)\n"
                  "for _, p in ipairs(r) do assert(p:getVertCount() == 4 and not p:isInside(2, 2)) end\n"
                  "assert(select('#', pp:doConvexPartition({hole})) == 0, 'a hole alone')\n"
                  "assert(select('#', pp:doTriagulation({hole})) == 0)\n"
                  "assert(select('#', pp:doConvexPartition({})) == 0 and select('#', pp:doConvexPartition({l, 3})) == 0)\n"
                  "local moved = poly(0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2) moved:setLoc(10, 0) moved:forceUpdate()\n"
                  "r = pp:doConvexPartition({moved}) for _, p in ipairs(r) do for i, v in ipairs(p:getVerts()) do\n"
                  "  if i % 2 == 1 then assert(v >= 10 and v <= 12) end end end\n"),
              0);
}

// Each trial writes its shape twice, as Lua for the partition and as JSON for the oracle, and the
// pieces join that JSON. The fixed seed repeats the same 30 shapes on each run.
TEST_F(PolyLuaTest, RandomPartitionsCoverTheirShapes) {
    JBTEST_REQUIRE_PYTHON("shapely");
    std::mt19937 rng(5);
    std::ostringstream doc;
    doc << "{\"cases\": [";
    for (int trial = 0; trial < 30; ++trial) {
        // A star-shaped outline around the origin, radii 4-6, and up to two
        // square holes well inside it.
        const int n = 5 + int(rng() % 30);
        std::ostringstream outer, code;
        code << "local o = poly(";
        outer << "[";
        // Growing angles make the outline counter-clockwise and keep it from crossing itself. Even
        // with five vertices at radius 4, a side comes no nearer the origin than 4 * cos(36
        // degrees), about 3.24, while the farthest hole corner, (2, 0.5), is about 2.06 away.
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            const double r = 4 + double(rng() % 9) / 4;
            const float x = float(r * std::cos(a)), y = float(r * std::sin(a));
            // Both streams print with the same default precision, so the script and the oracle
            // read identical decimal text for a vertex.
            code << (i ? ", " : "") << x << ", " << y;
            outer << (i ? ", " : "") << "[" << double(x) << ", " << double(y) << "]";
        }
        code << ") ";
        outer << "]";
        const int holes = int(rng() % 3);
        std::ostringstream holeJson;
        code << "local input = {o";
        for (int h = 0; h < holes; ++h) {
            // The holes span x from -2 to -1 and from 1 to 2, so two of them never touch.
            const float cx = h == 0 ? -1.5f : 1.5f, s = 0.5f;
            // Clockwise, against the outline's direction, which is what marks it as a hole.
            code << ", poly(" << cx - s << ", " << -s << ", " << cx - s << ", " << s << ", " << cx + s << ", " << s
                 << ", " << cx + s << ", " << -s << ")";
            holeJson << (h ? ", " : "") << "[[" << cx - s << ", " << -s << "], [" << cx - s << ", " << s << "], ["
                     << cx + s << ", " << s << "], [" << cx + s << ", " << -s << "]]";
        }
        // No result leaves out nil, which becomes an empty string and fails the check below. The
        // %.17g format carries the coordinates over without loss.
        code << "} local out = KESPPolyPartition.new():doConvexPartition(input) local t = {}\n"
                "for i, p in ipairs(out or {}) do local v = p:getVerts() local s = {}\n"
                "  for j = 1, #v, 2 do s[#s + 1] = string.format('[%.17g, %.17g]', v[j], v[j + 1]) end\n"
                "  t[i] = '[' .. table.concat(s, ', ') .. ']' end\n"
                "return table.concat(t, ', ')";
        const std::string pieces = String(code.str().c_str());
        ASSERT_FALSE(pieces.empty()) << code.str();
        doc << (trial ? ", " : "") << "{\"outer\": " << outer.str() << ", \"holes\": [" << holeJson.str()
            << "], \"pieces\": [" << pieces << "]}";
    }
    doc << "]}";
    jbtest::TempDir tmp;
    ASSERT_TRUE(jbtest::WriteFileText(tmp.file("cases.json"), doc.str()));
    std::string out;
    // One oracle run takes all the cases on its standard input; if it exits with an error, its
    // output becomes the failure message.
    ASSERT_EQ(jbtest::RunCommand("/usr/bin/python3 " +
                                     jbtest::ShellQuote(jbtest::SourceRoot() + "/src/rudo-path/tests/poly_oracle.py") +
                                     " < " + jbtest::ShellQuote(tmp.file("cases.json")),
                                 &out),
              0)
        << out;
    std::istringstream lines(out);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line, "ok") << "case " << n;
        ++n;
    }
    // Without this count, an oracle that stopped early or printed nothing would pass.
    EXPECT_EQ(n, 30);
}

}  // namespace
