// The child: the host's own start-up (window, system package, the game's
// start script), then the calls of each class the parent hands out, from
// the main Lua state, as a start script makes them, with one frame of the
// host's loop after each row so that updates and draws meet what the row
// left behind. Between classes the worker lets go of the class's objects
// and collects them, so their destructors run with the class's calls.
//
// Time: a count hook raises a Lua error once the call's time is up (a loop
// in script code, a listener that never ends); an alarm tells the parent
// when native code holds on past twice that (the parent ends the child if
// it stays silent). The JIT is off so that the hook runs everywhere. Both
// count the process's processor time, not the wall clock: on a loaded
// machine (or a long run at low priority) a call waiting for a core is not
// a slow call. A call that waits without working is the parent's watchdog's.
//
// (The alarm tells the parent rather than ending the child: a sanitizer
// may still be writing the report that says what happened.)
#include "SweepChild.h"

#include <signal.h>
#include <sys/types.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SweepArgs.h"
#include "SweepClasses.h"
#include "SweepSetup.h"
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
    timespec t = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const char kTimeLimit[] = "sweep: the call's time limit was reached";
// The mark of an exercise's error that says the engine's answer broke what
// a game relies on (SweepSetup.h).
const char kInvariant[] = "sweep invariant:";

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
    const double limit = 2 * seconds + 1;
    timer.it_value.tv_sec = static_cast<time_t>(limit);
    timer.it_value.tv_usec = static_cast<suseconds_t>((limit - std::floor(limit)) * 1e6);
    setitimer(ITIMER_PROF, &timer, nullptr);
}

void Disarm(lua_State* L) {
    itimerval timer = {};
    setitimer(ITIMER_PROF, &timer, nullptr);
    lua_sethook(L, nullptr, 0, 0);
    gDeadline = HUGE_VAL;
}

// ---------------------------------------------------------------------------
// The published classes and their rows

struct SweepRow {
    std::string name;
    std::string letters;
    bool method = false;        // called on an instance
    const char* why = nullptr;  // set for a row that ends the host on purpose
};

// Rows that end the host on purpose: the report lists them, the sweep never
// calls them (each call would be a crash of its own making).
struct IntentionalRow {
    const char* className;
    const char* row;
    const char* why;
};
const IntentionalRow kIntentionalRows[] = {
    {"RUDOSim", "crash", "aborts the host on purpose (a crash for testing crash handling)"},
};

const char* IntentionalWhy(const std::string& className, const std::string& row) {
    for (const IntentionalRow& r : kIntentionalRows)
        if (className == r.className && row == r.row) return r.why;
    return nullptr;
}

struct SweepClass {
    std::string name;
    RUDOLuaClass* object = nullptr;
    bool singleton = false;
    std::vector<SweepRow> rows;
};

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
    for (const SweepPublishedClass& published : SweepPublishedClasses(L)) {
        RUDOLuaClass* classObject = published.object;
        RUDOLuaState state(L);
        int top = lua_gettop(L);
        if (!classObject->PushClassTable(state) || !lua_istable(L, -1)) {
            lua_settop(L, top);
            continue;
        }
        SweepClass c;
        c.name = published.name;
        c.object = classObject;
        c.singleton = published.singleton;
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
        for (SweepRow& row : c.rows) row.why = IntentionalWhy(c.name, row.name);
        if (!c.name.empty()) classes.push_back(c);
    }
    std::sort(classes.begin(), classes.end(), [](const SweepClass& a, const SweepClass& b) { return a.name < b.name; });
    return classes;
}

// ---------------------------------------------------------------------------
// One class's calls

// The argument values every class meets, made once per worker: pushing
// them is a registry read (a 1 MiB string copied, or a chunk compiled, per
// call would cost more than most calls).
struct SweepValues {
    int other = LUA_NOREF, stale = LUA_NOREF, bigText = LUA_NOREF;
    int function = LUA_NOREF, raising = LUA_NOREF, fieldTable = LUA_NOREF;

    void Make(lua_State* L) {
        RUDOLuaState state(L);
        auto* live = new RUDOSweepOther;
        state.Push(static_cast<RUDOLuaObject*>(live));
        other = luaL_ref(L, LUA_REGISTRYINDEX);
        auto* doomed = new RUDOSweepOther;
        state.Push(static_cast<RUDOLuaObject*>(doomed));
        stale = luaL_ref(L, LUA_REGISTRYINDEX);
        delete doomed;
        std::string big(1 << 20, 'x');
        lua_pushlstring(L, big.data(), big.size());
        bigText = luaL_ref(L, LUA_REGISTRYINDEX);
        luaL_loadstring(L, "return");
        function = luaL_ref(L, LUA_REGISTRYINDEX);
        luaL_loadstring(L, "error('sweep: raised by an argument')");
        raising = luaL_ref(L, LUA_REGISTRYINDEX);
        luaL_loadstring(L,
                        "local v = ... return setmetatable({}, {__index = function(_, k) "
                        "if type(k) == 'string' then return v end end})");
        fieldTable = luaL_ref(L, LUA_REGISTRYINDEX);
    }
};

// Calls of a row between two frames: a call may leave a few MB for the
// frame (a circle of the drawing's most steps keeps 3 MB of vertices), so
// that no row holds more than about 200 MB however many calls it has.
constexpr int kCallsPerFrame = 64;

class ClassSweep {
public:
    ClassSweep(lua_State* L, const SweepClass& c, const SweepChildOptions& options, const SweepValues& values,
               long from)
        : L(L), mClass(c), mOptions(options), mValues(values), mFrom(from), mSetup(SweepSetupFor(c.name)) {}
    ~ClassSweep() {
        for (int ref : {mInstance, mClassTable, mKeep, mExercise, mMembers, mFallback})
            luaL_unref(L, LUA_REGISTRYINDEX, ref);
    }

    void Run() {
        int top = lua_gettop(L);
        RUDOLuaState state(L);
        mClass.object->PushClassTable(state);
        mClassTable = luaL_ref(L, LUA_REGISTRYINDEX);
        if (!mClass.singleton) MakeInstance();
        if (mSetup) SetUp();
        for (const SweepRow& row : mClass.rows) {
            if (row.method && mInstance == LUA_NOREF) continue;  // listed by MakeInstance
            if (row.why) {
                if (mFrom == 0) Report("NOTE intentional " + Named(row) + ": " + row.why + "; not called");
                continue;
            }
            // A game draws frames between its calls: what each call left
            // for the frame (immediate drawing keeps its vertices until
            // the draw) goes every few calls, not only after the row's
            // hundreds of calls in the long mode.
            int sinceFrame = 0;
            for (const SweepArgs& args : CallsFor(row)) {
                Call(row, args);
                if (++sinceFrame == kCallsPerFrame) {
                    Frame(row, " (within the row)");
                    sinceFrame = 0;
                }
            }
            Frame(row);
        }
        // Each row once more with ordinary values: what the hostile calls
        // of later rows left behind meets the earlier ones.
        for (const SweepRow& row : mClass.rows) {
            if ((row.method && mInstance == LUA_NOREF) || row.why) continue;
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
        if (n < mFrom) return false;
        Report("CALL " + std::to_string(n) + " " + what);
        return true;
    }

    void Find(const std::string& what) { Report("FIND " + std::to_string(mNext - 1) + " " + what); }

    // The outcome of a protected call: errors are a script's ordinary
    // answer, except the time limit and an exception that escaped a body:
    // one the virtual machine caught ("C++ exception"), or one the face's
    // entry caught and raised as a script error naming the row (the body
    // still did not complete).
    void Judge(int status) {
        if (status == 0) return;
        const char* message = lua_tostring(L, -1);
        std::string text = message ? message : "(no message)";
        if (text.find(kTimeLimit) != std::string::npos) Find("time limit: still running after the limit");
        else if (text.find(kInvariant) != std::string::npos) Find("wrong answer: " + text);
        else if (text.find("C++ exception") != std::string::npos ||
                 text.find("the engine could not complete the call") != std::string::npos)
            Find("escaped C++ exception: " + text);
    }

    // The row's argument sets, and those of its other form (SweepSetup.h).
    std::vector<SweepArgs> CallsFor(const SweepRow& row) const {
        std::vector<SweepArgs> calls = SweepCallsFor(row.letters, row.method, mOptions.longMode);
        const std::string form = SweepFormOf(mSetup, row.name);
        if (form.empty()) return calls;
        std::set<std::string> seen;
        for (const SweepArgs& args : calls) seen.insert(DescribeArgs(args));
        for (SweepArgs& args : SweepCallsFor(form, row.method, mOptions.longMode))
            if (seen.insert(DescribeArgs(args)).second) calls.push_back(std::move(args));
        return calls;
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
            NoteLookup();
        } else {
            lua_pop(L, 1);
            if (mFrom == 0) {
                Report("NOTE engine-made " + mClass.name +
                       ": no instance from a script (new gives none); its class functions are swept, its methods "
                       "need an instance the engine makes");
            }
        }
    }

    // Rows of the object base can take the instance's methods away from
    // scripts: setInterface(nil) removes the table its member table falls
    // back to, setMembers replaces the member table. Every row after them
    // would find no method (an ordinary script error), and the sweep would
    // call none of them. The member table and its fallback as `new` made
    // them are put back after each call; the engine's side of the object
    // stays as the call left it.
    // Pushes the instance and answers its object (null when it has none).
    RUDOLuaObject* PushInstanceObject(RUDOLuaState& state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, mInstance);
        return state.GetLuaObject<RUDOLuaObject>(-1, false);
    }

    void NoteLookup() {
        RUDOLuaState state(L);
        const int top = lua_gettop(L);
        RUDOLuaObject* object = PushInstanceObject(state);
        if (object && object->PushMemberTable(state) && lua_istable(L, -1)) {
            if (!lua_getmetatable(L, -1)) lua_pushnil(L);
            mFallback = luaL_ref(L, LUA_REGISTRYINDEX);
            mMembers = luaL_ref(L, LUA_REGISTRYINDEX);
        }
        lua_settop(L, top);
    }

    void KeepLookup() {
        if (mMembers == LUA_NOREF) return;
        RUDOLuaState state(L);
        const int top = lua_gettop(L);
        RUDOLuaObject* object = PushInstanceObject(state);
        if (object) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, mMembers);
            const int members = lua_gettop(L);
            if (!object->PushMemberTable(state) || !lua_rawequal(L, -1, members))
                object->SetMemberTable(state, members);
            lua_rawgeti(L, LUA_REGISTRYINDEX, mFallback);
            if (!lua_getmetatable(L, members)) lua_pushnil(L);
            if (!lua_rawequal(L, -1, -2)) {
                lua_pop(L, 1);
                lua_setmetatable(L, members);
            }
        }
        lua_settop(L, top);
    }

    // The class's set-up (SweepSetup.h), made on every start of the class,
    // a restarted one too: the calls after the restart point meet an object
    // prepared as the first child's was. A set-up that fails is a finding:
    // the sweep would otherwise go on without what it was meant to reach.
    void SetUp() {
        const bool announced = Announce(mClass.name + ": set-up");
        lua_newtable(L);
        mKeep = luaL_ref(L, LUA_REGISTRYINDEX);
        if (mSetup->exercise) {
            if (luaL_loadstring(L, mSetup->exercise) == 0) {
                mExercise = luaL_ref(L, LUA_REGISTRYINDEX);
            } else {
                if (announced) Find(std::string("the exercise does not compile: ") + lua_tostring(L, -1));
                lua_pop(L, 1);
            }
        }
        if (!mSetup->setUp) return;
        int status = luaL_loadstring(L, mSetup->setUp);
        if (status == 0) {
            PushSubject();
            lua_rawgeti(L, LUA_REGISTRYINDEX, mKeep);
            Arm(L, mOptions.callSeconds);
            status = lua_pcall(L, 2, 0, 0);
            Disarm(L);
        }
        if (status != 0) {
            if (announced) Find(std::string("set-up failed: ") + lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }

    // The class's exercise after a call: its own call, so that a fault in
    // what it reaches names the call that set it up.
    // It is given the row's name and the call's arguments after the
    // object, so that it can check the answer the call asked for.
    void Exercise(const std::string& after, const SweepRow& row, const SweepArgs& args) {
        if (mExercise == LUA_NOREF || !Announce(after + ", then the exercise")) return;
        int top = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, mExercise);
        PushSubject();
        lua_rawgeti(L, LUA_REGISTRYINDEX, mKeep);
        lua_pushstring(L, row.name.c_str());
        const size_t from = row.method && !args.empty() ? 1 : 0;
        for (size_t i = from; i < args.size(); ++i) Push(args[i]);
        Arm(L, mOptions.callSeconds);
        int status = lua_pcall(L, 3 + int(args.size() - from), 0, 0);
        Disarm(L);
        Judge(status);
        lua_settop(L, top);
        KeepLookup();
    }

    // The object the set-up and the exercise work on: the instance, or the
    // class table where there is none.
    void PushSubject() { lua_rawgeti(L, LUA_REGISTRYINDEX, mInstance != LUA_NOREF ? mInstance : mClassTable); }

    void Push(const SweepArg& a) {
        switch (a.kind) {
            case SweepArg::NIL: lua_pushnil(L); break;
            case SweepArg::NUMBER: lua_pushnumber(L, a.number); break;
            case SweepArg::TRUE_: lua_pushboolean(L, 1); break;
            case SweepArg::FALSE_: lua_pushboolean(L, 0); break;
            case SweepArg::TEXT: lua_pushliteral(L, "sweep"); break;
            case SweepArg::EMPTY_TEXT: lua_pushliteral(L, ""); break;
            case SweepArg::BIG_TEXT: lua_rawgeti(L, LUA_REGISTRYINDEX, mValues.bigText); break;
            case SweepArg::BAD_TEXT: lua_pushlstring(L, "a\0b\xff\xfe\xc0\x80z", 8); break;
            case SweepArg::SELF:
                lua_rawgeti(L, LUA_REGISTRYINDEX, mInstance != LUA_NOREF ? mInstance : mClassTable);
                break;
            case SweepArg::STALE: lua_rawgeti(L, LUA_REGISTRYINDEX, mValues.stale); break;
            case SweepArg::OTHER: lua_rawgeti(L, LUA_REGISTRYINDEX, mValues.other); break;
            case SweepArg::TABLE: lua_newtable(L); break;
            case SweepArg::SELF_TABLE:
                lua_newtable(L);
                lua_pushvalue(L, -1);
                lua_rawseti(L, -2, 1);
                lua_pushvalue(L, -1);
                lua_setfield(L, -2, "self");
                break;
            case SweepArg::FIELD_TABLE:
                lua_rawgeti(L, LUA_REGISTRYINDEX, mValues.fieldTable);
                lua_pushnumber(L, a.number);
                lua_call(L, 1, 1);
                break;
            case SweepArg::FUNCTION: lua_rawgeti(L, LUA_REGISTRYINDEX, mValues.function); break;
            case SweepArg::RAISING: lua_rawgeti(L, LUA_REGISTRYINDEX, mValues.raising); break;
            case SweepArg::THREAD: {
                lua_State* thread = lua_newthread(L);
                lua_rawgeti(L, LUA_REGISTRYINDEX, mValues.function);
                lua_xmove(L, thread, 1);
                break;
            }
            case SweepArg::LIGHT: lua_pushlightuserdata(L, nullptr); break;
        }
    }

    void Call(const SweepRow& row, const SweepArgs& args, const char* when = "") {
        const std::string what = Named(row) + DescribeArgs(args) + when;
        if (Announce(what)) MakeCall(row, args);
        Exercise(what, row, args);
    }

    void MakeCall(const SweepRow& row, const SweepArgs& args) {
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
        KeepLookup();
    }

    // One turn of the host's loop, then a full collection: what the row
    // left behind meets the update, the draw and the collector.
    void Frame(const SweepRow& row, const char* when = "") {
        if (!Announce("frame and collection after " + Named(row) + when)) return;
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
    const SweepValues& mValues;
    const long mFrom;
    long mNext = 0;
    const SweepSetup* const mSetup;
    int mClassTable = LUA_NOREF, mInstance = LUA_NOREF;
    int mKeep = LUA_NOREF, mExercise = LUA_NOREF;
    int mMembers = LUA_NOREF, mFallback = LUA_NOREF;  // the instance's lookup as new made it
};

double ProcessorSeconds() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
}

// The next line of the job descriptor ("" at its end).
std::string NextJob() {
    std::string line;
    char c;
    while (read(kSweepJobFd, &c, 1) == 1) {
        if (c == '\n') return line;
        line += c;
    }
    return line;
}

}  // namespace

int SweepChildMain(const SweepChildOptions& options, const char* program) {
    signal(SIGPROF, OnAlarm);
    Report("CALL -1 worker: start-up");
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
    for (const SweepClass& c : classes)
        Report("CLASS " + c.name + (c.singleton ? " singleton " : " factory ") + std::to_string(c.rows.size()));
    SweepValues values;
    values.Make(L);
    Report("STARTED " + std::to_string(ProcessorSeconds()));
    for (;;) {
        Report("NEXT");
        std::string job = NextJob();
        if (job.compare(0, 6, "SWEEP ") != 0) break;
        char* rest = nullptr;
        long from = std::strtol(job.c_str() + 6, &rest, 10);
        std::string name = rest && *rest == ' ' ? rest + 1 : "";
        auto found = std::find_if(classes.begin(), classes.end(), [&](const SweepClass& c) { return c.name == name; });
        if (found == classes.end()) {
            Report("FIND -1 no published class " + name);
            Report("DONE 0");
            continue;
        }
        const double cpuBefore = ProcessorSeconds();
        long calls = 0;
        {
            ClassSweep sweep(L, *found, options, values, from);
            sweep.Run();
            calls = sweep.Calls();
        }
        // What the class's calls made goes now, while its calls are the
        // last ones announced: destructors run on what the calls left.
        if (from <= calls) {
            Report("CALL " + std::to_string(calls) + " " + name + ": the collection of its objects");
            lua_gc(L, LUA_GCCOLLECT, 0);
            lua_gc(L, LUA_GCCOLLECT, 0);
        }
        Report("DONE " + std::to_string(calls + 1) + " " + std::to_string(ProcessorSeconds() - cpuBefore));
    }
    // What the engine still holds goes with the context.
    Report("CALL -2 the context's end");
    KESPEndHostContext();
    Report("EXIT");
    return 0;
}
