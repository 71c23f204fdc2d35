// A member through which one Lua object (the owner) holds another:
//
//     RUDOLuaSharedPtr<RUDOAnimCurve> mCurve;
//     mCurve.Set(this, curve);     // retains curve (natively and in Lua), releases the old one
//     mCurve.Set(this, nullptr);   // lets it go
//
// The held object stays alive natively and, while the owner is bound,
// through the owner's ref table. What the member still holds when the owner
// is destroyed is given back by the object base.
#pragma once

#include "rudo-lua/object/RUDOLuaObject.h"

template <class T>
class RUDOLuaSharedPtr {
public:
    RUDOLuaSharedPtr() = default;
    RUDOLuaSharedPtr(const RUDOLuaSharedPtr&) = delete;
    RUDOLuaSharedPtr& operator=(const RUDOLuaSharedPtr&) = delete;

    void Set(RUDOLuaObject* owner, T* object) {
        if (object == mObject) return;
        if (object) owner->LuaRetain(static_cast<RUDOLuaObject*>(object));
        T* old = mObject;
        mObject = object;
        if (old) owner->LuaRelease(static_cast<RUDOLuaObject*>(old));
    }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }

private:
    T* mObject = nullptr;
};
