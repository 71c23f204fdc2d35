// Loading saves: round trips through the checked loader (and through the
// script language itself), the deserializer's operations, and hostile saves
// that must load nothing and run nothing.
#include <unistd.h>

#include <cstring>

#include "jb-stream/JBMemStream.h"

#include "rudo-lua/object/RUDOLuaFace.h"
#include "serial_sample.h"

// Builds graphs of tables and engine objects in Lua, turns them into save text and loads that text
// back, through the deserializer or by running it as a plain chunk. The steps of a test pass data
// through Lua globals, mostly G for the graph, script for the text and H for the loaded copy, so
// the Run that sets a global has to precede the check that reads it. Other tests edit a genuine
// save or write one by hand, then judge the load by the value it gives, the captured log and side
// effects such as a marker file.
RUDO_LUA_FACE(RudoSaveThing) {
    face.Methods({
        {"setLoc", "UNN",
         [](RudoSaveThing& self, RUDOLuaCall& call) {
             // Each Next takes the following argument, so x and y are read in two statements: as
             // arguments of a single C++ call their order of evaluation would not be fixed.
             self.x = call.Next(0.0);
             self.y = call.Next(0.0);
         }},
        {"getLoc", "U", [](RudoSaveThing& self, RUDOLuaCall& call) { call.Return(self.x, self.y); }},
        {"setPartner", "U",
         [](RudoSaveThing& self, RUDOLuaCall& call) { self.mPartner.Set(&self, call.NextObject<RudoSaveThing>()); }},
        {"getPartner", "U", [](RudoSaveThing& self, RUDOLuaCall& call) { call.Return(self.mPartner.Get()); }},
        {"getRestored", "U", [](RudoSaveThing& self, RUDOLuaCall& call) { call.Return(self.restored); }},
    });
}

RUDO_LUA_FACE(RudoSaveMgr) {
    face.Methods({
        {"getLevel", "", [](RudoSaveMgr& self, RUDOLuaCall& call) { call.Return(self.level); }},
        {"setLevel", "", [](RudoSaveMgr& self, RUDOLuaCall& call) { self.level = call.Next(0.0); }},
    });
}

namespace {

// A graph with everything a save holds: cycles, shared tables and objects,
// objects that refer to each other, metatables, member fields, awkward
// strings and keys, and numbers that need every digit.
const char* kBuildGraph =
    "a = RudoSaveThing.new () a:setLoc (1.5, -2)\n"
    "b = RudoSaveThing.new () b:setLoc (0.1 + 0.2, 1e300)\n"
    "a:setPartner (b) b:setPartner (a)\n"
    "a.note = 'member field'\n"
    "shared = { 1, 2, 3 }\n"
    "meta = { __index = { inherited = 'yes' } }\n"
    "G = { a = a, b = b, list = { a, b, a }, s1 = shared, s2 = shared,\n"
    "      text = \"it's \\\"quoted\\\"\\n\\0\\255\", [\"x' ] = y\"] = 'key', [''] = 'empty',\n"
    "      ['end'] = 1, [2.5] = 'half', [true] = false, inf = 1/0, ninf = -1/0, nan = 0/0,\n"
    "      big = 2^53 + 2, tiny = 5e-324 }\n"
    "G.self = G\n"
    "G [shared] = 'table key'\n"
    "setmetatable (G.s1, meta)\n";

// Compares H with the G and a that kBuildGraph left as globals, so both must still be there. Each
// mismatch is printed by name and the chunk goes on, returning one boolean at the end. The
// restored count must be exactly 1: 0 means an object's state was not read, 2 that it was read
// twice. The number checks need up to 17 significant digits: 0.1 + 0.2 is 0.30000000000000004, and
// 2^53 + 2 is 9007199254740994, which a 14-digit format would round. NaN is tested by being
// unequal to itself.
const char* kCheckGraph =
    "local ok = true\n"
    "local function check (c, what) if not c then print ('MISMATCH ' .. what) ok = false end end\n"
    "check (H ~= G and H.self == H, 'cycle')\n"
    "check (H.s1 == H.s2 and H.s1 [3] == 3 and #H.s1 == 3, 'shared table')\n"
    "check (H [H.s1] == 'table key', 'table key')\n"
    "check (H.s1.inherited == 'yes' and getmetatable (H.s1).__index.inherited == 'yes', 'metatable')\n"
    "check (H.list [1] == H.a and H.list [3] == H.a and H.list [2] == H.b, 'shared objects')\n"
    "check (H.a ~= a and H.a:getClassName () == 'RudoSaveThing', 'new objects')\n"
    "local x, y = H.a:getLoc () check (x == 1.5 and y == -2, 'own state a')\n"
    "x, y = H.b:getLoc () check (x == 0.1 + 0.2 and y == 1e300, 'own state b')\n"
    "check (H.a:getPartner () == H.b and H.b:getPartner () == H.a, 'references between objects')\n"
    "check (H.a:getRestored () == 1 and H.b:getRestored () == 1, 'restored once')\n"
    "check (H.a.note == 'member field', 'member table')\n"
    "check (H.text == G.text, 'string bytes')\n"
    "check (H [\"x' ] = y\"] == 'key' and H [''] == 'empty' and H ['end'] == 1, 'keys')\n"
    "check (H [2.5] == 'half' and H [true] == false, 'number and boolean keys')\n"
    "check (H.inf == 1/0 and H.ninf == -1/0 and H.nan ~= H.nan, 'non-finite numbers')\n"
    "check (H.big == 2^53 + 2 and H.tiny == 5e-324, 'every digit')\n"
    "return ok\n";

}  // namespace

TEST_F(SerialTest, AGraphRoundTripsThroughTheCheckedLoader) {
    ASSERT_EQ(Run(kBuildGraph), 0);
    // The same graph is saved once with base64 on and once with it off. H is assigned anew in each
    // pass, so the check sees the copy from that pass.
    for (const char* base64 : {"true", "false"}) {
        // Only s is local: script and H must outlive this chunk, since the check and the failure
        // message read them from later chunks.
        std::string code = std::string("local s = RUDOSerializer.new () s:setBase64Enabled (") + base64 +
                           ") script = s:serializeToString (G) H = RUDODeserializer.deserializeFromString (script)";
        ASSERT_EQ(Run(code.c_str()), 0);
        EXPECT_TRUE(Bool(kCheckGraph)) << String("return script");
    }
}

TEST_F(SerialTest, TheSameSaveRunAsAPlainScript) {
    ASSERT_EQ(Run(kBuildGraph), 0);
    // loadstring compiles the text without the deserializer's checks, so this covers the save as
    // ordinary Lua. Called with no argument, the chunk falls back to a deserializer it makes
    // itself, through the "... or RUDODeserializer.new ()" in its opening lines.
    ASSERT_EQ(Run("script = RUDOSerializer.serializeToString (G) H = loadstring (script) ()"), 0);
    EXPECT_TRUE(Bool(kCheckGraph));
    // With a deserializer of the caller's as the chunk's argument.
    ASSERT_EQ(Run("local d = RUDODeserializer.new () H = loadstring (script) (d)"), 0);
    EXPECT_TRUE(Bool(kCheckGraph));
}

TEST_F(SerialTest, SavesToAFileAndLoadsItBack) {
    ASSERT_EQ(Run(kBuildGraph), 0);
    std::string path = dir.file("saves/game.sav");
    std::string code =
        "RUDOSerializer.serializeToFile ('" + path + "', G) H = RUDODeserializer.deserializeFromFile ('" + path + "')";
    ASSERT_EQ(Run(code.c_str()), 0);
    EXPECT_TRUE(Bool(kCheckGraph));
    // The load is expected to log, so it is captured, and the message is checked as well as the
    // result. Comparing with nil inside the expression holds whether the function returns nil or
    // no value at all.
    BeginCapture();
    EXPECT_TRUE(Bool("return RUDODeserializer.deserializeFromFile ('no/such.sav') == nil"));
    EXPECT_NE(EndCapture().find("File not found"), std::string::npos);
}

TEST_F(SerialTest, ASingletonGetsItsStateBack) {
    // The level is 7 when the save is written and is set to 0 before each of the two loads.
    // Without those resets the 7 left in the live singleton would satisfy the check even if the
    // load restored nothing.
    RudoSaveMgr::Get()->level = 7;
    RUDOLuaState state(L);
    state.Push(static_cast<RUDOLuaObject*>(RudoSaveMgr::Get()));
    // lua_setfield pops the pushed object, which leaves the stack as it was and makes the
    // singleton reachable from the script as mgr.
    lua_setfield(L, LUA_GLOBALSINDEX, "mgr");
    ASSERT_EQ(Run("script = RUDOSerializer.serializeToString ({ m = mgr })"), 0);
    RudoSaveMgr::Get()->level = 0;
    ASSERT_EQ(Run("H = RUDODeserializer.deserializeFromString (script)"), 0);
    EXPECT_EQ(RudoSaveMgr::Get()->level, 7);
    RudoSaveMgr::Get()->level = 0;
    ASSERT_EQ(Run("H = loadstring (script) ()"), 0);
    EXPECT_EQ(RudoSaveMgr::Get()->level, 7) << "the plain script reaches it through its global too";
}

TEST_F(SerialTest, DeserializerOperations) {
    ASSERT_EQ(Run("d = RUDODeserializer.new () o = RudoSaveThing.new ()"), 0);
    BeginCapture();
    EXPECT_TRUE(Bool("return d:registerObjectID (nil, 5) == nil"));
    EndCapture();
    // Returning the registered object is what lets a save nest the calls, registerObjectID (
    // createObject ( ... ), id ), and store the result straight into its objects table.
    EXPECT_TRUE(Bool("return d:registerObjectID (o, 5) == o"));
    RUDODeserializer* d = nullptr;
    {
        // The pointer is read while d is on the stack and used after the pop. The global d still
        // refers to the deserializer, so it is not collected in between.
        lua_getfield(L, LUA_GLOBALSINDEX, "d");
        d = RUDOLuaState(L).GetLuaObject<RUDODeserializer>(-1, false);
        lua_pop(L, 1);
    }
    ASSERT_NE(d, nullptr);
    lua_getfield(L, LUA_GLOBALSINDEX, "o");
    EXPECT_EQ(d->GetObjectByID(5), RUDOLuaState(L).GetUserDataObject(-1));
    lua_pop(L, 1);
    // An id that was not registered gives null. RudoSaveThing::SerializeIn relies on this to turn
    // an unknown partner id into no partner.
    EXPECT_EQ(d->GetObjectByID(6), nullptr);

    // select ('#', ...) counts returned values, so 0 means createObject returned nothing at all,
    // which a comparison with nil could not tell from a returned nil.
    EXPECT_EQ(Number("return select ('#', d:createObject ('NoSuchClass'))"), 0);
    EXPECT_EQ(Number("return select ('#', d:createObject ('string'))"), 0) << "a global without 'new'";
    EXPECT_TRUE(Bool("return d:createObject ('RudoSaveThing'):getClassName () == 'RudoSaveThing'"));
    // A value that is not a string comes back unchanged: the number 5 stays 5.
    EXPECT_EQ(Number("return RUDODeserializer.base64Decode (5)"), 5);
    EXPECT_EQ(String("return RUDODeserializer.base64Decode ('aGk=')"), "hi");
    // The first half would also hold if nothing were returned; the count of 1 shows that a real
    // nil comes back.
    EXPECT_TRUE(
        Bool("return RUDODeserializer.base64Decode () == nil and select ('#', RUDODeserializer.base64Decode ()) == 1"));

    // A nil member table keeps the member table; the init table still runs.
    ASSERT_EQ(Run("o.keep = 1 d:initObject (o, 'RudoSaveThing', nil, nil, { ['mLoc.mX'] = 3 })"), 0);
    EXPECT_TRUE(Bool("local x = o:getLoc () return x == 3 and o.keep == 1 and o:getRestored () == 1"));
    // The short form: (object, member table, init table).
    ASSERT_EQ(Run("d:initObject (o, { fresh = true }, { ['mLoc.mX'] = 4 })"), 0);
    EXPECT_TRUE(Bool("local x = o:getLoc () return x == 4 and o.fresh == true and o.keep == nil"));
    // Another shape does nothing.
    ASSERT_EQ(Run("d:initObject (o, 'RudoSaveThing', nil, nil, 5)"), 0);
    EXPECT_EQ(Number("return o:getRestored ()"), 2);
}

TEST_F(SerialTest, ObjectsReferringToEachOtherResolveWhateverTheOrder) {
    // With b listed before a, one partner id points forward in the save and the other back. Both
    // resolve because every object is created and registered before any object's init table is
    // read; creating and initialising them one by one would lose the forward reference.
    ASSERT_EQ(Run("a = RudoSaveThing.new () b = RudoSaveThing.new () a:setPartner (b) b:setPartner (a)\n"
                  "H = RUDODeserializer.deserializeFromString (RUDOSerializer.serializeToString ({ b, a }))"),
              0);
    EXPECT_TRUE(Bool("return H [1]:getPartner () == H [2] and H [2]:getPartner () == H [1]"));
}

TEST_F(SerialTest, AMissingClassLeavesANilAndTheRestLoads) {
    // Doomed is cleared after the save is written, so the text names a class that no longer exists
    // when it is loaded. The load still succeeds as a whole, and only the entry that held the
    // object reads as nil.
    ASSERT_EQ(Run("RudoSaveThing.extend ('Doomed') G = { d = Doomed.new (), keep = 'yes' }\n"
                  "script = RUDOSerializer.serializeToString (G) Doomed = nil"),
              0);
    BeginCapture();
    ASSERT_EQ(Run("H = RUDODeserializer.deserializeFromString (script)"), 0);
    EndCapture();
    EXPECT_TRUE(Bool("return H.keep == 'yes' and H.d == nil"));
}

// Hostile saves: each must be refused before anything runs. The sentinel
// global must stay unset and no file may appear.
TEST_F(SerialTest, HostileSavesLoadNothingAndRunNothing) {
    // The file that the os.execute cases would create; its absence shows that the command did not
    // run.
    std::string marker = dir.file("PWNED");
    ASSERT_EQ(Run("valid = RUDOSerializer.serializeToString ({ v = 1, o = RudoSaveThing.new () })"), 0);
    std::string valid = String("return valid");
    // Edits one place in a genuine save, so a refusal can be put down to that edit. The searched
    // text must match the writer's spacing and ids exactly: here 0x01 is the root table and 0x02
    // the object. If the writer's format changes, the lookup reports the text it could not find
    // instead of quietly testing an unedited save.
    auto replaceFirst = [&](const std::string& from, const std::string& to) {
        std::string s = valid;
        size_t p = s.find(from);
        EXPECT_NE(p, std::string::npos) << from;
        return p == std::string::npos ? s : s.replace(p, from.size(), to);
    };
    std::string touch = "os.execute ('touch " + marker + "')";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"code after the header", "--RUDO\n" + touch + "\nreturn {}\n"},
        {"no header", "pwned = true\nreturn {}\n"},
        {"a binary chunk", "\x1bLJ\x02\x00pwned"},
        {"os.execute in a value", replaceFirst("\ttable.v = 1", "\ttable.v = " + touch)},
        {"a global read", replaceFirst("\ttable.v = 1", "\ttable.v = _G")},
        {"a call on a made object",
         replaceFirst("\ttable.v = 1", "\ttable.v = deserializer:createObject ('RudoSaveThing'):getLoc ()")},
        {"a statement of its own", replaceFirst("init ( objects )", "pwned = true init ( objects )")},
        {"a second return", replaceFirst("--Returning Root", "return pwned\n--Returning Root")},
        {"a long comment", replaceFirst("--Declaring Objects", "--[[ hidden ]]")},
        {"a function in the objects table", replaceFirst("[ 0x01 ] = {},", "[ 0x01 ] = function () pwned = true end,")},
        {"a double-quoted string", replaceFirst("\ttable.v = 1", "\ttable.v = \"x\"")},
        {"an unknown escape", replaceFirst("\ttable.v = 1", "\ttable.v = '\\x41'")},
        {"a method on the deserializer", replaceFirst("\ttable.v = 1", "deserializer:deserializeFromString ('x')")},
        // Shapes made of the writer's statements that the writer never writes.
        {"field stores into an object", replaceFirst("\ttable.v = 1", "\ttable = objects [ 0x02 ]\n\ttable.v = 1")},
        {"an object as a metatable", replaceFirst("\ttable.v = 1", "\tsetmetatable ( table, objects [ 0x02 ])")},
        {"an undeclared table", replaceFirst("\ttable.v = 1", "\ttable = objects [ 0x09 ]\n\ttable.v = 1")},
        {"an id declared twice", replaceFirst("[ 0x01 ] = {},", "[ 0x01 ] = {},\n\t[ 0x01 ] = {},")},
        {"a table initialised as an object",
         replaceFirst("deserializer:initObject ( objects [ 0x02 ]", "deserializer:initObject ( objects [ 0x01 ]")},
    };
    // Each case must pass four checks: the load gives nil, the log carries the refusal, the
    // sentinel global is unset and the marker file does not exist. A nil alone would not do, since
    // a chunk could run its payload first and return nil afterwards.
    for (const Case& c : cases) {
        lua_pushlstring(L, c.text.data(), c.text.size());
        lua_setfield(L, LUA_GLOBALSINDEX, "hostile");
        BeginCapture();
        EXPECT_TRUE(Bool("return RUDODeserializer.deserializeFromString (hostile) == nil")) << c.what;
        std::string log = EndCapture();
        EXPECT_NE(log.find("ERROR: RUDODeserializer refused"), std::string::npos) << c.what << "\n" << log;
        EXPECT_TRUE(Bool("return pwned == nil")) << c.what;
        EXPECT_NE(access(marker.c_str(), F_OK), 0) << c.what;
    }
    // The restored objects of the valid save are made only when it is accepted.
    EXPECT_TRUE(Bool("return RUDODeserializer.deserializeFromString (valid).v == 1"));
}

// A save names the classes of its objects, and the loader calls their
// "new": only an engine class or a class a script extended from one is
// made (or, when the caller lists classes, only those). A global with a
// "new" of its own, or a copy of a class table, is never called.
TEST_F(SerialTest, ASaveMakesOnlyEngineClassesOrTheOnesListed) {
    // Lure.new counts its calls in made and returns a real RudoSaveThing, so a load that wrongly
    // called it would yield a usable object and a count above 0. Copy has the same entries as the
    // class table apart from new, which is Lure's, so a loader that judged a class by the contents
    // of its table would be caught by the same counter.
    ASSERT_EQ(Run("made = 0\n"
                  "Lure = { new = function () made = made + 1 return RudoSaveThing.new () end }\n"
                  "Copy = {} for k, v in pairs (RudoSaveThing) do Copy [k] = v end\n"
                  "Copy.new = Lure.new\n"
                  "RudoSaveThing.extend ('Derived')\n"
                  "valid = RUDOSerializer.serializeToString ({ o = RudoSaveThing.new (), d = Derived.new () })"),
              0);
    std::string valid = String("return valid");
    // Puts the given name into both createObject calls, so one save asks for that class twice.
    // This is why the case that lists Lure expects made to be 2.
    auto renamed = [&](const std::string& to) {
        std::string s = valid;
        for (const char* from : {"createObject ( 'RudoSaveThing' )", "createObject ( 'Derived' )"}) {
            size_t p = s.find(from);
            EXPECT_NE(p, std::string::npos) << from << "\n" << valid;
            // Only the name inside the call is changed; the ids and the rest of the text stay as
            // the writer left them, so the save still passes the check of its form and the class
            // name alone decides.
            if (p != std::string::npos) s.replace(p, std::strlen(from), "createObject ( '" + to + "' )");
        }
        return s;
    };
    struct Case {
        const char* what;
        std::string save;
        const char* classes;  // the list given, as Lua; null for none
        const char* expect;   // what the load must give
        int made;             // calls of Lure's "new" it may make
        const char* refused;  // the name reported, if any
    } cases[] = {
        {"engine class and extension", valid, nullptr,
         "H.o:getClassName () == 'RudoSaveThing' and H.d:getClassName () == 'Derived'", 0, nullptr},
        {"a global with a new", renamed("Lure"), nullptr, "H ~= nil and H.o == nil and H.d == nil", 0, "Lure"},
        {"a copy of a class table", renamed("Copy"), nullptr, "H ~= nil and H.o == nil and H.d == nil", 0, "Copy"},
        {"a module", renamed("string"), nullptr, "H ~= nil and H.o == nil", 0, "string"},
        {"listed by the caller", renamed("Lure"), "{ 'Lure' }", "H.o ~= nil and H.d ~= nil", 2, nullptr},
        {"not among those listed", valid, "{ 'RudoSaveThing' }", "H.o ~= nil and H.d == nil", 0, "Derived"},
    };
    // Unlike a save whose form is wrong, one with a refused class still loads: H is a table and
    // the refused entries are nil. A list given by the caller is matched by name, so {
    // 'RudoSaveThing' } turns down Derived although it extends that class.
    for (const Case& c : cases) {
        lua_pushlstring(L, c.save.data(), c.save.size());
        lua_setglobal(L, "save");
        // made is reset in the same chunk as the load, so the count belongs to this case alone.
        // With a list the call becomes, for example, deserializeFromString (save, { 'Lure' }).
        std::string load = std::string("made = 0 H = RUDODeserializer.deserializeFromString (save") +
                           (c.classes ? std::string(", ") + c.classes : "") + ")";
        BeginCapture();
        ASSERT_EQ(Run(load.c_str()), 0) << c.what;
        std::string log = EndCapture();
        EXPECT_TRUE(Bool((std::string("return ") + c.expect).c_str())) << c.what << "\n" << log;
        EXPECT_EQ(Number("return made"), c.made) << c.what;
        // A null refused means that no report is expected for the case, and the log is then not
        // looked at.
        if (c.refused) {
            std::string report = std::string("ERROR: RUDODeserializer refused to make a '") + c.refused + "'";
            EXPECT_NE(log.find(report), std::string::npos) << c.what << "\n" << log;
        }
    }
    // A save of many such entries makes none of them, and says so once.
    std::string many =
        "--RUDO\nlocal deserializer = ... or RUDODeserializer.new ()\n"
        "local base64 = RUDODeserializer.base64Decode\nlocal function init ( objects )\nend\n"
        "local objects = {\n";
    // Ids run from 0x01 to 0x4E20, which is 20000; %02X sets a minimum width, so larger ids simply
    // take more digits. The longest line is below 100 characters and fits the buffer.
    for (int i = 1; i <= 20000; ++i) {
        char line[128];
        snprintf(line, sizeof line,
                 "\t[ 0x%02X ] = deserializer:registerObjectID ( deserializer:createObject ( 'Lure' ), 0x%02X ),\n", i,
                 i);
        many += line;
    }
    many += "}\ninit ( objects )\nreturn nil\n";
    lua_pushlstring(L, many.data(), many.size());
    lua_setglobal(L, "save");
    BeginCapture();
    ASSERT_EQ(Run("made = 0 RUDODeserializer.deserializeFromString (save)"), 0);
    std::string log = EndCapture();
    EXPECT_EQ(Number("return made"), 0);
    size_t reports = 0;
    // Counts the reports by searching on from one character past the last match. Twenty thousand
    // refused entries must give a single report, or a save could flood the log.
    for (size_t p = log.find("refused to make"); p != std::string::npos; p = log.find("refused to make", p + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << log.substr(0, 400);
}

TEST_F(SerialTest, AKeyThatClosesItsStringStaysAKey) {
    std::string marker = dir.file("PWNED");
    // Written without escaping, this key would close its own string and turn one assignment into
    // two, table [ 'x' ] = os.execute(...) followed by table [ 'y' ] = 1, which is valid Lua.
    std::string key = "x' ] = os.execute('touch " + marker + "') table [ 'y";
    lua_pushlstring(L, key.data(), key.size());
    lua_setfield(L, LUA_GLOBALSINDEX, "key");
    // The text is loaded both ways on purpose: the plain loadstring run has no checks in front of
    // it, so there the writer's quoting alone keeps the key a string.
    ASSERT_EQ(Run("script = RUDOSerializer.serializeToString ({ [key] = 1 })\n"
                  "H = RUDODeserializer.deserializeFromString (script)\n"
                  "P = loadstring (script) ()"),
              0);
    EXPECT_TRUE(Bool("return H [key] == 1 and P [key] == 1"));
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
}

TEST_F(SerialTest, AClassNameFromAScriptIsQuotedToo) {
    std::string marker = dir.file("PWNED");
    // The name closes the string and the call, adds a command and comments out the rest of the
    // line; the second line repeats the command in case the first one is cut short.
    std::string name = "X' ) os.execute('touch " + marker + "') --\nos.execute('touch " + marker + "')";
    lua_pushlstring(L, name.data(), name.size());
    lua_setfield(L, LUA_GLOBALSINDEX, "evil");
    // Replacing getClassName in the interface table makes the object report the hostile text as
    // its class, so the text reaches the writer as a class name.
    ASSERT_EQ(Run("RudoSaveThing.extend ('Evil') Evil.getInterfaceTable ().getClassName = function () return evil end\n"
                  "script = RUDOSerializer.serializeToString ({ o = Evil.new () })\n"
                  "H = RUDODeserializer.deserializeFromString (script)\n"
                  "P = loadstring (script) ()"),
              0);
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << String("return script");
    // Only the outer table is expected back. The entry o is not checked, as no class goes by that
    // name.
    EXPECT_TRUE(Bool("return H ~= nil and P ~= nil"));
}

TEST_F(SerialTest, ALongChainOfTablesIsWalkedWithoutDeepRecursion) {
    // 100k nested tables: more than the script language's own stack or a
    // recursive walk on the C stack would take.
    ASSERT_EQ(Run("local head = { depth = 0 } local t = head\n"
                  "for i = 1, 100000 do local n = { depth = i } t.next = n t = n end\n"
                  "t.next = head\n"
                  "script = RUDOSerializer.serializeToString (head)\n"
                  "H = RUDODeserializer.deserializeFromString (script)"),
              0);
    // Depths 0 to 100000 make 100001 tables, so the walk returns to H after exactly 100001 steps.
    // The limit of 200000 ends the loop if the cycle was closed at some other table.
    EXPECT_TRUE(
        Bool("local t, n = H, 0 repeat t = t.next n = n + 1 until t == H or n > 200000 "
             "return n == 100001 and H.next.next.depth == 2"));
    // Ids follow the walk: the head, then each next in turn.
    std::string script = String("return script");
    // Cuts out the block for id 0x02, which runs up to the next blank line. It should be the table
    // of depth 1, whose next is id 0x03.
    size_t second = script.find("\ttable = objects [ 0x02 ]\n");
    ASSERT_NE(second, std::string::npos);
    std::string pairs = script.substr(second, script.find("\n\n", second) - second);
    // The cut drops the final newline, so one is added back: the search needs it to tell depth = 1
    // from, say, depth = 10, even if this is the block's last line.
    EXPECT_NE((pairs + "\n").find("\ttable.depth = 1\n"), std::string::npos) << pairs;
    EXPECT_NE(pairs.find("\ttable.next = objects [ 0x03 ]"), std::string::npos) << pairs;
}

// Chains of 20000 objects: each reached from the one before through its
// own SerializeOut (a partner saved as an id) or through its member table.
// Any length saves whole, without recursion: every object declared once,
// every id it refers to declared, and the chain loads back to its end.
TEST_F(SerialTest, ALongChainOfObjectsSavesWhole) {
    const char* chains[] = {
        "local head = RudoSaveThing.new () local o = head\n"
        "for i = 1, 20000 do local n = RudoSaveThing.new () n:setLoc (i, 0) o.next = n o = n end\n"
        "G = { head = head }",
        "local head = RudoSaveThing.new () local o = head\n"
        "for i = 1, 20000 do local n = RudoSaveThing.new () n:setLoc (i, 0) o:setPartner (n) o = n end\n"
        "G = { head = head }",
    };
    const char* follow[] = {"return o.next", "return o:getPartner ()"};
    // The first chain links through the member field next and the second through setPartner, so
    // the two reach the writer by different routes. Object i has x = i, which lets the far end be
    // recognised by its location.
    for (int c = 0; c < 2; ++c) {
        BeginCapture();
        ASSERT_EQ(Run(chains[c]), 0);
        ASSERT_EQ(Run("script = RUDOSerializer.serializeToString (G)"), 0);
        std::string log = EndCapture();
        std::string script = String("return script");
        size_t declared = 0;
        for (size_t p = script.find("createObject"); p != std::string::npos; p = script.find("createObject", p + 1))
            ++declared;
        // The head and the 20000 objects after it give 20001 declarations. Fewer would mean that
        // the chain was cut, more that an object was declared twice.
        EXPECT_EQ(declared, 20001u) << "chain " << c << "\n" << log;
        // Follows the links from H.head until there is none, which takes 20000 steps. The last
        // object must have x = 20000 and have been restored once; the comparison uses only the
        // first value of getLoc.
        std::string walk = std::string(
                               "H = RUDODeserializer.deserializeFromString (script)\n"
                               "local function step (o) ") +
                           follow[c] +
                           " end\n"
                           "local o, n = H.head, 0\n"
                           "while step (o) do o = step (o) n = n + 1 end\n"
                           "return n == 20000 and o:getLoc () == 20000 and o:getRestored () == 1";
        EXPECT_TRUE(Bool(walk.c_str())) << "chain " << c;
    }
}

TEST_F(SerialTest, TheObjectBaseRowsReachTheClassOwnSerialisation) {
    // Calls both methods straight from Lua, with no save text involved. The object has no partner,
    // so only the two coordinates are written, and the table given to serializeIn names no partner
    // either.
    ASSERT_EQ(Run("o = RudoSaveThing.new () o:setLoc (3, 4)\n"
                  "out = o:serializeOut ({})\n"
                  "o2 = RudoSaveThing.new () back = o2:serializeIn ({ ['mLoc.mX'] = 7, ['mLoc.mY'] = 8 })"),
              0);
    EXPECT_TRUE(Bool("return out ['mLoc.mX'] == 3 and out ['mLoc.mY'] == 4"));
    EXPECT_TRUE(Bool("local x, y = o2:getLoc () return x == 7 and y == 8 and o2:getRestored () == 1"));
}

TEST_F(SerialTest, AReusedDeserializerNeverHandsOutADeadObject) {
    // The walk gives the list id 1, a id 2 and its partner b id 3, the id used below. Clearing
    // first drops the script's hold on the loaded copies. Two collections are run because Lua
    // frees an object with a finalizer in a later cycle than the one that finalizes it.
    ASSERT_EQ(Run("d = RUDODeserializer.new ()\n"
                  "local a = RudoSaveThing.new () local b = RudoSaveThing.new () a:setPartner (b)\n"
                  "first = d:deserializeFromString (RUDOSerializer.serializeToString ({ a }))\n"
                  "first = nil collectgarbage () collectgarbage ()"),
              0);
    // A second save whose object names, as its partner, an id of the first
    // load: that object is gone, so the partner reads as none.
    ASSERT_EQ(Run("local o = RudoSaveThing.new ()\n"
                  "d:registerObjectID (o, 10)\n"
                  "d:initObject (o, 'RudoSaveThing', nil, nil, { mPartner = 3 })\n"
                  "gone = o:getPartner ()\n"
                  "d:initObject (o, 'RudoSaveThing', nil, nil, { mPartner = 10 })\n"
                  "itself = o:getPartner () == o"),
              0);
    // The second half is the control: id 10 belongs to a live object and must resolve, so a lookup
    // that answered null for everything would not pass.
    EXPECT_TRUE(Bool("return gone == nil and itself"));
}

TEST_F(SerialTest, AStreamCarriesASaveBothWays) {
    ASSERT_EQ(Run("G = { n = 5, o = RudoSaveThing.new () } G.o:setLoc (9, 1)"), 0);
    JBMemStream stream;
    {
        // The serializer lives in its own block and is gone before the load starts, so the stream
        // alone carries the graph across.
        RUDOSerializer serializer;
        lua_getfield(L, LUA_GLOBALSINDEX, "G");
        RUDOLuaState state(L);
        // RegisterValue returns the id given to G, and that id has to be set as the root before
        // WriteScript so that the save knows which value to return.
        serializer.SetRootID(serializer.RegisterValue(state, -1, true));
        lua_pop(L, 1);
        serializer.WriteScript(stream);
    }
    // Writing leaves the cursor at the end of the data; without going back to 0 the load would
    // find nothing to read.
    stream.SetCursor(0);
    RUDODeserializer deserializer;
    RUDOLuaState state(L);
    // A successful load leaves the root value on the stack, and the lua_setfield below pops it
    // into H.
    ASSERT_TRUE(deserializer.LoadStream(state, stream, "stream"));
    lua_setfield(L, LUA_GLOBALSINDEX, "H");
    EXPECT_TRUE(Bool("local x = H.o:getLoc () return H.n == 5 and x == 9 and H.o ~= G.o"));
}

// Damaged saves (bytes changed, dropped or cut off) either load or are
// refused; none may crash the reader or leave the stack changed.
TEST_F(SerialTest, DamagedSavesNeverCrashTheReader) {
    ASSERT_EQ(Run(kBuildGraph), 0);
    ASSERT_EQ(Run("script = RUDOSerializer.serializeToString (G)"), 0);
    std::string valid = String("return script");
    // Mostly characters that carry meaning in a save, such as brackets, quotes, separators and
    // digits, so an edit is more likely to get deep into the reader than a random byte would be.
    const char alphabet[] = "[](){}=,.:/-'\\ \n\t0x9aZ_ontable";
    // A fixed seed gives the same sequence of damage on each run, so a failing round can be
    // repeated.
    uint32_t seed = 12345;
    auto next = [&]() {
        seed = seed * 1103515245u + 12345u;
        // The low bits of this kind of generator repeat after a short period, so the lowest 8 are
        // dropped and the upper 24 kept. Using the low bits directly would make the % 3 and % 4
        // choices far less varied.
        return (seed >> 8) & 0xffffff;
    };
    JBLog::Current()->SetLevel(LOG_NONE);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = valid;
        int edits = 1 + static_cast<int>(next() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = next() % text.size();
            switch (next() % 3) {
                // The - 1 leaves out the string's terminating zero.
                case 0: text[at] = alphabet[next() % (sizeof alphabet - 1)]; break;
                case 1: text.erase(at, 1 + next() % 8); break;
                // Cuts the text at the chosen place; at 0 nothing is left.
                default: text.resize(at); break;
            }
            // The next edit takes next() % text.size(), which would divide by zero on an empty
            // text.
            if (text.empty()) text = "--RUDO\n";
        }
        int top = lua_gettop(L);
        // A new deserializer for each round keeps ids registered by one damaged save from reaching
        // the next.
        RUDODeserializer deserializer;
        RUDOLuaState state(L);
        if (deserializer.LoadScript(state, text.data(), text.size(), "damaged")) ++loaded;
        // The count holds for refused saves too: the caller finds one value above the old top
        // whatever LoadScript returned.
        ASSERT_EQ(lua_gettop(L), top + 1) << "exactly one value pushed";
        lua_settop(L, top);
    }
    JBLog::Current()->SetLevel(LOG_DEBUG);
    // Both bounds matter: 3000 loads would mean that damage goes unnoticed, and none would mean
    // that the rounds test nothing but refusal.
    EXPECT_LT(loaded, 3000) << "damage is noticed";
    EXPECT_GT(loaded, 0) << "some damage (in a string, a number) still reads";
}
