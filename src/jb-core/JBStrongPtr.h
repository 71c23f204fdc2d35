// JBStrongPtr<T> — holds one counted reference.
//
//   JBStrongPtr<RUDOThing> p (thing);   // retains
//   p.Set (other);                      // retains the new one first, then releases the old one
//   p.Release ();                       // releases, holds null (the destructor does the same)
//
// T must derive from JBRefCountedObjectBase (found through T's base part).
// Setting the pointer already held changes nothing.
#pragma once

#include <utility>

#include "jb-core/JBRefCounted.h"

template <class T>
class JBStrongPtr {
public:
    JBStrongPtr() noexcept = default;
    JBStrongPtr(T* object) { Set(object); }  // NOLINT: implicit by design
    JBStrongPtr(const JBStrongPtr& other) { Set(other.ptr); }
    JBStrongPtr(JBStrongPtr&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    ~JBStrongPtr() { Release(); }

    JBStrongPtr& operator=(const JBStrongPtr& other) {
        Set(other.ptr);
        return *this;
    }
    JBStrongPtr& operator=(JBStrongPtr&& other) noexcept {
        if (this != &other) {
            T* old = ptr;
            ptr = other.ptr;
            other.ptr = nullptr;
            if (old) static_cast<JBRefCountedObjectBase*>(old)->Release();
        }
        return *this;
    }
    JBStrongPtr& operator=(T* object) {
        Set(object);
        return *this;
    }

    // Same pointer: nothing. Otherwise retain the new one (if any), hold it,
    // then release the old one (if any). The new object may be reachable only
    // through the old one (p.Set(p->child)): retaining first keeps it alive.
    void Set(T* object) {
        if (object == ptr) return;
        if (object) static_cast<JBRefCountedObjectBase*>(object)->Retain();
        T* old = ptr;
        ptr = object;
        if (old) static_cast<JBRefCountedObjectBase*>(old)->Release();
    }

    // Release the held object (if any) and hold null.
    void Release() {
        T* old = ptr;
        ptr = nullptr;
        if (old) static_cast<JBRefCountedObjectBase*>(old)->Release();
    }

    T* Get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    operator T*() const { return ptr; }  // NOLINT: engine code passes strong pointers as raw ones

private:
    T* ptr = nullptr;
};
