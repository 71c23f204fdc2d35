// The navigation mesh: linking faces by exactly shared edges, point lookup
// through the quadtree (quadrant boundaries included), searches over faces,
// the funnel scan, refused degenerate polygons, and smoothed paths over
// partitioned random shapes checked with shapely (navmesh_oracle.py).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "PathTestSupport.h"
#include "jb-core/JBStrongPtr.h"
#include "rudo-path/KESPNavMesh.h"
#include "rudo-path/KESPPolyPartition.h"
#include "rudo-path/KESPPolyPath.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestSupport.h"

namespace {

// Builds navigation meshes from polygons and checks them from scripts and from C++. The fixture
// adds the mesh, partition and polygon classes to the path classes, plus Lua helpers that make
// polygons from plain numbers. Most tests follow the same route: build the mesh, look up the faces
// at two points, let the path finder search from face to face, then turn the face list into a
// smoothed line. The last test does this on random shapes and hands the lines to a Python script
// for judgement.
class NavMeshLuaTest : public PathLuaTest {
protected:
    void SetUp() override {
        PathLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORegisterLuaClasses<RUDONode, RUDOTransform, KESPPolyPath, KESPPolyPartition, KESPNavMesh>();
        // poly takes x and y in turn, so #c / 2 is the vertex count. sq lists its corners
        // counterclockwise, which matters: faces wound the other way hold no point. pts also
        // accepts nil, so a message can show a path that was not found.
        ASSERT_EQ(Run("function poly(...) local p = KESPPolyPath.new() local c = {...} p:reserve(#c / 2)\n"
                      "  for i = 1, #c / 2 do p:setVert(i, c[2 * i - 1], c[2 * i]) end return p end\n"
                      "function sq(x, y) return poly(x, y, x + 1, y, x + 1, y + 1, x, y + 1) end\n"
                      "function pts(t) return t and table.concat(t, ' ') or 'nothing' end\n"),
                  0);
    }
};

TEST_F(NavMeshLuaTest, LinksLookupAndFunnel) {
    // Face numbers are positions in the list given to the build, and a path is a flat list of x, y
    // pairs: 4 numbers are two points. From (0.5, 0.8) to (1.2, 1.8) the straight line crosses x =
    // 1 at y of about 1.51, above the shared edge that ends at y = 1, so the path bends at (1, 1)
    // and has 6 numbers. From (0.2, 0.2) to (1.8, 1.8) it passes exactly through that corner and
    // needs no bend. findPath returns false when the search is over, path or not; only the path
    // size tells which.
    ASSERT_EQ(Run("m = KESPNavMesh.new()\n"
                  "assert(m:getNodeAtPoint(0, 0) == nil, 'empty mesh')\n"
                  // An L of three unit squares: (0,0), (1,0), (1,1).
                  "m:buildFromPolyPaths({sq(0, 0), sq(1, 0), sq(1, 1)})\n"
                  "assert(m:getNodeAtPoint(0.5, 0.5) == 1 and m:getNodeAtPoint(1.5, 1.5) == 3)\n"
                  "assert(m:getNodeAtPoint(5, 5) == nil and m:getNodeAtPoint(0.5, 1.5) == nil)\n"
                  "local a = m:getNodeAtPoint(1, 0.5) assert(a == 1 or a == 2, 'a shared edge: one of them')\n"
                  "assert(pts(m:findNavigationPath(0.5, 0.5, 0.6, 0.4, {1})) == '0.5 0.5 0.60000002384185791 0.40000000596046448'\n"
                  "  or #m:findNavigationPath(0.5, 0.5, 0.6, 0.4, {1}) == 4, 'one face: start and end')\n"
                  "assert(#m:findNavigationPath(0.2, 0.5, 1.8, 0.5, {1, 2}) == 4, 'straight: two points')\n"
                  "assert(#m:findNavigationPath(0.2, 0.2, 1.8, 1.8, {1, 2, 3}) == 4, 'a straight line past the corner')\n"
                  "local t = m:findNavigationPath(0.5, 0.8, 1.2, 1.8, {1, 2, 3})\n"
                  "assert(#t == 6 and t[3] == 1 and t[4] == 1, 'around the corner: the corner vertex ' .. pts(t))\n"
                  "assert(m:findNavigationPath(0.2, 0.2, 1.8, 1.8, {1, 3}) == nil, 'not neighbours')\n"
                  "assert(m:findNavigationPath(0, 0, 1, 1, {}) == nil and m:findNavigationPath(0, 0, 1, 1, {1, 9}) == nil)\n"
                  "f = RUDOPathFinder.new() f:setGraph(m) f:init(1, 3) assert(f:findPath() == false)\n"
                  "assert(f:getPathSize() == 3 and f:getPathEntry(2) == 2)\n"
                  "f:init(1, 9) assert(f:findPath() == false and f:getPathSize() == 0, 'a target that is no face')\n"
                  "f:init(0, 1) assert(f:findPath() == false and f:getPathSize() == 0)\n"
                  // Shared edges must match exactly.
                  "m:buildFromPolyPaths({sq(0, 0), poly(1, 0, 2, 0, 2, 1, 1, 1.0001)})\n"
                  "assert(m:findNavigationPath(0.5, 0.5, 1.5, 0.5, {1, 2}) == nil, 'moved vertex: no link')\n"
                  "m:buildFromPolyPaths({sq(0, 0), poly(1, 0, 2, 0, 2, 1, 1, 1, 1, 0.5)})\n"
                  "assert(m:findNavigationPath(0.5, 0.5, 1.5, 0.5, {1, 2}) == nil, 'T-junction: no link')\n"
                  "m:buildFromPolyPaths({sq(0, 0), sq(1, 0)})\n"
                  "assert(m:getNodeAtPoint(1.5, 0.5) == 2 and m:getNodeAtPoint(1.5, 2) == nil, 'the second build replaces')\n"
                  "local cw = poly(0, 0, 0, 1, 1, 1, 1, 0) m:buildFromPolyPaths({cw})\n"
                  "assert(m:getNodeAtPoint(0.5, 0.5) == nil, 'clockwise faces hold no point')\n"),
              0);
}

TEST_F(NavMeshLuaTest, DegeneratePolygonsAreRefused) {
    // A good mesh comes first, so that each refused build below has something it could spoil.
    ASSERT_EQ(Run("m = KESPNavMesh.new() m:buildFromPolyPaths({sq(0, 0)})"), 0);
    // Repeated vertices count once: four times (3, 3) is 1 distinct vertex. Three points on a line
    // pass that count and fail on their area instead. Numbers in the messages start at 1, and one
    // bad entry refuses the whole list, even after a good square.
    struct Case {
        const char* paths;
        const char* message;
    } const cases[] = {
        {"{sq(0, 0), poly(0, 0, 1, 0)}", "polygon 2 is degenerate: 2 distinct vertices"},
        {"{poly(3, 3, 3, 3, 3, 3, 3, 3)}", "polygon 1 is degenerate: 1 distinct vertices"},
        {"{poly(0, 0, 1, 1, 2, 2)}", "polygon 1 is degenerate: 3 distinct vertices, no area"},
        {"{KESPPolyPath.new()}", "polygon 1 is degenerate: 0 distinct vertices"},
        {"{sq(0, 0), 5}", "entry 2 is not a polygon path"},
    };
    for (const Case& c : cases) {
        const std::string code = "m:buildFromPolyPaths(" + std::string(c.paths) + ")";
        EXPECT_NE(Logged(code.c_str()).find(std::string("Navigation mesh not built: ") + c.message), std::string::npos)
            << c.paths;
        // Face 1 is still the unit square of the first build; a mesh emptied or half replaced by
        // the failed one would not answer 1.
        EXPECT_EQ(Number("return m:getNodeAtPoint(0.5, 0.5)"), 1) << "the mesh stays as it was";
    }
}

TEST(NavMesh, QuadtreeFindsFacesOnQuadrantBoundaries) {
    // A 4 x 4 block of unit squares: the tree splits; points on the midlines
    // and on the outer boundary are still found.
    std::vector<JBStrongPtr<KESPPolyPath>> keep;
    // The build takes plain pointers; the strong pointers in keep hold the polygons alive
    // meanwhile.
    std::vector<KESPPolyPath*> paths;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            JBStrongPtr<KESPPolyPath> p(new KESPPolyPath());
            p->InitRect(float(x), float(y), float(x + 1), float(y + 1), 1);
            paths.push_back(p.Get());
            keep.push_back(p);
        }
    // Copies of one square never stop a quadrant from splitting unless its depth is bounded.
    for (int k = 0; k < 6; ++k) {
        // These small copies lie inside the first square, away from the points looked up below, so
        // they only add load to one quadrant.
        JBStrongPtr<KESPPolyPath> p(new KESPPolyPath());
        p->InitRect(0.25f, 0.25f, 0.5f, 0.5f, 1);
        paths.push_back(p.Get());
        keep.push_back(p);
    }
    JBStrongPtr<KESPNavMesh> m(new KESPNavMesh());
    ASSERT_TRUE(m->BuildFromPaths(paths, nullptr));
    // 2 is the midline of the block, where quadrants meet, and 0 and 4 are its outer edges. The
    // point (2, 2) is a corner of four squares at once.
    for (float x : {0.0f, 0.5f, 2.0f, 3.5f, 4.0f})
        for (float y : {0.0f, 1.0f, 2.0f, 2.5f, 4.0f}) {
            KESPNavMeshFace* f = m->FindFaceAtPoint(x, y);
            ASSERT_NE(f, nullptr) << x << "," << y;
            // On a shared edge several faces are right, so the test asks only that the one
            // returned holds the point, not which it is.
            EXPECT_TRUE(f->Contains(x, y));
        }
    EXPECT_EQ(m->FindFaceAtPoint(4.01f, 2), nullptr);
}

TEST_F(NavMeshLuaTest, PathsOverPartitionedShapesStayInside) {
    JBTEST_REQUIRE_PYTHON("shapely");
    // The fixed seed gives the same shapes each run, so a failing case can be repeated.
    std::mt19937 rng(11);
    std::ostringstream doc;
    doc << "{\"cases\": [";
    int cases = 0;
    for (int trial = 0; trial < 12; ++trial) {
        const int n = 8 + int(rng() % 20);
        std::ostringstream code, outer;
        code << "local o = poly(";
        outer << "[";
        for (int i = 0; i < n; ++i) {
            // Angles grow steadily and the radius stays between 4 and 4 + 8 / 4 = 6, so the
            // outline runs counterclockwise around the origin, never crosses itself and keeps well
            // clear of the hole.
            const double a = 2 * M_PI * i / n, r = 4 + double(rng() % 9) / 4;
            // Narrowed once, then written to both streams with the same default precision, so the
            // script and the oracle read the same outline.
            const float x = float(r * std::cos(a)), y = float(r * std::sin(a));
            code << (i ? ", " : "") << x << ", " << y;
            outer << (i ? ", " : "") << "[" << double(x) << ", " << double(y) << "]";
        }
        outer << "]";
        // Starts fall in x -3 to -1.5, ends in x 2 to 3. The hole around the origin lies between
        // them, so a path may have to go round it.
        const float sx = -3 + float(rng() % 7) / 4, sy = -2 + float(rng() % 5) / 4;
        const float ex = 2 + float(rng() % 5) / 4, ey = -1 + float(rng() % 9) / 4;
        // The hole is listed clockwise, against the counterclockwise outline. Face numbers from
        // the search also index pieces, because the mesh numbers faces in list order. For each
        // pair of neighbouring faces the script collects the vertices they share, by exact
        // comparison, and takes the middle of the first two as a corridor point. The result is the
        // smoothed path and the corridor, separated by a bar; %.17g prints enough digits to read
        // the same doubles back.
        code << ") local pieces = KESPPolyPartition.new():doConvexPartition({o, poly(-0.5, -0.5, -0.5, 0.5, 0.5, 0.5, 0.5, -0.5)})\n"
             << "local m = KESPNavMesh.new() m:buildFromPolyPaths(pieces)\n"
             << "local a, b = m:getNodeAtPoint(" << sx << ", " << sy << "), m:getNodeAtPoint(" << ex << ", " << ey << ")\n"
             << "if not a or not b then return '' end\n"
             << "local f = RUDOPathFinder.new() f:setGraph(m) f:init(a, b) f:findPath()\n"
             << "local ids = {} for i = 1, f:getPathSize() do ids[i] = f:getPathEntry(i) end\n"
             << "local t = m:findNavigationPath(" << sx << ", " << sy << ", " << ex << ", " << ey << ", ids)\n"
             << "local s = {} for i = 1, #t, 2 do s[#s + 1] = string.format('[%.17g, %.17g]', t[i], t[i + 1]) end\n"
             // The corridor's portal midpoints: a path inside the faces of the search.
             << "local mids = {string.format('[%.17g, %.17g]', " << sx << ", " << sy << ")}\n"
             << "for k = 1, #ids - 1 do local va, vb = pieces[ids[k]]:getVerts(), pieces[ids[k + 1]]:getVerts() local c = {}\n"
             << "  for i = 1, #va, 2 do for j = 1, #vb, 2 do if va[i] == vb[j] and va[i + 1] == vb[j + 1] then\n"
             << "    c[#c + 1] = {va[i], va[i + 1]} end end end\n"
             << "  mids[#mids + 1] = string.format('[%.17g, %.17g]', (c[1][1] + c[2][1]) / 2, (c[1][2] + c[2][2]) / 2) end\n"
             << "mids[#mids + 1] = string.format('[%.17g, %.17g]', " << ex << ", " << ey << ")\n"
             << "return table.concat(s, ', ') .. '|' .. table.concat(mids, ', ')";
        const std::string both = String(code.str().c_str());
        // The script returns an empty string when the start or the end lies in no face; such a
        // trial is not counted as a case.
        if (both.empty()) continue;
        const size_t bar = both.find('|');
        ASSERT_NE(bar, std::string::npos) << both;
        // The comma depends on the cases written, not on the trial number, so a skipped trial
        // leaves no stray one in the JSON. The hole repeats the one in the script and has to
        // change with it.
        doc << (cases ? ", " : "") << "{\"outer\": " << outer.str()
            << ", \"holes\": [[[-0.5, -0.5], [-0.5, 0.5], [0.5, 0.5], [0.5, -0.5]]], \"path\": ["
            << both.substr(0, bar) << "], \"corridor\": [" << both.substr(bar + 1) << "]}";
        ++cases;
    }
    doc << "]}";
    // Keeps the test from passing on almost nothing: at least 7 of the 12 trials must give a case.
    ASSERT_GT(cases, 6);
    jbtest::TempDir tmp;
    ASSERT_TRUE(jbtest::WriteFileText(tmp.file("cases.json"), doc.str()));
    std::string out;
    ASSERT_EQ(jbtest::RunCommand("/usr/bin/python3 " +
                                     jbtest::ShellQuote(jbtest::SourceRoot() + "/src/rudo-path/tests/navmesh_oracle.py") +
                                     " < " + jbtest::ShellQuote(tmp.file("cases.json")),
                                 &out),
              0)
        << out;
    std::istringstream lines(out);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        // The number shown counts the cases written, from 0; it falls behind the trial number once
        // a trial is skipped.
        EXPECT_EQ(line, "ok") << "case " << n;
        ++n;
    }
    // Without this count, an oracle that stops early or prints nothing would pass, since the loop
    // checks only the lines it gets.
    EXPECT_EQ(n, cases);
}

}  // namespace
