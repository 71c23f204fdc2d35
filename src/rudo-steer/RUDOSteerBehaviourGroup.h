// RUDOSteerBehaviourGroup: a behaviour that combines its children, either
// as their weighted average (blend: every child that answers, by weight)
// or by taking the first child whose answer is longer than epsilon
// (priority). RUDOSteerBehaviourRoot: the group at the top of a
// controller's tree, which names the controller.
//
// A group holds each child (natively and through the Lua hold, which the
// child returns to it) while the child is in it.
#pragma once

#include <vector>

#include "rudo-steer/RUDOSteerBehaviour.h"

class RUDOSteerBehaviourGroup : public RUDOSteerBehaviour {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourGroup)
    enum : uint32_t { GROUP_TYPE_BLEND = 0, GROUP_TYPE_PRIORITY = 1 };

    RUDOSteerBehaviourGroup() { JB_RTTI_INIT(RUDOSteerBehaviour); }
    ~RUDOSteerBehaviourGroup() override;

    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override;

    // Appends a behaviour that is in no group. Refused (false) when it is in
    // a group already, or when it is this group or one holding this group:
    // the tree would then contain itself and its evaluation never end.
    bool PushBehaviour(RUDOSteerBehaviour* behaviour);
    // Takes a direct child out; nothing when it is none.
    void RemoveBehaviour(RUDOSteerBehaviour* behaviour);
    // Takes every child out (with `recursive`, nested groups' children first).
    void ClearBehaviours(bool recursive);

    bool BlendBehaviours(RUDOSteerOutput& out, double total, double step);
    bool PrioritizeBehaviours(RUDOSteerOutput& out, double total, double step);

    uint32_t mGroupType = GROUP_TYPE_BLEND;
    float mEpsilon = 0.1f;
    std::vector<RUDOSteerBehaviour*> mChildren;  // in insertion order; each retained
};

class RUDOSteerBehaviourRoot : public RUDOSteerBehaviourGroup {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBehaviourRoot)
    RUDOSteerBehaviourRoot() { JB_RTTI_INIT(RUDOSteerBehaviourGroup); }

    RUDOSteerController* GetController() override { return mController; }

    RUDOSteerController* mController = nullptr;  // set and cleared by the controller
};
