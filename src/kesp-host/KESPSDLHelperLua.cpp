// Script face of the SDL helper: class functions of the global
// "KESPSDLHelper". Window functions return nothing without the window.
#include "kesp-host/KESPSDLHelper.h"
#include "rudo-lua/object/RUDOLuaFace.h"

namespace {

// The dialogs show whatever title and message they are given (a missing
// one is empty).
void Dialog(KESPSDLHelper::DialogKind kind, RUDOLuaCall& call) {
    const char* title = call.Next("");
    const char* message = call.Next("");
    KESPSDLHelper::ShowDialog(kind, title, message);
}

}  // namespace

/// local x, y, width, height = KESPSDLHelper.getDisplayBounds(0)   -- the first display, in pixels
/// KESPSDLHelper.setWindowPosition(x + 32, y + 32)
/// KESPSDLHelper.setSwapInterval(1)                                -- in step with the display: no tearing
RUDO_LUA_FACE(KESPSDLHelper) {
    face.Methods({
        /// () -> count: number
        /// The number of displays attached.
        {"getNumVideoDisplays", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) { call.Return(self.GetNumVideoDisplays()); }},
        /// (display: number [0-based] = 0) -> name: string
        /// A display's name; nothing for a display that is not there.
        {"getDisplayName", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) {
             std::string name;
             if (self.GetDisplayName(call.Next(0), name)) call.Return(name.c_str());
         }},
        /// (display: number [0-based] = 0) -> x, y, width, height: number [pixels]
        /// Where a display lies on the desktop and its size; nothing for a display that is not there.
        {"getDisplayBounds", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) {
             int x, y, w, h;
             if (self.GetDisplayBounds(call.Next(0), x, y, w, h)) call.Return(x, y, w, h);
         }},
        /// (display: number [0-based] = 0) -> diagonal, horizontal, vertical: number [dots per inch]
        /// A display's pixel density; nothing when it cannot be told.
        {"getDisplayDPI", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) {
             float d, h, v;
             if (self.GetDisplayDPI(call.Next(0), d, h, v)) call.Return(d, h, v);
         }},
        /// () -> display: number [0-based]
        /// The display the game's window is on; nothing without a window.
        {"getWindowDisplayIndex", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) {
             int display;
             if (self.GetWindowDisplayIndex(display)) call.Return(display);
         }},
        /// () -> x, y: number [pixels]
        /// Where the window's top left corner is on the desktop; nothing without a window.
        {"getWindowPosition", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) {
             int x, y;
             if (self.GetWindowPosition(x, y)) call.Return(x, y);
         }},
        /// (x: number [pixels] = 0, y: number [pixels] = 0) -> nothing
        /// Moves the window's top left corner to this desktop position.
        {"setWindowPosition", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) {
             int x = call.Next(0);
             int y = call.Next(0);
             self.SetWindowPosition(x, y);
         }},
        /// () -> interval: number
        /// How many display refreshes a frame waits for (0 no waiting, 1 in step with the display, -1 adaptive); nothing without a window.
        {"getSwapInterval", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) {
             int interval;
             if (self.GetSwapInterval(interval)) call.Return(interval);
         }},
        /// (interval: number = 1) -> nothing
        /// Sets how many display refreshes each frame waits for: 1 (the default) ends tearing and holds the frame rate to the display's, 0 draws as fast as it can.
        {"setSwapInterval", "", [](KESPSDLHelper& self, RUDOLuaCall& call) { self.SetSwapInterval(call.Next(1)); }},
        /// (title: string = "", message: string = "") -> nothing
        /// Shows a modal error message box; the game stands still (the call blocks) until the player closes it.
        {"showErrorDialog", "SS",
         [](KESPSDLHelper&, RUDOLuaCall& call) { Dialog(KESPSDLHelper::DIALOG_ERROR, call); }},
        /// (title: string = "", message: string = "") -> nothing
        /// Shows a modal warning message box; blocks until the player closes it.
        {"showWarningDialog", "SS",
         [](KESPSDLHelper&, RUDOLuaCall& call) { Dialog(KESPSDLHelper::DIALOG_WARNING, call); }},
        /// (title: string = "", message: string = "") -> nothing
        /// Shows a modal information message box; blocks until the player closes it.
        {"showInfoDialog", "SS",
         [](KESPSDLHelper&, RUDOLuaCall& call) { Dialog(KESPSDLHelper::DIALOG_INFO, call); }},
    });
}
