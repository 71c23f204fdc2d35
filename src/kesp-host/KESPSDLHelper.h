// KESPSDLHelper: the SDL facilities scripts reach directly: displays (count,
// names, bounds, DPI), the window's display and position, the swap
// interval, and modal message dialogs. A per-context singleton; the host
// gives it the adapter right after creating it.
//
// The window functions answer nothing (false) without the adapter or its
// window. A dialog blocks the calling thread until the user closes it.
#pragma once

#include <string>

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class KESPSDLAdapter;

class KESPSDLHelper : public JBContextClass<KESPSDLHelper, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(KESPSDLHelper)
    KESPSDLHelper() { JB_RTTI_INIT(RUDOLuaObject); }

    enum DialogKind { DIALOG_ERROR, DIALOG_WARNING, DIALOG_INFO };

    void SetAdapter(KESPSDLAdapter* adapter) { mAdapter = adapter; }
    KESPSDLAdapter* GetAdapter() const { return mAdapter; }

    int GetNumVideoDisplays() const;
    bool GetDisplayName(int display, std::string& name) const;
    bool GetDisplayBounds(int display, int& x, int& y, int& width, int& height) const;
    bool GetDisplayDPI(int display, float& diagonal, float& horizontal, float& vertical) const;
    bool GetWindowDisplayIndex(int& display) const;
    bool GetWindowPosition(int& x, int& y) const;
    bool SetWindowPosition(int x, int y) const;
    bool GetSwapInterval(int& interval) const;
    bool SetSwapInterval(int interval) const;
    // Shows nothing when the current context has no helper.
    static void ShowDialog(DialogKind kind, const char* title, const char* message);

private:
    bool HasWindow() const;

    KESPSDLAdapter* mAdapter = nullptr;  // not owned
};
