// Transforms as scripts see them: the defaults of every setter, adder,
// move and seek, world queries with and without a flush, and the parent.
#include "XformLuaSupport.h"

namespace {

// Runs Lua chunks against the transform's script methods and lets their asserts judge the results.
// The shared pattern is to edit a transform, then either step the simulation or make a world
// query, and read the fields back. Some tests also enter from C++ through the Lua stack, to
// compare direct calls with the script methods.
class TransformLuaTest : public XformLuaTest {};

// Each case starts from a new transform t (updated once, so nothing is
// scheduled) and checks the fields and whether t was scheduled.
struct DefaultCase {
    // A Lua statement run on t; it may hold an assert of its own, as where a seek without a length
    // must return nil.
    const char* call;
    const char* check;  // a Lua expression over t that must be true
    bool schedules;
};

}  // namespace

// Builds one small Lua chunk per table row and runs it on its own transform, so no row sees the
// edits of another.
TEST_F(TransformLuaTest, MethodDefaults) {
    // The helpers are globals so that each row's chunk can call them. In same() the expected
    // values come first because Lua passes on all results of a call only when it is the last
    // argument; t:getLoc() in front would shrink to its x.
    ASSERT_EQ(Run("function fresh(setup)\n"
                  "  local t = RUDOTransform.new()\n"
                  "  if setup then setup(t) end\n"
                  "  t:scheduleUpdate()\n"
                  "  step()\n"
                  "  return t\n"
                  "end\n"
                  "function same(a, b, c, x, y, z) return a == x and b == y and c == z end\n"
                  "function scheduled(t) return t:getNodeState() == RUDONode.STATE_SCHEDULED end\n"),
              0);
    // Missing values differ by method. In setScl and addScl y follows x, so setScl(2) gives (2, 2,
    // 1), while seekScl(2) fills y and z with 1 and moveScl(1) adds 0 to them. Setters and seeks
    // that change nothing do not schedule, but addLoc() does even when adding nothing. NaN differs
    // from itself, which is why setPivY(0/0) is checked with ~=. A negative length, as in
    // seekLoc(5, 0, 0, -1), acts at once.
    const DefaultCase cases[] = {
        {"t:setScl(2)", "same(2, 2, 1, t:getScl())", true},
        {"t:setScl()", "same(0, 0, 1, t:getScl())", true},
        {"t:addScl(1)", "same(2, 2, 1, t:getScl())", true},
        {"t:addScl(1, nil, 1)", "same(2, 2, 2, t:getScl())", true},
        {"t:setLocX()", "same(0, 0, 0, t:getLoc())", false},
        {"t:setLoc()", "same(0, 0, 0, t:getLoc())", false},
        {"t:setLoc(1)", "same(1, 0, 0, t:getLoc())", true},
        {"t:setRotZ(45)", "same(0, 0, 45, t:getRot())", true},
        {"t:setRotZ(0)", "same(0, 0, 0, t:getRot())", false},
        {"t:setPivY(0/0)", "t:getPivY() ~= t:getPivY()", true},
        {"t:addLoc()", "same(0, 0, 0, t:getLoc())", true},
        {"t:addRot(0, 0, 10)", "same(0, 0, 10, t:getRot())", true},
        {"assert(t:seekLoc(10) == nil)", "same(10, 0, 0, t:getLoc())", true},
        {"t:seekLoc(0, 0, 0)", "same(0, 0, 0, t:getLoc())", false},
        {"t:seekScl()", "same(1, 1, 1, t:getScl())", false},
        {"t:seekScl(2)", "same(2, 1, 1, t:getScl())", true},
        {"assert(t:moveLoc(0, 0, 0) == nil)", "same(0, 0, 0, t:getLoc())", false},
        {"t:moveLoc(1, 2)", "same(1, 2, 0, t:getLoc())", true},
        {"t:moveScl(1)", "same(2, 1, 1, t:getScl())", true},
        {"t:seek()", "same(0, 0, 0, t:getLoc()) and same(1, 1, 1, t:getScl())", false},
        {"t:seek(1, 2, 3, 0, 0, 90)", "same(1, 2, 3, t:getLoc()) and same(0, 0, 90, t:getRot())", true},
        {"t:move(0, 0, 0, 0, 0, 0, 1)", "same(2, 1, 1, t:getScl())", true},
        {"t:setShearByX()", "true", true},
        {"t:reset()", "same(1, 1, 1, t:getScl())", false},
        {"t:seekLoc(5, 0, 0, -1)", "same(5, 0, 0, t:getLoc())", true},
    };
    for (const DefaultCase& c : cases) {
        // The messages 'fields' and 'schedule' tell which of the two checks failed; the state is
        // read before any further step could clear it.
        std::string code = std::string("local t = fresh()\n") + c.call + "\nassert(" + c.check +
                           ", 'fields')\nassert(scheduled(t) == " + (c.schedules ? "true" : "false") +
                           ", 'schedule')\n";
        // EXPECT lets the remaining rows run after a failure, and c.call names the row.
        EXPECT_EQ(Run(code.c_str()), 0) << c.call;
    }
}

TEST_F(TransformLuaTest, EasedSeekAndMoveReturnDrivers) {
    // A step is 1/60 second, so 60 steps are half of the 2 seconds: x goes from 3 towards 10 and
    // reads 6.5, y from 4 towards the default 0 and reads 2. The waits of 61 and 31 steps go one
    // past the end, so rounding in the summed time cannot leave a driver busy. The last move adds
    // to what is there: 10 + 1 = 11 and scale 1 + 1 = 2.
    Expect(
        "local t = RUDOTransform.new()\n"
        "t:setLoc(3, 4, 5)\n"
        "local d = t:seekLoc(10, nil, nil, 2, 7)\n"  // LINEAR over 2 seconds
        "assert(d and d:getClassName() == 'RUDOEaseDriver')\n"
        "assert(t:getLocX() == 3, 'nothing changes at the call')\n"
        "step(60)\n"
        "local x, y, z = t:getLoc()\n"
        "assert(math.abs(x - 6.5) < 1e-3 and math.abs(y - 2) < 1e-3, 'half way: ' .. x .. ' ' .. y)\n"
        "step(61)\n"
        "x, y, z = t:getLoc()\n"
        "assert(math.abs(x - 10) < 1e-4 and math.abs(y) < 1e-4 and math.abs(z) < 1e-4)\n"
        "assert(not d:isBusy())\n"
        // No change still gives a driver that runs for its length.
        "local e = t:moveLoc(0, 0, 0, 1)\n"
        "assert(e and e:isBusy())\n"
        "step(61)\n"
        "assert(not e:isBusy())\n"
        "local m = t:move(1, 0, 0, 0, 0, 90, 1, 1, 1, 0.5)\n"
        "step(31)\n"
        "assert(math.abs(t:getLocX() - 11) < 1e-4 and math.abs(t:getRotZ() - 90) < 1e-3)\n"
        "assert(math.abs(t:getSclX() - 2) < 1e-4)\n");
}

TEST_F(TransformLuaTest, WorldQueriesFlushOnlyWhereTheyMust) {
    // modelToWorld takes w as 1 when it is left out, so (1, 0, 0) lands on (2, 2, 3); with w = 0
    // the translation drops out. At a turn of 30 getWorldRot reads -30 and the attribute 60, two
    // different conventions that scripts may rely on. A zero x scale must give a zero normal and
    // length instead of a division by zero.
    Expect(
        "local t = RUDOTransform.new()\n"
        "t:setLoc(1, 2, 3)\n"
        // The vector forms read the stored matrix: still the identity.
        "local x, y, z = t:modelToWorldVec(1, 0, 0)\n"
        "assert(x == 1 and y == 0 and z == 0)\n"
        "x, y, z = t:getWorldLoc()\n"
        "assert(x == 1 and y == 2 and z == 3, 'flushed')\n"
        "local a, b, c, w = t:modelToWorld(1, 0, 0)\n"
        "assert(a == 2 and b == 2 and c == 3 and w == 1)\n"
        "a, b, c, w = t:modelToWorld(1, 0, 0, 0)\n"
        "assert(a == 1 and b == 0 and c == 0 and w == 0)\n"
        "a, b, c = t:worldToModel(1, 2, 3)\n"
        "assert(a == 0 and b == 0 and c == 0)\n"
        "t:setRotZ(30)\n"
        "assert(math.abs(t:getWorldRot() + 30) < 1e-4)\n"
        "assert(math.abs(t:getAttr(RUDOTransform.ATTR_WORLD_Z_ROT) - 60) < 1e-4)\n"
        "assert(t:getAttr(RUDOTransform.TRANSFORM_TRAIT) == 0)\n"
        "t:setScl(0, 3, 1)\n"
        "local nx, ny, nz, len = t:getWorldXNormal()\n"
        "assert(nx == 0 and ny == 0 and nz == 0 and len == 0)\n"
        "nx, ny, nz, len = t:getWorldYNormal()\n"
        "assert(math.abs(len - 3) < 1e-5 and math.abs(nx * nx + ny * ny - 1) < 1e-5)\n"
        "local sx, sy, sz = t:getWorldScl()\n"
        "assert(sx == 0 and math.abs(sy - 3) < 1e-5 and sz == 1)\n");
}

TEST_F(TransformLuaTest, SetParentAndItsRemoval) {
    // The wrong objects passed below may log messages; capturing keeps them out of the test
    // output, and the text is not checked.
    BeginCapture();
    // Comparing getWorldLoc() with a number uses only its first result, x: 10 + 1 = 11 under the
    // parent and 1 without it.
    Expect(
        "local p, c = RUDOTransform.new(), RUDOTransform.new()\n"
        "p:setLoc(10, 0, 0)\n"
        "c:setLoc(1, 0, 0)\n"
        "c:setParent(p)\n"
        "assert(c:getWorldLoc() == 11)\n"
        "c:setParent()\n"
        "assert(c:getNodeState() == RUDONode.STATE_SCHEDULED, 'the removal schedules')\n"
        "assert(c:getWorldLoc() == 1)\n"
        "c:setParent(p)\n"
        "c:setParent(RUDONode.new())\n"  // no transform: the link goes
        "assert(c:getWorldLoc() == 1)\n"
        "c:setParent(p)\n"
        "c:setParent(RUDOTimer.new())\n");
    EndCapture();
}

TEST_F(TransformLuaTest, SerializationKeepsTheTwoDimensionalFields) {
    RUDOTransform* t = new RUDOTransform;
    t->Retain();
    RUDOLuaState state(L);
    lua_newtable(L);
    // Writes into the table on top of the stack; lua_setglobal then pops it and names it for the
    // script below.
    t->WriteSerialized(state);
    lua_setglobal(L, "out");
    Expect(
        "local n = 0\n"
        "for k, v in pairs(out) do n = n + 1 end\n"
        "assert(n == 7)\n"
        "assert(out['mScale.mX'] == 1 and out['mScale.mY'] == 1)\n"
        "assert(out['mPiv.mX'] == 0 and out['mLoc.mY'] == 0 and out['mDegrees'] == 0)\n");

    // From a table: the seven fields with their defaults; nothing else changes.
    t->SetLoc(4, 5, 6);
    t->SetRot(10, 20, 30);
    t->SetScl(2, 3, 4);
    // Shear and the z and x/y rotation values set here are outside the seven fields, so they show
    // whether reading touches more than it should.
    t->mShear[0] = 0.5f;
    // Leaves the table on the stack for ReadSerialized, which does not pop it; the lua_pop after
    // it does.
    Eval("return {['mLoc.mX'] = 7, ['mDegrees'] = 45}");
    t->ReadSerialized(state);
    lua_pop(L, 1);
    EXPECT_EQ(t->mLoc.x, 7);
    // A missing key resets its field to the default instead of keeping it: y falls from 5 to 0 and
    // the x scale from 2 to 1, while z stays 6.
    EXPECT_EQ(t->mLoc.y, 0);
    EXPECT_EQ(t->mLoc.z, 6);
    EXPECT_EQ(t->mRot.x, 10);
    EXPECT_EQ(t->mRot.y, 20);
    EXPECT_EQ(t->mRot.z, 45);
    EXPECT_EQ(t->mScale.x, 1);
    EXPECT_EQ(t->mScale.z, 4);
    EXPECT_EQ(t->mShear[0], 0.5f);
    // Neither the C++ setters nor ReadSerialized schedule an update; a C++ caller has to call
    // ScheduleUpdate itself.
    EXPECT_EQ(t->mState, RUDONode::STATE_IDLE);
    t->Release();

    // The same through the script methods.
    Expect(
        "local t = RUDOTransform.new()\n"
        "t:setLoc(1, 2, 3)\n"
        "t:setRot(4, 5, 6)\n"
        "local out = {}\n"
        "t:serializeOut(out)\n"
        "assert(out['mLoc.mX'] == 1 and out['mLoc.mY'] == 2 and out['mDegrees'] == 6)\n"
        "local u = RUDOTransform.new()\n"
        "u:setLoc(9, 9, 9)\n"
        "u:serializeIn(out)\n"
        "local x, y, z = u:getLoc()\n"
        "assert(x == 1 and y == 2 and z == 9)\n");
}

// The two script cases of edits made during the step's own walks: a timer
// restarted by its stop listener (it would run again in the same pass
// without end; the listener gives up after 20 rounds so that the failure is
// a count), and a child let go by its parent's pre-update listener while the
// child's pull waits on that parent.
TEST_F(TransformLuaTest, ScriptsThatRestartOrUnparentFromTheirListeners) {
    // The span of 0.01 is shorter than one step, so each step ends the timer once, and a restart
    // has to wait for the next step. The listener is removed before stop(), which would otherwise
    // start the timer again. In the second half x must be the child's own 1; a pull through the
    // former parent would give 5 + 1 = 6.
    Expect(
        "rounds = 0\n"
        "timer = RUDOTimer.new()\n"
        "timer:setSpan(0.01)\n"
        "timer:setListener(RUDOAction.EVENT_STOP, function(self)\n"
        "  rounds = rounds + 1\n"
        "  if rounds < 20 then self:start() end\n"
        "end)\n"
        "timer:start()\n"
        "step()\n"
        "assert(rounds == 1, 'stopped ' .. rounds .. ' times in one step')\n"
        "step()\n"
        "assert(rounds == 2 and timer:isBusy())\n"
        "timer:setListener(RUDOAction.EVENT_STOP, nil)\n"
        "timer:stop()\n"
        "parent = RUDOTransform.new()\n"
        "child = RUDOTransform.new()\n"
        "child:setParent(parent)\n"
        "step()\n"
        "parent:setListener(RUDONode.EVENT_NODE_PRE_UPDATE, function() child:setParent(nil) end)\n"
        "parent:setLoc(5, 0, 0)\n"
        "child:setLoc(1, 0, 0)\n"
        "step()\n"
        "local x = child:getWorldLoc()\n"
        "assert(x == 1, 'no parent any more: ' .. x)\n"
        "assert(child:getNodeState() == RUDONode.STATE_IDLE)\n");
}
