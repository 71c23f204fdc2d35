// The section deck (segment counts from the sweep and step, the strip's
// vertices and V, the angle attributes and seek drivers) and the gradient
// deck (stops kept in order, their packed colours at the stops, the colours
// between them as the rasteriser's blend of the two pairs).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "DeckPrimsSupport.h"
#include "rudo-deck/RUDOGradientDeck.h"
#include "rudo-deck/RUDOSectionDeck.h"
#include "rudo-sim/RUDOAttribute.h"
#include "rudo-sim/RUDOEaseDriver.h"
#include "rudo-sim/RUDONodeGroup.h"

using namespace decktest;

namespace {

// Both decks are made by script and reached from C++ through their globals, so a test can set
// values from either side. A section keeps its settings between the cases of one test, and each
// case therefore has to set whatever it depends on.
class SectionDeckTest : public DeckPrimsTest {
protected:
    void SetUp() override {
        DeckPrimsTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDORegisterLuaClasses<RUDONode, RUDOAction, RUDOTimer, RUDOEaseDriver, RUDOSectionDeck, RUDOGradientDeck>();
        ASSERT_EQ(Run("section = RUDOSectionDeck.new() gradient = RUDOGradientDeck.new()"), 0);
        section = Global<RUDOSectionDeck>("section");
        gradient = Global<RUDOGradientDeck>("gradient");
        // The tests use both pointers without checking them again, so a failed look-up has to stop
        // the test here.
        ASSERT_TRUE(section && gradient);
    }
    // A section is a single strip or nothing, and an empty result stands for nothing drawn. EXPECT
    // is used because ASSERT cannot return from a function that has a value to give back. A strip
    // has an inner and an outer vertex at each end of each segment, so n segments make 2 x (n + 1)
    // vertices: 9 segments make 20.
    std::vector<Vertex> DrawSection() {
        section->Draw(3);
        std::vector<Prim<Vertex>> prims = Prims<Vertex>();
        EXPECT_LE(prims.size(), 1u);
        if (prims.empty()) return {};
        EXPECT_EQ(prims[0].type, uint32_t(JGL_PRIM_TRIANGLE_STRIP));
        return prims[0].vertices;
    }
    RUDOSectionDeck* section = nullptr;
    RUDOGradientDeck* gradient = nullptr;
};

// The angle in degrees of a vertex, and its distance from the centre.
double SectionAngle(const Vertex& v) { return std::atan2(v.y, v.x) * 180.0 / M_PI; }
// The radius is a plain distance and has no sign, so a vertex on the far side of the centre would
// read as positive.
double SectionRadius(const Vertex& v) { return std::hypot(v.x, v.y); }

}  // namespace

// With nothing set, the section runs from 0 to 90 degrees in steps of 10, between the radii 50 and
// 100. Even vertices lie on the inner edge with U 0 and odd ones on the outer edge with U 1, so
// vertices 18 and 19 are the last pair, at 90 degrees.
TEST_F(SectionDeckTest, TheDefaultQuarterRing) {
    state->SetPenColor(1.0f, 0.0f, 0.0f, 1.0f);
    std::vector<Vertex> v = DrawSection();
    ASSERT_EQ(v.size(), 20u);  // 9 segments
    EXPECT_NEAR(v[0].x, 50.0f, 1e-4);
    EXPECT_NEAR(v[0].y, 0.0f, 1e-4);
    EXPECT_NEAR(v[1].x, 100.0f, 1e-4);
    EXPECT_NEAR(v[18].x, 0.0f, 1e-4);
    EXPECT_NEAR(v[18].y, 50.0f, 1e-4);
    EXPECT_NEAR(v[19].y, 100.0f, 1e-4);
    for (size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(i);
        // Whole-number division gives both vertices of a pair the same step, hence the same angle
        // and V. V falls from 1 at the start angle to 0 at the end angle, so the pair at step 3
        // has 1 - 3/9.
        const size_t step = i / 2;
        EXPECT_NEAR(SectionAngle(v[i]), 10.0 * step, 1e-3);
        EXPECT_NEAR(SectionRadius(v[i]), i % 2 ? 100.0 : 50.0, 1e-3);
        EXPECT_FLOAT_EQ(v[i].u, i % 2 ? 1.0f : 0.0f);
        EXPECT_NEAR(v[i].v, 1.0 - step / 9.0, 1e-6);
        EXPECT_EQ(v[i].rgba, 0xFF0000FFu);
    }
}

// The bounds are the box of the whole ring, whatever section the angles
// leave drawn (a dial easing up from nothing is still placed where it
// will show): the outer radius, or the inner one's size where the width
// passes the centre.
TEST_F(SectionDeckTest, TheBoundsAreTheWholeRingsBox) {
    // The second argument of setRadius is a width measured inwards. Radius 20 with width 30 has
    // its inner edge at -10, smaller in size than 20, so 20 counts. Radius 10 with width 30 has it
    // at -20, which is farther out than 10, so the half size is 20.
    const struct {
        const char* setup;
        float half;
    } cases[] = {
        {"section:setRadius(100, 50) section:setSection(0, 90, 10)", 100},
        {"section:setRadius(20, 30) section:setSection(30, 40, 5)", 20},
        {"section:setRadius(10, 30) section:setSection(-90, 0, 45)", 20},
        {"section:setRadius(40, 10) section:setSection(0, 0, 10)", 40},  // draws nothing now
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        ASSERT_EQ(Run(c.setup), 0);
        const JBBounds b = section->GetBounds();
        EXPECT_EQ(b.mStatus, uint32_t(JBBounds::BOUNDS_OK));
        EXPECT_EQ(b.mBox.mMin.x, -c.half);
        EXPECT_EQ(b.mBox.mMin.y, -c.half);
        EXPECT_EQ(b.mBox.mMax.x, c.half);
        EXPECT_EQ(b.mBox.mMax.y, c.half);
    }
}

TEST_F(SectionDeckTest, SegmentCountsFromTheSweepAndTheStep) {
    struct Case {
        const char* set;
        size_t vertices;
        double first, segment;  // start angle and signed segment angle
    };
    // The count is the sweep divided by the step with the fraction dropped, and the sweep is then
    // shared out evenly so that the last pair lands on the end angle. 95 / 10 gives 9 segments of
    // 95 / 9 degrees, and 9.9 / 1 gives 9 of 1.1. From 90 to 0 the count is the same and the
    // segments are negative. A sweep of 5 is less than one step and draws nothing.
    const Case cases[] = {
        {"section:setSection(90, 0)", 20, 90, -10},     {"section:setSection(0, 5)", 0, 0, 0},
        {"section:setSection(0, 95)", 20, 0, 95.0 / 9}, {"section:setSection(0, 9.9, 1)", 20, 0, 1.1},
        {"section:setSection(0, 90, 0)", 0, 0, 0},       // a step of 0: no count
        {"section:setSection(0, 90, 1e-30)", 0, 0, 0},   // more segments than a count holds
        {"section:setSection(0, 90, 0/0)", 0, 0, 0},     // no number at all
        {"section:setSection(0, 1e30)", 0, 0, 0},        // a sweep beyond any count
        {"section:setSection(0, 360, 0.001)", 0, 0, 0},  // 360000 segments: more than one draw holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_EQ(Run(c.set), 0);
        std::vector<Vertex> v = DrawSection();
        // This check comes before the angles because a case with no vertices skips the loop, which
        // leaves its zero angles unused.
        ASSERT_EQ(v.size(), c.vertices);
        for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(SectionAngle(v[i]), c.first + c.segment * (i / 2), 1e-3) << i;
    }
}

TEST_F(SectionDeckTest, ARadiusWithoutAWidthDrawsAPieSlice) {
    // Without a width the ring reaches the centre, so each even vertex sits at radius 0 and
    // carries the lower U. The new UV rectangle maps in the same way as the default one: V starts
    // at its upper value 1 and ends at its lower value 0.5.
    ASSERT_EQ(Run("section:setRadius(80) section:setUVRect(0.25, 0.5, 0.75, 1)"), 0);
    std::vector<Vertex> v = DrawSection();
    ASSERT_EQ(v.size(), 20u);
    for (size_t i = 0; i < v.size(); i += 2) {
        EXPECT_NEAR(SectionRadius(v[i]), 0.0, 1e-4);
        EXPECT_NEAR(SectionRadius(v[i + 1]), 80.0, 1e-3);
        EXPECT_FLOAT_EQ(v[i].u, 0.25f);
        EXPECT_FLOAT_EQ(v[i + 1].u, 0.75f);
    }
    EXPECT_FLOAT_EQ(v[0].v, 1.0f);
    EXPECT_FLOAT_EQ(v[19].v, 0.5f);
}

TEST_F(SectionDeckTest, TheAnglesAreAttributes) {
    // An attribute number holds the low 14 bits of the class's type id above bit 16 and the
    // attribute's own index below, which is why the two angles differ by 1.
    EXPECT_EQ(Number("return RUDOSectionDeck.ATTR_ANGLE0"), double((RUDOSectionDeck::GetTypeID() & 0x3FFF) << 16));
    EXPECT_EQ(Number("return RUDOSectionDeck.ATTR_ANGLE1 - RUDOSectionDeck.ATTR_ANGLE0"), 1.0);
    RUDOAttribute attr;
    attr.Clear();
    attr.SetFloat(45.0f);
    EXPECT_TRUE(section->ApplyAttrOp(RUDOSectionDeck::Attr(0), attr, RUDOAttribute::SET));
    EXPECT_FLOAT_EQ(section->mAngle0, 45.0f);
    std::vector<Vertex> v = DrawSection();
    // 45 degrees at a step of 10 is 4.5, so 4 segments and 2 x 5 vertices. The draw therefore uses
    // the angle the attribute set, with no further call in between.
    ASSERT_EQ(v.size(), 10u);  // 45 to 90
    EXPECT_NEAR(SectionAngle(v[0]), 45.0, 1e-3);
    attr.SetFloat(5.0f);
    // ADD goes on top of the present value, 90 + 5, where SET replaced it.
    EXPECT_TRUE(section->ApplyAttrOp(RUDOSectionDeck::Attr(1), attr, RUDOAttribute::ADD));
    EXPECT_FLOAT_EQ(section->mAngle1, 95.0f);
    EXPECT_FALSE(section->ApplyAttrOp(RUDOSectionDeck::Attr(2), attr, RUDOAttribute::SET));
    // Index 0 would match the first angle, but the type part belongs to another class. The whole
    // number has to match, otherwise the call returns false and leaves the angle alone.
    EXPECT_FALSE(section->ApplyAttrOp(RUDOAttribute::Pack(RUDONode::GetTypeID(), 0), attr, RUDOAttribute::SET));
    EXPECT_FLOAT_EQ(section->mAngle0, 45.0f);
}

TEST_F(SectionDeckTest, SeekingAnAngleMakesADriverOnlyWithALength) {
    // Without a length the call returns no value at all and the angle stays at 90. It is not a way
    // to set the angle at once.
    EXPECT_EQ(Number("return select('#', section:seekAngle1(180))"), 0.0);
    EXPECT_FLOAT_EQ(section->mAngle1, 90.0f);
    ASSERT_EQ(Run("driver = section:seekAngle1(180, 2)"), 0);
    RUDOEaseDriver* driver = Global<RUDOEaseDriver>("driver");
    ASSERT_NE(driver, nullptr);
    ASSERT_EQ(driver->GetLinkCount(), 1u);
    // The link holds the distance still to go and not the end angle, so a later reader should not
    // expect 180 here.
    EXPECT_FLOAT_EQ(driver->GetLink(0).mTarget, 90.0f);  // from 90 to 180
    EXPECT_EQ(driver->GetLink(0).mMode, 12u);            // "SMOOTH"
    EXPECT_TRUE(RUDOAttribute::IsSameAttr(driver->GetLink(0).mDestAttrID, RUDOSectionDeck::Attr(1)));
    EXPECT_FLOAT_EQ(section->mAngle1, 90.0f);  // moved by the driver's steps, not at once
}

// --- gradient ----------------------------------------------------------------

TEST_F(SectionDeckTest, GradientStopsKeepTheirOrderAndOneStopDrawsNothing) {
    ASSERT_EQ(Run("gradient:setSpan(1, 0, 0, 1) gradient:setSpan(0, 1, 0, 0) gradient:setRect(0, 0, 10, 20)"), 0);
    gradient->Draw(0);
    // Reading the primitives also takes them away. Without this line the two-stop gradient's strip
    // would still be there when the single stop of g1 is checked for drawing nothing.
    EXPECT_TRUE(Prims<ColorVertex>().empty() == false);
    ASSERT_EQ(Run("g1 = RUDOGradientDeck.new() g1:setSpan(0.5)"), 0);
    Global<RUDOGradientDeck>("g1")->Draw(0);
    EXPECT_TRUE(Prims<ColorVertex>().empty());
    EXPECT_EQ(Global<RUDOGradientDeck>("g1")->GetBounds().mStatus, uint32_t(JBBounds::BOUNDS_EMPTY));
    // The first call inserts a stop between the two others and the second meets one at the same
    // position, so it only changes the colour. The stops were set in the order 1, 0, 0.5 and the
    // list has to read 0, 0.5, 1.
    ASSERT_EQ(Run("gradient:setSpan(0.5, 0, 1, 0) gradient:setSpan(0.5, 0.5, 1, 1, 1)"), 0);
    EXPECT_EQ(gradient->GetSpanCount(), 3u);  // recoloured, not added
    std::vector<float> order;
    for (const RUDOGradientDeckSpan* s = gradient->GetSpans(); s; s = s->mNext) order.push_back(s->mPosition);
    EXPECT_EQ(order, (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(gradient->GetSpans()->mNext->mColor, 0xFFFFFF7Fu);  // red 0.5 x 255 truncated: 127
}

TEST_F(SectionDeckTest, GradientVerticesCarryTheStopColours) {
    struct Case {
        const char* name;
        const char* setup;
        std::vector<std::array<float, 2>> xy;
        std::vector<uint32_t> rgba;
    };
    // Each stop gives two vertices across the rectangle, placed at its position times the
    // rectangle's size, measured from 0 and not from the rectangle's edge. In the horizontal case
    // the width is 12 - 2 = 10, so the stops are at 0.25 x 10 = 2.5 and 10, not at 4.5 and 12. An
    // alpha of 0.5 is cut to 127, the 7F in the highest byte of the middle stop.
    const Case cases[] = {
        {"two stops, vertical",
         "g = RUDOGradientDeck.new() g:setRect(0, 0, 10, 20) g:setSpan(0, 1, 0, 0) g:setSpan(1, 0, 0, 1)",
         {{0, 0}, {10, 0}, {0, 20}, {10, 20}},
         {0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u, 0xFFFF0000u}},
        {"three stops set out of order",
         "g = RUDOGradientDeck.new() g:setRect(0, 0, 10, 20) g:setSpan(1, 0, 0, 1) g:setSpan(0, 1, 0, 0)"
         "g:setSpan(0.5, 0, 1, 0, 0.5)",
         {{0, 0}, {10, 0}, {0, 10}, {10, 10}, {0, 20}, {10, 20}},
         {0xFF0000FFu, 0xFF0000FFu, 0x7F00FF00u, 0x7F00FF00u, 0xFFFF0000u, 0xFFFF0000u}},
        {"the default rect: measured from 0",
         "g = RUDOGradientDeck.new() g:setSpan(0, 1, 1, 1) g:setSpan(1, 0, 0, 0)",
         {{-0.5f, 0}, {0.5f, 0}, {-0.5f, 1}, {0.5f, 1}},
         {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u}},
        {"horizontal, and any other direction like it",
         "g = RUDOGradientDeck.new() g:setRect(2, 4, 12, 8) g:setDirection(7) g:setSpan(0.25, 0, 1, 0)"
         "g:setSpan(1, 0, 0, 1)",
         {{2.5f, 4}, {2.5f, 8}, {10, 4}, {10, 8}},
         {0xFF00FF00u, 0xFF00FF00u, 0xFFFF0000u, 0xFFFF0000u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Run(c.setup), 0);
        // A pen of all zeros would turn each colour to 0 if it were multiplied in, so any use of
        // it would show.
        state->SetPenColor(0.0f, 0.0f, 0.0f, 0.0f);  // not mixed in
        Global<RUDOGradientDeck>("g")->Draw(5);
        std::vector<Prim<ColorVertex>> prims = Prims<ColorVertex>();
        ASSERT_EQ(prims.size(), 1u);
        EXPECT_EQ(prims[0].type, uint32_t(JGL_PRIM_TRIANGLE_STRIP));
        ASSERT_EQ(prims[0].vertices.size(), c.xy.size());
        for (size_t i = 0; i < c.xy.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(prims[0].vertices[i].x, c.xy[i][0]);
            EXPECT_FLOAT_EQ(prims[0].vertices[i].y, c.xy[i][1]);
            EXPECT_EQ(prims[0].vertices[i].rgba, c.rgba[i]);
        }
        // Its bounds: the box of those vertices, what a layer's partition
        // places the prop by.
        float x0 = c.xy[0][0], x1 = x0, y0 = c.xy[0][1], y1 = y0;
        // The box is built from the expected corners and not from the drawn ones, so the bounds
        // are checked independently of the draw. It spans the stops only: the horizontal case
        // begins at 2.5 although its rectangle begins at 2.
        for (const auto& p : c.xy) {
            x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
            y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
        }
        const JBBounds b = Global<RUDOGradientDeck>("g")->GetBounds(5);
        EXPECT_EQ(b.mStatus, uint32_t(JBBounds::BOUNDS_OK));
        EXPECT_FLOAT_EQ(b.mBox.mMin.x, x0);
        EXPECT_FLOAT_EQ(b.mBox.mMax.x, x1);
        EXPECT_FLOAT_EQ(b.mBox.mMin.y, y0);
        EXPECT_FLOAT_EQ(b.mBox.mMax.y, y1);
    }
    // As the script reads them, for the last one.
    EXPECT_EQ(String("return table.concat({g:getBounds()}, ' ')"), "2.5 4 0 10 8 0");
}
