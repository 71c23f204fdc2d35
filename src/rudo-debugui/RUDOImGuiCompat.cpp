/*
 * Keeps two things in step with the library: script numbers, turned into its colour, style and key
 * indices, and a list per context of what is open. Bindings append to the current context's list
 * through Opened; Close searches it from the innermost end, shuts what lies inside the match and
 * then the match itself. A frame starts with BeginFrameGuard and finishes its script part with
 * FrameUnbalanced, which empties the list before Render. The records are the only evidence Close
 * consults, so each must stand for one real begin or push in the library, made in that same
 * context.
 */
#include "rudo-debugui/RUDOImGuiCompat.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "rudo-lua/RUDOLogMgr.h"

namespace {

// The named keys in the scripts' numbering, from 512 on.
const char* const kCompatKeyNames[] = {"Tab",
                                       "LeftArrow",
                                       "RightArrow",
                                       "UpArrow",
                                       "DownArrow",
                                       "PageUp",
                                       "PageDown",
                                       "Home",
                                       "End",
                                       "Insert",
                                       "Delete",
                                       "Backspace",
                                       "Space",
                                       "Enter",
                                       "Escape",
                                       "LeftCtrl",
                                       "LeftShift",
                                       "LeftAlt",
                                       "LeftSuper",
                                       "RightCtrl",
                                       "RightShift",
                                       "RightAlt",
                                       "RightSuper",
                                       "Menu",
                                       "0",
                                       "1",
                                       "2",
                                       "3",
                                       "4",
                                       "5",
                                       "6",
                                       "7",
                                       "8",
                                       "9",
                                       "A",
                                       "B",
                                       "C",
                                       "D",
                                       "E",
                                       "F",
                                       "G",
                                       "H",
                                       "I",
                                       "J",
                                       "K",
                                       "L",
                                       "M",
                                       "N",
                                       "O",
                                       "P",
                                       "Q",
                                       "R",
                                       "S",
                                       "T",
                                       "U",
                                       "V",
                                       "W",
                                       "X",
                                       "Y",
                                       "Z",
                                       "F1",
                                       "F2",
                                       "F3",
                                       "F4",
                                       "F5",
                                       "F6",
                                       "F7",
                                       "F8",
                                       "F9",
                                       "F10",
                                       "F11",
                                       "F12",
                                       "Apostrophe",
                                       "Comma",
                                       "Minus",
                                       "Period",
                                       "Slash",
                                       "Semicolon",
                                       "Equal",
                                       "LeftBracket",
                                       "Backslash",
                                       "RightBracket",
                                       "GraveAccent",
                                       "CapsLock",
                                       "ScrollLock",
                                       "NumLock",
                                       "PrintScreen",
                                       "Pause",
                                       "Keypad0",
                                       "Keypad1",
                                       "Keypad2",
                                       "Keypad3",
                                       "Keypad4",
                                       "Keypad5",
                                       "Keypad6",
                                       "Keypad7",
                                       "Keypad8",
                                       "Keypad9",
                                       "KeypadDecimal",
                                       "KeypadDivide",
                                       "KeypadMultiply",
                                       "KeypadSubtract",
                                       "KeypadAdd",
                                       "KeypadEnter",
                                       "KeypadEqual",
                                       "GamepadStart",
                                       "GamepadBack",
                                       "GamepadFaceLeft",
                                       "GamepadFaceRight",
                                       "GamepadFaceUp",
                                       "GamepadFaceDown",
                                       "GamepadDpadLeft",
                                       "GamepadDpadRight",
                                       "GamepadDpadUp",
                                       "GamepadDpadDown",
                                       "GamepadL1",
                                       "GamepadR1",
                                       "GamepadL2",
                                       "GamepadR2",
                                       "GamepadL3",
                                       "GamepadR3",
                                       "GamepadLStickLeft",
                                       "GamepadLStickRight",
                                       "GamepadLStickUp",
                                       "GamepadLStickDown",
                                       "GamepadRStickLeft",
                                       "GamepadRStickRight",
                                       "GamepadRStickUp",
                                       "GamepadRStickDown",
                                       "MouseLeft",
                                       "MouseRight",
                                       "MouseMiddle",
                                       "MouseX1",
                                       "MouseX2",
                                       "MouseWheelX",
                                       "MouseWheelY",
                                       "ReservedForModCtrl",
                                       "ReservedForModShift",
                                       "ReservedForModAlt",
                                       "ReservedForModSuper"};
// The position in the table is the script key minus 512, so order matters as much as the count:
// "A" is entry 34 and therefore key 546. An entry inserted in the middle would shift every later
// name and break the numbers in InstallKeyMap.
static_assert(sizeof kCompatKeyNames / sizeof kCompatKeyNames[0] == 140, "the named keys run from 512 to 651");

// Indexed by Scope, in the enum's order. A name missing at the end would still compile and leave a
// null pointer for the reports to read, so a new scope needs its name here too.
const char* const kCompatScopeNames[RUDOImGuiCompat::SCOPE_COUNT] = {
    "window",     "child window",   "child frame", "menu bar",      "main menu bar",  "menu",         "popup",
    "tooltip",    "table",          "tab bar",     "tab item",      "tree node",      "group",        "combo",
    "list box",   "disabled block", "drag source", "drop target",   "clip rectangle", "style colour", "style variable",
    "identifier", "item width",     "text wrap",   "button repeat", "tab stop"};

// Open records per context, outermost first and innermost last; the values are Scope numbers.
std::unordered_map<ImGuiContext*, std::vector<uint8_t>> gCompatOpen;

// The first use in a context creates its empty list. The reference stays good while other contexts
// are added, but not after ForgetContext erases this one.
std::vector<uint8_t>& CompatStack() { return gCompatOpen[ImGui::GetCurrentContext()]; }

// Makes the one library call that undoes one record and leaves the list alone; the callers remove
// the record themselves. The library asserts when the matching begin or push is missing, so this
// runs only for something recorded.
void CompatLibraryClose(uint8_t scope) {
    using namespace RUDOImGuiCompat;
    switch (scope) {
        case WINDOW: ImGui::End(); break;
        case CHILD: ImGui::EndChild(); break;
        case CHILD_FRAME: ImGui::EndChildFrame(); break;
        case MENU_BAR: ImGui::EndMenuBar(); break;
        case MAIN_MENU_BAR: ImGui::EndMainMenuBar(); break;
        case MENU: ImGui::EndMenu(); break;
        case POPUP: ImGui::EndPopup(); break;
        case TOOLTIP: ImGui::EndTooltip(); break;
        case TABLE: ImGui::EndTable(); break;
        case TAB_BAR: ImGui::EndTabBar(); break;
        case TAB_ITEM: ImGui::EndTabItem(); break;
        case TREE: ImGui::TreePop(); break;
        case GROUP: ImGui::EndGroup(); break;
        case COMBO: ImGui::EndCombo(); break;
        case LIST_BOX: ImGui::EndListBox(); break;
        case DISABLED: ImGui::EndDisabled(); break;
        case DRAG_SOURCE: ImGui::EndDragDropSource(); break;
        case DRAG_TARGET: ImGui::EndDragDropTarget(); break;
        case CLIP_RECT: ImGui::PopClipRect(); break;
        // One record stands for one push, so the counted pops take exactly 1; a binding that
        // pushes several colours has to record several.
        case COLOR: ImGui::PopStyleColor(1); break;
        case STYLE_VAR: ImGui::PopStyleVar(1); break;
        case ID: ImGui::PopID(); break;
        case ITEM_WIDTH: ImGui::PopItemWidth(); break;
        case TEXT_WRAP: ImGui::PopTextWrapPos(); break;
        case BUTTON_REPEAT: ImGui::PopButtonRepeat(); break;
        case TAB_STOP: ImGui::PopAllowKeyboardFocus(); break;
        // SCOPE_COUNT and larger values name no scope and close nothing.
        default: break;
    }
}

// What was closed for the script, counted per kind: one report line per
// kind, however many were left open (a loop of pushes makes thousands).
struct CompatClosed {
    uint32_t count[RUDOImGuiCompat::SCOPE_COUNT] = {};
    // A kind enters only when its count leaves zero, so one slot per kind is enough. Closing
    // colour, colour, tree node gives counts 2 and 1, two kinds, and two report lines instead of
    // three.
    uint8_t order[RUDOImGuiCompat::SCOPE_COUNT] = {};  // the kinds in the order first closed
    uint32_t kinds = 0;
    void Add(uint8_t scope) {
        if (count[scope]++ == 0) order[kinds++] = scope;
    }
    // `one` for a single entry ("%s" the kind with its article), `many`
    // for more ("%u %s", the count and the kind).
    void Report(const char* prefix, const char* one, const char* many) const {
        for (uint32_t i = 0; i < kinds; ++i) {
            const uint8_t s = order[i];
            const char* name = kCompatScopeNames[s];
            char what[96];
            // The article follows the first letter of the name: "an identifier", "a window". Both
            // formats are handed in by the caller and must take exactly these arguments, in this
            // order.
            if (count[s] == 1) std::snprintf(what, sizeof what, one, std::strchr("aeiou", name[0]) ? "an" : "a", name);
            else std::snprintf(what, sizeof what, many, count[s], name);
            RUDOLogMgr::LogF(nullptr, LOG_ERROR, "%s%s\n", prefix, what);
        }
    }
};

// Entries that are no scope of their own may be closed out of order with
// one another (the library keeps them on separate stacks).
bool CompatIsStackEntry(uint8_t scope) { return scope >= RUDOImGuiCompat::CLIP_RECT; }

}  // namespace

namespace RUDOImGuiCompat {

// Script numbers count two docking colours that the library lacks, so everything after them moves
// down by two: 37 stays 37, 38 and 39 give -1, 40 becomes 38 and 54 becomes 52.
int32_t Col(int32_t index) {
    if (index < 0 || index > 54) return -1;
    if (index < 38) return index;
    if (index < 40) return -1;  // the docking colours
    return index - 2;
}

// Style variables share their numbering with the library, so this is a range check alone; the
// library's own count sets the upper end.
int32_t StyleVar(int32_t index) { return index >= 0 && index < ImGuiStyleVar_COUNT ? index : -1; }

// Subtracts the base of the named range: 512 gives 0, 651 gives 139, while 511, 652 and the
// modifier values give -1. The result indexes both the name table and the library's key state
// array.
int32_t Key(int32_t key) {
    return key >= int32_t(KEY_NAMED_BEGIN) && key < int32_t(KEY_NAMED_END) ? key - int32_t(KEY_NAMED_BEGIN) : -1;
}

// The text is static, so callers may keep the pointer.
const char* KeyName(int32_t key) {
    const int32_t k = Key(key);
    return k < 0 ? "" : kCompatKeyNames[k];
}

// Tells the library which slot of KeysDown holds each key it acts on. ApplyKey fills the slots
// through the same Key conversion, and the two must agree or navigation and editing keys would go
// unnoticed.
void InstallKeyMap(ImGuiIO& io) {
    struct Pair {
        ImGuiKey library;
        uint32_t script;
    };
    // These are the keys the library itself reacts to; other named keys still reach KeysDown,
    // where scripts can ask for them by index.
    static const Pair kPairs[] = {
        {ImGuiKey_Tab, 512},       {ImGuiKey_LeftArrow, 513}, {ImGuiKey_RightArrow, 514}, {ImGuiKey_UpArrow, 515},
        {ImGuiKey_DownArrow, 516}, {ImGuiKey_PageUp, 517},    {ImGuiKey_PageDown, 518},   {ImGuiKey_Home, 519},
        {ImGuiKey_End, 520},       {ImGuiKey_Insert, 521},    {ImGuiKey_Delete, 522},     {ImGuiKey_Backspace, 523},
        {ImGuiKey_Space, 524},     {ImGuiKey_Enter, 525},     {ImGuiKey_Escape, 526},     {ImGuiKey_KeyPadEnter, 615},
        {ImGuiKey_A, 546},         {ImGuiKey_C, 548},         {ImGuiKey_V, 567},          {ImGuiKey_X, 569},
        {ImGuiKey_Y, 570},         {ImGuiKey_Z, 571}};
    // For example ImGuiKey_A is mapped to 546 - 512 = 34, the slot that ApplyKey sets for script
    // key 546.
    for (const Pair& p : kPairs) io.KeyMap[p.library] = Key(int32_t(p.script));
}

// Modifier values set the library's modifier flags, named keys set their slot in KeysDown. The
// named key LeftCtrl (527) is of the second sort: it fills slot 15 and leaves KeyCtrl as it was.
void ApplyKey(ImGuiIO& io, uint32_t key, bool down) {
    switch (key) {
        case MOD_CTRL: io.KeyCtrl = down; return;
        case MOD_SHIFT: io.KeyShift = down; return;
        case MOD_ALT: io.KeyAlt = down; return;
        case MOD_SUPER: io.KeySuper = down; return;
        case MOD_SHORTCUT: io.KeyCtrl = down; return;  // the shortcut modifier is Ctrl here
        default: break;
    }
    // A value outside the named range is dropped here, since -1 would index before the array.
    const int32_t k = Key(int32_t(key));
    if (k >= 0) io.KeysDown[k] = down;
}

// Forgets records without closing anything in the library, so that leftovers of an abandoned frame
// cannot be matched by this frame's closes. The prop's context must already be current.
void BeginFrameGuard() { CompatStack().clear(); }

// A later context may be given the same address, and would inherit these records if they stayed.
void ForgetContext(ImGuiContext* context) { gCompatOpen.erase(context); }

// To be called only once the library has really opened the scope; a begin that returned false and
// needs no end must leave no record, or the later close would have nothing to match.
void Opened(Scope scope) { CompatStack().push_back(scope); }

uint32_t OpenCount() { return static_cast<uint32_t>(CompatStack().size()); }

// Works in three steps: find the innermost record of the scope, close what was left open inside
// it, then remove the record and close the scope itself. With window, tree node, identifier open,
// closing the window first pops the identifier and the tree node.
void Close(lua_State* L, Scope scope, const char* binding) {
    std::vector<uint8_t>& open = CompatStack();
    // On a match `at` is the record's index plus one, so the entries inside it begin at open[at];
    // zero means no match.
    size_t at = open.size();
    while (at > 0) {
        const uint8_t s = open[at - 1];
        if (s == scope) break;
        // A stack entry is closed only within the scope it was opened in.
        if (CompatIsStackEntry(scope) && !CompatIsStackEntry(s)) {
            // With colour, window open, a colour pop is refused: the push belongs outside the
            // window, and popping it there would upset the balance on the outer level.
            at = 0;
            break;
        }
        --at;
    }
    if (at == 0) {
        // luaL_error does not return, so nothing has been changed, in the records or in the
        // library, when the script sees the error.
        luaL_error(L, "%s: no open %s to close", binding, kCompatScopeNames[scope]);
        return;
    }
    // What was left open inside it goes first; stack entries of other kinds
    // above a stack entry stay (the library keeps them apart).
    // (Closed innermost first, then the records of what stays moved down:
    // one pass each, however many there are.)
    CompatClosed closed;
    // Only closing a real scope does work here. For a stack entry the search has already stopped
    // at any real scope, so everything above the match is another stack entry and is skipped.
    for (size_t i = open.size(); i > at; --i) {
        const uint8_t s = open[i - 1];
        if (CompatIsStackEntry(scope) && CompatIsStackEntry(s)) continue;
        closed.Add(s);
        CompatLibraryClose(s);
    }
    // A real scope keeps nothing above `at`; a stack entry keeps it all. With window, colour,
    // identifier open, popping the colour leaves the identifier in place until its record is
    // erased below.
    size_t kept = at;
    for (size_t i = at; i < open.size(); ++i)
        if (CompatIsStackEntry(scope) && CompatIsStackEntry(open[i])) open[kept++] = open[i];
    open.resize(kept);
    char prefix[96];
    std::snprintf(prefix, sizeof prefix, "%s: closing ", binding);
    // The single form receives article and name; "%.0s" consumes the article without printing it,
    // giving "closing the tree node left open inside it".
    closed.Report(prefix, "the %.0s%s left open inside it", "the %u %s entries left open inside it");
    for (size_t i = open.size(); i > 0; --i)
        if (open[i - 1] == scope) {
            // Erases from the middle when stack entries remain above, which turns window, colour,
            // identifier into window, identifier.
            open.erase(open.begin() + long(i - 1));
            break;
        }
    // Comes last because the library expects inner scopes to be ended before the outer one.
    CompatLibraryClose(scope);
}

// Any depth counts, not just the innermost record, so a group opened inside a table still passes a
// check for the table.
void Require(lua_State* L, Scope scope, const char* binding) {
    for (uint8_t s : CompatStack())
        if (s == scope) return;
    luaL_error(L, "%s: only inside a %s", binding, kCompatScopeNames[scope]);
}

// Closes all remaining records, innermost first, then compares the library's own stacks with their
// resting state. It has to run between NewFrame and Render, with the context current.
bool FrameUnbalanced() {
    std::vector<uint8_t>& open = CompatStack();
    // Taken before the loop, which empties the list.
    const bool any = !open.empty();
    CompatClosed closed;
    while (!open.empty()) {
        const uint8_t s = open.back();
        open.pop_back();
        closed.Add(s);
        CompatLibraryClose(s);
    }
    closed.Report("RUDOImGui: the frame ended with ", "%s %s open; closed", "%u %s entries open; closed");
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // NewFrame opens one implicit window, so a balanced frame has a window stack of 1 and the
    // others at 0. This also notices a push that was never recorded, a font for instance; such a
    // one is returned as true but not closed.
    return any || g.CurrentWindowStack.Size != 1 || g.ColorStack.Size || g.StyleVarStack.Size || g.FontStack.Size;
}

}  // namespace RUDOImGuiCompat
