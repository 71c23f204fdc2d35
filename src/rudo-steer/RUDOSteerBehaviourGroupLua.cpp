// Script face of the behaviour group (and of the root, which has the same
// rows): how it combines its children, and adding and removing them.
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-steer/RUDOSteerBehaviourGroup.h"

// "pushBehaviour" of groups and controllers: the weight (default: the
// behaviour's own) is stored even when the behaviour stays where it was.
// Nothing when argument 2 is no behaviour.
RUDOSteerBehaviour* RUDOSteerPushBehaviour(RUDOSteerBehaviourGroup& group, RUDOLuaCall& call) {
    RUDOSteerBehaviour* behaviour = call.NextObject<RUDOSteerBehaviour>(false);
    if (!behaviour) return nullptr;
    float weight = call.Next(behaviour->mWeight);
    group.PushBehaviour(behaviour);
    behaviour->mWeight = weight;
    return behaviour;
}

/// local group = RUDOSteerBehaviourGroup.new()
/// group:setGroupType(RUDOSteerBehaviourGroup.GROUP_TYPE_PRIORITY)
/// group:setEpsilon(0.01)             -- the first child steering harder than this wins
/// group:pushBehaviour(RUDOSteerBehaviourWander.new())
/// -- controller:pushBehaviour(group)
RUDO_LUA_FACE(RUDOSteerBehaviourGroup) {
    using G = RUDOSteerBehaviourGroup;
    face.Constants({
        /// setGroupType: the children's steerings are averaged by their weights (the default).
        {"GROUP_TYPE_BLEND", G::GROUP_TYPE_BLEND},
        /// setGroupType: the first enabled child whose steering is above the group's epsilon wins.
        {"GROUP_TYPE_PRIORITY", G::GROUP_TYPE_PRIORITY},
    });
    face.Methods({
        /// (epsilon: number = 0.1) -> nothing
        /// How large a child's steering must be for a priority group to take it.
        {"setEpsilon", "UN", [](G& self, RUDOLuaCall& call) { self.mEpsilon = call.Next(0.1f); }},
        /// (type: number = GROUP_TYPE_BLEND) -> nothing
        /// How the group combines its children: a GROUP_TYPE_ constant.
        {"setGroupType", "UN", [](G& self, RUDOLuaCall& call) { self.mGroupType = call.Next(0u); }},
        /// (behaviour: RUDOSteerBehaviour, weight: number = its weight) -> behaviour: RUDOSteerBehaviour or nothing
        /// Adds the behaviour to this group's children (the weight is stored even when it is there already) and answers it; a behaviour in another group stays there.
        {"pushBehaviour", "UU*",
         [](G& self, RUDOLuaCall& call) {
             if (RUDOSteerBehaviour* behaviour = RUDOSteerPushBehaviour(self, call))
                 call.Return(static_cast<RUDOLuaObject*>(behaviour));
         }},
        /// (behaviour: RUDOSteerBehaviour) -> nothing
        /// Takes the behaviour out of this group.
        {"removeBehaviour", "UU",
         [](G& self, RUDOLuaCall& call) {
             if (RUDOSteerBehaviour* behaviour = call.NextObject<RUDOSteerBehaviour>(false))
                 self.RemoveBehaviour(behaviour);
         }},
        /// (recursive: boolean = true) -> nothing
        /// Removes every child, emptying child groups too unless `recursive` is false.
        {"clearBehaviours", "U*", [](G& self, RUDOLuaCall& call) { self.ClearBehaviours(call.Next(true)); }},
    });
}

// The root's rows and constants are the group's.
RUDO_LUA_FACE(RUDOSteerBehaviourRoot) {}
