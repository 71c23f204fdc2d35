// The script API reference, from the class objects of the current context.
//
// Sections: gathering (classes, faces, live table entries); writing.
#include "rudo-host/YUTApiReference.h"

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
};

struct ApiFace {
    std::string name;
    std::vector<ApiRow> methods, functions;
    std::vector<std::pair<std::string, std::string>> constants, events;  // name, value as written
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

ApiFace DescribeFace(const RUDOLuaFace* face) {
    ApiFace out;
    out.name = face->GetClassName();
    for (const RUDOLuaFace::Row* row : face->GetRows()) {
        ApiRow r{row->name, row->letters ? row->letters : ""};
        (row->kind == RUDOLuaFace::METHOD ? out.methods : out.functions).push_back(r);
    }
    for (const RUDOLuaConstant& c : face->GetConstants()) {
        std::string value = c.text ? "\"" + std::string(c.text) + "\"" : FormatNumber(c.number);
        std::string name = c.name;
        (name.rfind("EVENT_", 0) == 0 ? out.events : out.constants).emplace_back(name, value);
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

void WriteRows(std::string& out, const char* title, const std::vector<ApiRow>& rows) {
    if (rows.empty()) return;
    out += std::string("\n**") + title + "**\n\n| name | letters |\n|---|---|\n";
    for (const ApiRow& r : rows) out += "| `" + r.name + "` | " + (r.letters.empty() ? "" : "`" + r.letters + "`") + " |\n";
}

void WriteValues(std::string& out, const char* title, const std::vector<std::pair<std::string, std::string>>& values) {
    if (values.empty()) return;
    out += std::string("\n**") + title + "**\n\n| name | value |\n|---|---|\n";
    for (const auto& v : values) out += "| `" + v.first + "` | `" + v.second + "` |\n";
}

void WriteNames(std::string& out, const char* title, const std::vector<std::string>& names) {
    if (names.empty()) return;
    out += std::string("\n**") + title + "**: ";
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", `" : "`") + names[i] + "`";
    out += "\n";
}

void WriteFace(std::string& out, const ApiFace& face, bool singleton) {
    WriteRows(out, singleton ? "Functions (methods of the singleton; `Class.f(...)` or `Class:f(...)`)" : "Methods",
              face.methods);
    WriteRows(out, "Class functions", face.functions);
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
    "**Events** are the ids for `setListener(id, function)` (on the object, or on the singleton's class table).\n";

}  // namespace

std::string YUTWriteApiReference() {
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

    std::string out = kPreamble;
    out += "\n## Contents\n\n";
    for (const ApiClass& c : classes) out += "- " + Link(c.name) + " (" + c.kind + ")\n";
    if (!bases.empty()) {
        out += "\nShared bases (no class of their own): ";
        bool first = true;
        for (const auto& b : bases) {
            out += (first ? "" : ", ") + Link(b.first);
            first = false;
        }
        out += "\n";
    }

    for (const ApiClass& c : classes) {
        out += "\n## " + c.name + "\n\n";
        out += c.kind == "singleton" ? "Singleton." : "Factory class.";
        // A class that takes over the script name of the base it extends
        // writes that base's rows as its own.
        const RUDOLuaFace* rows = c.ownFace && c.ownFace->GetClassName() == c.name ? c.ownFace : nullptr;
        std::vector<std::string> inherited;
        for (const RUDOLuaFace* face : c.faces) {
            if (face == c.ownFace) continue;
            if (face->GetClassName() == c.name) rows = face;
            else inherited.push_back(face->GetClassName());
        }
        if (!inherited.empty()) {
            out += " Rows from: ";
            for (size_t i = 0; i < inherited.size(); ++i) out += (i ? ", " : "") + Link(inherited[i]);
            out += ".";
        }
        out += "\n";
        if (rows) {
            WriteFace(out, DescribeFace(rows), c.kind == "singleton");
        } else if (!c.ownFace) {
            out += "\nNo rows of its own.\n";
        }
        WriteNames(out, "Other class functions", c.extraClassFunctions);
        WriteNames(out, "Other methods", c.extraMethods);
    }

    for (const auto& b : bases) {
        out += "\n## " + b.first + "\n\nShared base: its rows are part of every class that lists it.\n";
        ApiFace face = DescribeFace(b.second);
        WriteRows(out, "Methods (on objects; on a singleton's class table as functions)", face.methods);
        WriteRows(out, "Class functions", face.functions);
        WriteValues(out, "Constants", face.constants);
        WriteValues(out, "Events", face.events);
    }
    return out;
}
