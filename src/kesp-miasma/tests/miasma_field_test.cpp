// The miasma field's script face, cell and spore life cycle, update and
// events, and the draw's rule without a device (targets inside, reactions,
// cleaning, growth), with the numbers the field's rules give by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kesp-miasma/tests/MiasmaTestSupport.h"

namespace {

// Checks the miasma field without a graphics device, from script calls and from C++ that reads and
// sets its members directly. A test usually builds cells and targets through Expect, advances
// field time with OnUpdate or computes one frame with Animate, then compares cells, spores and
// targets. The two steps are separate: Animate works out which targets are inside and how large
// the spores are, while OnUpdate turns inside changes into events and runs cleans down. Script
// columns and rows count from 1, those of Cell from 0. A transform moved with SetLoc gets a
// ForceUpdate before Animate.
class MiasmaFieldTest : public MiasmaTest {
protected:
    void SetUp() override {
        MiasmaTest::SetUp();
        Expect("field = DQMiasmaFieldRenderer.new()");
        field = Global<DQMiasmaFieldRenderer>("field");
        ASSERT_TRUE(field);
        field->Seed(1234);
    }
    DQMiasmaCell* Cell(int32_t column, int32_t row) { return field->FindCell({column, row}); }
    // The draw without a device over a wide view, identity matrices.
    std::vector<DQMiasmaDrawnSpore> Animate(float renderTime, JBMetaRect<float> rect = {-1e6f, 1e6f, -1e6f, 1e6f}) {
        std::vector<DQMiasmaDrawnSpore> drawn;
        JBMetaAffine3D<float> identity;
        identity.Ident();
        // Has to come before AnimateSpores, which measures from the local positions set here; with
        // the identity matrix these equal the world positions.
        field->PlaceTargets(identity);
        field->AnimateSpores(rect, renderTime, identity, drawn);
        return drawn;
    }
    DQMiasmaFieldRenderer* field = nullptr;
};

}  // namespace

TEST_F(MiasmaFieldTest, ClassConstantsAndGlobalBounds) {
    EXPECT_EQ(Number("return DQMiasmaFieldRenderer.EVENT_ENTER_MIASMA"), 7);
    EXPECT_EQ(Number("return DQMiasmaFieldRenderer.EVENT_EXIT_MIASMA"), 8);
    EXPECT_EQ(String("return field:getClassName()"), "DQMiasmaFieldRenderer");
    EXPECT_EQ(field->GetModelBounds().mStatus, uint32_t(JBBounds::BOUNDS_GLOBAL));
    // Inherited rows of both bases.
    EXPECT_TRUE(Bool("return type(field.start) == 'function' and type(field.setDeck) == 'function'"));
}

TEST_F(MiasmaFieldTest, SetCellMakesTheCellAndItsSpores) {
    // With the parameter check on, every argument the letters name must be
    // there; with it off, the defaults fill in (value 1, no delay).
    BeginCapture();
    // The field itself is position 1, so the missing value is position 4. The call is refused
    // before it runs and no cell is made.
    Expect("field:setCell(3, 4)");
    EXPECT_NE(EndCapture().find("Param type mismatch at position 4"), std::string::npos);
    EXPECT_FALSE(Cell(2, 3));
    Expect("RUDOLogMgr.setTypeCheckLuaParams(false) field:setCell(3, 4) RUDOLogMgr.setTypeCheckLuaParams(true)");
    DQMiasmaCell* cell = Cell(2, 3);
    ASSERT_TRUE(cell);
    // The centre is the zero-based index times the cell size: 2 * 50 = 100 and 3 * 50 = 150. The
    // cell reaches 25 to each side, which gives the position ranges below.
    EXPECT_EQ(cell->mCentre[0], 100.0f);
    EXPECT_EQ(cell->mCentre[1], 150.0f);
    EXPECT_EQ(Number("return field:getCell(3, 4)"), 1);
    // -1 marks a cell with no clean running.
    EXPECT_EQ(cell->mCleanTimer, -1.0f);
    ASSERT_GE(cell->mSpores.Size(), 2u);
    ASSERT_LE(cell->mSpores.Size(), 5u);
    for (uint64_t i = 0; i < cell->mSpores.Size(); ++i) {
        const DQMiasmaSpore& s = cell->mSpores[i];
        EXPECT_EQ(s.mCell, cell);
        EXPECT_GE(s.mPos[0], 75.0f);
        EXPECT_LE(s.mPos[0], 125.0f);
        EXPECT_GE(s.mPos[1], 125.0f);
        EXPECT_LE(s.mPos[1], 175.0f);
        EXPECT_GE(s.mSize, 0.5f);
        EXPECT_LE(s.mSize, 1.0f);
        EXPECT_GE(s.mPhase, 0.0f);
        EXPECT_LE(s.mPhase, 3.1415f);
        EXPECT_GE(s.mBirthTime, 0.0f);
        EXPECT_LE(s.mBirthTime, 0.5f);
        EXPECT_EQ(s.mScale, 0.0f);
        EXPECT_EQ(s.mLevel, 0.0f);
    }
    EXPECT_TRUE(Bool("return field:getCell(1, 1) == nil"));
}

TEST_F(MiasmaFieldTest, SetCellCancelsACleanEvenWhenNothingElseChanges) {
    struct Case {
        const char* name;
        const char* before;  // after setCell(1, 1, 1, 0) and cleanCell(1, 1, 1)
        const char* call;
        int value;
        bool sporesKept;
    } cases[] = {
        {"same value", "", "field:setCell(1, 1, 1, 0)", 1, true},
        {"locked", "field:lockCell(1, 1)", "field:setCell(1, 1, 5, 0)", 1, true},
        {"unlocked again", "field:lockCell(1, 1) field:lockCell(1, 1, false)", "field:setCell(1, 1, 5, 0)", 5, false},
        {"new value", "", "field:setCell(1, 1, 2, 0)", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // removeCell drops the lock and value left by the case before; in the first round there is
        // no cell and it does nothing. The cell is looked up anew, since the old one is gone.
        Expect("field:removeCell(1, 1) field:setCell(1, 1, 1, 0) field:cleanCell(1, 1, 1)");
        DQMiasmaCell* cell = Cell(0, 0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->mCleanTimer, 2.0f);
        Expect(c.before);
        std::vector<float> before;
        // Phases serve as the mark of a spore: new spores draw new random phases, so equal lists
        // mean the same spores.
        for (uint64_t i = 0; i < cell->mSpores.Size(); ++i) before.push_back(cell->mSpores[i].mPhase);
        Expect(c.call);
        EXPECT_EQ(cell->mCleanTimer, -1.0f);
        EXPECT_EQ(Number("return field:getCell(1, 1)"), c.value);
        std::vector<float> after;
        for (uint64_t i = 0; i < cell->mSpores.Size(); ++i) after.push_back(cell->mSpores[i].mPhase);
        EXPECT_EQ(before == after, c.sporesKept);
    }
}

TEST_F(MiasmaFieldTest, LockCleanRemoveAndParams) {
    Expect("field:lockCell(5, 5)");
    EXPECT_EQ(Number("return field:getCell(5, 5)"), 0);
    EXPECT_EQ(Cell(4, 4)->mSpores.Size(), 0u);
    EXPECT_EQ(Cell(4, 4)->mLocked, 1);
    // A cell of value 0 is not cleaned; a live one gets duration + 1.
    Expect("field:setCell(2, 2, 0, 0) field:cleanCell(2, 2, 1) field:cleanCell(9, 9, 1)");
    EXPECT_EQ(Cell(1, 1)->mCleanTimer, -1.0f);
    EXPECT_FALSE(Cell(8, 8));
    Expect("field:setCell(2, 2, 3, 0) field:cleanCell(2, 2, 1)");
    EXPECT_EQ(Cell(1, 1)->mCleanTimer, 2.0f);

    Expect("field:setParam({CellWidth = 10}) field:setCell(3, 1, 1, 0)");
    EXPECT_EQ(field->mCellWidth, 10.0f);
    EXPECT_EQ(field->mCellHeight, 50.0f);
    EXPECT_EQ(field->mDensity, 1.0f);
    EXPECT_EQ(Cell(1, 1)->mCentre[0], 50.0f);  // made before
    // New cells use the new width, 2 * 10 = 20; a cell made earlier keeps its centre of 1 * 50.
    EXPECT_EQ(Cell(2, 0)->mCentre[0], 20.0f);
    // A string is not taken as a number, so CellHeight stays 50 while the rest of the table
    // applies; an argument that is no table changes nothing.
    Expect("field:setParam({CellHeight = 'x', Density = 2, ReactionRangeMin = 1, ReactionRangeMax = 2, "
           "CleanFadeSpeed = 3, MinCellStrength = 0.5}) field:setParam(7)");
    EXPECT_EQ(field->mCellHeight, 50.0f);
    EXPECT_EQ(field->mDensity, 2.0f);
    EXPECT_EQ(field->mReactionRangeMin, 1.0f);
    EXPECT_EQ(field->mReactionRangeMax, 2.0f);
    EXPECT_EQ(field->mCleanFadeSpeed, 3.0f);
    EXPECT_EQ(field->mMinCellStrength, 0.5f);

    Expect("field:setCell(1, 3, 1, 0) field:setCell(2, 3, 1, 0) field:setCell(1, 4, 1, 0) field:rebuild()");
    EXPECT_EQ(field->CountCells(), 6u);
    Expect("field:removeCol(1)");
    EXPECT_FALSE(Cell(0, 2));
    EXPECT_FALSE(Cell(0, 3));
    EXPECT_TRUE(Cell(1, 2));
    // Row 3 takes (1, 2) and the first removeCell takes (4, 4); the second finds no cell. That
    // leaves two of the four.
    Expect("field:removeRow(3) field:removeCell(5, 5) field:removeCell(7, 7)");
    EXPECT_FALSE(Cell(1, 2));
    EXPECT_FALSE(Cell(4, 4));
    EXPECT_EQ(field->CountCells(), 2u);  // (1, 1) and (2, 0)
}

TEST_F(MiasmaFieldTest, DensityScalesTheSporeCount) {
    // RandomRange(2, 5) * 0.2 lies in [0.4, 1] and truncates to 0.
    Expect("field:setParam({Density = 0.2})");
    for (int i = 1; i <= 20; ++i) {
        Expect(("field:setCell(" + std::to_string(i) + ", 1, 1, 0)").c_str());
        EXPECT_EQ(Cell(i - 1, 0)->mSpores.Size(), 0u);
    }
    Expect("field:setParam({Density = 3}) field:setCell(1, 2, 1, 0)");
    EXPECT_GE(Cell(0, 1)->mSpores.Size(), 6u);
    EXPECT_LE(Cell(0, 1)->mSpores.Size(), 15u);
}

TEST_F(MiasmaFieldTest, TargetsAndIndices) {
    Expect("t = RUDOTransform.new() u = RUDOTransform.new() field:reserveTargets(2)");
    // With room for two targets, index 3 is past the end; 0 and -1 become 4294967295 and
    // 4294967294 after the unsigned subtraction and are past it too.
    Expect("field:setTarget(3, t) field:setTarget(0, t) field:setTarget(-1, t)");
    EXPECT_FALSE(field->GetTargets()[0].mTransform.Get());
    EXPECT_FALSE(field->GetTargets()[1].mTransform.Get());
    Expect("field:setTarget(2, t)");
    EXPECT_EQ(field->GetTargets()[1].mTransform.Get(), Global<RUDOTransformBase>("t"));
    // Absent or not a userdata: kept.
    field->mTargets[1].mInside = 1;
    Expect("field:setTarget(2) field:setTarget(2, 5)");
    EXPECT_EQ(field->GetTargets()[1].mTransform.Get(), Global<RUDOTransformBase>("t"));
    EXPECT_EQ(field->GetTargets()[1].mInside, 1);
    // A new transform clears inside, keeps was-inside.
    field->mTargets[1].mWasInside = 1;
    Expect("field:setTarget(2, u)");
    // mWasInside is what the next update compares with, so a target replaced while inside still
    // shows a change from 1 to 0.
    EXPECT_EQ(field->GetTargets()[1].mInside, 0);
    EXPECT_EQ(field->GetTargets()[1].mWasInside, 1);
    // A userdata of another class is a bad cast at position 3.
    BeginCapture();
    Expect("field:setTarget(1, RUDOAction.new())");
    EXPECT_NE(EndCapture(), "");
    EXPECT_FALSE(field->GetTargets()[0].mTransform.Get());
    // Growing keeps the first ones; shrinking drops the rest.
    Expect("field:reserveTargets(4)");
    EXPECT_EQ(field->CountTargets(), 4u);
    EXPECT_EQ(field->GetTargets()[1].mTransform.Get(), Global<RUDOTransformBase>("u"));
    Expect("field:reserveTargets(1)");
    EXPECT_EQ(field->CountTargets(), 1u);
    // A self of another class: a bad cast at position 1, no effect.
    BeginCapture();
    Expect("field.setCell(t, 1, 1, 0)");
    EXPECT_NE(EndCapture(), "");
    EXPECT_EQ(field->CountCells(), 0u);
}

TEST_F(MiasmaFieldTest, InsideChangesRaiseOneEventEach) {
    Expect(R"(
        t = RUDOTransform.new()
        field:reserveTargets(2)
        field:setTarget(1, t)
        events = {}
        field:setListener(DQMiasmaFieldRenderer.EVENT_ENTER_MIASMA, function(f, tr)
            events[#events + 1] = (f == field and tr == t) and 'enter' or 'bad' end)
        field:setListener(DQMiasmaFieldRenderer.EVENT_EXIT_MIASMA, function(f, tr)
            events[#events + 1] = (f == field and tr == t) and 'exit' or 'bad' end))");
    field->mTargets[0].mInside = 1;
    field->mTargets[1].mInside = 1;  // no transform: silent
    // The first update sees inside 1 against was-inside 0, fires and copies the value; the next
    // two see no difference.
    field->OnUpdate(0.1);
    field->OnUpdate(0.1);
    field->OnUpdate(0.1);
    EXPECT_EQ(String("return table.concat(events, ',')"), "enter");
    EXPECT_EQ(field->GetTargets()[1].mWasInside, 1);
    field->mTargets[0].mInside = 0;
    field->OnUpdate(0.1);
    field->OnUpdate(0.1);
    EXPECT_EQ(String("return table.concat(events, ',')"), "enter,exit");
    EXPECT_NEAR(field->mTime, 0.5f, 1e-6);
}

TEST_F(MiasmaFieldTest, ListenersMayShrinkTheTargetListOrFail) {
    // The listener empties the list, drops its transform, collects garbage and then fails, all
    // while the update is walking the targets. The update must therefore look at the list's length
    // anew after each call and keep no reference into it. Target b is gone before its turn, hence
    // a single call.
    Expect(R"(
        a = RUDOTransform.new() b = RUDOTransform.new()
        field:reserveTargets(2) field:setTarget(1, a) field:setTarget(2, b)
        calls = 0
        field:setListener(DQMiasmaFieldRenderer.EVENT_ENTER_MIASMA, function(f, tr)
            calls = calls + 1 field:reserveTargets(0) a = nil collectgarbage() error('boom') end))");
    field->mTargets[0].mInside = 1;
    field->mTargets[1].mInside = 1;
    BeginCapture();
    field->OnUpdate(0.5);
    EXPECT_NE(EndCapture().find("boom"), std::string::npos);
    EXPECT_EQ(Number("return calls"), 1);
    EXPECT_EQ(field->CountTargets(), 0u);
    // The update went on after the error.
    EXPECT_NEAR(field->mTime, 0.5f, 1e-6);
}

TEST_F(MiasmaFieldTest, CleanFadesAtTheFadeSpeedAndLastsEightSeconds) {
    Expect("field:setCell(1, 1, 1, 0) field:cleanCell(1, 1, 1) field:setCell(2, 1, 1, 0)");
    DQMiasmaCell* cell = Cell(0, 0);
    int steps = 0;
    // Each step takes 0.25 * 0.125 = 0.03125 off the timer, which starts at 1 + 1 = 2. These
    // values are exact in binary, so no rounding shifts the count. The step limit only ends the
    // loop should the timer not fall.
    while (cell->mCleanTimer > 0.0f && steps < 10000) {
        field->OnUpdate(0.125);
        ++steps;
    }
    EXPECT_EQ(steps, 64);  // 2 / (0.25 * 0.125)
    EXPECT_LE(cell->mCleanTimer, 0.0f);
    EXPECT_EQ(Cell(1, 0)->mCleanTimer, -1.0f);  // untouched below 0
    const float stopped = cell->mCleanTimer;
    field->OnUpdate(1.0);
    EXPECT_EQ(cell->mCleanTimer, stopped);
    // At speed 0 nothing is taken off, so the clean stays at 2.
    Expect("field:setParam({CleanFadeSpeed = 0}) field:cleanCell(1, 1, 1)");
    field->OnUpdate(1.0);
    EXPECT_EQ(cell->mCleanTimer, 2.0f);
}

TEST_F(MiasmaFieldTest, DrawRuleInsideRadiusAndReactions) {
    // Live cell (0, 0) at the origin, cell (4, 0) at x 200 with value 0, cell
    // (0, 4) at y 200 being cleaned.
    Expect("t = RUDOTransform.new() field:reserveTargets(1) field:setTarget(1, t)"
           "field:setCell(1, 1, 1, 0) field:setCell(5, 1, 1, 0) field:setCell(5, 1, 0, 0) field:setCell(1, 5, 1, 0) field:cleanCell(1, 5, 1)");
    // Inside means closer than 20 to the centre of a live cell: 19.9 is in, 20 is out. (200, 10)
    // lies 10 from the cell of value 0 and (5, 200) lies 5 from the one being cleaned; neither
    // counts.
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {{19.9f, 0, true}, {20, 0, false}, {0, -19.5f, true}, {200, 10, false}, {5, 200, false}};
    RUDOTransform* t = Global<RUDOTransform>("t");
    for (const Case& c : cases) {
        t->SetLoc(c.x, c.y, 0);
        t->ForceUpdate();
        Animate(1.0f);
        EXPECT_EQ(field->GetTargets()[0].mInside, c.inside ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(field->GetTargets()[0].mLocalPos[0], c.x);
    }
    // A live cell outside the view rectangle makes no target inside.
    t->SetLoc(0, 0, 0);
    t->ForceUpdate();
    Animate(1.0f, {10, 500, -500, 500});
    EXPECT_EQ(field->GetTargets()[0].mInside, 0);
    // The value-0 cell still reacts: the target 200 away is beyond 100,
    // so the goal is 0 and the level stays 0; move it to 75 away: goal 0.5.
    DQMiasmaCell* empty = Cell(4, 0);
    ASSERT_GT(empty->mSpores.Size(), 0u);
    // The draws above have already moved the levels, so they go back to 0 for the sums below.
    for (uint64_t i = 0; i < empty->mSpores.Size(); ++i) empty->mSpores[i].mLevel = 0;
    // The distance runs from the cell's centre: 200 - 125 = 75, and (100 - 75) / (100 - 50) = 0.5.
    // Each draw closes half the gap to a higher goal: 0, 0.25, 0.375.
    t->SetLoc(125, 0, 0);
    t->ForceUpdate();
    Animate(1.0f);
    EXPECT_FLOAT_EQ(empty->mSpores[0].mLevel, 0.25f);  // 0.5 * 0 + 0.5 * 0.5
    Animate(1.0f);
    EXPECT_FLOAT_EQ(empty->mSpores[0].mLevel, 0.375f);
    EXPECT_EQ(field->GetTargets()[0].mInside, 0);
}

TEST_F(MiasmaFieldTest, DrawRuleWithoutTargetsGrowsToFullReaction) {
    Expect("field:setCell(1, 1, 1, 0)");
    DQMiasmaCell* cell = Cell(0, 0);
    // The render time stays the same, so the first spore's age is fixed at 0.6 while its level
    // settles; 40 halvings leave about 1e-12 of the gap.
    for (int i = 0; i < 40; ++i) Animate(0.6f + cell->mSpores[0].mBirthTime);
    EXPECT_NEAR(cell->mSpores[0].mLevel, 1.0f, 1e-6);
    // Level 1 at age 0.6: wanted = (0.3 pulse + 0.7) * size * 20 + 0.5 times 1.42.
    const DQMiasmaSpore& s = cell->mSpores[0];
    const float t = (0.6f + s.mBirthTime) / 3.0f * 3.1415927f * 0.5f;
    const float pulse = std::sin(t + s.mPhase) * std::sin(t + s.mPhase);
    const float bump = 1.0f - 0.4f * 0.4f;
    const float wanted = ((0.3f * pulse + 0.7f) * s.mSize * 20 + 0.5f) * (0.5f * bump + 1.0f);
    EXPECT_NEAR(s.mScale, wanted, 1e-3 * wanted);
}

TEST_F(MiasmaFieldTest, DrawRuleCleaningAndBirth) {
    // A cell cleaned with timer 0.5 draws at 2 % intensity: size factor ~0.5.
    Expect("field:setCell(1, 1, 1, 0) field:setCell(2, 1, 1, 1)");
    DQMiasmaCell* cleaned = Cell(0, 0);
    DQMiasmaCell* later = Cell(1, 0);
    // Set directly, as cleanCell adds 1 to its duration. Animate does not run the timer down, so
    // it holds 0.5 through all 60 draws.
    cleaned->mCleanTimer = 0.5f;
    for (int i = 0; i < 60; ++i) {
        // Before 1 s every spore of the later cell is unborn.
        std::vector<DQMiasmaDrawnSpore> drawn = Animate(0.999f);
        for (const DQMiasmaDrawnSpore& d : drawn) EXPECT_NE(d.mSpore->mCell, later) << "born 1 s later";
    }
    const DQMiasmaSpore& s = cleaned->mSpores[0];
    // Age 0.5-1 s: growth and bump together 1.12-1.5; uncleaned the size
    // factor would be at least 0.7 * 0.5 * 20 + 0.5.
    EXPECT_LT(s.mScale, (0.02f * s.mSize * 20 + 0.5f) * 1.5f + 1e-4f);
    // For size 1 the upper bound above is (0.4 + 0.5) * 1.5 = 1.35, far below the uncleaned size
    // factor of at least 7.5.
    EXPECT_GT(s.mScale, 0.5f * 1.12f);
    // Fading (timer below 0.2) draws one random number per spore and frame.
    cleaned->mCleanTimer = 0.1f;
    // A copy of the generator's state; stepping it until it matches the field's own counts the
    // numbers Animate took. The limit of 100 ends the loop if the two never meet.
    JBSfmtState before = *field->mRandom;
    Animate(2.0f);
    uint32_t draws = 0;
    while (std::memcmp(&before, field->mRandom.get(), sizeof(before)) != 0 && draws < 100) {
        JBSfmt::GenRand32(before);
        ++draws;
    }
    // Only the fading cell takes numbers; the other cell adds none.
    EXPECT_EQ(draws, cleaned->mSpores.Size());
    // The later cell is drawn once its age is positive and its scale reached 0.2.
    bool seen = false;
    // A render time of 2 plus the birth makes the first spore 2 seconds old; up to 30 draws give
    // its scale time to reach the threshold.
    for (int i = 0; i < 30 && !seen; ++i)
        for (const DQMiasmaDrawnSpore& d : Animate(2.0f + later->mSpores[0].mBirthTime))
            seen |= d.mSpore->mCell == later;
    EXPECT_TRUE(seen);
}

TEST_F(MiasmaFieldTest, AnEmptyReactionRangeIsAStepNotANaN) {
    Expect("t = RUDOTransform.new() field:reserveTargets(1) field:setTarget(1, t)"
           "field:setParam({ReactionRangeMin = 60, ReactionRangeMax = 60}) field:setCell(1, 1, 1, 0)");
    RUDOTransform* t = Global<RUDOTransform>("t");
    struct Case {
        float x, level;
    } cases[] = {{60, 0.5f}, {61, 0.475f}, {30, 0.7375f}};
    // The level carries over from case to case. At 60 the goal is 1: 0.5 * 0 + 0.5 = 0.5. At 61
    // the goal is 0 and a falling level loses only a twentieth: 0.95 * 0.5 = 0.475. At 30 it rises
    // by half the gap again: 0.5 * 0.475 + 0.5 = 0.7375.
    for (const Case& c : cases) {
        t->SetLoc(c.x, 0, 0);
        t->ForceUpdate();
        Animate(1.0f);
        EXPECT_FLOAT_EQ(Cell(0, 0)->mSpores[0].mLevel, c.level) << c.x;
    }
}

TEST_F(MiasmaFieldTest, SporeMatrixTurnsAndPlaces) {
    DQMiasmaSpore s;
    s.mPos[0] = 10;
    s.mPos[1] = 20;
    s.mScale = 2;
    const float loc[3] = {1, 2, 3};
    const JBMetaAffine3D<float> m = DQMiasmaFieldRenderer::BuildSporeMatrix(s, 1.0f, loc);
    // T(11, 22, -17) Rz(0.5) Ry(45) S(2) applied to (1, 0, 0).
    const double cy = std::cos(45.0), sy = std::sin(45.0), cz = std::cos(0.5), sz = std::sin(0.5);
    // (1, 0, 0) is scaled to (2, 0, 0), turned about y to (2 cy, 0, -2 sy), then about z to (2 cz
    // cy, 2 sz cy, -2 sy), and moved last. The angles are radians, 45.0 too.
    JBMetaVec3D<float> p{1, 0, 0};
    m.Transform(p);
    EXPECT_NEAR(p.x, 11 + 2 * cz * cy, 1e-4);
    EXPECT_NEAR(p.y, 22 + 2 * sz * cy, 1e-4);
    EXPECT_NEAR(p.z, -17 - 2 * sy, 1e-4);
}

TEST_F(MiasmaFieldTest, SettingsReadThroughAMetatableMayCallTheField) {
    // The table's fields come from script code that calls the field itself.
    Expect("field:setParam(setmetatable({}, {__index = function(t, k)"
           " if k == 'Density' then field:setCell(9, 9, 1, 0) return 2 end end}))");
    // The table is empty, so each of the seven lookups runs the function; all but Density give nil
    // and keep their settings.
    EXPECT_EQ(field->mDensity, 2.0f);
    EXPECT_TRUE(Cell(8, 8));
    EXPECT_EQ(field->mCellWidth, 50.0f);
}
