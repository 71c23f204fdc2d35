// The letters check of every published class (see SweepLetters.h).
//
// The objects a row takes after its first are, in turn, instances of the
// row's own class and nil: a body that wants another class's object stops
// at it, and what it would read after that is then not seen.
#include "SweepLetters.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SweepClasses.h"
#include "SweepSetup.h"
#include "kesp-host/KESPHostMain.h"
#include "kesp-host/KESPSDLAdapter.h"
#include "rudo-host/YUTHost.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/tests/RudoLettersCheck.h"
#include "testing/JBTestSupport.h"

namespace {

// Rows that end the host on purpose: never called.
const std::set<std::string> kNeverCalled = {"RUDOSim.crash"};

// Where a script finds an object of a class the engine makes: the host's
// input device and its sensors.
const std::map<std::string, std::string> kEngineMade = {
    {"RUDOInputDevice", "RUDOInputMgr.device"},
    {"RUDOKeyboardSensor", "RUDOInputMgr.device.keyboard"},
    {"RUDOPointerSensor", "RUDOInputMgr.device.pointer"},
    {"RUDOButtonSensor", "RUDOInputMgr.device.mouseLeft"},
    {"RUDOWheelSensor", "RUDOInputMgr.device.mouseWheel"},
    {"RUDOTouchSensor", "RUDOInputMgr.device.touch"},
};

struct PublishedClass {
    std::string name;
    bool singleton = false;
    std::vector<const RUDOLuaFace*> faces;  // bases first
};

std::vector<PublishedClass> PublishedClasses(lua_State* L) {
    std::vector<PublishedClass> classes;
    for (const SweepPublishedClass& published : SweepPublishedClasses(L)) {
        PublishedClass c;
        c.name = published.name;
        c.singleton = published.singleton;
        RUDOLuaFace::CollectFaces(published.object->GetTypeRecord(), c.faces);
        classes.push_back(c);
    }
    return classes;
}

// What was seen of one row over every class that publishes it.
struct RowSeen {
    const RUDOLuaFace* face = nullptr;
    int beyond = 0;
    bool ran = false;
    std::string firstError;
};

// Lua that prepares `__letters_instance` of class `c`: the sweep's set-up
// of the class (its kept objects in `__letters_keep`), then each reserve row
// of its faces called with 4 (a row that wants more arguments, or refuses,
// leaves the object as it was).
std::string PrepareChunk(const PublishedClass& c) {
    std::string chunk = "__letters_keep = {}\n";
    if (const SweepSetup* setup = SweepSetupFor(c.name); setup && setup->setUp) {
        chunk += std::string("pcall(assert(loadstring([====[") + setup->setUp +
                 "]====])), __letters_instance, __letters_keep)\n";
    }
    for (const RUDOLuaFace* face : c.faces)
        for (const RUDOLuaFace::Row* row : face->GetRows()) {
            const std::string name = row->name;
            if (name.rfind("reserve", 0) == 0)
                chunk += "pcall(__letters_instance." + name + ", __letters_instance, 4)\n";
        }
    return chunk;
}

bool IsGlobalTable(lua_State* L, const std::string& name) {
    lua_getfield(L, LUA_GLOBALSINDEX, name.c_str());
    const bool table = lua_istable(L, -1);
    lua_pop(L, 1);
    return table;
}

// Each row of each face of `c`, on its class table and (for a factory) on a
// fresh instance per call, with each pool of objects.
void CheckClass(lua_State* L, const PublishedClass& c, std::map<const RUDOLuaFace::Row*, RowSeen>& seen) {
    if (!IsGlobalTable(L, c.name)) return;
    std::vector<RudoLettersCheck> checks;
    auto add = [&](const std::string& scene, const std::string& self, std::vector<std::string> pool) {
        RudoLettersCheck check(L);
        check.scene = scene;
        check.self = self;
        check.objects = std::move(pool);
        checks.push_back(check);
    };
    const std::vector<std::string> own(8, c.name + ".new()");
    add("", c.name, own);
    add("", c.name, {});
    if (!c.singleton) {
        const std::string fresh = "__letters_instance = " + c.name + ".new()";
        add(fresh, "__letters_instance", own);
        add(fresh, "__letters_instance", {});
        // A body that finds nothing to act on returns before it reads the
        // rest (an index into spans none reserved): the same rows again on
        // an object prepared as a game would, by the sweep's set-up and by
        // each of its reserve rows given a few.
        const std::string prepared = fresh + "\n" + PrepareChunk(c);
        add(prepared, "__letters_instance", own);
        add(prepared, "__letters_instance", {});
    }
    auto made = kEngineMade.find(c.name);
    if (made != kEngineMade.end()) {
        const std::vector<std::string> same(8, made->second);
        add("", made->second, same);
        add("", made->second, {});
    }
    // The class's own rows first: an engine-made object lives on through
    // its rows, and the base rows that replace its tables come last.
    for (auto it = c.faces.rbegin(); it != c.faces.rend(); ++it) {
        const RUDOLuaFace* face = *it;
        if (c.singleton && face->IsInstanceOnly()) continue;
        for (const RUDOLuaFace::Row* row : face->GetRows()) {
            if (!row->letters || kNeverCalled.count(c.name + "." + row->name)) continue;
            RowSeen& s = seen[row];
            s.face = face;
            for (RudoLettersCheck& check : checks) {
                int beyond = 0;
                std::string error;
                if (check.CheckRow(*face, *row, beyond, error)) {
                    s.ran = true;
                    s.beyond = std::max(s.beyond, beyond);
                } else if (s.firstError.empty()) {
                    s.firstError = c.name + ": " + error;
                }
            }
            lua_gc(L, LUA_GCCOLLECT, 0);
        }
    }
}

}  // namespace

int SweepLettersMain(const std::string& systemPackage, const char* program) {
    // The game folder: the system package and a start script that opens the
    // window, as the sweep's workers start in.
    char root[] = "/tmp/rudo-letters-XXXXXX";
    if (!mkdtemp(root)) {
        std::fprintf(stderr, "letters: cannot make a scratch folder\n");
        return 2;
    }
    const std::string game = std::string(root) + "/game/content/game";
    jbtest::RunCommand("mkdir -p " + jbtest::ShellQuote(game));
    if (!jbtest::WriteFileBytes(game + "/_system.g", jbtest::ReadFileBytes(systemPackage)) ||
        !jbtest::WriteFileText(game + "/main.lua", "RUDOSim.openWindow(\"letters\", 256, 256)\n") ||
        chdir((std::string(root) + "/game").c_str()) != 0) {
        std::fprintf(stderr, "letters: cannot make the game folder in %s\n", root);
        return 2;
    }
    char* argv[] = {const_cast<char*>(program), nullptr};
    HostInitContext(1, argv);
    if (!StartInBundle()) {
        std::fprintf(stderr, "letters: the host did not start\n");
        return 2;
    }
    KESPSDLAdapter* adapter = KESPGetHostAdapter();
    if (adapter) adapter->InitRenderThread();
    YUTDetectGraphicsContext();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return 2;
    lua_State* L = runtime->GetMainState().GetLuaState();

    const std::vector<PublishedClass> classes = PublishedClasses(L);
    std::map<const RUDOLuaFace::Row*, RowSeen> seen;
    for (const PublishedClass& c : classes) CheckClass(L, c, seen);

    std::vector<std::string> past, unreached;
    size_t ran = 0;
    for (const auto& entry : seen) {
        const RowSeen& s = entry.second;
        if (s.beyond > 0) past.push_back(RudoLettersCheck::PastLine(*s.face, *entry.first, s.beyond));
        if (s.ran) ++ran;
        else
            unreached.push_back(std::string(s.face->GetClassName()) + ":" + entry.first->name + " (" + s.firstError +
                                ")");
    }
    std::sort(past.begin(), past.end());
    std::sort(unreached.begin(), unreached.end());
    std::printf("letters: %zu classes, %zu rows with letters, %zu ran\n", classes.size(), seen.size(), ran);
    std::printf("not reached (%zu):\n", unreached.size());
    for (const std::string& line : unreached) std::printf("  %s\n", line.c_str());
    std::printf("reading past their letters (%zu):\n", past.size());
    for (const std::string& line : past) std::printf("  %s\n", line.c_str());
    std::fflush(stdout);
    KESPEndHostContext();
    jbtest::RunCommand("rm -rf " + jbtest::ShellQuote(root));
    // A walk that reached few rows would pass unseen.
    if (ran < seen.size() * 3 / 4) {
        std::printf("letters: only %zu of %zu rows ran\n", ran, seen.size());
        return 1;
    }
    return past.empty() ? 0 : 1;
}
