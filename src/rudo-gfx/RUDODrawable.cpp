/*
 * Walks Lua render tables and draws what they hold, either at once or by first collecting the
 * drawables on a stack that is drawn later. One recursive walk serves both ways: it enters nested
 * tables, calls functions and hands each drawable to a visitor, which draws or pushes it. The
 * stack keeps holds on the Lua objects behind its drawables, and Reset gives them back. The Ref
 * variants push the value from a Lua reference and then restore the Lua stack's height.
 */
#include "rudo-gfx/RUDODrawable.h"

#include "rudo-lua/RUDOLuaRef.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/object/RUDOLuaObject.h"

#include <lua.hpp>

void RUDODrawableStack::Reset() {
    // Take the holds out first: a release may free an object whose own
    // stack is given back in turn.
    uint64_t n = mHolds.top;
    mItems.top = 0;
    mHolds.top = 0;
    for (uint64_t i = 0; i < n; ++i)
        if (RUDOLuaObject* held = mHolds.data[i]) held->Release();
}

// False means the drawable is not on the stack. A null holder adds no hold, so mHolds can be
// shorter than mItems and their indices need not match.
bool RUDODrawableStack::Push(RUDODrawable* drawable, RUDOLuaObject* holder) {
    if (!mItems.Push(drawable)) return false;
    if (holder) {
        if (!mHolds.Push(holder)) return true;
        holder->Retain();
    }
    return true;
}

namespace {

// The engine object at idx when it is a drawable; null for anything else.
RUDODrawable* DrawableWalkObject(RUDOLuaState& state, int index, RUDOLuaObject** holder) {
    RUDOLuaObject* object = state.GetUserDataObject(index);
    if (!object) return nullptr;
    const RTTIBase* base = object;
    RUDODrawable* drawable = AsType<RUDODrawable>(base);
    if (drawable && holder) *holder = object;
    return drawable;
}

template <class Visit>
void DrawableWalkValue(RUDOLuaState& state, int index, Visit& visit) {
    lua_State* L = state;
    // Pushing an element shifts negative indices: for a table given as -1, the next -1 is the
    // element itself. With three values on the stack, -1 becomes 3 and stays right through the
    // loop.
    index = state.AbsIndex(index);
    switch (lua_type(L, index)) {
    case LUA_TTABLE: {
        size_t n = lua_objlen(L, index);
        for (size_t i = 1; i <= n; ++i) {
            lua_rawgeti(L, index, static_cast<int>(i));
            DrawableWalkValue(state, -1, visit);
            lua_pop(L, 1);
        }
        break;
    }
    case LUA_TFUNCTION:
        // The call consumes this copy, so the value at index is still there for the caller to pop.
        lua_pushvalue(L, index);
        state.DebugCall(0, 0);
        break;
    case LUA_TUSERDATA: {
        RUDOLuaObject* holder = nullptr;
        if (RUDODrawable* drawable = DrawableWalkObject(state, index, &holder)) visit(drawable, holder);
        break;
    }
    // Numbers, strings and nil holes in a table are passed over in silence.
    default:
        break;
    }
}

}  // namespace

namespace RUDODrawableWalk {

void DrawRenderTable(RUDOLuaState& state, int index, bool debug) {
    auto visit = [debug](RUDODrawable* drawable, RUDOLuaObject*) {
        if (debug)
            drawable->DrawDebug(-1);
        else
            drawable->Draw(-1);
    };
    DrawableWalkValue(state, index, visit);
}

void CollectRenderTable(RUDODrawableStack& stack, RUDOLuaState& state, int index) {
    auto visit = [&stack](RUDODrawable* drawable, RUDOLuaObject* holder) {
        // A drawable that could not be pushed is not captured either.
        if (!stack.Push(drawable, holder)) return;
        drawable->CaptureRenderTable();
    };
    DrawableWalkValue(state, index, visit);
}

void DrawCollected(const RUDODrawableStack& stack, bool debug) {
    for (uint64_t i = 0, n = stack.Count(); i < n; ++i) {
        RUDODrawable* drawable = stack.At(i);
        if (debug)
            drawable->DrawDebug(-1);
        else
            drawable->Draw(-1);
    }
}

void DrawRenderTableRef(RUDOLuaOwnedRef& ref, bool debug) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (ref.IsEmpty() || !runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    int top = state.GetTop();
    if (ref.PushRef(state)) DrawRenderTable(state, -1, debug);
    lua_settop(static_cast<lua_State*>(state), top);
}

void CollectRenderTableRef(RUDODrawableStack& stack, RUDOLuaOwnedRef& ref) {
    RUDOLuaRuntime* runtime = RUDOLuaRuntime::GetActive();
    if (ref.IsEmpty() || !runtime) return;
    RUDOScopedLuaState state;
    runtime->GetScopedState(state);
    int top = state.GetTop();
    if (ref.PushRef(state)) CollectRenderTable(stack, state, -1);
    lua_settop(static_cast<lua_State*>(state), top);
}

}  // namespace RUDODrawableWalk
