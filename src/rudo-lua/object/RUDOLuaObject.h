// The base of every native object that scripts can see.
//
// Two ownership systems meet here. Native code keeps an object alive with
// its atomic reference count; Lua keeps it alive through the full userdata
// that stands for it. The object is bound to a userdata lazily, on its first
// push, and is deleted only when both let go: count 0, no userdata, and no
// userdata whose "__gc" is still pending.
//
// Tables hung on the userdata of a factory-class object:
//   ref table      the userdata's metatable: "__gc", "__tostring", "rudo",
//                  "__index"/"__newindex" = member table; holds the
//                  LuaRetain entries ([userdata] = n) and owned references
//   member table   the script's fields on the object; metatable = interface table
//   interface      one per class (RUDOLuaClass), "__index" = itself: the methods
// The first two are made on first use: a new userdata starts with its class's
// shared metatable (the same "__gc", "__tostring" and "rudo"; "__index" an
// empty table whose metatable is the interface table, so that reads find what
// they would find through an empty member table; "__newindex" a function that
// builds the object's own tables and stores the field in its member table).
// Whatever needs the object's own tables (a field written, getRefTable,
// getMemberTable, setMembers, setInterface, an owned reference, an extended
// class's interface) builds them first (BuildOwnTables). Retains do not:
// until the own tables are made, an object's retain entries sit in a small
// table of their own, the retain table, hung on its userdata as its
// environment (a prop holding its deck then costs one table of one entry,
// not two tables and a copy of the metatable); the own tables take them
// over when they are made, and getRefTable shows them there. Holders whose
// only entry is one retain of one object share that object's retain table
// (every prop of a deck has the same one); a holder copies it into one of
// its own before it changes it.
// A singleton-class object gets a bare userdata; its class's singleton ref
// table and class table take the place of the two per-userdata tables.
//
// Holding one object from another (the holder):
//     holder->LuaRetain(other);   // count + 1, and [other's userdata] += 1 in the
//                                 // holder's ref table (its retain table before that)
//     holder->LuaRelease(other);  // the reverse
// or through a member `RUDOLuaSharedPtr<T>` (RUDOLuaSharedPtr.h).
// Each holder also keeps its retains natively (mExtras), apart from the
// Lua-side entries: a release always gives back exactly what a retain took,
// even after the holder's userdata was collected and it was bound again (the
// new ref table gets the entries again when it is built), and what a holder
// still holds when it is destroyed is given back then.
//
// Writing a class and its face: README.md in this folder.
//
// Which holder for what:
//   JBStrongPtr<T>          native ownership the script never sees (a cache,
//                           a worker's input). Keeps the count only: a bound
//                           object held this way loses its userdata, and with
//                           it its script fields and listeners, at the next
//                           collection once scripts drop it (a later push
//                           binds a fresh one).
//   RUDOLuaSharedPtr<T> /   a member a script can see the owner hold (parent
//   RUDOLuaSharedList<T>    and children, a deck, a curve): count and a Lua
//                           edge from the owner's userdata, so the held
//                           object's userdata, fields and listeners live as
//                           long as the owner's (RUDOLuaSharedPtr.h).
//   JBRefCountedObjectHandle a weak link: turns null when the object dies.
//   pin / unpin             the script's own way to make one object hold
//                           another (LuaRetain / LuaRelease).
// Shared members and pins that form cycles are collected with the
// owners' userdata, and dropped at runtime close, so every object is freed.
//
// Threads: everything except the atomic count runs on the Lua thread.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "jb-core/JBRTTI.h"
#include "jb-core/JBRefCounted.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/RUDOLuaState.h"

class RUDOLuaClass;
class RUDOSerializer;
class RUDODeserializer;

// In the body of a class with a face of its own (see RUDOLuaFace.h): the
// face is attached to the class's type record at its first construction.
#define RUDO_LUA_FACE_BASE(T) \
    using RTTIExtraOwner = T; \
    static const void* RTTIExtra();

class RUDOLuaObject : public virtual RTTIBase, public virtual JBRefCountedObject {
public:
    RUDO_LUA_FACE_BASE(RUDOLuaObject)
    RUDOLuaObject();
    ~RUDOLuaObject() override;
    RUDOLuaObject(const RUDOLuaObject&) = delete;
    RUDOLuaObject& operator=(const RUDOLuaObject&) = delete;

    // --- virtual operations, in slot order -----------------------------------------
    // The class object of the concrete class (registers the class on first use).
    virtual RUDOLuaClass* GetClassObject();
    // What a class's face (RUDOLuaFace.h) cannot say: run on the class table
    // and on the interface table on top of the stack after every face of the
    // class and its bases; nothing in the base, and nothing to chain.
    virtual void FillClassTable(RUDOLuaState& state);
    virtual void FillInterfaceTable(RUDOLuaState& state);
    virtual void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer);
    virtual void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer);
    // Run when the object is bound to a new userdata (on top of the stack,
    // which it keeps), after the entries of its retains: a class that holds
    // objects in a way of its own gives the userdata their Lua edges again
    // (a partition its hulls). Nothing in the base.
    virtual void OnBound(RUDOLuaState& state);

    // Deletes at count 0 only when unbound with no userdata pending "__gc".
    void OnRelease(uint32_t count) override;

    // --- pushing and tables ------------------------------------------------------------
    // Pushes the userdata (binding first when unbound). When the weak reference
    // finds the userdata already gone, pushes nil, forgets it and answers false;
    // the next push binds a fresh userdata.
    bool PushLuaUserdata(RUDOLuaState& state);
    // The same on the runtime's main state; `out` keeps the pushed value.
    RUDOScopedLuaState& PushLuaUserdataScoped(RUDOScopedLuaState& out);
    bool PushRefTable(RUDOLuaState& state);
    bool PushMemberTable(RUDOLuaState& state);
    bool PushClassTable(RUDOLuaState& state);
    // The table at `index` becomes the member table (body of "setMembers").
    void SetMemberTable(RUDOLuaState& state, int index);
    // The push of Lua "new": the userdata, with no hold by the runtime (the
    // script takes it at once). An object bound already (its constructor
    // pushed it) has its hold released, as after any other push.
    // `metatableSlot` (an upvalue of "new") keeps the class's shared
    // metatable between calls: taken from there when it holds one, put
    // there when it is fetched.
    void PushForNew(RUDOLuaState& state, int metatableSlot = 0);
    // Makes `ref` refer to this object's userdata (binding when unbound).
    void SetRefToUserdata(RUDOLuaRef& ref);

    // Clears the userdata reference; a userdata still in Lua loses its "__gc"
    // and its metatable, and its pointer reads as null.
    void DetachUserdata();

    bool IsBound() const { return !mUserdataRef.IsEmpty(); }
    bool IsSingleton();

    // --- holding other objects ---------------------------------------------------------
    void LuaRetain(RUDOLuaObject* object);
    void LuaRetain() { LuaRetain(this); }
    // Gives back one retain taken by LuaRetain; does nothing when this holder
    // holds no retain of the object.
    void LuaRelease(RUDOLuaObject* object);
    void LuaRelease() { LuaRelease(this); }
    // How many retains of `object` this holder holds (native side).
    uint32_t GetRetainCount(const RUDOLuaObject* object) const;
    // Gives back every retain this holder holds, natively only (the Lua
    // side is about to go with its machine): the runtime's close, so that
    // objects holding each other are freed. Retains of singletons stay, and
    // the holder's own pin when `keepSelf`.
    void DropNativeRetains(bool keepSelf);
    // The runtime's list of the objects that hold retains (RUDOLuaRuntime's
    // AddHolder), linked through the holders themselves: `head` is the
    // runtime's. Unlinking an object not in the list does nothing.
    static void LinkHolder(RUDOLuaObject*& head, RUDOLuaObject* holder);
    static void UnlinkHolder(RUDOLuaObject*& head, RUDOLuaObject* holder);
    RUDOLuaObject* NextHolder() const { return mExtras ? mExtras->nextHolder : nullptr; }

    // --- Lua C functions ---------------------------------------------------------------
    // "new" for classes whose instances only the engine creates.
    static int NewUnsupported(lua_State* L);
    static int GCMetamethod(lua_State* L);
    static int ToStringMetamethod(lua_State* L);

    // --- finaliser ---------------------------------------------------------------------
    // The value "__gc" calls (a function) or prints (a string) once the
    // userdata is collected; nil or none removes it.
    void SetFinalizer(RUDOLuaState& state, int index);
    bool HasFinalizer() const { return mExtras && mExtras->HasFinalizer(); }

    // --- fields ----------------------------------------------------------------------------
    int32_t mLiveUserdataCount = 0;
    RUDOLuaWeakRef mUserdataRef;
    // The listener table of an instance event source (RUDOEventSource.h),
    // in this object's ref table, so it lasts as long as the userdata. It
    // sits here, in 4 bytes the base would otherwise leave as padding, so
    // that the event source adds no field, and no bytes, of its own; the
    // source clears it in its destructor, and no other class uses it.
    RUDOLuaOwnedSlot mListenerTableSlot;

    // The class's shared metatable of userdata whose own tables are not made
    // yet (see above), new on the stack; the interface table at `iface`.
    static void PushSharedMetatable(RUDOLuaState& state, int iface);
    // Gives the userdata at `index` its own ref and member tables when it
    // still has a shared metatable; nothing otherwise. The stack is kept.
    static void BuildOwnTables(RUDOLuaState& state, int index);
    // Whether the metatable of the value at `index` is a shared one.
    static bool HasSharedMetatable(lua_State* L, int index);

protected:
    // Stack: userdata, ref table, member table, interface table (or nil).
    // Wires them; only the userdata remains.
    static void SetMetatables(RUDOLuaState& state);

private:
    struct NativeRetain {
        RUDOLuaObject* object;
        uint32_t count;
        bool singleton;  // singletons die with their context, never by count
    };

    // Creates the userdata and its tables and leaves the userdata on top.
    // `hold`: enter the userdata in the runtime's hold table (every push
    // but that of "new", which would release it at once).
    // `metatableSlot` as for PushForNew (0: none).
    void BindToLua(RUDOLuaState& state, bool hold = true, int metatableSlot = 0);
    // Gives a new userdata the entries of every retain still held.
    void ReplayRetains(RUDOLuaState& state);
    // Pushes the table of the retain entries: the ref table once made, else
    // the userdata's retain table (made when `make`); false when there is
    // none (the stack then holds what it may, for the caller to restore).
    bool PushRetainEntries(RUDOLuaState& state, bool make);
    // [object's userdata] += delta in the table of the holder's retain
    // entries (entry removed at 0).
    // Only when both are bound; `bindObject` binds an unbound object first.
    void AdjustRefEntry(RUDOLuaObject* object, int delta, bool bindObject);
    // The step of AdjustRefEntry for a holder whose own tables are not made
    // and which has no retain table of its own: a first retain gets the
    // shared table of the held object ({[held] = 1}), the release of that
    // one entry drops it. True when the step is taken (or there is nothing
    // to do); false for the general path, which copies a shared table into
    // an own one before it changes it.
    bool AdjustSharedRetainEntry(RUDOLuaState& state, RUDOLuaObject* object, int delta);

    // What few objects use: the retains this holder holds and a finaliser.
    // Made at the first retain or finaliser, kept once made: one pointer in
    // every object instead of the list, its index and the reference. Most
    // holders hold one object (a prop its deck): its retain sits here, in a
    // 40-byte block with the links of the runtime's list of holders
    // (LinkHolder, while this object holds retains); the rest waits in a
    // block made when first needed.
    struct Extras {
        struct More {
            std::vector<NativeRetain> entries;  // the retains after the first
            // An index by object, kept once the list is long (a parent of
            // thousands of children must not search linearly).
            std::unique_ptr<std::unordered_map<const RUDOLuaObject*, size_t>> index;
            RUDOLuaStrongRef finalizer;
        };
        NativeRetain first{nullptr, 0, false};
        RUDOLuaObject* prevHolder = nullptr;
        RUDOLuaObject* nextHolder = nullptr;
        std::unique_ptr<More> more;

        More& AffirmMore() {
            if (!more) more = std::make_unique<More>();
            return *more;
        }
        // The retains, in no order: the first, then those in `more`.
        size_t Count() const { return first.object ? 1 + (more ? more->entries.size() : 0) : 0; }
        NativeRetain& At(size_t i) { return i == 0 ? first : more->entries[i - 1]; }
        const NativeRetain& At(size_t i) const { return i == 0 ? first : more->entries[i - 1]; }
        NativeRetain& Back() { return more && !more->entries.empty() ? more->entries.back() : first; }
        void PushBack(const NativeRetain& r) {
            if (first.object) AffirmMore().entries.push_back(r);
            else first = r;
        }
        void PopBack() {
            if (more && !more->entries.empty()) more->entries.pop_back();
            else first = {nullptr, 0, false};
        }
        // A copy of every retain; with `take`, the list is emptied too.
        std::vector<NativeRetain> All(bool take);
        std::unique_ptr<std::unordered_map<const RUDOLuaObject*, size_t>>* Index() {
            return more ? &more->index : nullptr;
        }
        bool HasFinalizer() const { return more && !more->finalizer.IsEmpty(); }
    };
    Extras& AffirmExtras();

    // Whether the holder holds any retain (the list may be made and empty).
    bool HoldsRetains() const { return mExtras && mExtras->first.object; }
    // The entry of `object`, or -1.
    ptrdiff_t FindRetain(const RUDOLuaObject* object) const;
    void RemoveRetainAt(size_t i);

    static constexpr size_t kRetainIndexFrom = 16;
    std::unique_ptr<Extras> mExtras;
};
