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

// The children as they are when a walk starts, each held for the walk: a
// child's computation may run a script that changes this group (a
// behaviour that removes itself, a clear), so the walk never follows the
// list itself, and skips a child that left the group meanwhile.
class RUDOSteerChildWalk {
public:
    explicit RUDOSteerChildWalk(RUDOSteerBehaviourGroup& group) : mGroup(group) {
        size_t n = group.mChildren.size();
        if (n > kInline) mHeap.assign(group.mChildren.begin(), group.mChildren.end());
        else std::copy(group.mChildren.begin(), group.mChildren.end(), mInline);
        mData = n > kInline ? mHeap.data() : mInline;
        mCount = n;
        for (size_t i = 0; i < n; ++i) mData[i]->Retain();
    }
    ~RUDOSteerChildWalk() {
        for (size_t i = 0; i < mCount; ++i) mData[i]->Release();
    }
    // The i-th child when it is still in the group and enabled.
    RUDOSteerBehaviour* Live(size_t i) const {
        RUDOSteerBehaviour* child = mData[i];
        return child->mParent == &mGroup && child->mEnabled ? child : nullptr;
    }
    size_t Count() const { return mCount; }

private:
    static constexpr size_t kInline = 16;
    RUDOSteerBehaviourGroup& mGroup;
    RUDOSteerBehaviour* mInline[kInline];
    std::vector<RUDOSteerBehaviour*> mHeap;
    RUDOSteerBehaviour** mData = nullptr;
    size_t mCount = 0;
};

bool RUDOSteerBehaviourGroup::BlendBehaviours(RUDOSteerOutput& out, double total, double step) {
    if (mChildren.empty()) return false;
    RUDOSteerChildWalk walk(*this);
    float sum = 0.0f;
    for (size_t i = 0; i < walk.Count(); ++i) {
        RUDOSteerBehaviour* child = walk.Live(i);
        if (!child) continue;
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
    RUDOSteerChildWalk walk(*this);
    for (size_t i = 0; i < walk.Count(); ++i) {
        RUDOSteerBehaviour* child = walk.Live(i);
        if (!child) continue;
        out.Zero();
        if (child->CalculateSteering(out, total, step) && out.Length() > mEpsilon) return true;
    }
    return false;
}
