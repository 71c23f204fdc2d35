// What the behaviours' script faces share: taking a held object (a target,
// proximity, path...) from the next argument.
#pragma once

#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

// Holds the next argument in `slot` (with `owner` holding it) when it is a
// T; anything else leaves the slot as it was. True when it was a T.
template <class T>
bool RUDOSteerHoldNext(RUDOLuaObject& owner, RUDOLuaCall& call, RUDOLuaSharedPtr<T>& slot) {
    T* object = call.NextObject<T>(false);
    if (object) slot.Set(&owner, object);
    return object != nullptr;
}
