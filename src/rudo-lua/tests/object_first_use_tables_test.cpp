// An object's own ref and member tables are made on first use: what scripts
// can see is the same before and after, fields stay per object, and what one
// object does to its tables (a stale detach, a new interface) never reaches
// another object of its class.
#include "object_sample.h"

TEST_F(ObjectTest, FieldsStayPerObjectBeforeAndAfterTheirTablesAreMade) {
    ASSERT_EQ(Run("a = RUDOSampleThing.new(); b = RUDOSampleThing.new(); c = RUDOSampleThing.new()\n"
                  "a.speed = 4\n"),
              0);
    EXPECT_TRUE(Bool("return a.speed == 4 and b.speed == nil and c.speed == nil"));
    EXPECT_TRUE(Bool("return type(b.getLoc) == 'function' and b.getLoc == a.getLoc"));
    EXPECT_TRUE(Bool("return rawget(a:getMemberTable(), 'speed') == 4"));
    EXPECT_TRUE(Bool("return b:getMemberTable() ~= a:getMemberTable() and next(b:getMemberTable()) == nil"));
    EXPECT_TRUE(Bool("return b:getRefTable() == getmetatable(b) and b:getRefTable() ~= a:getRefTable()"));
    EXPECT_TRUE(Bool("return getmetatable(c).rudo == true and getmetatable(c).__gc ~= nil"));
    EXPECT_TRUE(Bool("return tostring(c):find('RUDOSampleThing', 1, true) ~= nil"));
    // A field named like a method hides it on that object only.
    ASSERT_EQ(Run("c.getLoc = 'mine'"), 0);
    EXPECT_TRUE(Bool("return c.getLoc == 'mine' and type(b.getLoc) == 'function'"));
    // A first field write honours the interface's own "__newindex", as a
    // write through the member table always did.
    ASSERT_EQ(Run("local I = RUDOSampleThing.getInterfaceTable()\n"
                  "I.__newindex = function(t, k, v) rawset(t, k, v * 10) end\n"
                  "g = RUDOSampleThing.new(); g.n = 2\n"
                  "I.__newindex = nil\n"
                  "h = RUDOSampleThing.new(); h.n = 2\n"),
              0);
    EXPECT_TRUE(Bool("return g.n == 20 and h.n == 2"));
    EXPECT_TRUE(Bool("return rawget(g:getMemberTable(), 'n') == 20"));
}

// "new" keeps its class's shared metatable between calls: objects that two
// classes make in turn, and one the engine binds, each get their own
// class's, with its rows.
TEST_F(ObjectTest, ObjectsMadeInTurnGetTheirOwnClasssMetatable) {
    SetGlobal("pushed", new RUDOSampleChild);
    ASSERT_EQ(Run("things, children = {}, {}\n"
                  "for i = 1, 3 do things[i] = RUDOSampleThing.new(); children[i] = RUDOSampleChild.new() end\n"),
              0);
    EXPECT_TRUE(Bool("return getmetatable(things[1]) == getmetatable(things[3])"));
    EXPECT_TRUE(Bool("return getmetatable(children[1]) == getmetatable(children[3])"));
    EXPECT_TRUE(Bool("return getmetatable(things[2]) ~= getmetatable(children[2])"));
    EXPECT_TRUE(Bool("return getmetatable(pushed) == getmetatable(children[1])"));
    EXPECT_TRUE(Bool("return things[3]:whoAmI() == 'thing' and children[3]:whoAmI() == 'child'"));
    EXPECT_TRUE(Bool("return things[2].getChildValue == nil and type(children[2].getChildValue) == 'function'"));
    ASSERT_EQ(Run("children[2].tag = 1"), 0);
    EXPECT_TRUE(Bool("return children[2].tag == 1 and children[1].tag == nil and children[3].tag == nil"));
    EXPECT_TRUE(Bool("return getmetatable(children[3]) == getmetatable(children[1])"));
}

TEST_F(ObjectTest, PinsAndInterfacesOfFreshObjectsAreTheirOwn) {
    ASSERT_EQ(Run("a = RUDOSampleThing.new(); b = RUDOSampleThing.new(); c = RUDOSampleThing.new()\n"
                  "a:pin(b)\n"),
              0);
    EXPECT_TRUE(Bool("return a:getRefTable()[b] == 1"));
    EXPECT_TRUE(Bool("return c:getRefTable()[b] == nil"));
    ASSERT_EQ(Run("b:setInterface({__index = {hello = function() return 'hi' end}})"), 0);
    EXPECT_TRUE(Bool("return b.hello() == 'hi' and c.hello == nil and type(c.getLoc) == 'function'"));
    ASSERT_EQ(Run("a:unpin(b); a, b, c = nil, nil, nil"), 0);
    FullGC();
    EXPECT_EQ(SampleLiveCount().load(), 0);
}

// A retain builds none of the holder's own tables: its entry sits in a
// retain table on the holder's userdata, which keeps the held userdata (and
// its fields) alive as the ref table would and lets both be collected
// together; the own tables, once made, take the entry over (and give it back
// at the release); a userdata detached from its object holds nothing.
TEST_F(ObjectTest, RetainsOfFreshObjectsNeedNoOwnTables) {
    ASSERT_EQ(Run("a = RUDOSampleThing.new(); b = RUDOSampleThing.new(); c = RUDOSampleThing.new()\n"
                  "b.tag = 7; a:setOther(b); b = nil\n"
                  "weak = setmetatable({}, {__mode = 'v'})\n"),
              0);
    FullGC();
    EXPECT_TRUE(Bool("return getmetatable(a) == getmetatable(c)")) << "the holder keeps the shared metatable";
    EXPECT_TRUE(Bool("return a:getOther().tag == 7")) << "the held userdata was collected";
    ASSERT_EQ(Run("a.speed = 1"), 0);
    EXPECT_TRUE(Bool("return getmetatable(a) ~= getmetatable(c) and a:getRefTable()[a:getOther()] == 1"));
    FullGC();
    EXPECT_TRUE(Bool("return a:getOther().tag == 7"));
    ASSERT_EQ(Run("weak[1] = a:getOther(); a:setOther(nil)"), 0);
    FullGC();
    EXPECT_TRUE(Bool("return weak[1] == nil")) << "the released userdata is still held";
    ASSERT_EQ(Run("a:setOther(c); c = nil; weak[1] = a:getOther(); a = nil"), 0);
    FullGC();
    EXPECT_TRUE(Bool("return weak[1] == nil"));
    EXPECT_EQ(SampleLiveCount().load(), 0);

    // Detached while a script still has the holder's userdata (a pin: the
    // holder's own members give theirs back before it detaches).
    auto* holder = new RUDOSampleThing;
    SetGlobal("stale", holder);
    ASSERT_EQ(Run("weak[1] = RUDOSampleThing.new(); stale:pin(weak[1])"), 0);
    EXPECT_TRUE(Bool("return getmetatable(stale) == getmetatable(RUDOSampleThing.new())"));
    delete holder;
    FullGC();
    EXPECT_TRUE(Bool("return weak[1] == nil")) << "the detached userdata still holds the other";
    ASSERT_EQ(Run("stale = nil"), 0);
    FullGC();
    EXPECT_EQ(SampleLiveCount().load(), 0);
}

// Fresh holders that each hold one object once (every sprite of a deck)
// share one retain table, which keeps the held userdata alive while any of
// them holds it. A holder that comes to hold more (the same object again,
// another one) first gets a table of its own with the same entries,
// leaving the others' table alone; the release of a holder's only hold
// drops the shared table from it. A holder bound again (its userdata was
// collected while it lived natively) finds the shared table again.
TEST_F(ObjectTest, HoldersOfOneObjectShareOneRetainTable) {
    auto* rebound = new RUDOSampleThing;
    rebound->Retain();
    SetGlobal("r", rebound);
    ASSERT_EQ(Run("d = RUDOSampleThing.new(); d.tag = 3; e = RUDOSampleThing.new()\n"
                  "a = RUDOSampleThing.new(); b = RUDOSampleThing.new(); c = RUDOSampleThing.new()\n"
                  "a:setOther(d); b:setOther(d); c:pin(d); r:setOther(d)\n"
                  "weak = setmetatable({}, {__mode = 'v'}); weak[1] = d; weak[2] = r; d, r = nil, nil\n"
                  "env = debug.getfenv\n"
                  "function holds(h, o) local t = env(h); return type(t) == 'table' and rawget(t, o) end\n"),
              0);
    EXPECT_TRUE(Bool("return holds(weak[2], weak[1]) == 1"));
    runtime->DropUserDataHolds();  // the push's hold: r's userdata goes now
    FullGC();
    EXPECT_TRUE(Bool("return weak[2] == nil")) << "r's userdata still lives";
    EXPECT_TRUE(Bool("return env(a) == env(b) and env(b) == env(c) and holds(a, weak[1]) == 1"));
    EXPECT_TRUE(Bool("return a:getOther().tag == 3")) << "the held userdata was collected";
    SetGlobal("r", rebound);
    EXPECT_TRUE(Bool("return env(r) == env(a) and r:getOther() == weak[1]")) << "bound again";

    ASSERT_EQ(Run("c:pin(weak[1]); b:pin(e)"), 0);
    EXPECT_TRUE(Bool("return env(c) ~= env(a) and holds(c, weak[1]) == 2")) << "the same object again";
    EXPECT_TRUE(Bool("return env(b) ~= env(a) and holds(b, e) == 1 and holds(b, weak[1]) == 1")) << "another";
    EXPECT_TRUE(Bool("return env(a) == env(r) and holds(a, weak[1]) == 1 and holds(a, e) == nil"));

    ASSERT_EQ(Run("a:setOther(nil); r:setOther(nil); b:setOther(nil); c:unpin(weak[1])"), 0);
    EXPECT_TRUE(Bool("return not holds(a, weak[1]) and not holds(r, weak[1]) and not holds(b, weak[1])"));
    EXPECT_TRUE(Bool("return holds(c, weak[1]) == 1"));
    FullGC();
    EXPECT_TRUE(Bool("return weak[1].tag == 3")) << "collected while a holder held it";
    ASSERT_EQ(Run("c:unpin(weak[1])"), 0);
    FullGC();
    EXPECT_TRUE(Bool("return weak[1] == nil")) << "still held after every holder let go";

    // Holders and held collected together.
    ASSERT_EQ(Run("d = RUDOSampleThing.new(); weak[1] = d; a:setOther(d); b:setOther(d)\n"
                  "a, b, c, d, e, r = nil, nil, nil, nil, nil, nil\n"),
              0);
    rebound->Release();
    runtime->DropUserDataHolds();
    FullGC();
    EXPECT_TRUE(Bool("return weak[1] == nil"));
    EXPECT_EQ(SampleLiveCount().load(), 0);
}

TEST_F(ObjectTest, AStaleFreshObjectLeavesTheOthersCollectable) {
    // A userdata detached while its class's shared metatable was still its
    // metatable: the others of the class must keep their "__gc".
    auto* doomed = new RUDOSampleThing;
    SetGlobal("stale", doomed);
    ASSERT_EQ(Run("keep = RUDOSampleThing.new()"), 0);
    delete doomed;
    EXPECT_TRUE(Bool("return getmetatable(stale) == nil"));
    EXPECT_TRUE(Bool("return getmetatable(keep).__gc ~= nil"));
    EXPECT_EQ(SampleLiveCount().load(), 1);
    ASSERT_EQ(Run("keep = nil; stale = nil; for i = 1, 10 do local x = RUDOSampleThing.new() end"), 0);
    runtime->DropUserDataHolds();
    FullGC();
    EXPECT_EQ(SampleLiveCount().load(), 0) << "objects of the class are still finalized";
}

TEST_F(ObjectTest, ExtendedInstancesAndFinalizersOnFreshObjects) {
    ASSERT_EQ(Run("RUDOSampleThing.extend('Fancy', function(I, C) function I:fancy() return 'f' .. self:getClassName() "
                  "end end)\n"
                  "f = Fancy.new(); p = RUDOSampleThing.new()\n"),
              0);
    EXPECT_TRUE(Bool("return f:fancy() == 'fFancy' and p.fancy == nil"));
    EXPECT_TRUE(Bool("return getmetatable(f:getMemberTable()) == Fancy.getInterfaceTable()"));
    ASSERT_EQ(Run("finalized = 0; p:setFinalizer(function() finalized = finalized + 1 end); p = nil"), 0);
    FullGC();
    EXPECT_EQ(Number("return finalized"), 1);
    testing::internal::CaptureStdout();
    ASSERT_EQ(Run("local q = RUDOSampleThing.new(); q:setFinalizer('q is gone')"), 0);
    FullGC();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("q is gone"), std::string::npos) << out;
    ASSERT_EQ(Run("f = nil"), 0);
    FullGC();
}

// How many entries the class's interface table holds now, read past the
// class's own ways in (which would fill it).
int RawInterfaceEntries(lua_State* L, RUDOLuaClass* classObject) {
    RUDOLuaState state(L);
    int top = lua_gettop(L);
    int count = -1;
    if (classObject->mInterfaceTableRef.PushRef(state) && lua_istable(L, -1)) {
        count = 0;
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            ++count;
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
    return count;
}

TEST_F(ObjectTest, InterfaceRowsComeWithTheFirstReadByEachWay) {
    // Published classes hold no rows yet (only "__index"); the first read,
    // whichever way it comes, finds every row of the class and its bases.
    struct Case {
        const char* way;
        const char* firstRead;
        const char* check;
    };
    const Case cases[] = {
        {"an instance", "o = RUDOSampleGrandChild.new()",
         "return o:whoAmI() == 'child' and o:isGrandChild() and select('#', o:getLoc()) == 3"},
        {"getInterfaceTable", "I = RUDOSampleGrandChild.getInterfaceTable()",
         "return rawget(I, 'setLoc') ~= nil and rawget(I, 'getChildValue') ~= nil and rawget(I, 'probe') ~= nil"},
        {"extend", "RUDOSampleGrandChild.extend('Derived')",
         "local d = Derived.new(); return d:isGrandChild() and rawget(Derived.getInterfaceTable(), 'setLoc') ~= nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        TearDown();
        SetUp();
        RUDOLuaClass* grandChild = RUDOLuaFactoryClass<RUDOSampleGrandChild>::Get();
        ASSERT_NE(grandChild, nullptr);
        EXPECT_EQ(RawInterfaceEntries(L, grandChild), 1) << "rows made before the class was used";
        ASSERT_EQ(Run(c.firstRead), 0);
        EXPECT_GT(RawInterfaceEntries(L, grandChild), 10);
        EXPECT_TRUE(Bool(c.check));
        ASSERT_EQ(Run("o = nil; Derived = nil"), 0);
        runtime->DropUserDataHolds();
        FullGC();
    }
}

TEST_F(ObjectTest, AnInheritedRowIsOneClosureInEveryClass) {
    EXPECT_TRUE(
        Bool("local a, b, c = RUDOSampleThing.getInterfaceTable(), RUDOSampleChild.getInterfaceTable(),\n"
             "    RUDOSampleGrandChild.getInterfaceTable()\n"
             "return a.setLoc == b.setLoc and b.setLoc == c.setLoc and a.whoAmI ~= b.whoAmI and\n"
             "    b.whoAmI == c.whoAmI"));
    // Shared, the closure still serves each class's objects.
    EXPECT_TRUE(
        Bool("local t, g = RUDOSampleThing.new(), RUDOSampleGrandChild.new()\n"
             "t:setLoc(1, 2, 3); g:setLoc(4, 5, 6)\n"
             "local tx = t:getLoc(); local gx = g:getLoc()\n"
             "return tx == 1 and gx == 4 and t:whoAmI() == 'thing' and g:whoAmI() == 'child'"));
}
