// The simulation stand-in's trees and step.
#include "rudo-sim/standin/RUDOSim.h"

#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDONodeGroup.h"

void RUDOSim::OnGlobalsInitialize() {
    // Held from Lua, so that actions running with no script reference keep
    // their userdata, and with it their listeners: the chain of holds runs
    // from this singleton through the trees to every attached action. The
    // native reference keeps the pointers good after the runtime has closed
    // and dropped every Lua hold.
    mActionMgr = new RUDOActionTree;
    mActionMgr->Retain();
    LuaRetain(mActionMgr);
    mRootTree = new RUDOActionTree;
    mRootTree->Retain();
    LuaRetain(mRootTree);
    mActionMgr->Start(mRootTree->GetDefaultParent(), false);
}

void RUDOSim::OnGlobalsFinalize() {
    // Everything still running stops while the context can still reach Lua.
    if (mActionMgr) mActionMgr->Stop();
    if (mRootTree) {
        if (RUDOAction* root = mRootTree->mRoot) root->Stop();
    }
}

RUDOSim::~RUDOSim() {
    if (mActionMgr) mActionMgr->Release();
    if (mRootTree) mRootTree->Release();
}

bool RUDOSim::RequestQuit() {
    mRunning = 0;
    InvokeListener(EVENT_STOP);
    return true;
}

void RUDOSim::Update() {
    ++mStepCount;
    if (mRootTree) mRootTree->Update(mStep);
    if (RUDONodeMgr* nodes = RUDONodeMgr::Get()) nodes->Update();
    if (RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive()) runtime->DrainDeferredReleases(-1);
}
