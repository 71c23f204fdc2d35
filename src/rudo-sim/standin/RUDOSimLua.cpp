// The simulation stand-in's script face: the window functions, which reach
// the host's callbacks (a callback the host never set is skipped), and its events.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/standin/RUDOSim.h"

// Binds the simulation singleton to Lua: three event constants, plus methods that read their
// arguments from the call and forward them to function pointers held in the RUDOSim instance.
// Those pointers start out null and are tested at each call, so scripts may use these functions on
// a host that installed none of them. Control runs from script to host; getClipboard is the only
// method that hands a value back.
RUDO_LUA_FACE(RUDOSim) {
    face.Constants({
        {"EVENT_STOP", RUDOSim::EVENT_STOP},
        {"EVENT_FOCUS_GET", RUDOSim::EVENT_FOCUS_GET},
        {"EVENT_FOCUS_LOST", RUDOSim::EVENT_FOCUS_LOST},
    });
    face.Methods({
        {"enterFullscreenMode", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mEnterFullscreen) sim.mEnterFullscreen();
         }},
        {"exitFullscreenMode", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mExitFullscreen) sim.mExitFullscreen();
         }},
        {"openWindow", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             const char* title = call.Next("");
             // Separate declarators fix the reading order, width and then height. Two Next calls
             // written straight into an argument list could run in either order.
             int width = call.Next(320), height = call.Next(480);
             if (sim.mOpenWindow) sim.mOpenWindow(title, width, height);
         }},
        {"raiseWindow", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mRaiseWindow) sim.mRaiseWindow();
         }},
        {"setTextInputRect", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             // Read one by one for the same reason: the script's order is xMin, yMin, xMax, yMax.
             int xMin = call.Next(0), yMin = call.Next(0), xMax = call.Next(0), yMax = call.Next(0);
             if (sim.mTextInputRect) sim.mTextInputRect(xMin, yMin, xMax, yMax);
         }},
        {"showCursor", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mShowCursor) sim.mShowCursor();
         }},
        {"hideCursor", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mHideCursor) sim.mHideCursor();
         }},
        {"getClipboard", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             // Leaves without calling Return, unlike a callback that writes nothing, which yields
             // an empty string.
             if (!sim.mClipboardRead) return;
             char buffer[8192];
             // Without this, a callback that leaves the buffer alone would expose uninitialised
             // stack bytes as text.
             buffer[0] = 0;
             sim.mClipboardRead(buffer, static_cast<int>(sizeof buffer));
             buffer[sizeof buffer - 1] = 0;  // a callback that fills the whole buffer still ends the text
             call.Return(static_cast<const char*>(buffer));
         }},
        {"setClipboard", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             // The null default tells a missing text from an empty one: an empty string is not
             // null and still goes to the host.
             const char* text = call.Next<const char*>(nullptr);
             if (sim.mClipboardWrite && text) sim.mClipboardWrite(text);
         }},
        {"setRelativeMouseMode", "",
         [](RUDOSim& sim, RUDOLuaCall& call) {
             if (sim.mRelativeMouse) sim.mRelativeMouse(call.Next(false));
         }},
        {"startTextInput", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mStartTextInput) sim.mStartTextInput();
         }},
        {"stopTextInput", "",
         [](RUDOSim& sim, RUDOLuaCall&) {
             if (sim.mStopTextInput) sim.mStopTextInput();
         }},
    });
}
