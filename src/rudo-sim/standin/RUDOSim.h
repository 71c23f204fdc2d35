// Stand-in for the simulation singleton until its own work lands: the
// running flag, the host's window callbacks, the three events the host
// fires, the two action trees, and a step that updates the action tree and
// the node manager and then drains deferred releases.
#pragma once

#include "jb-core/JBContext.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class RUDOActionTree;

class RUDOSim : public JBContextClass<RUDOSim, RUDOGlobalEventSource> {
public:
    enum : uint32_t { EVENT_STOP = 4, EVENT_FOCUS_GET = 7, EVENT_FOCUS_LOST = 8 };

    RUDO_LUA_SINGLETON_CLASS(RUDOSim)
    RUDOSim() { JB_RTTI_INIT(RUDOGlobalEventSource); }
    ~RUDOSim() override;

    // Builds the trees: the action manager under the root tree's root.
    void OnGlobalsInitialize() override;
    void OnGlobalsFinalize() override;
    bool RequestQuit();
    void Update();

    // The scripts' tree; its root is where actions started without a parent go.
    RUDOActionTree* GetActionMgr() const { return mActionMgr; }
    // The tree the step updates.
    RUDOActionTree* GetRootTree() const { return mRootTree; }

    uint8_t mRunning = 1;
    double mStep = 1.0 / 60.0;
    uint64_t mStepCount = 0;
    RUDOActionTree* mActionMgr = nullptr;
    RUDOActionTree* mRootTree = nullptr;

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
