// The studio and game props as scripts see them: which class shows which
// constants and methods (the UI prop only the graphics prop's, yet the
// follow links work on it), the follow links (both at once, a value that is
// no matrix), the visibility queries, bad selves, the render transform's
// settings (no logic transform, arguments that are no transform, the
// process-wide switch's truth, steps that are not positive), the canvas
// prop's step, the light's read-only attributes and its scheduling on
// draw, and the tables of the layer and the scene context.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PropsTestSupport.h"
#include "kesp-game/DQDeckCanvasProp.h"
#include "kesp-game/DQGridProp.h"
#include "kesp-game/DQLightProp.h"
#include "kesp-game/DQProp.h"
#include "kesp-game/DQPropRenderTransform.h"
#include "kesp-game/KESPLayer.h"
#include "kesp-game/KESPProp.h"
#include "rudo-deck/RUDODeck.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOLayer.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBLogCapture.h"

namespace {

class PfCountDeck : public RUDODeck {
public:
    RUDO_LUA_FACTORY_CLASS(PfCountDeck)
    PfCountDeck() { JB_RTTI_INIT(RUDODeck); }
    void Draw(uint32_t) override { ++draws; }
    int draws = 0;
};

class PropsFaceTest : public propstest::PropsLuaTest {
protected:
    void SetUp() override {
        PropsLuaTest::SetUp();
        RUDORegisterLuaClasses<RUDONode, RUDONodeGroup, RUDOTransform, RUDOGraphicsProp, RUDOLayer, RUDOSceneContext,
                               KESPLayer, KESPProp, KESPUIProp, DQProp, DQPropRenderTransform, DQDeckCanvasProp,
                               DQLightProp, DQGridProp, RUDOGraphicsGridProp, PfCountDeck>();
    }
    void Update() { RUDONodeMgr::Get()->Update(); }
};

}  // namespace

RUDO_LUA_FACE(PfCountDeck) {}

TEST_F(PropsFaceTest, EachClassShowsItsOwnConstantsAndMethods) {
    struct Case {
        const char* expr;
        bool expected;
    } cases[] = {
        {"KESPProp.getClassName() == 'KESPProp'", true},
        {"KESPUIProp.getClassName() == 'KESPUIProp'", true},
        {"DQProp.getClassName() == 'DQProp'", true},
        {"KESPLayer.getClassName() == 'KESPLayer'", true},
        {"RUDOSceneContext.getClassName() == 'RUDOSceneContext'", true},
        {"type(KESPProp.SYNC_WORLD_LOC) == 'number' and KESPProp.SYNC_WORLD_LOC_2D == KESPProp.SYNC_WORLD_LOC + 1",
         true},
        {"KESPProp.ATTR_VISIBLE == RUDOGraphicsProp.ATTR_VISIBLE", true},
        {"KESPUIProp.SYNC_WORLD_LOC ~= nil or KESPUIProp.SYNC_WORLD_LOC_2D ~= nil", false},
        {"KESPUIProp.ATTR_VISIBLE == RUDOGraphicsProp.ATTR_VISIBLE", true},
        {"DQProp.SYNC_WORLD_LOC == KESPProp.SYNC_WORLD_LOC", true},
        {"local p = KESPProp.new() return type(p.setWorldLoc) == 'function' and type(p.setWorldRot) == 'function' "
         "and type(p.isLocalVisible) == 'function' and type(p.setDeck) == 'function'",
         true},
        {"local p = KESPUIProp.new() return p.setWorldLoc ~= nil or p.setWorldRot ~= nil or p.isLocalVisible ~= nil",
         false},
        {"local p = KESPUIProp.new() return type(p.isVisible) == 'function' and type(p.setDeck) == 'function'", true},
        {"local p = DQProp.new() return type(p.setWorldLoc) == 'function' and type(p.isLocalVisible) == 'function'",
         true},
        {"return DQPropRenderTransform.new().setWorldLoc == nil and DQDeckCanvasProp.new().setWorldLoc == nil", true},
        {"return type(DQDeckCanvasProp.new().setRoundStep) == 'function' and "
         "RUDOGraphicsProp.new().setRoundStep == nil",
         true},
        {"return DQLightProp.ATTR_LIGHT_NORMAL == DQLightProp.ATTR_LIGHT_POS + 1 and "
         "DQLightProp.ATTR_LIGHT_POS % 65536 == 0",
         true},
        {"local c = RUDOSceneContext.new() c.score = 7 return c.score == 7 and c.setLoc == nil and "
         "type(c.getClass) == 'function'",
         true},
    };
    for (const Case& c : cases) {
        const std::string code =
            std::string(c.expr).rfind("local", 0) == 0 || std::string(c.expr).rfind("return", 0) == 0
                ? c.expr
                : std::string("return ") + c.expr;
        EXPECT_EQ(Bool(code.c_str()), c.expected) << c.expr;
    }
    EXPECT_EQ(Number("return KESPProp.SYNC_WORLD_LOC"), double(RUDOAttribute::Pack(KESPProp::GetTypeID(), 0)));
    EXPECT_EQ(Number("return DQLightProp.ATTR_LIGHT_POS"), double(RUDOAttribute::Pack(DQLightProp::GetTypeID(), 0)));
}

TEST_F(PropsFaceTest, TheLayerHasExactlyTheLayersRows) {
    std::vector<const RUDOLuaFace*> layerFaces, studioFaces;
    RUDOLayer layer;
    KESPLayer studio;
    RUDOLuaFace::CollectFaces(static_cast<RTTIBase&>(layer).typeRecord, layerFaces);
    RUDOLuaFace::CollectFaces(static_cast<RTTIBase&>(studio).typeRecord, studioFaces);
    size_t layerRows = 0, studioRows = 0;
    for (const RUDOLuaFace* f : layerFaces) layerRows += f->CountRows() + f->GetConstants().size();
    for (const RUDOLuaFace* f : studioFaces) studioRows += f->CountRows() + f->GetConstants().size();
    EXPECT_EQ(studioRows, layerRows);
    ASSERT_EQ(Run("mine = KESPLayer.new() theirs = RUDOLayer.new()"), 0);
    for (const RUDOLuaFace* f : layerFaces) {
        for (const RUDOLuaFace::Row* row : f->GetRows()) {
            if (row->kind == RUDOLuaFace::METHOD)
                EXPECT_TRUE(Bool(("return type(mine." + std::string(row->name) + ") == 'function'").c_str()))
                    << row->name;
        }
        for (const RUDOLuaConstant& c : f->GetConstants())
            EXPECT_TRUE(Bool(("return KESPLayer." + std::string(c.name) + " == RUDOLayer." + c.name).c_str()))
                << c.name;
    }
}

TEST_F(PropsFaceTest, FollowLinksPlaceThePropAlsoOnTheUIProp) {
    ASSERT_EQ(Run(R"(
        a = RUDOTransform.new() a:setLoc(1, 2, 3)
        b = RUDOTransform.new() b:setLoc(7, 8, 9) b:setRot(0, 0, 90)
        both = KESPProp.new() both:setLoc(0, 0, -5)
        both:setAttrLink(KESPProp.SYNC_WORLD_LOC, a, RUDOTransform.TRANSFORM_TRAIT)
        both:setAttrLink(KESPProp.SYNC_WORLD_LOC_2D, b, RUDOTransform.TRANSFORM_TRAIT)
        ui = KESPUIProp.new()
        ui:setAttrLink(KESPProp.SYNC_WORLD_LOC, a, RUDOTransform.TRANSFORM_TRAIT)
        -- a float is no matrix: the identity, so the world origin
        odd = KESPProp.new() odd:setLoc(4, 4, 4)
        odd:setAttrLink(KESPProp.SYNC_WORLD_LOC, a, RUDOTransform.ATTR_X_LOC)
    )"),
              0);
    Update();
    const JBMetaVec3D<float> both = Global<KESPProp>("both")->GetLoc();
    EXPECT_EQ(both.x, 1.0f);
    EXPECT_EQ(both.y, 2.0f);
    EXPECT_EQ(both.z, 3.0f) << "with both links only the world location follows";
    EXPECT_EQ(Global<KESPProp>("both")->GetRot().z, 0.0f);
    const JBMetaVec3D<float> ui = Global<KESPUIProp>("ui")->GetLocalToWorldMtx().GetTranslation();
    EXPECT_EQ(ui.x, 1.0f);
    EXPECT_EQ(ui.y, 2.0f);
    EXPECT_EQ(ui.z, 3.0f);
    const JBMetaVec3D<float> odd = Global<KESPProp>("odd")->GetLoc();
    EXPECT_EQ(odd.x, 0.0f);
    EXPECT_EQ(odd.y, 0.0f);
    EXPECT_EQ(odd.z, 0.0f);

    // The source moves: the follower is scheduled with it and re-placed.
    ASSERT_EQ(Run("a:setLoc(-6, 0.5, 2)"), 0);
    Update();
    EXPECT_EQ(Global<KESPUIProp>("ui")->GetLocalToWorldMtx().GetTranslation().x, -6.0f);
}

TEST_F(PropsFaceTest, VisibilityQueriesAndBadSelves) {
    ASSERT_EQ(Run(R"(
        hidden = KESPProp.new() hidden:setVisible(false)
        p = KESPProp.new()
        p:setAttrLink(RUDOGraphicsProp.INHERIT_VISIBLE, hidden, RUDOGraphicsProp.ATTR_VISIBLE)
    )"),
              0);
    Update();
    EXPECT_FALSE(Bool("return p:isVisible()"));
    EXPECT_TRUE(Bool("return p:isLocalVisible()"));
    EXPECT_FALSE(Bool("return hidden:isLocalVisible()"));

    // A self that is no studio prop: nothing happens, nothing is returned,
    // the cast failure is reported.
    ASSERT_EQ(Run("t = RUDOTransform.new() t:setLoc(5, 6, 7)"), 0);
    jbtest::TempDir dir;
    JBLogCapture log;
    ASSERT_TRUE(log.Begin(dir.file("log.txt")));
    EXPECT_TRUE(Bool("return select('#', p.setWorldLoc(t, 1, 2, 3)) == 0 and select('#', p.isVisible(t)) == 0"));
    const std::string text = log.End();
    EXPECT_NE(text.find("Bad cast"), std::string::npos) << text;
    EXPECT_EQ(Global<RUDOTransform>("t")->GetLoc().x, 5.0f);
    // Missing coordinates read 0.
    ASSERT_EQ(Run("p:setLoc(9, 9, 9) p:setWorldLoc(2) p:setRot(0, 0, 45) p:setWorldRot()"), 0);
    Update();
    EXPECT_EQ(Global<KESPProp>("p")->GetLoc().x, 2.0f);
    EXPECT_EQ(Global<KESPProp>("p")->GetLoc().z, 0.0f);
    EXPECT_EQ(Global<KESPProp>("p")->GetRot().z, 0.0f);
}

TEST_F(PropsFaceTest, RenderTransformSettings) {
    ASSERT_EQ(Run("p = DQPropRenderTransform.new() p:setLoc(5, 6, 7)"), 0);
    Update();
    DQPropRenderTransform* p = Global<DQPropRenderTransform>("p");
    EXPECT_EQ(p->GetLocalToWorldMtx().GetTranslation().x, 0.0f) << "no logic transform: the matrix is not rebuilt";
    EXPECT_EQ(p->mRoundStep, 2.0f) << "the value after construction";
    EXPECT_FALSE(p->mSyncRot);
    EXPECT_FALSE(p->mFloorViewMode);

    // Arguments that are no transform change nothing.
    ASSERT_EQ(Run("p:setLogicTransform() p:setLogicTransform(nil) p:setLogicTransform(RUDONode.new()) "
                  "p:setLogicTransform(3)"),
              0);
    EXPECT_EQ(p->mLogicTransform.Get(), nullptr);
    ASSERT_EQ(Run("logic = RUDOTransform.new() logic:setLoc(1, 1, 1) p:setLogicTransform(logic)"), 0);
    EXPECT_EQ(p->mLogicTransform.Get(), Global<RUDOTransformBase>("logic"));
    // Setters' flags and step (a call without its flag is refused by the
    // letters while types are checked; see the defaults below).
    ASSERT_EQ(Run("p:setSyncRot() p:setFloorViewMode(true) p:setRoundStep(4)"), 0);
    EXPECT_FALSE(p->mSyncRot);
    EXPECT_TRUE(p->mFloorViewMode);
    EXPECT_EQ(p->mRoundStep, 4.0f);
    ASSERT_EQ(Run("p:setFloorViewMode(false)"), 0);
    EXPECT_FALSE(p->mFloorViewMode);

    // The class function takes the Lua truth of its argument.
    struct Truth {
        const char* arg;
        bool expected;
    } truths[] = {{"true", true}, {"nil", false}, {"0", true}, {"false", false}, {"''", true}, {"", false}};
    for (const Truth& t : truths) {
        DQPropRenderTransform::sForceStepOne = !t.expected;
        ASSERT_EQ(Run((std::string("DQPropRenderTransform.setForceStepOne(") + t.arg + ")").c_str()), 0);
        EXPECT_EQ(DQPropRenderTransform::sForceStepOne, t.expected) << t.arg;
    }
    ASSERT_EQ(Run("DQPropRenderTransform:setForceStepOne(true)"), 0);
    EXPECT_TRUE(DQPropRenderTransform::sForceStepOne) << "called with a colon";
    DQPropRenderTransform::sForceStepOne = false;
}

TEST_F(PropsFaceTest, StepsThatAreNotPositiveSnapToWholeUnits) {
    // A division by a step of 0 or below gives no position (NaN or
    // infinities); such a step snaps like step 1.
    ASSERT_EQ(Run(R"(
        logic = RUDOTransform.new() logic:setLoc(0.3, 0.6, 0)
        p = DQPropRenderTransform.new() p:setLogicTransform(logic)
        c = DQDeckCanvasProp.new() c:setLoc(2.7, 0.6, 0)
    )"),
              0);
    for (float step : {0.0f, -2.0f}) {
        ASSERT_EQ(
            Run(("p:setRoundStep(" + std::to_string(step) + ") c:setRoundStep(" + std::to_string(step) + ")").c_str()),
            0);
        Update();
        const JBMetaVec3D<float> t = Global<DQPropRenderTransform>("p")->GetLocalToWorldMtx().GetTranslation();
        EXPECT_EQ(t.x, 0.0f) << step;
        EXPECT_EQ(t.y, 1.0f) << step;
        EXPECT_EQ(t.z, -1.0f) << step;
        const JBMetaVec3D<float> c = Global<DQDeckCanvasProp>("c")->GetLocalToWorldMtx().GetTranslation();
        EXPECT_EQ(c.x, 2.0f) << step;
        EXPECT_EQ(c.y, 0.0f) << step;
        EXPECT_FLOAT_EQ(c.z, -0.6f) << step;
    }
}

TEST_F(PropsFaceTest, LightAttributesAreReadOnlyAndDrawsSchedule) {
    ASSERT_EQ(Run(R"(
        light = DQLightProp.new() light:setLoc(1, 2, 3) light:setDeck(PfCountDeck.new())
        follower = RUDOTransform.new()
        follower:setAttrLink(RUDOTransform.ATTR_TRANSLATE, light, DQLightProp.ATTR_LIGHT_POS)
    )"),
              0);
    Update();
    DQLightProp* light = Global<DQLightProp>("light");
    const JBMetaVec3D<float> followed = Global<RUDOTransform>("follower")->GetLoc();
    EXPECT_EQ(followed.x, 1.0f);
    EXPECT_EQ(followed.y, 2.0f);
    EXPECT_EQ(followed.z, 8.0f);

    for (uint32_t op : {RUDOAttribute::SET, RUDOAttribute::ADD, RUDOAttribute::CHECK}) {
        RUDOAttribute attr;
        attr.Clear();
        attr.SetVec3D({50, 60, 70});
        EXPECT_TRUE(light->ApplyAttrOp(DQLightProp::Attr(DQLightProp::ATTR_LIGHT_POS), attr, op));
        EXPECT_EQ(attr.mFlags, RUDOAttribute::ATTR_READ);
    }
    EXPECT_EQ(light->GetLoc().x, 1.0f);
    EXPECT_EQ(light->GetLocalToWorldMtx().GetTranslation().z, 3.0f);
    // Another index of the class is not the light's.
    RUDOAttribute other;
    other.Clear();
    EXPECT_FALSE(light->ApplyAttrOp(DQLightProp::Attr(2), other, RUDOAttribute::GET));

    // While rendering runs on its own thread the position comes from the
    // render-side copy of the matrix, the normal from the live one.
    render->SetAsync(true);
    light->AffirmRenderRecord().mLocalToWorldMtx.Ident();
    light->AffirmRenderRecord().mLocalToWorldMtx.SetTranslation(-1, 4, 0.5f);
    RUDOAttribute pos;
    pos.Clear();
    ASSERT_TRUE(light->ApplyAttrOp(DQLightProp::Attr(DQLightProp::ATTR_LIGHT_POS), pos, RUDOAttribute::GET));
    EXPECT_EQ(pos.FloatAt(0), -1.0f);
    EXPECT_EQ(pos.FloatAt(1), 4.0f);
    EXPECT_EQ(pos.FloatAt(2), 5.0f);
    render->SetAsync(false);

    // A draw schedules the light, and its follower with it.
    ASSERT_EQ(light->mState, uint32_t(RUDONode::STATE_IDLE));
    light->Draw(-1);
    EXPECT_EQ(light->mState, uint32_t(RUDONode::STATE_SCHEDULED));
    EXPECT_EQ(Global<RUDOTransform>("follower")->mState, uint32_t(RUDONode::STATE_SCHEDULED));
    Update();

    // Drawn from the captured state (rendering on its own thread): a light
    // of a group that does not defer is not scheduled from there, one of a
    // deferring group is queued with it.
    render->SetAsync(true);
    light->Draw(-1);
    EXPECT_EQ(light->mState, uint32_t(RUDONode::STATE_IDLE));
    render->SetAsync(false);
    ASSERT_EQ(Run("group = RUDONodeGroup.new() light:setNodeGroup(group)"), 0);
    RUDONodeGroup* group = Global<RUDONodeGroup>("group");
    Update();
    group->SetDeferring(true);
    render->SetAsync(true);
    light->Draw(-1);
    EXPECT_EQ(group->mPending.Count(), 1u);
    group->SetDeferring(false);
    group->FlushDeferred();
    render->SetAsync(false);
}

TEST_F(PropsFaceTest, MissingArgumentsTakeTheirDefaultsWhenTypesAreNotChecked) {
    // With the check on, the letters refuse a call without the number or
    // flag; with it off the defaults apply: a round step of 1 (the value
    // after construction is 2), flags true, the canvas prop's step 1.
    ASSERT_EQ(Run("p = DQPropRenderTransform.new() c = DQDeckCanvasProp.new() c:setRoundStep(8)"), 0);
    DQPropRenderTransform* p = Global<DQPropRenderTransform>("p");
    DQDeckCanvasProp* c = Global<DQDeckCanvasProp>("c");
    ASSERT_EQ(Run("p:setRoundStep() c:setRoundStep() p:setSyncRot()"), 0);
    EXPECT_EQ(p->mRoundStep, 2.0f);
    EXPECT_EQ(c->mRoundStep, 8.0f);
    EXPECT_FALSE(p->mSyncRot);
    JBLog::Current()->SetTypeCheckLuaParams(false);
    ASSERT_EQ(Run("p:setRoundStep() c:setRoundStep() p:setSyncRot() p:setFloorViewMode()"), 0);
    JBLog::Current()->SetTypeCheckLuaParams(true);
    EXPECT_EQ(p->mRoundStep, 1.0f);
    EXPECT_EQ(c->mRoundStep, 1.0f);
    EXPECT_TRUE(p->mSyncRot);
    EXPECT_TRUE(p->mFloorViewMode);
}

TEST_F(PropsFaceTest, GridTilesThatAreEmptyOrHiddenAreNotDrawn) {
    EXPECT_EQ(String("return DQGridProp.getClassName()"), "DQGridProp");
    DQGridProp* prop = new DQGridProp;
    prop->Retain();
    PfCountDeck* deck = new PfCountDeck;
    RUDOGrid* grid = new RUDOGrid;
    grid->Init(4, 1, 8, 8);
    grid->OnResize();
    grid->SetTile(0, 0, 2);
    grid->SetTile(1, 0, 0);
    grid->SetTile(2, 0, 5u | RUDOGrid::TILE_HIDE);
    grid->SetTile(3, 0, 1u | RUDOGrid::TILE_TURN | RUDOGrid::TILE_Y_FLIP);
    prop->SetDeck(deck);
    prop->SetGrid(grid);
    prop->ScheduleUpdate();
    prop->ProcessUpdate();
    prop->DrawGridRange(RUDOGridCoord(0, 0), RUDOGridCoord(3, 0));
    EXPECT_EQ(deck->draws, 2);
    prop->Release();
    // Exactly the grid prop's rows.
    std::vector<const RUDOLuaFace*> mine, theirs;
    DQGridProp game;
    RUDOGraphicsGridProp engine;
    RUDOLuaFace::CollectFaces(static_cast<RTTIBase&>(game).typeRecord, mine);
    RUDOLuaFace::CollectFaces(static_cast<RTTIBase&>(engine).typeRecord, theirs);
    ASSERT_EQ(mine.size(), theirs.size() + 1);
    EXPECT_EQ(mine.back()->CountRows() + mine.back()->GetConstants().size(), 0u);
}
