// Event sources: one Lua listener function per numeric event id.
//
//   RUDOInstanceEventSource  ordinary objects; scripts call obj:setListener(id, f)
//                            and obj:getListener(id). The listener table lives in
//                            the instance's ref table, so it lasts exactly as long
//                            as the instance's userdata.
//   RUDOGlobalEventSource    per-context singletons; the table is held strongly
//                            for the singleton's life. The singleton's class table
//                            gets "setListener"/"getListener" from
//                            RUDOGlobalEventSource::FillListenerFunctions<T>, which
//                            accept both Class.setListener(id, f) and
//                            Class:setListener(id, f).
//
// Firing from native code, with any values the state can push (numbers,
// strings, objects, structured values); an error in the listener is
// reported with its traceback and the call goes on:
//
//     FireListener(EVENT_X, 1.0, "two");           // listener(1.0, "two")
//     FireListenerWithSelf(EVENT_X, 1.0);          // listener(object, 1.0)  (instance sources)
//
// Both answer whether a listener ran. They do nothing without an active
// runtime or a listener function.
//
// Event ids are keys as Lua numbers (3 and 3.0 name the same entry); only a
// value of Lua type function is ever called. An event id that is not a
// number (or is NaN) is refused by every setter, so no setter raises.
#pragma once

#include <cstdint>

#include "jb-core/JBContext.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOEventSource : public virtual RUDOLuaObject {
public:
    RUDOEventSource() { JB_RTTI_INIT(RUDOLuaObject); }

    virtual void AffirmListenerTable(RUDOLuaState& state) = 0;
    virtual bool PushListenerTable(RUDOLuaState& state) = 0;
    virtual void InvokeListener(uint32_t eventID) = 0;

    // Pushes the listener function of the event: true; nothing pushed and
    // false when there is no table or the entry is not a function.
    bool PushListener(uint32_t eventID, RUDOLuaState& state);
    // table[value at index] = value at index + 1, creating the table first.
    void SetListener(lua_State* L, int index);

    template <class... A>
    bool FireListener(uint32_t eventID, const A&... args) {
        RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
        if (!runtime) return false;
        RUDOScopedLuaState state;
        runtime->GetScopedState(state);
        if (!PushListener(eventID, state)) return false;
        state.DebugCall(RUDOLuaPushValues(state, args...), 0);
        return true;
    }

protected:
    // Shared body of the Invoke forms: calls the listener, with the
    // instance's userdata as argument when `withSelf`.
    void CallListener(uint32_t eventID, bool withSelf);
};

class RUDOInstanceEventSource : public virtual RUDOEventSource {
public:
    RUDO_LUA_FACE_BASE(RUDOInstanceEventSource)
    RUDOInstanceEventSource() { JB_RTTI_INIT(RUDOEventSource); }
    ~RUDOInstanceEventSource() override { mListenerTableSlot.Clear(this); }

    void AffirmListenerTable(RUDOLuaState& state) override;
    bool PushListenerTable(RUDOLuaState& state) override;
    void InvokeListener(uint32_t eventID) override;
    // Inline: every node update calls it twice, and nearly always there is
    // no listener table.
    void InvokeListenerWithSelf(uint32_t eventID) {
        if (!mListenerTableSlot.IsEmpty()) CallListener(eventID, true);
    }
    // Pushes the listener function, then this object's userdata.
    bool PushListenerAndSelf(uint32_t eventID, RUDOLuaState& state);

    template <class... A>
    bool FireListenerWithSelf(uint32_t eventID, const A&... args) {
        RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
        if (!runtime || mListenerTableSlot.IsEmpty()) return false;
        RUDOScopedLuaState state;
        runtime->GetScopedState(state);
        if (!PushListenerAndSelf(eventID, state)) return false;
        state.DebugCall(1 + RUDOLuaPushValues(state, args...), 0);
        return true;
    }

    // The listener table itself is RUDOLuaObject::mListenerTableSlot: this
    // class adds no field of its own.
};

// The class functions "getListener" and "setListener" of a singleton come
// from this class's face: Class.setListener(id, f) and Class:setListener(id, f)
// are the same.
class RUDOGlobalEventSource : public virtual RUDOEventSource {
public:
    RUDO_LUA_FACE_BASE(RUDOGlobalEventSource)
    RUDOGlobalEventSource() { JB_RTTI_INIT(RUDOEventSource); }
    ~RUDOGlobalEventSource() override { mListenerTableRef.Clear(); }

    void AffirmListenerTable(RUDOLuaState& state) override;
    bool PushListenerTable(RUDOLuaState& state) override;
    void InvokeListener(uint32_t eventID) override;

    RUDOLuaStrongRef mListenerTableRef;

    // The index of the event id in either call form: 1 when argument 1 is a
    // number, else 2 when argument 2 is; 0 when there is none.
    static int FindEventIdIndex(lua_State* L);
};
