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

RUDO_LUA_FACE(KESPSDLHelper) {
    face.Methods({
        {"getNumVideoDisplays", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) { call.Return(self.GetNumVideoDisplays()); }},
        {"getDisplayName", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) {
             std::string name;
             if (self.GetDisplayName(call.Next(0), name)) call.Return(name.c_str());
         }},
        {"getDisplayBounds", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) {
             int x, y, w, h;
             if (self.GetDisplayBounds(call.Next(0), x, y, w, h)) call.Return(x, y, w, h);
         }},
        {"getDisplayDPI", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) {
             float d, h, v;
             if (self.GetDisplayDPI(call.Next(0), d, h, v)) call.Return(d, h, v);
         }},
        {"getWindowDisplayIndex", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) {
             int display;
             if (self.GetWindowDisplayIndex(display)) call.Return(display);
         }},
        {"getWindowPosition", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) {
             int x, y;
             if (self.GetWindowPosition(x, y)) call.Return(x, y);
         }},
        {"setWindowPosition", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) {
             int x = call.Next(0);
             int y = call.Next(0);
             self.SetWindowPosition(x, y);
         }},
        {"getSwapInterval", "",
         [](KESPSDLHelper& self, RUDOLuaCall& call) {
             int interval;
             if (self.GetSwapInterval(interval)) call.Return(interval);
         }},
        {"setSwapInterval", "", [](KESPSDLHelper& self, RUDOLuaCall& call) { self.SetSwapInterval(call.Next(1)); }},
        {"showErrorDialog", "SS",
         [](KESPSDLHelper&, RUDOLuaCall& call) { Dialog(KESPSDLHelper::DIALOG_ERROR, call); }},
        {"showWarningDialog", "SS",
         [](KESPSDLHelper&, RUDOLuaCall& call) { Dialog(KESPSDLHelper::DIALOG_WARNING, call); }},
        {"showInfoDialog", "SS",
         [](KESPSDLHelper&, RUDOLuaCall& call) { Dialog(KESPSDLHelper::DIALOG_INFO, call); }},
    });
}
