// Members through which one Lua object (the owner) holds others: the
// holder to use for anything a script can see the owner hold (a parent's
// children, a prop's deck, a timer's curve).
//
//     RUDOLuaSharedPtr<RUDOAnimCurve> mCurve;
//     mCurve.Set(this, curve);     // retains curve (natively and in Lua), then releases the old one
//     mCurve.Set(this, nullptr);   // lets it go
//
//     RUDOLuaSharedList<RUDOAction> mChildren;
//     mChildren.Add(this, child);  // each entry one retain through the owner
//     mChildren.Remove(this, child);
//
// The held object stays alive natively and, while the owner is bound,
// through the owner's ref table, so the garbage collector sees the edge (and
// a cycle of such members is collected with its owners; at runtime close
// every hold is dropped first). A member remembers its owner from its first
// Set, so it can be moved (inside containers, or out of a function) and
// destroyed without naming the owner again; what it holds when destroyed is
// given back through that owner.
//
// The members keep the held object's object-base pointer beside the typed
// one and never reach the held object through the typed pointer to let it
// go: at runtime close the holds of a cycle are dropped in any order, so a
// held object may already be gone when its holder is destroyed (a holder's
// destructor must not use what it held, as with a garbage collector).
#pragma once

#include <algorithm>
#include <vector>

#include "rudo-lua/object/RUDOLuaObject.h"

template <class T>
class RUDOLuaSharedPtr {
public:
    RUDOLuaSharedPtr() = default;
    RUDOLuaSharedPtr(const RUDOLuaSharedPtr&) = delete;
    RUDOLuaSharedPtr& operator=(const RUDOLuaSharedPtr&) = delete;
    RUDOLuaSharedPtr(RUDOLuaSharedPtr&& other) noexcept
        : mOwner(other.mOwner), mObject(other.mObject), mBase(other.mBase) {
        other.mObject = nullptr;
        other.mBase = nullptr;
    }
    RUDOLuaSharedPtr& operator=(RUDOLuaSharedPtr&& other) noexcept {
        if (this != &other) {
            RUDOLuaObject* old = mBase;
            RUDOLuaObject* oldOwner = mOwner;
            mOwner = other.mOwner;
            mObject = other.mObject;
            mBase = other.mBase;
            other.mObject = nullptr;
            other.mBase = nullptr;
            if (old && oldOwner) oldOwner->LuaRelease(old);
        }
        return *this;
    }
    ~RUDOLuaSharedPtr() {
        if (mBase && mOwner) mOwner->LuaRelease(mBase);
    }

    // Retain first, release after: the new object may be reachable only
    // through the old one.
    void Set(RUDOLuaObject* owner, T* object) {
        if (object == mObject && owner == mOwner) return;
        RUDOLuaObject* base = object && owner ? static_cast<RUDOLuaObject*>(object) : nullptr;
        if (base) owner->LuaRetain(base);
        RUDOLuaObject* old = mBase;
        RUDOLuaObject* oldOwner = mOwner;
        mObject = base ? object : nullptr;
        mBase = base;
        mOwner = owner;
        if (old && oldOwner) oldOwner->LuaRelease(old);
    }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }

private:
    RUDOLuaObject* mOwner = nullptr;
    T* mObject = nullptr;
    RUDOLuaObject* mBase = nullptr;
};

// An ordered list of held objects, one retain through the owner per entry
// (an object listed twice is held twice).
template <class T>
class RUDOLuaSharedList {
public:
    RUDOLuaSharedList() = default;
    RUDOLuaSharedList(const RUDOLuaSharedList&) = delete;
    RUDOLuaSharedList& operator=(const RUDOLuaSharedList&) = delete;
    ~RUDOLuaSharedList() { Clear(); }

    void Add(RUDOLuaObject* owner, T* object) {
        if (!owner || !object) return;
        mOwner = owner;
        RUDOLuaObject* base = static_cast<RUDOLuaObject*>(object);
        owner->LuaRetain(base);
        mObjects.push_back(object);
        mBases.push_back(base);
    }
    // Removes the first entry of the object; false when it is not listed.
    bool Remove(T* object) {
        auto it = std::find(mObjects.begin(), mObjects.end(), object);
        if (it == mObjects.end()) return false;
        size_t i = static_cast<size_t>(it - mObjects.begin());
        RUDOLuaObject* base = mBases[i];
        mObjects.erase(it);
        mBases.erase(mBases.begin() + static_cast<std::ptrdiff_t>(i));
        mOwner->LuaRelease(base);
        return true;
    }
    void Clear() {
        std::vector<RUDOLuaObject*> held;
        held.swap(mBases);
        mObjects.clear();
        for (RUDOLuaObject* base : held) mOwner->LuaRelease(base);
    }

    size_t Size() const { return mObjects.size(); }
    bool Contains(const T* object) const {
        return std::find(mObjects.begin(), mObjects.end(), object) != mObjects.end();
    }
    T* operator[](size_t i) const { return mObjects[i]; }
    typename std::vector<T*>::const_iterator begin() const { return mObjects.begin(); }
    typename std::vector<T*>::const_iterator end() const { return mObjects.end(); }

private:
    RUDOLuaObject* mOwner = nullptr;
    std::vector<T*> mObjects;
    std::vector<RUDOLuaObject*> mBases;
};
