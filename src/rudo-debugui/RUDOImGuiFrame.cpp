// The open frame of the calling thread and the kept context (RUDOImGuiFrame.h).
#include "rudo-debugui/RUDOImGuiFrame.h"

#include <imgui.h>
#include <lua.hpp>

namespace {

// Each thread has its own slot, so a frame open on one thread does not let bindings run on
// another.
thread_local ImGuiContext* tOpenFrame = nullptr;

}  // namespace

namespace RUDOImGuiFrame {

ImGuiContext* Open(ImGuiContext* context) {
    ImGuiContext* previous = tOpenFrame;
    tOpenFrame = context;
    return previous;
}

ImGuiContext* Current() { return tOpenFrame; }

void Enter(lua_State* L, const char* binding) {
    // luaL_error does not return, so the switch below never receives a null context.
    if (!tOpenFrame) luaL_error(L, "%s: called outside the debug interface callback", binding);
    ImGui::SetCurrentContext(tOpenFrame);
}

ContextKeeper::ContextKeeper() : mPrevious(ImGui::GetCurrentContext()) {}

ContextKeeper::~ContextKeeper() {
    if (mPrevious) ImGui::SetCurrentContext(mPrevious);
}

void ContextKeeper::Forget(ImGuiContext* destroyed) {
    // With the pointer nulled, the destructor skips its restore and leaves the current context as
    // it is.
    if (mPrevious == destroyed) mPrevious = nullptr;
}

}  // namespace RUDOImGuiFrame
