// Faces: inherited rows, the call forms, checks and casts, listeners with
// arguments, and the holders (shared members, pins) freed at runtime close.
#include "object_sample.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// --- inherited rows -------------------------------------------------------------

TEST_F(ObjectTest, ThreeLevelsDeepSeeEveryInheritedRow) {
    ASSERT_EQ(Run("g = RUDOSampleGrandChild.new()"), 0);
    // Own, parent's, grandparent's, the event source's and the object base's rows.
    EXPECT_TRUE(Bool("return g:isGrandChild()"));
    EXPECT_EQ(Number("return g:getChildValue()"), 7);
    EXPECT_EQ(Number("g:setLoc(1, 2, 3) local x, y, z = g:getLoc() return x + y + z"), 6);
    EXPECT_TRUE(Bool("return type(g.setListener) == 'function' and type(g.getListener) == 'function'"));
    EXPECT_TRUE(Bool("return type(g.pin) == 'function' and g:getClassName() == 'RUDOSampleGrandChild'"));
    // A row of the same name in a derived class wins over the base's.
    EXPECT_EQ(String("return g:whoAmI()"), "child");
    EXPECT_EQ(String("return RUDOSampleThing.new():whoAmI()"), "thing");
    EXPECT_EQ(Number("return RUDOSampleGrandChild.EVENT_PING"), 3) << "constants are inherited too";
}

TEST_F(ObjectTest, RowOfADerivedClassRefusesABaseObject) {
    BeginCapture();
    EXPECT_EQ(Number("local f = RUDOSampleChild.getInterfaceTable().getChildValue "
                     "return select('#', f(RUDOSampleThing.new()))"),
              0);
    std::string log = EndCapture();
    EXPECT_NE(log.find("Bad cast at position 1: unexpected 'RUDOSampleThing'"), std::string::npos) << log;
    // A foreign userdata and a table read as no object, without a report.
    BeginCapture();
    EXPECT_EQ(Number("local f = RUDOSampleThing.getInterfaceTable().getSerial "
                     "return select('#', f(io.stdout)) + select('#', f({}))"),
              0);
    EXPECT_EQ(EndCapture().find("Bad cast"), std::string::npos);
}

TEST_F(ObjectTest, LettersAreCheckedWhileCheckingIsOn) {
    BeginCapture();
    EXPECT_EQ(Number("local t = RUDOSampleThing.new() return select('#', t:setLoc('x'))"), 0);
    std::string log = EndCapture();
    EXPECT_NE(log.find("Param type mismatch at position 2"), std::string::npos) << log;
    // With checking off the same call reads the defaults.
    JBLog::Current()->SetTypeCheckLuaParams(false);
    BeginCapture();
    EXPECT_EQ(Number("local t = RUDOSampleThing.new() t:setLoc('x', 5) local x, y = t:getLoc() return x + y"), 5);
    EXPECT_EQ(EndCapture(), "");
    JBLog::Current()->SetTypeCheckLuaParams(true);
}

// Checked reads: what each accepts, what it refuses (with one report naming
// the method, the argument and the range) and what an absent value reads as.
TEST_F(ObjectTest, CheckedReadsRefuseWhatTheClassCannotServe) {
    struct Case {
        const char* call;
        double accepted;  // NAN: refused
    };
    const Case cases[] = {
        {"count(0)", 0},        {"count(1000)", 1000}, {"count()", 7},         {"count(1001)", NAN},
        {"count(-1)", NAN},     {"count(0.5)", NAN},   {"count(0/0)", NAN},    {"count(1/0)", NAN},
        {"count(2^32-1)", NAN}, {"count(2^53)", NAN},  {"index(1)", 0},        {"index(3)", 2},
        {"index(0)", NAN},      {"index(4)", NAN},     {"index(-2^31)", NAN},  {"index()", NAN},
        {"index(1.5)", NAN},    {"int(-5)", -5},       {"int(5)", 5},          {"int(-2^31)", NAN},
        {"int(6)", NAN},        {"int(0/0)", NAN},     {"finite(3e38)", 3e38}, {"finite(-2.5)", -2.5},
        {"finite(1/0)", NAN},   {"finite(-1/0)", NAN}, {"finite(0/0)", NAN},   {"finite(1e300)", NAN},
    };
    for (const Case& c : cases) {
        std::string method = std::string(c.call).substr(0, std::string(c.call).find('('));
        BeginCapture();
        std::string script = std::string("local t = RUDOSampleThing.new() local r = {t:") + c.call +
                             "} if #r == 0 then return 'refused' end return r[1]";
        std::string got = String(script.c_str());
        std::string log = EndCapture();
        if (std::isnan(c.accepted)) {
            EXPECT_EQ(got, "refused") << c.call;
            EXPECT_NE(log.find(method + ": "), std::string::npos) << c.call << "\n" << log;
            EXPECT_NE(log.find("refused"), std::string::npos) << c.call << "\n" << log;
            EXPECT_NE(log.find(" expected"), std::string::npos) << c.call << "\n" << log;
        } else {
            EXPECT_NEAR(std::strtod(got.c_str(), nullptr), c.accepted, 1e-6 * std::fabs(c.accepted))
                << c.call << " read " << got << "\n"
                << log;
            EXPECT_EQ(log, "") << c.call;
        }
    }
}

// The self test runs before the letters check; what is reported must not
// depend on that: each kind of argument 1 with a wrong argument 2.
TEST_F(ObjectTest, EachKindOfSelfGetsTheSameReportWithAWrongArgument) {
    auto* doomed = new RUDOSampleThing;
    SetGlobal("stale", doomed);
    delete doomed;  // its userdata stays in Lua, detached
    struct Case {
        const char* self;
        const char* expected;  // the one line reported
    } cases[] = {
        {"RUDOSampleThing.new()",
         "Param type mismatch at position 2: expected a 'number' but got a 'string' "
         "(RUDOSampleThing:setLoc, argument 1, which wants a number)\n"},
        {"stale",
         "Param type mismatch at position 2: expected a 'number' but got a 'string' "
         "(RUDOSampleThing:setLoc, argument 1, which wants a number)\n"},
        {"io.stdout",
         "Param type mismatch at position 2: expected a 'number' but got a 'string' "
         "(RUDOSampleThing:setLoc, argument 1, which wants a number)\n"},
        {"newproxy(false)",
         "Param type mismatch at position 2: expected a 'number' but got a 'string' "
         "(RUDOSampleThing:setLoc, argument 1, which wants a number)\n"},
        {"7",
         "Param type mismatch at position 1: expected a 'userdata' but got a 'number' "
         "(RUDOSampleThing:setLoc, the object itself, which wants a userdata: call it as object:setLoc(...))\n"},
        {"{}",
         "Param type mismatch at position 1: expected a 'userdata' but got a 'table' "
         "(RUDOSampleThing:setLoc, the object itself, which wants a userdata: call it as object:setLoc(...))\n"},
        {"nil",
         "Param type mismatch at position 1: expected a 'userdata' but got a 'nil' "
         "(RUDOSampleThing:setLoc, the object itself, which wants a userdata: call it as object:setLoc(...))\n"},
    };
    for (const Case& c : cases) {
        BeginCapture();
        std::string code = std::string("local f = RUDOSampleThing.getInterfaceTable().setLoc return select('#', f(") +
                           c.self + ", 'x', 2, 3))";
        EXPECT_EQ(Number(code.c_str()), 0) << c.self;
        std::string log = EndCapture();
        EXPECT_NE(log.find(c.expected), std::string::npos) << c.self << ": " << log;
        EXPECT_EQ(log.find("Param type", log.find("Param type") + 1), std::string::npos) << "one report: " << log;
        EXPECT_EQ(log.find("Bad cast"), std::string::npos) << c.self << ": " << log;
    }
    // Right arguments: the engine object takes them, the others give nothing
    // and report nothing.
    BeginCapture();
    EXPECT_EQ(Number("local t = RUDOSampleThing.new() t:setLoc(1, 2, 3) local x, y, z = t:getLoc() return x + y + z"),
              6);
    EXPECT_EQ(Number("local f = RUDOSampleThing.getInterfaceTable().setLoc "
                     "return select('#', f(stale, 1, 2, 3)) + select('#', f(io.stdout, 1, 2, 3))"),
              0);
    EXPECT_EQ(EndCapture(), "");
    ASSERT_EQ(Run("stale = nil"), 0);
    FullGC();
}

// A method's letters pass exactly when the state's CheckParams says they do
// (that check has tests of its own), with the same report.
TEST_F(ObjectTest, MethodLettersAgreeWithCheckParams) {
    const char* cases[][2] = {
        // method, the arguments after self
        {"probe", "1, nil, 's', 2, true, {}, print, 'skip', co"},
        {"probe", "1, nil, 's', 2, true, {}, print, 'skip'"},  // "C" absent
        {"probe", "{}, nil, 's', 2, true, {}, print, 7, co"},  // any "@", any "x"
        {"probe", "1, nil, 's', 2, true, {}, print, 'skip', co, 'more'"},
        // one wrong argument each
        {"probe", "nil, nil, 's', 2, true, {}, print, 'skip', co"},  // "@" refuses nil, silently
        {"probe", "1, 2, 's', 2, true, {}, print, 'skip', co"},      // "-" refuses a number
        {"probe", "1, nil, 7, 2, true, {}, print, 'skip', co"},
        {"probe", "1, nil, 's', '2', true, {}, print, 'skip', co"},  // a numeric string is no number
        {"probe", "1, nil, 's', 2, 1, {}, print, 'skip', co"},
        {"probe", "1, nil, 's', 2, true, print, print, 'skip', co"},
        {"probe", "1, nil, 's', 2, true, {}, {}, 'skip', co"},
        {"probe", "1, nil, 's', 2, true, {}, print, 'skip', print"},
        {"probe", "1"},
        {"probeLong", "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 's'"},
        {"probeLong", "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17"},
        {"probeLong", "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 's', 's'"},
    };
    RUDOLuaState state(L);
    for (const auto& c : cases) {
        const char* letters = std::string(c[0]) == "probe" ? "U@-SNBTFxC" : "UNNNNNNNNNNNNNNNNS";
        std::string chunk = std::string("local g, co = RUDOSampleGrandChild.new(), coroutine.create(print) return g.") +
                            c[0] + ", g, " + c[1];
        ASSERT_EQ(luaL_loadstring(L, chunk.c_str()), 0) << chunk;
        ASSERT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0) << chunk;
        int top = lua_gettop(L);
        BeginCapture();
        bool expected = state.CheckParams(2, letters, true);  // arguments from 2: 1 is the method
        std::string expectedLog = EndCapture();
        BeginCapture();
        ASSERT_EQ(lua_pcall(L, top - 1, LUA_MULTRET, 0), 0) << chunk;
        std::string log = EndCapture();
        EXPECT_EQ(lua_gettop(L), expected ? 1 : 0) << c[1];
        lua_settop(L, 0);
        // The same line, with the position counted from the method's self.
        auto line = [](const std::string& text) {
            size_t at = text.find("Param type mismatch");
            return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
        };
        std::string want = line(expectedLog);
        std::string named;  // what the method's report adds: the row and the argument as the reference counts it
        if (!want.empty()) {
            size_t p = want.find("position ") + 9;
            int pos = std::atoi(want.c_str() + p) - 1;
            want = want.substr(0, p) + std::to_string(pos) + want.substr(want.find(':', p));
            named = std::string(":") + c[0] + ", argument " + std::to_string(pos - 1) + ", which wants a ";
        }
        const std::string got = line(log);
        EXPECT_EQ(got.substr(0, got.find(" (")), want) << c[1];
        if (!named.empty()) EXPECT_NE(got.find(named), std::string::npos) << got;
    }
    FullGC();
}

TEST_F(ObjectTest, ClassLevelRowsTakeTheDotAndTheColonForm) {
    struct Case {
        const char* code;
        double expected;
    } cases[] = {
        {"return RUDOSampleMgr.answer()", 42},
        {"return RUDOSampleMgr:answer()", 42},
        {"return RUDOSampleMgr.sum(2, 3)", 5},
        {"return RUDOSampleMgr:sum(2, 3)", 5},
        {"RUDOSampleMgr.extend('MyMgr') return MyMgr:sum(4, 5)", 9},
        {"RUDOLogMgr.setLogLevel(RUDOLogMgr.LOG_DEBUG) return RUDOLogMgr.LOG_ERROR", 3},
    };
    RegisterCoreClasses();
    for (const Case& c : cases) EXPECT_EQ(Number(c.code), c.expected) << c.code;
    BeginCapture();
    EXPECT_EQ(Number("return select('#', RUDOSampleMgr:sum('a', 1))"), 0);
    EXPECT_NE(EndCapture().find("Param type mismatch at position 2"), std::string::npos)
        << "the letters of a function start at its first real argument";
}

// --- listeners with arguments -------------------------------------------------------

TEST_F(ObjectTest, FireListenerPassesItsValues) {
    RUDOSampleMgr* mgr = RUDOSampleMgr::Get();
    ASSERT_NE(mgr, nullptr);
    EXPECT_FALSE(mgr->FireListener(RUDOSampleMgr::EVENT_TICK, 1.0)) << "no listener yet";
    RUDOSampleThing* thing = new RUDOSampleThing;
    thing->Retain();
    ASSERT_EQ(Run("got = nil RUDOSampleMgr.setListener(RUDOSampleMgr.EVENT_TICK, function(...) got = {...} end)"), 0);
    EXPECT_TRUE(mgr->FireListener(RUDOSampleMgr::EVENT_TICK, 1.5, "two", static_cast<RUDOLuaObject*>(thing),
                                  JBMetaVec2D<float>{3, 4}));
    EXPECT_EQ(Number("return #got"), 5);
    EXPECT_TRUE(
        Bool("return got[1] == 1.5 and got[2] == 'two' and got[3]:getClassName() == 'RUDOSampleThing' "
             "and got[4] == 3 and got[5] == 4"));
    // An error is reported, and the next event still arrives.
    ASSERT_EQ(Run("n = 0 RUDOSampleMgr.setListener(5, function(v) n = n + v error('boom') end)"), 0);
    BeginCapture();
    mgr->FireListener(RUDOSampleMgr::EVENT_TICK, 2.0);
    mgr->FireListener(RUDOSampleMgr::EVENT_TICK, 3.0);
    EXPECT_NE(EndCapture().find("boom"), std::string::npos);
    EXPECT_EQ(Number("return n"), 5);
    ASSERT_EQ(Run("got = nil"), 0);
    thing->Release();
}

TEST_F(ObjectTest, FireListenerWithSelfGivesTheObjectFirst) {
    ASSERT_EQ(Run("t = RUDOSampleThing.new() t:setListener(3, function(self, n) seen = self == t and n end)"), 0);
    EXPECT_EQ(Number("t:ping(4) return seen"), 4);
}

// --- holders -----------------------------------------------------------------------------

TEST_F(ObjectTest, SharedListHoldsEachEntryAndKeepsItsScriptFields) {
    ASSERT_EQ(Run("p = RUDOSampleThing.new() for i = 1, 3 do local c = RUDOSampleThing.new() c.tag = i "
                  "p:addChild(c) end"),
              0);
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 4) << "the children live on through the list";
    EXPECT_EQ(Number("return p:countChildren()"), 3);
    // The children's userdata (and the fields on it) live as long as the parent's.
    RUDOSampleThing* parent = nullptr;
    {
        RUDOLuaState state(L);
        lua_getglobal(L, "p");
        parent = state.GetLuaObject<RUDOSampleThing>(-1, false);
        lua_pop(L, 1);
    }
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->mChildren.Size(), 3u);
    {
        RUDOLuaState state(L);
        state.Push(static_cast<RUDOLuaObject*>(parent->mChildren[1]));
        lua_setglobal(L, "second");
    }
    EXPECT_EQ(Number("return second.tag"), 2);
    EXPECT_TRUE(Bool("return p:removeChild(second) and not p:removeChild(second)"));
    ASSERT_EQ(Run("second = nil p = nil"), 0);
    FullGC();
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 0);
}

TEST_F(ObjectTest, SharedMembersMoveInsideContainers) {
    RUDOSampleThing* owner = new RUDOSampleThing;
    owner->Retain();
    {
        std::vector<RUDOLuaSharedPtr<RUDOSampleThing>> slots;
        for (int i = 0; i < 40; ++i) {  // enough to reallocate several times
            slots.emplace_back();
            slots.back().Set(owner, new RUDOSampleThing);
        }
        runtime->DropUserDataHolds();
        FullGC();
        EXPECT_EQ(SampleLiveCount(), 41);
        RUDOSampleThing* kept = slots[5].Get();
        EXPECT_EQ(owner->GetRetainCount(kept), 1u);
        slots[5] = std::move(slots[6]);  // the old one is given back, the moved one stays held once
        runtime->DropUserDataHolds();
        FullGC();
        EXPECT_EQ(SampleLiveCount(), 40);
        EXPECT_EQ(owner->GetRetainCount(slots[5].Get()), 1u);
        EXPECT_EQ(slots[6].Get(), nullptr);
    }
    runtime->DropUserDataHolds();
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 1) << "destroyed members give back what they held";
    owner->Release();
    runtime->DropUserDataHolds();
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 0);
}

// Objects that hold each other are freed when the runtime closes, whatever
// holds them: pins, shared members, lists, self pins, a singleton's hold.
TEST_F(ObjectTest, CyclesThroughPinsAndSharedMembersAreFreedAtClose) {
    uint64_t singletons = runtime->GetLiveObjectCount();  // they die with the context
    ASSERT_EQ(Run("a = RUDOSampleThing.new() b = RUDOSampleThing.new() a:pin(b) b:pin(a)\n"
                  "c = RUDOSampleThing.new() d = RUDOSampleThing.new() c:setOther(d) d:setOther(c)\n"
                  "e = RUDOSampleThing.new() e:addChild(e) e:pin(e)\n"
                  "f = RUDOSampleThing.new() g = RUDOSampleChild.new() f:addChild(g) g:setOther(f)\n"
                  "a, b, c, d, e, f, g = nil"),
              0);
    // Native-only cycle: never bound, so the collector never sees it.
    RUDOSampleThing* x = new RUDOSampleThing;
    RUDOSampleThing* y = new RUDOSampleThing;
    x->mOther.Set(x, y);
    // Between the two, holders that let go of their one hold or die holding
    // it: they leave the runtime's list of holders, the others stay in it.
    RUDOSampleThing* lets = new RUDOSampleThing;
    lets->Retain();
    lets->mOther.Set(lets, new RUDOSampleThing);
    RUDOSampleThing* dies = new RUDOSampleThing;
    dies->Retain();
    dies->mOther.Set(dies, new RUDOSampleThing);
    lets->mOther.Set(lets, nullptr);
    lets->Release();
    y->mOther.Set(y, x);
    dies->Release();
    runtime->DropUserDataHolds();  // the holds of the binds of the native holders
    FullGC();
    EXPECT_EQ(SampleLiveCount(), 9) << "cycles of holds are not freed by the collector alone";
    runtime->Close();
    EXPECT_EQ(SampleLiveCount(), 0) << "every hold is dropped at close";
    EXPECT_EQ(runtime->GetLiveObjectCount(), singletons);
}

TEST_F(ObjectTest, EngineClassRefusesNewButTheEngineMakesIt) {
    BeginCapture();
    EXPECT_EQ(Number("return select('#', RUDOSampleEngineOnly.new())"), 0);
    EXPECT_NE(EndCapture().find("Method 'new' is unsupported."), std::string::npos);
    RUDOSampleEngineOnly* made = new RUDOSampleEngineOnly;
    SetGlobal("made", made);
    EXPECT_EQ(String("return made:getClassName()"), "RUDOSampleEngineOnly");
}

// --- methods past the entry slots ---------------------------------------------------

// A class whose face is made once every method slot is taken: its methods
// find their rows through their closures' bindings and must behave exactly
// as slotted ones do (checks, reports, foreign and stale selves, checking off).
class RUDOSlotlessThing : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSlotlessThing)
    RUDOSlotlessThing() { JB_RTTI_INIT(RUDOLuaObject); }
    double x = 0, y = 0;
};

RUDO_LUA_FACE(RUDOSlotlessThing) {
    face.Methods({
        {"setPair", "UNN",
         [](RUDOSlotlessThing& self, RUDOLuaCall& call) {
             self.x = call.Next(-1.0);
             self.y = call.Next(-1.0);
         }},
        {"getPair", "U", [](RUDOSlotlessThing& self, RUDOLuaCall& call) { call.Return(self.x, self.y); }},
    });
}

TEST_F(ObjectTest, MethodsPastTheSlotsBehaveAsSlottedOnes) {
    // Taking every slot that is left: a throwaway face's rows. The face lives
    // on to the end, as every class's face does, so its rows stay reachable.
    static RUDOLuaFace& filler = *new RUDOLuaFace("RUDOSlotFiller");
    for (int i = 0; i < 5000; ++i)
        filler.AddMethodRow("fill", "U", nullptr, nullptr, &rudo_face_detail::MethodEntry<RUDOSlotlessThing>, nullptr);
    RUDORegisterLuaClass<RUDOSlotlessThing>();
    auto* doomed = new RUDOSlotlessThing;
    SetGlobal("stale", doomed);
    delete doomed;
    // Its methods do run through the binding.
    ASSERT_EQ(Run("slotless = RUDOSlotlessThing.getInterfaceTable().setPair"), 0);
    lua_getglobal(L, "slotless");
    EXPECT_EQ(lua_tocfunction(L, -1), &rudo_face_detail::MethodEntry<RUDOSlotlessThing>);
    lua_pop(L, 1);

    for (const char* cls : {"RUDOSlotlessThing", "RUDOSampleThing"}) {
        SCOPED_TRACE(cls);
        std::string make = std::string("local t = ") + cls + ".new() ";
        std::string set = std::string(cls) == "RUDOSlotlessThing" ? "setPair" : "setLoc";
        std::string get = std::string(cls) == "RUDOSlotlessThing" ? "getPair" : "getLoc";
        EXPECT_EQ(Number((make + "t:" + set + "(4, 5, 0) local x, y = t:" + get + "() return x * 10 + y").c_str()), 45);
        BeginCapture();
        EXPECT_EQ(Number((make + "return select('#', t:" + set + "('x', 2, 0))").c_str()), 0);
        std::string log = EndCapture();
        EXPECT_NE(log.find("Param type mismatch at position 2: expected a 'number' but got a 'string'"),
                  std::string::npos)
            << log;
        // Foreign, stale and wrong-class selves: nothing runs, nothing returns.
        std::string f = std::string("local f = ") + cls + ".getInterfaceTable()." + get + " ";
        EXPECT_EQ(Number((f + "return select('#', f(io.stdout)) + select('#', f(stale)) + select('#', f({}))").c_str()),
                  0);
        // With checking off a wrong argument reads the default; right ones still go through.
        JBLog::Current()->SetTypeCheckLuaParams(false);
        BeginCapture();
        EXPECT_EQ(Number((make + "t:" + set + "('x', 5, 0) local x, y = t:" + get + "() return y").c_str()), 5);
        EXPECT_EQ(Number((make + "t:" + set + "(7, 8, 0) local x, y = t:" + get + "() return x + y").c_str()), 15);
        EXPECT_EQ(EndCapture(), "");
        JBLog::Current()->SetTypeCheckLuaParams(true);
    }
}

// --- numbers read by the entry ------------------------------------------------------

// Rows of "U" and numbers have their numbers read by the entry before the
// body runs; a body's reads must give what GetValue gives for each type,
// at either side of the read-ahead's length, and a refused or unchecked
// call must not see numbers of an earlier call.
class RUDOReadAheadThing : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOReadAheadThing)
    RUDOReadAheadThing() { JB_RTTI_INIT(RUDOLuaObject); }
    int i = 0;
    unsigned u = 0;
    short s = 0;
    unsigned short us = 0;
    signed char c = 0;
    unsigned char uc = 0;
    unsigned long long ull = 0;
    float f = 0;
    double d = 0;
};

namespace {
// The sum of `count` numbers read one by one (default -100 each).
template <int count>
void SumNumbers(RUDOReadAheadThing&, RUDOLuaCall& call) {
    double sum = 0;
    for (int k = 0; k < count; ++k) sum += call.Next(-100.0);
    call.Return(sum);
}
}  // namespace

RUDO_LUA_FACE(RUDOReadAheadThing) {
    face.Methods({
        {"readInts", "UNNNNNNN",
         [](RUDOReadAheadThing& self, RUDOLuaCall& call) {
             self.i = call.Next(-7);
             self.u = call.Next(7u);
             self.s = call.Next(short(-7));
             self.us = call.Next((unsigned short)7);
             self.c = call.Next((signed char)-7);
             self.uc = call.Next((unsigned char)7);
             self.ull = call.Next(7ull);
         }},
        {"readReals", "UNN",
         [](RUDOReadAheadThing& self, RUDOLuaCall& call) {
             self.f = call.Next(-7.0f);
             self.d = call.Next(-7.0);
         }},
        {"sum0", "U", &SumNumbers<0>},
        {"sum1", "UN", &SumNumbers<1>},
        {"sum8", "UNNNNNNNN", &SumNumbers<8>},
        {"sum9", "UNNNNNNNNN", &SumNumbers<9>},
        {"sum2any", "UN@", &SumNumbers<2>},
        {"sum2opt", "UN*", &SumNumbers<2>},
        // Nothing to read ahead: every number is read by the body.
        {"sum2free", "U**", &SumNumbers<2>},
        {"sum2bare", "", &SumNumbers<2>},
    });
}

TEST_F(ObjectTest, NumbersReadByTheEntryReadAsGetValue) {
    RUDORegisterLuaClass<RUDOReadAheadThing>();
    auto* thing = new RUDOReadAheadThing;
    SetGlobal("t", thing);
    RUDOLuaState state(L);
    const char* values[] = {"3.7",         "-3.7",  "-1",         "0",           "-0.0",      "255.9",
                            "-129",        "65537", "4294967301", "-4294967297", "2^63",      "-2^63",
                            "2^64 + 4096", "1e300", "-1e300",     "0/0",         "math.huge", "-math.huge"};
    for (const char* v : values) {
        SCOPED_TRACE(v);
        std::string code = std::string("local v = ") + v + " t:readInts(v, v, v, v, v, v, v) t:readReals(v, v)";
        ASSERT_EQ(Run(code.c_str()), 0);
        Eval((std::string("return ") + v).c_str());
        EXPECT_EQ(thing->i, state.GetValue<int>(-1, -7));
        EXPECT_EQ(thing->u, state.GetValue<unsigned>(-1, 7u));
        EXPECT_EQ(thing->s, state.GetValue<short>(-1, short(-7)));
        EXPECT_EQ(thing->us, state.GetValue<unsigned short>(-1, (unsigned short)7));
        EXPECT_EQ(thing->c, state.GetValue<signed char>(-1, (signed char)-7));
        EXPECT_EQ(thing->uc, state.GetValue<unsigned char>(-1, (unsigned char)7));
        EXPECT_EQ(thing->ull, state.GetValue<unsigned long long>(-1, 7ull));
        float f = state.GetValue<float>(-1, -7.0f);
        double d = state.GetValue<double>(-1, -7.0);
        if (f != f) EXPECT_NE(thing->f, thing->f);
        else EXPECT_EQ(thing->f, f);
        if (d != d) EXPECT_NE(thing->d, thing->d);
        else EXPECT_EQ(thing->d, d);
        lua_pop(L, 1);
    }
    // Values worked out by hand, not through GetValue.
    ASSERT_EQ(Run("t:readInts(-1, -1, 65537, -1, 383, 257, -1) t:readReals(0.1, 0.1)"), 0);
    EXPECT_EQ(thing->i, -1);
    EXPECT_EQ(thing->u, 4294967295u);
    EXPECT_EQ(thing->s, 1);
    EXPECT_EQ(thing->us, 65535);
    EXPECT_EQ(thing->c, 127);
    EXPECT_EQ(thing->uc, 1);
    EXPECT_EQ(thing->ull, 18446744073709551615ull);
    EXPECT_EQ(thing->f, 0.1f);
    EXPECT_EQ(thing->d, 0.1);

    struct Case {
        const char* call;
        double sum;     // the result while checking is on (none: -1)
        double offSum;  // the result with checking off
    } cases[] = {
        {"t:sum0()", 0, 0},
        {"t:sum1(5)", 5, 5},
        {"t:sum8(1, 2, 3, 4, 5, 6, 7, 8)", 36, 36},
        {"t:sum9(1, 2, 3, 4, 5, 6, 7, 8, 9)", 45, 45},
        // A numeric string is no number: refused, or read as the default.
        {"t:sum1('5')", -1, -100},
        {"t:sum8(1, 2, 3, 4, 5, 6, 7, '8')", -1, 28 - 100},
        {"t:sum8('1', 2, 3, 4, 5, 6, 7, 8)", -1, 35 - 100},
        {"t:sum9(1, 2, 3, 4, 5, 6, 7, 8, '9')", -1, 36 - 100},
        {"t:sum8(1, 2, 3, 4, 5, 6, 7)", -1, 28 - 100},
        // Letters other than numbers take the general check.
        {"t:sum2any(1, 2)", 3, 3},
        {"t:sum2any(1, 'x')", 1 - 100, 1 - 100},
        // Optional letters after the numbers take anything, or nothing;
        // the numbers before them are checked as ever.
        {"t:sum2opt(1, 2)", 3, 3},
        {"t:sum2opt(1)", 1 - 100, 1 - 100},
        {"t:sum2opt(1, 'x')", 1 - 100, 1 - 100},
        {"t:sum2opt('1', 2)", -1, 2 - 100},
        {"t:sum2opt()", -1, -200},
        {"t:sum2free(1, 2)", 3, 3},
        {"t:sum2free(1)", 1 - 100, 1 - 100},
        {"t:sum2free('1', 2)", 2 - 100, 2 - 100},
        {"t:sum2free()", -200, -200},
        {"t:sum2bare(1, 2)", 3, 3},
        {"t:sum2bare(1, 'x')", 1 - 100, 1 - 100},
    };
    for (bool checking : {true, false}) {
        JBLog::Current()->SetTypeCheckLuaParams(checking);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.call);
            SCOPED_TRACE(checking ? "checking on" : "checking off");
            // Each case right after a call whose numbers were all read.
            std::string code = std::string("t:sum9(1e6, 1e6, 1e6, 1e6, 1e6, 1e6, 1e6, 1e6, 1e6) ") +
                               "local n = select('#', " + c.call + ") if n == 0 then return -1 end return (" + c.call +
                               ")";
            BeginCapture();
            EXPECT_EQ(Number(code.c_str()), checking ? c.sum : c.offSum);
            std::string log = EndCapture();
            EXPECT_EQ(log.find("Param type mismatch") != std::string::npos, checking && c.sum == -1) << log;
        }
    }
    JBLog::Current()->SetTypeCheckLuaParams(true);
    // Foreign and stale selves run nothing on the short path either.
    BeginCapture();
    EXPECT_EQ(Number("local f = t.sum1 return select('#', f(io.stdout, 1)) + select('#', f(newproxy(false), 1))"), 0);
    EXPECT_EQ(EndCapture(), "");
}
