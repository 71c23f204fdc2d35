// An action that never finishes and heads a tree of actions: it owns one
// root action, made on demand, under which actions start when no other
// parent is given.
//
// The simulation keeps two: the root action tree, updated each step, and
// the action manager (the scripts' tree), a child of the root tree's root.
#pragma once

#include "rudo-sim/RUDOAction.h"

class RUDOActionTree : public RUDOAction {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOActionTree)

    RUDOActionTree();

    void OnLostChild(RUDOAction* child) override;
    bool IsDone() override { return false; }
    void OnUpdate(double) override {}
    RUDOAction* GetDefaultParent() override { return AffirmRoot(); }

    // The root, first made (a plain action) and attached when there is none.
    RUDOAction* AffirmRoot();
    // Detaches the present root; a new one is attached (not deferred).
    void SetRoot(RUDOAction* root);
    // One step of everything below the tree, timed when profiling is on.
    using RUDOAction::Update;
    void Update(double step);

    bool mProfilingEnabled = false;
    bool mThreadInfoEnabled = false;
    RUDOAction* mRoot = nullptr;
};
