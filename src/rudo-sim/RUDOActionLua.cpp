// Script faces of actions and action trees.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDOSim.h"

namespace {

RUDOLuaObject* Obj(RUDOAction* action) { return action; }

}  // namespace

/// local level = RUDOAction.new()
/// level:start()                      -- updated every simulation step, under the root
/// local timer = RUDOTimer.new()
/// timer:start(level)                 -- runs under level
/// -- level:pause() pauses everything under it; level:stop() ends it all
RUDO_LUA_FACE(RUDOAction) {
    face.Constants({
        /// Before the action's update in a step.
        {"EVENT_ACTION_PRE_UPDATE", RUDOAction::EVENT_ACTION_PRE_UPDATE},
        /// After the action's update in a step.
        {"EVENT_ACTION_POST_UPDATE", RUDOAction::EVENT_ACTION_POST_UPDATE},
        /// The action started.
        {"EVENT_START", RUDOAction::EVENT_START},
        /// The action stopped (finished or stopped by the script).
        {"EVENT_STOP", RUDOAction::EVENT_STOP},
        /// After the action and its children stopped.
        {"EVENT_POST_STOP", RUDOAction::EVENT_POST_STOP},
    });
    face.Methods({
        /// (child: RUDOAction, defer: boolean = false) -> self: RUDOAction
        /// Puts another action under this one: it runs while this one runs.
        {"addChild", "U**",
         [](RUDOAction& self, RUDOLuaCall& call) {
             RUDOAction* child = call.NextObject<RUDOAction>();
             bool defer = call.Next(false);
             if (child) child->Attach(&self, defer);
             call.Return(Obj(&self));
         }},
        /// (parent: RUDOAction = nil, defer: boolean = false) -> self: RUDOAction
        /// Puts this action under a parent without starting it.
        {"attach", "U**",
         [](RUDOAction& self, RUDOLuaCall& call) {
             RUDOAction* parent = call.NextObject<RUDOAction>();
             bool defer = call.Next(false);
             self.Attach(parent, defer);
             call.Return(Obj(&self));
         }},
        /// () -> self: RUDOAction
        /// Takes every child off this action.
        {"clear", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             while (JBLeanLink<RUDOAction>* head = self.mChildren.Head()) head->Owner()->Detach();
             call.Return(Obj(&self));
         }},
        /// (defer: boolean = false) -> nothing
        /// Runs this action after its siblings in each step (a later pass).
        {"defer", "U*",
         [](RUDOAction& self, RUDOLuaCall& call) {
             bool defer = call.Next(false);
             if (RUDOAction* parent = self.GetParent()) self.mPass = parent->mPass + (defer ? 1u : 0u);
         }},
        /// () -> self: RUDOAction
        /// Takes the action off its parent: it stops being updated.
        {"detach", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             self.Detach();
             call.Return(Obj(&self));
         }},
        /// () -> children: RUDOAction...
        /// The actions under this one, as several results; nothing when it has none.
        {"getChildren", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             lua_checkstack(call, static_cast<int>(self.GetChildCount()) + 1);
             for (JBLeanLink<RUDOAction>* link = self.mChildren.Head(); link; link = link->Next())
                 call.Return(Obj(link->Owner()));
         }},
        /// () -> parent: RUDOAction or nil
        /// The action this one runs under.
        {"getParent", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             if (RUDOAction* parent = self.GetParent()) call.Return(Obj(parent));
             else call.ReturnNil();
         }},
        /// () -> any: boolean, count: number
        /// Whether the action has children, and how many.
        {"hasChildren", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             call.Return(self.GetChildCount() > 0, static_cast<double>(self.GetChildCount()));
         }},
        /// () -> active: boolean
        /// Whether the action is in the running tree.
        {"isActive", "U", [](RUDOAction& self, RUDOLuaCall& call) { call.Return(self.IsActive()); }},
        /// () -> busy: boolean
        /// Whether the action or one of its children still has work (what a coroutine waits on).
        {"isBusy", "U", [](RUDOAction& self, RUDOLuaCall& call) { call.Return(self.IsBusy()); }},
        /// () -> done: boolean
        /// Whether the action has finished its work.
        {"isDone", "U", [](RUDOAction& self, RUDOLuaCall& call) { call.Return(self.IsDone()); }},
        /// () -> paused: boolean
        /// Whether the action is paused.
        {"isPaused", "U", [](RUDOAction& self, RUDOLuaCall& call) { call.Return(self.IsPaused()); }},
        /// (paused: boolean = true) -> nothing
        /// Pauses the action and its children (false resumes).
        {"pause", "U*", [](RUDOAction& self, RUDOLuaCall& call) { self.SetPaused(call.Next(true)); }},
        /// (autoStop: boolean = false) -> nothing
        /// Stops the action by itself once it and its children are done.
        {"setAutoStop", "U*", [](RUDOAction& self, RUDOLuaCall& call) { self.SetAutoStop(call.Next(false)); }},
        /// (parent: RUDOAction = the root, defer: boolean = false) -> self: RUDOAction
        /// Starts the action: it is updated every simulation step until it stops.
        {"start", "U**",
         [](RUDOAction& self, RUDOLuaCall& call) {
             RUDOAction* parent = call.NextObject<RUDOAction>();
             bool defer = call.Next(false);
             self.Start(parent, defer);
             call.Return(Obj(&self));
         }},
        /// () -> self: RUDOAction
        /// Stops the action and its children.
        {"stop", "U",
         [](RUDOAction& self, RUDOLuaCall& call) {
             self.Stop();
             call.Return(Obj(&self));
         }},
        /// (scale: number = 1) -> self: RUDOAction
        /// Runs the action faster or slower than real time (0.5 half speed).
        {"throttle", "U*",
         [](RUDOAction& self, RUDOLuaCall& call) {
             self.mThrottle = call.Next(1.0f);
             call.Return(Obj(&self));
         }},
        /// (seconds: number = one step) -> nothing
        /// Runs one update of the action by hand.
        {"update", "U*",
         [](RUDOAction& self, RUDOLuaCall& call) {
             RUDOSim* sim = RUDOSim::Get();
             self.OnUpdate(call.Next(sim ? sim->mStep : 1.0 / 60.0));
         }},
    });
}

/// local tree = RUDOActionTree.new()
/// tree:start()                       -- a tree of its own, updated under the game's
/// local timer = RUDOTimer.new()
/// timer:start(tree:getRoot())
/// -- tree:pause() pauses all it runs; the game's own tree is RUDOSim.getActionMgr()
RUDO_LUA_FACE(RUDOActionTree) {
    face.Methods({
        /// () -> root: RUDOAction
        /// The tree's root action (made on first use); started actions without a parent go under it.
        {"getRoot", "U", [](RUDOActionTree& self, RUDOLuaCall& call) { call.Return(Obj(self.AffirmRoot())); }},
        /// (root: RUDOAction or nil) -> nothing
        /// Replaces the root action (detaching the old one and everything under it); anything but an action leaves no root.
        {"setRoot", "U*",
         [](RUDOActionTree& self, RUDOLuaCall& call) { self.SetRoot(call.NextObject<RUDOAction>(false)); }},
        /// (on: boolean = false) -> nothing
        /// On the root tree: logs every action update that takes 5 ms or more.
        {"setProfilingEnabled", "U*",
         [](RUDOActionTree& self, RUDOLuaCall& call) { self.mProfilingEnabled = call.Next(false); }},
        /// (on: boolean = false) -> nothing
        /// Makes coroutines started from now on note their function's name and source, shown in action debug output.
        {"setThreadInfoEnabled", "U*",
         [](RUDOActionTree& self, RUDOLuaCall& call) { self.mThreadInfoEnabled = call.Next(false); }},
    });
}
