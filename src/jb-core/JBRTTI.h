// Run-time type records and casting.
//
// HOW TO MAKE A CLASS ENGINE-TYPED (every engine class does this)
// ----------------------------------------------------------------
// 1. Derive from RTTIBase VIRTUALLY, directly or through other engine-typed
//    classes (a complete object holds exactly one RTTIBase):
//
//        class RUDOFoo : public virtual RTTIBase { ... };
//        class RUDOBar : public RUDOFoo, public virtual RUDOBaz { ... };
//
// 2. Make JB_RTTI_INIT (...) the first statement of EVERY constructor
//    (copy constructors too), listing the class's DIRECT engine-typed bases
//    in declaration order (the bases its type record links to):
//
//        RUDOFoo::RUDOFoo ()              { JB_RTTI_INIT (RTTIBase); ... }
//        RUDOBar::RUDOBar (int x) : ...   { JB_RTTI_INIT (RUDOFoo, RUDOBaz); ... }
//
//    The class itself is taken from `this`, so the line is the same in every
//    constructor of the class. List only engine-typed bases (classes with
//    their own JB_RTTI_INIT, or RTTIBase): not JBRefCountedObject, not
//    JBContextClassBase, not outside libraries' classes. For a per-context
//    singleton `class X : public JBContextClass<X, RUDOLuaObject>` the
//    direct engine base is RUDOLuaObject: JB_RTTI_INIT (RUDOLuaObject).
//    A class with no engine base other than the root lists RTTIBase.
//
// 3. If the class is offered to Lua (or wants a name), override TypeName:
//
//        JB_RTTI_TYPENAME (RUDOFoo)   // in the class body (public)
//
// 4. Cast with AsType<T> (any engine object pointer, null-safe):
//
//        if (RUDOFoo* foo = AsType<RUDOFoo> (object)) ...
//
//    The cast to the object's own class is one pointer comparison; any other
//    cast is a scan of at most 32 pointers after a one-time flattening of
//    the class's record; no allocation ever happens.
//
// What the macro does (the constructor protocol): sets `self` to this
// object viewed as the class, sets `typeRecord` to RTTITypeRecord::Get<T>,
// and, the first time a T is built, adds one RTTILink<T, Bi> per listed
// base to the record and completes it. Because every constructor of the
// chain runs it, the fields name the most-derived class once the
// most-derived constructor has run.
//
// Limits: at most 32 direct-base links and 32 ancestors per class (design
// limits; excess entries are ignored, never written out of bounds).
// Threads: the first construction of each class and the first cast from
// each class must not race with each other (the system builds objects and
// scripts on one thread); later casts only read.
#pragma once

#include <cstdint>
#include <type_traits>

class RTTITypeRecord;

// One link from a class to one of its direct bases.
class RTTILinkBase {
public:
    constexpr RTTILinkBase() = default;
    // Given a pointer to an object of the derived class, the signed byte
    // distance from that pointer to the base-class part of the same object;
    // 0 for a null pointer.
    virtual int64_t GetOffset(const void* object) const = 0;
    virtual ~RTTILinkBase() = default;

    RTTITypeRecord* baseRecord = nullptr;
};

// One type record per class; reached only through RTTITypeRecord::Get<T>.
class RTTITypeRecord {
public:
    static constexpr uint32_t kMaxLinks = 32;
    static constexpr uint32_t kMaxAncestors = 32;

    constexpr RTTITypeRecord() = default;
    RTTITypeRecord(const RTTITypeRecord&) = delete;
    RTTITypeRecord& operator=(const RTTITypeRecord&) = delete;

    // The record of class T (cv-qualifiers ignored). Constant-initialised:
    // no guard, no lock, no allocation; lives until process exit.
    template <class T>
    static RTTITypeRecord* Get() {
        return GetExact<std::remove_cv_t<T>>();
    }

    void Complete() { complete = true; }

    // Appends a direct-base link (the constructor protocol calls this).
    void AddLink(RTTILinkBase* link) {
        if (linkCount < kMaxLinks) links[linkCount++] = link;
    }

    // Called on the record of the object's complete class with the complete
    // object's address (the RTTIBase part's typeRecord and self). Returns
    // the address of the target class's part, or null when the class does
    // not derive from the target.
    void* AsType(const RTTITypeRecord* target, void* object) {
        if (target == this) return object;
        if (!flattened) return FlattenAndCast(target, object);  // once per class; a tail call
        for (uint32_t i = 0; i < ancestorCount; ++i) {
            if (ancestors[i] == target) return static_cast<char*>(object) + offsets[i];
        }
        return nullptr;
    }

    // The same cast with a caller-kept hint: the ancestor slot that answered
    // last time. Call sites that cast to one class over and over (a Lua
    // method's self) hit in one comparison instead of a scan. The hint is
    // only ever a slot number, checked against the table before use, so a
    // stale or racing hint costs a scan, never a wrong answer.
    void* AsTypeHinted(const RTTITypeRecord* target, void* object, uint32_t& hint) {
        if (target == this) return object;
        uint32_t slot = hint % kMaxAncestors;
        if (ancestors[slot] == target) return static_cast<char*>(object) + offsets[slot];
        void* cast = AsType(target, object);
        for (uint32_t i = 0; i < ancestorCount; ++i) {
            if (ancestors[i] == target) {
                hint = i;
                break;
            }
        }
        return cast;
    }

    // Fields, in their fixed order.
    RTTILinkBase* links[kMaxLinks] = {};
    uint32_t linkCount = 0;
    bool complete = false;
    RTTITypeRecord* ancestors[kMaxAncestors] = {};
    uint32_t ancestorCount = 0;
    int64_t offsets[kMaxAncestors] = {};
    bool flattened = false;
    // What a layer above the core attaches to the class (the script face of
    // a Lua-visible class); set at the first construction when the class
    // declares RTTIExtra (see rtti_detail::OwnsExtra), null otherwise.
    const void* extra = nullptr;

private:
    template <class T>
    static RTTITypeRecord* GetExact() {
        static RTTITypeRecord record;
        return &record;
    }
    // Builds the ancestor table from `object`, sets `flattened`, then casts
    // (once per class: kept out of line and cold so that the cast's fast
    // path saves no registers).
#if defined(__GNUC__)
    __attribute__((cold, noinline))
#endif
    void*
    FlattenAndCast(const RTTITypeRecord* target, void* object);
    void Flatten(RTTITypeRecord* node, void* pointer, int64_t offset);
};

// The link of derived class D to its direct base B. One function-static
// instance per pair, created on first use.
template <class D, class B>
class RTTILink final : public RTTILinkBase {
public:
    int64_t GetOffset(const void* object) const override {
        if (!object) return 0;
        D* derived = static_cast<D*>(const_cast<void*>(object));
        B* base = derived;  // the language's own upcast (reads the vbase table for virtual bases)
        return reinterpret_cast<char*>(base) - reinterpret_cast<char*>(derived);
    }
    static RTTILink* Get() {
        static RTTILink link;
        return &link;
    }
};

// The root of every engine-typed class (always a virtual base).
class RTTIBase {
public:
    RTTIBase() noexcept : typeRecord(RTTITypeRecord::Get<RTTIBase>()), self(this) {
        // Written once: objects are built on both threads of the two-thread loop.
        if (!typeRecord->complete) typeRecord->Complete();
    }
    // A copy is a new object: it gets its own self and record (its
    // constructors' JB_RTTI_INIT then retype it).
    RTTIBase(const RTTIBase&) noexcept : RTTIBase() {}
    RTTIBase& operator=(const RTTIBase&) noexcept { return *this; }

    virtual ~RTTIBase();
    // The class name as a constant C string; "RTTIBase" here. Every class
    // offered to Lua overrides it with its own name (JB_RTTI_TYPENAME).
    virtual const char* TypeName() const;

    // Fields, in their fixed order.
    RTTITypeRecord* typeRecord;  // the record of the complete object's class
    void* self;                  // the complete object (most-derived class's part)
};

namespace rtti_detail {

// A class attaches something to its record by declaring, in its own body,
//     using RTTIExtraOwner = ThisClass;   static const void* RTTIExtra();
// Inherited declarations do not count: the owner must be the class itself.
template <class T, class = void>
struct OwnsExtra : std::false_type {};
template <class T>
struct OwnsExtra<T, std::void_t<typename T::RTTIExtraOwner>> : std::is_same<typename T::RTTIExtraOwner, T> {};

template <class T, class B>
inline void AddBaseLink(RTTITypeRecord* record) {
    RTTILink<T, B>* link = RTTILink<T, B>::Get();
    link->baseRecord = RTTITypeRecord::Get<B>();
    record->AddLink(link);
}

// The constructor protocol (use JB_RTTI_INIT rather than calling this).
template <class T, class... Bases>
inline void Construct(T* object) {
    static_assert(sizeof...(Bases) > 0, "JB_RTTI_INIT needs the direct engine bases (RTTIBase at least)");
    static_assert((std::is_base_of<Bases, T>::value && ...), "JB_RTTI_INIT lists a class that is not a base");
    static_assert((std::is_base_of<RTTIBase, Bases>::value && ...),
                  "JB_RTTI_INIT lists a base that is not engine-typed (does not derive from RTTIBase)");
    RTTIBase* root = object;
    root->self = static_cast<void*>(object);
    RTTITypeRecord* record = RTTITypeRecord::Get<T>();
    root->typeRecord = record;
    if (!record->complete) {
        (AddBaseLink<T, Bases>(record), ...);
        if constexpr (OwnsExtra<T>::value) record->extra = T::RTTIExtra();
        record->Complete();
    }
}

}  // namespace rtti_detail

// First statement of every constructor: JB_RTTI_INIT (DirectBase1, DirectBase2, ...);
#define JB_RTTI_INIT(...) ::rtti_detail::Construct<std::remove_pointer_t<decltype(this)>, __VA_ARGS__>(this)

// In the class body: overrides RTTIBase::TypeName with the class's name.
#define JB_RTTI_TYPENAME(Name) \
    const char* TypeName() const override { return #Name; }

// Casts any engine object to class T (null when it is not a T, or when the
// object is null).
template <class T>
inline T* AsType(const RTTIBase* object) {
    if (!object) return nullptr;
    return static_cast<T*>(object->typeRecord->AsType(RTTITypeRecord::Get<T>(), object->self));
}

// The record of an object's complete class (null for a null object).
inline RTTITypeRecord* RTTIRecordOf(const RTTIBase* object) { return object ? object->typeRecord : nullptr; }
