// Stand-in for the simulation singleton: the running flag, the host's window
// callbacks, the three events the host fires, and an empty step (which only
// drains deferred releases, as the real step does at its end). The
// simulation core replaces it.
#pragma once

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOSim : public JBContextClass<RUDOSim, RUDOGlobalEventSource> {
public:
    enum : uint32_t { EVENT_STOP = 4, EVENT_FOCUS_GET = 7, EVENT_FOCUS_LOST = 8 };

    RUDO_LUA_SINGLETON_CLASS(RUDOSim)
    RUDOSim() { JB_RTTI_INIT(RUDOGlobalEventSource); }

    bool RequestQuit();
    void Update();

    uint8_t mRunning = 1;
    double mStep = 1.0 / 60.0;
    uint64_t mStepCount = 0;

    void (*mEnterFullscreen)() = nullptr;
    void (*mExitFullscreen)() = nullptr;
    void (*mOpenWindow)(const char* title, int width, int height) = nullptr;
    void (*mRaiseWindow)() = nullptr;
    void (*mTextInputRect)(int xMin, int yMin, int xMax, int yMax) = nullptr;
    void (*mShowCursor)() = nullptr;
    void (*mHideCursor)() = nullptr;
    void (*mClipboardRead)(char* buffer, int size) = nullptr;
    void (*mClipboardWrite)(const char* text) = nullptr;
    void (*mRelativeMouse)(bool enabled) = nullptr;
    void (*mStartTextInput)() = nullptr;
    void (*mStopTextInput)() = nullptr;
};
