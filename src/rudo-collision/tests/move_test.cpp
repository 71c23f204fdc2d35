// "collisionMove": the worked cases of sliding on a floor and along a wall,
// a ledge passed in one or several steps, a prop stacked on another, the
// push-out of remaining overlaps, and the shapes that take no part. The
// expected positions follow from the contact rules by hand: each case says
// which contact decides.
#include <cmath>

#include "CollisionTestFixture.h"

namespace {

struct MoveCase {
    const char* name;
    const char* scene;  // Lua: builds the obstacles and `m`, the mover
    const char* move;   // Lua: the call
    float x, y;         // where the mover ends
};

class CollisionMoveTest : public CollisionTest {
protected:
    void Check(const MoveCase& c) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Run("world:clear() world:setCallback(nil)"), 0);
        ASSERT_EQ(Run(c.scene), 0);
        UpdateNodes();
        ASSERT_EQ(Run(c.move), 0);
        UpdateNodes();
        EXPECT_NEAR(Number("return m:getLocX()"), c.x, 1e-4);
        EXPECT_NEAR(Number("return m:getLocY()"), c.y, 1e-4);
    }
};

// A unit square resting on a wide floor (edges touching).
const char* kFloor = "floor = quad(-10, -1, 10, 0) m = quad(0, 0, 1, 1)";
// The square against the left face of a tall wall.
const char* kWall = "wall = quad(2, -5, 3, 5) m = quad(0, 0, 1, 1) m:setLoc(1, 0)";
// The square on a floor that ends at x = 2.
const char* kLedge = "floor = quad(-10, -1, 2, 0) m = quad(0, 0, 1, 1)";
// The square stacked on a unit block that stands on the floor.
const char* kStack = "floor = quad(-10, -1, 10, 0) block = quad(0, 0, 1, 1) m = quad(0, 0, 1, 1) m:setLoc(0, 1)";

}  // namespace

TEST_F(CollisionMoveTest, SlidingOnAFloor) {
    const float r2 = std::sqrt(2.0f);
    const MoveCase cases[] = {
        {"sideways", kFloor, "m:collisionMove(1, 0, 0, P.SURFACE_MOVE_DETACH)", 1, 0},
        {"straight down stops", kFloor, "m:collisionMove(0, -1, 0, P.SURFACE_MOVE_DETACH)", 0, 0},
        // The whole length of the move goes along the floor.
        {"down and right", kFloor, "m:collisionMove(1, -1, 0, P.SURFACE_MOVE_DETACH)", r2, 0},
        {"up, lock", kFloor, "m:collisionMove(0, 1, 0, P.SURFACE_MOVE_LOCK)", 0, 0},
        {"up, slide", kFloor, "m:collisionMove(0, 1, 0, P.SURFACE_MOVE_SLIDE)", 0, 1},
        {"up, detach", kFloor, "m:collisionMove(0, 1, 0, P.SURFACE_MOVE_DETACH)", 0, 1},
        {"tiny move", kFloor, "m:collisionMove(1e-6, 0)", 0, 0},
        {"no steps", kFloor, "m:collisionMove(1, 0, 0, 0, 0)", 0, 0},
        {"defaults", kFloor, "m:collisionMove(0.5)", 0.5f, 0},
    };
    for (const MoveCase& c : cases) Check(c);
}

TEST_F(CollisionMoveTest, AlongAWallAndOverItsTop) {
    const MoveCase cases[] = {
        // The wall's face turns (1, 1) into (0, 1) at full length.
        {"up the wall", kWall, "m:collisionMove(1, 1)", 1, std::sqrt(2.0f)},
        {"into the wall stops", kWall, "m:collisionMove(1, 0)", 1, 0},
        // The face reaches 5 units up: the first step ends at its top; there
        // the only contact leaves the top surface, so detaching goes on
        // freely in the requested direction for what remains.
        {"past the top", kWall, "m:collisionMove(1, 10)", 1.0f + (std::sqrt(101.0f) - 5.0f) / std::sqrt(101.0f),
         5.0f + 10.0f * (std::sqrt(101.0f) - 5.0f) / std::sqrt(101.0f)},
    };
    for (const MoveCase& c : cases) Check(c);
}

TEST_F(CollisionMoveTest, OffALedgeStepByStep) {
    // The first contact in order is the floor's crossing under the right
    // edge, which reaches 1 unit to the floor's end: one step stops there,
    // the second step slides on the corner contact at the end for the rest.
    const MoveCase cases[] = {
        {"one step", kLedge, "m:collisionMove(3, 0, 0, P.SURFACE_MOVE_DETACH, 1)", 1, 0},
        {"eight steps", kLedge, "m:collisionMove(3, 0, 0, P.SURFACE_MOVE_DETACH, 8)", 3, 0},
    };
    for (const MoveCase& c : cases) Check(c);
}

TEST_F(CollisionMoveTest, OnAStackedProp) {
    // The block's top gives corners at the mover's bottom corners; moving
    // right only the right one counts, reaching the block's width. Past the
    // block only a leaving contact is left: detach and slide go on freely,
    // lock stops.
    const MoveCase cases[] = {
        {"half way", kStack, "m:collisionMove(0.5, 0)", 0.5f, 1},
        {"past the block, detach", kStack, "m:collisionMove(2, 0)", 2, 1},
        {"past the block, slide", kStack, "m:collisionMove(2, 0, 0, P.SURFACE_MOVE_SLIDE)", 2, 1},
        {"past the block, lock", kStack, "m:collisionMove(2, 0, 0, P.SURFACE_MOVE_LOCK)", 1, 1},
        {"one step", kStack, "m:collisionMove(2, 0, 0, P.SURFACE_MOVE_DETACH, 1)", 1, 1},
        // Straight down neither corner contact faces the move: the square
        // sinks into the block and the push-out lifts it back.
        {"down", kStack, "m:collisionMove(0, -0.5)", 0, 1},
    };
    for (const MoveCase& c : cases) Check(c);
}

TEST_F(CollisionMoveTest, PushOutOfRemainingOverlaps) {
    const MoveCase cases[] = {
        {"0.2 to the right", "quad(0.8, 0, 1.8, 1) m = quad(0, 0, 1, 1)", "m:collisionMove()", -0.2f, 0},
        // Two pushes, (-0.2, 0) and (0, -0.4), averaged.
        {"two overlaps", "quad(0.8, 0, 1.8, 1) quad(0, 0.6, 1, 1.6) m = quad(0, 0, 1, 1)", "m:collisionMove()", -0.1f,
         -0.2f},
        {"touching", "quad(1, 0, 2, 1) m = quad(0, 0, 1, 1)", "m:collisionMove()", 0, 0},
        {"after no steps", "quad(0.8, 0, 1.8, 1) m = quad(0, 0, 1, 1)", "m:collisionMove(5, 0, 0, 0, 0)", -0.2f, 0},
    };
    for (const MoveCase& c : cases) Check(c);
}

TEST_F(CollisionMoveTest, RectsAndBoxesTakeNoPart) {
    const char* rectWall =
        "local d = RUDOCollisionDeck.new() d:reserveShapes(1) d:setRect(1, 0.8, -5, 3, 5)"
        " local w = P.new() w:setDeck(d) w:setPartition(world) m = quad(0, 0, 1, 1)";
    const char* boxWall =
        "local d = RUDOCollisionDeck.new() d:reserveShapes(1) d:setBox(1, 0.8, -5, -1, 3, 5, 1)"
        " local w = P.new() w:setDeck(d) w:setPartition(world) m = quad(0, 0, 1, 1)";
    const MoveCase cases[] = {
        {"rect", rectWall, "m:collisionMove(1, 0, 0, P.SURFACE_MOVE_LOCK)", 1, 0},
        {"box", boxWall, "m:collisionMove(1, 0, 0, P.SURFACE_MOVE_LOCK)", 1, 0},
    };
    for (const MoveCase& c : cases) Check(c);
}

TEST_F(CollisionMoveTest, WithoutAWorldTheMoveIsFree) {
    ASSERT_EQ(Run("m = P.new() m:setDeck(quadDeck(0, 0, 1, 1)) m:collisionMove(2, 3, 0, P.SURFACE_MOVE_LOCK)"), 0);
    UpdateNodes();
    EXPECT_EQ(Number("return m:getLocX()"), 2);
    EXPECT_EQ(Number("return m:getLocY()"), 3);
}

TEST_F(CollisionMoveTest, ConstraintsBeyondTheCapacityAreDropped) {
    RUDOMoveConstraint2D constraints[2];
    RUDOMoveConstraintAccumulator2D acc(constraints, 2);
    JBMetaVec2D<float> p{0, 0}, t{1, 0}, n{0, 1}, e0{-2, 0}, e1{3, 0};
    for (int i = 0; i < 5; ++i) acc.PushConstraint(p, t, n, e0, e1, RUDOMoveConstraint2D::CROSSING);
    EXPECT_EQ(acc.GetCount(), 2u);
    EXPECT_EQ(constraints[1].mReachBack, 2.0f);
    EXPECT_EQ(constraints[1].mReachForward, 3.0f);
    acc.Clear();
    acc.PushCornerConstraint(p, t, n, e0, e1, JBMetaVec2D<float>{5, 6}, JBMetaVec2D<float>{7, 8});
    EXPECT_EQ(constraints[0].mKind, uint32_t(RUDOMoveConstraint2D::CORNER));
    EXPECT_EQ(constraints[0].mCornerTangent.y, 8.0f);
}
