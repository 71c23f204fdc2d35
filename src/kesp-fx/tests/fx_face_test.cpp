// The effect classes' script faces: the metaball system's "init",
// "pushSprite3D" and "updateMesh", the coverage system's grid and scale,
// and the miasma tilemap tool; with the argument reports they give.
#include <gtest/gtest.h>

#include "FxTestSupport.h"
#include "rudo-deck/RUDOSpriteDeck2D.h"

TEST_F(FxTest, MetaballSystemWithoutInitHasNoMesherAndDrawsNothing) {
    Expect(R"(
        s = DQMetaballParticleSystem.new()
        assert(DQMetaballParticleSystem.ORDER_REVERSE == 1 and DQMetaballParticleSystem.ORDER_NORMAL == 0)
        s:reserveSprites(8)
        assert(s:pushSprite3D(1, 2, 3) == false)   -- no deck yet
        s:updateMesh()
    )");
    DQMetaballParticleSystem* s = Global<DQMetaballParticleSystem>("s");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetMesher(), nullptr);
    s->Draw(-1);  // nothing to draw, and no graphics state touched
    EXPECT_EQ(s->GetModelBounds().mStatus, uint32_t(JBBounds::BOUNDS_EMPTY));
}

TEST_F(FxTest, MetaballInitPushAndUpdateMeshTheSprites) {
    Expect(R"(
        s = DQMetaballParticleSystem.new()
        s:reserveSprites(8)
        s:init(10)
        assert(s:pushSprite3D(0, 0, 5, 10, 20, 30, 2, 3, 4) == true)
    )");
    DQMetaballParticleSystem* s = Global<DQMetaballParticleSystem>("s");
    ASSERT_TRUE(s && s->GetMesher());
    EXPECT_EQ(s->GetMesher()->GetResolution(), 10);
    EXPECT_FLOAT_EQ(s->GetMesher()->GetInnerRadius(), 0.1f);
    EXPECT_FLOAT_EQ(s->GetMesher()->GetOuterRadius(), 0.3f);
    EXPECT_NE(dynamic_cast<RUDOSpriteDeck2D*>(s->GetDeck()), nullptr);
    ASSERT_EQ(s->mSpriteCount, 1u);
    const YUTParticleSprite& sp = s->mSprites[0];
    const float want[9] = {0, 0, 5, 10, 20, 30, 2, 3, 4};
    const float got[9] = {sp.mLoc[0], sp.mLoc[1], sp.mLoc[2], sp.mRot[0], sp.mRot[1],
                          sp.mRot[2], sp.mScale[0], sp.mScale[1], sp.mScale[2]};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << i;
    EXPECT_EQ(sp.mDeckIndex, 1u);
    EXPECT_EQ(s->GetMesher()->GetMesh()->mTotalElements, 0u);  // meshed by the next rebuild
    Expect("s:updateMesh()");
    // The ball sits at (0, 0, 0): the sprite's z is not the ball's.
    ASSERT_EQ(s->GetMesher()->GetBalls().size(), 1u);
    EXPECT_FLOAT_EQ(s->GetMesher()->GetBalls()[0].z, 0.0f);
    EXPECT_GT(s->GetMesher()->GetMesh()->mTotalElements, 100u);
    // To scripts the mesh is a mesh.
    s->GetMesher()->GetMesh()->PushLuaUserdata(runtime->GetMainState());
    lua_setglobal(L, "m");
    Expect("assert(m:getClass() == RUDOMesh, tostring(m:getClassName()))");
    // A second init replaces the mesher: 20 cells, radii 0.05 and 0.15.
    Expect("s:init(20)");
    EXPECT_EQ(s->GetMesher()->GetResolution(), 20);
    EXPECT_FLOAT_EQ(s->GetMesher()->GetInnerRadius(), 0.05f);
    EXPECT_FLOAT_EQ(s->GetMesher()->GetOuterRadius(), 0.15f);
}

TEST_F(FxTest, MetaballRebuildTakesTheLiveSpritesAboveTheOpacityFloor) {
    Expect(R"(
        s = DQMetaballParticleSystem.new()
        s:reserveSprites(3)
        s:init(10)
        for i = 1, 5 do s:pushSprite3D(10 * i, -10 * i) end   -- the ring wraps: sprites 3, 4, 5 stay
        s:setSpriteColor(1, 1, 1, 0.04)                      -- the last one: too faint for a ball
        s:updateMesh()
    )");
    DQMetaballParticleSystem* s = Global<DQMetaballParticleSystem>("s");
    ASSERT_TRUE(s);
    const auto& balls = s->GetMesher()->GetBalls();
    ASSERT_EQ(balls.size(), 2u);
    EXPECT_FLOAT_EQ(balls[0].x, 0.3f);
    EXPECT_FLOAT_EQ(balls[0].y, -0.3f);
    EXPECT_FLOAT_EQ(balls[1].x, 0.4f);
    EXPECT_FLOAT_EQ(balls[1].w, 1.0f);
    // The update meshes what the base update left: no particles, no sprites.
    s->OnUpdate(1.0 / 60.0);
    EXPECT_EQ(s->GetMesher()->GetBalls().size(), 0u);
    EXPECT_EQ(s->GetMesher()->GetMesh()->mTotalElements, 0u);
}

TEST_F(FxTest, MetaballFaceReportsABadSelf) {
    const std::string log = Logged(R"(
        local g = RUDOGrid.new()
        DQMetaballParticleSystem.getInterfaceTable().updateMesh(g)
    )");
    EXPECT_NE(log.find("Bad cast at position 1"), std::string::npos) << log;
}

TEST_F(FxTest, CoverageGridAndScale) {
    Expect(R"(
        s = DQParticleSystemEx.new()
        assert(s:getScreenCoverageGrid() == nil)
        g = RUDOGrid.new()
        g:setSize(10, 10)
        s:setScreenCoverageGrid(g)
        assert(s:getScreenCoverageGrid() == g)
        s:setScreenCoverageGrid()          -- cannot be cleared
        s:setScreenCoverageGrid(42)
        assert(s:getScreenCoverageGrid() == g)
        assert(DQParticleSystemEx.ORDER_REVERSE == 1)
    )");
    DQParticleSystemEx* s = Global<DQParticleSystemEx>("s");
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->mCoverageScale, 1.0f);
    Expect("s:setCoverageScale()");
    EXPECT_FLOAT_EQ(s->mCoverageScale, 1.4f);  // the argument's default, not the initial value
    Expect("s:setCoverageScale(0.5)");
    EXPECT_FLOAT_EQ(s->mCoverageScale, 0.5f);
    const std::string log = Logged("s:setScreenCoverageGrid(RUDOMesh.new()) assert(s:getScreenCoverageGrid() == g)");
    EXPECT_NE(log.find("Bad cast at position 2"), std::string::npos) << log;
    EXPECT_EQ(Run("assert(s:getScreenCoverageGrid() == g)"), 0);
}

TEST_F(FxTest, TilemapToolKeepsItsGridAndAnEmptyMesh) {
    Expect(R"(
        t = DQMiasmaTilemapTool.new()
        local m = t:getMesh()
        assert(m ~= nil and m == t:getMesh())
        assert(m:getClass() == RUDOMesh)
        g = RUDOGrid.new()
        t:setTargetGrid(g)
        t:fillCircle(10, 10, 3)
        t:updateMesh()
        mesh = m
    )");
    DQMiasmaTilemapTool* t = Global<DQMiasmaTilemapTool>("t");
    RUDOGrid* g = Global<RUDOGrid>("g");
    ASSERT_TRUE(t && g);
    EXPECT_EQ(t->GetTargetGrid(), g);
    DQMiasmaTilemapMesh* mesh = t->GetMesh();
    EXPECT_EQ(mesh->mPrimType, uint32_t(JGL_PRIM_TRIANGLES));
    EXPECT_EQ(mesh->GetVertexBuffer(0), nullptr);
    EXPECT_EQ(mesh->GetIndexBuffer(), nullptr);
    EXPECT_EQ(mesh->mTotalElements, 0u);
    EXPECT_NE(t->GetBuffer(), nullptr);
    // Another class: reported, and the tool keeps no grid.
    const std::string log = Logged("t:setTargetGrid(RUDOMesh.new())");
    EXPECT_NE(log.find("Bad cast at position 2"), std::string::npos) << log;
    EXPECT_EQ(t->GetTargetGrid(), nullptr);
    // The mesh outlives the tool for a script that holds it.
    Expect("t = nil collectgarbage() collectgarbage() assert(mesh:getClass() == RUDOMesh)");
    const std::string self = Logged("DQMiasmaTilemapTool.getInterfaceTable().getMesh(RUDOGrid.new())");
    EXPECT_NE(self.find("Bad cast at position 1"), std::string::npos) << self;
}

// The coverage pass by itself, under identity matrices (display = world =
// the prop's space): a 10 x 10 grid, items reaching 0.1 each way.
TEST_F(FxTest, CoverageStampsTheSquaresOfTheSprites) {
    struct Case {
        const char* name;
        float x, y, scale, opacity, coverageScale;
        int col0, col1, row0, row1;  // the marked block; col0 > col1: nothing
    };
    const std::vector<Case> cases = {
        {"centre", 0, 0, 1, 1, 1, 4, 5, 4, 5},          // 4.5 .. 5.5, truncated
        {"too faint", 0, 0, 1, 0.005f, 1, 1, 0, 1, 0},  // drawn, not marked
        {"whole display", 0, 0, 20, 1, 1, 0, 9, 0, 9},  // the upper ends clamp to 10, outside the grid
        {"coverage scale", 0.45f, -0.45f, 1, 1, 2, 6, 8, 1, 3},
        {"off the display", 3, 3, 1, 1, 1, 1, 0, 1, 0},  // clamped to column and row 10: outside
        {"flat sprite", 0, 0, 0, 1, 1, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JBStrongPtr<DQParticleSystemEx> s(new DQParticleSystemEx());
        JBStrongPtr<RUDOGrid> grid(new RUDOGrid());
        grid->Init(10, 10, 1, 1);
        grid->OnResize();
        grid->Fill(0);
        s->SetDeck(new FxSquareDeck());
        s->ReserveSprites(4);
        s->mCoverageGrid.Set(s.Get(), grid);
        s->mCoverageScale = c.coverageScale;
        YUTParticleSprite sp;
        sp.SetDefaults();
        sp.mLoc[0] = c.x;
        sp.mLoc[1] = c.y;
        sp.mScale[0] = sp.mScale[1] = c.scale;
        sp.mColor[3] = c.opacity;
        ASSERT_TRUE(s->PushSprite(sp));
        RUDONodeMgr::Get()->Update();
        s->MarkCoverage();
        for (int row = 0; row < 10; ++row)
            for (int col = 0; col < 10; ++col) {
                const bool want = col >= c.col0 && col <= c.col1 && row >= c.row0 && row <= c.row1;
                EXPECT_EQ(grid->GetTile(col, row), want ? 1u : 0u) << col << "," << row;
            }
    }
}
