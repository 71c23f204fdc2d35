// Per-context singletons and contexts.
#include "jb-core/JBContext.h"

#include <new>
#include <set>

#include "jb-core/jb_alloc.h"

namespace {

std::atomic<uint32_t> g_nextContextClassID{0};
std::atomic<uint32_t> g_nextLuaTypeID{1};

// The set of live contexts: created with the first context, freed with the last.
std::set<JBContext*>* g_contexts = nullptr;
std::atomic<JBContextMgr::CreateHook> g_createHook{nullptr};

}  // namespace

// fetch_add returns the value before the increment, so the first class draws 0. Relaxed order is
// enough because only uniqueness matters; no other data is published through the counter.
uint32_t JBDrawContextClassID() { return g_nextContextClassID.fetch_add(1, std::memory_order_relaxed); }

uint32_t JBDrawLuaTypeID() { return g_nextLuaTypeID.fetch_add(1, std::memory_order_relaxed); }

// ---------------------------------------------------------------------------
// JBContextClassBase

void JBContextClassBase::OnGlobalsFinalize() {}
void JBContextClassBase::OnGlobalsInitialize() {}
JBContextClassBase::~JBContextClassBase() = default;

// ---------------------------------------------------------------------------
// JBContext

JBContext::Table JBContext::emptyTable = {0, nullptr, nullptr};

// Builds the larger table completely before publishing it, so a failed allocation leaves the
// current table in use and lookups unaffected.
bool JBContext::Reserve(uint32_t id) {
    Table* old = published.load(std::memory_order_acquire);
    if (id < old->size) return true;
    // Widening to 64 bits first keeps id + 1 from wrapping at the largest id. Id 31 gives 63 / 32
    // * 32 = 32 slots; id 32 gives 64.
    uint64_t size = (static_cast<uint64_t>(id) + 1 + kGrowthStep - 1) / kGrowthStep * kGrowthStep;

    Table* table = static_cast<Table*>(jb_try_malloc(sizeof(Table)));
    if (!table) return false;
    JBContextPair* slots = static_cast<JBContextPair*>(jb_try_malloc(size * sizeof(JBContextPair)));
    if (!slots) {
        jb_free(table);
        return false;
    }
    // The storage is raw, so each pair must be constructed before its atomic flag can be stored
    // to.
    for (uint64_t i = 0; i < size; ++i) new (&slots[i]) JBContextPair();
    for (uint64_t i = 0; i < old->size; ++i) {
        slots[i].classBase = old->slots[i].classBase;
        slots[i].object = old->slots[i].object;
        slots[i].active.store(old->slots[i].active.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    table->size = size;
    table->slots = slots;
    // emptyTable is a static shared by all contexts and must never reach jb_free, so the retired
    // chain ends in null instead.
    table->retired = old == &emptyTable ? nullptr : old;
    // Readers holding the old table keep reading valid (if stale) slots:
    // old tables are freed only with the context.
    published.store(table, std::memory_order_release);
    return true;
}

// The slot must already exist, since GetPair's result is used unchecked; Affirm reserves it first.
// The slot is looked up afresh here because T's constructor may have replaced the table.
void JBContext::Install(uint32_t id, JBContextClassBase* classBase, void* object) {
    JBContextPair* pair = GetPair(id);
    pair->classBase = classBase;
    pair->object = object;
    // Stored last with release order: a Lookup that sees the flag set also sees the object
    // pointer.
    pair->active.store(true, std::memory_order_release);
}

JBContext::~JBContext() {
    // 1. Finalise every singleton, top slot first (all still reachable).
    uint64_t n = GetSize();
    for (uint64_t i = n; i-- > 0;) {
        // Fetched anew on each pass, because a finaliser that affirms another singleton can
        // publish a new table.
        JBContextPair* pair = GetPair(static_cast<uint32_t>(i));
        if (pair->classBase) pair->classBase->OnGlobalsFinalize();
    }
    // 2. Deactivate every slot (a finaliser may have created more: take the size again).
    tearingDown = true;
    n = GetSize();
    for (uint64_t i = n; i-- > 0;) GetPair(static_cast<uint32_t>(i))->active.store(false, std::memory_order_release);
    // 3. Delete every singleton, top slot first.
    for (uint64_t i = n; i-- > 0;) {
        JBContextPair* pair = GetPair(static_cast<uint32_t>(i));
        JBContextClassBase* classBase = pair->classBase;
        if (!classBase) continue;
        // The slot is emptied before the delete, so a destructor that calls Affirm for this class
        // finds no object and, with tearingDown set, gets null.
        pair->classBase = nullptr;
        pair->object = nullptr;
        delete classBase;
    }
    // 4. Free the slot storage (the current table and every retired one).
    Table* table = published.exchange(&emptyTable, std::memory_order_acq_rel);
    while (table && table != &emptyTable) {
        Table* retired = table->retired;
        // Destroying a pair releases no singleton. Retired tables still hold copies of pointers
        // already deleted above, which must not be followed.
        for (uint64_t i = 0; i < table->size; ++i) table->slots[i].~JBContextPair();
        jb_free(table->slots);
        jb_free(table);
        table = retired;
    }
}

// ---------------------------------------------------------------------------
// JBContextMgr

std::atomic<JBContext*> JBContextMgr::current{nullptr};

JBContext* JBContextMgr::Create() {
    if (!g_contexts) g_contexts = new std::set<JBContext*>();
    JBContext* context = new JBContext();
    g_contexts->insert(context);
    // Must come before the hook, since Get and Affirm work only on the current context.
    SetCurrent(context);
    if (CreateHook hook = g_createHook.load(std::memory_order_acquire)) hook(context);
    return context;
}

void JBContextMgr::Delete(JBContext* context) {
    // The pointer is only compared, not dereferenced, so a second Delete of the same address finds
    // no entry and returns.
    if (!context || !g_contexts || g_contexts->find(context) == g_contexts->end()) return;
    // Finalisers and destructors reach their singletons through the current context, so it has to
    // be this one during the teardown.
    JBContext* previous = SetCurrent(context);
    delete context;
    g_contexts->erase(context);
    SetCurrent(nullptr);
    if (g_contexts->empty()) {
        delete g_contexts;
        g_contexts = nullptr;
    }
    // Deleting B while A is current restores A; deleting A itself leaves null rather than a
    // dangling pointer.
    SetCurrent(previous == context ? nullptr : previous);
}

JBContext* JBContextMgr::SetCurrent(JBContext* context) { return current.exchange(context, std::memory_order_acq_rel); }

bool JBContextMgr::IsLive(const JBContext* context) {
    return g_contexts && g_contexts->count(const_cast<JBContext*>(context)) != 0;
}

uint64_t JBContextMgr::LiveCount() { return g_contexts ? g_contexts->size() : 0; }

bool JBContextMgr::HasContextSet() { return g_contexts != nullptr; }

// Passing null turns the hook off, as Create tests it before calling.
JBContextMgr::CreateHook JBContextMgr::SetCreateHook(CreateHook hook) {
    return g_createHook.exchange(hook, std::memory_order_acq_rel);
}
