// The rows' documentation as the reference reads it from face files: which
// `///` block belongs to which row, and what counts as complete.
#include <gtest/gtest.h>

#include "rudo-host/YUTApiDocs.h"

namespace {

// Input for the first test, with a row for each way a block can stand to it: signature and
// description, description only, no block, and a block cut off by a blank line. It is a raw
// string, so the \t in EVENT_GONE reaches the reader as a backslash and a t, not as a TAB. Both
// faces have a setLoc, so a search by name alone could give the wrong block.
const char kApiDocsFace[] = R"(#include "x.h"
// An ordinary comment documents nothing.
RUDO_LUA_FACE(Thing) {
    face.Constants({
        /// The thing is done.
        {"EVENT_DONE", 1},
        {"PLAIN", 2},
        /// A name written with an escape, as the program holds it.
        {"EVENT_GONE\t", 3},
    });
    face.Methods({
        /// (x: number [world units], y: number = 0) -> nothing
        /// Moves the thing.
        ///
        /// Twice as far in the second line.
        {"setLoc", "UNN", [](Thing& self, RUDOLuaCall& call) { self.Move(call); }},
        /// Only a description, no signature.
        {"half", "U", [](Thing& self, RUDOLuaCall& call) {}},
        /// (n: number) -> nothing
        /// A block with a line between it and its row belongs to none.

        {"detached", "UN", [](Thing& self, RUDOLuaCall& call) {}},
        {
            "spread", "U", [](Thing&, RUDOLuaCall&) {}},
    });
}

RUDO_LUA_FACE(Other) {
    face.Methods({
        /// () -> x, y: number
        /// The other face's row of the same name.
        {"setLoc", "U", [](Other& self, RUDOLuaCall& call) {}},
    });
}
)";

// Reads one text with two faces, then looks rows up by face and name. The table also pins the two
// measures of completeness: a description alone is enough for a value, while a row needs its
// signature too, so EVENT_DONE and half are complete as values only.
TEST(ApiDocs, BlocksBelongToTheRowBelowInTheirFace) {
    YUTApiDocs docs;
    docs.ReadText("src/area/ThingLua.cpp", kApiDocsFace);
    EXPECT_EQ(docs.FileOf("Thing"), "src/area/ThingLua.cpp");
    EXPECT_EQ(docs.FileOf("Other"), "src/area/ThingLua.cpp");
    // An unknown face gives an empty string rather than an error.
    EXPECT_EQ(docs.FileOf("Nobody"), "");

    struct Case {
        const char* face;
        const char* name;
        bool found;
        bool rowComplete;
        bool valueComplete;
        size_t lines;
    };
    // The last column counts the lines kept: setLoc of Thing has four `///` lines, one of them
    // empty, which leaves 3. Other has no half, so asking for it must not fall back to the row in
    // Thing.
    const Case cases[] = {
        {"Thing", "EVENT_DONE", true, false, true, 1},
        {"Thing", "PLAIN", false, false, false, 0},
        {"Thing", "setLoc", true, true, true, 3},  // the empty `///` line dropped
        {"Thing", "half", true, false, true, 1},
        {"Thing", "detached", false, false, false, 0},
        {"Thing", "spread", false, false, false, 0},
        {"Other", "setLoc", true, true, true, 2},
        {"Other", "half", false, false, false, 0},
        {"Thing", "EVENT_GONE\t", true, false, true, 1},  // the escape read: a TAB
        {"Thing", "EVENT_GONE\\t", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + "." + c.name);
        const YUTRowDoc* doc = docs.Find(c.face, c.name);
        // Ends the test on a mismatch, so the checks below never go through a null pointer; rows
        // expected to be missing leave at the next line.
        ASSERT_EQ(doc != nullptr, c.found);
        if (!doc) continue;
        EXPECT_EQ(doc->lines.size(), c.lines);
        EXPECT_EQ(doc->IsRowComplete(), c.rowComplete);
        EXPECT_EQ(doc->IsValueComplete(), c.valueComplete);
    }
    EXPECT_EQ(docs.Find("Thing", "setLoc")->lines[0], "(x: number [world units], y: number = 0) -> nothing");
    EXPECT_EQ(docs.Find("Other", "setLoc")->lines[1], "The other face's row of the same name.");
}

// A face split over files: a function in another file adds rows to it. Its
// declaration beside the face claims nothing, and the face's file stays the
// one that defines the face.
TEST(ApiDocs, RowsAddedFromAnotherFileBelongToTheirFace) {
    // The first text declares the helper and then has a documented row before any face, which must
    // be filed nowhere. In the second text the same heading has a body, and the face named in its
    // parameter type, Thing, receives the rows.
    YUTApiDocs docs;
    docs.ReadText("src/area/ThingLua.cpp", R"(
void ThingExtraFace(RUDOLuaFaceOf<Thing>& face);
/// () -> nothing
/// Not a row: no face is open yet.
{"stray", "U", nullptr},
RUDO_LUA_FACE(Thing) {
    ThingExtraFace(face);
    face.Methods({{"own", "U", nullptr}});
}
)");
    docs.ReadText("src/area/ThingExtraLua.cpp", R"(
void ThingExtraFace(RUDOLuaFaceOf<Thing>& face) {
    face.Methods({
        /// (n: number) -> nothing
        /// Added from the other file.
        {"extra", "UN", [](Thing& self, RUDOLuaCall& call) {}},
    });
}
)");
    // The second text added rows to Thing but must not take over as its file, although it was read
    // later.
    EXPECT_EQ(docs.FileOf("Thing"), "src/area/ThingLua.cpp");
    EXPECT_EQ(docs.Find("Thing", "stray"), nullptr);
    const YUTRowDoc* extra = docs.Find("Thing", "extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(extra->IsRowComplete());
    EXPECT_EQ(extra->lines[1], "Added from the other file.");
}

// The arrow alone is not enough: "Moves it (slowly) -> there" has parentheses and an arrow, but
// does not begin with the argument list, so it counts as description.
TEST(ApiDocs, SignaturesNeedTheirArrow) {
    const struct {
        const char* line;
        bool signature;
    } cases[] = {
        {"() -> nothing", true},
        {"(x: number, y: number) -> x, y: number", true},
        {"(x: number)", false},
        {"Moves it (slowly) -> there", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(YUTRowDoc::IsSignature(c.line), c.signature) << c.line;
}

// Rows a helper adds to whatever face it is handed: documented once where the
// helper defines them, found through every face that calls the helper, after
// the face's own blocks.
const char kApiDocsHelper[] = R"(// The shared rows.
template <class J>
void SpringRows(RUDOLuaFaceOf<J>& face) {
    face.Methods({
        /// () -> hertz: number
        /// The spring's frequency.
        {"getFrequency", "U", [](J& self, RUDOLuaCall& call) {}},
        /// () -> nothing
        /// The helper's own reading of a row the face documents too.
        {"reset", "U", [](J& self, RUDOLuaCall& call) {}},
    });
}
)";

// Four faces that differ in how they meet the helper: Weld calls it and documents reset itself,
// Rope is empty, Friction calls it on the line that opens the face, and World names it only in a
// comment. AddFactories is declared first, called inside World and defined last, and its parameter
// type already names World. SpringRows takes a template parameter instead, so only the calls tell
// which faces get its rows.
const char kApiDocsUser[] = R"(void AddFactories(RUDOLuaFaceOf<World>& face);
RUDO_LUA_FACE(Weld) {
    SpringRows(face);
    face.Methods({
        /// () -> nothing
        /// The weld's own reset.
        {"reset", "U", [](Weld& self, RUDOLuaCall& call) {}},
    });
}
RUDO_LUA_FACE(Rope) {}
RUDO_LUA_FACE(Friction) { SpringRows(face); }
RUDO_LUA_FACE(World) {
    // SpringRows(face) in a comment calls nothing.
    AddFactories(face);
}
void AddFactories(RUDOLuaFaceOf<World>& face) {
    face.Methods({
        /// (a: Body, b: Body) -> joint: Weld
        /// Welds two bodies.
        {"addWeld", "UUU", [](World& self, RUDOLuaCall& call) {}},
    });
}
)";

// The helper and the faces come from separate texts, so the calls must be matched across files.
// Weld finds getFrequency through the helper, but for reset its own block wins over the one the
// helper has for the same name.
TEST(ApiDocs, HelperRowsBelongToTheFacesThatCallTheHelper) {
    YUTApiDocs docs;
    docs.ReadText("src/area/JointFace.h", kApiDocsHelper);
    docs.ReadText("src/area/WeldLua.cpp", kApiDocsUser);
    const struct {
        const char* face;
        const char* name;
        const char* second;  // the description line found, or null for none
    } cases[] = {
        {"Weld", "getFrequency", "The spring's frequency."},
        {"Weld", "reset", "The weld's own reset."},
        {"Rope", "getFrequency", nullptr},                        // calls no helper
        {"Friction", "getFrequency", "The spring's frequency."},  // called on the face's own line
        {"World", "addWeld", "Welds two bodies."},
        {"World", "getFrequency", nullptr},  // the commented call counts for nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + "." + c.name);
        const YUTRowDoc* doc = docs.Find(c.face, c.name);
        ASSERT_EQ(doc != nullptr, c.second != nullptr);
        if (!doc) continue;
        EXPECT_TRUE(doc->IsRowComplete());
        // The signature of both reset blocks is the same, so only the description line shows which
        // one was found.
        EXPECT_EQ(doc->lines[1], c.second);
    }
    // A face keeps the file that defines it, even when some of its rows are documented in the
    // helper's file.
    EXPECT_EQ(docs.FileOf("Weld"), "src/area/WeldLua.cpp");
    EXPECT_EQ(docs.FileOf("SpringRows"), "") << "a helper is no face";
}

// A class function and a method of one name: each row gets the block of
// its own list, never the other's.
TEST(ApiDocs, AFunctionAndAMethodOfOneNameHaveABlockEach) {
    // encode has a block in both lists, while shared has one only among the methods. The
    // undocumented shared function stands first in the text, so a lookup that ignored the kind
    // would give it the method's block.
    YUTApiDocs docs;
    docs.ReadText("src/area/BufferLua.cpp", R"(
RUDO_LUA_FACE(Buffer) {
    face.Functions({
        /// (text: string) -> encoded: string
        /// Class function: answers the text encoded.
        {"encode", "", &EncodeFunction},
    });
    face.Functions({{"shared", "", nullptr}});
    face.Methods({
        /// (text: string = none) -> nothing
        /// Encodes the buffer in place.
        {"encode", "", &EncodeMethod},
        /// () -> nothing
        /// The method's own.
        {"shared", "U", nullptr},
    });
}
)");
    const struct {
        const char* name;
        YUTRowKind kind;
        const char* second;  // null: no block
    } cases[] = {
        {"encode", YUTRowKind::FUNCTION, "Class function: answers the text encoded."},
        {"encode", YUTRowKind::METHOD, "Encodes the buffer in place."},
        {"shared", YUTRowKind::METHOD, "The method's own."},
        {"shared", YUTRowKind::FUNCTION, nullptr},  // undocumented, not the method's text
    };
    for (const auto& c : cases) {
        // The kind is part of the trace because two cases share each name.
        SCOPED_TRACE(c.name + std::string(" ") + static_cast<char>(c.kind));
        const YUTRowDoc* doc = docs.Find("Buffer", c.name, c.kind);
        ASSERT_EQ(doc != nullptr, c.second != nullptr);
        if (doc) EXPECT_EQ(doc->lines[1], c.second);
    }
}

// Defaults are shown only where the letters let a call leave the argument
// out while the type check is on.
TEST(ApiDocs, DefaultsFollowTheLetters) {
    // firstLetter is the index of the letter that belongs to the first argument: 1 skips a leading
    // U, 0 starts at once. A default is dropped when a letter demands its argument. With "UNN"
    // from 1, x and y each take an N, so y loses "= 0"; with "UN" only x has a letter and y keeps
    // it. A `*` or `-` in y's place keeps the default as well, and null letters keep them all.
    const struct {
        const char* line;
        const char* letters;
        size_t firstLetter;
        const char* written;
    } cases[] = {
        {"(x: number, y: number = 0) -> nothing", "UNN", 1, "(x: number, y: number) -> nothing"},
        {"(x: number, y: number = 0) -> nothing", "UN", 1, "(x: number, y: number = 0) -> nothing"},
        {"(x: number, y: number = 0) -> nothing", "NN", 0, "(x: number, y: number) -> nothing"},
        {"(x: number, y: number = 0) -> nothing", "N*", 0, "(x: number, y: number = 0) -> nothing"},
        {"(x: number, y: number = 0) -> nothing", "N-", 0, "(x: number, y: number = 0) -> nothing"},
        {"(x: number, y: number = 0) -> nothing", nullptr, 0, "(x: number, y: number = 0) -> nothing"},
        {"(type: number = STATIC) -> body: RUDOBody", "UN", 1, "(type: number) -> body: RUDOBody"},
        {"(f: function(a, b) = none, n: number = 1) -> x, y: number", "UF", 1,
         "(f: function(a, b), n: number = 1) -> x, y: number"},
        {"() -> nothing", "U", 1, "() -> nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line + std::string(" ") + (c.letters ? c.letters : "(none)"));
        YUTSignature signature;
        ASSERT_TRUE(signature.Parse(c.line));
        EXPECT_EQ(signature.WrittenFor(c.letters, c.firstLetter), c.written);
    }
    // Looks at the parsed parts themselves. The comma inside function(a, b) must not split the
    // argument, so the count is 2 and not 3.
    YUTSignature signature;
    ASSERT_TRUE(signature.Parse("(f: function(a, b) = none, n: number = 1) -> x, y: number"));
    ASSERT_EQ(signature.arguments.size(), 2u);
    EXPECT_EQ(signature.arguments[0].defaultText, "none");
    EXPECT_EQ(signature.returns, "x, y: number");
    EXPECT_TRUE(signature.ReturnsSomething());
    // The same object is parsed again, so the returns of the earlier line must not linger:
    // ReturnsSomething turns from true to false.
    EXPECT_TRUE(signature.Parse("() -> nothing"));
    EXPECT_FALSE(signature.ReturnsSomething());
    EXPECT_FALSE(signature.Parse("Moves it (slowly) -> there"));
}

// A class's example is the block right above its face; entries a face's
// code copies into its tables by hand are documented where they are copied.
TEST(ApiDocs, ExamplesAndCopiedEntriesHaveTheirBlocks) {
    // The block above Co is its example, not the documentation of a row. The function at the end
    // copies entries by hand: create has a block above its lua_getfield, resume has none.
    YUTApiDocs docs;
    docs.ReadText("src/area/CoLua.cpp", R"(
/// local co = Co.new()
/// co:run(function() end)
RUDO_LUA_FACE(Co) {
    face.Methods({{"run", "UF", nullptr}});
}
RUDO_LUA_FACE(Plain) {}
void Co::FillInterfaceTable(RUDOLuaState& state) {
    /// (fn: function) -> thread: coroutine
    /// The script's own coroutine.create.
    lua_getfield(L, -1, "create");
    lua_setfield(L, table, "create");
    lua_getfield(L, -1, "resume");
}
)");
    const std::vector<std::string>* example = docs.ExampleOf("Co");
    ASSERT_NE(example, nullptr);
    // The example keeps its lines in order, without the comment marks.
    EXPECT_EQ(*example, (std::vector<std::string>{"local co = Co.new()", "co:run(function() end)"}));
    // Plain follows Co in the same text and must not inherit its example.
    EXPECT_EQ(docs.ExampleOf("Plain"), nullptr);
    // The copied entry belongs to the face opened last.
    const YUTRowDoc* create = docs.Find("Plain", "create");
    // The function is a member of Co, yet its entry is filed under Plain, since the order in the
    // text decides and not the class name.
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->lines[1], "The script's own coroutine.create.");
    // The block above create is used up by that entry and does not carry on to the next copied
    // one.
    EXPECT_EQ(docs.Find("Plain", "resume"), nullptr);
}

}  // namespace
