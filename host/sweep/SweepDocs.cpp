// The reference check of every published class (see SweepDocs.h).
#include "SweepDocs.h"

#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SweepClasses.h"
#include "SweepSetup.h"
#include "kesp-host/KESPHostMain.h"
#include "kesp-host/KESPSDLAdapter.h"
#include "rudo-host/YUTApiDocs.h"
#include "rudo-host/YUTHost.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "testing/JBTestSupport.h"

namespace {

// Rows that end the host or its loop on purpose, and rows that hand work to
// a task queue the check never runs (the task would be left queued at
// exit): never called.
const std::set<std::string> kNeverCalled = {"RUDOSim.crash", "RUDOSim.exit", "RUDOSim.quit", "RUDODataBuffer.loadAsync",
                                            "RUDODataBuffer.saveAsync"};

// Where a script finds an object of a class the engine makes.
const std::map<std::string, std::string> kEngineMade = {
    {"RUDOInputDevice", "RUDOInputMgr.device"},
    {"RUDOKeyboardSensor", "RUDOInputMgr.device.keyboard"},
    {"RUDOPointerSensor", "RUDOInputMgr.device.pointer"},
    {"RUDOButtonSensor", "RUDOInputMgr.device.mouseLeft"},
    {"RUDOWheelSensor", "RUDOInputMgr.device.mouseWheel"},
    {"RUDOTouchSensor", "RUDOInputMgr.device.touch"},
};

// Whether the watched row's body ran (the entry did not refuse the call).
const RUDOLuaFace::Row* gWatched = nullptr;
bool gRan = false;
void Watch(const RUDOLuaFace::Row* row, int, int) {
    if (row == gWatched) gRan = true;
}

// What was seen of one row over every class that publishes it: it holds
// when it held on one of them (a row of a base is met on many classes, some
// of which cannot serve it).
struct RowSeen {
    std::string label;  // "Face:row" or "Face.row"
    bool defaults = false, defaultsHeld = false;
    bool returns = false, returnsHeld = false;
    bool reached = false;
    std::string defaultsWhy, returnsWhy;
};

// The list of rows (one "Face:row" a line, '#' lines explain) whose answer
// the check cannot see on the objects it prepares; it may only shrink.
const char kAllowance[] = "docs/script-api-returns-unseen.txt";

std::set<std::string> ReadAllowance(const std::string& path) {
    std::set<std::string> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') rows.insert(line);
    }
    return rows;
}

struct Counts {
    std::map<const RUDOLuaFace::Row*, RowSeen> rows;
    int examples = 0;
    std::vector<std::string> exampleFailures;
};

class DocsCheck {
public:
    DocsCheck(lua_State* L, const YUTApiDocs& docs, const std::vector<SweepPublishedClass>& classes)
        : L(L), mDocs(docs) {
        for (const SweepPublishedClass& c : classes) mClasses[c.name] = c;
        Do("__docs_objects = {} __docs_locals = {}\n"
           "function __docs_pick(owner, class, k)\n"
           "  for _, o in ipairs(__docs_locals[owner] or {}) do\n"
           "    if type(o) == 'userdata' and o.getClassName and o:getClassName() == class then\n"
           "      k = k - 1 if k == 0 then return o end end end end",
           0);
    }

    // The object of a class that rows run on, made once: the class's
    // example's (the object its last `local name =` line makes), else one from
    // `new` prepared as the sweep prepares it, else the one a script finds
    // (an input sensor). "" when there is none; an example that raises or
    // makes no object of its class is a failure.
    std::string ObjectOf(const std::string& name, Counts& counts) {
        const std::string expr = "__docs_objects[\"" + name + "\"]";
        auto known = mMade.find(name);
        if (known != mMade.end()) return known->second ? expr : "";
        mMade[name] = false;
        auto c = mClasses.find(name);
        if (c == mClasses.end() || c->second.singleton) return "";
        std::vector<const RUDOLuaFace*> faces;
        RUDOLuaFace::CollectFaces(c->second.object->GetTypeRecord(), faces);
        const std::vector<std::string>* example = nullptr;
        // Only the class's own example: a derived class's object is not its base's.
        if (const std::vector<std::string>* own = mDocs.ExampleOf(name)) example = own;
        bool made = false;
        if (example) {
            // The example's object is its first local of the class; the
            // others live on with it (a body's world) and are the arguments
            // its rows take first.
            std::string chunk, all;
            for (const std::string& line : *example) {
                chunk += line + "\n";
                if (line.rfind("local ", 0) == 0) {
                    size_t end = line.find_first_of(" =,", 6);
                    all += line.substr(6, end == std::string::npos ? std::string::npos : end - 6) + ", ";
                }
            }
            std::string error;
            made = !all.empty() &&
                   DoReporting("local function docs_example()\n" + chunk + "return {" + all + "}\nend\n" +
                                   "local locals = docs_example()\n__docs_locals[\"" + name + "\"] = locals\n" + expr +
                                   " = __docs_pick(\"" + name + "\", \"" + name + "\", 1)",
                               error);
            made = made && IsObjectOf(expr, name);
            if (!made)
                counts.exampleFailures.push_back(
                    name + " example: " + (error.empty() ? "makes no " + name + " in a local" : error));
            ++counts.examples;
        } else {
            auto engineMade = kEngineMade.find(name);
            if (engineMade != kEngineMade.end()) {
                made = Do(expr + " = " + engineMade->second, 0) && IsObjectOf(expr, name);
            } else {
                made = Do(expr + " = " + name + ".new()", 0) && IsObjectOf(expr, name);
                // The set-up works on __docs_instance: the row's own object is put back after it.
                if (made)
                    Do("local saved = __docs_instance\n__docs_instance = " + expr + "\n" + PrepareChunk(name, faces) +
                           "\n__docs_instance = saved",
                       0);
            }
        }
        mMade[name] = made;
        return made ? expr : "";
    }

    void CheckClass(const SweepPublishedClass& published, Counts& counts) {
        std::vector<const RUDOLuaFace*> faces;
        RUDOLuaFace::CollectFaces(published.object->GetTypeRecord(), faces);
        const std::string& name = published.name;
        const std::string object = published.singleton ? "" : ObjectOf(name, counts);
        if (published.singleton) RunSingletonExample(name, counts);
        const bool haveInstance = !object.empty();
        if (haveInstance) Do("__docs_instance = " + object, 0);
        // The row each name reaches in the class's tables: a derived face's
        // row of the same name replaces its base's.
        std::map<std::pair<bool, std::string>, std::pair<const RUDOLuaFace*, const RUDOLuaFace::Row*>> winning;
        for (const RUDOLuaFace* face : faces) {
            if (published.singleton && face->IsInstanceOnly()) continue;
            for (const RUDOLuaFace::Row* row : face->GetRows())
                winning[{row->kind == RUDOLuaFace::METHOD, row->name}] = {face, row};
        }
        for (const auto& entry : winning) {
            const RUDOLuaFace* face = entry.second.first;
            const RUDOLuaFace::Row* row = entry.second.second;
            {
                const bool method = row->kind == RUDOLuaFace::METHOD;
                const YUTRowDoc* doc =
                    mDocs.Find(face->GetClassName(), row->name, method ? YUTRowKind::METHOD : YUTRowKind::FUNCTION);
                YUTSignature signature;
                if (!doc || doc->lines.empty() || !signature.Parse(doc->lines[0])) continue;
                if (kNeverCalled.count(name + "." + row->name)) continue;
                const bool onInstance = method && !published.singleton;
                RowSeen& seen = counts.rows[row];
                if (seen.label.empty())
                    seen.label = std::string(face->GetClassName()) + (method ? ":" : ".") + row->name;
                if (onInstance && !haveInstance) continue;
                seen.reached = true;
                const std::string self = onInstance ? object : name;
                const size_t firstLetter = onInstance ? 1 : 0;
                mArgObjects = ArgumentObjects(signature, name, counts);
                CheckDefaults(*row, signature, self, firstLetter, name, seen);
                CheckReturns(*row, signature, doc, self, firstLetter, name, seen);
                lua_gc(L, LUA_GCCOLLECT, 0);
            }
        }
        Do("__docs_instance = nil __docs_keep = nil", 0);
    }

private:
    // A class a game reaches by name (the engine's one object of it) has no
    // object to make: its example only has to run.
    void RunSingletonExample(const std::string& name, Counts& counts) {
        const std::vector<std::string>* example = mDocs.ExampleOf(name);
        if (!example) return;
        std::string chunk;
        for (const std::string& line : *example) chunk += line + "\n";
        std::string error;
        if (!DoReporting("local function docs_example()\n" + chunk + "end\ndocs_example()\n", error))
            counts.exampleFailures.push_back(name + " example: " + error);
        ++counts.examples;
    }

    // For each argument of the signature, the object a `U` letter is given:
    // one of the class its text names ("body: RUDOBox2DBody"; an argument
    // without a type takes the next one's: "bodyA, bodyB: RUDOBox2DBody"),
    // else the row's own object, else a graphics prop.
    std::vector<std::string> ArgumentObjects(const YUTSignature& s, const std::string& owner, Counts& counts) {
        std::vector<std::string> out(s.arguments.size());
        std::vector<std::string> types(s.arguments.size());
        std::string type;
        for (size_t i = s.arguments.size(); i-- > 0;) {
            const std::string& text = s.arguments[i].text;
            const size_t colon = text.find(": ");
            if (colon != std::string::npos) {
                size_t end = text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_",
                                                    colon + 2);
                type = text.substr(colon + 2, end == std::string::npos ? std::string::npos : end - colon - 2);
            }
            types[i] = type;
        }
        mArgTypes = types;
        std::map<std::string, int> taken;
        for (size_t i = 0; i < out.size(); ++i) {
            const std::string& t = types[i];
            std::string object = t.empty() ? "" : ObjectOf(t, counts);
            if (object.empty()) object = "(__docs_instance or RUDOGraphicsProp.new())";
            out[i] = t.empty() ? object
                               : "(__docs_pick(\"" + owner + "\", \"" + t + "\", " + std::to_string(++taken[t]) +
                                     ") or " + object + ")";
        }
        return out;
    }

    bool DoReporting(const std::string& code, std::string& error) {
        if (luaL_loadbuffer(L, code.data(), code.size(), "=example") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
            lua_pop(L, 1);
            return false;
        }
        return true;
    }

    bool IsObjectOf(const std::string& expr, const std::string& name) {
        const std::string code = "local o = " + expr +
                                 " return type(o) == 'userdata' and o.getClassName and o:getClassName() == '" + name +
                                 "'";
        if (luaL_loadbuffer(L, code.data(), code.size(), "=docs") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            lua_pop(L, 1);
            return false;
        }
        const bool yes = lua_toboolean(L, -1);
        lua_pop(L, 1);
        return yes;
    }

    // The first argument the reference shows a default for, or -1.
    static int FirstShownDefault(const YUTSignature& s, const char* letters, size_t firstLetter) {
        for (size_t i = 0; i < s.arguments.size(); ++i) {
            if (!s.arguments[i].defaultText.empty() && !YUTSignature::Requires(letters, firstLetter + i))
                return static_cast<int>(i);
        }
        return -1;
    }

    void CheckDefaults(const RUDOLuaFace::Row& row, const YUTSignature& s, const std::string& self, size_t firstLetter,
                       const std::string& className, RowSeen& seen) {
        if (!row.letters) return;
        const int k = FirstShownDefault(s, row.letters, firstLetter);
        if (k < 0) return;
        seen.defaults = true;
        if (seen.defaultsHeld) return;
        std::string error;
        int results = 0;
        const bool ran = Call(row, self, firstLetter, static_cast<size_t>(k), results, error);
        if (!error.empty()) {
            seen.defaultsWhy =
                "on " + className + ", left out from " + s.arguments[k].text + ", the call raised: " + error;
        } else if (!ran) {
            seen.defaultsWhy = "on " + className + " (letters \"" + std::string(row.letters) + "\") refused with " +
                               s.arguments[k].text + " left out, though the reference gives it the default " +
                               s.arguments[k].defaultText;
        } else {
            seen.defaultsHeld = true;
        }
    }

    void CheckReturns(const RUDOLuaFace::Row& row, const YUTSignature& s, const YUTRowDoc* doc, const std::string& self,
                      size_t firstLetter, const std::string& className, RowSeen& seen) {
        if (!s.ReturnsSomething() || !row.letters) return;
        seen.returns = true;
        if (seen.returnsHeld) return;
        std::string error;
        int results = 0;
        const size_t all = std::strlen(row.letters) > firstLetter ? std::strlen(row.letters) - firstLetter : 0;
        const bool ran = Call(row, self, firstLetter, all, results, error);
        if (!error.empty()) {
            seen.returnsWhy = "on " + className + ", the call raised: " + error;
            return;
        }
        if (!ran) {
            seen.returnsWhy = "on " + className + ", refused a call with its letters' values";
            return;
        }
        if (results > 0 && !mAllNil) {
            seen.returnsHeld = true;
            return;
        }
        // An answer the text allows to be nil or missing.
        std::string text;
        for (const std::string& line : doc->lines) text += line + " ";
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        if (text.find("nil") != std::string::npos || text.find("nothing") != std::string::npos) {
            seen.returnsHeld = true;
            return;
        }
        seen.returnsWhy = "on " + className + ", answered " + (results ? "only nil" : "nothing") +
                          ", the reference says it returns " + s.returns;
    }

    bool Do(const std::string& code, int results) {
        if (luaL_loadbuffer(L, code.data(), code.size(), "=docs") != 0 || lua_pcall(L, 0, results, 0) != 0) {
            lua_pop(L, 1);
            return false;
        }
        return true;
    }

    bool IsObject(const char* global) {
        lua_getfield(L, LUA_GLOBALSINDEX, global);
        const bool object = lua_type(L, -1) == LUA_TUSERDATA;
        lua_pop(L, 1);
        return object;
    }

    // The set-up of a class as a game prepares an object (the sweep's), then
    // each reserve row given a few.
    static std::string PrepareChunk(const std::string& name, const std::vector<const RUDOLuaFace*>& faces) {
        // What a set-up keeps lives as long as the object it prepared.
        std::string chunk =
            "__docs_keep = {}\n__docs_kept = __docs_kept or {}\n__docs_kept[#__docs_kept + 1] = __docs_keep\n";
        if (const SweepSetup* setup = SweepSetupFor(name); setup && setup->setUp) {
            chunk += std::string("pcall(assert(loadstring([====[") + setup->setUp +
                     "]====])), __docs_instance, __docs_keep)\n";
        }
        for (const RUDOLuaFace* face : faces)
            for (const RUDOLuaFace::Row* row : face->GetRows()) {
                const std::string rowName = row->name;
                if (rowName.rfind("reserve", 0) == 0)
                    chunk += "pcall(__docs_instance." + rowName + ", __docs_instance, 4)\n";
            }
        return chunk;
    }

    // An ordinary value of a letter: objects are the receiver itself (a row
    // that wants another class's object is given one of its own class).
    void PushOrdinary(char letter, const std::string& self) {
        switch (letter) {
            case 'N': lua_pushnumber(L, 1); return;
            case 'S': lua_pushliteral(L, "docs"); return;
            case 'B': lua_pushboolean(L, 1); return;
            case 'T': lua_newtable(L); return;
            case 'F': luaL_loadstring(L, "return"); return;
            case 'C': lua_newthread(L); return;
            case 'L': lua_pushlightuserdata(L, nullptr); return;
            case '@': lua_pushnumber(L, 1); return;
            case 'U':
                if (!Do("return " + self, 1)) lua_pushnil(L);
                return;
            default: break;
        }
        // A letter that takes anything: a value of the type the signature
        // names, as a game passes one ("target: string or RUDOStream").
        const std::string& type = mArgType;
        if (type == "number" || type == "integer") lua_pushnumber(L, 1);
        else if (type == "string") lua_pushliteral(L, "docs");
        else if (type == "boolean") lua_pushboolean(L, 1);
        else if (type == "table") lua_newtable(L);
        else if (type.rfind("RUDO", 0) == 0 || type.rfind("KESP", 0) == 0 || type.rfind("DQ", 0) == 0) {
            if (!Do("return " + self, 1)) lua_pushnil(L);
        } else {
            lua_pushnil(L);
        }
    }

    // Calls the row on `self` with `count` arguments after the object, each
    // an ordinary value of its letter; answers whether the body ran.
    bool Call(const RUDOLuaFace::Row& row, const std::string& self, size_t firstLetter, size_t count, int& results,
              std::string& error) {
        const int top = lua_gettop(L);
        mAllNil = true;
        if (!Do("return " + self, 1)) {
            error = "no receiver " + self;
            return false;
        }
        lua_getfield(L, -1, row.name);
        if (!lua_isfunction(L, -1)) {
            lua_settop(L, top);
            error = "no function " + std::string(row.name);
            return false;
        }
        lua_insert(L, -2);  // the function, then its receiver
        const bool instance = firstLetter == 1;
        if (!instance) lua_pop(L, 1);  // class functions called with a dot
        const size_t letters = std::strlen(row.letters);
        for (size_t i = 0; i < count; ++i) {
            const size_t at = firstLetter + i;
            mArgType = i < mArgTypes.size() ? mArgTypes[i] : "";
            PushOrdinary(at < letters ? row.letters[at] : '*',
                         i < mArgObjects.size() ? mArgObjects[i] : "__docs_instance");
        }
        const int args = lua_gettop(L) - top - 1;
        gWatched = &row;
        gRan = false;
        rudo_face_detail::gReadWatch.store(&Watch);
        const int status = lua_pcall(L, args, LUA_MULTRET, 0);
        rudo_face_detail::gReadWatch.store(nullptr);
        gWatched = nullptr;
        if (status != 0) {
            error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
            lua_settop(L, top);
            return false;
        }
        results = lua_gettop(L) - top;
        for (int i = top + 1; i <= lua_gettop(L); ++i) mAllNil = mAllNil && lua_isnil(L, i);
        lua_settop(L, top);
        return gRan;
    }

    lua_State* L;
    const YUTApiDocs& mDocs;
    bool mAllNil = true;
    std::map<std::string, SweepPublishedClass> mClasses;
    std::map<std::string, bool> mMade;     // class -> whether it has an object
    std::vector<std::string> mArgObjects;  // the current row's, by argument
    std::vector<std::string> mArgTypes;    // the type each argument's text names
    std::string mArgType;
};

// The bundled examples' files the reference's examples load by name, as a
// game finds its own beside its main.lua: a sound bank and a skeleton.
const char* const kExampleFiles[] = {"examples/sound/tone.bank", "examples/skeleton/arm.json"};

bool CopyExampleFiles(const std::string& sourceRoot, const std::string& game) {
    for (const char* file : kExampleFiles) {
        const std::string name = std::string(file).substr(std::string(file).rfind('/') + 1);
        const std::vector<uint8_t> bytes = jbtest::ReadFileBytes(sourceRoot + "/" + file);
        if (bytes.empty() || !jbtest::WriteFileBytes(game + "/" + name, bytes)) return false;
    }
    return true;
}

}  // namespace

int SweepDocsMain(const std::string& systemPackage, const std::string& sourceRoot, const char* program) {
    char root[] = "/tmp/rudo-docs-XXXXXX";
    if (!mkdtemp(root)) {
        std::fprintf(stderr, "docs: cannot make a scratch folder\n");
        return 2;
    }
    const std::string game = std::string(root) + "/game/content/game";
    jbtest::RunCommand("mkdir -p " + jbtest::ShellQuote(game));
    if (!jbtest::WriteFileBytes(game + "/_system.g", jbtest::ReadFileBytes(systemPackage)) ||
        !jbtest::WriteFileText(game + "/main.lua", "RUDOSim.openWindow(\"docs\", 256, 256)\n") ||
        !CopyExampleFiles(sourceRoot, game) ||
        chdir((std::string(root) + "/game").c_str()) != 0) {
        std::fprintf(stderr, "docs: cannot make the game folder in %s\n", root);
        return 2;
    }
    YUTApiDocs docs;
    if (docs.ReadTree(sourceRoot) == 0) {
        std::fprintf(stderr, "docs: no face files under %s\n", sourceRoot.c_str());
        return 2;
    }
    char* argv[] = {const_cast<char*>(program), nullptr};
    HostInitContext(1, argv);
    if (!StartInBundle()) {
        std::fprintf(stderr, "docs: the host did not start\n");
        return 2;
    }
    if (KESPSDLAdapter* adapter = KESPGetHostAdapter()) adapter->InitRenderThread();
    YUTDetectGraphicsContext();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return 2;
    lua_State* L = runtime->GetMainState().GetLuaState();

    Counts counts;
    const std::vector<SweepPublishedClass> classes = SweepPublishedClasses(L);
    DocsCheck check(L, docs, classes);
    for (const SweepPublishedClass& c : classes) check.CheckClass(c, counts);

    // The rows whose answer no prepared object shows yet (an object a game
    // gets only from another one: a joint from its world), listed by name.
    const std::set<std::string> allowed = ReadAllowance(sourceRoot + "/" + kAllowance);
    int defaults = 0, returns = 0, unreached = 0;
    std::vector<std::string> failures = counts.exampleFailures, unseen, stale;
    std::set<std::string> failing;
    for (const auto& entry : counts.rows) {
        const RowSeen& r = entry.second;
        if (!r.reached) {
            ++unreached;
            continue;
        }
        if (r.defaults) ++defaults;
        if (r.returns) ++returns;
        if (r.defaults && !r.defaultsHeld) failures.push_back(r.label + ": " + r.defaultsWhy);
        if (r.returns && !r.returnsHeld) {
            failing.insert(r.label);
            (allowed.count(r.label) ? unseen : failures).push_back(r.label + ": " + r.returnsWhy);
        }
    }
    for (const std::string& label : allowed)
        if (!failing.count(label)) stale.push_back(label);
    std::sort(failures.begin(), failures.end());
    std::sort(unseen.begin(), unseen.end());
    std::printf(
        "docs: %zu classes, %d examples run; %d rows with defaults checked, %d rows with returns checked, %zu "
        "failures; %zu returns "
        "listed as not seen yet, %d rows on no object\n",
        classes.size(), counts.examples, defaults, returns, failures.size(), unseen.size(), unreached);
    std::printf("returns not seen yet (%s, %zu):\n", kAllowance, unseen.size());
    for (const std::string& line : unseen) std::printf("  %s\n", line.c_str());
    std::printf("failures (%zu):\n", failures.size());
    for (const std::string& line : failures) std::printf("  %s\n", line.c_str());
    for (const std::string& label : stale)
        std::printf("  %s answers as the reference says now: take it off %s\n", label.c_str(), kAllowance);
    std::fflush(stdout);
    KESPEndHostContext();
    jbtest::RunCommand("rm -rf " + jbtest::ShellQuote(root));
    return failures.empty() && stale.empty() ? 0 : 1;
}
