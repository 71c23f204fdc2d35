// What the view layers and hulls do for their script faces without Lua: the
// props a partition view layer would draw now, the 3D camera's fit of
// spheres and props into a window, and a hull's bounds override.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-deck/RUDODeck.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-scene/RUDOPartitionResult.h"
#include "rudo-scene/RUDOPartitionViewLayer.h"
#include "rudo-sim/RUDONodeGroup.h"

namespace {

// A deck of unit squares on the z = 0 plane.
class SceneOpsDeck : public RUDODeck {
public:
    RUDO_LUA_FACTORY_CLASS(SceneOpsDeck)
    SceneOpsDeck() { JB_RTTI_INIT(RUDODeck); }
    JBBounds GetBounds(uint32_t) override {
        JBBounds b;
        b.Init(JBBox{{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}});
        return b;
    }
};

class SceneOpsTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORenderMgr::Affirm();
        RUDORegisterLuaClasses<RUDONode, RUDOTransform, RUDOGraphicsProp, RUDOPartition, RUDOPartitionViewLayer,
                               RUDOViewport, RUDOCamera, SceneOpsDeck>();
        ASSERT_EQ(Run("vp = RUDOViewport.new() vp:setSize(0, 0, 100, 100) vp:setScale(100, 100)\n"
                      "layer = RUDOPartitionViewLayer.new() layer:setViewport(vp) layer:setCamera(RUDOCamera.new())\n"
                      "deck = SceneOpsDeck.new()\n"
                      "function prop(x, y) local p = RUDOGraphicsProp.new() p:setDeck(deck) p:setLoc(x, y)\n"
                      "  p:setPartition(layer:getLayerPartition()) return p end"),
                  0);
        layer = Global<RUDOPartitionViewLayer>("layer");
        ASSERT_TRUE(layer);
    }
    void UpdateNodes() { RUDONodeMgr::Get()->Update(); }
    RUDOPartitionViewLayer* layer = nullptr;
};

}  // namespace

RUDO_LUA_FACE(SceneOpsDeck) {}

// The props in view, in the order asked; a buffer that held results is
// emptied first, and a layer without a viewport or a partition without
// graphics props gives none.
TEST_F(SceneOpsTest, GatherPropViewSortsWhatIsInView) {
    ASSERT_EQ(Run("a = prop(10, 0) b = prop(-30, 0) c = prop(20, 5) hidden = prop(500, 0)"), 0);
    UpdateNodes();
    RUDOPartitionHull* a = Global<RUDOPartitionHull>("a");
    RUDOPartitionHull* b = Global<RUDOPartitionHull>("b");
    RUDOPartitionHull* c = Global<RUDOPartitionHull>("c");
    const float scale[4] = {0, 0, 0, 1};
    RUDOPartitionResultBuffer buffer;
    const struct {
        uint32_t mode;
        std::vector<RUDOPartitionHull*> order;
    } cases[] = {
        {RUDOPartitionResultBuffer::SORT_X_ASCENDING, {b, a, c}},
        {RUDOPartitionResultBuffer::SORT_X_ASCENDING | RUDOPartitionResultBuffer::SORT_FLAG_DESCENDING, {c, a, b}},
        {RUDOPartitionResultBuffer::SORT_Y_ASCENDING | RUDOPartitionResultBuffer::SORT_FLAG_DESCENDING,
         {c}},  // first only: a and b tie
    };
    for (const auto& k : cases) {
        layer->GatherPropView(buffer, k.mode, false, scale);
        ASSERT_EQ(buffer.GetCount(), 3u) << k.mode;
        for (size_t i = 0; i < k.order.size(); ++i) EXPECT_EQ(buffer.GetResults()[i].mHull, k.order[i]) << k.mode;
    }

    ASSERT_EQ(Run("bare = RUDOPartitionViewLayer.new() bare:setPartition(layer:getLayerPartition())\n"
                  "empty = RUDOPartitionViewLayer.new() empty:setViewport(vp) empty:getLayerPartition()"),
              0);
    for (const char* name : {"bare", "empty"}) {
        layer->GatherPropView(buffer, RUDOPartitionResultBuffer::SORT_NONE, false, scale);
        ASSERT_EQ(buffer.GetCount(), 3u);
        Global<RUDOPartitionViewLayer>(name)->GatherPropView(buffer, RUDOPartitionResultBuffer::SORT_NONE, false,
                                                             scale);
        EXPECT_EQ(buffer.GetCount(), 0u) << name;
    }
}

// A 90 degree camera over a square view stands r / sin(45 degrees) from a
// sphere; fitted into half the width it stands twice as far in x's terms;
// a prop is fitted by its world box; without a 3D camera there is no fit.
TEST_F(SceneOpsTest, GetFitting3DOfSpheresAndProps) {
    EXPECT_FALSE(layer->CanFit3D());  // a window camera
    ASSERT_EQ(Run("cam = RUDOCamera.new() cam:setType(RUDOCamera.CAMERA_TYPE_3D) cam:setFieldOfView(90)\n"
                  "cam:setLoc(0, 0, 100) layer:setCamera(cam)\n"
                  "p = prop(3, 0)"),
              0);
    UpdateNodes();
    ASSERT_TRUE(layer->CanFit3D());
    RUDOTableViewLayer::FitTarget sphere;
    sphere.radius = 10.0f;
    JBMetaVec3D<float> at;
    ASSERT_TRUE(layer->GetFitting3D(nullptr, {sphere}, at));
    EXPECT_NEAR(at.x, 0, 1e-3);
    EXPECT_NEAR(at.y, 0, 1e-3);
    EXPECT_NEAR(at.z, 10 * std::sqrt(2.0), 1e-2);

    // The viewport's own rectangle given is the same as none.
    JBMetaRect<float> whole = layer->mViewport.Get()->GetRect();
    JBMetaVec3D<float> same;
    ASSERT_TRUE(layer->GetFitting3D(&whole, {sphere}, same));
    EXPECT_NEAR(same.z, at.z, 1e-4);

    // A narrower window needs the camera further back.
    JBMetaRect<float> narrow = whole;
    narrow.xMax = narrow.xMin + (whole.xMax - whole.xMin) * 0.5f;
    JBMetaVec3D<float> back;
    ASSERT_TRUE(layer->GetFitting3D(&narrow, {sphere}, back));
    EXPECT_GT(back.z, at.z * 1.5f);

    // The prop's unit square at x = 3 moves the fit's centre towards it;
    // the prop alone is fitted round its box.
    RUDOTableViewLayer::FitTarget hull;
    hull.hull = Global<RUDOPartitionHull>("p");
    ASSERT_TRUE(hull.hull);
    JBMetaVec3D<float> onProp;
    ASSERT_TRUE(layer->GetFitting3D(nullptr, {hull}, onProp));
    EXPECT_NEAR(onProp.x, 3, 1e-2);
    EXPECT_NEAR(onProp.y, 0, 1e-2);
    EXPECT_GT(onProp.z, 0.0f);
    EXPECT_LT(onProp.z, at.z);

    ASSERT_EQ(Run("cam:setType(RUDOCamera.CAMERA_TYPE_ORTHO)"), 0);
    EXPECT_FALSE(layer->CanFit3D());
    EXPECT_FALSE(layer->GetFitting3D(nullptr, {sphere}, at));
}

// An override stands for the deck's bounds at the next update; null gives
// the deck's back.
TEST_F(SceneOpsTest, BoundsOverrideReplacesTheDecksAtTheNextUpdate) {
    ASSERT_EQ(Run("p = prop(10, 0)"), 0);
    UpdateNodes();
    RUDOPartitionHull* p = Global<RUDOPartitionHull>("p");
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->GetWorldBounds().mBox.mMax.x, 10.5f);
    const JBBox box{{-2, -2, 0}, {2, 3, 0}};
    p->SetBoundsOverride(&box);
    EXPECT_TRUE(p->mFlags & RUDOPartitionHull::FLAGS_OVERRIDE_BOUNDS);
    UpdateNodes();
    EXPECT_FLOAT_EQ(p->GetWorldBounds().mBox.mMin.x, 8.0f);
    EXPECT_FLOAT_EQ(p->GetWorldBounds().mBox.mMax.y, 3.0f);
    p->SetBoundsOverride(nullptr);
    EXPECT_FALSE(p->mFlags & RUDOPartitionHull::FLAGS_OVERRIDE_BOUNDS);
    UpdateNodes();
    EXPECT_FLOAT_EQ(p->GetWorldBounds().mBox.mMax.x, 10.5f);
    EXPECT_FLOAT_EQ(p->GetWorldBounds().mBox.mMax.y, 0.5f);
}
