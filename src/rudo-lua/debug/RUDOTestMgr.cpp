/*
 * Keeps the results of nested tests as a tree and turns that tree into a Lua table or JSON text.
 * The manager owns the root and holds a plain pointer to the open test: PushTest moves it down to
 * a new child, PopTest moves it back to the parent, and comments and failures go to the node it
 * points at. When it runs out of parents the log is written, but the tree stays readable until the
 * next suite or outermost test replaces it.
 */
#include "rudo-lua/debug/RUDOTestMgr.h"

#include <jansson.h>

#include "jb-stream/JBFileStream.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaRuntime.h"

// ---------------------------------------------------------------------------
// Results

void RUDOTestResult::PushLuaTable(RUDOLuaState& state) const {
    lua_State* L = state;
    // Room is asked for at each level, because the parents' unfinished tables stay on the stack
    // while a child builds its own.
    lua_checkstack(L, 8);
    lua_newtable(L);
    int t = lua_gettop(L);
    lua_pushlstring(L, name.data(), name.size());
    lua_setfield(L, t, "name");
    lua_pushboolean(L, passed);
    lua_setfield(L, t, "passed");
    if (!passed) {
        lua_pushlstring(L, error.data(), error.size());
        lua_setfield(L, t, "error");
    }
    lua_createtable(L, static_cast<int>(comments.size()), 0);
    for (size_t i = 0; i < comments.size(); ++i) {
        lua_pushlstring(L, comments[i].data(), comments[i].size());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setfield(L, t, "comments");
    lua_createtable(L, static_cast<int>(children.size()), 0);
    for (size_t i = 0; i < children.size(); ++i) {
        // The call leaves one finished table on top, which puts the children list at -2. Lua
        // arrays start at 1, so child 0 goes to slot 1.
        children[i]->PushLuaTable(state);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setfield(L, t, "children");
}

json_t* RUDOTestResult::ToJSON() const {
    json_t* object = json_object();
    // json_stringn refuses text that is not valid UTF-8: the key is left out.
    if (json_t* text = json_stringn(name.data(), name.size())) json_object_set_new(object, "name", text);
    json_object_set_new(object, "passed", json_boolean(passed));
    if (!passed) {
        if (json_t* text = json_stringn(error.data(), error.size())) json_object_set_new(object, "error", text);
    }
    json_t* list = json_array();
    for (const std::string& comment : comments) {
        if (json_t* text = json_stringn(comment.data(), comment.size())) json_array_append_new(list, text);
    }
    json_object_set_new(object, "comments", list);
    json_t* kids = json_array();
    // The _new calls take over the reference they are given, so only the outermost object is left
    // for the caller to release.
    for (const auto& child : children) json_array_append_new(kids, child->ToJSON());
    json_object_set_new(object, "children", kids);
    return object;
}

// ---------------------------------------------------------------------------
// The manager

RUDOTestMgr::~RUDOTestMgr() { mStepFunction.Clear(); }

void RUDOTestMgr::Step() {
    if (mStepFunction.IsEmpty()) return;
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (!runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    if (!mStepFunction.PushRef(state)) return;
    state.DebugCall(0, 0);
}

void RUDOTestMgr::Suite(const std::string& name) {
    mRoot.reset();
    // This pointer leads into the tree just freed, so the two are reset together.
    mCurrent = nullptr;
    mSuiteName = name;
}

void RUDOTestMgr::PushTest(const std::string& name) {
    RUDOTestResult* node = nullptr;
    if (mCurrent) {
        mCurrent->children.push_back(std::make_unique<RUDOTestResult>());
        // The vector holds pointers to nodes, so this address stays good when later children make
        // it grow.
        node = mCurrent->children.back().get();
    } else {
        mRoot = std::make_unique<RUDOTestResult>();
        node = mRoot.get();
        node->name = mSuiteName;  // replaced by the test's own name below
    }
    node->parent = mCurrent;
    node->passed = true;
    node->name = name;
    mCurrent = node;
}

bool RUDOTestMgr::PopTest() {
    if (mCurrent) {
        // Failure climbs one level per pop: a failed inner test marks its parent here, and the
        // parent passes it on when it closes itself.
        if (!mCurrent->passed && mCurrent->parent) mCurrent->parent->passed = false;
        mCurrent = mCurrent->parent;
    }
    if (!mCurrent) WriteLog();
    return mCurrent != nullptr;
}

void RUDOTestMgr::AddComment(const char* text) {
    if (!text || !mCurrent) return;
    mCurrent->comments.emplace_back(text);
}

void RUDOTestMgr::SetFailed(const char* text) {
    if (!text || !mCurrent) return;
    // The test stays open after a failure; a later one replaces the error text.
    mCurrent->passed = false;
    mCurrent->error = text;
    RUDOLogReporter::LogF(nullptr, LOG_REPORT, "%s - FAILED\n%s\n", mCurrent->name.c_str(), text);
}

std::string RUDOTestMgr::BuildLogText() const {
    if (!mRoot) return std::string();
    json_t* tree = mRoot->ToJSON();
    char* dumped = json_dumps(tree, JSON_INDENT(4) | JSON_SORT_KEYS);
    json_decref(tree);
    std::string text = dumped ? dumped : "";
    // json_dumps returns a malloc'd string that the caller frees, or null on failure, which free
    // accepts.
    free(dumped);
    text += "\n";
    return text;
}

void RUDOTestMgr::WriteLog() {
    if (!mRoot) return;
    std::string text = BuildLogText();
    JBFileStream file;
    if (!file.Open("log.json", JBFileStream::READ_WRITE_NEW)) return;
    // The text goes in as an argument, since a percent sign in a test name would otherwise be read
    // as a format.
    file.Print("%s", text.c_str());
    file.Close();
}
