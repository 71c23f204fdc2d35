// The script face of the grammar parser, and the tree walk that calls the
// script's callbacks.
#include <utility>
#include <vector>

#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBFileStream.h"
#include "rudo-datautil/RUDOParser.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"

void RUDOParser::Traverse(const JBSyntaxNode* node, RUDOLuaState& state) {
    if (!node) return;
    // Counted down also when an error leaves a callback by a long jump.
    struct Walking {
        int& count;
        explicit Walking(int& c) : count(c) { ++count; }
        ~Walking() { --count; }
    } walking(mTraversals);
    // An explicit stack: a tree is as deep as its input is long.
    std::vector<std::pair<const JBSyntaxNode*, size_t>> path;
    path.emplace_back(node, 0);
    // What a callback's push leaves behind (a cleared reference pushes nil,
    // one whose owner is gone nothing) goes with the top restored.
    const int top = lua_gettop(state);
    while (!path.empty()) {
        const JBSyntaxNode* n = path.back().first;
        size_t& next = path.back().second;
        if (!n->HasChildren()) {
            if (mTerminalCallback.PushRef(state)) {
                state.Push(static_cast<double>(n->id));
                state.Push(static_cast<double>(n->line));
                state.Push(n->text);
                state.DebugCall(3, 0);
            }
            lua_settop(state, top);
            path.pop_back();
            continue;
        }
        if (next == 0) {
            if (mStartCallback.PushRef(state)) {
                state.Push(static_cast<double>(n->id));
                state.Push(static_cast<double>(n->line));
                state.Push(n->name);
                state.DebugCall(3, 0);
            }
            lua_settop(state, top);
        }
        if (next < n->CountChildren()) {
            const JBSyntaxNode* child = n->GetChild(next++);
            path.emplace_back(child, 0);
            continue;
        }
        if (mEndCallback.PushRef(state)) {
            state.Push(static_cast<double>(n->id));
            state.DebugCall(1, 0);
        }
        lua_settop(state, top);
        path.pop_back();
    }
}

namespace {

// A load from one of traverse's callbacks would free the tree being walked.
void RefuseDuringTraverse(RUDOParser& self, RUDOLuaCall& call, const char* name) {
    if (self.IsTraversing())
        luaL_error(call, "RUDOParser:%s: refused while traverse walks the tree (call it after traverse returns)", name);
}

}  // namespace

/// local parser = RUDOParser.new()
/// parser:loadRules("sums.cgt")                 -- the compiled grammar tables
/// parser:loadString("1 + 2")
/// parser:setCallbacks(function(id, line, name) end, nil, function(id, line, text) end)   -- a rule entered, left; a token
/// parser:traverse()
RUDO_LUA_FACE(RUDOParser) {
    face.Methods({
        /// (path: string) -> nothing
        /// Loads the compiled grammar tables the parser parses by (a missing file is reported); load them before `loadFile` or `loadString`.
        {"loadRules", "US",
         [](RUDOParser& self, RUDOLuaCall& call) {
             RefuseDuringTraverse(self, call, "loadRules");
             const char* path = call.Next<const char*>("");
             if (RUDOLogReporter::CheckFileExists(path, &call)) self.LoadRules(path);
         }},
        /// (path: string) -> nothing
        /// Parses a file by the loaded grammar into a syntax tree for `traverse` (no tree when the parse fails; a missing file is reported). Raises an error when called from a `traverse` callback.
        {"loadFile", "US",
         [](RUDOParser& self, RUDOLuaCall& call) {
             RefuseDuringTraverse(self, call, "loadFile");
             const char* path = call.Next<const char*>("");
             if (!RUDOLogReporter::CheckFileExists(path, &call)) return;
             JBFileStream file;
             if (!file.OpenRead(path)) return;
             self.Parse(file);
         }},
        /// (text: string = "") -> nothing
        /// Parses the string by the loaded grammar into a syntax tree for `traverse`. Raises an error when called from a `traverse` callback.
        {"loadString", "US",
         [](RUDOParser& self, RUDOLuaCall& call) {
             RefuseDuringTraverse(self, call, "loadString");
             size_t n = 0;
             const char* text =
                 lua_type(call, call.Position()) == LUA_TSTRING ? lua_tolstring(call, call.Position(), &n) : "";
             JBByteStream stream(static_cast<const void*>(text), n, n);
             self.Parse(stream);
         }},
        /// (onStart: function(id, line, name) = none, onEnd: function(id, line, name) = none, onTerminal: function(id, line, text) = none) -> nothing
        /// Sets the functions `traverse` calls on entering a rule's node, on leaving it and at each token; nil clears one.
        {"setCallbacks", "U***",
         [](RUDOParser& self, RUDOLuaCall& call) {
             RUDOLuaOwnedRef* refs[3] = {&self.mStartCallback, &self.mEndCallback, &self.mTerminalCallback};
             for (int i = 0; i < 3; ++i) {
                 const int idx = call.Position() + i;
                 if (call.IsNilOrNone(idx)) refs[i]->Clear();
                 else refs[i]->SetRef(&self, call, idx);
             }
         }},
        /// () -> nothing
        /// Walks the syntax tree of the last parse depth first, calling the callbacks of `setCallbacks` (blocks until done; a callback's error is reported and the walk goes on). Nothing happens without a tree.
        {"traverse", "U", [](RUDOParser& self, RUDOLuaCall& call) { self.Traverse(self.GetTree(), call); }},
    });
}
