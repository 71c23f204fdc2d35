// Per-context singletons and contexts.
//
// A per-context singleton class derives from JBContextClass<T, Base>, where
// Base is its one further base: RTTIBase for plain engine singletons,
// RUDOLuaObject for Lua-visible ones, or an event-source class:
//
//     class RUDOThingMgr : public JBContextClass<RUDOThingMgr, RTTIBase> {
//     public:
//         RUDOThingMgr () { JB_RTTI_INIT (RTTIBase); }
//         void OnGlobalsInitialize () override;   // optional: right after creation
//         void OnGlobalsFinalize () override;     // optional: context teardown, all still reachable
//     };
//
//     RUDOThingMgr* m = RUDOThingMgr::Affirm ();   // get-or-create in the current context
//     RUDOThingMgr* m = RUDOThingMgr::Get ();      // lookup only, null when absent
//     // equivalently JBContextClass<RUDOThingMgr>::Get (): the statics depend on T only.
//
// T must be default-constructible (Affirm builds it with new T).
//
// Each class draws its slot index (GetClassID) once per process, in the
// order classes are first touched. A lookup is: current context, an index
// comparison, one load, a flag test — no hashing, no lock.
//
// Teardown of a context (JBContextMgr::Delete): every singleton's
// OnGlobalsFinalize from the top slot down (all still reachable through
// Get), then all slots deactivated (lookups answer null; Affirm creates
// nothing any more), then every singleton deleted from the top slot down.
//
// Threads: contexts are created and deleted by the host; singletons are
// created on the update thread; any thread may look up. A table that grows
// while another thread looks up is safe: grown tables are published
// atomically and the old blocks are kept until the context dies.
#pragma once

#include <atomic>
#include <cstdint>

#include "jb-core/JBRTTI.h"

class JBContext;

// The virtual base of every singleton class. No fields.
class JBContextClassBase {
public:
    // Called when the owning context is being deleted, before any singleton
    // of that context is destroyed. Default: nothing.
    virtual void OnGlobalsFinalize();
    // Called once, right after Affirm has created the singleton. Default: nothing.
    virtual void OnGlobalsInitialize();
    virtual ~JBContextClassBase();
};

// One slot of a context table.
struct JBContextPair {
    JBContextClassBase* classBase = nullptr;  // for the hooks and for deletion
    void* object = nullptr;                   // the singleton as T (what lookups return)
    std::atomic<bool> active{false};          // lookups answer only while set
};

// Process-wide id counters (function-local statics per class draw from them).
uint32_t JBDrawContextClassID();  // 0, 1, 2, ... in first-touch order
uint32_t JBDrawLuaTypeID();       // 1, 2, 3, ...

// The Lua type id of class T (the ids belong to the Lua object model).
template <class T>
struct JBLuaTypeID {
    static uint32_t Get() {
        static const uint32_t id = JBDrawLuaTypeID();
        return id;
    }
};

// One context: a table of singletons indexed by context-class id.
class JBContext {
public:
    static constexpr uint64_t kGrowthStep = 32;

    JBContext() noexcept = default;
    JBContext(const JBContext&) = delete;
    JBContext& operator=(const JBContext&) = delete;
    // Teardown: finalise all, deactivate all, delete all (top slot first),
    // free the storage.
    ~JBContext();

    // Number of slots (a multiple of 32, 0 for a new context).
    uint64_t GetSize() const { return published.load(std::memory_order_acquire)->size; }

    // The slot of `id`, or null when the table has no such slot.
    JBContextPair* GetPair(uint32_t id) const {
        const Table* table = published.load(std::memory_order_acquire);
        return id < table->size ? &table->slots[id] : nullptr;
    }

    // The lookup: the slot's object when the slot exists and is active.
    void* Lookup(uint32_t id) const {
        const Table* table = published.load(std::memory_order_acquire);
        if (id >= table->size) return nullptr;
        JBContextPair& pair = table->slots[id];
        if (!pair.active.load(std::memory_order_acquire)) return nullptr;
        return pair.object;
    }

    // Grows the table so that `id` has a slot: to id + 1 rounded up to a
    // multiple of 32; new slots are empty. False when allocation fails.
    bool Reserve(uint32_t id);

    // Fills slot `id` with a new singleton and activates it (Affirm does this).
    void Install(uint32_t id, JBContextClassBase* classBase, void* object);

    // True once the teardown has deactivated the slots: nothing is created any more.
    bool IsTearingDown() const { return tearingDown; }

private:
    struct Table {
        uint64_t size;
        JBContextPair* slots;
        Table* retired;  // the table this one replaced (kept until the context dies)
    };
    static Table emptyTable;

    std::atomic<Table*> published{&emptyTable};
    bool tearingDown = false;
};

// Process-wide context state: the current context and the set of live ones.
class JBContextMgr {
public:
    // Creates the set of contexts if needed, allocates an empty context,
    // adds it, makes it current, runs the creation hook (which affirms the
    // context's JBLog so it is the first singleton), and
    // returns it. The new context stays current.
    static JBContext* Create();
    // If the context is live: make it current, tear it down, free it, remove
    // it from the set (freeing the set when it empties); then the previously
    // current context is current again, unless it was this one (then none).
    // A pointer that is not a live context is left alone.
    static void Delete(JBContext* context);
    // Replaces the current context; returns the previous one.
    static JBContext* SetCurrent(JBContext* context);
    static JBContext* GetCurrent() { return current.load(std::memory_order_acquire); }

    // Whether `context` is live, how many are, whether the set exists.
    static bool IsLive(const JBContext* context);
    static uint64_t LiveCount();
    static bool HasContextSet();

    // The hook Create runs on each new context (while it is current). The
    // log Part installs one that affirms JBLog. Returns the hook it replaces.
    using CreateHook = void (*)(JBContext* context);
    static CreateHook SetCreateHook(CreateHook hook);

private:
    static std::atomic<JBContext*> current;
};

// The statics every singleton class gets; they depend on T only.
template <class T>
class JBContextClassOps {
public:
    // The class's slot index, drawn once per process on first call.
    static uint32_t GetClassID() {
        static const uint32_t id = JBDrawContextClassID();
        return id;
    }

    // The singleton in the current context, or null (absent, inactive, or
    // no current context). Never creates.
    static T* Get() {
        JBContext* context = JBContextMgr::GetCurrent();
        if (!context) return nullptr;
        return static_cast<T*>(context->Lookup(GetClassID()));
    }

    // Get-or-create in the current context. Null when there is no current
    // context, when the table cannot grow, or when the slot was deactivated
    // (a withdrawn singleton is not created again; nor is anything during
    // a teardown).
    static T* Affirm() {
        JBContext* context = JBContextMgr::GetCurrent();
        if (!context) return nullptr;
        uint32_t id = GetClassID();
        JBContextPair* pair = context->GetPair(id);
        if (!pair) {
            if (context->IsTearingDown() || !context->Reserve(id)) return nullptr;
            pair = context->GetPair(id);
        }
        if (!pair->object) {
            if (context->IsTearingDown()) return nullptr;
            T* object = new T;
            // The constructor may have affirmed others and grown the table.
            context->Install(id, static_cast<JBContextClassBase*>(object), static_cast<void*>(object));
            object->OnGlobalsInitialize();
            pair = context->GetPair(id);
        }
        return pair->active.load(std::memory_order_acquire) ? static_cast<T*>(pair->object) : nullptr;
    }

    // Withdraws the singleton of the current context: from now on Get and
    // Affirm answer null for it; it is still finalised and deleted with the
    // context.
    static void Deactivate() {
        JBContext* context = JBContextMgr::GetCurrent();
        if (!context) return;
        if (JBContextPair* pair = context->GetPair(GetClassID())) pair->active.store(false, std::memory_order_release);
    }
};

// The template a singleton class T derives from: JBContextClassBase
// (virtual) plus one further base. Adds no fields.
template <class T, class Base = RTTIBase>
class JBContextClass : public JBContextClassOps<T>, public virtual JBContextClassBase, public Base {};

// RTTIBase is always a virtual base.
template <class T>
class JBContextClass<T, RTTIBase>
    : public JBContextClassOps<T>, public virtual JBContextClassBase, public virtual RTTIBase {};
