// The script API reference, from the class objects of the current context.
//
// Sections: gathering (classes, faces, live table entries); writing.
#include "rudo-host/YUTApiReference.h"

#include "rudo-host/YUTApiDocs.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "jb-core/JBContext.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaClass.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// ---------------------------------------------------------------------------
// Gathering

struct ApiRow {
    std::string name;
    std::string letters;
    const YUTRowDoc* doc = nullptr;
};

struct ApiValue {
    std::string name;
    std::string value;  // as written
    const YUTRowDoc* doc = nullptr;
};

struct ApiFace {
    std::string name;
    std::string file;  // the face file, relative to the source tree
    std::vector<ApiRow> methods, functions;
    std::vector<ApiValue> constants, events;
};

struct ApiClass {
    std::string name;
    std::string kind;
    const RUDOLuaFace* ownFace = nullptr;
    std::vector<const RUDOLuaFace*> faces;  // bases first, the own face last
    std::vector<std::string> extraClassFunctions, extraMethods;
};

// The generic entries every class table or interface table has.
const std::set<std::string>& GenericEntries() {
    static const std::set<std::string> names = {"getClassName", "getTypeID", "new",      "extend",
                                                "getInterfaceTable", "__index", "__newindex"};
    return names;
}

std::string FormatNumber(double value) {
    char text[64];
    if (value == static_cast<double>(static_cast<long long>(value))) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    } else {
        std::snprintf(text, sizeof text, "%.17g", value);
    }
    return text;
}

ApiFace DescribeFace(const RUDOLuaFace* face, const YUTApiDocs& docs) {
    ApiFace out;
    out.name = face->GetClassName();
    out.file = docs.FileOf(out.name);
    for (const RUDOLuaFace::Row* row : face->GetRows()) {
        const bool method = row->kind == RUDOLuaFace::METHOD;
        ApiRow r{row->name, row->letters ? row->letters : "",
                 docs.Find(out.name, row->name, method ? YUTRowKind::METHOD : YUTRowKind::FUNCTION)};
        (row->kind == RUDOLuaFace::METHOD ? out.methods : out.functions).push_back(r);
    }
    for (const RUDOLuaConstant& c : face->GetConstants()) {
        std::string value = c.text ? "\"" + std::string(c.text) + "\"" : FormatNumber(c.number);
        std::string name = c.name;
        ApiValue v{name, value, docs.Find(out.name, name, YUTRowKind::CONSTANT)};
        (name.rfind("EVENT_", 0) == 0 ? out.events : out.constants).push_back(v);
    }
    auto byName = [](const ApiRow& a, const ApiRow& b) { return a.name < b.name; };
    std::sort(out.methods.begin(), out.methods.end(), byName);
    std::sort(out.functions.begin(), out.functions.end(), byName);
    return out;
}

// The function-valued keys of the table on top that no face row, constant
// or generic entry explains.
std::vector<std::string> ExtraFunctions(lua_State* L, const std::set<std::string>& known) {
    std::vector<std::string> names;
    int table = lua_gettop(L);
    if (!lua_istable(L, table)) return names;
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) {
            std::string key = lua_tostring(L, -2);
            if (!known.count(key) && !GenericEntries().count(key)) names.push_back(key);
        }
        lua_pop(L, 1);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ClassName(RUDOLuaState& state) {
    lua_State* L = state;
    std::string name;
    lua_getfield(L, -1, "getClassName");
    if (lua_isfunction(L, -1) && lua_pcall(L, 0, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING) name = lua_tostring(L, -1);
    lua_pop(L, 1);
    return name;
}

std::vector<ApiClass> GatherClasses() {
    std::vector<ApiClass> classes;
    JBContext* context = JBContextMgr::GetCurrent();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!context || !runtime) return classes;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    lua_State* L = state;
    for (uint32_t id = 0; id < context->GetSize(); ++id) {
        JBContextPair* pair = context->GetPair(id);
        if (!pair || !pair->classBase) continue;
        auto* classObject = dynamic_cast<RUDOLuaClass*>(pair->classBase);
        if (!classObject || !classObject->GetTypeRecord()) continue;
        ApiClass c;
        const RTTITypeRecord* record = classObject->GetTypeRecord();
        RUDOLuaFace::CollectFaces(record, c.faces);
        c.ownFace = static_cast<const RUDOLuaFace*>(record->extra);
        std::set<std::string> known;
        for (const RUDOLuaFace* face : c.faces) {
            for (const RUDOLuaFace::Row* row : face->GetRows()) known.insert(row->name);
        }
        int top = lua_gettop(L);
        if (!classObject->PushClassTable(state) || !lua_istable(L, -1)) {
            lua_settop(L, top);
            continue;
        }
        c.name = ClassName(state);
        c.extraClassFunctions = ExtraFunctions(L, known);
        lua_settop(L, top);
        if (classObject->IsSingleton()) {
            c.kind = "singleton";
            // Rows meant for objects only never reach a singleton's table.
            c.faces.erase(std::remove_if(c.faces.begin(), c.faces.end(),
                                         [](const RUDOLuaFace* face) { return face->IsInstanceOnly(); }),
                          c.faces.end());
        } else {
            c.kind = "factory";
            if (classObject->PushInterfaceTable(state)) c.extraMethods = ExtraFunctions(L, known);
            lua_settop(L, top);
        }
        if (!c.name.empty()) classes.push_back(c);
    }
    std::sort(classes.begin(), classes.end(), [](const ApiClass& a, const ApiClass& b) { return a.name < b.name; });
    return classes;
}

// ---------------------------------------------------------------------------
// Writing

std::string Anchor(const std::string& name) {
    std::string out;
    for (char ch : name) {
        if (ch >= 'A' && ch <= 'Z') out += static_cast<char>(ch - 'A' + 'a');
        else if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_') out += ch;
    }
    return out;
}

std::string Link(const std::string& name) { return "[" + name + "](#" + Anchor(name) + ")"; }

// A table cell's text: no line breaks, no column bars.
std::string Cell(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '|') out += "\\|";
        else if (ch != '\n' && ch != '\r') out += ch;
    }
    return out;
}

// A row's documentation as one cell: the signature as code (a default shown
// only where the row's letters let a call leave the argument out; see
// YUTSignature::WrittenFor), then the text.
std::string DocCell(const YUTRowDoc* doc, const char* letters = nullptr, size_t firstLetter = 0) {
    if (!doc || doc->lines.empty()) return "";
    std::string out;
    size_t from = 0;
    YUTSignature signature;
    if (signature.Parse(doc->lines[0])) {
        out = "`" + Cell(signature.WrittenFor(letters, firstLetter)) + "`";
        from = 1;
    } else if (YUTRowDoc::IsSignature(doc->lines[0])) {
        out = "`" + Cell(doc->lines[0]) + "`";
        from = 1;
    }
    for (size_t i = from; i < doc->lines.size(); ++i)
        out += (out.empty() ? "" : (i == from ? "<br>" : " ")) + Cell(doc->lines[i]);
    return out;
}

// `firstLetter`: the letter of a row's first listed argument (1 for an
// instance method, whose letter 0 is the object).
void WriteRows(std::string& out, const char* title, const std::vector<ApiRow>& rows, size_t firstLetter) {
    if (rows.empty()) return;
    out +=
        std::string("\n**") + title + "**\n\n| name | letters | arguments -> returns; what it does |\n|---|---|---|\n";
    for (const ApiRow& r : rows) {
        out += "| `" + r.name + "` | " + (r.letters.empty() ? "" : "`" + r.letters + "`") + " | " +
               DocCell(r.doc, r.letters.c_str(), firstLetter) + " |\n";
    }
}

void WriteValues(std::string& out, const char* title, const std::vector<ApiValue>& values) {
    if (values.empty()) return;
    out += std::string("\n**") + title + "**\n\n| name | value | meaning |\n|---|---|---|\n";
    for (const ApiValue& v : values) out += "| `" + v.name + "` | `" + v.value + "` | " + DocCell(v.doc) + " |\n";
}

void WriteNames(std::string& out, const char* title, const std::vector<std::string>& names) {
    if (names.empty()) return;
    out += std::string("\n**") + title + "**: ";
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", `" : "`") + names[i] + "`";
    out += "\n";
}

// The entries a class's tables hold beyond its rows: a table of rows for
// those its face file documents, their names for the rest.
void WriteExtras(std::string& out, const char* title, const std::vector<std::string>& names,
                 const RUDOLuaFace* rowsFace, const YUTApiDocs& docs, size_t firstLetter) {
    std::vector<ApiRow> documented;
    std::vector<std::string> bare;
    for (const std::string& name : names) {
        const YUTRowDoc* doc = rowsFace ? docs.Find(rowsFace->GetClassName(), name, YUTRowKind::ANY) : nullptr;
        if (doc && doc->IsRowComplete()) documented.push_back(ApiRow{name, "", doc});
        else bare.push_back(name);
    }
    WriteRows(out, title, documented, firstLetter);
    WriteNames(out, title, bare);
}

void WriteFace(std::string& out, const ApiFace& face, bool singleton) {
    WriteRows(out, singleton ? "Functions (methods of the singleton; `Class.f(...)` or `Class:f(...)`)" : "Methods",
              face.methods, singleton ? 0 : 1);
    WriteRows(out, "Class functions", face.functions, 0);
    WriteValues(out, "Constants", face.constants);
    WriteValues(out, "Events", face.events);
}

const char kPreamble[] =
    "# Script API reference\n"
    "\n"
    "Generated from the running engine by `rudo_apiref`: every class registered in the context a game's start\n"
    "script runs in. Do not edit by hand; regenerate with `scripts/api-reference.sh` (a test checks that this file\n"
    "is current).\n"
    "\n"
    "Each class is a global table of that name. A **factory** class makes objects with `Class.new()` (for a\n"
    "class whose objects only the engine makes, `new` reports that it is unsupported); its methods are called\n"
    "on the objects (`obj:method(...)`). A **singleton** class is the one object of its kind: its\n"
    "functions are called on the class table (`Class.f(...)` and `Class:f(...)` are the same call). Every class\n"
    "table also has `getClassName`, `getTypeID` and `extend` (derive a script class: `Class.extend(\"Name\",\n"
    "function(interface, class, superInterface, superClass) ... end)`), factory classes `new` and\n"
    "`getInterfaceTable`. A class has its own rows and those of the bases listed under \"rows from\" (a row of the\n"
    "same name in a derived class wins).\n"
    "\n"
    "**Letters** are the argument types a method or function checks, one letter per argument from the first\n"
    "(for a method, `U` first is the object itself): `N` number, `S` string, `B` boolean, `T` table, `F`\n"
    "function, `U` userdata (an engine object), `C` coroutine, `L` light userdata, `-` nil, `@` anything but\n"
    "nil, any other letter anything. No letters: the arguments are read as they come, each with its default.\n"
    "A call whose arguments do not match is reported in the log and returns nothing.\n"
    "\n"
    "**A missing argument.** Argument-type checking is on when a game starts. A missing argument counts as nil,\n"
    "so an argument whose letter is a type (`N`, `S`, `B`, `T`, `F`, `U`, `C`, `L`, `@`) must be given: a call\n"
    "that leaves it out is refused like a call with a wrong type (one log line naming the row, and the call\n"
    "does nothing and returns nothing). Such an argument is written without a default below. An argument past\n"
    "the row's letters, or whose letter is `-` or one that takes anything, may be left out (or be nil) and\n"
    "takes the default written after `=`. `RUDOLogMgr.setTypeCheckLuaParams(false)` turns the check off for\n"
    "the whole game; then a missing or wrong argument reads as the value the row's body falls back to.\n"
    "\n"
    "**Events** are the ids for `setListener(id, function)` (on the object, or on the singleton's class table).\n"
    "**Constants** (and events) are fields of the class table, and objects of the class read them too\n"
    "(`RUDOVectorTesselator.FILL_SOLID` and `shape.FILL_SOLID` are the same number).\n"
    "\n"
    "**Arguments -> returns** name a row's arguments in order (for a method, the object itself not listed), each\n"
    "with its type, its unit in brackets and, after `=`, the value a missing argument takes; after `->`, what\n"
    "the call returns. The text after it says what the row does for a game and what it needs set up first.\n"
    "Each class's rows are documented in its face file, named beside the class (a `///` block above each row).\n"
    "\n"
    "An **Example** under a class shows a game using it in a few lines. A test runs every example, calls every\n"
    "row that shows a default with that argument left out (the call must not be refused) and checks that each\n"
    "row said to answer something does.\n";

// Every face the reference writes, once: the classes' own faces and their
// bases.
std::vector<const RUDOLuaFace*> WrittenFaces(const std::vector<ApiClass>& classes) {
    std::map<std::string, const RUDOLuaFace*> faces;
    for (const ApiClass& c : classes) {
        for (const RUDOLuaFace* face : c.faces) faces.emplace(face->GetClassName(), face);
    }
    std::vector<const RUDOLuaFace*> out;
    for (const auto& f : faces) out.push_back(f.second);
    return out;
}

}  // namespace

std::vector<std::string> YUTUndocumentedRows(const YUTApiDocs& docs) {
    std::vector<std::string> missing;
    for (const RUDOLuaFace* face : WrittenFaces(GatherClasses())) {
        ApiFace f = DescribeFace(face, docs);
        std::string where = f.name + (f.file.empty() ? " (no face file found)" : " (" + f.file + ")");
        for (const auto* rows : {&f.methods, &f.functions}) {
            for (const ApiRow& r : *rows) {
                if (!r.doc || !r.doc->IsRowComplete()) missing.push_back(where + ": row " + r.name);
            }
        }
        for (const auto* values : {&f.constants, &f.events}) {
            for (const ApiValue& v : *values) {
                if (!v.doc || !v.doc->IsValueComplete()) missing.push_back(where + ": constant " + v.name);
            }
        }
    }
    return missing;
}

std::string YUTWriteApiReference(const YUTApiDocs& docs) {
    std::vector<ApiClass> classes = GatherClasses();
    std::set<std::string> classNames;
    for (const ApiClass& c : classes) classNames.insert(c.name);
    // Faces that are not the own face of a listed class: the shared bases.
    std::map<std::string, const RUDOLuaFace*> bases;
    for (const ApiClass& c : classes) {
        for (const RUDOLuaFace* face : c.faces) {
            if (face != c.ownFace && !classNames.count(face->GetClassName())) bases[face->GetClassName()] = face;
        }
    }
    // The file a class's rows are written in: its own face's (a class that
    // takes over a base's script name lists that base's rows as its own).
    auto rowsFace = [](const ApiClass& c) {
        const RUDOLuaFace* rows = c.ownFace && c.ownFace->GetClassName() == c.name ? c.ownFace : nullptr;
        for (const RUDOLuaFace* face : c.faces) {
            if (face != c.ownFace && face->GetClassName() == c.name) rows = face;
        }
        return rows;
    };
    auto fileNote = [&docs](const RUDOLuaFace* face) {
        std::string file = face ? docs.FileOf(face->GetClassName()) : "";
        return file.empty() ? std::string() : ", `" + file + "`";
    };

    std::string out = kPreamble;
    out += "\n## Contents\n\nEach class with its kind and the face file that defines its rows.\n\n";
    for (const ApiClass& c : classes) out += "- " + Link(c.name) + " (" + c.kind + fileNote(rowsFace(c)) + ")\n";
    if (!bases.empty()) {
        out += "\nShared bases (no class of their own):\n\n";
        for (const auto& b : bases) {
            std::string file = docs.FileOf(b.first);
            out += "- " + Link(b.first) + (file.empty() ? "" : " (`" + file + "`)") + "\n";
        }
    }

    for (const ApiClass& c : classes) {
        out += "\n## " + c.name + "\n\n";
        out += c.kind == "singleton" ? "Singleton." : "Factory class.";
        const RUDOLuaFace* rows = rowsFace(c);
        std::vector<std::string> inherited;
        for (const RUDOLuaFace* face : c.faces) {
            if (face != c.ownFace && face != rows) inherited.push_back(face->GetClassName());
        }
        if (rows && !docs.FileOf(rows->GetClassName()).empty()) {
            out += " Face: `" + docs.FileOf(rows->GetClassName()) + "`.";
        }
        if (!inherited.empty()) {
            out += " Rows from: ";
            for (size_t i = 0; i < inherited.size(); ++i) out += (i ? ", " : "") + Link(inherited[i]);
            out += ".";
        }
        out += "\n";
        if (const std::vector<std::string>* example = rows ? docs.ExampleOf(rows->GetClassName()) : nullptr) {
            out += "\n**Example**\n\n```lua\n";
            for (const std::string& line : *example) out += line + "\n";
            out += "```\n";
        }
        if (rows) {
            WriteFace(out, DescribeFace(rows, docs), c.kind == "singleton");
        } else if (!c.ownFace) {
            out += "\nNo rows of its own.\n";
        }
        WriteExtras(out, "Other class functions", c.extraClassFunctions, rows, docs, 0);
        WriteExtras(out, "Other methods", c.extraMethods, rows, docs, 1);
    }

    for (const auto& b : bases) {
        out += "\n## " + b.first + "\n\nShared base: its rows are part of every class that lists it.";
        ApiFace face = DescribeFace(b.second, docs);
        if (!face.file.empty()) out += " Face: `" + face.file + "`.";
        out += "\n";
        WriteRows(out, "Methods (on objects; on a singleton's class table as functions)", face.methods, 1);
        WriteRows(out, "Class functions", face.functions, 0);
        WriteValues(out, "Constants", face.constants);
        WriteValues(out, "Events", face.events);
    }
    return out;
}
