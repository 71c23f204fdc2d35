// What the node, colour, matrix and simulation classes do for their script
// faces without Lua: attributes set, linked, moved and sought, a colour moved
// or set at once (and when it schedules no update), the matrix node's
// numbers by count, and the memory readings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "SimTestSupport.h"
#include "XformLuaSupport.h"
#include "jb-core/JBStrongPtr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDOEaseDriver.h"
#include "rudo-sim/RUDOMatrix.h"
#include "rudo-sim/RUDOTransform.h"

namespace {

class SimOpsTest : public XformLuaTest {};

JBColorVec Rgba(float r, float g, float b, float a) {
    JBColorVec c;
    c.Set(r, g, b, a);
    return c;
}

}  // namespace

TEST_F(SimOpsTest, ColourMovedOrSetAtOnce) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        bool seek;
        JBColorVec arg;
        bool scheduled;
        float r, a;  // the colour's red and alpha after, from (0.5, 0.5, 0.5, 0.5)
    } cases[] = {
        {false, Rgba(0.25f, 0, 0, 0), true, 0.75f, 0.5f},
        {false, Rgba(0, 0, 0, -0.5f), true, 0.5f, 0.0f},
        {false, Rgba(0, 0, 0, 0), false, 0.5f, 0.5f},
        {false, Rgba(nan, 0, nan, 0), false, 0.5f, 0.5f},  // NaN parts alone change nothing
        {true, Rgba(1, 0, 0, 1), true, 1.0f, 1.0f},
        {true, Rgba(0.5f, 0.5f, 0.5f, 0.5f), false, 0.5f, 0.5f},  // already that colour
    };
    for (const auto& c : cases) {
        JBStrongPtr<RUDOColor> color(new RUDOColor());
        static_cast<JBColorVec&>(*color) = Rgba(0.5f, 0.5f, 0.5f, 0.5f);
        color->ProcessUpdate();
        ASSERT_NE(color->mState, RUDONode::STATE_SCHEDULED);
        if (c.seek) color->SeekColorTo(c.arg);
        else color->MoveColorBy(c.arg);
        EXPECT_EQ(color->mState == RUDONode::STATE_SCHEDULED, c.scheduled) << c.seek << " " << c.arg.mR;
        EXPECT_FLOAT_EQ(color->mR, c.r) << c.seek << " " << c.arg.mR;
        EXPECT_FLOAT_EQ(color->mA, c.a) << c.seek << " " << c.arg.mR;
    }
    // A NaN beside a real change is added with it.
    JBStrongPtr<RUDOColor> color(new RUDOColor());
    color->MoveColorBy(Rgba(0.5f, nan, 0, 0));
    EXPECT_TRUE(std::isnan(color->mG));
}

TEST_F(SimOpsTest, MatrixFromNumbersByCount) {
    using Numbers = std::vector<std::optional<float>>;
    auto seq = [](size_t n) {
        Numbers v;
        for (size_t i = 0; i < n; ++i) v.push_back(float(i + 1));
        return v;
    };
    Numbers gap = seq(12);
    gap[0] = std::nullopt;  // the identity's 1
    gap[3] = std::nullopt;  // the identity's 0
    const struct {
        Numbers numbers;
        float m00, m03, m12, m23;
    } cases[] = {
        {seq(9), 1, 0, 6, 0},                           // axes only: rows of three, no translation
        {seq(12), 1, 4, 7, 12},                         // 3 x 4
        {seq(16), 1, 4, 7, 12},                         // 4 x 4: the fourth row is left out
        {gap, 1, 0, 7, 12},     {seq(11), 9, 9, 9, 9},  // another count keeps the matrix
        {{}, 9, 9, 9, 9},
    };
    for (const auto& c : cases) {
        JBStrongPtr<RUDOMatrix> m(new RUDOMatrix());
        m->ProcessUpdate();
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k) m->mMatrix.At(r, k) = 9;
        m->SetFromNumbers(c.numbers);
        EXPECT_EQ(m->mState, RUDONode::STATE_SCHEDULED) << c.numbers.size();
        EXPECT_EQ(m->mMatrix.At(0, 0), c.m00) << c.numbers.size();
        EXPECT_EQ(m->mMatrix.At(0, 3), c.m03) << c.numbers.size();
        EXPECT_EQ(m->mMatrix.At(1, 2), c.m12) << c.numbers.size();
        EXPECT_EQ(m->mMatrix.At(2, 3), c.m23) << c.numbers.size();
    }
}

TEST_F(SimOpsTest, MemoryUnitsAndReadings) {
    const struct {
        const char* unit;
        float divisor;
    } units[] = {{nullptr, 1}, {"", 1},        {"B", 1},          {"K", 1024},
                 {"kb", 1024}, {"M", 1048576}, {"mega", 1048576}, {"G", 1}};
    for (const auto& u : units) EXPECT_EQ(RUDOSim::MemoryUnitDivisor(u.unit), u.divisor) << (u.unit ? u.unit : "none");

    const RUDOSim::MemoryUsage m = RUDOSim::GetMemoryUsage();
    EXPECT_EQ(m.lua, double(RUDOLuaRuntime::GetActive()->GetAllocatedBytes()));
    EXPECT_EQ(m.texture, RUDOSim::GetTextureMemory());
    ASSERT_TRUE(m.process);  // the system this runs on has the process table
    EXPECT_GT(m.residentBytes, 0.0);
    EXPECT_GE(m.virtualBytes, m.residentBytes);
}

// A node's attribute moved or sought: at once for no length, by an ease
// driver over a length, refused for an attribute the node lacks.
TEST_F(SimOpsTest, NodeAttributeChangedAtOnceOrEased) {
    const uint32_t x = RUDOTransform::Attr(RUDOTransform::ATTR_X_LOC);
    const struct {
        bool seek;
        float value, length;
        float xAfter;  // the location at once (from 10)
        bool eased;    // a driver came back
        float target;  // its link's change
    } cases[] = {
        {false, 5, 0, 15, false, 0}, {true, 5, 0, 5, false, 0},     {false, 5, -1, 15, false, 0},
        {false, 5, 2, 10, true, 5},  {true, 4, 0.5f, 10, true, -6},
    };
    for (const auto& c : cases) {
        JBStrongPtr<RUDOTransform> t(new RUDOTransform());
        t->SetLoc(10, 0, 0);
        bool known = false;
        JBStrongPtr<RUDOEaseDriver> driver(t->ChangeAttr(x, c.value, c.seek, c.length, 0, known));
        EXPECT_TRUE(known);
        EXPECT_EQ(driver.Get() != nullptr, c.eased) << c.seek << " " << c.value << " " << c.length;
        EXPECT_FLOAT_EQ(t->GetLoc().x, c.xAfter) << c.seek << " " << c.value << " " << c.length;
        if (!driver) continue;
        ASSERT_EQ(driver->GetLinkCount(), 1u);
        EXPECT_EQ(driver->GetLink(0).mDest.Get(), t.Get());
        EXPECT_FLOAT_EQ(driver->GetLink(0).mTarget, c.target);
        driver->Stop();
    }
    JBStrongPtr<RUDOColor> color(new RUDOColor());
    bool known = true;
    EXPECT_EQ(color->ChangeAttr(x, 1, false, 0, 0, known), nullptr);
    EXPECT_FALSE(known);
}

TEST_F(SimOpsTest, NodeAttributeSetUnlinkedAndLinked) {
    const uint32_t x = RUDOTransform::Attr(RUDOTransform::ATTR_X_LOC);
    const uint32_t y = RUDOTransform::Attr(RUDOTransform::ATTR_Y_LOC);
    JBStrongPtr<RUDOTransform> a(new RUDOTransform()), b(new RUDOTransform());
    JBStrongPtr<RUDOColor> color(new RUDOColor());
    EXPECT_FALSE(a->LinkAttr(x, color.Get(), x));  // the colour has no location
    EXPECT_EQ(a->GetLinkedNode(x), nullptr);
    ASSERT_TRUE(a->LinkAttr(x, b.Get(), y));
    EXPECT_EQ(a->GetLinkedNode(x), b.Get());
    EXPECT_EQ(a->mState, RUDONode::STATE_SCHEDULED);

    EXPECT_FALSE(color->SetAttrUnlinked(x, 3));
    ASSERT_TRUE(a->SetAttrUnlinked(x, 3));
    EXPECT_EQ(a->GetLinkedNode(x), nullptr);  // setting lets the link go
    EXPECT_EQ(a->GetLoc().x, 3.0f);

    // The unchecked setter neither checks nor unlinks.
    ASSERT_TRUE(a->LinkAttr(x, b.Get(), y));
    a->SetAttrFloat(x, 7);
    EXPECT_EQ(a->GetLoc().x, 7.0f);
    EXPECT_EQ(a->GetLinkedNode(x), b.Get());

    RUDOAttribute attr;
    attr.Clear();
    attr.SetFloat(2.5f);
    EXPECT_EQ(RUDONode::AttrNumber(attr), 2.5);
    attr.Clear();
    EXPECT_EQ(RUDONode::AttrNumber(attr), 0.0);
}
