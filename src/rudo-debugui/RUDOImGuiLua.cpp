// Script face of the debug interface: its own methods (life cycle, input,
// fonts and themes), its class constants, and the library bindings made by
// make_imgui_bindings.py from imgui_signatures.txt.
#include <imgui.h>
#include <imgui_internal.h>
#include <lua.hpp>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>

#include "rudo-debugui/RUDOImGui.h"
#include "rudo-debugui/RUDOImGuiCompat.h"
#include "rudo-debugui/RUDOImGuiConstants.h"
#include "rudo-debugui/RUDOImGuiFrame.h"
#include "rudo-debugui/RUDOImGuiRecovery.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// --- helpers of the generated bindings ------------------------------------------------------

int UiTruncate(lua_Number n) {
    if (!(n == n)) return 0;
    if (n >= 2147483647.0) return 2147483647;
    if (n <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(n);
}

// The value slot of an untyped parameter: a boolean as one byte, a number
// as a double, a string as the address of its characters.
union UiSlot {
    uint8_t b;
    double d;
    const char* s;
};

// Fills the slot from the value at `index`; null for any other Lua type.
// As an identity (`identity`), the slot holds a value derived from the
// Lua value itself, so that equal values name the same item.
const void* UiReadSlot(lua_State* L, int index, UiSlot& slot, int identity) {
    std::memset(&slot, 0, sizeof slot);
    switch (lua_type(L, index)) {
        case LUA_TBOOLEAN: slot.b = lua_toboolean(L, index) ? 1 : 0; break;
        case LUA_TNUMBER: slot.d = luaL_checknumber(L, index); break;
        case LUA_TSTRING: slot.s = luaL_checkstring(L, index); break;
        default: return nullptr;
    }
    if (!identity) return &slot;
    uint64_t h = 1469598103934665603ull ^ uint64_t(lua_type(L, index));
    size_t len = 0;
    const char* bytes = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &len) : nullptr;
    if (!bytes) bytes = reinterpret_cast<const char*>(&slot), len = sizeof slot;
    for (size_t i = 0; i < len; ++i) h = (h ^ uint8_t(bytes[i])) * 1099511628211ull;
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(h | 1u));
}

void UiPushVec2(lua_State* L, const ImVec2& v) {
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, v.x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, v.y);
    lua_setfield(L, -2, "y");
}

void UiPushVec4(lua_State* L, const ImVec4& v) {
    lua_createtable(L, 0, 4);
    const float c[4] = {v.x, v.y, v.z, v.w};
    const char* const names[4] = {"x", "y", "z", "w"};
    for (int i = 0; i < 4; ++i) {
        lua_pushnumber(L, c[i]);
        lua_setfield(L, -2, names[i]);
    }
}

void UiFrameRefused(lua_State* L, const char* name) {
    luaL_error(L, "%s: the debug interface prop starts and ends its frames itself", name);
}

// The legacy column setters work only while a column set is open.
void UiNeedColumns(lua_State* L, const char* name) {
    ImGuiWindow* window = ImGui::GetCurrentContext()->CurrentWindow;
    if (!window || !window->DC.CurrentColumns) luaL_error(L, "%s: no open column set", name);
}

void UiSetNextWindowScroll(const ImVec2& scroll) {
    // Applied to the window the next Begin opens, through the content
    // offset the library keeps for it.
    ImGuiContext& g = *ImGui::GetCurrentContext();
    g.NextWindowData.ScrollVal = scroll;
}

// No binding pushes a font: a pop without a push raises, as every other
// pop without its push does.
void UiPopFont(lua_State* L) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.FontStack.Size == 0) luaL_error(L, "PopFont: no open font to close");
    ImGui::PopFont();
}

void UiPushStyleVarVec2(int idx, const ImVec2& v) {
    // The library aborts on a float variable given a vector.
    const ImGuiStyleVar two[] = {
        ImGuiStyleVar_WindowPadding, ImGuiStyleVar_WindowMinSize,   ImGuiStyleVar_WindowTitleAlign,
        ImGuiStyleVar_FramePadding,  ImGuiStyleVar_ItemSpacing,     ImGuiStyleVar_ItemInnerSpacing,
        ImGuiStyleVar_CellPadding,   ImGuiStyleVar_ButtonTextAlign, ImGuiStyleVar_SelectableTextAlign};
    for (ImGuiStyleVar t : two)
        if (t == idx) return ImGui::PushStyleVar(idx, v);
    ImGui::PushStyleVar(idx, v.x);
}

void UiSeparatorText(const char* label) {
    ImGui::TextUnformatted(label);
    ImGui::Separator();
}

// The text buffer of the text inputs: 256 bytes. A longer text is cut to
// the buffer; a size above it is held to it (and 0 to one byte).
struct UiTextBuffer {
    char bytes[256];
    size_t size;
    UiTextBuffer(const char* text, unsigned int wanted) {
        std::strncpy(bytes, text, sizeof bytes - 1);
        bytes[sizeof bytes - 1] = 0;
        size = wanted == 0 ? 1 : wanted > sizeof bytes ? sizeof bytes : wanted;
        bytes[size - 1] = 0;
    }
};

bool UiInputText(const char* label, const char* text, unsigned int size, int flags, std::string& edited) {
    UiTextBuffer b(text, size);
    const bool changed = ImGui::InputText(label, b.bytes, b.size, flags);
    edited = b.bytes;
    return changed;
}

void UiLogToFile(int depth, const char* file) {
    // An empty name starts no file log; none logs to the configured file.
    if (file && !*file) return;
    ImGui::LogToFile(depth, file);
}

int UiMouseClickedCount(int button) {
    if (button < 0 || button >= 5) return 0;
    return ImGui::GetCurrentContext()->IO.MouseClickedCount[button];
}

bool UiMousePosValid(float x, float y) {
    const ImVec2 p(x, y);
    return ImGui::IsMousePosValid(&p);
}

ImTextureID UiTexture(unsigned int id) { return reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(id)); }

// The identifier form of the image button, on the library's inner button
// (the packaged library has only the form without an identifier).
bool UiImageButton(const char* id, unsigned int texture, const ImVec2& size, const ImVec2& uv0, const ImVec2& uv1,
                   const ImVec4& bg, const ImVec4& tint) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    return ImGui::ImageButtonEx(window->GetID(id), UiTexture(texture), size, uv0, uv1, ImGui::GetStyle().FramePadding,
                                bg, tint);
}

// Up to 255 items of the table, each read as text from the top of the
// stack (a number becomes its text, which stays there until the call is
// over); the count is held to the items read.
bool UiCombo(lua_State* L, const char* label, int* current, int items, int count, int height) {
    const char* texts[256] = {};
    const int length = static_cast<int>(lua_objlen(L, items));
    const int m = length >= 256 ? 255 : length;
    luaL_checkstack(L, m + 1, "RUDOImGui.Combo");
    int read = 0;
    for (int i = 1; i <= m; ++i) {
        lua_rawgeti(L, items, i);
        const char* text = lua_tostring(L, -1);
        texts[read++] = text ? text : "";
    }
    const bool changed = ImGui::Combo(label, current, texts, count < read ? (count > 0 ? count : 0) : read, height);
    lua_pop(L, m);
    return changed;
}

void* UiMutable(const void* data) { return const_cast<void*>(data); }

// The value slots hold eight bytes, wide enough for every data type; the
// library needs a value and a data type it knows.
bool UiScalar(lua_State* L, const char* name, int type, const void* data) {
    if (type < 0 || type >= ImGuiDataType_COUNT) luaL_error(L, "%s: unknown data type %d", name, type);
    if (!data) luaL_error(L, "%s: needs a boolean, number or string value", name);
    return true;
}

bool UiScalarRange(lua_State* L, const char* name, int type, const void* data, const void* min, const void* max) {
    UiScalar(L, name, type, data);
    if (!min || !max) luaL_error(L, "%s: needs a minimum and a maximum", name);
    return true;
}

bool UiInputTextMultiline(const char* label, const char* text, unsigned int size, const ImVec2& box, int flags,
                          std::string& edited) {
    UiTextBuffer b(text, size);
    const bool changed = ImGui::InputTextMultiline(label, b.bytes, b.size, box, flags);
    edited = b.bytes;
    return changed;
}

bool UiInputTextWithHint(const char* label, const char* hint, const char* text, unsigned int size, int flags,
                         std::string& edited) {
    UiTextBuffer b(text, size);
    const bool changed = ImGui::InputTextWithHint(label, hint, b.bytes, b.size, flags);
    edited = b.bytes;
    return changed;
}

// The reference colour is one number: a grey of that level, opaque.
bool UiColorPicker4(const char* label, float* col, int flags, float* ref) {
    const float reference[4] = {*ref, *ref, *ref, 1.0f};
    return ImGui::ColorPicker4(label, col, flags, reference);
}

// The payload is copied from the value slot: at most its eight bytes, and
// nothing without a value.
bool UiSetPayload(const char* type, const void* data, unsigned int size, int cond) {
    size_t n = size > sizeof(UiSlot) ? sizeof(UiSlot) : size;
    if (!data) n = 0;
    return ImGui::SetDragDropPayload(type, n ? data : nullptr, n, cond);
}

// The library's own check aborts on a mismatch: compared here instead.
bool UiCheckVersion(const char* version, unsigned int io, unsigned int style, unsigned int vec2, unsigned int vec4,
                    unsigned int vert, unsigned int idx) {
    return std::strcmp(version, IMGUI_VERSION) == 0 && io == sizeof(ImGuiIO) && style == sizeof(ImGuiStyle) &&
           vec2 == sizeof(ImVec2) && vec4 == sizeof(ImVec4) && vert == sizeof(ImDrawVert) && idx == sizeof(ImDrawIdx);
}

// The generated calls' argument checks: the library's words ("bad argument
// #2 to 'SliderFloat' (number expected, got nil)"), then the class and
// call, the argument as the reference counts it (the calls take no object:
// they are called with a dot) and what it wants. Values are taken as the
// library's checks take them (a number text is a number, a number a text).
[[noreturn]] void UiArgumentError(lua_State* L, int arg, const char* wants) {
    lua_Debug ar;
    const char* name = "?";
    bool colon = false;
    if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar)) {
        if (ar.name) name = ar.name;
        colon = ar.namewhat && std::strcmp(ar.namewhat, "method") == 0;
    }
    // Called with a colon, the library counts from the argument after the
    // object, and the object itself is "bad self".
    const int shown = colon ? arg - 1 : arg;
    if (shown == 0)
        luaL_error(L, "calling '%s' on bad self (%s expected, got %s) (RUDOImGui.%s is called with a dot: u.%s(...))",
                   name, wants, luaL_typename(L, arg), name, name);
    luaL_error(L, "bad argument #%d to '%s' (%s expected, got %s) (RUDOImGui.%s, argument %d, which wants a %s%s)",
               shown, name, wants, luaL_typename(L, arg), name, arg, wants,
               colon ? "; it is called with a dot" : "");
    __builtin_unreachable();
}
lua_Number UiCheckNumber(lua_State* L, int arg) {
    if (!lua_isnumber(L, arg)) UiArgumentError(L, arg, "number");
    return lua_tonumber(L, arg);
}
lua_Integer UiCheckInteger(lua_State* L, int arg) {
    if (!lua_isnumber(L, arg)) UiArgumentError(L, arg, "number");
    return lua_tointeger(L, arg);
}
const char* UiCheckString(lua_State* L, int arg) {
    if (!lua_isstring(L, arg)) UiArgumentError(L, arg, "string");
    return lua_tostring(L, arg);
}
void UiCheckType(lua_State* L, int arg, int type) {
    if (lua_type(L, arg) != type) UiArgumentError(L, arg, lua_typename(L, type));
}
#pragma push_macro("luaL_checkstring")
#undef luaL_checkstring
#define luaL_checknumber  UiCheckNumber
#define luaL_checkinteger UiCheckInteger
#define luaL_checkstring  UiCheckString
#define luaL_checktype    UiCheckType
#include "RUDOImGuiBindings.inc"
#undef luaL_checknumber
#undef luaL_checkinteger
#undef luaL_checkstring
#undef luaL_checktype
#pragma pop_macro("luaL_checkstring")

// --- class constants ------------------------------------------------------------------------

struct UiConst {
    const char* name;
    double value;
};

const char* const kUiColNames[] = {"Text",
                                   "TextDisabled",
                                   "WindowBg",
                                   "ChildBg",
                                   "PopupBg",
                                   "Border",
                                   "BorderShadow",
                                   "FrameBg",
                                   "FrameBgHovered",
                                   "FrameBgActive",
                                   "TitleBg",
                                   "TitleBgActive",
                                   "TitleBgCollapsed",
                                   "MenuBarBg",
                                   "ScrollbarBg",
                                   "ScrollbarGrab",
                                   "ScrollbarGrabHovered",
                                   "ScrollbarGrabActive",
                                   "CheckMark",
                                   "SliderGrab",
                                   "SliderGrabActive",
                                   "Button",
                                   "ButtonHovered",
                                   "ButtonActive",
                                   "Header",
                                   "HeaderHovered",
                                   "HeaderActive",
                                   "Separator",
                                   "SeparatorHovered",
                                   "SeparatorActive",
                                   "ResizeGrip",
                                   "ResizeGripHovered",
                                   "ResizeGripActive",
                                   "Tab",
                                   "TabHovered",
                                   "TabActive",
                                   "TabUnfocused",
                                   "TabUnfocusedActive",
                                   "DockingPreview",
                                   "DockingEmptyBg",
                                   "PlotLines",
                                   "PlotLinesHovered",
                                   "PlotHistogram",
                                   "PlotHistogramHovered",
                                   "TableHeaderBg",
                                   "TableBorderStrong",
                                   "TableBorderLight",
                                   "TableRowBg",
                                   "TableRowBgAlt",
                                   "TextSelectedBg",
                                   "DragDropTarget",
                                   "NavHighlight",
                                   "NavWindowingHighlight",
                                   "NavWindowingDimBg",
                                   "ModalWindowDimBg",
                                   "COUNT"};

const char* const kUiStyleVarNames[] = {"Alpha",
                                        "DisabledAlpha",
                                        "WindowPadding",
                                        "WindowRounding",
                                        "WindowBorderSize",
                                        "WindowMinSize",
                                        "WindowTitleAlign",
                                        "ChildRounding",
                                        "ChildBorderSize",
                                        "PopupRounding",
                                        "PopupBorderSize",
                                        "FramePadding",
                                        "FrameRounding",
                                        "FrameBorderSize",
                                        "ItemSpacing",
                                        "ItemInnerSpacing",
                                        "IndentSpacing",
                                        "CellPadding",
                                        "ScrollbarSize",
                                        "ScrollbarRounding",
                                        "GrabMinSize",
                                        "GrabRounding",
                                        "TabRounding",
                                        "ButtonTextAlign",
                                        "SelectableTextAlign",
                                        "SeparatorTextBorderSize",
                                        "SeparatorTextAlign",
                                        "SeparatorTextPadding",
                                        "COUNT"};

const UiConst kUiFixed[] = {
    {"IMGUI_VERSION_NUM", 18946},
    {"EVENT_CAPTURE_KEYBOARD", RUDOImGui::EVENT_CAPTURE_KEYBOARD},
    {"EVENT_CAPTURE_MOUSE", RUDOImGui::EVENT_CAPTURE_MOUSE},
    {"EVENT_RELEASE_KEYBOARD", RUDOImGui::EVENT_RELEASE_KEYBOARD},
    {"EVENT_RELEASE_MOUSE", RUDOImGui::EVENT_RELEASE_MOUSE},
    {"EVENT_START_TEXTINPUT", RUDOImGui::EVENT_START_TEXTINPUT},
    {"EVENT_STOP_TEXTINPUT", RUDOImGui::EVENT_STOP_TEXTINPUT},
    {"Key_None", 0},
    {"Key_COUNT", 652},
    {"Mod_None", 0},
    {"Mod_Ctrl", 4096},
    {"Mod_Shift", 8192},
    {"Mod_Alt", 16384},
    {"Mod_Super", 32768},
    {"Mod_Shortcut", 2048},
    {"Mod_Mask_", 0xF800},
    {"Key_NamedKey_BEGIN", 512},
    {"Key_NamedKey_END", 652},
    {"Key_NamedKey_COUNT", 140},
    {"Key_KeysData_SIZE", 140},
    {"Key_KeysData_OFFSET", 512},
    {"Key_ModCtrl", 4096},
    {"Key_ModShift", 8192},
    {"Key_ModAlt", 16384},
    {"Key_ModSuper", 32768},
    {"Key_KeyPadEnter", 615},
    {"WindowFlags_None", 0},
    {"WindowFlags_NoTitleBar", 1},
    {"WindowFlags_NoResize", 2},
    {"WindowFlags_NoMove", 4},
    {"WindowFlags_NoScrollbar", 8},
    {"WindowFlags_NoScrollWithMouse", 16},
    {"WindowFlags_NoCollapse", 32},
    {"WindowFlags_AlwaysAutoResize", 64},
    {"WindowFlags_NoBackground", 128},
    {"WindowFlags_NoSavedSettings", 256},
    {"WindowFlags_NoMouseInputs", 512},
    {"WindowFlags_MenuBar", 1024},
    {"WindowFlags_HorizontalScrollbar", 2048},
    {"WindowFlags_NoFocusOnAppearing", 4096},
    {"WindowFlags_NoBringToFrontOnFocus", 8192},
    {"WindowFlags_AlwaysVerticalScrollbar", 16384},
    {"WindowFlags_AlwaysHorizontalScrollbar", 32768},
    {"WindowFlags_AlwaysUseWindowPadding", 65536},
    {"WindowFlags_NoNavInputs", 1 << 18},
    {"WindowFlags_NoNavFocus", 1 << 19},
    {"WindowFlags_UnsavedDocument", 1 << 20},
    {"WindowFlags_NoDocking", 1 << 21},
    {"WindowFlags_NoNav", (1 << 18) | (1 << 19)},
    {"WindowFlags_NoDecoration", 43},
    {"WindowFlags_NoInputs", 512 | (1 << 18) | (1 << 19)},
    {"WindowFlags_NavFlattened", 1 << 23},
    {"WindowFlags_ChildWindow", 1 << 24},
    {"WindowFlags_Tooltip", 1 << 25},
    {"WindowFlags_Popup", 1 << 26},
    {"WindowFlags_Modal", 1 << 27},
    {"WindowFlags_ChildMenu", 1 << 28},
    {"WindowFlags_DockNodeHost", 1 << 29},
    {"TreeNodeFlags_None", 0},
    {"TreeNodeFlags_Selected", 1},
    {"TreeNodeFlags_Framed", 2},
    {"TreeNodeFlags_AllowItemOverlap", 4},
    {"TreeNodeFlags_NoTreePushOnOpen", 8},
    {"TreeNodeFlags_NoAutoOpenOnLog", 16},
    {"TreeNodeFlags_DefaultOpen", 32},
    {"TreeNodeFlags_OpenOnDoubleClick", 64},
    {"TreeNodeFlags_OpenOnArrow", 128},
    {"TreeNodeFlags_Leaf", 256},
    {"TreeNodeFlags_Bullet", 512},
    {"TreeNodeFlags_FramePadding", 1024},
    {"TreeNodeFlags_SpanAvailWidth", 2048},
    {"TreeNodeFlags_SpanFullWidth", 4096},
    {"TreeNodeFlags_NavLeftJumpsBackHere", 8192},
    {"TreeNodeFlags_CollapsingHeader", 26},
    {"TableFlags_None", 0},
    {"TableFlags_Resizable", 1},
    {"TableFlags_Reorderable", 2},
    {"TableFlags_Hideable", 4},
    {"TableFlags_Sortable", 8},
    {"TableFlags_NoSavedSettings", 16},
    {"TableFlags_ContextMenuInBody", 32},
    {"TableFlags_RowBg", 64},
    {"TableFlags_BordersInnerH", 128},
    {"TableFlags_BordersOuterH", 256},
    {"TableFlags_BordersInnerV", 512},
    {"TableFlags_BordersOuterV", 1024},
    {"TableFlags_BordersH", 384},
    {"TableFlags_BordersV", 1536},
    {"TableFlags_BordersInner", 640},
    {"TableFlags_BordersOuter", 1280},
    {"TableFlags_Borders", 1920},
    {"TableFlags_NoBordersInBody", 2048},
    {"TableFlags_NoBordersInBodyUntilResize", 4096},
    {"TableFlags_SizingFixedFit", 1 << 13},
    {"TableFlags_SizingFixedSame", 2 << 13},
    {"TableFlags_SizingStretchProp", 3 << 13},
    {"TableFlags_SizingStretchSame", 4 << 13},
    {"TableFlags_NoHostExtendX", 1 << 16},
    {"TableFlags_NoHostExtendY", 1 << 17},
    {"TableFlags_NoKeepColumnsVisible", 1 << 18},
    {"TableFlags_PreciseWidths", 1 << 19},
    {"TableFlags_NoClip", 1 << 20},
    {"TableFlags_PadOuterX", 1 << 21},
    {"TableFlags_NoPadOuterX", 1 << 22},
    {"TableFlags_NoPadInnerX", 1 << 23},
    {"TableFlags_ScrollX", 1 << 24},
    {"TableFlags_ScrollY", 1 << 25},
    {"TableFlags_SortMulti", 1 << 26},
    {"TableFlags_SortTristate", 1 << 27},
    {"TableFlags_SizingMask_", 7 << 13},
    {"Dir_None", -1},
    {"Dir_Left", 0},
    {"Dir_Right", 1},
    {"Dir_Up", 2},
    {"Dir_Down", 3},
    {"Dir_COUNT", 4},
    {"DataType_S8", 0},
    {"DataType_U8", 1},
    {"DataType_S16", 2},
    {"DataType_U16", 3},
    {"DataType_S32", 4},
    {"DataType_U32", 5},
    {"DataType_S64", 6},
    {"DataType_U64", 7},
    {"DataType_Float", 8},
    {"DataType_Double", 9},
    {"DataType_COUNT", 10},
    {"MouseButton_Left", 0},
    {"MouseButton_Right", 1},
    {"MouseButton_Middle", 2},
    {"MouseButton_COUNT", 5},
    {"Cond_None", 0},
    {"Cond_Always", 1},
    {"Cond_Once", 2},
    {"Cond_FirstUseEver", 4},
    {"Cond_Appearing", 8},
};

}  // namespace

// --- the prop's own methods -----------------------------------------------------------------
// The letters cover the arguments a call must give; the trailing ones that
// take a default when left out ("sendKeyEvent" with a key alone presses it,
// "setStyleColor" with an index alone sets white) are read leniently.

/// local ui = RUDOImGui.new()
/// ui:init()                                   -- before any other call
/// ui:setSize(256, 256)                        -- the area it lays out in, pixels
/// local paused = false
/// ui:setCallback(function(u) u.Begin("Debug") if u.Button("Pause") then paused = not paused end u.End() end)
/// ui:start()                                  -- one interface frame a step; a layer's render table shows it
RUDO_LUA_FACE(RUDOImGui) {
    using T = RUDOImGui;
    face.Constants({
        /// The version text the interface's bindings report to scripts ("1.89.5 WIP").
        {"IMGUI_VERSION", "1.89.5 WIP"},
    });
    // The library's bindings: some four hundred functions, which a game
    // that never makes a debug interface should not carry in its heap.
    face.PlainMethods(kUiBindings);
    face.Methods({
        /// () -> nothing
        /// Makes the interface ready (its context, font atlas, shader and the dark theme); call it first, before any other method (the others do nothing before it).
        {"init", "U", [](T& self, RUDOLuaCall&) { self.Init(); }},
        /// (width: number [pixels] = 0, height: number [pixels] = 0) -> nothing
        /// The area the interface lays its windows out in, in pixels with (0, 0) at the top left: match it to the window, and give the interface's layer a viewport whose y runs down. A size that is no finite number is refused (reported, the size kept).
        {"setSize", "UNN",
         [](T& self, RUDOLuaCall& call) {
             float w, h;
             if (call.NextFinite(w, "width") && call.NextFinite(h, "height")) self.SetSize(w, h);
         }},
        /// (key: number, down: boolean = true) -> nothing
        /// Passes a key press (or, with false, a release) to the interface, by the Key_ constants; it sees only the keys a script sends.
        {"sendKeyEvent", "UN*",
         [](T& self, RUDOLuaCall& call) {
             const uint32_t key = call.Next<uint32_t>(0);
             self.SendKey(key, call.Next(true));
         }},
        /// (shift: boolean = false, ctrl: boolean = false, alt: boolean = false, super: boolean = false, shortcut: boolean = false) -> nothing
        /// Tells the interface which modifier keys are held.
        {"sendModifierState", "U*****",
         [](T& self, RUDOLuaCall& call) {
             const bool shift = call.Next(false), ctrl = call.Next(false), alt = call.Next(false);
             const bool super = call.Next(false), shortcut = call.Next(false);
             self.SendModifiers(shift, ctrl, alt, super, shortcut);
         }},
        /// (text: string = "") -> nothing
        /// Passes typed text (UTF-8) to the focused text field.
        {"sendTextEvent", "US", [](T& self, RUDOLuaCall& call) { self.SendText(call.Next("")); }},
        /// (x: number [pixels] = 0, y: number [pixels] = 0) -> nothing
        /// Tells the interface where the pointer is, in its own pixels (top left origin); forward the input device's pointer callback here.
        {"sendMouseMoveEvent", "UNN",
         [](T& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             self.SendMouseMove(x, y);
         }},
        /// (button: number = 0, down: boolean = false) -> nothing
        /// Passes a mouse button change: button 0 left, 1 right, 2 middle.
        {"sendMouseButtonEvent", "UN*",
         [](T& self, RUDOLuaCall& call) {
             const uint32_t button = call.Next<uint32_t>(0);
             self.SendMouseButton(button, call.Next(false));
         }},
        /// (x: number = 0, y: number = 0) -> nothing
        /// Passes a wheel turn (y up positive, x for a sideways wheel).
        {"sendMouseWheelEvent", "UNN",
         [](T& self, RUDOLuaCall& call) {
             const float x = call.Next(0.0f), y = call.Next(0.0f);
             self.SendMouseWheel(x, y);
         }},
        /// (f: function(ui) = none) -> nothing
        /// The function that makes the interface's windows each frame, through the library calls on the object (`u.Begin(...)`, `u.Button(...)`, `u.End()`); it runs once a simulation step while the action runs (after `start`). Anything but a function clears it. Windows and stacks it leaves open are closed and reported; a failed check of the library disables the interface for good.
        {"setCallback", "UF",
         [](T& self, RUDOLuaCall& call) {
             if (lua_isfunction(call, call.Position())) self.mCallback.SetRef(&self, call, call.Position());
             else self.mCallback.Clear();
         }},
        /// (path: string = "imgui_font.ttf", size: number [pixels] = 16) -> nothing
        /// Loads a TrueType font file and makes it the interface's font; called from the frame callback it takes effect after the frame. A font that cannot be loaded is reported and the one in use stays.
        {"setFont", "U**",
         [](T& self, RUDOLuaCall& call) {
             const char* path = call.Next("imgui_font.ttf");
             self.SetFont(path, call.Next(16.0f));
         }},
        /// (index: number = 0, r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// Sets the colour of one part of the interface by the Col_ constants (Col_WindowBg, Col_Button, ...), components 0 to 1.
        {"setStyleColor", "UN****",
         [](T& self, RUDOLuaCall& call) {
             const int32_t index = call.Next<int32_t>(0);
             const float r = call.Next(1.0f), g = call.Next(1.0f), b = call.Next(1.0f), a = call.Next(1.0f);
             self.SetStyleColor(index, r, g, b, a);
         }},
        /// () -> nothing
        /// Colours the interface with the dark theme (the one `init` sets).
        {"themeDark", "U", [](T& self, RUDOLuaCall&) { self.ThemeDark(); }},
        /// () -> nothing
        /// Colours the interface in olive greens, with square corners and framed fields.
        {"themeHalfLife", "U", [](T& self, RUDOLuaCall&) { self.ThemeHalfLife(); }},
        /// () -> nothing
        /// Colours the interface with light beige windows and dark brown text.
        {"themeYoRHa", "U", [](T& self, RUDOLuaCall&) { self.ThemeYoRHa(); }},
    });
}

void RUDOImGui::FillClassTable(RUDOLuaState& state) {
    lua_State* L = state;
    auto set = [L](const std::string& name, double value) {
        lua_pushnumber(L, value);
        lua_setfield(L, -2, name.c_str());
    };
    for (const UiConst& c : kUiFixed) set(c.name, c.value);
    for (int32_t k = 512; k < 652; ++k) set(std::string("Key_") + RUDOImGuiCompat::KeyName(k), k);
    for (int32_t i = 0; i < int32_t(sizeof kUiColNames / sizeof kUiColNames[0]); ++i)
        set(std::string("Col_") + kUiColNames[i], i);
    for (int32_t i = 0; i < int32_t(sizeof kUiStyleVarNames / sizeof kUiStyleVarNames[0]); ++i)
        set(std::string("StyleVar_") + kUiStyleVarNames[i], i);
    for (uint32_t i = 0; i < kRUDOImGuiFlagConstantCount; ++i)
        set(kRUDOImGuiFlagConstants[i].name, kRUDOImGuiFlagConstants[i].value);
}
