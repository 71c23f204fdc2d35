// Collision decks and shapes: slots and their lazily made shapes, what each
// setter leaves in the shape and its bounds, indices outside the slots, and
// what props without a written shape take part as.
#include <cmath>

#include "CollisionTestFixture.h"
#include "rudo-collision/RUDOCollisionShape.h"

TEST_F(CollisionTest, SettersReplacePrimitiveZeroAndItsBounds) {
    ASSERT_EQ(Run("d = RUDOCollisionDeck.new() d:reserveShapes(1) d:setBox(1, 1, 2, 3, 4, 5, 6)"), 0);
    RUDOCollisionDeck* deck = Global<RUDOCollisionDeck>("d");
    ASSERT_TRUE(deck && deck->GetShape(0));
    EXPECT_EQ(deck->GetShape(0)->GetPrim(0)->mKind, uint32_t(RUDOCollisionPrim::BOX));
    EXPECT_EQ(String("return table.concat({d:getBounds(1)}, ',')"), "1,2,3,4,5,6");
    ASSERT_EQ(Run("d:setRect(1, 3, 4, -1, -2)"), 0);  // corners in any order
    RUDOCollisionShape* shape = deck->GetShape(0);
    ASSERT_EQ(shape->GetCount(), 1u);
    EXPECT_EQ(shape->GetPrim(0)->mKind, uint32_t(RUDOCollisionPrim::RECT));
    EXPECT_EQ(String("return table.concat({d:getBounds(1)}, ',')"), "-1,-2,0,3,4,0");
    // A quad rotated 45 degrees: the axis-aligned rect around its corners.
    ASSERT_EQ(Run("d:setQuad(1, 0, -1, 1, 0, 0, 1, -1, 0)"), 0);
    EXPECT_EQ(String("return table.concat({d:getBounds(1)}, ',')"), "-1,-1,0,1,1,0");
    EXPECT_EQ(String("return table.concat({d:getBounds()}, ',')"), "-1,-1,0,1,1,0");  // the deck: item 1
    // Missing numbers are 0.
    ASSERT_EQ(Run("d:setRect(1, 2)"), 0);
    EXPECT_EQ(String("return table.concat({d:getBounds(1)}, ',')"), "0,0,0,2,0,0");
}

TEST_F(CollisionTest, IndicesOutsideTheSlotsChangeNothing) {
    ASSERT_EQ(Run("d = RUDOCollisionDeck.new() d:reserveShapes(2) d:setQuad(2, 0, 0, 1, 0, 1, 1, 0, 1)"), 0);
    RUDOCollisionDeck* deck = Global<RUDOCollisionDeck>("d");
    for (const char* call : {"d:setBox(0, 1, 1, 1, 2, 2, 2)", "d:setBox(3, 1, 1, 1, 2, 2, 2)",
                             "d:setRect(-1, 0, 0, 1, 1)", "d.setBox(P.new(), 1, 0, 0, 0, 1, 1, 1)"}) {
        ASSERT_EQ(Run(call), 0) << call;
        EXPECT_EQ(deck->GetShape(0), nullptr) << call;  // reserved, never written
        EXPECT_EQ(deck->GetShape(2), nullptr) << call;
        EXPECT_EQ(deck->GetShape(1)->GetPrim(0)->mKind, uint32_t(RUDOCollisionPrim::QUAD)) << call;
    }
    // The shapes go with slots reserved away.
    JBStrongPtr<RUDOCollisionShape> held = deck->GetShape(1);
    ASSERT_EQ(Run("d:reserveShapes(0)"), 0);
    EXPECT_EQ(deck->GetSlotCount(), 0u);
    EXPECT_EQ(deck->GetShape(1), nullptr);
    EXPECT_EQ(deck->GetCollisionShape(1), nullptr);
    EXPECT_EQ(held->refCount.load(), 1);
    // Bounds of items without a shape: the empty bounds (nothing pushed by
    // a script's getBounds but its six zeros).
    EXPECT_EQ(deck->GetBounds(0).mStatus, uint32_t(JBBounds::BOUNDS_EMPTY));
    EXPECT_EQ(deck->GetBounds(7).mStatus, uint32_t(JBBounds::BOUNDS_EMPTY));
}

TEST_F(CollisionTest, APropTakesTheShapeOfItsItem) {
    ASSERT_EQ(Run("d = RUDOCollisionDeck.new() d:reserveShapes(3) d:setQuad(2, 0, 0, 4, 0, 4, 2, 0, 2)"
                  " p = P.new() p:setDeck(d) p:setLoc(10, 20)"),
              0);
    RUDOCollisionProp* prop = Global<RUDOCollisionProp>("p");
    EXPECT_EQ(prop->GetCollisionShape(), nullptr);  // item 1: reserved, never written
    EXPECT_EQ(prop->GetModelBounds().mStatus, uint32_t(JBBounds::BOUNDS_EMPTY));
    ASSERT_EQ(Run("p:setIndex(2) p:setPartition(world)"), 0);
    UpdateNodes();
    EXPECT_EQ(prop->GetCollisionShape(), Global<RUDOCollisionDeck>("d")->GetShape(1));
    EXPECT_EQ(String("return table.concat({p:getWorldBounds()}, ',')"), "10,20,0,14,22,0");
    ASSERT_EQ(Run("p:setIndex(0)"), 0);  // item 4294967295 - 1: beyond the slots
    EXPECT_EQ(prop->GetCollisionShape(), nullptr);
}

TEST_F(CollisionTest, OnlyQuadPairsRaiseEvents) {
    // Overlapping props of every other pairing: boxes (written, or the
    // model-bounds box of a prop without a shape) and rects report nothing
    // and keep no records.
    ASSERT_EQ(Run(R"(
        L = P.OVERLAP_EVENTS_LIFECYCLE + P.OVERLAP_EVENTS_CONTINUOUS
        function shaped(set, flags)
            local d = RUDOCollisionDeck.new() d:reserveShapes(1) set(d)
            local p = P.new() p:setDeck(d) p:setOverlapFlags(flags or 0) p:setPartition(world)
            return p
        end
        box = function(d) d:setBox(1, 0, 0, -1, 1, 1, 1) end
        rect = function(d) d:setRect(1, 0, 0, 1, 1) end
        quadShape = function(d) d:setQuad(1, 0, 0, 1, 0, 1, 1, 0, 1) end
        none = function(d) end
        function bare(flags)  -- no shape: its bounds stand in as a box
            local p = P.new() p:setOverlapFlags(flags or 0) p:setBounds(0, 0, 0, 1, 1, 0) p:setPartition(world)
            return p
        end
    )"),
              0);
    const char* pairs[] = {
        "shaped(box, L) shaped(box)",
        "shaped(box, L) shaped(quadShape)",
        "shaped(quadShape, L) shaped(box)",
        "shaped(rect, L) shaped(rect)",
        "shaped(rect, L) shaped(quadShape)",
        "shaped(quadShape, L) shaped(rect)",
        "bare(L) bare()",
        "bare(L) shaped(quadShape)",
        "shaped(quadShape, L) bare()",
    };
    for (const char* scene : pairs) {
        ASSERT_EQ(Run("world:clear()"), 0);
        ASSERT_EQ(Run(scene), 0);
        EXPECT_EQ(Pass(), "") << scene;
        EXPECT_EQ(Global<RUDOCollisionWorld>("world")->GetOverlapCount(), 0u) << scene;
    }
    ASSERT_EQ(Run("world:clear() a = shaped(quadShape, L) b = shaped(quadShape) names[a] = 'a' names[b] = 'b'"), 0);
    EXPECT_EQ(Pass(), "0:a,b/0 2:a,b/0");  // the same scene with quads does
}
