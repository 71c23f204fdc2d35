// The object tracking reports: the histogram of tracked objects by class,
// the leak report (creation stacks of the survivors of a full collection),
// and the leak report with the paths through which each survivor is still
// reachable, found by a walk over the whole Lua heap.
//
// Sections: group filter and histogram; histogram and leak reports; the
// reference search (values, stacks); the report with paths.
#include <cstdio>
#include <cstring>

#include "jb-vfs/JBVfsReplaceFile.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"

namespace {

// Goes through the RTTIBase side of the object, so object must not be null. BuildHistogram uses
// this text as its key, so objects whose class names are equal share one count.
const char* ClassName(RUDOLuaObject* object) {
    const RTTIBase* base = object;
    return base->TypeName();
}

// Appends one formatted pointer to a. The format must hold exactly one %p, and its output is cut
// at 63 characters: "[%p]" with the path "_G.t" gives "_G.t[", the address, then "]".
std::string Format(const char* format, const std::string& a, const void* p) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, format, p);
    return a + buffer;
}

// The report file: written beside the named file and put in its place when
// the report ends, so that a failure keeps the old report. Without a name, or
// when it cannot be made (logged), the report goes to the log.
struct ReportFile {
    ReportFile(const char* name, const char* who) : who(who) {
        // Without a name file stays null, and the reports hand that null to their log calls.
        if (!name) return;
        if (replacer.Begin(name)) file = replacer.GetFile();
        else jb_report_save_failure(who, replacer.GetPath(), replacer.GetReason());
    }
    // The commit happens when the report function returns, so the ReportFile must outlive every
    // write to file. If no file was opened there is nothing to commit.
    ~ReportFile() {
        if (file && !replacer.Commit()) jb_report_save_failure(who, replacer.GetPath(), replacer.GetReason());
    }
    // Kept as a bare pointer and read again in the destructor, so the text must outlive the
    // report; the callers here pass string literals.
    const char* who;
    JBVfsFileReplacer replacer;
    JBVfsFile* file = nullptr;
};

}  // namespace

// --- group filter and histogram -------------------------------------------------------

bool RUDOLuaRuntime::PassesGroup(const TrackingRecord& record, const char* group) const {
    // A null group lets every record through.
    return !group || record.group == group;
}

// Adds to whatever out already holds and does not clear it, so callers pass a fresh histogram.
void RUDOLuaRuntime::BuildHistogram(Histogram& out, const char* group) const {
    for (const auto& entry : mTracked) {
        if (PassesGroup(entry.second, group)) ++out[ClassName(entry.first)];
    }
}

// Leaves exactly one new table on the stack, empty when no tracked object matches.
void RUDOLuaRuntime::PushHistogram(RUDOLuaState& state, const char* group) const {
    Histogram histogram;
    BuildHistogram(histogram, group);
    lua_State* L = state.GetLuaState();
    lua_newtable(L);
    for (const auto& entry : histogram) {
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        lua_pushnumber(L, (lua_Number)entry.second);
        // With the key and value pushed, the table sits at -3; the raw set pops both, so the table
        // is on top again for the next entry.
        lua_rawset(L, -3);
    }
}

// --- histogram and leak reports --------------------------------------------------------------

void RUDOLuaRuntime::ReportHistogram(const char* fileName, const char* group) {
    ReportFile out(fileName, "RUDOLuaRuntime.reportHistogram");
    JBLog* log = JBLog::Current();
    // Counts all tracked objects even when a group is given. Shares are therefore of the whole: 25
    // matching objects out of 200 print as 12.50%, and a group's shares need not add up to 100.
    uint64_t total = mTracked.size();
    log->LogF(LOG_REPORT, out.file, "tracking %d of %d allocated RUDOObjects\n", (int)total, (int)mLiveObjects.load());
    Histogram histogram;
    BuildHistogram(histogram, group);
    for (const auto& entry : histogram) {
        float share = total ? (float)entry.second / (float)total * 100.0f : 0.0f;
        log->LogF(LOG_REPORT, out.file, "%-32.32s %d (%.2f%% of %d)\n", entry.first.c_str(), (int)entry.second,
                  (double)share, (int)total);
    }
}

void RUDOLuaRuntime::ReportLeaks(const char* fileName, const char* group) {
    ReportFile out(fileName, "RUDOLuaRuntime.reportLeaks");
    JBLog* log = JBLog::Current();
    // Collects before listing, so that objects merely waiting for the collector are not reported
    // as survivors.
    ForceGarbageCollection(0);
    log->LogF(LOG_REPORT, out.file, "-- LUA OBJECT LEAK REPORT ------------\n");
    int count = 0;
    for (const auto& entry : mTracked) {
        if (!PassesGroup(entry.second, group)) continue;
        log->LogText(LOG_REPORT, out.file, entry.second.allocationTrace.c_str());
        ++count;
    }
    log->LogF(LOG_REPORT, out.file, "-- END LEAK REPORT (Total Objects: %d) ---------\n", count);
}

void RUDOLuaRuntime::ReportRefCounts(const char* group) const {
    for (const auto& entry : mTracked) {
        if (!PassesGroup(entry.second, group)) continue;
        jb_printf("%s<%p>\t->%d\n", ClassName(entry.first), (void*)entry.first, (int)entry.first->GetRefCount());
    }
}

// --- the reference search ---------------------------------------------------------------------

bool RUDOLuaRuntime::IsLuaIdentifier(const char* text) {
    if (!text || !*text) return false;
    for (const char* c = text; *c; ++c) {
        unsigned char u = (unsigned char)*c;
        bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok) return false;
    }
    return true;
}

// Walks from three roots and fills walk with the paths to each tracked object. The globals go
// first, and there a value is expanded again for each path that leads to it. The stack and the
// strong references follow in the second phase, where anything already visited is not expanded
// again, so they mainly add what the globals do not reach. Any earlier content of walk is
// discarded.
void RUDOLuaRuntime::FindReferences(lua_State* L, JBVfsFile* file, const char* group, WalkState& walk) {
    if (!L) L = mMainState.GetLuaState();
    if (!L) return;
    walk = WalkState();
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    FindReferencesInValue(L, -1, file, "_G", group, walk);
    lua_pop(L, 1);
    walk.secondPhase = true;
    FindReferencesInStack(L, file, "<caller>", group, walk);
    RUDOLuaState state(L);
    mStrongRefs.PushTable(state);
    FindReferencesInValue(L, -1, file, "<STRONG REFS>", group, walk);
    lua_pop(L, 1);
}

// Recurses depth first, with path naming the way taken so far. Only tables, functions, full
// userdata and threads can lead to an object, so other types return at once. The stack is left as
// it was found.
void RUDOLuaRuntime::FindReferencesInValue(lua_State* L, int index, JBVfsFile* file, const std::string& path,
                                           const char* group, WalkState& walk) {
    if (!L) L = mMainState.GetLuaState();
    if (!L) return;
    RUDOLuaState state(L);
    index = state.AbsIndex(index);
    int type = lua_type(L, index);
    if (type != LUA_TTABLE && type != LUA_TFUNCTION && type != LUA_TUSERDATA && type != LUA_TTHREAD) return;
    // Each nested call reserves its own slots, because the parents' iterators and values stay on
    // the stack below it. If the stack cannot grow, this branch is dropped quietly.
    if (!lua_checkstack(L, 255)) return;
    int top = lua_gettop(L);

    RUDOLuaObject* object = nullptr;
    if (type == LUA_TUSERDATA && state.IsRudoUserdata(index)) {
        object = state.GetUserDataObject(index);
        if (object) {
            auto it = mTracked.find(object);
            if (it != mTracked.end() && PassesGroup(it->second, group)) {
                // Recorded before the visited test below, so an object already expanded still
                // gains each further path. The set drops identical paths.
                walk.results[object].insert(path);
                jb_printf("found: %s\n", path.c_str());
            }
        }
    }

    const void* identity = lua_topointer(L, index);
    // inProgress breaks cycles: _G._G leads back to a table still being expanded and stops here.
    // visited counts only in the second phase, while skip holds in both.
    if (walk.skip.count(identity) || walk.inProgress.count(identity) ||
        (walk.secondPhase && walk.visited.count(identity)))
        return;
    walk.inProgress.insert(identity);
    walk.visited.insert(identity);

    if (type == LUA_TTABLE) {
        bool noTraverse = false;
        if (lua_getmetatable(L, index)) {
            // A table opts out of the walk when its metatable has __no_traverse set to the boolean
            // true; other values, such as 1, do not count. The raw read keeps metamethods from
            // running.
            lua_pushliteral(L, "__no_traverse");
            lua_rawget(L, -2);
            noTraverse = lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1);
            lua_pop(L, 2);
        }
        if (!noTraverse) {
            int table = state.PushTableIterator(index);
            while (state.TableIteratorNext(table)) {
                // The iterator leaves a copy of the key and the value on top, with the key it
                // continues from beneath them.
                int keyIdx = lua_gettop(L) - 1;
                int valueIdx = lua_gettop(L);
                int keyType = lua_type(L, keyIdx);
                std::string entry;
                bool skipEntry = false;
                switch (keyType) {
                    case LUA_TNUMBER: {
                        // lua_tostring turns a number into a string in place, so it works on a
                        // copy and leaves the key's type alone.
                        lua_pushvalue(L, keyIdx);
                        const char* text = lua_tostring(L, -1);
                        entry = path + "[" + (text ? text : "") + "]";
                        lua_pop(L, 1);
                        break;
                    }
                    case LUA_TLIGHTUSERDATA: entry = Format("[%p]", path, lua_touserdata(L, keyIdx)); break;
                    case LUA_TSTRING: {
                        const char* key = lua_tostring(L, keyIdx);
                        // Entries under these string keys are not followed, so no path runs
                        // through them.
                        static const char* const kHidden[] = {"__super", "__model", "__class", "__subclasses",
                                                              "__init"};
                        for (const char* hidden : kHidden)
                            if (strcmp(key, hidden) == 0) skipEntry = true;
                        if (IsLuaIdentifier(key)) entry = path + "." + key;
                        else entry = path + "['" + key + "']";
                        break;
                    }
                    case LUA_TBOOLEAN: entry = path + (lua_toboolean(L, keyIdx) ? "[true]" : "[false]"); break;
                    default: {  // table, function, thread, userdata keys
                        std::string word = keyType == LUA_TTABLE      ? "table"
                                           : keyType == LUA_TFUNCTION ? "function"
                                           : keyType == LUA_TTHREAD   ? "thread"
                                                                      : "userdata";
                        if (keyType == LUA_TUSERDATA && state.IsRudoUserdata(keyIdx)) {
                            RUDOLuaObject* keyObject = state.GetUserDataObject(keyIdx);
                            // A userdata key that no longer has an object is passed over together
                            // with its value.
                            if (!keyObject) {
                                skipEntry = true;
                                break;
                            }
                            word = ClassName(keyObject);
                        }
                        entry = Format((": %p]"), path + "[" + word, lua_topointer(L, keyIdx));
                        // The key is itself a reference that can hold an object, so it is walked
                        // as well as the value, with "(as key)" marking the path.
                        FindReferencesInValue(L, keyIdx, file, entry + "(as key)", group, walk);
                        break;
                    }
                }
                if (!skipEntry) FindReferencesInValue(L, valueIdx, file, entry, group, walk);
            }
        }
    } else if (type == LUA_TFUNCTION) {
        for (int n = 1;; ++n) {
            const char* name = lua_getupvalue(L, index, n);
            if (!name) break;
            // Upvalues of C functions have the empty string as their name, so their number is
            // shown instead, as in "<upvalue: 2>".
            std::string up = path + ".<upvalue: " + (*name ? std::string(name) : std::to_string(n)) + ">";
            FindReferencesInValue(L, -1, file, up, group, walk);
            lua_pop(L, 1);
        }
        lua_getfenv(L, index);
        const void* env = lua_topointer(L, -1);
        FindReferencesInValue(L, -1, file, Format(".<env: %p>", path, env), group, walk);
        // Many functions share one environment. Once it has been walked under the first of them it
        // is skipped for the rest, which keeps the same contents from being repeated below every
        // function.
        walk.skip.insert(env);
        lua_pop(L, 1);
    } else if (type == LUA_TTHREAD) {
        lua_State* thread = lua_tothread(L, index);
        // The state doing the walk is left out here; FindReferences covers its stack under
        // "<caller>".
        if (thread && thread != L) FindReferencesInStack(thread, file, path + ".<thread>", group, walk);
    } else if (object) {
        // An engine object can hold Lua values in its member table and its ref table, so both are
        // followed. Each lua_settop drops whatever the push left before the next step.
        if (object->PushMemberTable(state)) FindReferencesInValue(L, -1, file, path + ".<member>", group, walk);
        lua_settop(L, top);
        if (object->PushRefTable(state)) FindReferencesInValue(L, -1, file, path + ".<ref>", group, walk);
        lua_settop(L, top);
    }
    lua_settop(L, top);
    // Taken off only after the children are done, so that in the first phase another path may
    // expand this value again.
    walk.inProgress.erase(identity);
}

// Visits every active call level of L, innermost first, with its locals and then the running
// function, whose upvalues and environment are followed in turn. A thread with no active call adds
// nothing.
void RUDOLuaRuntime::FindReferencesInStack(lua_State* L, JBVfsFile* file, const std::string& path, const char* group,
                                           WalkState& walk) {
    if (!L) return;
    lua_Debug ar;
    for (int i = 0; lua_getstack(L, i, &ar); ++i) {
        if (!lua_checkstack(L, 255)) return;
        std::string level = path + "[stack: " + std::to_string(i) + "]";
        for (int n = 1;; ++n) {
            const char* name = lua_getlocal(L, &ar, n);
            if (!name) break;
            FindReferencesInValue(L, -1, file, level + "." + name, group, walk);
            lua_pop(L, 1);
        }
        // The "f" option pushes the function of this level, which the pop below removes.
        lua_getinfo(L, "f", &ar);
        FindReferencesInValue(L, -1, file, path + ".<func>", group, walk);
        lua_pop(L, 1);
    }
}

// --- the report with paths ------------------------------------------------------------------------

void RUDOLuaRuntime::ReportLeakReferences(const char* fileName, const char* group) {
    ReportFile out(fileName, "RUDOLuaRuntime.reportLeaks");
    JBLog* log = JBLog::Current();
    jb_printf("start finding lua refs\n");
    WalkState walk;
    // The walk runs before anything is printed, so its results can be looked up for each object
    // below.
    FindReferences(mMainState.GetLuaState(), out.file, group, walk);
    jb_printf("done findindg lua refs\n");

    // Groups objects by equal creation trace, so that a trace shared by many is printed once.
    // Three objects from one place and one from another give "Allocation: 3" and "Allocation: 1",
    // in the order of the trace text.
    std::map<std::string, std::set<RUDOLuaObject*>> byTrace;
    for (const auto& entry : mTracked) {
        if (PassesGroup(entry.second, group)) byTrace[entry.second.allocationTrace].insert(entry.first);
    }
    log->LogF(LOG_REPORT, out.file, "------------------------------------------------\n");
    log->LogF(LOG_REPORT, out.file, "-- BEGIN LUA OBJECT LEAKS --\n");
    for (const auto& trace : byTrace) {
        log->LogF(LOG_REPORT, out.file, "Allocation: %lu\n", (unsigned long)trace.second.size());
        for (RUDOLuaObject* object : trace.second) {
            log->LogF(LOG_REPORT, out.file, "<%s> %p\n", ClassName(object), (void*)object);
            auto found = walk.results.find(object);
            // An object the walk did not reach is still listed, only without path lines.
            if (found == walk.results.end()) continue;
            for (const std::string& p : found->second) log->LogF(LOG_REPORT, out.file, "path: %s\n", p.c_str());
        }
        log->LogText(LOG_REPORT, out.file, trace.first.c_str());
        log->LogF(LOG_REPORT, out.file, "\n");
    }
    log->LogF(LOG_REPORT, out.file, "-- END LUA LEAKS --\n");
}
