// The child: the host's own start-up (window, system package, the game's
// start script), then the calls of one class from the main Lua state, as a
// start script makes them, with one frame of the host's loop after each row
// so that updates and draws meet what the row left behind.
//
// Time: a count hook raises a Lua error once the call's time is up (a loop
// in script code, a listener that never ends); a wall-clock alarm ends the
// parent when native code holds on past twice that (the parent ends it if it
// stays silent). The JIT is off so that
// the hook runs everywhere.
//
// (The alarm tells the parent rather than ending the child: a sanitizer
// may still be writing the report that says what happened.)
#include "SweepChild.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SweepArgs.h"
#include "jb-core/JBContext.h"
#include "kesp-host/KESPHostMain.h"
#include "kesp-host/KESPSDLAdapter.h"
#include "rudo-host/YUTHost.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaClass.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaFace.h"

extern "C" {
#include <luajit.h>
}

// The sweep's own object, never published: a live one is "an object of
// another class", a deleted one a stale userdata.
class RUDOSweepOther : public virtual RUDOInstanceEventSource {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSweepOther)
    RUDOSweepOther() { JB_RTTI_INIT(RUDOInstanceEventSource); }
};

RUDO_LUA_FACE(RUDOSweepOther) {}

namespace {

// ---------------------------------------------------------------------------
// Reports to the parent

void Report(std::string line) {
    std::replace(line.begin(), line.end(), '\n', ' ');
    line += '\n';
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = write(kSweepReportFd, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// ---------------------------------------------------------------------------
// Time limits

double gDeadline = HUGE_VAL;

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

const char kTimeLimit[] = "sweep: the call's time limit was reached";

void CountHook(lua_State* L, lua_Debug*) {
    if (Now() > gDeadline) luaL_error(L, kTimeLimit);
}

// Native code that does not return (or a sanitizer still writing its
// report): the parent is told, and ends the child if it stays silent.
void OnAlarm(int) {
    static const char kLine[] = "ALARM\n";
    ssize_t ignored = write(kSweepReportFd, kLine, sizeof kLine - 1);
    (void)ignored;
}

void Arm(lua_State* L, double seconds) {
    gDeadline = Now() + seconds;
    lua_sethook(L, CountHook, LUA_MASKCOUNT, 1000);
    itimerval timer = {};
    const double wall = 2 * seconds + 1;
    timer.it_value.tv_sec = static_cast<time_t>(wall);
    timer.it_value.tv_usec = static_cast<suseconds_t>((wall - std::floor(wall)) * 1e6);
    setitimer(ITIMER_REAL, &timer, nullptr);
}

void Disarm(lua_State* L) {
    itimerval timer = {};
    setitimer(ITIMER_REAL, &timer, nullptr);
    lua_sethook(L, nullptr, 0, 0);
    gDeadline = HUGE_VAL;
}

// ---------------------------------------------------------------------------
// The published classes and their rows

struct SweepRow {
    std::string name;
    std::string letters;
    bool method = false;  // called on an instance
};

struct SweepClass {
    std::string name;
    RUDOLuaClass* object = nullptr;
    bool singleton = false;
    std::vector<SweepRow> rows;
};

std::string ClassNameOnTop(lua_State* L) {
    std::string name;
    lua_getfield(L, -1, "getClassName");
    if (lua_isfunction(L, -1) && lua_pcall(L, 0, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING)
        name = lua_tostring(L, -1);
    lua_pop(L, 1);
    return name;
}

// Function-valued keys of the table on top that no row names: entries a
// class fills in by hand, and the generic ones ("new", "extend", ...).
void AddUnlisted(lua_State* L, const std::set<std::string>& known, bool method, std::vector<SweepRow>& rows) {
    int table = lua_gettop(L);
    if (!lua_istable(L, table)) return;
    std::vector<std::string> names;
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) {
            std::string key = lua_tostring(L, -2);
            if (!known.count(key)) names.push_back(key);
        }
        lua_pop(L, 1);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) rows.push_back({n, "", method});
}

std::vector<SweepClass> PublishedClasses(lua_State* L) {
    std::vector<SweepClass> classes;
    JBContext* context = JBContextMgr::GetCurrent();
    if (!context) return classes;
    for (uint32_t id = 0; id < context->GetSize(); ++id) {
        JBContextPair* pair = context->GetPair(id);
        auto* classObject = pair ? dynamic_cast<RUDOLuaClass*>(pair->classBase) : nullptr;
        if (!classObject || !classObject->GetTypeRecord()) continue;
        RUDOLuaState state(L);
        int top = lua_gettop(L);
        if (!classObject->PushClassTable(state) || !lua_istable(L, -1)) {
            lua_settop(L, top);
            continue;
        }
        SweepClass c;
        c.name = ClassNameOnTop(L);
        c.object = classObject;
        c.singleton = classObject->IsSingleton();
        std::vector<const RUDOLuaFace*> faces;
        RUDOLuaFace::CollectFaces(classObject->GetTypeRecord(), faces);
        // Bases first: a derived row of the same name replaces the base's.
        std::map<std::string, SweepRow> byName;
        std::set<std::string> classKnown, methodKnown;
        for (const RUDOLuaFace* face : faces) {
            if (c.singleton && face->IsInstanceOnly()) continue;
            for (const RUDOLuaFace::Row* row : face->GetRows()) {
                bool method = row->kind == RUDOLuaFace::METHOD && !c.singleton;
                byName[std::string(method ? "m:" : "f:") + row->name] = {row->name, row->letters ? row->letters : "",
                                                                         method};
                (method ? methodKnown : classKnown).insert(row->name);
            }
        }
        for (auto& entry : byName) c.rows.push_back(entry.second);
        AddUnlisted(L, classKnown, false, c.rows);
        lua_settop(L, top);
        if (!c.singleton && classObject->PushInterfaceTable(state)) AddUnlisted(L, methodKnown, true, c.rows);
        lua_settop(L, top);
        if (!c.name.empty()) classes.push_back(c);
    }
    std::sort(classes.begin(), classes.end(), [](const SweepClass& a, const SweepClass& b) { return a.name < b.name; });
    return classes;
}

// ---------------------------------------------------------------------------
// One class's calls

class ClassSweep {
public:
    ClassSweep(lua_State* L, const SweepClass& c, const SweepChildOptions& options)
        : L(L), mClass(c), mOptions(options) {}

    void Run() {
        int top = lua_gettop(L);
        RUDOLuaState state(L);
        mClass.object->PushClassTable(state);
        mClassTable = luaL_ref(L, LUA_REGISTRYINDEX);
        MakeValues();
        if (!mClass.singleton) MakeInstance();
        for (const SweepRow& row : mClass.rows) {
            if (row.method && mInstance == LUA_NOREF) continue;  // listed by MakeInstance
            for (const SweepArgs& args : SweepCallsFor(row.letters, row.method, mOptions.longMode)) Call(row, args);
            Frame(row);
        }
        // Each row once more with ordinary values: what the hostile calls
        // of later rows left behind meets the earlier ones.
        for (const SweepRow& row : mClass.rows) {
            if (row.method && mInstance == LUA_NOREF) continue;
            Call(row, SweepOrdinaryCall(row.letters, row.method), " (after the hostile calls)");
        }
        SweepRow last{"(every row)", "", false};
        Frame(last);
        lua_settop(L, top);
    }
    long Calls() const { return mNext; }

private:
    std::string Named(const SweepRow& row) const { return mClass.name + (row.method ? ":" : ".") + row.name; }

    // Announces call n and says whether it is to be made (calls before the
    // restart point were made by an earlier child).
    bool Announce(const std::string& what) {
        long n = mNext++;
        if (n < mOptions.from) return false;
        Report("CALL " + std::to_string(n) + " " + what);
        return true;
    }

    void Find(const std::string& what) { Report("FIND " + std::to_string(mNext - 1) + " " + what); }

    // The outcome of a protected call: errors are a script's ordinary
    // answer, except an exception that escaped a body with no message of
    // its own and the time limit.
    void Judge(int status) {
        if (status == 0) return;
        const char* message = lua_tostring(L, -1);
        std::string text = message ? message : "(no message)";
        if (text.find(kTimeLimit) != std::string::npos) Find("time limit: still running after the limit");
        else if (text.find("C++ exception") != std::string::npos) Find("escaped C++ exception: " + text);
    }

    void MakeValues() {
        RUDOLuaState state(L);
        auto* other = new RUDOSweepOther;
        state.Push(static_cast<RUDOLuaObject*>(other));
        mOther = luaL_ref(L, LUA_REGISTRYINDEX);
        auto* doomed = new RUDOSweepOther;
        state.Push(static_cast<RUDOLuaObject*>(doomed));
        mStale = luaL_ref(L, LUA_REGISTRYINDEX);
        delete doomed;
        mBigText.assign(1 << 20, 'x');
    }

    void MakeInstance() {
        bool announced = Announce(mClass.name + ".new()");
        lua_rawgeti(L, LUA_REGISTRYINDEX, mClassTable);
        lua_getfield(L, -1, "new");
        lua_remove(L, -2);
        Arm(L, mOptions.callSeconds);
        int status = lua_pcall(L, 0, 1, 0);
        Disarm(L);
        if (announced) Judge(status);
        if (status == 0 && lua_type(L, -1) == LUA_TUSERDATA) {
            mInstance = luaL_ref(L, LUA_REGISTRYINDEX);
        } else {
            lua_pop(L, 1);
            if (mOptions.from == 0) {
                Report("NOTE engine-made " + mClass.name +
                       ": no instance from a script (new gives none); its class functions are swept, its methods "
                       "need an instance the engine makes");
            }
        }
    }

    void Push(const SweepArg& a) {
        switch (a.kind) {
            case SweepArg::NIL: lua_pushnil(L); break;
            case SweepArg::NUMBER: lua_pushnumber(L, a.number); break;
            case SweepArg::TRUE_: lua_pushboolean(L, 1); break;
            case SweepArg::FALSE_: lua_pushboolean(L, 0); break;
            case SweepArg::TEXT: lua_pushliteral(L, "sweep"); break;
            case SweepArg::EMPTY_TEXT: lua_pushliteral(L, ""); break;
            case SweepArg::BIG_TEXT: lua_pushlstring(L, mBigText.data(), mBigText.size()); break;
            case SweepArg::BAD_TEXT: lua_pushlstring(L, "a\0b\xff\xfe\xc0\x80z", 8); break;
            case SweepArg::SELF:
                lua_rawgeti(L, LUA_REGISTRYINDEX, mInstance != LUA_NOREF ? mInstance : mClassTable);
                break;
            case SweepArg::STALE: lua_rawgeti(L, LUA_REGISTRYINDEX, mStale); break;
            case SweepArg::OTHER: lua_rawgeti(L, LUA_REGISTRYINDEX, mOther); break;
            case SweepArg::TABLE: lua_newtable(L); break;
            case SweepArg::SELF_TABLE:
                lua_newtable(L);
                lua_pushvalue(L, -1);
                lua_rawseti(L, -2, 1);
                lua_pushvalue(L, -1);
                lua_setfield(L, -2, "self");
                break;
            case SweepArg::FIELD_TABLE:
                luaL_loadstring(L,
                                "local v = ... return setmetatable({}, {__index = function(_, k) "
                                "if type(k) == 'string' then return v end end})");
                lua_pushnumber(L, a.number);
                lua_call(L, 1, 1);
                break;
            case SweepArg::FUNCTION: luaL_loadstring(L, "return"); break;
            case SweepArg::RAISING: luaL_loadstring(L, "error('sweep: raised by an argument')"); break;
            case SweepArg::THREAD: {
                lua_State* thread = lua_newthread(L);
                luaL_loadstring(thread, "return");
                break;
            }
            case SweepArg::LIGHT: lua_pushlightuserdata(L, nullptr); break;
        }
    }

    void Call(const SweepRow& row, const SweepArgs& args, const char* when = "") {
        if (!Announce(Named(row) + DescribeArgs(args) + when)) return;
        int top = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, row.method ? mInstance : mClassTable);
        lua_getfield(L, -1, row.name.c_str());
        lua_remove(L, -2);
        for (const SweepArg& a : args) Push(a);
        Arm(L, mOptions.callSeconds);
        int status = lua_pcall(L, static_cast<int>(args.size()), LUA_MULTRET, 0);
        Disarm(L);
        Judge(status);
        lua_settop(L, top);
    }

    // One turn of the host's loop, then a full collection: what the row
    // left behind meets the update, the draw and the collector.
    void Frame(const SweepRow& row) {
        if (!Announce("frame and collection after " + Named(row))) return;
        Arm(L, mOptions.callSeconds);
        PumpHostEvents();
        YUTModulesUpdate();
        KESPModulesUpdate();
        KESPSDLAdapter* adapter = KESPGetHostAdapter();
        if (adapter) adapter->PrepareFrame();
        YUTRender();
        if (adapter) adapter->Present();
        lua_gc(L, LUA_GCCOLLECT, 0);
        Disarm(L);
    }

    lua_State* L;
    const SweepClass& mClass;
    const SweepChildOptions& mOptions;
    long mNext = 0;
    int mClassTable = LUA_NOREF, mInstance = LUA_NOREF, mOther = LUA_NOREF, mStale = LUA_NOREF;
    std::string mBigText;
};

}  // namespace

int SweepChildMain(const SweepChildOptions& options, const char* program) {
    signal(SIGALRM, OnAlarm);
    Report("CALL -1 " + (options.list ? std::string("listing") : options.className) + ": start-up");
    char* argv[] = {const_cast<char*>(program), nullptr};
    HostInitContext(1, argv);
    if (!StartInBundle()) {
        Report("FIND -1 the host did not start");
        return 1;
    }
    KESPSDLAdapter* adapter = KESPGetHostAdapter();
    if (adapter) adapter->InitRenderThread();
    YUTDetectGraphicsContext();
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return 1;
    lua_State* L = runtime->GetMainState().GetLuaState();
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    std::vector<SweepClass> classes = PublishedClasses(L);
    RUDORegisterLuaClass<RUDOSweepOther>();
    if (options.list) {
        for (const SweepClass& c : classes)
            Report("CLASS " + c.name + (c.singleton ? " singleton " : " factory ") + std::to_string(c.rows.size()));
        Report("DONE 0");
        return 0;
    }
    auto found =
        std::find_if(classes.begin(), classes.end(), [&](const SweepClass& c) { return c.name == options.className; });
    if (found == classes.end()) {
        Report("FIND -1 no published class " + options.className);
        return 1;
    }
    ClassSweep sweep(L, *found, options);
    sweep.Run();
    // The class's objects go with the context: their destructors run on
    // whatever state the calls left.
    Report("CALL -2 " + options.className + ": the context's end");
    KESPEndHostContext();
    Report("DONE " + std::to_string(sweep.Calls()));
    return 0;
}
