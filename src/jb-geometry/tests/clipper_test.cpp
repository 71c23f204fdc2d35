/*
 * Checks polygon and line clipping at three levels: the vertex pool and ring building alone,
 * hand-worked cases with known areas and counts, and random or grid shapes compared with shapely.
 * Clip and ClipLine build the polygons, run the clipper into two Sinks and pass the bytes to
 * Decode, which turns them back into point lists for the tests to measure. The shapely tests write
 * one text line per job, run the Python script once and read the answers in the same order, so job
 * and answer are paired by position alone.
 */
#include "jb-geometry/LNPolygonClipper.h"

#include "testing/JBTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Vec = JBMetaVec2D<float>;
using Pts = std::vector<Vec>;

// A write-only stream that keeps what it is given.
struct Sink : JBStream {
    std::vector<unsigned char> bytes;
    uint32_t GetCaps() override { return JB_STREAM_CAN_WRITE; }
    uint64_t GetCursor() override { return bytes.size(); }
    JBStreamResult WriteBytes(const void* b, uint64_t n) override {
        const unsigned char* p = static_cast<const unsigned char*>(b);
        // Appending makes writes of any size into one unbroken run of bytes, which Decode relies
        // on when it splits them.
        bytes.insert(bytes.end(), p, p + n);
        return {0, n};
    }
};

struct Result {
    uint64_t returned = 0;
    std::vector<Pts> polys;
    // Shoelace sum for each polygon, closed by the modulo. The unit square sums to 2 and so adds
    // 1. The absolute value is taken per polygon, so winding does not matter, but pieces can only
    // add to the total, never cancel.
    double Area() const {
        double a = 0;
        for (const Pts& p : polys) {
            double s = 0;
            for (size_t i = 0; i < p.size(); ++i) {
                const Vec& u = p[i];
                const Vec& v = p[(i + 1) % p.size()];
                s += double(u.x) * v.y - double(v.x) * u.y;
            }
            a += std::fabs(s) * 0.5;
        }
        return a;
    }
};

// Splits the flat vertex bytes by the count stream: 8 bytes for each count and 8 for each point of
// two floats. Counts of 4 and 3 take bytes 0 to 31 and 32 to 55.
Result Decode(uint64_t returned, const Sink& verts, const Sink& counts) {
    Result r;
    r.returned = returned;
    const size_t n = counts.bytes.size() / 8;
    EXPECT_EQ(n, returned);
    size_t off = 0;
    for (size_t i = 0; i < n; ++i) {
        uint64_t c;
        std::memcpy(&c, counts.bytes.data() + i * 8, 8);
        Pts p(c);
        EXPECT_LE(off + c * 8, verts.bytes.size());
        // EXPECT_LE records a failure but carries on, so this break is what stops the copy from
        // reading past the end.
        if (off + c * 8 > verts.bytes.size()) break;
        std::memcpy(p.data(), verts.bytes.data() + off, c * 8);
        off += c * 8;
        r.polys.push_back(p);
    }
    // Catches vertices that were written but belong to no counted polygon.
    EXPECT_EQ(off, verts.bytes.size());
    return r;
}

void Make(JBPolygon2D& p, const Pts& v) { p.SetVertices(v.data(), v.size()); }

// The affine applies to the second polygon only, so with one given, swapping a and b changes the
// question.
Result Clip(const Pts& a, const Pts& b, const JBMetaAffine3D<float>* m = nullptr) {
    JBPolygon2D pa, pb;
    Make(pa, a);
    Make(pb, b);
    Sink verts, counts;
    const uint64_t n = LNPolygonClipper::ClipToPolygon(pa, pb, m, verts, counts);
    return Decode(n, verts, counts);
}

// Keeps the side where nx*x + ny*y + d is positive: 0, 1, -1 keeps what lies above y = 1. The
// normal is passed on as given, not scaled to unit length here.
Result ClipLine(const Pts& a, float nx, float ny, float d) {
    JBPolygon2D pa;
    Make(pa, a);
    JBPlane2D line;
    line.Init(nx, ny, d);
    Sink verts, counts;
    const uint64_t n = LNPolygonClipper::ClipToLine(pa, line, verts, counts);
    return Decode(n, verts, counts);
}

// Anticlockwise from the lower left corner, with y upwards; Reversed makes the clockwise cases
// from it.
Pts Square(float x, float y, float s) { return {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}; }

Pts Reversed(Pts v) {
    std::reverse(v.begin(), v.end());
    return v;
}

// Nine significant digits bring any float back exactly, so the Python side works on the same
// coordinates as the clipper.
std::string Num(float v) {
    std::ostringstream s;
    s.precision(9);
    s << v;
    return s.str();
}

// The count comes first so that a reader knows where the outline ends: a triangle may read 3 0 0 1
// 0 0 1.
std::string PolyText(const Pts& v) {
    std::string s = std::to_string(v.size());
    for (const Vec& p : v) s += " " + Num(p.x) + " " + Num(p.y);
    return s;
}

Pts RandomStar(std::mt19937& rng, int n, float cx, float cy, float scale, float minR) {
    // Jittered even angles: no gap reaches half a turn, so the outline is simple.
    std::uniform_real_distribution<float> jit(0, 0.8f), rad(minR, 1.0f);
    // All the angles are drawn before the first radius. Mixing the draws would change every shape
    // made from a given seed.
    std::vector<float> a(n);
    for (int k = 0; k < n; ++k) a[k] = 6.2831853f * (k + jit(rng)) / n;
    Pts v;
    for (float x : a) {
        const float r = rad(rng) * scale;
        v.push_back({cx + r * std::cos(x), cy + r * std::sin(x)});
    }
    return v;
}

}  // namespace

TEST(Clipper, PoolServesThenOverflowsToTheHeap) {
    // Room for exactly three records, so five Allocs cross from the pool to the heap. Declared
    // before the factory, the buffer also outlives it.
    unsigned char buf[3 * sizeof(LNClipVertex)];
    LNVertexFactory f;
    f.SetBuffer(buf, sizeof(buf), sizeof(buf));
    std::vector<LNClipVertex*> got;
    for (int i = 0; i < 5; ++i) {
        LNClipVertex* v = f.Alloc();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->kind, 0u);
        EXPECT_EQ(v->next, nullptr);
        got.push_back(v);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(f.Owns(got[i]));
        // Pool records are handed out in address order with no gap between them.
        EXPECT_EQ(reinterpret_cast<unsigned char*>(got[i]), buf + i * sizeof(LNClipVertex));
    }
    EXPECT_FALSE(f.Owns(got[3]));
    EXPECT_FALSE(f.Owns(got[4]));
    // Only the two heap records are freed here; the first three lie inside buf and must not reach
    // jb_free.
    jb_free(got[3]);
    jb_free(got[4]);
}

TEST(Clipper, RingsDropDuplicateAndStraightVertices) {
    LNVertexFactory f;
    // Seven points with four true corners: (1,0) comes twice and lies on the bottom edge, and
    // (0,1) lies on the closing edge from the last corner back to the first, so the wrap-around is
    // covered too.
    const Pts v = {{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1}};
    LNPolygonClipper::Ring r = LNPolygonClipper::BuildRing(f, v.data(), v.size());
    ASSERT_EQ(r.count, 4u);
    const Pts want = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    LNClipVertex* c = r.first;
    for (size_t i = 0; i < 4; ++i, c = c->next) {
        EXPECT_EQ(c->x, want[i].x);
        EXPECT_EQ(c->y, want[i].y);
        EXPECT_EQ(c->next->prev, c);
        // No crossings have been inserted yet, so the next corner is simply the next record.
        EXPECT_EQ(c->nextCorner, c->next);
    }
    // Four steps leading back to the start show that the ring is closed and holds no extra record.
    EXPECT_EQ(c, r.first);
    LNPolygonClipper::FreeRing(f, r.first);

    // A clockwise outline gives an anticlockwise ring.
    const Pts cw = Reversed(want);
    r = LNPolygonClipper::BuildRing(f, cw.data(), cw.size());
    ASSERT_EQ(r.count, 4u);
    // The cross product of the first two edge directions is positive for a left turn, which on a
    // convex ring means anticlockwise: (1,0) then (0,1) gives 1.
    EXPECT_GT(r.first->dir[0] * r.first->next->dir[1] - r.first->dir[1] * r.first->next->dir[0], 0.0f);
    LNPolygonClipper::FreeRing(f, r.first);

    // With all points equal no edge remains, and the result is an empty ring: null first and count
    // 0.
    const Pts same = {{1, 1}, {1, 1}, {1, 1}};
    r = LNPolygonClipper::BuildRing(f, same.data(), same.size());
    EXPECT_EQ(r.first, nullptr);
    EXPECT_EQ(r.count, 0u);
}

TEST(Clipper, PolygonCasesTable) {
    // firstCount applies to the first result polygon only. The half-shifted squares share (1,1) to
    // (2,2), so area 1 and 4 corners; the cross shares -1 to 1 both ways, so area 4. In the last
    // case (2,1) is a straight vertex of A just where B's lower edge crosses.
    struct Case {
        const char* name;
        Pts a, b;
        uint64_t polys;
        double area;
        size_t firstCount;
    } cases[] = {
        {"disjoint", Square(0, 0, 1), Square(3, 0, 1), 0, 0, 0},
        {"half-shifted overlap", Square(0, 0, 2), Square(1, 1, 2), 1, 1, 4},
        {"touch at a corner", Square(0, 0, 1), Square(1, 1, 1), 0, 0, 0},
        {"A inside B", Square(1, 1, 1), Square(0, 0, 4), 1, 1, 4},
        {"B inside A", Square(0, 0, 4), Square(1, 1, 1), 1, 1, 4},
        {"identical", Square(0, 0, 1), Square(0, 0, 1), 1, 1, 4},
        {"clockwise A", Reversed(Square(0, 0, 2)), Square(1, 1, 2), 1, 1, 4},
        {"both clockwise", Reversed(Square(0, 0, 2)), Reversed(Square(1, 1, 2)), 1, 1, 4},
        {"cross", {{-3, -1}, {3, -1}, {3, 1}, {-3, 1}}, {{-1, -3}, {1, -3}, {1, 3}, {-1, 3}}, 1, 4, 4},
        {"duplicates in A", {{0, 0}, {2, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}}, Square(1, 1, 2), 1, 1, 4},
    };
    for (const auto& c : cases) {
        Result r = Clip(c.a, c.b);
        EXPECT_EQ(c.polys, r.returned) << c.name;
        EXPECT_NEAR(c.area, r.Area(), 1e-5) << c.name;
        // A wrong count above does not end the test, so the list is checked before its first
        // polygon is read.
        if (c.polys && !r.polys.empty()) {
            EXPECT_EQ(c.firstCount, r.polys[0].size()) << c.name;
        }
    }
}

TEST(Clipper, AffineMovesPolygonB) {
    JBMetaAffine3D<float> m;
    m.Translate(1, 1, 0);
    // The shift puts B at (1,1) to (3,3), which repeats the half-shifted overlap of area 1.
    Result r = Clip(Square(0, 0, 2), Square(0, 0, 2), &m);
    EXPECT_EQ(1u, r.returned);
    EXPECT_NEAR(1.0, r.Area(), 1e-5);
    // Rotated by 45 degrees about the origin: a diamond over the square.
    m.RotateZ(0.78539816f);
    // The turn takes B's centre from (1,1) to (0, 1.414); this translation brings it back to
    // (1,1), the centre of A. The overlap is then an octagon of about 3.3, well over the loose
    // bound below.
    m.SetTranslation(1, 1 - 1.41421356f, 0);
    r = Clip(Square(0, 0, 2), Square(0, 0, 2), &m);
    EXPECT_EQ(1u, r.returned);
    EXPECT_GT(r.Area(), 0.5);
}

TEST(Clipper, LineCasesTable) {
    const Pts sq = Square(0, 0, 2);
    const Pts messy = {{0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}};  // collinear and duplicate
    // A polygon wholly on the positive side keeps its vertices as given, so messy comes back with
    // all 6, where a ring would drop some. The diagonal meets two corners exactly and must give a
    // plain triangle of 3 points. The corner cut keeps x + y below 1, a triangle of area 0.5.
    struct Case {
        const char* name;
        Pts a;
        float nx, ny, d;
        uint64_t polys;
        double area;
        size_t count;
    } cases[] = {
        {"through the middle", sq, 0, 1, -1, 1, 2, 4},
        {"wholly negative", sq, 0, 1, -5, 0, 0, 0},
        {"wholly positive", sq, 0, 1, 5, 1, 4, 4},
        {"touching from the positive side", sq, 0, 1, 0, 1, 4, 4},
        {"touching from the negative side", sq, 0, 1, -2, 0, 0, 0},
        {"positive with collinear and duplicate vertices", messy, 0, 1, 5, 1, 4, 6},
        {"diagonal through two corners", sq, 1, -1, 0, 1, 2, 3},
        {"clockwise square", Reversed(sq), 1, 0, -1, 1, 2, 4},
        {"corner cut", sq, -1, -1, 1, 1, 0.5, 3},
    };
    for (const auto& c : cases) {
        Result r = ClipLine(c.a, c.nx, c.ny, c.d);
        EXPECT_EQ(c.polys, r.returned) << c.name;
        EXPECT_NEAR(c.area, r.Area(), 1e-5) << c.name;
        if (c.polys && !r.polys.empty()) {
            EXPECT_EQ(c.count, r.polys[0].size()) << c.name;
        }
    }
    // A concave U cut across its arms gives two pieces.
    const Pts u = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    // Keeps what lies above y = 2: the top unit of each arm, two separate squares of area 1.
    Result r = ClipLine(u, 0, 1, -2);
    EXPECT_EQ(2u, r.returned);
    EXPECT_NEAR(2.0, r.Area(), 1e-5);
}

// Areas of every result against shapely's intersection: random convex and
// concave polygons against each other and against half-planes, with
// containment and collinear vertices among them.
TEST(Clipper, RandomClipsAgainstShapely) {
    JBTEST_REQUIRE_PYTHON("shapely");
    std::mt19937 rng(4242);
    std::uniform_real_distribution<float> c(-1.5f, 1.5f), ud(-1, 1);
    // For a line job b stays empty and nx, ny and d hold the line; for a polygon job those three
    // are unused.
    struct Job {
        Pts a, b;
        bool line;
        float nx, ny, d;
    };
    std::vector<Job> jobs;
    for (int i = 0; i < 120; ++i) {
        // The periods 2 and 3 give all four pairings every six rounds: both, neither, A alone, B
        // alone.
        const bool convexA = i % 2 == 0, convexB = i % 3 == 0;
        // Drawn before the call, whose argument order is the compiler's (y
        // first keeps the corpus the cases below were chosen on).
        const float ay = c(rng), ax = c(rng);
        Pts a = RandomStar(rng, 4 + i % 13, ax, ay, 2.0f, convexA ? 0.999f : 0.3f);
        const float by = c(rng), bx = c(rng);
        Pts b = RandomStar(rng, 3 + i % 11, bx, by, 1.5f, convexB ? 0.999f : 0.3f);
        if (convexA) {  // a circle-like outline is convex
            Pts o(2 * a.size());
            JBStreamResult h = JBPolygon2D::BuildConvexHull(o.data(), a.data(), a.size(), 2);
            // The hull is written into a buffer of twice the input size, and the returned size
            // says how many points to keep.
            o.resize(h.size);
            a = o;
        }
        // These rounds have odd i, so A is a notched star and the middle of its bounds may lie
        // outside it; hence the PointInside checks before the pair is used.
        if (i % 10 == 3) {  // containment: B shrunk into A's middle, or around it
            JBPolygon2D pa;
            Make(pa, a);
            pa.Bless();
            const float mx = (pa.mBounds.xMin + pa.mBounds.xMax) / 2, my = (pa.mBounds.yMin + pa.mBounds.yMax) / 2;
            b = Pts{
                {mx - 0.05f, my - 0.05f}, {mx + 0.05f, my - 0.05f}, {mx + 0.05f, my + 0.05f}, {mx - 0.05f, my + 0.05f}};
            if (pa.PointInside(b[0]) != 1 || pa.PointInside(b[1]) != 1 || pa.PointInside(b[2]) != 1 ||
                pa.PointInside(b[3]) != 1)
                continue;
            // Half of the containment rounds swap the two, so A is the small square inside B.
            if (i % 20 == 13) std::swap(a, b);
        }
        // Each even corner is followed by the middle of its edge, and corner 1 is doubled. Four
        // corners become a0, middle, a1, a1, a2, middle, a3.
        if (i % 7 == 5) {  // collinear middle vertices and duplicates in A
            Pts m;
            for (size_t k = 0; k < a.size(); ++k) {
                m.push_back(a[k]);
                if (k % 2 == 0) m.push_back((a[k] + a[(k + 1) % a.size()]) * 0.5f);
                if (k == 1) m.push_back(a[k]);
            }
            a = m;
        }
        if (i % 5 == 4) a = Reversed(a);
        jobs.push_back({a, b, false, 0, 0, 0});
        // The same A is also cut by a random line. Braces fix the order of the three draws, so nx
        // is drawn first, then ny and d.
        jobs.push_back({a, {}, true, ud(rng), ud(rng), ud(rng)});
    }
    std::string req;
    for (const Job& j : jobs) {
        if (j.line) req += "L " + PolyText(j.a) + " " + Num(j.nx) + " " + Num(j.ny) + " " + Num(j.d) + "\n";
        else req += "C " + PolyText(j.a) + " " + PolyText(j.b) + "\n";
    }
    jbtest::TempDir tmp;
    ASSERT_TRUE(jbtest::WriteFileText(tmp.file("in.txt"), req));
    std::string out;
    // One run answers all jobs, so Python starts and loads shapely only once.
    ASSERT_EQ(0, jbtest::RunPython(std::string(JB_TEST_DIR) + "/oracle_clip.py", {tmp.file("in.txt")}, &out));
    std::istringstream in(out);
    int nonEmpty = 0, multi = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        std::string tag;
        double area;
        int count;
        // A failed read must end the test, since every later answer would be matched with the
        // wrong job.
        ASSERT_TRUE(bool(in >> tag >> area >> count)) << i;
        const Job& j = jobs[i];
        Result r = j.line ? ClipLine(j.a, j.nx, j.ny, j.d) : Clip(j.a, j.b);
        // The tolerance is absolute for small areas and relative for large ones: area 3 allows
        // 4e-4.
        EXPECT_NEAR(r.Area(), area, 1e-4 * (1 + area)) << (j.line ? "line " : "polygon ") << i;
        EXPECT_EQ(uint64_t(count), r.returned) << (j.line ? "line " : "polygon ") << i;
        nonEmpty += area > 0;
        multi += count > 1;
    }
    // Guards the corpus itself: if nearly all results were empty or single, the comparisons above
    // would prove little.
    EXPECT_GT(nonEmpty, 120);
    EXPECT_GT(multi, 3);
}

TEST(Clipper, PolygonsLargerThanThePoolClipCorrectly) {
    // 200-gon against a 200-gon: crossings far exceed three records per vertex
    // of A's share once B's ring and the intersections are counted.
    Pts a, b;
    for (int i = 0; i < 200; ++i) {
        const float t = 6.2831853f * i / 200;
        // Both radii swing between 0.7 and 1.3, A's in seven waves and B's in nine with B moved
        // 0.2 to the right, so the outlines weave across each other many times.
        const float r = 1 + 0.3f * std::sin(7 * t);
        a.push_back({r * std::cos(t), r * std::sin(t)});
        const float r2 = 1 + 0.3f * std::cos(9 * t);
        b.push_back({r2 * std::cos(t) + 0.2f, r2 * std::sin(t)});
    }
    Result r = Clip(a, b);
    EXPECT_GE(r.returned, 1u);
    EXPECT_GT(r.Area(), 1.0);
    // Without shapely only the two loose checks above apply.
    if (jbtest::PythonHas("shapely")) {
        jbtest::TempDir tmp;
        ASSERT_TRUE(jbtest::WriteFileText(tmp.file("in.txt"), "C " + PolyText(a) + " " + PolyText(b) + "\n"));
        std::string out;
        ASSERT_EQ(0, jbtest::RunPython(std::string(JB_TEST_DIR) + "/oracle_clip.py", {tmp.file("in.txt")}, &out));
        std::istringstream in(out);
        std::string tag;
        double area;
        int count;
        in >> tag >> area >> count;
        EXPECT_NEAR(r.Area(), area, 1e-4 * area);
        EXPECT_EQ(uint64_t(count), r.returned);
    }
}

// Outlines that share edge pieces or pass through each other's corners
// (grid-aligned rectangles do this all the time). Contacts are resolved by
// moving B by a few hundred-thousandths of the size, so areas are compared
// to 1e-3.
TEST(Clipper, SharedEdgesAndCornersOnEdges) {
    // The corner-on-edge area by hand: B spans x from 0.5 to 3, and A cuts it at x = 2. The left
    // triangle gives 0.5 and the part from 1 to 2, narrowing from height 2 to 1, gives 1.5,
    // together 2.
    struct Case {
        const char* name;
        Pts a, b;
        double area;
        uint64_t polys;
    } cases[] = {
        {"shared bottom edge piece", Square(0, 0, 2), Square(1, 0, 2), 2, 1},
        {"shared left and bottom", Square(0, 0, 2), Square(0, 0, 1), 1, 1},
        {"corner of B on A's edge", Square(0, 0, 2), {{1, 0}, {3, 1}, {1, 2}, {0.5f, 1}}, 2, 1},
        {"diamond touching all sides", Square(0, 0, 2), {{1, 0}, {2, 1}, {1, 2}, {0, 1}}, 2, 1},
        {"offset overlap of equal squares", Square(0, 0, 2), Square(0, 1, 2), 2, 1},
        {"side by side", Square(0, 0, 1), Square(1, 0, 1), 0, 0},
        {"corner to corner", Square(0, 0, 1), Square(1, 1, 1), 0, 0},
        {"identical", Square(0, 0, 1), Square(0, 0, 1), 1, 1},
        {"grid cells in an L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, Square(0, 0, 1), 1, 1},
    };
    for (const auto& c : cases) {
        // B is the polygon that gets moved at a contact, so each case runs both ways round to move
        // either shape.
        for (bool swap : {false, true}) {
            Result r = swap ? Clip(c.b, c.a) : Clip(c.a, c.b);
            EXPECT_NEAR(c.area, r.Area(), 1e-3) << c.name << (swap ? " swapped" : "");
            // Moving B can turn a mere touch into a thin sliver, so the area is bounded but the
            // polygon count is left open.
            if (c.polys == 0) {
                EXPECT_LT(r.Area(), 1e-3) << c.name;
            } else {
                EXPECT_EQ(c.polys, r.returned) << c.name << (swap ? " swapped" : "");
            }
        }
    }
}

// Integer-grid rectangles and L shapes: edges overlap and corners sit on
// edges in most pairs. Areas against shapely to 1e-3 (the contact nudge).
TEST(Clipper, GridAlignedShapesAgainstShapely) {
    JBTEST_REQUIRE_PYTHON("shapely");
    std::mt19937 rng(606);
    std::uniform_int_distribution<int> g(0, 4), s(1, 3);
    auto shape = [&]() {
        // All four values are drawn even for a square, which ignores h, so both kinds of shape use
        // the generator alike.
        const float x = float(g(rng)), y = float(g(rng)), w = float(s(rng)), h = float(s(rng));
        if (rng() % 2) return Square(x, y, w);
        // An L: a w+1 by h+1 block with its top-right cell removed.
        return Pts{{x, y}, {x + w + 1, y}, {x + w + 1, y + h}, {x + w, y + h}, {x + w, y + h + 1}, {x, y + h + 1}};
    };
    std::vector<std::pair<Pts, Pts>> jobs;
    std::string req;
    for (int i = 0; i < 150; ++i) {
        // Braces evaluate left to right, so the first polygon always takes its draws before the
        // second.
        jobs.push_back({shape(), shape()});
        req += "C " + PolyText(jobs.back().first) + " " + PolyText(jobs.back().second) + "\n";
    }
    jbtest::TempDir tmp;
    ASSERT_TRUE(jbtest::WriteFileText(tmp.file("in.txt"), req));
    std::string out;
    ASSERT_EQ(0, jbtest::RunPython(std::string(JB_TEST_DIR) + "/oracle_clip.py", {tmp.file("in.txt")}, &out));
    std::istringstream in(out);
    int overlapping = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        std::string tag;
        double area;
        int count;
        ASSERT_TRUE(bool(in >> tag >> area >> count));
        Result r = Clip(jobs[i].first, jobs[i].second);
        EXPECT_NEAR(r.Area(), area, 1e-3 * (1 + area)) << "pair " << i;
        // Pairs that only touch may leave a sliver after the nudge, so counts are compared only
        // where there is real overlap.
        if (area > 1e-3) {
            ++overlapping;
            EXPECT_EQ(uint64_t(count), r.returned) << "pair " << i;
        }
    }
    EXPECT_GT(overlapping, 40);
}

// Grid shapes cut by lines through their corners and along their edges.
TEST(Clipper, LinesThroughCornersAndAlongEdgesAgainstShapely) {
    JBTEST_REQUIRE_PYTHON("shapely");
    const std::vector<Pts> shapes = {
        Square(0, 0, 2),
        {{0, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 2}, {0, 2}},
        {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},
        {{1, 0}, {2, 1}, {1, 2}, {0, 1}},
    };
    struct L {
        float nx, ny, d;
    };
    std::vector<L> lines;
    // For each k the lines are y = k, x = k, each kept on both sides, x - y = k - 1 and x + y = k.
    // That makes 24 lines, and 96 jobs over the four shapes.
    for (int k = 0; k <= 3; ++k) {
        lines.push_back({0, 1, -float(k)});
        lines.push_back({0, -1, float(k)});
        lines.push_back({1, 0, -float(k)});
        lines.push_back({-1, 0, float(k)});
        lines.push_back({1, -1, -float(k) + 1});
        lines.push_back({-1, -1, float(k)});
    }
    std::string req;
    for (const Pts& s : shapes)
        for (const L& l : lines) req += "L " + PolyText(s) + " " + Num(l.nx) + " " + Num(l.ny) + " " + Num(l.d) + "\n";
    jbtest::TempDir tmp;
    ASSERT_TRUE(jbtest::WriteFileText(tmp.file("in.txt"), req));
    std::string out;
    ASSERT_EQ(0, jbtest::RunPython(std::string(JB_TEST_DIR) + "/oracle_clip.py", {tmp.file("in.txt")}, &out));
    std::istringstream in(out);
    // The loops nest as they did when the request was written, shapes outside and lines inside,
    // because the answers carry no index.
    for (size_t si = 0; si < shapes.size(); ++si)
        for (size_t li = 0; li < lines.size(); ++li) {
            std::string tag;
            double area;
            int count;
            ASSERT_TRUE(bool(in >> tag >> area >> count));
            const L& l = lines[li];
            Result r = ClipLine(shapes[si], l.nx, l.ny, l.d);
            // Line clips are held to 1e-5, a hundred times tighter than the polygon contact tests.
            EXPECT_NEAR(r.Area(), area, 1e-5 * (1 + area)) << "shape " << si << " line " << li;
            // An edge lying along the line can leave two pieces joined by a
            // zero-width bridge along it: one outline of the right area where
            // shapely counts two. Counts are compared only without such edges.
            bool edgeOnLine = false;
            const Pts& v = shapes[si];
            for (size_t k = 0; k < v.size(); ++k) {
                const Vec& p = v[k];
                const Vec& q = v[(k + 1) % v.size()];
                // Comparing with exact zero works because every term is a small whole number: for
                // y = 2 the point (0,2) gives 0 + 2 - 2. An edge counts only when both its ends
                // lie on the line.
                edgeOnLine |= l.nx * p.x + l.ny * p.y + l.d == 0 && l.nx * q.x + l.ny * q.y + l.d == 0;
            }
            if (area > 0 && !edgeOnLine) {
                EXPECT_EQ(uint64_t(count), r.returned) << "shape " << si << " line " << li;
            }
        }
}
