// Action trees.
#include "rudo-sim/RUDOActionTree.h"

RUDOActionTree::RUDOActionTree() { JB_RTTI_INIT(RUDOAction); }

void RUDOActionTree::OnLostChild(RUDOAction* child) {
    // Children other than the root may leave without effect. Clearing the pointer here makes the
    // next AffirmRoot build a new root instead of handing out a detached one.
    if (child == mRoot) mRoot = nullptr;
}

RUDOAction* RUDOActionTree::AffirmRoot() {
    if (!mRoot) {
        RUDOAction* root = new RUDOAction;
        mRoot = root;
        root->Attach(this, false);
    }
    return mRoot;
}

void RUDOActionTree::SetRoot(RUDOAction* root) {
    if (mRoot) mRoot->Detach();
    mRoot = nullptr;
    if (!root) return;
    root->Attach(this, false);
    if (root->GetParent() == this) mRoot = root;  // an attach that would close a cycle is refused
}

void RUDOActionTree::Update(double step) {
    RUDOActionStackMgr* stack = RUDOActionStackMgr::Affirm();
    if (!stack) return;
    // Each nested action receives this same tree, so the flag of the outermost tree decides the
    // timing.
    RUDOAction::Update(stack, this, step);
}
