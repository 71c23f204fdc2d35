// Class objects, registration, script-side extension, the per-object tables
// and the base methods.
#include "object_sample.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// Used by a single test, which needs a class that nothing has registered before an instance of it
// is bound.
class RUDOSampleLateClass : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSampleLateClass)
    RUDOSampleLateClass() { JB_RTTI_INIT(RUDOLuaObject); }
};

// A singleton kept for the test that makes the class object first and registers it later; any
// earlier use in the same context would spoil its checks for nil.
class RUDOSampleLonely : public JBContextClass<RUDOSampleLonely, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDOSampleLonely)
    RUDOSampleLonely() { JB_RTTI_INIT(RUDOLuaObject); }
};

// The empty faces add no methods or constants, so what scripts find on these two classes comes
// from the generic class functions.
RUDO_LUA_FACE(RUDOSampleLateClass) {}
RUDO_LUA_FACE(RUDOSampleLonely) {}

}  // namespace

// --- registration -----------------------------------------------------------

TEST_F(ObjectTest, FactoryClassRegistersOnceAndKeepsTheStackTop) {
    // Registration works on the same Lua stack, so the top is noted first: a value left behind by
    // either call would shift the indices of the caller.
    int top = lua_gettop(L);
    RUDOLuaClass* first = RUDOLuaFactoryClass<RUDOSampleThing>::Get();
    RUDOLuaClass* second = RUDOLuaFactoryClass<RUDOSampleThing>::Get();
    EXPECT_EQ(first, second);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_FALSE(first->IsSingleton());
    EXPECT_EQ(SampleLiveCount(), 0) << "the registration prototype is gone again";
    // Asking again does not rebuild: a field set on the class table stays.
    ASSERT_EQ(Run("RUDOSampleThing.mark = 7"), 0);
    RUDORegisterLuaClass<RUDOSampleThing>();
    EXPECT_EQ(Number("return RUDOSampleThing.mark"), 7);
}

TEST_F(ObjectTest, BindingAnInstanceOfAnUnregisteredClassRegistersIt) {
    EXPECT_TRUE(Bool("return RUDOSampleLateClass == nil"));
    auto* late = new RUDOSampleLateClass;
    // Handing the instance to Lua is what registers its class; the line before the creation showed
    // that the global was still nil.
    SetGlobal("late", late);
    EXPECT_EQ(String("return late:getClassName()"), "RUDOSampleLateClass");
    EXPECT_EQ(String("return RUDOSampleLateClass.getClassName()"), "RUDOSampleLateClass");
    ASSERT_EQ(Run("late = nil"), 0);
    // The order matters: the script's reference and the runtime's holds go first, so that the full
    // collection can reclaim the userdata.
    runtime->DropUserDataHolds();
    FullGC();
}

TEST_F(ObjectTest, GenericClassFunctions) {
    // The class functions answer from the class they belong to, not from their arguments, so a dot
    // call, a colon call and stray arguments give the same name.
    EXPECT_EQ(String("return RUDOSampleThing.getClassName()"), "RUDOSampleThing");
    EXPECT_EQ(String("return RUDOSampleThing:getClassName()"), "RUDOSampleThing");
    EXPECT_EQ(String("return RUDOSampleThing.getClassName(1, 2, 3)"), "RUDOSampleThing");
    EXPECT_EQ(Number("return RUDOSampleThing.getTypeID()"), RUDOSampleThing::GetTypeID());
    EXPECT_NE(RUDOSampleThing::GetTypeID(), RUDOSampleMgr::GetTypeID());
    EXPECT_EQ(Number("return RUDOSampleThing.EVENT_PING"), 3);
    EXPECT_TRUE(Bool("return getmetatable(RUDOSampleThing) == nil"));
    EXPECT_TRUE(
        Bool("return RUDOSampleThing.getInterfaceTable().setLoc ~= nil and "
             "RUDOSampleThing.getInterfaceTable().__index == RUDOSampleThing.getInterfaceTable()"));
}

TEST_F(ObjectTest, TypeIdsAreTheSameInASecondContext) {
    uint32_t id = RUDOSampleThing::GetTypeID();
    // Kept because the new context becomes the current one, and the calls that follow work on
    // whichever context is current.
    JBContext* first = context;
    JBContext* second = JBContextMgr::Create();
    auto* rt2 = RUDOLuaRuntime::Affirm();
    {
        RUDOScopedLuaState opened;
        rt2->Open(opened);
    }
    rt2->OpenStandardLibs();
    // Registers the class anew in the second context's own Lua state; the id must not depend on
    // which context asked or in what order.
    RUDORegisterLuaClass<RUDOSampleThing>();
    lua_State* L2 = rt2->GetMainState().GetLuaState();
    luaL_dostring(L2, "return RUDOSampleThing.getTypeID()");
    EXPECT_EQ(lua_tonumber(L2, -1), id);
    lua_pop(L2, 1);
    // The runtime is closed while its context still exists and is current. Then the context is
    // deleted, and the first one is made current again for the fixture's own cleanup.
    rt2->Close();
    JBContextMgr::Delete(second);
    JBContextMgr::SetCurrent(first);
}

TEST_F(ObjectTest, SingletonClassTable) {
    RUDOLuaClass* classObject = RUDOLuaSingletonClass<RUDOSampleMgr>::Get();
    EXPECT_TRUE(classObject->IsSingleton());
    EXPECT_EQ(String("return RUDOSampleMgr.getClassName()"), "RUDOSampleMgr");
    EXPECT_EQ(Number("return RUDOSampleMgr.answer()"), 42);
    EXPECT_EQ(Number("return RUDOSampleMgr.EVENT_TICK"), 5);
    // A singleton is not created by scripts, so its class has neither a constructor nor an
    // interface table for instances.
    EXPECT_TRUE(Bool("return RUDOSampleMgr.new == nil and RUDOSampleMgr.getInterfaceTable == nil"));
    EXPECT_TRUE(Bool("return RUDOSampleMgr.__index == RUDOSampleMgr and RUDOSampleMgr.__newindex == RUDOSampleMgr"));
    // Its metatable is the singleton ref table, which holds the singleton's own userdata.
    RUDOSampleMgr* mgr = RUDOSampleMgr::Get();
    ASSERT_NE(mgr, nullptr);
    SetGlobal("mgrud", mgr);
    EXPECT_TRUE(Bool("return getmetatable(RUDOSampleMgr)[mgrud] == 1"));
    // Its userdata is bare: no metatable, indexing fails.
    EXPECT_TRUE(Bool("return getmetatable(mgrud) == nil"));
    // Indexing a userdata without a metatable raises an error, so pcall gives false. The extra
    // parentheses cut the results down to that one value.
    EXPECT_FALSE(Bool("return (pcall(function() return mgrud.answer end))"));
    // The object and the class object are two different context slots.
    EXPECT_NE(JBContextClassOps<RUDOSampleMgr>::GetClassID(),
              JBContextClassOps<RUDOLuaSingletonClass<RUDOSampleMgr>>::GetClassID());
}

TEST_F(ObjectTest, SingletonClassObjectAloneCreatesNoGlobal) {
    // Getting the class object and registering it are separate steps: the first creates neither
    // the singleton nor the global table, and Register below brings both into being.
    RUDOLuaClass* classObject = RUDOLuaSingletonClass<RUDOSampleLonely>::Get();
    EXPECT_EQ(RUDOSampleLonely::Get(), nullptr);
    EXPECT_TRUE(Bool("return RUDOSampleLonely == nil"));
    classObject->Register();
    EXPECT_NE(RUDOSampleLonely::Get(), nullptr);
    EXPECT_EQ(String("return RUDOSampleLonely.getClassName()"), "RUDOSampleLonely");
}

// --- extension ----------------------------------------------------------------

TEST_F(ObjectTest, ExtendFactoryClassWithInit) {
    // The init function receives the new interface and class and then those of the base. Methods
    // put on the interface reach the instances, while fields put on the class table, such as
    // RADIUS, are read from the class itself.
    ASSERT_EQ(
        Run("RUDOSampleThing.extend('Ball', function(interface, class, superInterface, superClass)\n"
            "  function interface:bounce() return 'boing ' .. self:getClassName() end\n"
            "  class.RADIUS = 2\n"
            "  initArgsOk = superInterface == RUDOSampleThing.getInterfaceTable() and superClass == RUDOSampleThing\n"
            "end)"),
        0);
    EXPECT_TRUE(Bool("return initArgsOk"));
    EXPECT_EQ(String("return Ball.getClassName()"), "Ball");
    EXPECT_EQ(Number("return Ball.RADIUS"), 2);
    // An extension is a script-side class over the same native one, so it keeps the native type id
    // and differs by name and tables.
    EXPECT_EQ(Number("return Ball.getTypeID()"), RUDOSampleThing::GetTypeID());
    EXPECT_EQ(String("local b = Ball.new() return b:bounce()"), "boing Ball");
    EXPECT_TRUE(Bool("local b = Ball.new() return b:getClass() == Ball"));
    EXPECT_TRUE(Bool("return RUDOSampleThing.new().bounce == nil"));
    // The printed form ends in the script-side class name, so an extended object can be told from
    // one of its base in a log.
    EXPECT_TRUE(Bool("return tostring(Ball.new()):find('<Ball>$') ~= nil"));
    EXPECT_TRUE(Bool("return tostring(RUDOSampleThing.new()):find('^0x%x+ <RUDOSampleThing>$') ~= nil"));
    // Base methods and the class's own methods still work through the new interface.
    EXPECT_EQ(Number("local b = Ball.new() b:setLoc(1, 2, 3) local x, y, z = b:getLoc() return x + y * 10 + z * 100"),
              321);
    FullGC();
}

TEST_F(ObjectTest, ExtendingAnExtendedClassChainsTheConstructors) {
    // The grandchild's own who() hides the child's, while base() is found further along the chain.
    // Each level has an interface table of its own, so the override does not touch the child.
    ASSERT_EQ(Run("RUDOSampleThing.extend('Child', function(i) function i:who() return 'child' end function i:base() "
                  "return 'b' end end)\n"
                  "Child.extend('Grandchild', function(i) function i:who() return 'grandchild' end end)\n"),
              0);
    EXPECT_EQ(String("return Grandchild.new():who()"), "grandchild");
    EXPECT_EQ(String("return Grandchild.new():base()"), "b") << "inherits the child's methods";
    EXPECT_EQ(String("return Grandchild.new():getClassName()"), "Grandchild");
    EXPECT_EQ(String("return Child.new():who()"), "child");
    EXPECT_TRUE(Bool("return Grandchild.getInterfaceTable() ~= Child.getInterfaceTable()"));
    FullGC();
}

TEST_F(ObjectTest, ExtendWithoutInitAndUnderAnExistingName) {
    // Extending under a name already in use replaces the old global, here a plain string, without
    // a complaint. The init function is optional.
    ASSERT_EQ(Run("Taken = 'old'; RUDOSampleThing.extend('Taken')"), 0);
    EXPECT_EQ(String("return Taken.getClassName()"), "Taken");
    EXPECT_EQ(String("return RUDOSampleThing.getClassName()"), "RUDOSampleThing") << "the base is unchanged";
    ASSERT_EQ(Run("RUDOSampleThing.extend(42)"), 0);
    EXPECT_EQ(Number("return _G[''].getClassName()"), 42);
}

TEST_F(ObjectTest, FailingInitStillPublishesTheClass) {
    BeginCapture();
    // The error inside init is caught and logged and does not reach the calling chunk, so Run
    // still gives 0. The class is published regardless, with whatever init managed to set up.
    ASSERT_EQ(Run("RUDOSampleThing.extend('Broken', function() error('init failed') end)"), 0);
    std::string log = EndCapture();
    EXPECT_NE(log.find("init failed"), std::string::npos) << log;
    EXPECT_EQ(String("return Broken.getClassName()"), "Broken");
}

TEST_F(ObjectTest, NewUnsupportedReportsAndExtendedNewGivesNil) {
    BeginCapture();
    // Counting with select tells no result at all from a single nil, which a plain comparison
    // would treat alike.
    EXPECT_TRUE(Bool("return select('#', RUDOSampleEngineOnly.new()) == 0"));
    std::string log = EndCapture();
    EXPECT_NE(log.find("Method 'new' is unsupported."), std::string::npos) << log;
    EXPECT_NE(log.find("stack traceback"), std::string::npos) << log;
    ASSERT_EQ(Run("RUDOSampleEngineOnly.extend('EngineChild')"), 0);
    BeginCapture();
    // The extended class calls the base's new and passes on one value, so the unsupported case
    // shows up as nil here instead of as an empty result.
    EXPECT_TRUE(Bool("local n = select('#', EngineChild.new()) return n == 1 and EngineChild.new() == nil"));
    EXPECT_NE(EndCapture().find("Method 'new' is unsupported."), std::string::npos);
}

TEST_F(ObjectTest, ExtendSingletonClass) {
    // For a singleton the init function gets two arguments, the new class and the base class,
    // since there are no interface tables to hand over.
    ASSERT_EQ(Run("RUDOSampleMgr.extend('MyMgr', function(class, super) class.extra = function() return 'x' end\n"
                  "  superOk = super == RUDOSampleMgr end)"),
              0);
    EXPECT_TRUE(Bool("return superOk"));
    // The extension is a userdata rather than a table. Reads it cannot answer fall back to the
    // base, as answer() shows, while fields written to it stay with it and leave the base
    // unchanged.
    EXPECT_EQ(String("return type(MyMgr)"), "userdata");
    EXPECT_EQ(Number("return MyMgr.answer()"), 42);
    EXPECT_EQ(String("return MyMgr.extra()"), "x");
    EXPECT_EQ(String("return MyMgr.getClassName()"), "MyMgr");
    EXPECT_TRUE(Bool("return RUDOSampleMgr.extra == nil"));
    ASSERT_EQ(Run("MyMgr.stored = 5"), 0);
    EXPECT_TRUE(Bool("return RUDOSampleMgr.stored == nil and MyMgr.stored == 5"));
    // Passed as an object argument it reads as the singleton.
    Eval("return MyMgr");
    // Both the base and its extension stand for the same native object, so native code taking an
    // object argument accepts either one.
    EXPECT_EQ(RUDOLuaState(L).GetLuaObject<RUDOSampleMgr>(-1, false), RUDOSampleMgr::Get());
    lua_pop(L, 1);
}

// --- per-object tables and base methods ---------------------------------------------

TEST_F(ObjectTest, FieldsLiveInTheMemberTableAndHideMethods) {
    ASSERT_EQ(Run("a = RUDOSampleThing.new(); b = RUDOSampleThing.new()\n"
                  "a.speed = 4; a.getLoc = 'hidden'"),
              0);
    EXPECT_EQ(Number("return a.speed"), 4);
    // rawget skips metatables, so a hit proves that the field is stored in the member table itself
    // and was not found through the lookup chain.
    EXPECT_TRUE(Bool("return rawget(a:getMemberTable(), 'speed') == 4"));
    EXPECT_TRUE(Bool("return RUDOSampleThing.getInterfaceTable().speed == nil"));
    EXPECT_EQ(String("return a.getLoc"), "hidden");
    EXPECT_EQ(String("return type(b.getLoc)"), "function") << "only a's method is hidden";
}

TEST_F(ObjectTest, SetMembersReplacesFieldsAndKeepsMethods) {
    // The fields are exchanged as a whole: old is gone and fresh is there. Methods survive because
    // they live in the interface table behind the members.
    ASSERT_EQ(Run("a = RUDOSampleThing.new(); a.old = 1; a:setMembers({fresh = 2})"), 0);
    EXPECT_TRUE(Bool("return a.old == nil and a.fresh == 2 and type(a.getLoc) == 'function'"));
    ASSERT_EQ(Run("a:setMembers(5)"), 0);
    EXPECT_EQ(Number("return a.fresh"), 2) << "a non-table changes nothing";
    ASSERT_EQ(Run("a.later = 3"), 0);
    EXPECT_TRUE(Bool("return rawget(a:getMemberTable(), 'later') == 3"));
    // Exchanging the members must leave the userdata's metatable intact: without its mark the
    // engine would not know the object as its own, and without __gc a collection would not run its
    // cleanup.
    EXPECT_TRUE(Bool("return getmetatable(a).rudo == true and getmetatable(a).__gc ~= nil"));
}

TEST_F(ObjectTest, SetInterfaceNilLeavesFieldsOnly) {
    // The interface table is saved beforehand because the object loses its methods, setInterface
    // included. From then on the method has to be called from the saved table with the object
    // passed as self.
    ASSERT_EQ(
        Run("a = RUDOSampleThing.new(); a.f = 9; iface = RUDOSampleThing.getInterfaceTable(); a:setInterface(nil)"), 0);
    EXPECT_TRUE(Bool("return a.getLoc == nil and a.f == 9"));
    // Lookup goes through the new table's __index, so hello is found there although it is not a
    // field of the table itself.
    ASSERT_EQ(Run("iface.setInterface(a, {__index = {hello = function() return 'hi' end}})"), 0);
    EXPECT_EQ(String("return a.hello()"), "hi");
    ASSERT_EQ(Run("iface.setInterface(a, 12)"), 0);
    EXPECT_EQ(String("return a.hello()"), "hi") << "a value other than a table or nil changes nothing";
}

TEST_F(ObjectTest, GetClassNameAnswersTheMostDerivedClass) {
    // This class has no script face of its own, so its name and class table come from the nearest
    // base that has one.
    auto* quiet = new RUDOSampleQuiet;
    SetGlobal("q", quiet);
    EXPECT_EQ(String("return q:getClassName()"), "RUDOSampleThing") << "a class without its own presents its base";
    EXPECT_TRUE(Bool("return q:getClass() == RUDOSampleThing"));
    ASSERT_EQ(Run("q = nil"), 0);
    runtime->DropUserDataHolds();
    FullGC();
}

TEST_F(ObjectTest, ForeignAndStaleUserdataAreRefused) {
    // The refused calls may write reports. Their text is not compared here; what counts is that
    // each call returns nothing instead of failing.
    BeginCapture();
    // Foreign userdata (an io file, a proxy) passed as self or as an object argument.
    EXPECT_EQ(Run("local iface = RUDOSampleThing.getInterfaceTable()\n"
                  "local p = newproxy(true)\n"
                  "assert(select('#', iface.getLoc(io.stdout)) == 0)\n"
                  "assert(select('#', iface.getLoc(p)) == 0)\n"
                  "assert(select('#', iface.getClassName(io.stdout)) == 0)\n"
                  "assert(select('#', iface.getClass(p)) == 0)\n"
                  "assert(select('#', iface.getListener(io.stdout, 1)) == 0)\n"
                  "local a = RUDOSampleThing.new(); a:setOther(io.stdout); assert(a:getOther() == nil)\n"),
              0);
    // A userdata whose object was deleted natively while it was still in Lua.
    auto* doomed = new RUDOSampleThing;
    // The global keeps the userdata alive past the deletion that follows. Deleting the object
    // takes the metatable off, so methods have to be called from the interface table with the
    // stale value as self, and they must return nothing.
    SetGlobal("stale", doomed);
    delete doomed;
    EXPECT_EQ(Run("local iface = RUDOSampleThing.getInterfaceTable()\n"
                  "assert(select('#', iface.getLoc(stale)) == 0)\n"
                  "assert(select('#', iface.getClassName(stale)) == 0)\n"
                  "assert(getmetatable(stale) == nil)\n"
                  "local a = RUDOSampleThing.new(); a:pin(stale)\n"),
              0);
    EndCapture();
    ASSERT_EQ(Run("stale = nil"), 0);
    FullGC();
}

TEST_F(ObjectTest, BadCastIsReportedWithPositionAndClass) {
    BeginCapture();
    // The expression yields a plain table or nil. Neither is a userdata, so the type check refuses
    // it at position 1 before any cast is tried.
    ASSERT_EQ(Run("local e = RUDOSampleMgr; RUDOSampleThing.getInterfaceTable().getLoc(RUDOSampleEngineOnly and "
                  "setmetatable({}, {}) or nil)"),
              0);
    SetGlobal("mgr", RUDOSampleMgr::Get());
    // This one is a genuine engine object and passes the type check, but it is of another class,
    // so the cast fails and the report names the class it found.
    ASSERT_EQ(Run("RUDOSampleThing.getInterfaceTable().getLoc(mgr)"), 0);
    std::string log = EndCapture();
    EXPECT_NE(log.find("Param type mismatch at position 1"), std::string::npos) << log;
    EXPECT_NE(log.find("Bad cast at position 1: unexpected 'RUDOSampleMgr'"), std::string::npos) << log;
}

TEST_F(ObjectTest, ParamCheckingOffStillRefusesWrongSelf) {
    RUDOLogMgr::Affirm()->SetTypeCheckLuaParams(false);
    // With checking off, a wrong self is still turned away without an error. On a proper object
    // the unusable arguments count as zero, so the location reads 0, 0, 0.
    EXPECT_EQ(Run("local i = RUDOSampleThing.getInterfaceTable(); i.setLoc('x', 1, 2, 3); i.setLoc({}, 1)\n"
                  "local a = RUDOSampleThing.new(); a:setLoc('bad', {}, nil); local x, y, z = a:getLoc()\n"
                  "assert(x == 0 and y == 0 and z == 0)"),
              0);
    // The switch belongs to the log manager, not to a single call, so it is turned on again here.
    RUDOLogMgr::Affirm()->SetTypeCheckLuaParams(true);
}

TEST_F(ObjectTest, RefAndMemberTablesOfAnObject) {
    ASSERT_EQ(Run("a = RUDOSampleThing.new()"), 0);
    // These checks walk the lookup chain of an object: the userdata's metatable is its ref table,
    // that table's metatable is the member table, and behind the members stands the interface
    // table of the class.
    EXPECT_TRUE(Bool("return a:getRefTable() == getmetatable(a)"));
    EXPECT_TRUE(Bool("return a:getMemberTable() == getmetatable(getmetatable(a))"));
    EXPECT_TRUE(Bool("return getmetatable(a:getMemberTable()) == RUDOSampleThing.getInterfaceTable()"));
    EXPECT_TRUE(Bool("return a:getClass() == RUDOSampleThing"));
    // With nothing to add, both base versions hand back the very table they were given, so a
    // caller can go on using the result.
    EXPECT_TRUE(Bool("local t = {} return a:serializeOut(t) == t and a:serializeIn(t) == t"));
}
