// Influence maps against an independent numpy computation
// (influence_oracle.py), the documented update cases, and walkers
// following the blended scores.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "PathTestSupport.h"
#include "jb-core/JBStrongPtr.h"
#include "rudo-path/PWInfluenceMap.h"
#include "testing/JBTestSupport.h"

namespace {

// Checks influence maps and their walkers at three levels. Map updates are replayed from start
// values that a Python script prints and compared with its results step by step. A Lua script then
// goes through the map and walker calls with small numbers worked out by hand. Last, a walker is
// driven directly from C++ over fields written straight into the map's current buffer, to pin down
// how ties, diagonals and negative scores are decided.
std::vector<float> FloatsOf(const std::string& line) {
    // Drops the two-character prefix of the line; substr throws on a line shorter than that.
    std::istringstream in(line.substr(2));
    std::vector<float> out;
    double v;
    while (in >> v) out.push_back(float(v));
    return out;
}

TEST(InfluenceMap, UpdatesMatchNumpy) {
    JBTEST_REQUIRE_PYTHON("numpy");
    struct Case {
        int seed, w, h, steps;
        // Kept as text so that Python receives the very characters std::stof parses here.
        const char *decay, *eps;
    } const cases[] = {{1, 9, 7, 6, "0.5", "0"}, {2, 16, 12, 10, "0.9", "0.25"}, {3, 3, 3, 4, "1", "0"},
                       {4, 2, 5, 3, "0.7", "0"}};
    for (const Case& c : cases) {
        std::string out;
        ASSERT_EQ(jbtest::RunPython(jbtest::SourceRoot() + "/src/rudo-path/tests/influence_oracle.py",
                                    {std::to_string(c.seed), std::to_string(c.w), std::to_string(c.h),
                                     std::to_string(c.steps), c.decay, c.eps},
                                    &out),
                  0)
            << out;
        std::istringstream lines(out);
        std::string v, d, k;
        // The order is fixed by the oracle's output: start values, diffusion, constants, then one
        // line for each step.
        std::getline(lines, v);
        std::getline(lines, d);
        std::getline(lines, k);
        JBStrongPtr<PWInfluenceMap> map(new PWInfluenceMap());
        ASSERT_TRUE(map->Init(uint32_t(c.w), uint32_t(c.h), 0, std::stof(c.decay), 0.8f));
        map->mEpsilon = std::stof(c.eps);
        const std::vector<float> vs = FloatsOf(v), ds = FloatsOf(d), ks = FloatsOf(k);
        ASSERT_EQ(vs.size(), size_t(c.w * c.h));
        for (size_t i = 0; i < vs.size(); ++i) {
            // The buffers are filled directly, row by row, without going through SetCell and its
            // rules.
            map->Current()[i] = vs[i];
            map->mDiffusion[i] = ds[i];
            map->mConstants[i] = ks[i];
        }
        for (int s = 0; s < c.steps; ++s) {
            map->Update();
            std::string line;
            // Output that ends too early fails here instead of comparing against an empty line.
            ASSERT_TRUE(bool(std::getline(lines, line)));
            const std::vector<float> want = FloatsOf(line);
            // Equality is exact, with no tolerance, so a change in the order of the float
            // operations can fail this. In the 9 wide map, column 2 of row 3 is element 2 + 3 * 9
            // = 29.
            for (int32_t r = 0; r < c.h; ++r)
                for (int32_t col = 0; col < c.w; ++col)
                    ASSERT_EQ(map->GetCell(col, r), want[size_t(col + r * c.w)])
                        << "seed " << c.seed << " step " << s << " cell " << col << "," << r;
        }
    }
}

TEST_F(PathLuaTest, MapAndWalkerFaces) {
    // The fixture does not register these two.
    RUDORegisterLuaClasses<PWInfluenceMap, PWInfluenceMapWalker>();
    // Scripts count cells from 1, so (3, 3) is the centre of the 5 x 5 map. One update leaves 2 of
    // its 8 and gives each straight neighbour 0.5, diagonals nothing. Updates do not write border
    // cells and two buffers take turns, so the 5 in a corner vanishes after one update and returns
    // after the next. The walker's score is a weighted mean: (4 * 1 + 0 * 3) / (1 + 3) = 1, and 4
    // once reserve(1) drops the second map. setMap on slots 3 and 0, outside the two reserved,
    // must pass without an error.
    ASSERT_EQ(Run("m = PWInfluenceMap.new() m:init(5, 5) m:setCell(3, 3, 8) m:update()\n"
                  "assert(m:getCell(3, 3) == 2 and m:getCell(2, 3) == 0.5 and m:getCell(3, 4) == 0.5)\n"
                  "assert(m:getCell(2, 2) == 0 and m:getCell(9, 9) == 0 and m:getCell(0, 1) == 0)\n"
                  "assert(PWInfluenceMap.DECAY_EXPONENTIAL == 1)\n"
                  "e = PWInfluenceMap.new() e:init(5, 5) e:setEpsilon(1) e:setCell(3, 3, 8) e:update()\n"
                  "assert(e:getCell(3, 3) == 2 and e:getCell(2, 3) == 0, 'under epsilon: not written')\n"
                  "b = PWInfluenceMap.new() b:init(3, 3) b:setCell(1, 1, 5)\n"
                  "b:update() assert(b:getCell(1, 1) == 0) b:update() assert(b:getCell(1, 1) == 5, 'borders alternate')\n"
                  "b:setConstant(2, 2, 7) b:setCell(2, 2, 1) assert(b:getCell(2, 2) == 7)\n"
                  "b:update() assert(b:getCell(2, 2) == 7) b:setConstant(2, 2) b:setCell(2, 2, 1) assert(b:getCell(2, 2) == 1, 'constant removed')\n"
                  "b:setCell(2, 2, 3) b:addCell(2, 2, 1) assert(b:getCell(2, 2) == 4)\n"
                  "b:clearMap() assert(b:getCell(2, 2) == 0)\n"
                  "w = PWInfluenceMapWalker.new() assert(w:calcScore(3, 3) == 0, 'no maps: 0')\n"
                  "m1 = PWInfluenceMap.new() m1:init(5, 5) m1:setCell(3, 3, 4)\n"
                  "m2 = PWInfluenceMap.new() m2:init(5, 5)\n"
                  "w:reserve(2) w:setMap(1, m1, 1) w:setMap(2, m2, 3)\n"
                  "assert(w:calcScore(3, 3) == 1, '(4 + 0) / 4')\n"
                  "assert(w:calcScore(1, 3) == 0, 'border cells add nothing')\n"
                  "w:setLoc(3, 3) local dc, dr = w:getVector(4, 3) assert(dc == -1 and dr == 0)\n"
                  "dc, dr = w:getVector(3, 3) assert(dc == 0 and dr == 0, 'staying wins ties')\n"
                  "w:setLoc(4, 3) w:updateStep() local c, r = w:getLoc() assert(c == 3 and r == 3)\n"
                  "w:addLoc(1, -1) c, r = w:getLoc() assert(c == 4 and r == 2)\n"
                  "w:setMap(3, m1) w:setMap(0, m1)\n"
                  "w:reserve(1) assert(w:calcScore(3, 3) == 4)\n"),
              0);
    // The object before the colon counts as position 1 and the slot as 2, so the map is position
    // 3.
    EXPECT_NE(Logged("w:setMap(1, PWInfluenceMapWalker.new())").find("Bad cast at position 3"), std::string::npos);
    // Slot 1 held m1 until now: the failed cast empties it instead of keeping the old map.
    EXPECT_EQ(Global<PWInfluenceMapWalker>("w")->mConfigs[0].map.Get(), nullptr);
}

TEST(InfluenceWalker, TieOrderAndNegativeFields) {
    JBStrongPtr<PWInfluenceMap> m(new PWInfluenceMap());
    ASSERT_TRUE(m->Init(7, 7, 0, 0.5f, 0.8f));
    JBStrongPtr<PWInfluenceMapWalker> w(new PWInfluenceMapWalker());
    w->mConfigs.resize(1);
    w->mConfigs[0].map.Set(w.Get(), m.Get());
    w->mConfigs[0].weight = 1;
    w->mConfigs[0].scale = 1;
    int32_t dc, dr;
    // Equal scores around the centre: column + 1 first, then row + 1...
    for (int32_t r = 1; r < 6; ++r)
        for (int32_t c = 1; c < 6; ++c) m->Current()[m->Index(c, r)] = 1;
    // With the centre at 0, the four straight neighbours tie at 1, while the diagonals count only
    // 0.707, so the result shows the tie order alone.
    m->Current()[m->Index(3, 3)] = 0;
    w->BestDirection(3, 3, dc, dr);
    EXPECT_EQ(dc, 1);
    EXPECT_EQ(dr, 0);
    // ...and a diagonal only when 0.707 of its score beats them.
    m->Current()[m->Index(4, 4)] = 1.5f;
    // 1.5 * 0.707 is about 1.06, just above the 1 of the straight neighbours.
    w->BestDirection(3, 3, dc, dr);
    EXPECT_EQ(dc, 1);
    EXPECT_EQ(dr, 1);
    // A flat negative field keeps the walker where it is; the penalty on
    // diagonals must not turn into a reward there.
    for (int32_t r = 0; r < 7; ++r)
        for (int32_t c = 0; c < 7; ++c) m->Current()[m->Index(c, r)] = -2;
    // Staying scores -2 and wins its ties. Multiplying a diagonal's -2 by 0.707 would give about
    // -1.41, which looks better than -2 and would pull the walker away.
    w->BestDirection(3, 3, dc, dr);
    EXPECT_EQ(dc, 0);
    EXPECT_EQ(dr, 0);
    // A diagonal that is clearly better still wins on a negative field.
    m->Current()[m->Index(2, 2)] = -0.5f;
    w->BestDirection(3, 3, dc, dr);
    EXPECT_EQ(dc, -1);
    EXPECT_EQ(dr, -1);
    // Far outside every map: no overflow, nothing to follow.
    w->BestDirection(0x7FFFFFFF, -0x7FFFFFFF - 1, dc, dr);
    EXPECT_EQ(dc, 0);
}

}  // namespace
