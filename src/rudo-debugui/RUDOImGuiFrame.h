// Which context a library binding works in. The library keeps one current
// context for the whole process, and a script reaches the bindings at any
// time: from a step listener, from another prop's callback, after a call
// on another prop made that prop's context current. So a binding works only
// while a prop's frame callback runs on the calling thread, and then in that
// prop's context, whatever is current when it is called:
//
//     ImGuiContext* outer = RUDOImGuiFrame::Open(mContext);   // around the callback
//     ... the callback: each binding calls RUDOImGuiFrame::Enter(L, "Text") first ...
//     RUDOImGuiFrame::Open(outer);
//
// The prop's own calls that make its context current (init, the themes, the
// fonts, the style colours) keep the caller's context with a ContextKeeper.
#pragma once

struct ImGuiContext;
struct lua_State;

namespace RUDOImGuiFrame {

// Marks the frame of `context` open on the calling thread (null: none open);
// answers the one open before, to be given back when the frame ends.
ImGuiContext* Open(ImGuiContext* context);
// The context whose frame is open on the calling thread, or null.
ImGuiContext* Current();
// Makes the open frame's context current; raises "<binding>: called outside
// the debug interface callback" when no frame is open.
void Enter(lua_State* L, const char* binding);

// Gives the context current when it was made back when it ends (a context
// that is gone by then, or none at all, is not given back).
class ContextKeeper {
public:
    ContextKeeper();
    ~ContextKeeper();
    ContextKeeper(const ContextKeeper&) = delete;
    ContextKeeper& operator=(const ContextKeeper&) = delete;
    // The context being destroyed: not given back.
    void Forget(ImGuiContext* destroyed);

private:
    ImGuiContext* mPrevious;
};

}  // namespace RUDOImGuiFrame
