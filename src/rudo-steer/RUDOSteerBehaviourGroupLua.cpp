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

RUDO_LUA_FACE(RUDOSteerBehaviourGroup) {
    using G = RUDOSteerBehaviourGroup;
    face.Constants({
        {"GROUP_TYPE_BLEND", G::GROUP_TYPE_BLEND},
        {"GROUP_TYPE_PRIORITY", G::GROUP_TYPE_PRIORITY},
    });
    face.Methods({
        {"setEpsilon", "UN", [](G& self, RUDOLuaCall& call) { self.mEpsilon = call.Next(0.1f); }},
        {"setGroupType", "UN", [](G& self, RUDOLuaCall& call) { self.mGroupType = call.Next(0u); }},
        {"pushBehaviour", "UU*",
         [](G& self, RUDOLuaCall& call) {
             if (RUDOSteerBehaviour* behaviour = RUDOSteerPushBehaviour(self, call))
                 call.Return(static_cast<RUDOLuaObject*>(behaviour));
         }},
        {"removeBehaviour", "UU",
         [](G& self, RUDOLuaCall& call) {
             if (RUDOSteerBehaviour* behaviour = call.NextObject<RUDOSteerBehaviour>(false))
                 self.RemoveBehaviour(behaviour);
         }},
        {"clearBehaviours", "U*", [](G& self, RUDOLuaCall& call) { self.ClearBehaviours(call.Next(true)); }},
    });
}

// The root's rows and constants are the group's.
RUDO_LUA_FACE(RUDOSteerBehaviourRoot) {}
