// The game's ordinary prop: a studio prop under the game's class name, with
// exactly its constants and methods.
#pragma once

#include "kesp-game/KESPProp.h"

class DQProp : public KESPProp {
public:
    RUDO_LUA_FACTORY_CLASS(DQProp)
    DQProp() { JB_RTTI_INIT(KESPProp); }
};
