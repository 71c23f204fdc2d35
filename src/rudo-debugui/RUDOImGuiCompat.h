// What the packaged library (1.86) needs between it and the numbering the
// scripts use (the docking build's colour, style and key values), and the
// begin/end bookkeeping of the bindings.
//
// The library aborts the process on a pop without a push or a window left
// open at Render. Every binding that opens a scope or pushes onto a stack
// records it here; a closing binding finds its record (closing, with a
// report, whatever was left open inside it) or refuses with a script error;
// at the end of the frame whatever is still open is closed and reported.
#pragma once

#include <cstdint>

struct ImGuiContext;
struct ImGuiIO;
struct lua_State;

namespace RUDOImGuiCompat {

enum : uint32_t {
    KEY_NAMED_BEGIN = 512,
    KEY_NAMED_END = 652,
    MOD_SHORTCUT = 2048,
    MOD_CTRL = 4096,
    MOD_SHIFT = 8192,
    MOD_ALT = 16384,
    MOD_SUPER = 32768,
};

// The scopes and stacks the bindings keep balanced.
enum Scope : uint8_t {
    WINDOW,
    CHILD,
    CHILD_FRAME,
    MENU_BAR,
    MAIN_MENU_BAR,
    MENU,
    POPUP,
    TOOLTIP,
    TABLE,
    TAB_BAR,
    TAB_ITEM,
    TREE,
    GROUP,
    COMBO,
    LIST_BOX,
    DISABLED,
    DRAG_SOURCE,
    DRAG_TARGET,
    CLIP_RECT,
    COLOR,
    STYLE_VAR,
    ID,
    ITEM_WIDTH,
    TEXT_WRAP,
    BUTTON_REPEAT,
    TAB_STOP,
    SCOPE_COUNT
};

// Colour and style-variable numbers of the scripts to the library's; -1
// where the library has no such entry.
int32_t Col(int32_t index);
int32_t StyleVar(int32_t index);
// The library's key index for a script key (512..651), or -1.
int32_t Key(int32_t key);
void InstallKeyMap(ImGuiIO& io);
void ApplyKey(ImGuiIO& io, uint32_t key, bool down);
// A name for a script key ("Tab", "A", "F1"), or "" for none.
const char* KeyName(int32_t key);

void BeginFrameGuard();
// Drops the records kept for a context about to be destroyed.
void ForgetContext(ImGuiContext* context);
// Records an opened scope or pushed entry.
void Opened(Scope scope);
// Closes the innermost record of `scope` through the library (closing the
// records above it first, reported); raises a script error when there is
// none.
void Close(lua_State* L, Scope scope, const char* binding);
// Raises a script error unless a record of `scope` is open (the library
// functions that work only inside a table or a tab bar).
void Require(lua_State* L, Scope scope, const char* binding);
// True when the frame still has records open (and closes them, reported).
bool FrameUnbalanced();
// Records still open in the current context (tests).
uint32_t OpenCount();

}  // namespace RUDOImGuiCompat
