// Reference counting and weak handles.
//
//   class RUDOThing : public JBRefCountedObject, public virtual RTTIBase { ... };
//
//   thing->Retain ();    // atomic +1, then OnRetain (new count)
//   thing->Release ();   // atomic decrement-if-positive; when that leaves 0,
//                        // OnRelease (0): the default deletes the object
//
// A new object has count 0 and is owned by its creator; releasing an object
// that was never retained deletes it (default hook). Objects reach the count
// through JBRefCountedObject alone (JBRefCountedObjectBase is its plain base);
// a class that other paths may lead to again takes JBRefCountedObject as a
// VIRTUAL base, so a complete object has one count however many paths lead to
// it. Override OnRelease / OnRetain to change what a count change does
// (Lua-bound objects keep themselves alive at 0).
//
// Weak handles: JBRefCountedObject::GetHandle () gives the object's handle
// (created on the first ask, WITHOUT an added reference for that first
// asker; later asks retain it). handle->GetObject () reads null once the
// object has died. The holder releases the handle when done with it.
//
// OnRelease is called only when a release leaves 0 (also when the count
// already was 0), not after every release: a release that leaves a positive
// count no longer owns a reference, so another thread may be deleting the
// object while that call reads its vtable (a use-after-free that
// ThreadSanitizer shows). Every hook of the system (the default,
// RUDOLuaObject::OnRelease, the graphics records) acts only at 0, so nothing
// they do changes. OnRetain is still called after every retain (the caller
// then holds a reference, so the object is alive).
//
// Only the count is atomic: hooks run on the thread that changed the count;
// the handle/object cross pointers are changed only by the two destructors.
#pragma once

#include <atomic>
#include <cstdint>

class JBRefCountedObjectBase {
public:
    JBRefCountedObjectBase() noexcept = default;
    // A copy is a new object with its own count of 0.
    JBRefCountedObjectBase(const JBRefCountedObjectBase&) noexcept {}
    JBRefCountedObjectBase& operator=(const JBRefCountedObjectBase&) noexcept { return *this; }

    // Called after a release that left the count at 0 (count is then 0;
    // see the note above); default: delete the object.
    virtual void OnRelease(uint32_t count);
    // Called after a retain with the count it produced; default: nothing.
    virtual void OnRetain(uint32_t count);
    virtual ~JBRefCountedObjectBase();

    // Atomically add 1, then OnRetain (the count this addition produced).
    void Retain() {
        int32_t count = refCount.fetch_add(1, std::memory_order_acq_rel) + 1;
        OnRetain(static_cast<uint32_t>(count));
    }

    // Atomically: if the count is above 0, subtract 1. When that leaves 0
    // (or the count was already 0), OnRelease (0). A positive count left
    // means another holder may delete the object at any moment: it is not
    // touched again.
    void Release() {
        int32_t count = refCount.load(std::memory_order_relaxed);
        for (;;) {
            if (count <= 0) {
                count = 0;
                break;
            }
            if (refCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel,
                                               std::memory_order_relaxed)) {
                count = count - 1;
                break;
            }
        }
        if (count == 0) OnRelease(0);
    }

    int32_t GetRefCount() const { return refCount.load(std::memory_order_acquire); }

    std::atomic<int32_t> refCount{0};
};

// Null-safe helpers.
inline void JBRetain(JBRefCountedObjectBase* object) {
    if (object) object->Retain();
}
inline void JBRelease(JBRefCountedObjectBase* object) {
    if (object) object->Release();
}

class JBRefCountedObject;

// A weak handle: counted itself (default hooks), `object` turns null when
// the object dies.
class JBRefCountedObjectHandle : public JBRefCountedObjectBase {
public:
    explicit JBRefCountedObjectHandle(JBRefCountedObject* obj) noexcept : object(obj) {}
    JBRefCountedObjectHandle(const JBRefCountedObjectHandle&) = delete;
    JBRefCountedObjectHandle& operator=(const JBRefCountedObjectHandle&) = delete;
    // If the object is still alive, clears its pointer to this handle.
    ~JBRefCountedObjectHandle() override;

    JBRefCountedObject* GetObject() const { return object; }

    JBRefCountedObject* object;
};

// The class shared objects derive from. Its count base is a plain base:
// nothing else derives from JBRefCountedObjectBase beside it, so the count
// shares this class's vtable pointer (a virtual base would need one of its
// own in every object).
class JBRefCountedObject : public JBRefCountedObjectBase {
public:
    JBRefCountedObject() noexcept = default;
    // A copy is a new object: no handle.
    JBRefCountedObject(const JBRefCountedObject&) noexcept : JBRefCountedObjectBase() {}
    JBRefCountedObject& operator=(const JBRefCountedObject&) noexcept { return *this; }
    // Clears the handle's pointer to this object (the handle is not released).
    ~JBRefCountedObject() override;

    // The object's weak handle: created on the first ask (count 0, the asker
    // takes it without an added reference); later asks retain it.
    JBRefCountedObjectHandle* GetHandle();

    JBRefCountedObjectHandle* handle = nullptr;
};
