// Script face of nodes: state and event constants, links, attributes, groups.
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOEaseDriver.h"
#include "rudo-sim/RUDONode.h"
#include "rudo-sim/RUDONodeGroup.h"

namespace {

void NoSuchAttribute(RUDOLuaCall& call) { RUDOLogMgr::LogF(&call, LOG_ERROR, "No such attribute\n"); }

// The number a script reads from an attribute: floats as they are,
// integers converted, anything else 0.
double NumberOf(const RUDOAttribute& attr) {
    if (attr.mKind == RUDOAttribute::KIND_FLOAT) return attr.FloatAt(0);
    if (attr.mKind == RUDOAttribute::KIND_INT) return attr.IntValue();
    return 0.0;
}

void SetFloat(RUDONode& self, uint32_t id, float value) {
    RUDOAttribute attr;
    attr.Clear();
    attr.SetFloat(value);
    self.ApplyAttrOp(id, attr, RUDOAttribute::SET);
}

// seekAttr and moveAttr: a length of 0 or less applies the whole change at
// once (an eased change over no time has no progress to follow); a longer
// one starts an ease driver with one link and returns it.
void ChangeAttr(RUDONode& self, RUDOLuaCall& call, bool seek) {
    uint32_t id = call.Next(0u);
    float value = call.Next(0.0f);
    float length = call.Next(0.0f);
    uint32_t mode = call.Next(static_cast<uint32_t>(RUDOEaseDriver::DEFAULT_MODE));
    if (!self.CheckAttr(id)) {
        NoSuchAttribute(call);
        return;
    }
    RUDOAttribute attr;
    attr.Clear();
    self.ApplyAttrOp(id, attr, RUDOAttribute::GET);
    if (seek && attr.mFlags == 0) return;
    float current = static_cast<float>(NumberOf(attr));
    float delta = seek ? value - current : value;
    if (!(length > 0.0f)) {
        attr.Clear();
        attr.SetFloat(delta);
        self.ApplyAttrOp(id, attr, RUDOAttribute::ADD);
        self.ScheduleUpdate();
        return;
    }
    RUDOEaseDriver* driver = RUDOEaseDriver::Create();
    driver->ReserveLinks(1);
    driver->SetLink(0, &self, id, delta, mode);
    driver->StartEase(length);
    call.Return(static_cast<RUDOLuaObject*>(driver));
}

}  // namespace

RUDO_LUA_FACE(RUDONode) {
    face.Constants({
        {"EVENT_UPDATE", RUDONode::EVENT_UPDATE},
        {"EVENT_NODE_PRE_UPDATE", RUDONode::EVENT_NODE_PRE_UPDATE},
        {"EVENT_NODE_POST_UPDATE", RUDONode::EVENT_NODE_POST_UPDATE},
        {"STATE_IDLE", RUDONode::STATE_IDLE},
        {"STATE_ACTIVE", RUDONode::STATE_ACTIVE},
        {"STATE_SCHEDULED", RUDONode::STATE_SCHEDULED},
        {"STATE_UPDATING", RUDONode::STATE_UPDATING},
    });
    face.Methods({
        // The optional boolean argument is read by nothing: links are always
        // cleared with rescheduling.
        {"clearAllLinks", "U", [](RUDONode& self, RUDOLuaCall&) { self.ClearAllLinks(true); }},
        {"clearAttrLink", "UN", [](RUDONode& self, RUDOLuaCall& call) { self.ClearAttrLink(call.Next(0u)); }},
        {"clearNodeLink", "UU",
         [](RUDONode& self, RUDOLuaCall& call) {
             if (RUDONode* source = call.NextObject<RUDONode>()) self.ClearNodeLink(source);
         }},
        {"flushUpdate", "U", [](RUDONode& self, RUDOLuaCall&) { self.ProcessUpdate(); }},
        {"forceUpdate", "U", [](RUDONode& self, RUDOLuaCall&) { self.ForceUpdate(); }},
        {"getAttr", "UN",
         [](RUDONode& self, RUDOLuaCall& call) {
             RUDOAttribute attr;
             attr.Clear();
             self.ApplyAttrOp(call.Next(0u), attr, RUDOAttribute::GET);
             if (attr.mFlags == 0) {
                 NoSuchAttribute(call);
                 return;
             }
             call.Return(NumberOf(attr));
         }},
        {"getAttrLink", "UN",
         [](RUDONode& self, RUDOLuaCall& call) {
             RUDONodeLink* link = self.FindInputLink(call.Next(0u));
             if (!link) return;
             call.Return(static_cast<RUDOLuaObject*>(link->mSourceNode));
             if (link->mSourceAttrID != RUDOAttribute::NULL_ATTR) call.Return(link->mSourceAttrID);
         }},
        {"getNodeGroup", "U",
         [](RUDONode& self, RUDOLuaCall& call) {
             if (RUDONodeGroup* group = self.GetNodeGroup()) call.Return(static_cast<RUDOLuaObject*>(group));
         }},
        {"getNodeUpdateCount", "U", [](RUDONode& self, RUDOLuaCall& call) { call.Return(self.mUpdateCount); }},
        {"getNodeState", "U", [](RUDONode& self, RUDOLuaCall& call) { call.Return(self.mState, self.mDeferPending); }},
        {"moveAttr", "UNNN", [](RUDONode& self, RUDOLuaCall& call) { ChangeAttr(self, call, false); }},
        {"scheduleUpdate", "U", [](RUDONode& self, RUDOLuaCall&) { self.ScheduleUpdate(); }},
        {"seekAttr", "UNNN", [](RUDONode& self, RUDOLuaCall& call) { ChangeAttr(self, call, true); }},
        {"setAttr", "UNN",
         [](RUDONode& self, RUDOLuaCall& call) {
             uint32_t id = call.Next(0u);
             float value = call.Next(0.0f);
             if (!self.CheckAttr(id)) {
                 NoSuchAttribute(call);
                 return;
             }
             self.ClearAttrLink(id);  // the attribute stops following its links
             SetFloat(self, id, value);
             self.ScheduleUpdate();
         }},
        {"setAttrUnsafe", "UNN",
         [](RUDONode& self, RUDOLuaCall& call) {
             uint32_t id = call.Next(0u);
             float value = call.Next(0.0f);
             SetFloat(self, id, value);
             self.ScheduleUpdate();
         }},
        {"setAttrLink", "UNU",
         [](RUDONode& self, RUDOLuaCall& call) {
             uint32_t destID = call.Next(0u);
             RUDONode* source = call.NextObject<RUDONode>();
             uint32_t sourceID = call.Next(destID);
             if (!source) return;
             if (!source->CheckAttr(sourceID)) {
                 NoSuchAttribute(call);
                 return;
             }
             self.SetAttrLink(destID, source, sourceID);
             self.ScheduleUpdate();
         }},
        {"setNodeGroup", "UU",
         [](RUDONode& self, RUDOLuaCall& call) { self.SetNodeGroup(call.NextObject<RUDONodeGroup>()); }},
        {"setNodeLink", "UU",
         [](RUDONode& self, RUDOLuaCall& call) {
             if (RUDONode* source = call.NextObject<RUDONode>()) self.SetNodeLink(source);
         }},
    });
}
