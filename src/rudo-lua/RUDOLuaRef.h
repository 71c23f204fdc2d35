// Engine-side handles to Lua values.
//
//   RUDOLuaStrongRef  keeps the value alive (an id in the runtime's strong table)
//   RUDOLuaWeakRef    lets the collector take it (an id in the weak table,
//                     "__mode" = "v"); reads nil, and empties itself, after that
//   RUDOLuaOwnedRef   keeps the value alive exactly as long as the owning
//                     engine object's userdata lives (a luaL_ref slot in the
//                     owner's ref table)
//
//     RUDOLuaStrongRef mCallback;
//     mCallback.SetRef(state, 2);                 // false when the value is nil/absent
//     RUDOScopedLuaState s;
//     mCallback.PushRefScoped(s);              // the value (or nil) on top of s
//     if (s.IsType(-1, LUA_TFUNCTION)) s.DebugCall(0, 0);
//
// Ids: -2 is empty. Strong ids are 1, 2, 3 ... handed out from a stack of
// free ids refilled in blocks of 1024, last given back first handed out.
// Weak ids carry bit 31 (0x80000001 is the first).
//
// Every reference may be cleared or destroyed after the runtime has been
// closed (or in a context without one): it then forgets its id without
// touching Lua. References are used only on the script thread.
//
// Giving back an id that is not in use (never issued, 0, or already given
// back) does nothing: each table keeps an in-use mark per issued id, so the
// free stack can never hold an id twice.
#pragma once

#include <cstdint>

#include "jb-core/JBLeanArray.h"

class RUDOLuaObject;
class RUDOLuaRuntime;
class RUDOLuaState;
class RUDOScopedLuaState;
struct lua_State;

constexpr int RUDO_LUA_NOREF = -2;
constexpr uint32_t RUDO_LUA_WEAK_BIT = 0x80000000u;

class RUDOLuaRefTable {
public:
    static constexpr uint32_t kBlock = 1024;

    RUDOLuaRefTable() = default;
    ~RUDOLuaRefTable() = default;
    RUDOLuaRefTable(const RUDOLuaRefTable&) = delete;
    RUDOLuaRefTable& operator=(const RUDOLuaRefTable&) = delete;

    // Create the Lua table (plain / "__mode" = "v") in the registry of L.
    void InitStrong(lua_State* L);
    void InitWeak(lua_State* L);
    // Forget the Lua table and every id (the virtual machine is gone).
    void Reset();

    // table[id] = value at index; the stack is left as it was.
    uint32_t Ref(RUDOLuaState& state, int index);
    // The same for the value on top of L, which the caller knows is not nil
    // (a userdata just made): no index to convert, no type to test.
    uint32_t RefTop(lua_State* L);
    uint32_t NextId();
    // table[id] = nil and the id back on the free stack, when it is in use;
    // otherwise nothing. `L` null means the runtime's main state.
    // `entryGone`: the collector has cleared the entry already (a weak
    // table's entry of a collected value), only the id is given back.
    void Unref(uint32_t id, lua_State* L = nullptr, bool entryGone = false);
    void PushRef(RUDOLuaState& state, uint32_t id) const;
    void PushTable(RUDOLuaState& state) const;

    bool IsInUse(uint32_t id) const { return id >= 1 && id <= mIds.Size() && mInUse[id - 1] != 0; }
    int GetTableRef() const { return mTableRef; }
    uint64_t GetIssuedCount() const { return mIds.Size(); }  // a multiple of 1024
    uint32_t GetFreeCount() const { return mFreeCount; }

private:
    // table[id] = the value at `index`: absolute, or negative as counted
    // once the table is pushed.
    uint32_t RefValueAt(lua_State* L, int index);

    int mTableRef = RUDO_LUA_NOREF;
    lua_State* mL = nullptr;         // the state whose registry holds the table
    JBLeanArray<unsigned int> mIds;  // the free-id stack (size = ids issued)
    uint32_t mFreeCount = 0;
    JBLeanArray<unsigned char> mInUse;  // per issued id: 1 while handed out
};

// The two kinds differ only in the table their ids go to, so the kind is a
// flag rather than a virtual call: no vtable pointer in the reference, which
// every engine object carries two of.
class RUDOLuaRef {
public:
    RUDOLuaRef(const RUDOLuaRef&) = delete;
    RUDOLuaRef& operator=(const RUDOLuaRef&) = delete;

    // False when the value is nil or absent (or there is no runtime).
    bool SetRef(RUDOLuaState& state, int index) { return MakeRef(state, index, mWeak); }
    void SetRefToObject(RUDOLuaObject* object) { MakeRefToObject(object, mWeak); }

    // Gives the id back (when owned and a runtime is active); always empties.
    // Inline for the common case of a reference that owns nothing (every
    // object's finaliser reference, and its userdata reference once the
    // collector has taken the userdata): no call on an object's deletion.
    void Clear() {
        if (mOwns) ClearOwned();
        mOwns = false;
        mId = RUDO_LUA_NOREF;
    }
    // The same for a weak reference whose value the collector is finalizing:
    // its entry is gone already, so no Lua table is written.
    void ClearCollected();
    // The same with the active runtime already in hand (the finaliser's).
    void ClearCollected(RUDOLuaRuntime* active);
    bool MakeRef(RUDOLuaState& state, int index, bool weak);
    // SetRef of the value on top of L, which is not nil, in the tables of
    // `active` (the active runtime, not null): an object's new userdata,
    // whose binding has looked the runtime up already.
    void SetRefToTop(RUDOLuaRuntime* active, lua_State* L);
    void MakeRefToObject(RUDOLuaObject* object, bool weak);
    // Pushes exactly one value; false (and the reference emptied) when the
    // value is nil, collected, or the reference is empty.
    bool PushRef(RUDOLuaState& state);
    // `out` is aimed at the runtime's main state, the value pushed into it.
    RUDOScopedLuaState& PushRefScoped(RUDOScopedLuaState& out);
    // Takes other's id and ownership; other keeps reading the value but no
    // longer gives the id back.
    void Take(RUDOLuaRef& other);

    bool IsEmpty() const { return mId == RUDO_LUA_NOREF; }
    bool IsWeak() const { return mId != RUDO_LUA_NOREF && (uint32_t(mId) & RUDO_LUA_WEAK_BIT) != 0; }
    bool Owns() const { return mOwns; }
    int GetId() const { return mId; }

protected:
    // Only the two kinds below are made, and never deleted through this
    // class (its destructor is not virtual).
    explicit RUDOLuaRef(bool weak) : mWeak(weak) {}
    ~RUDOLuaRef() { Clear(); }

    bool mOwns = false;
    const bool mWeak;  // the kind SetRef and SetRefToObject make
    int mId = RUDO_LUA_NOREF;

private:
    // The id given back (Clear of an owning reference).
    void ClearOwned();
};

class RUDOLuaStrongRef : public RUDOLuaRef {
public:
    RUDOLuaStrongRef() : RUDOLuaRef(false) {}
};

class RUDOLuaWeakRef : public RUDOLuaRef {
public:
    RUDOLuaWeakRef() : RUDOLuaRef(true) {}
};

// The id of an owned reference without its owner, for a member that always
// belongs to the object it sits in: each call names the owner, and the
// object clears it in its own destructor (8 bytes fewer in the object).
class RUDOLuaOwnedSlot {
public:
    RUDOLuaOwnedSlot() = default;
    RUDOLuaOwnedSlot(const RUDOLuaOwnedSlot&) = delete;
    RUDOLuaOwnedSlot& operator=(const RUDOLuaOwnedSlot&) = delete;

    void Clear(RUDOLuaObject* owner);
    // False (and empty) when the value is nil or the owner has no ref table.
    bool SetRef(RUDOLuaObject* owner, RUDOLuaState& state, int index);
    // Empty: pushes nil, false. Owner null or unbound: pushes nothing,
    // forgets, false. Else pushes owner.refTable[id]; false (nil pushed,
    // forgotten) when nil.
    bool PushRef(RUDOLuaObject* owner, RUDOLuaState& state);

    bool IsEmpty() const { return mId == RUDO_LUA_NOREF; }
    int GetId() const { return mId; }

private:
    int mId = RUDO_LUA_NOREF;
};

class RUDOLuaOwnedRef {
public:
    RUDOLuaOwnedRef() = default;
    RUDOLuaOwnedRef(const RUDOLuaOwnedRef&) = delete;
    RUDOLuaOwnedRef& operator=(const RUDOLuaOwnedRef&) = delete;
    ~RUDOLuaOwnedRef() { Clear(); }

    void Clear() {
        mSlot.Clear(mOwner);
        mOwner = nullptr;
    }
    void SetRef(RUDOLuaObject* owner, RUDOLuaState& state, int index) {
        Clear();
        if (mSlot.SetRef(owner, state, index)) mOwner = owner;
    }
    // Empty: pushes nil, false. Owner unbound: pushes nothing, forgets, false.
    // Else pushes owner.refTable[id]; false (nil pushed, forgotten) when nil.
    bool PushRef(RUDOLuaState& state) {
        bool pushed = mSlot.PushRef(mOwner, state);
        if (mSlot.IsEmpty()) mOwner = nullptr;
        return pushed;
    }

    bool IsEmpty() const { return mSlot.IsEmpty(); }
    int GetId() const { return mSlot.GetId(); }
    RUDOLuaObject* GetOwner() const { return mOwner; }

private:
    RUDOLuaOwnedSlot mSlot;
    RUDOLuaObject* mOwner = nullptr;
};
