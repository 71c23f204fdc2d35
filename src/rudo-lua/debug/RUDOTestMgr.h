// RUDOTestMgr: automated test runs inside the running game, a per-context
// singleton scripts reach as "RUDOTestMgr". Scripts open and close nested
// tests, comment, record failures (with a coroutine's stack lines) and read
// the results back; when the outermost test closes, the whole tree is
// written as JSON to "log.json" (keys sorted, four-space indents). A script
// may also install a step function the simulation calls first in every
// step. Script face: RUDOTestMgrLua.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jb-core/JBContext.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

struct json_t;

// One node of the results tree, owned by its parent (the root by the manager).
class RUDOTestResult {
public:
    std::string name;
    bool passed = true;
    std::string error;  // the text of the last failure of this test
    RUDOTestResult* parent = nullptr;
    std::vector<std::string> comments;
    std::vector<std::unique_ptr<RUDOTestResult>> children;

    // The result table: name, passed, error (failed tests only), comments, children.
    void PushLuaTable(RUDOLuaState& state) const;
    // The JSON object of the node (a new reference); strings that are not
    // valid UTF-8 are left out.
    json_t* ToJSON() const;
};

class RUDOTestMgr : public JBContextClass<RUDOTestMgr, RUDOLuaObject> {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDOTestMgr)
    RUDOTestMgr() { JB_RTTI_INIT(RUDOLuaObject); }
    ~RUDOTestMgr() override;

    // Called by the simulation step, before EVENT_STEP: the step function, if any.
    void Step();

    // Discards the results and names the suite.
    void Suite(const std::string& name);
    void PushTest(const std::string& name);
    // Closes the current test; writes the log once none is open. True while
    // a test is still open.
    bool PopTest();
    void AddComment(const char* text);
    void SetFailed(const char* text);
    // Writes the JSON tree of the root to "log.json" (when there is a root).
    void WriteLog();
    // The JSON text WriteLog writes (empty without a root).
    std::string BuildLogText() const;

    RUDOTestResult* GetRoot() const { return mRoot.get(); }
    RUDOTestResult* GetCurrent() const { return mCurrent; }
    const std::string& GetSuiteName() const { return mSuiteName; }
    void SetStandalone() { mStandalone = true; }
    bool IsStandalone() const { return mStandalone; }

    RUDOLuaStrongRef mStepFunction;

private:
    std::string mSuiteName;
    std::unique_ptr<RUDOTestResult> mRoot;
    RUDOTestResult* mCurrent = nullptr;
    bool mStandalone = false;
};
