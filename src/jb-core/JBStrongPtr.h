// JBStrongPtr<T> — holds one counted reference.
//
//   JBStrongPtr<RUDOThing> p (thing);   // retains
//   p.Set (other);                      // releases the old one FIRST, then retains the new one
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
            Release();
            ptr = other.ptr;
            other.ptr = nullptr;
        }
        return *this;
    }
    JBStrongPtr& operator=(T* object) {
        Set(object);
        return *this;
    }

    // Same pointer: nothing. Otherwise release the held object (if any),
    // then retain the new one (if any) and hold it.
    void Set(T* object) {
        if (object == ptr) return;
        T* old = ptr;
        ptr = nullptr;
        if (old) static_cast<JBRefCountedObjectBase*>(old)->Release();
        if (object) static_cast<JBRefCountedObjectBase*>(object)->Retain();
        ptr = object;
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
