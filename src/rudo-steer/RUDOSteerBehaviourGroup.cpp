#include "rudo-steer/RUDOSteerBehaviourGroup.h"

#include <algorithm>

RUDOSteerBehaviourGroup::~RUDOSteerBehaviourGroup() {
    // The native holds only: the children's Lua holds are the runtime's to
    // drop, and a child must not be used here (it may be going too).
    for (RUDOSteerBehaviour* child : mChildren) child->Release();
}

bool RUDOSteerBehaviourGroup::PushBehaviour(RUDOSteerBehaviour* behaviour) {
    if (!behaviour || behaviour->mParent) return false;
    for (RUDOSteerBehaviour* up = this; up; up = up->mParent)
        if (up == behaviour) return false;
    mChildren.push_back(behaviour);
    behaviour->Retain();
    LuaRetain(behaviour);
    behaviour->mParent = this;
    behaviour->LuaRetain(this);
    return true;
}

void RUDOSteerBehaviourGroup::RemoveBehaviour(RUDOSteerBehaviour* behaviour) {
    auto at = std::find(mChildren.begin(), mChildren.end(), behaviour);
    if (at == mChildren.end()) return;
    mChildren.erase(at);
    LuaRelease(behaviour);
    behaviour->mParent = nullptr;
    behaviour->LuaRelease(this);
    behaviour->Release();
}

void RUDOSteerBehaviourGroup::ClearBehaviours(bool recursive) {
    // Taken first: releasing may free a child whose holds were the last.
    std::vector<RUDOSteerBehaviour*> children;
    children.swap(mChildren);
    if (recursive)
        for (RUDOSteerBehaviour* child : children)
            if (RUDOSteerBehaviourGroup* group = AsType<RUDOSteerBehaviourGroup>(child)) group->ClearBehaviours(true);
    for (RUDOSteerBehaviour* child : children) {
        child->LuaRelease(this);
        child->mParent = nullptr;
        LuaRelease(child);
        child->Release();
    }
}

bool RUDOSteerBehaviourGroup::CalculateSteering(RUDOSteerOutput& out, double total, double step) {
    switch (mGroupType) {
        case GROUP_TYPE_BLEND: return BlendBehaviours(out, total, step);
        case GROUP_TYPE_PRIORITY: return PrioritizeBehaviours(out, total, step);
        default: return false;
    }
}

bool RUDOSteerBehaviourGroup::BlendBehaviours(RUDOSteerOutput& out, double total, double step) {
    if (mChildren.empty()) return false;
    float sum = 0.0f;
    for (RUDOSteerBehaviour* child : mChildren) {
        if (!child->mEnabled) continue;
        RUDOSteerOutput scratch;
        if (!child->CalculateSteering(scratch, total, step)) continue;
        float w = child->mWeight;
        out.mLinear = out.mLinear + scratch.mLinear * w;
        out.mAngular += scratch.mAngular * w;
        sum += w;
    }
    if (!(sum > 0.0f)) return false;
    float f = 1.0f / sum;
    out.mLinear = out.mLinear * f;
    out.mAngular *= f;
    return true;
}

bool RUDOSteerBehaviourGroup::PrioritizeBehaviours(RUDOSteerOutput& out, double total, double step) {
    if (mChildren.empty()) return false;
    for (RUDOSteerBehaviour* child : mChildren) {
        if (!child->mEnabled) continue;
        out.Zero();
        if (child->CalculateSteering(out, total, step) && out.Length() > mEpsilon) return true;
    }
    return false;
}
