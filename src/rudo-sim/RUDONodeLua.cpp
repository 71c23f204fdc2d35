// Script face of nodes: state and event constants, links, attributes, groups.
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOEaseDriver.h"
#include "rudo-sim/RUDONode.h"
#include "rudo-sim/RUDONodeGroup.h"

namespace {

void NoSuchAttribute(RUDOLuaCall& call) { RUDOLogMgr::LogF(&call, LOG_ERROR, "No such attribute\n"); }

// seekAttr and moveAttr: the node makes the change (RUDONode::ChangeAttr);
// a longer one's ease driver is returned.
void ChangeAttr(RUDONode& self, RUDOLuaCall& call, bool seek) {
    uint32_t id = call.Next(0u);
    float value = call.Next(0.0f);
    float length = call.Next(0.0f);
    uint32_t mode = call.Next(static_cast<uint32_t>(RUDOEaseDriver::DEFAULT_MODE));
    bool known;
    RUDOEaseDriver* driver = self.ChangeAttr(id, value, seek, length, mode, known);
    if (!known) NoSuchAttribute(call);
    else if (driver) call.Return(static_cast<RUDOLuaObject*>(driver));
}

}  // namespace

RUDO_LUA_FACE(RUDONode) {
    face.Constants({
        /// The node was updated (its listener gets the node).
        {"EVENT_UPDATE", RUDONode::EVENT_UPDATE},
        /// Just before the node updates.
        {"EVENT_NODE_PRE_UPDATE", RUDONode::EVENT_NODE_PRE_UPDATE},
        /// Just after the node updated.
        {"EVENT_NODE_POST_UPDATE", RUDONode::EVENT_NODE_POST_UPDATE},
        /// Node state: in no update list.
        {"STATE_IDLE", RUDONode::STATE_IDLE},
        /// Node state: part of the node manager's lists.
        {"STATE_ACTIVE", RUDONode::STATE_ACTIVE},
        /// Node state: waiting for the next update pass.
        {"STATE_SCHEDULED", RUDONode::STATE_SCHEDULED},
        /// Node state: updating now.
        {"STATE_UPDATING", RUDONode::STATE_UPDATING},
    });
    face.Methods({
        // The optional boolean argument is read by nothing: links are always
        // cleared with rescheduling.
        /// () -> nothing
        /// Removes every link into this node; it updates once more.
        {"clearAllLinks", "U", [](RUDONode& self, RUDOLuaCall&) { self.ClearAllLinks(true); }},
        /// (attr: number) -> nothing
        /// Stops an attribute following its link.
        {"clearAttrLink", "UN", [](RUDONode& self, RUDOLuaCall& call) { self.ClearAttrLink(call.Next(0u)); }},
        /// (source: RUDONode) -> nothing
        /// Removes the "update after" link to another node.
        {"clearNodeLink", "UU",
         [](RUDONode& self, RUDOLuaCall& call) {
             if (RUDONode* source = call.NextObject<RUDONode>()) self.ClearNodeLink(source);
         }},
        /// () -> nothing
        /// Brings the node up to date now if it was scheduled, instead of at the next node pass.
        {"flushUpdate", "U", [](RUDONode& self, RUDOLuaCall&) { self.ProcessUpdate(); }},
        /// () -> nothing
        /// Updates the node now, scheduled or not (its world place, colour, bounds).
        {"forceUpdate", "U", [](RUDONode& self, RUDOLuaCall&) { self.ForceUpdate(); }},
        /// (attr: number) -> value: number or nothing
        /// The current value of an attribute (an ATTR_* id of the node's class); reports a missing attribute.
        {"getAttr", "UN",
         [](RUDONode& self, RUDOLuaCall& call) {
             double value;
             if (self.GetAttrNumber(call.Next(0u), value)) call.Return(value);
             else NoSuchAttribute(call);
         }},
        /// (attr: number) -> source: RUDONode, sourceAttr: number or nothing
        /// What an attribute is linked to.
        {"getAttrLink", "UN",
         [](RUDONode& self, RUDOLuaCall& call) {
             RUDONodeLink* link = self.FindInputLink(call.Next(0u));
             if (!link) return;
             call.Return(static_cast<RUDOLuaObject*>(link->mSourceNode));
             if (link->mSourceAttrID != RUDOAttribute::NULL_ATTR) call.Return(link->mSourceAttrID);
         }},
        /// () -> group: RUDONodeGroup or nothing
        /// The node group that updates this node.
        {"getNodeGroup", "U",
         [](RUDONode& self, RUDOLuaCall& call) {
             if (RUDONodeGroup* group = self.GetNodeGroup()) call.Return(static_cast<RUDOLuaObject*>(group));
         }},
        /// () -> count: number
        /// How often the node has updated.
        {"getNodeUpdateCount", "U", [](RUDONode& self, RUDOLuaCall& call) { call.Return(self.mUpdateCount); }},
        /// () -> state: number, deferred: boolean
        /// The node's STATE_* and whether an update waits for a deferred pass.
        {"getNodeState", "U", [](RUDONode& self, RUDOLuaCall& call) { call.Return(self.mState, self.mDeferPending); }},
        /// (attr: number, delta: number = 0, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Adds to an attribute: eased over `seconds` when it is above 0 (returns the driver), else at once.
        {"moveAttr", "UNNN*", [](RUDONode& self, RUDOLuaCall& call) { ChangeAttr(self, call, false); }},
        /// () -> nothing
        /// Asks for the node to update in the next node pass.
        {"scheduleUpdate", "U", [](RUDONode& self, RUDOLuaCall&) { self.ScheduleUpdate(); }},
        /// (attr: number, value: number = 0, seconds: number = 0, ease: number = RUDOEaseType.SMOOTH) -> driver: RUDOEaseDriver or nothing
        /// Takes an attribute to a value: eased over `seconds` when it is above 0 (returns the driver), else at once.
        {"seekAttr", "UNNN*", [](RUDONode& self, RUDOLuaCall& call) { ChangeAttr(self, call, true); }},
        /// (attr: number, value: number = 0) -> nothing
        /// Sets an attribute (and unlinks it); reports an id the node does not have.
        {"setAttr", "UNN",
         [](RUDONode& self, RUDOLuaCall& call) {
             uint32_t id = call.Next(0u);
             float value = call.Next(0.0f);
             if (!self.SetAttrUnlinked(id, value)) NoSuchAttribute(call);
         }},
        /// (attr: number, value: number = 0) -> nothing
        /// Sets an attribute without checking the node has it and without unlinking it.
        {"setAttrUnsafe", "UNN",
         [](RUDONode& self, RUDOLuaCall& call) {
             uint32_t id = call.Next(0u);
             float value = call.Next(0.0f);
             self.SetAttrFloat(id, value);
             self.ScheduleUpdate();
         }},
        /// (attr: number, source: RUDONode, sourceAttr: number = attr) -> nothing
        /// Makes an attribute follow another node's at each update: prop:setAttrLink(RUDOColor.INHERIT_COLOR, parent, RUDOColor.COLOR_TRAIT).
        {"setAttrLink", "UNU*",
         [](RUDONode& self, RUDOLuaCall& call) {
             uint32_t destID = call.Next(0u);
             RUDONode* source = call.NextObject<RUDONode>();
             uint32_t sourceID = call.Next(destID);
             if (source && !self.LinkAttr(destID, source, sourceID)) NoSuchAttribute(call);
         }},
        /// (group: RUDONodeGroup) -> nothing
        /// Moves the node into a node group (in the two-thread loop, props must be in the render group to be seen).
        {"setNodeGroup", "UU",
         [](RUDONode& self, RUDOLuaCall& call) { self.SetNodeGroup(call.NextObject<RUDONodeGroup>()); }},
        /// (source: RUDONode) -> nothing
        /// Makes this node update after `source` whenever both do.
        {"setNodeLink", "UU",
         [](RUDONode& self, RUDOLuaCall& call) {
             if (RUDONode* source = call.NextObject<RUDONode>()) self.SetNodeLink(source);
         }},
    });
}
