// Dependency-graph nodes: typed attributes, links between nodes, and lazy
// scheduling in dependency order.
//
// A change never recomputes a node on the spot: ScheduleUpdate marks it,
// lists it in its node group (with its idle same-group sources ahead of it
// and all its dependents after it), and the group's Update runs each listed
// node once, after its sources. An attribute link copies a source attribute
// into a destination attribute before the destination recomputes; a plain
// node link only orders the two.
//
//     dest->SetAttrLink(RUDOThing::ATTR_X, source, RUDOThing::ATTR_Y);
//     source->ScheduleUpdate();          // both get listed; dest pulls X from Y
//     RUDONodeMgr::Get()->Update();      // once per simulation step
//
// Links are plain heap records owned jointly by the two nodes' lists; they
// hold no references, and a node that dies removes all of its links.
//
// Scheduling, activating sources and pulling all follow links; they are
// written as loops over explicit stacks so that long chains cannot exhaust
// the thread's stack.
//
// Threads: nodes take no lock. Render-group nodes are updated on the render
// thread during the hand-over while the update thread waits.
#pragma once

#include <cstdint>

#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDOAttribute.h"

class RUDOEaseDriver;
class RUDONode;
class RUDONodeGroup;

struct RUDONodeLink {
    RUDONode* mSourceNode = nullptr;
    RUDONode* mDestNode = nullptr;
    RUDONodeLink* mNextOutput = nullptr;
    RUDONodeLink* mNextInput = nullptr;
    uint32_t mSourceAttrID = RUDOAttribute::NULL_ATTR;
    uint32_t mDestAttrID = RUDOAttribute::NULL_ATTR;
    bool mPull = false;

    // Copy on update: a readable source, a writable destination, and an attribute link.
    void ComputePull() {
        mPull = (mSourceAttrID & RUDOAttribute::ATTR_READ) && (mDestAttrID & RUDOAttribute::ATTR_WRITE) &&
                mSourceAttrID != RUDOAttribute::NULL_ATTR;
    }
};

class RUDONode : public virtual RUDOInstanceEventSource {
public:
    RUDO_LUA_FACTORY_CLASS(RUDONode)

    enum : uint32_t { STATE_IDLE = 0, STATE_ACTIVE = 1, STATE_SCHEDULED = 2, STATE_UPDATING = 3 };
    enum : uint32_t { EVENT_UPDATE = 0, EVENT_NODE_PRE_UPDATE = 0, EVENT_NODE_POST_UPDATE = 1 };
    static constexpr uint32_t DEAD_ORDER_KEY = 0xFFFFFFFFu;

    RUDONode();
    ~RUDONode() override;

    // --- virtual operations, in slot order -------------------------------------------------
    // True when the node owns `attrID` (whatever the operation did).
    virtual bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op);
    // The node's own recomputation, between the two update events.
    virtual void Update();
    // Asks for the memory the node's update reads, a little ahead of it: a
    // group walks its list through nodes the caches have not seen since the
    // last step, and calls this on the node after the one it updates. Only a
    // hint; a class whose update reads fields of its own adds them.
    virtual void PrefetchUpdateFields() const;

    // --- scheduling and updating ----------------------------------------------------------
    void ScheduleUpdate();
    // Whether ScheduleUpdate would change nothing now: the node is scheduled
    // already (its dependents were listed when it was) and no deferred list
    // would take the call. A caller that would only schedule may then skip
    // the work that decides whether to.
    bool IsScheduleSettled() const;
    // Runs the update now when the node is SCHEDULED (its scheduled sources first).
    void ProcessUpdate();
    void ForceUpdate();
    bool IsInRenderGroup() const;

    // --- attributes and links -------------------------------------------------------------
    bool CheckAttr(uint32_t attrID);
    void SetAttrLink(uint32_t destAttrID, RUDONode* source, uint32_t sourceAttrID);
    void SetNodeLink(RUDONode* source);
    void ClearAttrLink(uint32_t destAttrID);
    void ClearNodeLink(RUDONode* source);
    void ClearAllLinks(bool reschedule);
    bool GetLinkedValue(uint32_t destAttrID, RUDOAttribute& attr);
    RUDONode* GetLinkedNode(uint32_t destAttrID);
    // The number a script reads from an attribute: floats as they are,
    // integers converted, anything else 0.
    static double AttrNumber(const RUDOAttribute& attr);
    // The attribute's number (AttrNumber) in `value`; false when the node
    // has no such attribute.
    bool GetAttrNumber(uint32_t attrID, double& value);
    // The attribute set to a float, whether the node has it or not and
    // without unlinking it; no update is scheduled.
    void SetAttrFloat(uint32_t attrID, float value);
    // The script setters: false, and nothing changed, when the node (the
    // source for a link) has no such attribute. Setting unlinks the
    // attribute first; either schedules an update.
    bool SetAttrUnlinked(uint32_t attrID, float value);
    bool LinkAttr(uint32_t destAttrID, RUDONode* source, uint32_t sourceAttrID);
    // The attribute moved to `value` (seek) or by it (move): over `length`
    // seconds by a new ease driver of `mode`, started and returned (unheld
    // until the caller holds it), or at once when the length is not above
    // 0 (null). False in `known`, and nothing done, when the node has no
    // such attribute; a seek of one that reads nothing does nothing.
    RUDOEaseDriver* ChangeAttr(uint32_t attrID, float value, bool seek, float length, uint32_t mode, bool& known);
    // The first input link naming the attribute (NULL_ATTR finds the first plain link).
    RUDONodeLink* FindInputLink(uint32_t destAttrID) const;
    // Lists `source` (and its idle sources) ahead of `dependent` in this
    // pass, so a dependent scheduled now sees them updated first.
    static void ActivateSources(RUDONode* source, RUDONode* dependent);

    // Moves the node to another group (or none); a group set here is retained
    // by the node. A node listed in its old group leaves that list first, and
    // a scheduled one is scheduled again in the new group.
    void SetNodeGroup(RUDONodeGroup* group);
    RUDONodeGroup* GetNodeGroup() const { return mNodeGroup; }

    // Called by the group whenever it places the node in its list.
    void AssignOrderKey();

    // Process-wide counts, read and reset once per frame by the simulation.
    static uint32_t sUpdateCount;
    static uint32_t sScheduleCount;

    // --- fields ---------------------------------------------------------------------------
    RUDONodeLink* mInputs = nullptr;
    RUDONodeLink* mOutputs = nullptr;
    uint32_t mOrderKey = 0;
    uint32_t mState = STATE_IDLE;
    uint32_t mDeferPending = 0;
    uint32_t mUpdateCount = 0;
    RUDONode* mPrev = nullptr;
    RUDONode* mNext = nullptr;
    RUDONodeGroup* mNodeGroup = nullptr;

private:
    // One step of ScheduleUpdate's walk: the node's own transition; true
    // when its dependents are to be walked.
    bool ScheduleSelf();
    void FixOrder(RUDONode* source);
    // Takes the link off this node's output list (when this node is its
    // source) or input list, rebuilding that list.
    void DetachLink(RUDONodeLink* link);

    // The group as its object base, or null: a group set by script is kept
    // alive by the nodes that use it, a retain held through this node (what
    // a RUDOLuaSharedPtr would hold, without its owner and typed pointer:
    // the owner is this node, and the typed one is mNodeGroup while held).
    void HoldGroup(RUDONodeGroup* group);
    RUDOLuaObject* mGroupHold = nullptr;
};
