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
// Firing with arguments from native code:
//
//     RUDOScopedLuaState state;
//     if (RUDOLuaRuntime* rt = RUDOLuaRuntime::GetActive()) {
//         rt->GetScopedState(state);
//         if (source->PushListener(EVENT_X, state)) {
//             state.Push(1.0); state.Push("two");
//             state.DebugCall(2, 0);   // an error is reported with its traceback
//         }
//     }
//
// Event ids are keys as Lua numbers (3 and 3.0 name the same entry); only a
// value of Lua type function is ever called. An event id that is not a
// number (or is NaN) is refused by every setter, so no setter raises.
#pragma once

#include <cstdint>

#include "jb-core/JBContext.h"
#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/RUDOLuaState.h"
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

protected:
    // Shared body of the Invoke forms: calls the listener, with the
    // instance's userdata as argument when `withSelf`.
    void CallListener(uint32_t eventID, bool withSelf);
};

class RUDOInstanceEventSource : public virtual RUDOEventSource {
public:
    RUDOInstanceEventSource() { JB_RTTI_INIT(RUDOEventSource); }

    void AffirmListenerTable(RUDOLuaState& state) override;
    bool PushListenerTable(RUDOLuaState& state) override;
    void InvokeListener(uint32_t eventID) override;
    void InvokeListenerWithSelf(uint32_t eventID);
    // Pushes the listener function, then this object's userdata.
    bool PushListenerAndSelf(uint32_t eventID, RUDOLuaState& state);

    void FillInterfaceTable(RUDOLuaState& state) override;

    RUDOLuaOwnedRef mListenerTableRef;

private:
    static int _getListener(lua_State* L);
    static int _setListener(lua_State* L);
};

class RUDOGlobalEventSource : public virtual RUDOEventSource {
public:
    RUDOGlobalEventSource() { JB_RTTI_INIT(RUDOEventSource); }
    ~RUDOGlobalEventSource() override { mListenerTableRef.Clear(); }

    void AffirmListenerTable(RUDOLuaState& state) override;
    bool PushListenerTable(RUDOLuaState& state) override;
    void InvokeListener(uint32_t eventID) override;

    // The class functions "getListener" and "setListener" of singleton T,
    // added to the table on top of the stack.
    template <class T>
    static void FillListenerFunctions(RUDOLuaState& state) {
        static const luaL_Reg funcs[] = {
            {"getListener", &ClassGetListener<T>},
            {"setListener", &ClassSetListener<T>},
            {nullptr, nullptr},
        };
        luaL_register(state, nullptr, funcs);
    }

    RUDOLuaStrongRef mListenerTableRef;

    // The index of the event id in either call form: 1 when argument 1 is a
    // number, else 2 when argument 2 is; 0 when there is none.
    static int FindEventIdIndex(lua_State* L);
    static int GetListenerOf(RUDOGlobalEventSource* source, lua_State* L);
    static int SetListenerOf(RUDOGlobalEventSource* source, lua_State* L);

private:
    template <class T>
    static int ClassGetListener(lua_State* L) {
        return GetListenerOf(JBContextClassOps<T>::Get(), L);
    }
    template <class T>
    static int ClassSetListener(lua_State* L) {
        return SetListenerOf(JBContextClassOps<T>::Get(), L);
    }
};
