// Nodes: scheduling, order keys, pulling and updating, links.
//
// Sections:
//   construction and destruction
//   scheduling (ScheduleUpdate, ActivateSources, FixOrder, AssignOrderKey)
//   updating (ProcessUpdate and the pull walk)
//   attributes and links
//   groups
//   attributes as scripts set them
#include "rudo-sim/RUDONode.h"

#include <vector>

#include "jb-vfs/JBVfsStdio.h"
#include "rudo-sim/RUDOEaseDriver.h"
#include "rudo-sim/RUDONodeGroup.h"

uint32_t RUDONode::sUpdateCount = 0;
uint32_t RUDONode::sScheduleCount = 0;

namespace {

// Takes `link` out of the singly linked list at `head` (through `next`),
// pushing the other links back one by one onto the head, so the remaining
// links end up in reverse order.
void RebuildWithout(RUDONodeLink*& head, RUDONodeLink* link, RUDONodeLink* RUDONodeLink::*next) {
    RUDONodeLink* rest = head;
    RUDONodeLink* rebuilt = nullptr;
    bool found = false;
    while (rest) {
        RUDONodeLink* following = rest->*next;
        if (rest == link) {
            found = true;
        } else {
            rest->*next = rebuilt;
            rebuilt = rest;
        }
        rest = following;
    }
    if (!found) {
        // Not in this list: restore the order it had.
        RUDONodeLink* again = nullptr;
        while (rebuilt) {
            RUDONodeLink* following = rebuilt->*next;
            rebuilt->*next = again;
            again = rebuilt;
            rebuilt = following;
        }
        head = again;
        return;
    }
    link->*next = nullptr;
    head = rebuilt;
}

// One node being walked: the node and the next link to look at.
struct WalkFrame {
    RUDONode* node;
    RUDONodeLink* next;
};

// One node being updated by the pull walk.
struct PullFrame {
    RUDONode* node;
    RUDONodeLink* link;  // next input link to pull
    uint32_t noted;      // the update count when this update began
    bool waiting;        // link's source is being updated first
    RUDOAttribute attr;  // one operand serves every link of the node
};

// Per thread: the render thread updates render-group nodes while the
// update thread waits, and nested calls share the stack above their base.
std::vector<WalkFrame>& WalkStack() {
    thread_local std::vector<WalkFrame> stack;
    return stack;
}
std::vector<PullFrame>& PullStack() {
    thread_local std::vector<PullFrame> stack;
    return stack;
}

// After links were taken off `node`'s input list: a pull walk on that node
// (its frame still has links to pull) may hold one of them, or a link whose
// neighbours the rebuild reordered, so it starts again from the head of the
// list. Pulling a link twice copies the same value again, and sources already
// updated are not run again.
void RestartPullsOf(RUDONode* node) {
    std::vector<PullFrame>& stack = PullStack();
    for (PullFrame& frame : stack) {
        if (frame.node == node && frame.link) {
            frame.link = node->mInputs;
            frame.waiting = false;
        }
    }
}

// The end of a node's update: it becomes ACTIVE, unless the update changed its
// state (a node moved to another group or whose group was reset is IDLE and
// stays so). A node of a group that is no longer in its list (key 0) is IDLE:
// ACTIVE there, no pass would ever reach it again.
inline void FinishNodeUpdate(RUDONode* node) {
    if (node->mState != RUDONode::STATE_UPDATING) return;
    node->mState = (node->mNodeGroup && node->mOrderKey == 0) ? RUDONode::STATE_IDLE : RUDONode::STATE_ACTIVE;
}

// Takes the inputs `removes` picks out of the input list at `inputs` and
// returns them as a chain through mNextInput. Both the chain and the links
// kept come out in reverse order; the list is left as it was when nothing
// is picked.
template <class Picks>
RUDONodeLink* TakeInputs(RUDONodeLink*& inputs, Picks removes) {
    RUDONodeLink* kept = nullptr;
    RUDONodeLink* removed = nullptr;
    for (RUDONodeLink* link = inputs; link;) {
        RUDONodeLink* next = link->mNextInput;
        if (removes(link)) {
            link->mNextInput = removed;
            removed = link;
        } else {
            link->mNextInput = kept;
            kept = link;
        }
        link = next;
    }
    if (removed) inputs = kept;
    return removed;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

RUDONode::RUDONode() {
    JB_RTTI_INIT(RUDOInstanceEventSource);
    if (RUDONodeMgr* mgr = RUDONodeMgr::Get()) mNodeGroup = mgr->GetCurrentGroup();
}

RUDONode::~RUDONode() {
    ClearAllLinks(false);
    if (mNodeGroup && mOrderKey != 0) mNodeGroup->Remove(this);
    mOrderKey = DEAD_ORDER_KEY;
    // The held group is not reached: at runtime close it may be gone already.
    if (mGroupHold) LuaRelease(mGroupHold);
}

bool RUDONode::ApplyAttrOp(uint32_t, RUDOAttribute&, uint32_t) { return false; }

void RUDONode::Update() {}

void RUDONode::PrefetchUpdateFields() const {
    // The node's fields (state, links, list) and the listener test of the
    // two update events.
    __builtin_prefetch(this);
    __builtin_prefetch(reinterpret_cast<const char*>(&mGroupHold + 1) - 1);
    __builtin_prefetch(&static_cast<const RUDOInstanceEventSource*>(this)->mListenerTableSlot);
}

// ---------------------------------------------------------------------------
// Scheduling

bool RUDONode::ScheduleSelf() {
    if (mOrderKey == DEAD_ORDER_KEY) {
        jb_printf("DEAD RUDONODE\n");
        return false;
    }
    RUDONodeGroup* group = mNodeGroup;
    if (group && group->DeferSchedule(this)) return false;
    switch (mState) {
        case STATE_IDLE:
            ++sScheduleCount;
            mState = STATE_SCHEDULED;
            // A node without a group is only marked: nothing lists it, so only
            // forceUpdate, flushUpdate or a dependent's pull updates it.
            if (!group) return true;
            group->mDirty = true;
            group->Append(this);
            for (RUDONodeLink* link = mInputs; link; link = link->mNextInput) {
                ActivateSources(link->mSourceNode, this);
            }
            return true;
        case STATE_ACTIVE:
            ++sScheduleCount;
            if (group) group->mDirty = true;
            mState = STATE_SCHEDULED;
            return true;
        default: return false;
    }
}

bool RUDONode::IsScheduleSettled() const {
    return mState == STATE_SCHEDULED && mOrderKey != DEAD_ORDER_KEY && !(mNodeGroup && mNodeGroup->IsDeferring());
}

void RUDONode::ScheduleUpdate() {
    if (!ScheduleSelf() || !mOutputs) return;
    // Depth first over the dependents, in output-list order. While the
    // direct dependents have no dependents of their own, no walk stack is
    // needed (a dependent with none never needs a frame).
    RUDONodeLink* link = mOutputs;
    RUDONode* deeper = nullptr;
    for (; link && !deeper; link = link->mNextOutput) {
        RUDONode* dest = link->mDestNode;
        if (dest->mState != STATE_SCHEDULED && dest->ScheduleSelf() && dest->mOutputs) deeper = dest;
    }
    if (!deeper) return;
    std::vector<WalkFrame>& stack = WalkStack();
    size_t base = stack.size();
    stack.push_back({this, link});
    stack.push_back({deeper, deeper->mOutputs});
    while (stack.size() > base) {
        RUDONodeLink* next = stack.back().next;
        if (!next) {
            stack.pop_back();
            continue;
        }
        stack.back().next = next->mNextOutput;
        RUDONode* dest = next->mDestNode;
        if (dest->mState != STATE_SCHEDULED && dest->ScheduleSelf() && dest->mOutputs)
            stack.push_back({dest, dest->mOutputs});
    }
}

void RUDONode::ActivateSources(RUDONode* source, RUDONode* dependent) {
    RUDONodeGroup* group = dependent->mNodeGroup;
    if (!group || source->mState != STATE_IDLE || source->mNodeGroup != group) return;
    // Each activated source goes just before the node that depends on it,
    // then its own idle sources before it, depth first in input-list order.
    std::vector<WalkFrame>& stack = WalkStack();
    size_t base = stack.size();
    group->InsertBefore(dependent, source);
    source->mState = STATE_ACTIVE;
    stack.push_back({source, source->mInputs});
    while (stack.size() > base) {
        RUDONodeLink* link = stack.back().next;
        if (!link) {
            stack.pop_back();
            continue;
        }
        RUDONode* node = stack.back().node;
        stack.back().next = link->mNextInput;
        RUDONode* inner = link->mSourceNode;
        if (inner->mState != STATE_IDLE || inner->mNodeGroup != group) continue;
        group->InsertBefore(node, inner);
        inner->mState = STATE_ACTIVE;
        stack.push_back({inner, inner->mInputs});
    }
}

void RUDONode::FixOrder(RUDONode* source) {
    if (mState == STATE_IDLE) return;
    RUDONodeGroup* group = mNodeGroup;
    if (source->mState == STATE_IDLE) {
        if (group && source->mNodeGroup == group) ActivateSources(source, this);
        return;
    }
    if (group && source->mNodeGroup == group && mOrderKey != 0 && source->mOrderKey != 0 &&
        mOrderKey < source->mOrderKey && mState != STATE_UPDATING) {
        group->Remove(this);
        group->InsertAfter(source, this);
    }
}

void RUDONode::AssignOrderKey() {
    if (!mPrev) {
        mOrderKey = 8;
        return;
    }
    uint32_t prevKey = mPrev->mOrderKey;
    if (!mNext) {
        mOrderKey = prevKey + 8;
        return;
    }
    uint32_t gap = mNext->mOrderKey - prevKey;
    if (gap > 1) {
        mOrderKey = prevKey + gap / 2;
        return;
    }
    // No room: step past the predecessor and push the followers up in
    // steps of 4 until one already lies far enough ahead.
    mOrderKey = prevKey + 4;
    uint32_t k = mOrderKey;
    for (RUDONode* node = mNext; node; node = node->mNext) {
        k += 4;
        if (node->mOrderKey >= k) break;
        node->mOrderKey = k;
    }
}

// ---------------------------------------------------------------------------
// Updating

void RUDONode::ProcessUpdate() {
    if (mState != STATE_SCHEDULED) return;
    // Nothing to pull and no source waiting for its own update (the common
    // case: sources sit ahead in the list and have run): no walk needed.
    bool direct = true;
    for (RUDONodeLink* link = mInputs; link && direct; link = link->mNextInput)
        direct = !link->mPull && link->mSourceNode->mState != STATE_SCHEDULED;
    if (direct) {
        uint32_t noted = sUpdateCount++;
        mState = STATE_UPDATING;
        InvokeListenerWithSelf(EVENT_NODE_PRE_UPDATE);
        Update();
        InvokeListenerWithSelf(EVENT_NODE_POST_UPDATE);
        FinishNodeUpdate(this);
        mUpdateCount = sUpdateCount - noted;
        return;
    }
    std::vector<PullFrame>& stack = PullStack();
    size_t base = stack.size();

    auto begin = [&stack](RUDONode* node) {
        stack.push_back({node, node->mInputs, sUpdateCount, false, RUDOAttribute()});
        ++sUpdateCount;
        node->mState = STATE_UPDATING;
        stack.back().attr.Clear();
    };
    begin(this);

    while (stack.size() > base) {
        size_t i = stack.size() - 1;
        if (RUDONodeLink* link = stack[i].link) {
            RUDONode* source = link->mSourceNode;
            // A scheduled source runs first, whatever its group; one that is
            // updating (a cycle) is read as it stands.
            if (!stack[i].waiting && source->mState == STATE_SCHEDULED) {
                stack[i].waiting = true;
                begin(source);
                continue;
            }
            stack[i].waiting = false;
            stack[i].link = link->mNextInput;
            if (link->mPull) {
                RUDONode* node = stack[i].node;
                source->ApplyAttrOp(link->mSourceAttrID, stack[i].attr, RUDOAttribute::GET);
                node->ApplyAttrOp(link->mDestAttrID, stack[i].attr, RUDOAttribute::SET);
            }
            continue;
        }
        RUDONode* node = stack[i].node;
        uint32_t noted = stack[i].noted;
        node->InvokeListenerWithSelf(EVENT_NODE_PRE_UPDATE);
        node->Update();
        node->InvokeListenerWithSelf(EVENT_NODE_POST_UPDATE);
        FinishNodeUpdate(node);
        node->mUpdateCount = sUpdateCount - noted;
        stack.resize(i);
    }
}

void RUDONode::ForceUpdate() {
    ScheduleUpdate();
    ProcessUpdate();
}

bool RUDONode::IsInRenderGroup() const { return mNodeGroup && mNodeGroup->mRenderGroup != 0; }

// ---------------------------------------------------------------------------
// Attributes and links

bool RUDONode::CheckAttr(uint32_t attrID) {
    if (attrID == RUDOAttribute::NULL_ATTR) return false;
    RUDOAttribute attr;
    attr.Clear();
    ApplyAttrOp(attrID, attr, RUDOAttribute::CHECK);
    return attr.mFlags != 0;
}

RUDONodeLink* RUDONode::FindInputLink(uint32_t destAttrID) const {
    for (RUDONodeLink* link = mInputs; link; link = link->mNextInput) {
        if (RUDOAttribute::IsSameAttr(link->mDestAttrID, destAttrID)) return link;
    }
    return nullptr;
}

void RUDONode::SetAttrLink(uint32_t destAttrID, RUDONode* source, uint32_t sourceAttrID) {
    if (destAttrID == RUDOAttribute::NULL_ATTR) return;
    if (!source || sourceAttrID == RUDOAttribute::NULL_ATTR || !source->CheckAttr(sourceAttrID)) {
        ClearAttrLink(destAttrID);
        return;
    }
    RUDOAttribute attr;
    attr.Clear();
    ApplyAttrOp(destAttrID, attr, RUDOAttribute::CHECK);
    uint32_t destID = destAttrID | attr.mFlags;
    attr.Clear();
    source->ApplyAttrOp(sourceAttrID, attr, RUDOAttribute::CHECK);
    uint32_t sourceID = sourceAttrID | attr.mFlags;

    RUDONodeLink* link = FindInputLink(destID);
    if (link) {
        if (link->mSourceNode != source) {
            link->mSourceNode->DetachLink(link);
            link->mNextOutput = source->mOutputs;
            source->mOutputs = link;
        }
    } else {
        link = new RUDONodeLink;
        link->mDestNode = this;
        link->mDestAttrID = destID;
        link->mNextOutput = source->mOutputs;
        source->mOutputs = link;
        link->mNextInput = mInputs;
        mInputs = link;
    }
    link->mSourceNode = source;
    link->mSourceAttrID = sourceID;
    link->ComputePull();
    ScheduleUpdate();
    FixOrder(source);
}

void RUDONode::SetNodeLink(RUDONode* source) {
    if (!source || source == this) return;
    for (RUDONodeLink* link = mInputs; link; link = link->mNextInput) {
        if (link->mSourceNode == source && link->mDestAttrID == RUDOAttribute::NULL_ATTR) return;
    }
    RUDONodeLink* link = new RUDONodeLink;
    link->mSourceNode = source;
    link->mDestNode = this;
    link->ComputePull();
    link->mNextOutput = source->mOutputs;
    source->mOutputs = link;
    link->mNextInput = mInputs;
    mInputs = link;
    ScheduleUpdate();
    FixOrder(source);
}

void RUDONode::DetachLink(RUDONodeLink* link) {
    if (link->mSourceNode == this) {
        RebuildWithout(mOutputs, link, &RUDONodeLink::mNextOutput);
    } else {
        RebuildWithout(mInputs, link, &RUDONodeLink::mNextInput);
        RestartPullsOf(this);
    }
    link->ComputePull();
}

void RUDONode::ClearAttrLink(uint32_t destAttrID) {
    RUDONodeLink* removed = TakeInputs(
        mInputs, [destAttrID](RUDONodeLink* link) { return RUDOAttribute::IsSameAttr(link->mDestAttrID, destAttrID); });
    if (removed) RestartPullsOf(this);
    while (removed) {
        RUDONodeLink* next = removed->mNextInput;
        removed->mSourceNode->DetachLink(removed);
        delete removed;
        ScheduleUpdate();
        removed = next;
    }
}

void RUDONode::ClearNodeLink(RUDONode* source) {
    if (!source) return;
    RUDONodeLink* removed = TakeInputs(mInputs, [source](RUDONodeLink* link) {
        return link->mDestAttrID == RUDOAttribute::NULL_ATTR && link->mSourceNode == source;
    });
    if (removed) RestartPullsOf(this);
    while (removed) {
        RUDONodeLink* next = removed->mNextInput;
        source->DetachLink(removed);
        delete removed;
        removed = next;
    }
}

void RUDONode::ClearAllLinks(bool reschedule) {
    bool hadInputs = mInputs != nullptr;
    while (RUDONodeLink* link = mInputs) {
        mInputs = link->mNextInput;
        link->mNextInput = nullptr;
        // A link from this node to itself also sits in this node's outputs.
        if (link->mSourceNode == this) {
            RebuildWithout(mOutputs, link, &RUDONodeLink::mNextOutput);
        } else {
            link->mSourceNode->DetachLink(link);
        }
        delete link;
    }
    if (hadInputs) RestartPullsOf(this);
    while (RUDONodeLink* link = mOutputs) {
        mOutputs = link->mNextOutput;
        link->mNextOutput = nullptr;
        link->mDestNode->DetachLink(link);
        delete link;
    }
    if (reschedule) ScheduleUpdate();
}

bool RUDONode::GetLinkedValue(uint32_t destAttrID, RUDOAttribute& attr) {
    for (RUDONodeLink* link = mInputs; link; link = link->mNextInput) {
        if (RUDOAttribute::IsSameAttr(link->mDestAttrID, destAttrID) &&
            (link->mSourceAttrID & RUDOAttribute::ATTR_READ)) {
            link->mSourceNode->ApplyAttrOp(link->mSourceAttrID, attr, RUDOAttribute::GET);
            return true;
        }
    }
    return false;
}

RUDONode* RUDONode::GetLinkedNode(uint32_t destAttrID) {
    RUDONodeLink* link = FindInputLink(destAttrID);
    return link ? link->mSourceNode : nullptr;
}

// ---------------------------------------------------------------------------
// Groups

void RUDONode::SetNodeGroup(RUDONodeGroup* group) {
    RUDONodeGroup* old = mNodeGroup;
    if (group == old) {
        HoldGroup(group);
        return;
    }
    uint32_t was = mState;
    // Leave the old list first: a node must never sit in one group's list
    // while naming another.
    if (old && old->IsListed(this)) {
        old->Remove(this);
        mState = STATE_IDLE;
    } else if (mState != STATE_UPDATING) {
        mState = STATE_IDLE;
    }
    mNodeGroup = group;
    HoldGroup(group);
    if (was == STATE_SCHEDULED) ScheduleUpdate();
}

// Retain first, release after: the new group may be reachable only through
// the old one.
void RUDONode::HoldGroup(RUDONodeGroup* group) {
    RUDOLuaObject* base = group;
    if (base == mGroupHold) return;
    if (base) LuaRetain(base);
    RUDOLuaObject* old = mGroupHold;
    mGroupHold = base;
    if (old) LuaRelease(old);
}

//----------------------------------------------------------------------------
// attributes as scripts set them
//----------------------------------------------------------------------------

double RUDONode::AttrNumber(const RUDOAttribute& attr) {
    if (attr.mKind == RUDOAttribute::KIND_FLOAT) return attr.FloatAt(0);
    if (attr.mKind == RUDOAttribute::KIND_INT) return attr.IntValue();
    return 0.0;
}

bool RUDONode::GetAttrNumber(uint32_t attrID, double& value) {
    RUDOAttribute attr;
    attr.Clear();
    ApplyAttrOp(attrID, attr, RUDOAttribute::GET);
    if (attr.mFlags == 0) return false;
    value = AttrNumber(attr);
    return true;
}

void RUDONode::SetAttrFloat(uint32_t attrID, float value) {
    RUDOAttribute attr;
    attr.Clear();
    attr.SetFloat(value);
    ApplyAttrOp(attrID, attr, RUDOAttribute::SET);
}

bool RUDONode::SetAttrUnlinked(uint32_t attrID, float value) {
    if (!CheckAttr(attrID)) return false;
    ClearAttrLink(attrID);  // the attribute stops following its links
    SetAttrFloat(attrID, value);
    ScheduleUpdate();
    return true;
}

bool RUDONode::LinkAttr(uint32_t destAttrID, RUDONode* source, uint32_t sourceAttrID) {
    if (!source->CheckAttr(sourceAttrID)) return false;
    SetAttrLink(destAttrID, source, sourceAttrID);
    ScheduleUpdate();
    return true;
}

RUDOEaseDriver* RUDONode::ChangeAttr(uint32_t attrID, float value, bool seek, float length, uint32_t mode,
                                     bool& known) {
    known = CheckAttr(attrID);
    if (!known) return nullptr;
    RUDOAttribute attr;
    attr.Clear();
    ApplyAttrOp(attrID, attr, RUDOAttribute::GET);
    if (seek && attr.mFlags == 0) return nullptr;
    const float current = static_cast<float>(AttrNumber(attr));
    const float delta = seek ? value - current : value;
    // An eased change over no time has no progress to follow: all at once.
    if (!(length > 0.0f)) {
        attr.Clear();
        attr.SetFloat(delta);
        ApplyAttrOp(attrID, attr, RUDOAttribute::ADD);
        ScheduleUpdate();
        return nullptr;
    }
    RUDOEaseDriver* driver = RUDOEaseDriver::Create();
    driver->ReserveLinks(1);
    driver->SetLink(0, this, attrID, delta, mode);
    driver->StartEase(length);
    return driver;
}
