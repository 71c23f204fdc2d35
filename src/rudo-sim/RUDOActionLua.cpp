// Script faces of actions and action trees.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOSim.h"

namespace {

RUDOLuaObject* Obj(RUDOAction* action) { return action; }

}  // namespace

RUDO_LUA_FACE(RUDOAction) {
    face.Constants({
        {"EVENT_ACTION_PRE_UPDATE", RUDOAction::EVENT_ACTION_PRE_UPDATE},
        {"EVENT_ACTION_POST_UPDATE", RUDOAction::EVENT_ACTION_POST_UPDATE},
        {"EVENT_START", RUDOAction::EVENT_START},
        {"EVENT_STOP", RUDOAction::EVENT_STOP},
        {"EVENT_POST_STOP", RUDOAction::EVENT_POST_STOP},
    });
    face.Methods({
        {"addChild", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             RUDOAction* child = call.NextObject<RUDOAction>();
             bool defer = call.Next(false);
             if (child) child->Attach(&self, defer);
             call.Return(Obj(&self));
         }},
        {"attach", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             RUDOAction* parent = call.NextObject<RUDOAction>();
             bool defer = call.Next(false);
             self.Attach(parent, defer);
             call.Return(Obj(&self));
         }},
        {"clear", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             while (JBLeanLink<RUDOAction>* head = self.mChildren.Head()) head->Owner()->Detach();
             call.Return(Obj(&self));
         }},
        {"defer", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             bool defer = call.Next(false);
             if (RUDOAction* parent = self.GetParent()) self.mPass = parent->mPass + (defer ? 1u : 0u);
         }},
        {"detach", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             self.Detach();
             call.Return(Obj(&self));
         }},
        {"getChildren", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             lua_checkstack(call, static_cast<int>(self.GetChildCount()) + 1);
             for (JBLeanLink<RUDOAction>* link = self.mChildren.Head(); link; link = link->Next())
                 call.Return(Obj(link->Owner()));
         }},
        {"getParent", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             if (RUDOAction* parent = self.GetParent()) call.Return(Obj(parent));
             else call.ReturnNil();
         }},
        {"hasChildren", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             call.Return(self.GetChildCount() > 0, static_cast<double>(self.GetChildCount()));
         }},
        {"isActive", "U", [](RUDOAction& self, RUDOLuaCall& call) { call.Return(self.IsActive()); }},
        {"isBusy", "U", [](RUDOAction& self, RUDOLuaCall& call) { call.Return(self.IsBusy()); }},
        {"isDone", "U", [](RUDOAction& self, RUDOLuaCall& call) { call.Return(self.IsDone()); }},
        {"isPaused", "U", [](RUDOAction& self, RUDOLuaCall& call) { call.Return(self.IsPaused()); }},
        {"pause", "U", [](RUDOAction& self, RUDOLuaCall& call) { self.SetPaused(call.Next(true)); }},
        {"setAutoStop", "U", [](RUDOAction& self, RUDOLuaCall& call) { self.SetAutoStop(call.Next(false)); }},
        {"start", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             RUDOAction* parent = call.NextObject<RUDOAction>();
             bool defer = call.Next(false);
             self.Start(parent, defer);
             call.Return(Obj(&self));
         }},
        {"stop", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             self.Stop();
             call.Return(Obj(&self));
         }},
        {"throttle", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             self.mThrottle = call.Next(1.0f);
             call.Return(Obj(&self));
         }},
        {"update", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             RUDOSim* sim = RUDOSim::Get();
             self.OnUpdate(call.Next(sim ? sim->mStep : 1.0 / 60.0));
         }},
    });
}

RUDO_LUA_FACE(RUDOActionTree) {
    face.Methods({
        {"getRoot", "U", [](RUDOActionTree& self, RUDOLuaCall& call) { call.Return(Obj(self.AffirmRoot())); }},
        {"setRoot", "U",
         [](RUDOActionTree& self, RUDOLuaCall& call) { self.SetRoot(call.NextObject<RUDOAction>(false)); }},
        {"setProfilingEnabled", "U",
         [](RUDOActionTree& self, RUDOLuaCall& call) { self.mProfilingEnabled = call.Next(false); }},
        {"setThreadInfoEnabled", "U",
         [](RUDOActionTree& self, RUDOLuaCall& call) { self.mThreadInfoEnabled = call.Next(false); }},
    });
}
